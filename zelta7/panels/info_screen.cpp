/*
 * Saves, loads, compares, validates and encodes info screens, and moves a panel's info screen
 * group to and from the device. Each screen becomes a 116-byte record: the caption in bytes 0–18,
 * the kind in byte 19, and 48 16-bit reference words from byte 20, so 20 + 48 × 2 = 116. Writing
 * puts the count into the panel header first and then all records in one block. Reading takes the
 * count, resizes the group to it and decodes that many records. Verification reads the device's
 * group into a copy of the panel's root and compares the two lists.
 */
#include "zelta7/panels/info_screen.h"

#include "comm/panel_text_codec.h"
#include "comm/protocol.h"
#include "common/s11n.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/panels/screen_image.h"
#include "zelta7/zelta7.h"

#include <vector>

namespace {

// Offset of the info screen count from the panel header's image address.
constexpr std::uint32_t info_count_offset = 9;
// Where the group's records start; screen i's record lies at i × record_size from here.
constexpr std::uint32_t info_records_base = 83208;
// Caption in bytes 0–18 and the kind in byte 19 put the cell words at byte 20.
constexpr std::uint32_t info_caption_size = 19;
constexpr std::uint32_t info_cells_at = 20;

bool is_hand_assigned(const channel* ch)
{
    // Only analog and discrete outputs can be hand assigned; any other channel, or a null one,
    // counts as not assigned.
    if (const auto* ao = dynamic_cast<const analog_output*>(ch))
        return ao->is_hand;
    if (const auto* dout = dynamic_cast<const discrete_output*>(ch))
        return dout->is_hand;
    return false;
}

} // namespace

std::vector<tagged_enum_row> info_screen_kind_definition::build()
{
    // The texts are the cell counts the layouts show, the same in every language.
    return {{normal, "normal", "48"}, {large, "large", "24"}};
}

// ---- file and comparison --------------------------------------------------------------------

void info_screen::do_save(s11n::storage& node) const
{
    fixed_panel_screen::do_save(node);
    kind.put(node, "kind");
}

void info_screen::do_load(const s11n::storage& node)
{
    fixed_panel_screen::do_load(node);
    s11n::storage::const_iterator it;
    // A file without the key leaves the kind at its current value.
    if (node.find("kind", false, it))
        kind.load(*it);
}

bool info_screen::compare(validator* store, const info_screen& other) const
{
    const validator::scope s(store, this);
    bool ok = s.check(kind.value() == other.kind.value(), tr_utf8("info_scrren", "Kind"));
    for (std::size_t i = 0; i < slot_count; ++i) {
        const bool same = items[i].group == other.items[i].group && items[i].index == other.items[i].index;
        // Cell i = 10 is reported as r3 c2, since 10 mod 8 = 2 and 10 div 8 = 1, both counted from
        // 1; check runs before && so every cell is reported.
        ok = s.check(same, tr_format("info_screen", "Item r%d c%d", static_cast<int>(i % rows + 1),
                                     static_cast<int>(i / rows + 1)))
            && ok;
    }
    return ok;
}

// ---- validation -----------------------------------------------------------------------------

void info_screen::do_validate(validator& store)
{
    // The store's root, when set, is used in place of this screen's own root.
    const zelta7* config = store.root != nullptr ? store.root : root();
    const panel* pn = find_parent_panel(*this);
    bool any = false;
    for (std::size_t i = 0; i < slot_count; ++i) {
        const int f = static_cast<int>(i);
        const cnumber& cell = items[i];
        const channel* ch = config != nullptr ? config->chans.find_channel(cell) : nullptr;
        // Every filled cell without a channel is warned once and skips the remaining checks; there
        // is no regulator exception here.
        if (!cell.is_empty() && ch == nullptr) {
            store.check_channel_ref(cell, this, std::string(), f, validator::warning);
            continue;
        }
        if (cell.is_valid()) {
            store.check_channel_ref(cell, this, std::string(), f, validator::warning);
            any = true;
        }
        // A discrete output cell must not be of PWM or RIM type, reported on the cell's own field;
        // dout is non-null only when a channel was found.
        if (const auto* dout = cell.is_do() ? dynamic_cast<const discrete_output*>(ch) : nullptr) {
            const std::uint32_t type = dout->type.value();
            store.add(type != out_type_definition::pwm && type != out_type_definition::rim,
                      tr_format("validator", "Channel %s can't be PWM or RIM", cell.to_text()), this, f);
        }
        // A screen outside a panel has no version to hold the check against.
        if ((cell.is_ao() || cell.is_do()) && is_hand_assigned(ch) && pn != nullptr && pn->ver.modpo < 67)
            store.add(false,
                      tr_format("validator", "Info screen in panel %d version %s can't have hand assigned chan %s",
                                pn->index() + 1, pn->ver.to_string(), cell.to_text()),
                      this, -1);
    }
    // Warns when no cell held a valid reference.
    store.add(any, tr_utf8("validator", "No any elements"), this, 0, validator::warning);
}

// ---- records --------------------------------------------------------------------------------

std::size_t decode_cell_refs(const std::uint8_t* first, const std::uint8_t* last, cnumber* out)
{
    std::size_t n = 0;
    // Stops when fewer than two bytes remain, so an odd last byte is ignored; out needs room for
    // (last - first) / 2 cells.
    for (; last - first >= 2; first += 2, ++n)
        out[n] = cnumber::from_flat_index(get_reference_word(first) - 1);
    return n;
}

void encode_info_screen(const info_screen& s, std::uint8_t* record)
{
    panel_text_encode(s.caption, record, info_caption_size);
    // Byte 19 is 1 for large and 0 for any other kind; decoding reads back only its low bit.
    record[19] = s.kind.value() == info_screen_kind_definition::large ? 1 : 0;
    for (std::size_t i = 0; i < info_screen::slot_count; ++i)
        put_reference_word(record + info_cells_at + 2 * i, s.items[i]);
}

void decode_info_screen(info_screen& s, const std::uint8_t* record)
{
    s.set_caption(panel_text_decode(record, info_caption_size));
    s.kind = info_screen_kind(record[19] & 1u);
    // The cells span bytes 20 to 116, 96 bytes or exactly 48 words, so every cell is filled.
    decode_cell_refs(record + info_cells_at, record + info_screen::record_size, s.items.data());
}

// ---- the group on the device ----------------------------------------------------------------

void info_screens::do_write(protocol& p)
{
    const panel* pn = find_parent_panel(*this);
    // A group outside a panel has no image address, so nothing is written.
    if (pn == nullptr)
        return;
    // The count goes to the panel header before the records, and is written even for an empty
    // group.
    write_screen_count(p, pn->image_address(panel_header_base) + info_count_offset, *this, size(), capacity);
    if (empty())
        return;
    // One zeroed buffer holds every record, 232 bytes for 2 screens; no root is needed since every
    // cell word is written.
    std::vector<std::uint8_t> records(size() * info_screen::record_size, 0);
    for (std::size_t i = 0; i < size(); ++i)
        encode_info_screen(at(i), records.data() + i * info_screen::record_size);
    p.write_memory(pn->image_address(info_records_base), records.data(), static_cast<std::uint32_t>(records.size()));
}

void info_screens::do_read(protocol& p)
{
    const panel* pn = find_parent_panel(*this);
    if (pn == nullptr)
        return;
    const std::size_t n = read_screen_count(p, pn->image_address(panel_header_base) + info_count_offset, *this, capacity);
    // The group is resized to the device count before decoding, so at(i) is in range for each i <
    // n.
    resize(n);
    if (n == 0)
        return;
    std::vector<std::uint8_t> records(n * info_screen::record_size, 0);
    p.read_memory(pn->image_address(info_records_base), records.data(), static_cast<std::uint32_t>(records.size()));
    for (std::size_t i = 0; i < n; ++i)
        decode_info_screen(at(i), records.data() + i * info_screen::record_size);
}

void info_screens::do_verify(validator& report, protocol& p)
{
    const panel* pn = find_parent_panel(*this);
    if (pn == nullptr)
        return;
    // The device's screens are read into a copy of the panel's root, leaving this group untouched.
    panel_root_copy copy(p, *pn);
    info_screens& theirs = copy.target().screens.infos();
    theirs.read(p);
    // Reports a count mismatch, then compares each pair through info_screen::compare, which leaves
    // the caption out.
    items_type::verify(&report, theirs, this);
}
