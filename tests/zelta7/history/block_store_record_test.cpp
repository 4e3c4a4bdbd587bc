// Block-store records: what the builder takes from each object, and the "flag" node they are
// stored as.
#include "zelta7/history/block_store_record.h"

#include "common/s11n.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/zelta7.h"

#include "support/through_xml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> child_names(const s11n::storage& node)
{
    std::vector<std::string> names;
    for (const s11n::storage& c : node)
        names.push_back(c.name());
    return names;
}

std::string value_of(const s11n::storage& node, const std::string& key)
{
    std::string v;
    node.get(key, v);
    return v;
}

s11n::storage saved(block_store_record r)
{
    s11n::storage node;
    node.name() = "flag";
    r.save(node);
    return node;
}

// The keys of the record itself, in file order; the first subprogram's own keys stand
// between "off_arg" and "aout_arch".
const std::vector<std::string> record_keys = {
    "is_ext", "is_rim", "is_can_casc", "task_chan", "modif", "is_modif_310", "limits", "is_hyster",
    "hyster_value", "is_edited_cold_load", "enabled", "sc", "ai_filter", "ainp_type", "ainp_break",
    "ainp_m", "ainp_n", "ainp_is_square", "ainp_over", "ainp_tp_calibr", "ainp_tr3_calibr",
    "ainp_tr4_calibr", "ainp_curr_calibr", "ainp_volt_calibr", "di_lim", "di_contract_type", "del_on",
    "del_off", "force", "dout_type", "dout_inv", "dout_arch", "dout_is_hand", "dout_has_init_value",
    "dout_init_value", "dout_phy", "break_up_delay", "break_down_delay", "is_clear_confirm",
    "is_continues_break", "break_type", "break_chan", "fml_op", "dout_pvmin", "dout_pvmax", "dout_freq",
    "dout_is_memory", "dout_mem_cell", "dout_mem_reset", "fml_off_op", "dout_is_dsc_reg",
    "dout_is_off_priority", "aout_arch", "aout_m", "aout_n", "aout_is_hand", "aout_has_init_value",
    "aout_init_value", "aout_phy", "zero_value", "subprogram", "reg_is_ext", "reg_can_casc",
    "reg_task_chan", "reg_cascad", "reg_load_hot", "reg_type", "reg_valve_type", "reg_chan", "reg_out",
    "reg_cgr_idx", "reg_coeffs", "reg_coeffs", "reg_alg_type", "reg_alg_coeff", "reg_out_plus",
    "reg_out_min", "reg_lim_up", "reg_lim_down", "reg_Fon", "reg_PVmin", "reg_PVmax", "reg_pos_chan",
    "reg_stop_chan", "reg_stopt", "reg_Tx", "reg_valve_control", "st_start", "st_stop", "st_arch",
    "st_autostart", "st_cycles_cnt", "st_next", "st_time_start", "st_start_time", "st_days", "st_length",
    "st_infinite", "table", "node", "module_list", "link_list", "net_param",
};

} // namespace

TEST(block_store_record, a_default_record_writes_every_key_in_order)
{
    const s11n::storage node = saved(block_store_record());
    std::vector<std::string> names = child_names(node);
    // The subprogram's inline keys stand after "dout_is_off_priority", before "aout_arch".
    const auto from = std::find(names.begin(), names.end(), "dout_is_off_priority");
    const auto to = std::find(names.begin(), names.end(), "aout_arch");
    ASSERT_LT(from, to);
    const std::vector<std::string> inline_keys(from + 1, to);
    EXPECT_NE(std::find(inline_keys.begin(), inline_keys.end(), "caption"), inline_keys.end());
    EXPECT_NE(std::find(inline_keys.begin(), inline_keys.end(), "ids"), inline_keys.end());
    names.erase(from + 1, to);
    EXPECT_EQ(names, record_keys);

    const std::vector<std::pair<std::string, std::string>> values = {
        {"is_edited_cold_load", "1"}, {"di_contract_type", "1"}, {"reg_load_hot", "1"}, {"is_ext", "0"},
        {"reg_is_ext", "0"}, {"fml_op", "AND"}, {"fml_off_op", "AND"}, {"aout_m", "0"}, {"aout_n", "0"},
        {"reg_Fon", "3600"}, {"reg_PVmax", "100"}, {"reg_Tx", "1"}, {"modif", "0"}, {"st_days", "0000000"},
    };
    for (const auto& v : values)
        EXPECT_EQ(value_of(node, v.first), v.second) << v.first;
    int sets = 0;
    for (const s11n::storage& c : node)
        if (c.name() == "reg_coeffs") {
            ++sets;
            EXPECT_EQ(value_of(c, "Ko"), "1");
            EXPECT_EQ(value_of(c, "Kp"), "1");
            EXPECT_EQ(value_of(c, "Ti"), "10");
            EXPECT_EQ(value_of(c, "Td"), "0");
        }
    EXPECT_EQ(sets, 2);
    EXPECT_EQ(child_names(node.get_child("limits")), (std::vector<std::string> {"LL", "L", "LT", "HT", "H", "HH"}));
}

TEST(block_store_record, load_reads_the_keys_back_with_their_particulars)
{
    block_store_record source;
    source.is_ext = true;
    source.ainp_m = -7;
    source.fml_op = dout_formula_operation_definition::op_or;
    source.reg_coeffs[1].Ti = 33.0f;
    source.st_days = 5;
    source.limits[limit_definition::H].enabled = true;
    source.limits[limit_definition::H].value = 12.5f;
    source.edit_formula_blocks().set_text("x = add(1;2)\n", true, true);
    const s11n::storage written = saved(source);
    s11n::storage node = test::through_xml(written);

    {
        block_store_record r;
        r.load(node);
        EXPECT_TRUE(r.is_ext);
        EXPECT_EQ(r.ainp_m, -7);
        ASSERT_TRUE(r.fml_op.has_value());
        EXPECT_EQ(*r.fml_op, dout_formula_operation_definition::op_or);
        EXPECT_FLOAT_EQ(r.reg_coeffs[1].Ti, 33.0f);
        EXPECT_EQ(r.st_days, 5u);
        EXPECT_TRUE(r.limits[limit_definition::H].enabled);
        EXPECT_FLOAT_EQ(r.limits[limit_definition::H].value, 12.5f);
        // The formula comes back with its blocks.
        EXPECT_EQ(r.formula_blocks().size(), 1u);
        // Saved again, the same file.
        EXPECT_EQ(test::xml_text(saved(r)), test::xml_text(written));
    }

    // "reg_is_ext" is read after "is_ext": the later read wins.
    {
        s11n::storage edited = node;
        edited.remove_child("reg_is_ext");
        edited.put("reg_is_ext", false);
        block_store_record r;
        r.load(edited);
        EXPECT_FALSE(r.is_ext);
    }
    // The analog input kind as a number.
    {
        s11n::storage edited = node;
        edited.remove_child("ainp_type");
        edited.put("ainp_type", 3);
        block_store_record r;
        r.load(edited);
        EXPECT_EQ(r.ainp_type.value(), 3u);
    }
    // Without "limits" nothing loads.
    {
        s11n::storage edited = node;
        edited.remove_child("limits");
        block_store_record r;
        EXPECT_THROW(r.load(edited), s11n::storage::no_child);
    }
}

// A record built from an analog output holds its formula as blocks alone: its first save
// writes the same bytes as every later one, and as the save of the record read back.
TEST(block_store_record, the_first_save_writes_what_every_later_save_writes)
{
    analog_output ch;
    ch.formula.text = "AI1.1 * 2 + 0,3";
    block_store_record r = make_ao_record(ch, nullptr, false, 0);
    ASSERT_EQ(r.formula_blocks().size(), 2u);
    ASSERT_TRUE(r.formula_blocks().get_text().empty());

    const auto save_kept = [&r] {
        s11n::storage node;
        node.name() = "flag";
        r.save(node);
        return node;
    };
    const s11n::storage first = save_kept();
    EXPECT_EQ(test::xml_text(save_kept()), test::xml_text(first));
    // Both places the record keeps its text hold the blocks' text.
    std::string inline_text;
    ASSERT_TRUE(first.get("str", inline_text));
    EXPECT_NE(inline_text.find("add("), std::string::npos) << inline_text;
    std::string child_text;
    ASSERT_TRUE(first.get_child("subprogram").get("str", child_text));
    EXPECT_EQ(inline_text, child_text);

    block_store_record back;
    back.load(test::through_xml(first));
    EXPECT_EQ(test::xml_text(saved(back)), test::xml_text(first));
}

TEST(block_store_record, lists_are_capped_and_extra_coefficient_sets_ignored)
{
    s11n::storage node = saved(block_store_record());
    for (int i = 0; i < 41; ++i) {
        s11n::storage& p = node.add_child("st_param");
        stage_param().save(p);
    }
    for (int i = 0; i < 33; ++i) {
        dout_formula::argument a;
        a.chan = cnumber(0, static_cast<std::uint32_t>(i % 16));
        a.save(node.add_child("arg"));
    }
    s11n::storage& third = node.add_child("reg_coeffs");
    third.put("Ko", 99.0f);
    block_store_record r;
    r.load(node);
    EXPECT_EQ(r.st_param.size(), 40u);
    EXPECT_EQ(r.arg.size(), 32u);
    EXPECT_FLOAT_EQ(r.reg_coeffs[0].Ko, 1.0f);
    EXPECT_FLOAT_EQ(r.reg_coeffs[1].Ko, 1.0f);
}

TEST(block_store_record, records_read_alike_take_one_rebuild_of_their_formula)
{
    // Loaded one after another with a shared set of rebuilt formulas, each record comes back
    // as it does alone: its blocks, its own block identifiers, no blocks for a text that
    // fails (however often it recurs), and a rebuild taken over only by an equal formula.
    struct formula_case {
        const char* text;
        bool parse;
        std::uint16_t first_id;
    };
    const formula_case cases[] = {
        {"x = add(1;2)\ny = mul(x;3)\n", true, 5},
        {"x = add(1;2)\ny = mul(x;3)\n", true, 5},
        {"x = add(1;2)\ny = mul(x;3)\n", true, 9},
        {"x = nosuch(1;\n", false, 0},
        {"x = nosuch(1;\n", false, 0},
        {"x = add(1;2)\ny = mul(x;4)\n", true, 5},
    };
    block_store_record::rebuilt_formulas rebuilt;
    for (const formula_case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.first_id));
        block_store_record source;
        ::subprogram& formula = source.edit_formula_blocks();
        formula.set_text(c.text, c.parse, true);
        for (std::size_t i = 0; i < formula.size(); ++i)
            formula.at(i).set_id(static_cast<std::uint16_t>(c.first_id + i));
        const s11n::storage node = test::through_xml(saved(source));

        block_store_record alone;
        alone.load(node);
        block_store_record shared;
        shared.load(node, &rebuilt);
        EXPECT_TRUE(shared.formula_blocks() == alone.formula_blocks());
        const ::subprogram& back = shared.formula_blocks();
        ASSERT_EQ(back.size(), c.parse ? 2u : 0u);
        for (std::size_t i = 0; i < back.size(); ++i)
            EXPECT_EQ(back.at(i).id(), c.first_id + i);
    }
}

TEST(block_store_record, the_builder_takes_what_decides_the_generated_blocks)
{
    auto root = std::make_unique<zelta7>();
    for (int i = 0; i < 3; ++i)
        root->regs.push_back(regulator());
    root->regs.at(0).casc = true;
    root->regs.at(0).load_hot_coef = false;
    root->regs.at(1).load_hot_coef = true;
    discrete_input& di = root->chans.discrete_inputs().item(0).item(1);
    di.contact = contact_type_definition::nz;
    di.enabled = true;

    auto map = make_block_store_map();
    rebuild_gen_map(*map, root->chans, &root->prog);
    const block_store_record& first = (*map)[cnumber(cnumber::regulator_code, 0).flat_index()];
    const block_store_record& second = (*map)[cnumber(cnumber::regulator_code, 1).flat_index()];
    const block_store_record& last = (*map)[cnumber(cnumber::regulator_code, 2).flat_index()];
    EXPECT_TRUE(first.is_can_casc);
    EXPECT_FALSE(first.is_ext);
    EXPECT_TRUE(second.is_ext);
    // The second of a cascade pair loads its coefficients as the first does.
    EXPECT_FALSE(second.reg_load_hot);
    // The last regulator at an even index has no partner to lead.
    EXPECT_FALSE(last.is_can_casc);

    EXPECT_FALSE((*map)[1].di_contract_type);
    EXPECT_TRUE((*map)[0].di_contract_type);
    EXPECT_TRUE((*map)[1].enabled);

    // Only record 0 carries the module and link lists.
    EXPECT_TRUE((*map)[0].module_list.is_set());
    EXPECT_TRUE((*map)[0].link_list.is_set());
    for (std::size_t i = 1; i < map->size(); ++i)
        ASSERT_FALSE((*map)[i].module_list.is_set() || (*map)[i].link_list.is_set()) << i;

    // Objects that do not exist keep default records.
    const block_store_record& table0 = (*map)[cnumber(cnumber::table_code, 0).flat_index()];
    EXPECT_FALSE(table0.table.is_set());
}
