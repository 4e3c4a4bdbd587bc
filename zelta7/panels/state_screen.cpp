/*
 * Lays out each state screen as a 900-byte record and moves the panel's state screens to and from
 * the panel image. A record holds the 19-byte screen caption at 0, four 20-byte group captions
 * from byte 20, and from byte 100 the 400 cells as two-byte little-endian words. The words run
 * column by column over the 20 by 20 grid, while the screen keeps its cells group by group, and
 * state_cell_at maps between the two orders. The group writes the screen count into the panel
 * header, then every record in one block at a fixed image address. Reading takes the count first
 * and sizes the list before decoding.
 */
#include "zelta7/panels/state_screen.h"

#include "comm/panel_text_codec.h"
#include "comm/protocol.h"
#include "common/s11n.h"
#include "common/text_encoding.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/zelta7.h"

#include <algorithm>
#include <vector>

namespace {

// Byte of the panel header, counted from panel_header_base, that holds the number of state
// screens.
constexpr std::uint32_t state_count_offset = 10;
// Image address of the first record; the others follow it back to back, record_size bytes apart.
constexpr std::uint32_t state_records_base = 85064;
// Byte 19, just past the caption, is left as it is by encode and skipped by decode, so group
// captions start at 20.
constexpr std::uint32_t state_caption_size = 19;
constexpr std::uint32_t state_group_caption_size = 20;
// 19 + 1 + 4 * 20 = 100, and 100 + 400 * 2 = 900, which is record_size.
constexpr std::uint32_t state_cells_offset = 100;
constexpr std::size_t state_grid = 20;

// The cell shown at grid position (x, y): the groups lie two by two, each 10 by 10.
std::size_t state_cell_at(std::size_t x, std::size_t y)
{
    // Example: x = 13, y = 4 gives group 1 and cell 100 + 10 * 3 + 4 = 134, column 3 and row 4 of
    // that group.
    const std::size_t g = x / 10 + 2 * (y / 10);
    return state_screen::group_cells * g + 10 * (x % 10) + y % 10;
}

std::uint32_t state_word_offset(std::size_t x, std::size_t y)
{
    // Column-major: x = 1, y = 0 lands at 100 + 2 * 20 = 140, after the 20 words of column 0.
    return state_cells_offset + static_cast<std::uint32_t>(2 * (state_grid * x + y));
}

// A group caption as its record field carries it: the panel keeps no more of it, so a longer
// caption in the project would otherwise differ from every fresh write.
std::string as_recorded(const std::string& caption)
{
    const std::u16string text = utf8_to_utf16(caption);
    // Lengths are counted in UTF-16 units, so a caption of up to 20 units comes back unchanged.
    if (text.size() <= state_group_caption_size)
        return caption;
    return utf16_to_utf8(text.substr(0, state_group_caption_size));
}

panel& state_owner_panel(const unit& group)
{
    panel* p = find_parent_panel(group);
    // A state screen group outside a panel cannot be written, read or verified, so this throws
    // rather than returning a null reference.
    if (p == nullptr)
        THROW_LOGGED(exception("state_screens: no panel"));
    return *p;
}

} // namespace

// ---- screen ---------------------------------------------------------------------------------

state_screen::state_screen()
{
    // Default captions are numbered from 1: "Group 1" to "Group 4".
    for (std::size_t g = 0; g < group_count; ++g)
        group_captions[g] = tr_format("state", "Group %d", static_cast<int>(g + 1));
}

void state_screen::set_group_caption(std::size_t g, const std::string& text)
{
    // The four captions go to the file under one name, so as element texts, whose leading
    // blanks a load drops: a caption keeps the form the file gives back.
    const std::string shown = to_panel_text(text);
    // A caption of blanks only finds no non-blank, and the min with size makes the result empty
    // instead of throwing; at throws for g above 3.
    group_captions.at(g) = shown.substr(std::min(shown.find_first_not_of(' '), shown.size()));
}

bool state_screen::compare(validator* report, const state_screen& other) const
{
    const validator::scope s(report, this);
    bool ok = true;
    // The loop ends at the first differing caption, so at most one caption mismatch is reported.
    for (std::size_t g = 0; g < group_count && ok; ++g)
        ok = s.check(panel_text_equal(as_recorded(group_captions[g]), as_recorded(other.group_captions[g])),
                     tr_utf8("state_screen", "Group caption"));
    for (std::size_t k = 0; k < slot_count; ++k) {
        const cnumber& a = items[k];
        const cnumber& b = other.items[k];
        const int g = static_cast<int>(k / group_cells);
        const int c = static_cast<int>(k % group_cells / 10);
        const int r = static_cast<int>(k % 10);
        // Only group and index are compared. The check comes before "&& ok", so every cell is
        // reported even after an earlier mismatch. Row and column in the label are 1-based.
        ok = s.check(a.group == b.group && a.index == b.index,
                     tr_format("state_screen", "Group %d: Item r%d c%d ", g + 1, r + 1, c + 1))
            && ok;
    }
    return ok;
}

void state_screen::do_save(s11n::storage& node) const
{
    fixed_panel_screen<cnumber, 400>::do_save(node);
    // The four captions follow the base class data as four same-named "group" entries, in group
    // order.
    for (const std::string& caption : group_captions)
        node.put("group", caption, true);
}

void state_screen::do_load(const s11n::storage& node)
{
    fixed_panel_screen<cnumber, 400>::do_load(node);
    std::size_t g = 0;
    // Captions are taken from the first four "group" children in order; if there are fewer, the
    // rest keep their current text. Values are stored as read, without set_group_caption.
    for (const s11n::storage& child : node) {
        if (g >= group_count)
            break;
        if (child.name() == "group")
            group_captions[g++] = child.value();
    }
}

void state_screen::do_validate(validator& store)
{
    const zelta7* r = root();
    const panel* p = find_parent_panel(*this);
    bool has_signal = false;
    for (std::size_t k = 0; k < slot_count; ++k) {
        const cnumber& cell = items[k];
        const int field = static_cast<int>(k);
        const ::channel* ch = r != nullptr ? r->chans.find_channel(cell) : nullptr;
        // A reference that is set but names no channel of the root gets only the reference
        // warning; the output checks below would have no channel to inspect.
        if (!cell.is_empty() && ch == nullptr) {
            store.check_channel_ref(cell, this, std::string(), field, validator::warning);
            continue;
        }
        if (cell.is_valid()) {
            store.check_channel_ref(cell, this, std::string(), field, validator::warning);
            // Any valid cell counts as a signal, whatever check_channel_ref reports for it.
            has_signal = true;
        }
        const auto* dout = cell.is_do() ? dynamic_cast<const discrete_output*>(ch) : nullptr;
        const auto* aout = cell.is_ao() ? dynamic_cast<const analog_output*>(ch) : nullptr;
        // Discrete outputs of type 4 or 5 are rejected with the PWM or RIM message.
        if (dout != nullptr && (dout->type.value() == 4 || dout->type.value() == 5))
            store.add(false, tr_format("validator", "Channel %s can't be PWM or RIM", cell.to_text()), this, field);
        const bool hand = (aout != nullptr && aout->is_hand) || (dout != nullptr && dout->is_hand);
        // Hand-assigned outputs need panel software version 67 or later; this error is tied to the
        // whole screen (field -1), not to the cell.
        if (hand && p != nullptr && p->ver.modpo < 67)
            store.add(false,
                      tr_format("validator", "State screen in panel %d version %s can't have hand assigned chan %s",
                                p->index() + 1, p->ver.to_string(), cell.to_text()),
                      this, -1);
    }
    // A screen with no valid cell at all gets one warning, placed on field 0.
    if (!has_signal)
        store.add(false, tr_utf8("validator", "No any channels"), this, 0, validator::warning);
}

// ---- record ---------------------------------------------------------------------------------

void encode_state_screen(const state_screen& screen, std::uint8_t* record)
{
    // Captions go through panel_text_encode with their fixed field widths; the record must already
    // be zero, as the header says.
    panel_text_encode(screen.caption, record, state_caption_size);
    for (std::size_t g = 0; g < state_screen::group_count; ++g)
        panel_text_encode(screen.group_captions[g], record + state_caption_size + 1 + state_group_caption_size * g,
                          state_group_caption_size);
    for (std::size_t x = 0; x < state_grid; ++x)
        for (std::size_t y = 0; y < state_grid; ++y) {
            // Each word is flat index plus 1, cut to 16 bits; an empty cell gives 0, as decode
            // reads it back.
            const auto word = static_cast<std::uint16_t>(screen.items[state_cell_at(x, y)].flat_index() + 1);
            std::uint8_t* at = record + state_word_offset(x, y);
            at[0] = static_cast<std::uint8_t>(word & 0xFF);
            at[1] = static_cast<std::uint8_t>(word >> 8);
        }
}

void decode_state_screen(state_screen& screen, const std::uint8_t* record)
{
    // Both caption kinds go through their setters, so decoded text is normalised the same way as
    // text typed in.
    screen.set_caption(panel_text_decode(record, state_caption_size));
    for (std::size_t g = 0; g < state_screen::group_count; ++g)
        screen.set_group_caption(g, panel_text_decode(record + state_caption_size + 1 + state_group_caption_size * g,
                                                      state_group_caption_size));
    for (std::size_t x = 0; x < state_grid; ++x)
        for (std::size_t y = 0; y < state_grid; ++y) {
            const std::uint8_t* at = record + state_word_offset(x, y);
            const std::uint32_t word = at[0] | static_cast<std::uint32_t>(at[1]) << 8;
            // Word 0 gives none, the empty reference.
            screen.items[state_cell_at(x, y)] = cnumber::from_flat_index(word - 1u);
        }
}

// ---- group ----------------------------------------------------------------------------------

void state_screens::do_write(protocol& p)
{
    const panel& pn = state_owner_panel(*this);
    // The count goes out before the records and is written even when there are no screens, so the
    // device is told of an empty list.
    write_screen_count(p, pn.image_address(panel_header_base) + state_count_offset, *this, size(), capacity);
    if (empty())
        return;
    // Records are zero-filled first because encode_state_screen leaves byte 19 and unused caption
    // bytes untouched.
    std::vector<std::uint8_t> records(size() * state_screen::record_size, 0);
    for (std::size_t i = 0; i < size(); ++i)
        encode_state_screen(at(i), records.data() + i * state_screen::record_size);
    // All records go in one write, starting at state_records_base.
    p.write_memory(pn.image_address(state_records_base), records.data(), static_cast<std::uint32_t>(records.size()));
}

void state_screens::do_read(protocol& p)
{
    const panel& pn = state_owner_panel(*this);
    const std::uint8_t n = read_screen_count(p, pn.image_address(panel_header_base) + state_count_offset, *this, capacity);
    // The list is resized before the records are read, so when the memory read fails the list
    // already has the new size.
    resize(n);
    // With no screens, no record bytes are read and the list stays empty.
    if (n == 0)
        return;
    std::vector<std::uint8_t> records(n * state_screen::record_size, 0);
    p.read_memory(pn.image_address(state_records_base), records.data(), static_cast<std::uint32_t>(records.size()));
    for (std::size_t i = 0; i < n; ++i)
        decode_state_screen(at(i), records.data() + i * state_screen::record_size);
}

void state_screens::do_verify(validator& report, protocol& p)
{
    // The device's screens are read into a separate copy of the root, so this project's screens
    // are left unchanged while they are compared.
    panel_root_copy copy(p, state_owner_panel(*this));
    state_screens& theirs = copy.target().screens.states();
    theirs.read(p);
    items_type::verify(&report, theirs, this);
}
