/*
 * Keeps the list of statistic items an operator panel computes and moves it to and from one
 * 288-byte area of the panel image, 72 records of four bytes. pack and unpack do the conversion.
 * do_write and do_read do nothing when the unit has no panel parent, and do_read replaces the list
 * with what unpack keeps. Validation checks each item's channel, whether that channel is enabled
 * for this panel, whether a kind is set, duplicate items, and the panel version the keeping kind
 * needs.
 */
#include "zelta7/panels/statistica.h"

#include "comm/protocol.h"
#include "common/s11n.h"
#include "common/validator.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channels.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/zelta7.h"

#include <set>

std::vector<tagged_enum_row> stat_definition::build()
{
    // Row order matters: definitions_without_keeping drops the last row, which must stay keeping.
    return {
        { no, "no", tr_utf8("stat", "No") },
        { avg, "avg", tr_utf8("stat", "Average") },
        { sums, "sums", tr_utf8("stat", "Sum, s") },
        { summ, "summ", tr_utf8("stat", "Sum, minute") },
        { sumh, "sumh", tr_utf8("stat", "Sum, hour") },
        { keeping, "keeping", tr_utf8("stat", "Keeping") },
    };
}

const std::vector<tagged_enum_row>& stat_definition::definitions_without_keeping()
{
    // Built once on first call from build(), with its last row removed.
    static const std::vector<tagged_enum_row> rows = [] {
        std::vector<tagged_enum_row> r = build();
        r.pop_back();
        return r;
    }();
    return rows;
}

void stat_item::save(s11n::storage& node) const
{
    type.put(node, "type");
    node.put("chan", chan.to_text());
}

void stat_item::load(const s11n::storage& node)
{
    s11n::storage::const_iterator it;
    stat_item t(*this);
    // Loading goes into a copy that is assigned only at the end; a missing "type" or "chan" key
    // keeps the current value.
    if (node.find("type", false, it))
        t.type.load(*it);
    std::string text;
    if (node.get("chan", text))
        t.chan = cnumber::parse(text);
    *this = t;
}

bool stat_item::compare(validator* store, const stat_item& other, const unit* owner) const
{
    const validator::scope s(store, owner);
    const std::string prefix = chan.to_text() + ": ";
    bool ok = s.check(type.value() == other.type.value(), prefix + tr_utf8("stat_item", "Type"));
    // Both checks always run, so a report gets the type and the channel mismatch alike.
    ok = s.check(chan.index == other.chan.index && chan.group == other.chan.group,
                 prefix + tr_utf8("stat_item", "Chan")) && ok;
    return ok;
}

std::string statistica::display_name() const
{
    return tr_utf8("stat", "Statistica");
}

unit* statistica::clone() const
{
    return new statistica(*this);
}

const panel* statistica::owner_panel() const
{
    return dynamic_cast<const panel*>(parent());
}

std::uint32_t statistica::area_address(const panel& p)
{
    // On panel_1601 from software version 80, the area sits at a fixed absolute address instead of
    // one derived through image_address.
    if (p.ver.modif.value() == device_code::panel_1601 && p.ver.modpo >= 80)
        return 459132;
    return p.image_address(254840);
}

std::vector<std::uint8_t> statistica::pack(const items_type& items)
{
    // Records past the last item stay zero; unpack drops them as kind 0.
    std::vector<std::uint8_t> area(area_size, 0);
    std::size_t i = 0;
    for (const stat_item& item : items) {
        // Items past the 72nd are left out of the area.
        if (i >= capacity)
            break;
        const std::uint32_t kind = item.type.find().value;
        const std::int32_t flat = item.chan.flat_index();
        // Example: flat index 5 gives word 6, stored as bytes 06 00; a negative index gives 0.
        // Only the low 16 bits reach the record.
        const std::uint32_t word = flat < 0 ? 0 : static_cast<std::uint32_t>(flat) + 1;
        std::uint8_t* r = area.data() + i * record_size;
        r[0] = static_cast<std::uint8_t>(word);
        r[1] = static_cast<std::uint8_t>(word >> 8);
        // Only the low three bits of the kind are kept; byte 3 of each record stays zero.
        r[2] = static_cast<std::uint8_t>(kind & 7);
        ++i;
    }
    return area;
}

std::deque<stat_item> statistica::unpack(const std::uint8_t* area)
{
    std::deque<stat_item> items;
    // Every one of the 72 records is read; kept items move up, so their positions in the list need
    // not match their records.
    for (std::size_t i = 0; i < capacity; ++i) {
        const std::uint8_t* r = area + i * record_size;
        const std::uint32_t word = static_cast<std::uint32_t>(r[0] | (r[1] << 8));
        stat_item item;
        // Word 0 wraps to the largest unsigned value before from_flat_index.
        item.chan = cnumber::from_flat_index(word - 1u);
        item.type = stat_kind(static_cast<std::uint32_t>(r[2] & 7));
        // Records with kind 0, or with a channel that is neither an analog input nor an analog
        // output, are dropped.
        if (item.type.value() != 0 && (item.chan.is_ai() || item.chan.is_ao()))
            items.push_back(item);
    }
    return items;
}

void statistica::do_save(s11n::storage& node) const
{
    for (const stat_item& item : *this)
        item.save(node.add_child("item"));
}

void statistica::do_load(const s11n::storage& node)
{
    std::deque<stat_item> loaded;
    for (const s11n::storage& child : node) {
        // At most 72 "item" children are loaded; other children are skipped.
        if (loaded.size() >= capacity)
            break;
        if (child.name() != "item")
            continue;
        stat_item item;
        item.load(child);
        loaded.push_back(item);
    }
    // The whole list is replaced, so a node without items leaves it empty.
    items_ = loaded;
}

void statistica::do_write(protocol& pr)
{
    const panel* p = owner_panel();
    if (p == nullptr)
        return;
    const std::vector<std::uint8_t> area = pack(*this);
    // The full area is written, so records past the list are zeroed on the device.
    pr.write_memory(area_address(*p), area.data(), area_size);
}

void statistica::do_read(protocol& pr)
{
    const panel* p = owner_panel();
    if (p == nullptr)
        return;
    std::vector<std::uint8_t> area(area_size);
    pr.read_memory(area_address(*p), area.data(), area_size);
    items_ = unpack(area.data());
}

void statistica::do_verify(validator& report, protocol& pr)
{
    const panel* p = owner_panel();
    if (p == nullptr)
        return;
    panel_root_copy copy(pr, *p);
    // The device's items are read into a separate root copy and compared with this list there.
    copy.target().stat.read(pr);
    items_type::verify(&report, copy.target().stat, this);
}

void statistica::do_validate(validator& v)
{
    const panel* p = owner_panel();
    const std::string panel_text = p != nullptr ? p->id_text() : std::string();
    const int panel_index = p != nullptr ? p->index() : -1;
    // A root carried by the validator takes precedence over the unit's own root.
    const zelta7* r = v.root != nullptr ? v.root : root();
    std::set<std::string> keys;
    int i = 0;
    for (const stat_item& item : *this) {
        const std::string ref = item.chan.to_text();
        const std::string prefix = tr_format("validator", "%s: Stat channel %d:", panel_text, i + 1);
        // The enable check runs only when check_channel_ref returns true. It reads this panel's
        // entry in the channel's panel settings and fails for panel indexes outside 0 to 7.
        if (v.check_channel_ref(item.chan, this, prefix, i, validator::warning)) {
            const channel* ch = r != nullptr ? r->chans.find_channel(item.chan) : nullptr;
            const bool on = ch != nullptr && panel_index >= 0 && panel_index < 8
                && ch->psettings.items[static_cast<std::size_t>(panel_index)].enabled;
            // As with the other add calls here, the message is added when the condition is false.
            v.add(on, tr_format("validator", "%s: Stat channel %s is disabled", panel_text, ref), this, i,
                  validator::warning);
        }
        // A valid channel with kind 0 draws a warning.
        if (item.chan.is_valid())
            v.add(item.type.value() != 0,
                  tr_format("validator", "%s: Stat channel %s is not set type", panel_text, ref), this, i,
                  validator::warning);
        const std::string caption = stat_kind::caption(item.type.find().value);
        const std::string key = ref + caption;
        // The key joins reference text and kind caption; the first item with a key passes and each
        // later one is reported.
        v.add(keys.count(key) == 0,
              tr_format("validator", "%s: Stat item %s type %s duplication", panel_text, ref, caption), this, i);
        keys.insert(key);
        if (item.type.value() == stat_definition::keeping) {
            const panel* same = nullptr;
            if (r != nullptr && panel_index >= 0)
                same = &r->panels[static_cast<std::size_t>(panel_index)];
            // The version is taken from the root's panel at the same index when there is a root,
            // else from the owning panel, else 0.
            const std::uint8_t modpo = same != nullptr ? same->ver.modpo : (p != nullptr ? p->ver.modpo : 0);
            // The keeping kind needs panel software version 69 or later.
            v.add(modpo >= 69,
                  tr_format("validator", "%s: Stat item %s type %s doesn't exist in this panel ver", panel_text,
                            ref, caption),
                  this, i);
        }
        ++i;
    }
}
