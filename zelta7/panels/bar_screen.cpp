/*
 * Saves, loads, compares, validates and encodes bar screens, and moves a panel's bar screen group
 * to and from the device. Each screen becomes a 44-byte record: the caption in bytes 0–18, the
 * orientation in byte 19, and one 16-bit reference word per slot from byte 20, so 20 + 12 × 2 =
 * 44. do_write puts the screen count into the panel header, then all records in one block at the
 * records base. do_read takes the count first, resizes the group to it, then reads and decodes
 * that many records. do_verify reads the device's group into a copy of the panel's root and
 * compares it with this group pair by pair.
 */
#include "zelta7/panels/bar_screen.h"

#include "comm/panel_text_codec.h"
#include "comm/protocol.h"
#include "common/s11n.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/panels/screen_image.h"
#include "zelta7/process/regulator.h"
#include "zelta7/zelta7.h"

#include <vector>

namespace {

// Offset of the bar screen count from the panel header's image address.
constexpr std::uint32_t bar_count_offset = 8;
// Where the group's records start; screen i's record lies at i × record_size from here.
constexpr std::uint32_t bar_records_base = 82152;
// The caption takes bytes 0–18 and byte 19 holds the orientation, so the reference words begin at
// byte 20.
constexpr std::uint32_t bar_caption_size = 19;
constexpr std::uint32_t bar_words_at = 20;

// A regulator slot whose regulator is missing or cascaded takes the place of the next bar.
bool takes_next_bar(const cnumber& slot, const zelta7* root)
{
    // Only regulator slots can take the next bar.
    if (slot.group != cnumber::regulator_code)
        return false;
    // Without a root nothing is resolved, so r stays null and every regulator slot takes the next
    // bar; a resolved unit that is not a regulator gives the same result.
    const auto* r = dynamic_cast<const regulator*>(root != nullptr ? slot.resolve(root) : nullptr);
    return r == nullptr || r->casc;
}

} // namespace

// Each row pairs an orientation value with its file key, translated caption and the number of bars
// the layout shows.
std::vector<bar_orientation_definition::row> bar_orientation_definition::build()
{
    const auto r = [](std::uint32_t value, const char* key, const std::string& text, std::uint32_t bars) {
        row x;
        x.value = value;
        x.key = key;
        x.caption = text;
        x.bar_count = bars;
        return x;
    };
    return {r(vert6, "vert6", tr_utf8("bars", "Vertical 6"), 6), r(vert8, "vert8", tr_utf8("bars", "Vertical 8"), 8),
            r(horz12, "horz12", tr_utf8("bars", "Horizontal 12"), 12)};
}

// ---- file and comparison --------------------------------------------------------------------

void bar_screen::do_save(s11n::storage& node) const
{
    // The base part is saved first, and the orientation goes under its own key in the same node.
    fixed_panel_screen::do_save(node);
    orientation.put(node, "orientation");
}

void bar_screen::do_load(const s11n::storage& node)
{
    fixed_panel_screen::do_load(node);
    s11n::storage::const_iterator it;
    // A file without the key leaves the orientation at its current value.
    if (node.find("orientation", false, it))
        orientation.load(*it);
}

bool bar_screen::compare(validator* store, const bar_screen& other) const
{
    // The scope ties each check's message to this screen; with a null store the checks only
    // compute the result.
    const validator::scope s(store, this);
    bool ok = s.check(orientation.value() == other.orientation.value(), tr_utf8("bar_screen", "Orientation"));
    for (std::size_t k = 0; k < slot_count; ++k) {
        // Slots match by group and index only.
        const bool same = items[k].group == other.items[k].group && items[k].index == other.items[k].index;
        // check comes before && so every slot is checked and reported even after a mismatch; k = 0
        // is reported as Item 1.
        ok = s.check(same, tr_format("bar_screen", "Item %d", static_cast<int>(k + 1))) && ok;
    }
    return ok;
}

// ---- validation -----------------------------------------------------------------------------

void bar_screen::do_validate(validator& store)
{
    // The store's root, when set, is used in place of this screen's own root to resolve channels.
    const zelta7* config = store.root != nullptr ? store.root : root();
    const panel* pn = find_parent_panel(*this);
    bool any = false;
    for (std::size_t k = 0; k < slot_count; ++k) {
        const int f = static_cast<int>(k);
        const cnumber& slot = items[k];
        const channel* ch = config != nullptr ? config->chans.find_channel(slot) : nullptr;
        // A filled slot that names no channel is warned once and skips the remaining checks;
        // regulator slots are exempt here and checked below.
        if (!slot.is_empty() && ch == nullptr && slot.group != cnumber::regulator_code) {
            store.check_channel_ref(slot, this, std::string(), f, validator::warning);
            continue;
        }
        // Each valid slot sets any, which decides the closing warning.
        if (slot.is_valid()) {
            store.check_channel_ref(slot, this, std::string(), f, validator::warning);
            any = true;
        }
        if (slot.group == cnumber::regulator_code) {
            // In a panel of that modification any regulator slot is an error on its field;
            // elsewhere the regulator reference is checked as a warning.
            if (pn != nullptr && pn->is_device_type_1585())
                store.add(false,
                          tr_format("validator", "Bar screen in panel modification %s can't have controls",
                                    module_modif(device_code::panel_1585).caption()),
                          this, f);
            else
                store.check_regulator_ref(slot, this, std::string(), f, validator::warning);
        }
        // A screen outside a panel has no version to hold the check against.
        const auto* ao = dynamic_cast<const analog_output*>(ch);
        // Only a hand-assigned analog output under a panel whose modpo is below 67 is refused, and
        // the message goes to field -1 rather than to the slot.
        if (slot.is_ao() && ao != nullptr && ao->is_hand && pn != nullptr && pn->ver.modpo < 67)
            store.add(false,
                      tr_format("validator", "Bar screen in panel %d version %s can't have hand assigned chan %s",
                                pn->index() + 1, pn->ver.to_string(), slot.to_text()),
                      this, -1);
    }
    // Warns when no slot held a valid reference.
    store.add(any, tr_utf8("validator", "No any channels"), this, 0, validator::warning);
}

// ---- records --------------------------------------------------------------------------------

void encode_bar_screen(const bar_screen& s, std::uint8_t* record, const zelta7* root)
{
    // The caption fills bytes 0–18; byte 19 keeps only the orientation's low two bits.
    panel_text_encode(s.caption, record, bar_caption_size);
    record[19] = static_cast<std::uint8_t>(s.orientation.find().value & 3);
    for (std::size_t k = 0; k < bar_screen::slot_count; ++k) {
        // A slot after a regulator that takes the next bar is not written, so its word keeps the
        // zero of the zeroed record and reads back as empty; a cascaded regulator at k = 2 leaves
        // the word of k = 3, bytes 26–27, zero.
        if (k > 0 && takes_next_bar(s.items[k - 1], root))
            continue;
        // Slot k's word sits at byte 20 + 2k.
        put_reference_word(record + bar_words_at + 2 * k, s.items[k]);
    }
}

void decode_bar_screen(bar_screen& s, const std::uint8_t* record)
{
    s.set_caption(panel_text_decode(record, bar_caption_size));
    // Only the low two bits of byte 19 are read.
    s.orientation = bar_orientation(record[19] & 3u);
    // Each word w becomes the reference of flat index w - 1, so a zero word gives the empty
    // reference.
    for (std::size_t k = 0; k < bar_screen::slot_count; ++k)
        s.items[k] = cnumber::from_flat_index(get_reference_word(record + bar_words_at + 2 * k) - 1);
}

// ---- the group on the device ----------------------------------------------------------------

void bar_screens::do_write(protocol& p)
{
    const panel* pn = find_parent_panel(*this);
    // A group outside a panel has no image address, so nothing is written.
    if (pn == nullptr)
        return;
    // The count goes to the panel header before the records, and is written even for an empty
    // group.
    write_screen_count(p, pn->image_address(panel_header_base) + bar_count_offset, *this, size(), capacity);
    if (empty())
        return;
    // One zeroed buffer holds every record, 132 bytes for 3 screens, so a single write covers the
    // group and skipped words stay zero.
    std::vector<std::uint8_t> records(size() * bar_screen::record_size, 0);
    // This root resolves the regulators that decide which slots take the next bar.
    const zelta7* root = screen_root(*pn, p);
    for (std::size_t i = 0; i < size(); ++i)
        encode_bar_screen(at(i), records.data() + i * bar_screen::record_size, root);
    p.write_memory(pn->image_address(bar_records_base), records.data(), static_cast<std::uint32_t>(records.size()));
}

void bar_screens::do_read(protocol& p)
{
    const panel* pn = find_parent_panel(*this);
    if (pn == nullptr)
        return;
    const std::size_t n = read_screen_count(p, pn->image_address(panel_header_base) + bar_count_offset, *this, capacity);
    // The group is resized to the device count before decoding, so at(i) is in range for each i <
    // n.
    resize(n);
    if (n == 0)
        return;
    std::vector<std::uint8_t> records(n * bar_screen::record_size, 0);
    // All n records come in one read from the records base.
    p.read_memory(pn->image_address(bar_records_base), records.data(), static_cast<std::uint32_t>(records.size()));
    for (std::size_t i = 0; i < n; ++i)
        decode_bar_screen(at(i), records.data() + i * bar_screen::record_size);
}

void bar_screens::do_verify(validator& report, protocol& p)
{
    const panel* pn = find_parent_panel(*this);
    if (pn == nullptr)
        return;
    // The device's screens are read into a copy of the panel's root, leaving this group untouched.
    panel_root_copy copy(p, *pn);
    bar_screens& theirs = copy.target().screens.bars();
    theirs.read(p);
    // Reports a count mismatch, then compares each pair through bar_screen::compare, which leaves
    // the caption out.
    items_type::verify(&report, theirs, this);
}
