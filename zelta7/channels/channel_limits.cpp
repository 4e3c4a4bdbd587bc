/*
 * Defines the limit codes and their two orders, saves and loads limit fields by key, and compares
 * limits field by field. limit_param reports each difference through a validator scope keyed by
 * the limit code.
 */
#include "zelta7/channels/channel_limits.h"

#include "common/float_equal.h"
#include "common/s11n.h"
#include "common/validator.h"
#include "zelta7/unit.h"

std::vector<tagged_enum_row> limit_definition::build()
{
    return {
        {LL, "LL", "LL"}, {L, "L", "L"}, {LT, "LT", "LT"},
        {HT, "HT", "HT"}, {H, "H", "H"}, {HH, "HH", "HH"},
    };
}

const std::vector<tagged_enum_row>& limit_definition::values()
{
    return tagged_enum_traits<limit_definition>::definitions();
}

const std::vector<tagged_enum_row>& limit_definition::values_alt()
{
    static const std::vector<tagged_enum_row> rows = [] {
        const std::vector<tagged_enum_row>& v = values();
        // values() is indexed by code value, so v[LT] is the LT row. Only the order changes, not
        // the values, and the vector is built once.
        return std::vector<tagged_enum_row> {v[LT], v[L], v[LL], v[HT], v[H], v[HH]};
    }();
    return rows;
}

void limit_param::save(s11n::storage& node) const
{
    node.put("enabled", enabled);
    // Written as basic_real<float, 5>, while load reads the key back into a plain float.
    node.put("value", basic_real<float, 5>(value));
    node.put("editable", editable);
    node.put("is_hand", is_hand);
    node.put("tbl_num", tbl_num);
    node.put("cell_num", cell_num);
}

void limit_param::load(const s11n::storage& node)
{
    node.get("enabled", enabled);
    node.get("value", value);
    node.get("editable", editable);
    node.get("is_hand", is_hand);
    node.get("tbl_num", tbl_num);
    node.get("cell_num", cell_num);
}

bool limit_param::check(validator* store, const limit_param& other, const unit* channel,
                        std::uint32_t code) const
{
    if (!enabled && !other.enabled)
        return true;
    const validator::scope s(store, channel, limit_code::key(code));
    bool ok = s.check(enabled == other.enabled, tr_utf8("stage_param", "Enabled"));
    // A disabled limit stops after the flag. When only other is disabled, the remaining fields are
    // still compared.
    if (!enabled)
        return ok;
    // ok is placed after each check, so every check runs and reports even after an earlier
    // failure.
    ok = s.check(editable == other.editable, tr_utf8("stage_param", "Editable")) && ok;
    // The hand flag matters only for an editable limit; table and cell matter only when it is also
    // set by hand.
    if (editable) {
        ok = s.check(is_hand == other.is_hand, tr_utf8("stage_param", "Is hand")) && ok;
        if (is_hand) {
            ok = s.check(tbl_num == other.tbl_num, tr_utf8("stage_param", "Tbl num")) && ok;
            ok = s.check(cell_num == other.cell_num, tr_utf8("stage_param", "Cell num")) && ok;
        }
    }
    // An editable limit set by hand is judged by its cell, not its value; values are compared with
    // float_equal.
    if (!(editable && is_hand))
        ok = s.check(float_equal(value, other.value), tr_utf8("stage_param", "Value")) && ok;
    return ok;
}

void discrete_limit::save(s11n::storage& node) const
{
    node.put("enabled", enabled);
    node.put("type", type);
    // Like the group caption, the text is saved even when empty.
    node.put("value", value, true);
}

void discrete_limit::load(const s11n::storage& node)
{
    node.get("enabled", enabled);
    node.get("type", type);
    node.get("value", value);
}

bool discrete_limit::check(const discrete_limit& other) const
{
    if (!enabled && !other.enabled)
        return true;
    // Unlike limit_param::check, every field is compared once either side is enabled, with no
    // messages. The text is compared through panel_text_equal.
    bool ok = enabled == other.enabled;
    ok = type.value() == other.type.value() && ok;
    ok = panel_text_equal(value, other.value) && ok;
    return ok;
}
