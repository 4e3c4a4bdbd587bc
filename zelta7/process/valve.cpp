/*
 * A valve is fifteen cnumber references, each described by a row of fields(): member pointer, file
 * key, required kind, compare text and check text. clone, compare, save, load and validate all
 * loop over those rows, so a new field needs only a new row. valve_list saves and loads "valve"
 * children, checks each valve and verifies against the device copy; it has no device record of its
 * own.
 */
#include "zelta7/process/valve.h"

#include "common/s11n.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/zelta7.h"

#include <QtGlobal>
#include <boost/format.hpp>

#include <utility>

const std::array<valve::field_row, valve::field_count>& valve::fields()
{
    // Built once on first call; the row order sets the field index that do_validate reports.
    static const std::array<field_row, field_count> rows {{
        {&valve::prior_pos, "prior_pos", kind::dout, QT_TRANSLATE_NOOP("valve", "Prior pos"), QT_TRANSLATE_NOOP("valve", "Prior pos must be dout")},
        {&valve::mode, "mode", kind::dout, QT_TRANSLATE_NOOP("valve", "Mode"), QT_TRANSLATE_NOOP("valve", "Mode must be dout")},
        {&valve::control_block, "control_block", kind::dout, QT_TRANSLATE_NOOP("valve", "Control block"), QT_TRANSLATE_NOOP("valve", "Control block must be dout")},
        {&valve::out_state, "out_state", kind::dout, QT_TRANSLATE_NOOP("valve", "Out state"), QT_TRANSLATE_NOOP("valve", "Out state must be dout")},
        {&valve::avar, "avar", kind::dinp, QT_TRANSLATE_NOOP("valve", "Avar"), QT_TRANSLATE_NOOP("valve", "Avar must be dinp")},
        {&valve::auto_open, "auto_open", kind::dout, QT_TRANSLATE_NOOP("valve", "Auto open"), QT_TRANSLATE_NOOP("valve", "Auto open must be dout")},
        {&valve::hand_open, "hand_open", kind::dout, QT_TRANSLATE_NOOP("valve", "Hand open"), QT_TRANSLATE_NOOP("valve", "Hand open must be dout")},
        {&valve::lim_open, "lim_open", kind::dinp, QT_TRANSLATE_NOOP("valve", "Lim open"), QT_TRANSLATE_NOOP("valve", "Lim open must be dinp")},
        {&valve::lim_open_timeout, "lim_open_timeout", kind::aout, QT_TRANSLATE_NOOP("valve", "Lim open timeout"), QT_TRANSLATE_NOOP("valve", "Lim open timeout must be aout")},
        {&valve::lamp_open, "lamp_open", kind::dout, QT_TRANSLATE_NOOP("valve", "Lamp open"), QT_TRANSLATE_NOOP("valve", "Lamp open must be dout")},
        {&valve::auto_close, "auto_close", kind::dout, QT_TRANSLATE_NOOP("valve", "Auto close"), QT_TRANSLATE_NOOP("valve", "Auto close must be dout")},
        {&valve::hand_close, "hand_close", kind::dout, QT_TRANSLATE_NOOP("valve", "Hand close"), QT_TRANSLATE_NOOP("valve", "Hand close must be dout")},
        {&valve::lim_close, "lim_close", kind::dinp, QT_TRANSLATE_NOOP("valve", "Lim close"), QT_TRANSLATE_NOOP("valve", "Lim close must be dinp")},
        {&valve::lim_close_timeout, "lim_close_timeout", kind::aout, QT_TRANSLATE_NOOP("valve", "Lim close timeout"), QT_TRANSLATE_NOOP("valve", "Lim close timeout must be aout")},
        {&valve::lamp_close, "lamp_close", kind::dout, QT_TRANSLATE_NOOP("valve", "Lamp close"), QT_TRANSLATE_NOOP("valve", "Lamp close must be dout")},
    }};
    return rows;
}

std::string valve::format_id(std::uint32_t index)
{
    // index 2 gives "valve3"; index 0xFFFFFFFF wraps to "valve0".
    return (boost::format("valve%d") % static_cast<std::int32_t>(index + 1u)).str();
}

std::string valve::display_name() const
{
    const int i = index();
    if (i < 0)
        return tr_utf8("valves", "Valve");
    return tr_utf8("valves", "Valve") + (boost::format(" %d") % (i + 1)).str();
}

std::string valve::id_text() const
{
    return format_id(static_cast<std::uint32_t>(index()));
}

unit* valve::clone() const
{
    // Only the members listed in fields() are copied into the default-constructed valve.
    valve* copy = new valve;
    for (const field_row& f : fields())
        copy->*f.member = this->*f.member;
    return copy;
}

bool valve::compare(validator* store, const valve& other) const
{
    const validator::scope s(store, this);
    bool ok = true;
    for (const field_row& f : fields()) {
        const cnumber& a = this->*f.member;
        const cnumber& b = other.*f.member;
        // Each field records its own message, and the check runs before "&& ok", so all mismatches
        // are reported.
        ok = s.check(a.index == b.index && a.group == b.group, tr_utf8("valve", f.compare_text)) && ok;
    }
    return ok;
}

void valve::do_save(s11n::storage& node) const
{
    for (const field_row& f : fields())
        node.put(f.key, (this->*f.member).to_text());
}

void valve::do_load(const s11n::storage& node)
{
    valve loaded;
    for (const field_row& f : fields()) {
        std::string text;
        // A missing key keeps the current reference. Every field is parsed into a temporary before
        // any is assigned, so a throwing parse leaves this valve unchanged.
        loaded.*f.member = node.get(f.key, text) ? cnumber::parse(text) : this->*f.member;
    }
    for (const field_row& f : fields())
        this->*f.member = loaded.*f.member;
}

void valve::do_write(protocol&) {}
void valve::do_read(protocol&) {}
void valve::do_verify(validator&, protocol&) {}

void valve::do_validate(validator& store)
{
    for (std::size_t i = 0; i < fields().size(); ++i) {
        const field_row& f = fields()[i];
        const std::uint32_t code = (this->*f.member).group;
        bool ok = false;
        switch (f.required) {
        // Input references need a group code below 40; outputs use in_range with the bounds 80 and
        // 120, analog outputs 120 and 160.
        case kind::dinp: ok = code < 40; break;
        case kind::dout: ok = in_range(80, code, 120); break;
        case kind::aout: ok = in_range(120, code, 160); break;
        }
        // One entry for every field, passing or not, tagged with the row index.
        store.add(ok, tr_utf8("valve", f.check_text), this, static_cast<int>(i), validator::error);
    }
}

// ---- valve_list -----------------------------------------------------------------------------

valve_list::valve_list()
{
    // Links each valve to this list through link_child.
    link_children();
}

valve_list::valve_list(const valve_list& other) : unit_list(other)
{
    link_children();
}

valve_list& valve_list::operator=(const valve_list& other)
{
    if (this != &other) {
        unit_list::operator=(other);
        link_children();
    }
    return *this;
}

valve_list::~valve_list() = default;

std::string valve_list::display_name() const
{
    return tr_utf8("valves", "Valves");
}

std::string valve_list::id_text() const
{
    // The list's identifier is its translated display name.
    return display_name();
}

unit* valve_list::clone() const
{
    return new valve_list(*this);
}

void valve_list::do_save(s11n::storage& node) const
{
    for (const valve& v : items_)
        v.save(node.add_child("valve"));
}

void valve_list::do_load(const s11n::storage& node)
{
    valve_list loaded;
    for (const s11n::storage& child : node) {
        // The limit is checked before the name, so at most capacity valves are taken; other
        // children are skipped.
        if (loaded.size() >= capacity)
            break;
        if (child.name() != "valve")
            continue;
        // The valve is appended first and then loaded where it lies in the list.
        loaded.push_back(valve());
        loaded.items_.back().load(child);
    }
    // items_ is replaced only after every child has been read.
    items_ = std::move(loaded.items_);
    link_children();
}

void valve_list::do_write(protocol&) {}
void valve_list::do_read(protocol&) {}

void valve_list::do_verify(validator& report, protocol&)
{
    // Compares with the device copy's valves when one exists; otherwise nothing is reported.
    if (const zelta7* device = zelta7::device_copy())
        items_type::verify(&report, device->valves, this);
}

void valve_list::do_validate(validator& store)
{
    // Each valve adds one entry per field to the store.
    for (valve& v : items_)
        v.validate(store);
}
