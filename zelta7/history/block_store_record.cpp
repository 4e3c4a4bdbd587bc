/*
 * Defines the block-store record: how it is saved to and loaded from s11n storage key by key,
 * builders that fill it from each channel kind and from regulators, stages, tables and nodes, and
 * build_gen_map, which places those records at the flat addresses of a map of map_size entries.
 * The heavy parts (program, table, node, module list, link list) sit in record_part, which stays
 * unset until edited and then reads as one shared default value. Saving writes a shared default
 * form for an unset part, and loading leaves a part unset when the file holds that form. Loading
 * rebuilds formula blocks from their text and can reuse earlier rebuilds through rebuilt_formulas.
 */
#include "zelta7/history/block_store_record.h"

#include "common/s11n.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/devices/module_lookups.h"
#include "zelta7/formulas/aout_formula_grammar.h"
#include "zelta7/program/program_errors.h"
#include "zelta7/program/program_storage.h"
#include "zelta7/text/program_text_writer.h"
#include "zelta7/zelta7.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <bitset>
#include <stdexcept>

// ---- heavy parts --------------------------------------------------------------------------

template <class T>
const T& record_part<T>::default_value()
{
    // One default per part type, made on first use and shared by every unset part of that type.
    static const T value;
    return value;
}

// The formula's program holds one empty ordinary subprogram.
template <>
const program& record_part<program>::default_value()
{
    // The single empty subprogram lets formula_blocks take element 0 of an unset part.
    static const program value = [] {
        program p;
        p.push_back(subprogram());
        return p;
    }();
    return value;
}

// The record_part members defined here are instantiated for the five part types, so other
// translation units can use them without seeing these definitions.
template class record_part<program>;
template class record_part<table>;
template class record_part<node>;
template class record_part<module_list>;
template class record_part<link_list>;

// ---- the record ---------------------------------------------------------------------------

block_store_record::block_store_record() = default;
block_store_record::block_store_record(const block_store_record&) = default;
block_store_record::block_store_record(block_store_record&&) noexcept = default;
block_store_record& block_store_record::operator=(const block_store_record&) = default;
block_store_record& block_store_record::operator=(block_store_record&&) noexcept = default;
block_store_record::~block_store_record() = default;

const ::subprogram& block_store_record::formula_blocks() const
{
    // On an unset part this is the default program's empty subprogram; a set part relies on
    // edit_formula_blocks having kept at least one subprogram in it.
    return subprogram.get().at(0);
}

::subprogram& block_store_record::edit_formula_blocks()
{
    ::program& p = subprogram.edit();
    // An edited program that holds no subprogram gets an empty one, so at(0) below always has an
    // element.
    if (p.empty())
        p.push_back(::subprogram());
    return p.at(0);
}

void save_coeff_set(s11n::storage& node, const coeff_group& set)
{
    // The four coefficients are stored under their own names in the given node; load_coeff_set
    // reads the same names back.
    node.put("Ko", set.Ko);
    node.put("Kp", set.Kp);
    node.put("Ti", set.Ti);
    node.put("Td", set.Td);
}

void load_coeff_set(const s11n::storage& node, coeff_group& set)
{
    node.get("Ko", set.Ko);
    node.get("Kp", set.Kp);
    node.get("Ti", set.Ti);
    node.get("Td", set.Td);
}

namespace {

using op_enum = tagged_enum<dout_formula_operation_definition>;
constexpr std::size_t max_record_args = dout_formula::max_arguments;

void put_flag(s11n::storage& node, const char* key, bool on)
{
    // Flags are stored as the text "1" or "0".
    node.put(key, on ? "1" : "0");
}

void put_op(s11n::storage& node, const char* key, const std::optional<std::uint32_t>& op)
{
    // An unset operation is written as the table's first row.
    const op_enum value = op ? op_enum(*op) : op_enum();
    value.put(node, key);
}

void get_op(const s11n::storage& node, const char* key, std::optional<std::uint32_t>& op)
{
    std::string text;
    // An absent key leaves op as it was, so an unset operation stays unset.
    if (node.get(key, text))
        op = op_enum::find_key(text).value;
}

void put_args(s11n::storage& node, const char* key, const std::vector<dout_formula::argument>& args)
{
    // Each argument becomes its own child under the same key, in order, and get_args reads them
    // back as a list.
    for (const dout_formula::argument& a : args)
        a.save(node.add_child(key));
}

void get_args(const s11n::storage& node, const char* key, std::vector<dout_formula::argument>& args)
{
    // The limit handed to get_list leaves room only up to max_record_args; a vector that already
    // holds that many or more gets a limit of 0.
    s11n::get_list(node, key, args, args.size() < max_record_args ? max_record_args - args.size() : 0);
}

void put_duration(s11n::storage& node, const char* key, const duration& d)
{
    // to_simple_string writes an "HH:MM:SS.fffffff" form that duration_from_string parses back in
    // get_duration.
    node.put(key, boost::posix_time::to_simple_string(d));
}

void get_duration(const s11n::storage& node, const char* key, duration& d)
{
    std::string text;
    // An absent key leaves the duration unchanged.
    if (node.get(key, text))
        d = boost::posix_time::duration_from_string(text);
}

bool same_tree(const s11n::storage& a, const s11n::storage& b)
{
    // Two trees match only when their names, values and children all match.
    return a.name() == b.name() && a.value() == b.value() && a.same_children(b);
}

// The file form of a default part, made once.
template <class T>
const s11n::storage& default_form(const char* key)
{
    // Built at the first call for each T with that call's key; every T in this file is used with
    // one key only.
    static const s11n::storage form = [key] {
        s11n::storage node;
        node.name() = key;
        record_part<T>::default_value().save(node);
        return node;
    }();
    return form;
}

// Most records hold default parts: a child that says just that leaves the part unset, so a
// loaded map stays as small as a built one.
template <class T>
void get_object(const s11n::storage& node, const char* key, record_part<T>& part)
{
    s11n::storage::const_iterator it;
    if (!node.find(key, false, it))
        return;
    // Only an unset part is skipped; a part that is already set always loads, even from the
    // default form.
    if (!part.is_set() && same_tree(*it, default_form<T>(key)))
        return;
    part.edit().load(*it);
}

// A default part is saved as its form made once: most of the map's records hold default
// parts, and a copy costs far less than saving the part again for each of them.
template <class T>
void put_object(s11n::storage& node, const char* key, const record_part<T>& part)
{
    // The shared form is copied into the new child, so its name and content match what a default
    // part would save.
    if (part.is_set())
        part.get().save(node.add_child(key));
    else
        node.add_child(key) = default_form<T>(key);
}

template <class T>
void get_u8_flag(const s11n::storage& node, const char* key, T& field)
{
    // The file holds a flag; the field is an integer that receives 1 or 0, and an absent key
    // leaves it unchanged.
    bool on = false;
    if (node.get(key, on))
        field = on ? 1 : 0;
}

} // namespace

void block_store_record::save(s11n::storage& node)
{
    // Every key written here is read back in load; is_ext, is_can_casc and task_chan are written
    // twice, the second time under reg_ keys, and load reads the reg_ copies last.
    put_flag(node, "is_ext", is_ext);
    put_flag(node, "is_rim", is_rim);
    put_flag(node, "is_can_casc", is_can_casc);
    node.put("task_chan", task_chan);
    node.put("modif", modif);
    put_flag(node, "is_modif_310", is_modif_310);
    save_limits(node, limits);
    put_flag(node, "is_hyster", is_hyster);
    node.put("hyster_value", hyster_value);
    put_flag(node, "is_edited_cold_load", is_edited_cold_load);
    put_flag(node, "enabled", enabled);
    node.put("sc", sc);
    // Written as an int, and read back through an int32 in load.
    node.put("ai_filter", static_cast<int>(ai_filter));
    ainp_type.put(node, "ainp_type");
    put_flag(node, "ainp_break", ainp_break);
    node.put("ainp_m", static_cast<int>(ainp_m));
    node.put("ainp_n", static_cast<int>(ainp_n));
    put_flag(node, "ainp_is_square", ainp_is_square);
    node.put("ainp_over", ainp_over);
    ainp_tp_calibr.put(node, "ainp_tp_calibr");
    ainp_tr3_calibr.put(node, "ainp_tr3_calibr");
    ainp_tr4_calibr.put(node, "ainp_tr4_calibr");
    ainp_curr_calibr.put(node, "ainp_curr_calibr");
    ainp_volt_calibr.put(node, "ainp_volt_calibr");
    node.put("di_lim", di_lim);
    put_flag(node, "di_contract_type", di_contract_type);
    node.put("del_on", del_on);
    node.put("del_off", del_off);
    node.put("force", force);
    dout_type.put(node, "dout_type");
    put_flag(node, "dout_inv", dout_inv);
    put_flag(node, "dout_arch", dout_arch);
    // These integer fields are stored as flags, so any non-zero value is written as "1".
    put_flag(node, "dout_is_hand", dout_is_hand != 0);
    put_flag(node, "dout_has_init_value", dout_has_init_value != 0);
    put_flag(node, "dout_init_value", dout_init_value != 0);
    put_flag(node, "dout_phy", dout_phy != 0);
    node.put("break_up_delay", break_up_delay);
    node.put("break_down_delay", break_down_delay);
    put_flag(node, "is_clear_confirm", is_clear_confirm);
    put_flag(node, "is_continues_break", is_continues_break);
    break_type.put(node, "break_type");
    node.put("break_chan", break_chan);
    put_op(node, "fml_op", fml_op);
    node.put("dout_pvmin", dout_pvmin);
    node.put("dout_pvmax", dout_pvmax);
    node.put("dout_freq", dout_freq);
    put_args(node, "arg", arg);
    put_flag(node, "dout_is_memory", dout_is_memory);
    node.put("dout_mem_cell", dout_mem_cell);
    node.put("dout_mem_reset", dout_mem_reset);
    put_op(node, "fml_off_op", fml_off_op);
    put_flag(node, "dout_is_dsc_reg", dout_is_dsc_reg);
    put_flag(node, "dout_is_off_priority", dout_is_off_priority);
    put_args(node, "off_arg", off_arg);
    // Texts are rendered afresh from the blocks before anything is written: a record built
    // from blocks alone holds no text yet, and its first save must write what every later
    // save of the same record writes.
    if (subprogram.is_set()) {
        // This edits the record during the save; empty subprograms keep the text they hold.
        for (::subprogram& s : subprogram.edit()) {
            if (s.empty())
                continue;
            s.set_text(subprogram_text(s, "\n"), false, false);
        }
    }
    // The first subprogram's own keys stand among the record's.
    formula_blocks().save(node);
    put_flag(node, "aout_arch", aout_arch);
    node.put("aout_m", static_cast<int>(aout_m));
    node.put("aout_n", static_cast<int>(aout_n));
    put_flag(node, "aout_is_hand", aout_is_hand);
    put_flag(node, "aout_has_init_value", aout_has_init_value);
    node.put("aout_init_value", aout_init_value);
    put_flag(node, "aout_phy", aout_phy);
    node.put("zero_value", zero_value);
    // Every subprogram, the first one included, is also written as a "subprogram" child, so the
    // first one appears both among the record's keys and as a child.
    for (const ::subprogram& s : subprogram.get())
        s.save(node.add_child("subprogram"));
    put_flag(node, "reg_is_ext", is_ext);
    put_flag(node, "reg_can_casc", is_can_casc);
    node.put("reg_task_chan", task_chan);
    put_flag(node, "reg_cascad", reg_cascad);
    put_flag(node, "reg_load_hot", reg_load_hot);
    reg_type.put(node, "reg_type");
    reg_valve_type.put(node, "reg_valve_type");
    node.put("reg_chan", reg_chan);
    node.put("reg_out", reg_out);
    node.put("reg_cgr_idx", reg_cgr_idx);
    // One child per coefficient set, in order; load fills at most as many sets as reg_coeffs
    // holds.
    for (const coeff_group& set : reg_coeffs)
        save_coeff_set(node.add_child("reg_coeffs"), set);
    reg_alg_type.put(node, "reg_alg_type");
    {
        // The algorithm coefficients form one child with five values.
        s11n::storage& c = node.add_child("reg_alg_coeff");
        c.put("D1", reg_alg_coeff.D1);
        c.put("D2", reg_alg_coeff.D2);
        c.put("Ko", reg_alg_coeff.Ko);
        c.put("Kp", reg_alg_coeff.Kp);
        c.put("Ti", reg_alg_coeff.Ti);
    }
    node.put("reg_out_plus", reg_out_plus);
    node.put("reg_out_min", reg_out_min);
    node.put("reg_lim_up", reg_lim_up);
    node.put("reg_lim_down", reg_lim_down);
    node.put("reg_Fon", reg_Fon);
    node.put("reg_PVmin", reg_PVmin);
    node.put("reg_PVmax", reg_PVmax);
    node.put("reg_pos_chan", reg_pos_chan);
    node.put("reg_stop_chan", reg_stop_chan);
    node.put("reg_stopt", reg_stopt);
    node.put("reg_Tx", reg_Tx);
    reg_valve_control.put(node, "reg_valve_control");
    node.put("st_start", st_start);
    node.put("st_stop", st_stop);
    put_flag(node, "st_arch", st_arch);
    put_flag(node, "st_autostart", st_autostart);
    node.put("st_cycles_cnt", st_cycles_cnt);
    node.put("st_next", st_next);
    put_flag(node, "st_time_start", st_time_start);
    put_duration(node, "st_start_time", st_start_time);
    // Seven characters, day bit 6 first; for example, days 5 (bits 0 and 2) become "0000101".
    node.put("st_days", std::bitset<7>(st_days).to_string());
    put_duration(node, "st_length", st_length);
    put_flag(node, "st_infinite", st_infinite);
    for (const stage_param& p : st_param)
        p.save(node.add_child("st_param"));
    put_object(node, "table", table);
    put_object(node, "node", this->node);
    put_object(node, "module_list", module_list);
    put_object(node, "link_list", link_list);
    // net_param saves itself into its own child and is loaded from it only when that child is
    // present.
    net_param.save(node.add_child("net_param"));
}

// rebuilt, when given, keeps pairs of a formula as read and its rebuilt form, so records that
// share a formula text rebuild it only once.
void block_store_record::load(const s11n::storage& node, rebuilt_formulas* rebuilt)
{
    node.get("is_ext", is_ext);
    node.get("is_rim", is_rim);
    node.get("is_can_casc", is_can_casc);
    node.get("task_chan", task_chan);
    node.get("modif", modif);
    node.get("is_modif_310", is_modif_310);
    (void)node.get_child("limits");
    load_limits(node, limits);
    node.get("is_hyster", is_hyster);
    node.get("hyster_value", hyster_value);
    node.get("is_edited_cold_load", is_edited_cold_load);
    node.get("enabled", enabled);
    s11n::storage::const_iterator it;
    // These members load themselves from their child, and only when that child is present.
    if (node.find("sc", false, it))
        sc.load(*it);
    {
        std::int32_t filter = 0;
        // Read as int32 and narrowed to 8 bits; a value of 300, for example, is kept as 44.
        if (node.get("ai_filter", filter))
            ai_filter = static_cast<std::uint8_t>(filter);
    }
    if (node.find("ainp_type", false, it)) {
        try {
            // Only std::out_of_range falls back to the numeric form; any other exception leaves
            // the load.
            ainp_type.load(*it);
        } catch (const std::out_of_range&) {
            // Files that hold the kind's number instead of its key.
            std::int32_t number = 0;
            s11n::read_value(*it, number);
            ainp_type = analog_input_kind(static_cast<std::uint32_t>(number));
        }
    }
    node.get("ainp_break", ainp_break);
    node.get("ainp_m", ainp_m);
    node.get("ainp_n", ainp_n);
    node.get("ainp_is_square", ainp_is_square);
    if (node.find("ainp_over", false, it))
        ainp_over.load(*it);
    node.get("ainp_tp_calibr", ainp_tp_calibr);
    node.get("ainp_tr3_calibr", ainp_tr3_calibr);
    node.get("ainp_tr4_calibr", ainp_tr4_calibr);
    node.get("ainp_curr_calibr", ainp_curr_calibr);
    node.get("ainp_volt_calibr", ainp_volt_calibr);
    if (node.find("di_lim", false, it))
        di_lim.load(*it);
    node.get("di_contract_type", di_contract_type);
    node.get("del_on", del_on);
    node.get("del_off", del_off);
    node.get("force", force);
    node.get("dout_type", dout_type);
    node.get("dout_inv", dout_inv);
    node.get("dout_arch", dout_arch);
    get_u8_flag(node, "dout_is_hand", dout_is_hand);
    get_u8_flag(node, "dout_has_init_value", dout_has_init_value);
    get_u8_flag(node, "dout_init_value", dout_init_value);
    get_u8_flag(node, "dout_phy", dout_phy);
    node.get("break_up_delay", break_up_delay);
    node.get("break_down_delay", break_down_delay);
    node.get("is_clear_confirm", is_clear_confirm);
    node.get("is_continues_break", is_continues_break);
    node.get("break_type", break_type);
    node.get("break_chan", break_chan);
    get_op(node, "fml_op", fml_op);
    node.get("dout_pvmin", dout_pvmin);
    node.get("dout_pvmax", dout_pvmax);
    node.get("dout_freq", dout_freq);
    get_args(node, "arg", arg);
    node.get("dout_is_memory", dout_is_memory);
    node.get("dout_mem_cell", dout_mem_cell);
    node.get("dout_mem_reset", dout_mem_reset);
    get_op(node, "fml_off_op", fml_off_op);
    node.get("dout_is_dsc_reg", dout_is_dsc_reg);
    node.get("dout_is_off_priority", dout_is_off_priority);
    get_args(node, "off_arg", off_arg);
    // The formula's subprogram is read aside and kept only when it is not the default one.
    ::subprogram formula = formula_blocks();
    formula.load(node);
    node.get("aout_arch", aout_arch);
    node.get("aout_m", aout_m);
    node.get("aout_n", aout_n);
    node.get("aout_is_hand", aout_is_hand);
    node.get("aout_has_init_value", aout_has_init_value);
    node.get("aout_init_value", aout_init_value);
    node.get("aout_phy", aout_phy);
    node.get("zero_value", zero_value);
    // Walks from the first "subprogram" child to the end and loads every child with that name into
    // the same formula, one after another.
    if (node.find("subprogram", false, it))
        for (; it != node.end(); ++it)
            if (it->name() == "subprogram")
                formula.load(*it);
    // The file keeps the formula's text alone; its blocks come back from it, so that a
    // reopened project compares the blocks that were written. A text that no longer parses
    // leaves no blocks.
    if (formula.empty() && !formula.get_text().empty()) {
        const ::subprogram* known = nullptr;
        if (rebuilt)
            for (const auto& pair : rebuilt->pairs)
                if (pair.first == formula) {
                    known = &pair.second;
                    break;
                }
        if (known) {
            formula = *known;
        } else {
            // A text that fails is rebuilt again each time, so that each failure is logged.
            const std::size_t most_kept = 64;
            std::optional<::subprogram> as_read;
            if (rebuilt && rebuilt->pairs.size() < most_kept)
                as_read = formula;
            try {
                formula.rebuild_blocks();
                // The file trims an element's text; the text the blocks render, as the save
                // refreshes it, is what a record built from the blocks carries.
                formula.set_text(subprogram_text(formula, "\n"), false, false);
                // A pair is added only after a rebuild that succeeded.
                if (as_read)
                    rebuilt->pairs.emplace_back(std::move(*as_read), formula);
            } catch (const std::exception&) {
                formula.clear_blocks();
            }
        }
    }
    // An unset part stays unset when the loaded formula equals the default subprogram, so a
    // default record loads back as small as it was built.
    if (subprogram.is_set() || !(formula == record_part<::program>::default_value().at(0)))
        edit_formula_blocks() = std::move(formula);
    // When these keys are present they overwrite the values read from is_ext, is_can_casc and
    // task_chan above.
    node.get("reg_is_ext", is_ext);
    node.get("reg_can_casc", is_can_casc);
    node.get("reg_task_chan", task_chan);
    node.get("reg_cascad", reg_cascad);
    node.get("reg_load_hot", reg_load_hot);
    node.get("reg_type", reg_type);
    node.get("reg_valve_type", reg_valve_type);
    node.get("reg_chan", reg_chan);
    node.get("reg_out", reg_out);
    node.get("reg_cgr_idx", reg_cgr_idx);
    {
        std::size_t k = 0;
        if (node.find("reg_coeffs", false, it))
            for (; it != node.end(); ++it) {
                // Sets beyond the size of reg_coeffs are ignored, and sets the file lacks keep
                // their current values.
                if (k >= reg_coeffs.size())
                    break;
                if (it->name() == "reg_coeffs")
                    load_coeff_set(*it, reg_coeffs[k++]);
            }
    }
    node.get("reg_alg_type", reg_alg_type);
    if (node.find("reg_alg_coeff", false, it)) {
        it->get("D1", reg_alg_coeff.D1);
        it->get("D2", reg_alg_coeff.D2);
        it->get("Ko", reg_alg_coeff.Ko);
        it->get("Kp", reg_alg_coeff.Kp);
        it->get("Ti", reg_alg_coeff.Ti);
    }
    node.get("reg_out_plus", reg_out_plus);
    node.get("reg_out_min", reg_out_min);
    node.get("reg_lim_up", reg_lim_up);
    node.get("reg_lim_down", reg_lim_down);
    node.get("reg_Fon", reg_Fon);
    node.get("reg_PVmin", reg_PVmin);
    node.get("reg_PVmax", reg_PVmax);
    node.get("reg_pos_chan", reg_pos_chan);
    node.get("reg_stop_chan", reg_stop_chan);
    node.get("reg_stopt", reg_stopt);
    node.get("reg_Tx", reg_Tx);
    node.get("reg_valve_control", reg_valve_control);
    node.get("st_start", st_start);
    node.get("st_stop", st_stop);
    node.get("st_arch", st_arch);
    node.get("st_autostart", st_autostart);
    node.get("st_cycles_cnt", st_cycles_cnt);
    node.get("st_next", st_next);
    node.get("st_time_start", st_time_start);
    get_duration(node, "st_start_time", st_start_time);
    {
        std::string text;
        if (node.get("st_days", text))
            st_days = static_cast<std::uint32_t>(std::bitset<7>(text, 0, 7).to_ulong());
    }
    get_duration(node, "st_length", st_length);
    node.get("st_infinite", st_infinite);
    // Cleared first, so the file's list replaces the old one, capped at stage::max_params entries.
    st_param.clear();
    s11n::get_list(node, "st_param", st_param, stage::max_params);
    // Each part is loaded only when its child is present and, for an unset part, only when it
    // differs from the default form.
    get_object(node, "table", table);
    get_object(node, "node", this->node);
    get_object(node, "module_list", module_list);
    get_object(node, "link_list", link_list);
    if (node.find("net_param", false, it))
        net_param.load(*it);
}

// ---- builders -----------------------------------------------------------------------------

void copy_formula_to_record(std::optional<std::uint32_t>& op, std::vector<dout_formula::argument>& args,
                            const dout_formula& formula)
{
    // The operation is always set, even when it is the formula's first value.
    op = formula.operation.value();
    // Only the first formula.size() arguments are copied, so unused argument slots are not part of
    // the record.
    args.assign(formula.arguments.begin(), formula.arguments.begin() + formula.size());
}

namespace {

void copy_channel_common(block_store_record& r, const channel& ch, bool is_exchanged)
{
    // The fields that every channel kind shares; the kind-specific builders add their own fields
    // after these.
    r.is_exchanged = is_exchanged;
    r.del_on = ch.del_on;
    r.del_off = ch.del_off;
    r.enabled = ch.enabled;
    r.net_param = ch.net_par;
}

bool channel_exchanged(const channel& ch, const zelta7* root)
{
    // A channel is exchanged when its port is in mode 1 or 2, when it has a module port, or when a
    // network node holds its group; a null root skips the node test.
    if (qx_port_mode_is_1(ch) || qx_port_mode_is_2(ch) || find_module_port(ch))
        return true;
    return root && root->nodes.has_group(cnumber::from_channel(ch));
}

} // namespace

block_store_record make_di_record(const discrete_input& ch, bool is_exchanged)
{
    block_store_record r;
    copy_channel_common(r, ch, is_exchanged);
    // The flag is true when the contact kind's value is 0.
    r.di_contract_type = ch.contact.value() == 0;
    r.di_break = ch.break_;
    r.di_lim = ch.limit;
    return r;
}

block_store_record make_do_record(const discrete_output& ch, bool is_exchanged, std::uint32_t modif,
                                  bool is_modif_310)
{
    block_store_record r;
    copy_channel_common(r, ch, is_exchanged);
    r.modif = modif;
    r.is_modif_310 = is_modif_310;
    r.dout_type = ch.type;
    r.dout_inv = ch.inv;
    r.dout_arch = ch.arch;
    r.force = ch.force_off;
    // Booleans are stored as 1 or 0 in these integer fields.
    r.dout_is_hand = ch.is_hand ? 1 : 0;
    r.dout_has_init_value = ch.has_init_value ? 1 : 0;
    r.dout_init_value = ch.init_value ? 1 : 0;
    r.dout_phy = ch.use_phys ? 1 : 0;
    r.break_up_delay = ch.break_up_len;
    r.break_down_delay = ch.break_down_len;
    r.is_clear_confirm = ch.is_clear_confirm;
    r.is_continues_break = ch.is_continues_break;
    r.break_type = ch.break_type;
    r.break_chan = ch.break_chan;
    copy_formula_to_record(r.fml_op, r.arg, ch.fml);
    r.dout_pvmin = ch.pvmin;
    r.dout_pvmax = ch.pvmax;
    r.dout_freq = ch.freq;
    r.dout_is_memory = ch.is_mem;
    r.dout_mem_cell = ch.mem_cell;
    r.dout_mem_reset = ch.mem_reset;
    r.dout_is_dsc_reg = ch.is_dsc_reg;
    copy_formula_to_record(r.fml_off_op, r.off_arg, ch.off_fml);
    r.dout_is_off_priority = ch.off_priority;
    return r;
}

block_store_record make_ai_record(const analog_input& ch, bool is_exchanged)
{
    block_store_record r;
    copy_channel_common(r, ch, is_exchanged);
    r.limits = ch.limits;
    r.ai_filter = static_cast<std::uint8_t>(ch.filter);
    r.is_hyster = ch.hyster;
    r.hyster_value = ch.hyster_value;
    r.sc = ch.scale;
    r.is_edited_cold_load = ch.edited_hot;
    r.ainp_type = ch.type;
    r.ainp_break = ch.break_;
    r.ainp_tp_calibr = ch.tp_calibr_;
    r.ainp_tr3_calibr = ch.tr3_calibr;
    r.ainp_tr4_calibr = ch.tr4_calibr;
    r.ainp_curr_calibr = ch.curr_calibr_;
    r.ainp_volt_calibr = ch.volt_calibr_;
    r.ainp_m = ch.m;
    r.ainp_n = ch.n;
    r.ainp_is_square = ch.square;
    r.ainp_over = ch.oversize;
    r.zero_value = ch.zero_value;
    return r;
}

block_store_record make_ao_record(const analog_output& ch, const program* context, bool is_exchanged,
                                  std::uint32_t modif, aout_formula_compiler* compiler)
{
    block_store_record r;
    copy_channel_common(r, ch, is_exchanged);
    r.modif = modif;
    r.limits = ch.limits;
    r.is_hyster = ch.hyster;
    r.hyster_value = ch.hyster_value;
    r.sc = ch.scale;
    r.is_edited_cold_load = ch.edited_hot;
    // An empty formula leaves the subprogram part unset; otherwise a shared compiler is used when
    // one is given, and context is used when it is not.
    if (!ch.formula.is_empty()) {
        ::subprogram& s = r.edit_formula_blocks();
        if (compiler)
            ch.formula.to_subprogram(s, *compiler);
        else
            ch.formula.to_subprogram(s, context);
    }
    r.aout_is_hand = ch.is_hand;
    r.aout_has_init_value = ch.has_init_value;
    r.aout_init_value = ch.init_value;
    r.aout_phy = ch.use_phys;
    r.aout_arch = ch.arch;
    r.aout_m = ch.m;
    r.aout_n = ch.n;
    r.zero_value = ch.zero_value;
    return r;
}

block_store_record make_regulator_record(const regulator& reg)
{
    block_store_record r;
    // i may be negative; the checks below then leave is_ext and is_can_casc false.
    const int i = reg.index();
    const unit* list = reg.parent();
    const std::size_t count = list ? list->child_count() : 0;
    if (i > 0 && list) {
        const auto* prev = dynamic_cast<const regulator*>(&list->child(static_cast<std::size_t>(i) - 1));
        const int p = i - 1;
        // For example, with four regulators, index 3 is external when regulator 2 has casc set;
        // index 2 never is, because its predecessor index 1 is odd.
        r.is_ext = prev && p % 2 == 0 && static_cast<std::size_t>(p) + 1 < count && prev->casc;
    }
    // True for an even index with a successor; with three regulators, index 0 qualifies but index
    // 2 does not.
    r.is_can_casc = i >= 0 && i % 2 == 0 && static_cast<std::size_t>(i) + 1 < count;
    // is_rim is set only for the diff valve kind.
    r.is_rim = reg.valve.value() == regulator_valve_definition::diff;
    r.enabled = reg.enabled;
    r.task_chan = reg.task_chan;
    r.reg_cascad = reg.casc;
    r.reg_load_hot = reg.load_hot_coef;
    r.reg_type = reg.type;
    r.reg_valve_type = reg.valve;
    r.reg_chan = reg.chan;
    r.reg_out = reg.output;
    r.reg_cgr_idx = reg.cgroup_idx;
    r.reg_out_plus = reg.out_plus;
    r.reg_out_min = reg.out_min;
    r.reg_lim_up = reg.lim_up;
    r.reg_lim_down = reg.lim_down;
    r.reg_Fon = reg.Fon;
    r.reg_PVmin = reg.PVmin;
    r.reg_PVmax = reg.PVmax;
    r.reg_pos_chan = reg.pos_chan;
    r.reg_stop_chan = reg.stop_chan;
    r.reg_stopt = reg.stopt;
    r.reg_Tx = reg.Tx;
    r.reg_valve_control = reg.valve_control_type;
    r.reg_coeffs = reg.cgroup;
    r.reg_alg_type = reg.alg;
    r.reg_alg_coeff = reg.alg_coeff;
    return r;
}

block_store_record make_stage_record(const stage& s)
{
    block_store_record r;
    r.enabled = s.is_enabled;
    r.st_start = s.start;
    r.st_stop = s.stop;
    r.st_arch = s.is_arch;
    r.st_autostart = s.is_auto;
    r.st_cycles_cnt = s.loop_count;
    r.st_next = s.next;
    r.st_time_start = s.is_timed;
    r.st_start_time = s.start_time;
    // The days bitset is stored as its integer value, and save writes it back as a bit string.
    r.st_days = static_cast<std::uint32_t>(s.days.to_ulong());
    r.st_infinite = s.is_infinite;
    r.st_length = s.length;
    // The stage's parameters are copied in stage order.
    r.st_param.assign(s.begin(), s.end());
    return r;
}

block_store_record make_table_record(const ::table& t)
{
    block_store_record r;
    // Setting the part makes it hold the table; it no longer reads as the default.
    r.table.set(t);
    return r;
}

block_store_record make_node_record(const ::node& n)
{
    block_store_record r;
    r.node.set(n);
    return r;
}

std::unique_ptr<block_store_map> make_block_store_map()
{
    // map_size default records, one per flat address.
    return std::make_unique<block_store_map>(block_store_record::map_size);
}

namespace {

// What the modules and the network nodes say of a channel depends on its group alone; the
// lookups walk the module list by group name, so a walk over the channels asks them once per
// group rather than once per channel.
class group_facts {
public:
    // Holds the facts of the last group asked about; a channel from another group replaces them.
    explicit group_facts(const zelta7* root) : root_(root) {}

    bool exchanged(const channel& ch) { return of(ch).exchanged; }
    std::uint32_t module(const channel& ch) { return of(ch).module; }
    bool qx_port(const channel& ch) { return of(ch).qx_port; }

private:
    struct facts {
        bool exchanged = false;
        std::uint32_t module = 0;
        bool qx_port = false;
    };

    const facts& of(const channel& ch)
    {
        const unit* group = ch.parent();
        const std::uint32_t code = cnumber::from_channel(ch).group;
        // The cache is refreshed when either the parent unit or the group code differs from the
        // last call, or when nothing has been asked yet.
        if (!known_ || group != group_ || code != code_) {
            facts_.exchanged = channel_exchanged(ch, root_);
            facts_.module = find_group_module(ch);
            // Only whether a port was found is kept.
            facts_.qx_port = bool(find_qx_port(ch));
            group_ = group;
            code_ = code;
            known_ = true;
        }
        return facts_;
    }

    const zelta7* root_;
    bool known_ = false;
    const unit* group_ = nullptr;
    std::uint32_t code_ = 0;
    facts facts_;
};

void place(block_store_map& map, const cnumber& ref, block_store_record&& r)
{
    // A negative address or one beyond the map is ignored, and the record is dropped.
    const std::int32_t f = ref.flat_index();
    if (f >= 0 && static_cast<std::size_t>(f) < map.size())
        map[static_cast<std::size_t>(f)] = std::move(r);
}

} // namespace

void build_gen_map(const channels& chans, block_store_map& map, const program* context)
{
    // The map is grown to map_size but neither shrunk nor cleared, so records at addresses not
    // written below keep their old content; rebuild_gen_map clears the map first.
    if (map.size() < block_store_record::map_size)
        map.resize(block_store_record::map_size);
    const zelta7* root = chans.root();

    group_facts groups(root);
    chans.discrete_inputs().for_each_channel([&](const discrete_input& ch) {
        place(map, cnumber::from_channel(ch), make_di_record(ch, groups.exchanged(ch)));
    });
    chans.discrete_outputs().for_each_channel([&](const discrete_output& ch) {
        // For outputs, the group's module goes into modif, and whether the group has a port goes
        // into the is_modif_310 parameter.
        place(map, cnumber::from_channel(ch),
              make_do_record(ch, groups.exchanged(ch), groups.module(ch), groups.qx_port(ch)));
    });
    chans.analog_inputs().for_each_channel([&](const analog_input& ch) {
        place(map, cnumber::from_channel(ch), make_ai_record(ch, groups.exchanged(ch)));
    });
    // Building a formula grammar costs more than compiling a formula with it: the outputs
    // share one.
    aout_formula_compiler compiler(context);
    chans.analog_outputs().for_each_channel([&](const analog_output& ch) {
        place(map, cnumber::from_channel(ch),
              make_ao_record(ch, context, groups.exchanged(ch), groups.module(ch), &compiler));
    });
    // Without a root, only the channel records are built.
    if (!root)
        return;

    const regulator_list& regs = root->regulators();
    // Regulator i goes to index i of the regulator group.
    for (std::size_t i = 0; i < regs.size(); ++i)
        place(map, cnumber(cnumber::regulator_code, static_cast<std::uint32_t>(i)), make_regulator_record(regs.at(i)));
    // The second regulator of a cascade pair loads its coefficients as the first does.
    for (std::size_t i = 0; i + 1 < regs.size(); i += 2) {
        // Pairs are (0, 1), (2, 3) and so on; with five regulators, regulator 4 has no partner and
        // is skipped.
        if (!regs.at(i).casc)
            continue;
        const std::int32_t f = cnumber(cnumber::regulator_code, static_cast<std::uint32_t>(i + 1)).flat_index();
        if (f >= 0 && static_cast<std::size_t>(f) < map.size())
            map[static_cast<std::size_t>(f)].reg_load_hot = regs.at(i).load_hot_coef;
    }
    for (std::size_t i = 0; i < root->stages.size(); ++i)
        place(map, cnumber(cnumber::stage_code, static_cast<std::uint32_t>(i)), make_stage_record(root->stages.at(i)));
    for (std::size_t i = 0; i < root->tables.size(); ++i)
        place(map, cnumber(cnumber::table_code, static_cast<std::uint32_t>(i)), make_table_record(root->tables.at(i)));
    // At most eight nodes are recorded, in the block group.
    for (std::size_t k = 0; k < root->nodes.size() && k < 8; ++k)
        place(map, cnumber(cnumber::block_code, static_cast<std::uint32_t>(k)), make_node_record(root->nodes.at(k)));
    // The module and link lists go into the record at flat address 0, alongside whatever was
    // placed there before.
    map[0].module_list.set(root->modules);
    map[0].link_list.set(root->links);
}

void rebuild_gen_map(block_store_map& map, const channels& chans, const program* context)
{
    // Every record is reset first, so nothing from an earlier build survives.
    map.assign(block_store_record::map_size, block_store_record());
    build_gen_map(chans, map, context);
}

block_store_record get_store_record(const block_store_map& map, const cnumber& ref)
{
    // Same bound as block_store::set_record; a negative address wraps to a large value and yields
    // a default record.
    const std::uint32_t f = static_cast<std::uint32_t>(ref.flat_index());
    if (f >= block_store_record::map_size || f >= map.size())
        return block_store_record();
    return map[f];
}
