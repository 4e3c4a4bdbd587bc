// What decides the generated blocks of one channel, regulator, stage, table or network node:
// a snapshot of exactly the settings the comparison of generated blocks reads. The records of
// a whole configuration, indexed by flat address, tell after an edit which generated blocks
// changed without comparing generated code.
#pragma once

#include "zelta7/channels/analog_checks.h"
#include "zelta7/channels/analog_input_types.h"
#include "zelta7/channels/channel_limits.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/channels/dout_formula.h"
#include "zelta7/channels/net_par.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/scale.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/node.h"
#include "zelta7/process/link_list.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/stage.h"
#include "zelta7/process/table.h"
#include "zelta7/program/program.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class analog_input;
class analog_output;
class aout_formula_compiler;
class channels;
class discrete_input;

namespace s11n {
class storage;
}

// A heavy member that most records leave at its default: held only once it is set, so a map
// of 2378 records stays small. Copies are deep; a moved-from holder reads as the default.
template <class T>
class record_part {
public:
    record_part() = default;
    record_part(const record_part& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    record_part(record_part&&) noexcept = default;
    record_part& operator=(const record_part& other)
    {
        if (this != &other)
            value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        return *this;
    }
    record_part& operator=(record_part&&) noexcept = default;
    ~record_part() = default;

    const T& get() const { return value_ ? *value_ : default_value(); }
    // The value to change; made from the default on first use.
    T& edit()
    {
        if (!value_)
            value_ = std::make_unique<T>(default_value());
        return *value_;
    }
    void set(const T& v) { value_ = std::make_unique<T>(v); }
    bool is_set() const { return value_ != nullptr; }

    static const T& default_value();

private:
    std::unique_ptr<T> value_;
};

struct block_store_record {
    static constexpr std::size_t map_size = 2378;

    block_store_record();
    block_store_record(const block_store_record&);
    block_store_record(block_store_record&&) noexcept;
    block_store_record& operator=(const block_store_record&);
    block_store_record& operator=(block_store_record&&) noexcept;
    ~block_store_record();

    // Channels.
    bool is_exchanged = false; // never stored
    std::uint32_t modif = 0;
    bool is_modif_310 = false;
    analog_limits limits {};
    std::uint8_t ai_filter = 0;
    bool is_hyster = false;
    float hyster_value = 0.0f;
    float del_on = 0.0f;
    float del_off = 0.0f;
    bool enabled = false;
    ::scale sc {0.0f, 100.0f};
    bool is_edited_cold_load = true;
    bool di_contract_type = true;
    bool di_break = false; // never stored
    discrete_limit di_lim;
    tagged_enum<out_type_definition> dout_type;
    bool dout_inv = false;
    bool dout_arch = false;
    float force = 0.0f;
    std::uint8_t dout_is_hand = 0;
    std::uint8_t dout_has_init_value = 0;
    std::uint8_t dout_init_value = 0;
    std::uint8_t dout_phy = 0;
    float break_up_delay = 0.0f;
    float break_down_delay = 0.0f;
    bool is_clear_confirm = false;
    bool is_continues_break = false;
    tagged_enum<out_break_type_definition> break_type;
    cnumber break_chan;
    std::optional<std::uint32_t> fml_op;
    std::vector<dout_formula::argument> arg;
    std::uint32_t dout_pvmin = 0;
    std::uint32_t dout_pvmax = 0;
    std::uint32_t dout_freq = 0;
    bool dout_is_memory = false;
    std::uint32_t dout_mem_cell = 0;
    cnumber dout_mem_reset;
    bool dout_is_dsc_reg = false;
    std::optional<std::uint32_t> fml_off_op;
    std::vector<dout_formula::argument> off_arg;
    bool dout_is_off_priority = false;
    analog_input_kind ainp_type;
    bool ainp_break = false;
    tp_calibr ainp_tp_calibr;
    tr_calibr ainp_tr3_calibr;
    tr_calibr ainp_tr4_calibr;
    curr_calibr ainp_curr_calibr;
    volt_calibr ainp_volt_calibr;
    std::int32_t ainp_m = 0;
    std::int32_t ainp_n = 0;
    bool ainp_is_square = false;
    ::scale ainp_over {0.0f, 100.0f};
    // The analog output's formula compiled into the one subprogram of a program.
    record_part<::program> subprogram;
    bool aout_is_hand = false;
    bool aout_has_init_value = false;
    float aout_init_value = 0.0f;
    bool aout_phy = false;
    bool aout_arch = false;
    // Left unset by construction elsewhere; 0 here, in every default record alike.
    std::int32_t aout_m = 0;
    std::int32_t aout_n = 0;
    float zero_value = 0.0f;

    // Regulators.
    bool is_ext = false;
    bool is_rim = false;
    bool is_can_casc = false;
    cnumber task_chan;
    bool reg_cascad = false;
    bool reg_load_hot = true;
    regulator_type reg_type;
    regulator_valve reg_valve_type {regulator_valve_definition::diff};
    cnumber reg_chan;
    cnumber reg_out;
    std::uint32_t reg_cgr_idx = 0;
    cnumber reg_out_plus;
    cnumber reg_out_min;
    cnumber reg_lim_up;
    cnumber reg_lim_down;
    float reg_Fon = 3600.0f;
    std::uint32_t reg_PVmin = 0;
    std::uint32_t reg_PVmax = 100;
    cnumber reg_pos_chan;
    cnumber reg_stop_chan;
    float reg_stopt = 0.1f;
    float reg_Tx = 1.0f;
    valve_control_type reg_valve_control;
    std::array<coeff_group, 2> reg_coeffs {};
    regulator_alg reg_alg_type;
    alg_coeff_group reg_alg_coeff;

    // Stages.
    cnumber st_start;
    cnumber st_stop;
    bool st_arch = false;
    bool st_autostart = false;
    std::uint32_t st_cycles_cnt = 0;
    std::uint32_t st_next = 0;
    bool st_time_start = false;
    duration st_start_time;
    std::uint32_t st_days = 0;
    bool st_infinite = false;
    duration st_length;
    std::vector<stage_param> st_param;

    // Tables, nodes, network parameters; the module and link lists of record 0.
    record_part<::table> table;
    record_part<::node> node;
    ::net_par net_param;
    record_part<::module_list> module_list;
    record_part<::link_list> link_list;

    // The first subprogram of subprogram (there is always one).
    const ::subprogram& formula_blocks() const;
    ::subprogram& edit_formula_blocks();

    // Appends the record's keys to node. Regenerates the texts of the record's subprograms
    // first, so that both places the file keeps a text hold the same one.
    void save(s11n::storage& node);
    // Formula blocks rebuilt from their text while loading many records. Each pair is a
    // formula as read and as rebuilt: the rebuild reads nothing but the formula itself (it
    // has no program around it), so a formula read into an equal state rebuilds alike.
    struct rebuilt_formulas {
        std::vector<std::pair<::subprogram, ::subprogram>> pairs;
    };

    // Reads the keys back; "limits" is required (s11n::storage::no_child). With rebuilt, a
    // formula read alike to an earlier one takes over that one's rebuild.
    void load(const s11n::storage& node, rebuilt_formulas* rebuilt = nullptr);
};

// A coefficient set under "Ko", "Kp", "Ti", "Td"; a missing key keeps its value.
void save_coeff_set(s11n::storage& node, const coeff_group& set);
void load_coeff_set(const s11n::storage& node, coeff_group& set);

// 2378 records indexed by flat address; always on the heap.
using block_store_map = std::vector<block_store_record>;
std::unique_ptr<block_store_map> make_block_store_map();

// The records of a configuration: fills map (2378 records) from the root that owns chans.
// Records of objects that do not exist are left as they are. context compiles the analog
// outputs' formulas.
void build_gen_map(const channels& chans, block_store_map& map, const program* context);
// Every record back to its default first, then build_gen_map.
void rebuild_gen_map(block_store_map& map, const channels& chans, const program* context);

block_store_record make_di_record(const discrete_input& ch, bool is_exchanged);
block_store_record make_do_record(const discrete_output& ch, bool is_exchanged, std::uint32_t modif,
                                  bool is_modif_310);
block_store_record make_ai_record(const analog_input& ch, bool is_exchanged);
// With a compiler (of context) the formula is compiled by it.
block_store_record make_ao_record(const analog_output& ch, const program* context, bool is_exchanged,
                                  std::uint32_t modif, aout_formula_compiler* compiler = nullptr);
block_store_record make_regulator_record(const regulator& r);
block_store_record make_stage_record(const stage& s);
block_store_record make_table_record(const ::table& t);
block_store_record make_node_record(const ::node& n);

void copy_formula_to_record(std::optional<std::uint32_t>& op, std::vector<dout_formula::argument>& args,
                            const dout_formula& formula);

// A copy of the record at the reference's flat address; a default record for none or for an
// address of 2378 or more.
block_store_record get_store_record(const block_store_map& map, const cnumber& ref);
