// One line of the debugger's watch table: what is watched and the value last read.
#pragma once

#include "common/s11n.h"

#include <cstdint>
#include <string>

struct watch {
    // The value of a watch that was never read.
    static constexpr float not_read_value = 987654336.0f;

    // Kinds (type_s / 1000); the number is type_s % 1000.
    enum : std::int32_t {
        kind_regulator = 1,       // number: regulator; str_s: the dbg_reg_param
        kind_table = 2,           // number: table index; str_f: 1-based value number
        kind_subprogram_block = 3, // number: subprogram; str_f: block title
        kind_main_block = 4,      // str_f: block text
        kind_service_table = 5    // number: table count + service table; str_f: value number
    };

    float value = not_read_value;
    // Channel status bits or block status (dbg_chan_state, dbg_block_state); -1 unread.
    std::int32_t status = -1;
    // The kind as the watch table shows it.
    std::string type_f;
    // kind * 1000 + number.
    std::int32_t type_s = 0;
    // The watched object: a channel reference or identifier, a block title or text, or a
    // value number, by kind.
    std::string str_f;
    // The regulator parameter of a kind-1 watch; for other kinds the watch table's code.
    std::int32_t str_s = 0;
    std::string bname;
    // The last read filled value and status.
    bool is_readed = false;
    // Not saved: the watch table keeps the number of the configuration's value tables here.
    std::int32_t run_index = -1;
    // Not saved: the watch table leaves the row of a watch with this flag clear untouched.
    bool run_flag = true;

    std::int32_t kind() const noexcept { return type_s / 1000; }
    std::int32_t number() const noexcept { return type_s % 1000; }

    // "type_f", "type_s", "str_f", "str_s", "value" ("%.9g"), "status" (unsigned),
    // "bname", "is_readed"; every key also when its text is empty.
    void save(s11n::storage& node) const;
    // Keys present only; a value that does not parse fails with the storage's cast error
    // and leaves the watch unchanged.
    void load(const s11n::storage& node);
};
