/*
 * Keeps the editable state of mnemonic schemes and faceplates: an undo history of element
 * snapshots, display names and identifiers, element insertion and swapping that keep child links,
 * field-by-field comparison, and storage to and from s11n nodes. The scheme list adds a library of
 * images shared by elements, and chooses the memory-layout generation and the picture memory
 * limits from the panel model and firmware. It then validates counts and sizes against those
 * limits. Elements refer to library images by name, and resolve_images copies the matching library
 * bytes into them after a read from the panel.
 */
#include "zelta7/schemes/msch_screen.h"

#include "common/exception.h"
#include "common/s11n.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cstdlib>
#include <utility>

// ---- history --------------------------------------------------------------------------------

void msch_screen_history::push(const std::deque<msch_element>& elements, const std::vector<std::int32_t>& selection)
{
    // After an undo (offset below zero), states past the current position are dropped, so a new
    // push discards the redo branch.
    if (offset != 0) {
        const std::size_t keep = static_cast<std::size_t>(position + 1);
        states.resize(std::min(keep, states.size()));
        selections.resize(std::min(keep, selections.size()));
    }
    // New states are appended until the history reaches capacity. After that, position wraps to 0
    // and the oldest slot is overwritten in ring order.
    ++position;
    offset = 0;
    if (position < static_cast<std::int32_t>(capacity) && states.size() < capacity) {
        states.push_back(elements);
        selections.push_back(selection);
        return;
    }
    if (position >= static_cast<std::int32_t>(capacity))
        position = 0;
    states[static_cast<std::size_t>(position)] = elements;
    selections[static_cast<std::size_t>(position)] = selection;
}

// offset counts undo steps back from the newest state and is 0 or negative. The check allows at
// most n−1 steps: with 5 states, offset can reach −4 and a fifth undo does nothing.
void msch_screen_history::undo()
{
    if (states.empty())
        return;
    const std::int32_t n = static_cast<std::int32_t>(std::min(states.size(), capacity));
    if (std::abs(offset - 1) < n) {
        --offset;
        // Walks back through the ring, wrapping from 0 to the last used slot.
        position = position == 0 ? n - 1 : position - 1;
    }
}

void msch_screen_history::redo()
{
    // Redo is only possible after an undo, while offset is below zero.
    if (states.empty() || offset + 1 > 0)
        return;
    const std::int32_t n = static_cast<std::int32_t>(std::min(states.size(), capacity));
    ++offset;
    position = position >= n - 1 ? 0 : position + 1;
}

// ---- scheme ---------------------------------------------------------------------------------

msch_screen::msch_screen() = default;

std::string msch_screen::display_name() const
{
    if (caption.empty())
        return tr_format("msch", "Mnemoscheme %d", index() + 1);
    return tr_format("msch", "Mnemoscheme %d - %s", index() + 1, caption);
}

std::string msch_screen::number_title() const
{
    return tr_format("msch", "Mnemoscheme %d", index() + 1);
}

std::string msch_screen::format_id(std::uint32_t i)
{
    // Index 0 gives "MSCH1".
    return "MSCH" + std::to_string(static_cast<std::int32_t>(i) + 1);
}

std::string msch_screen::id_pattern()
{
    // Matches the prefix in any letter case and captures the prefix and the number separately, as
    // in "msch12".
    return "([Mm][Ss][Cc][Hh])(\\d+)";
}

bool msch_screen::is_empty() const
{
    // A scheme counts as empty only with no elements, the default colour and no background bytes.
    return empty() && color == default_color && bg_image.empty();
}

msch_element& msch_screen::add_element(std::uint32_t kind)
{
    // link_child follows the push, so the new element's parent link is set before the reference is
    // returned.
    items_type::push_back(msch_element(kind));
    link_child(size() - 1);
    return items_type::at(size() - 1);
}

void msch_screen::swap_elements(std::size_t i, std::size_t j)
{
    // Both positions are relinked because the swapped elements now sit at each other's index.
    std::swap(container()[i], container()[j]);
    link_child(i);
    link_child(j);
}

namespace {
int panel_version(const unit& u)
{
    const panel* p = find_parent_panel(u);
    // Returns -1 without a panel; the result is passed to each element comparison as the firmware
    // version.
    return p != nullptr ? p->ver.modpo : -1;
}
} // namespace

bool msch_screen::compare(validator* report, const msch_screen& o) const
{
    const validator::scope s(report, this);
    const auto tr = [](const char* text) { return tr_utf8("msch_screen", text); };
    // Each check is evaluated before "&& ok", so every mismatch is reported instead of stopping at
    // the first.
    bool ok = s.check(color == o.color, tr("color"));
    // Backgrounds are compared only between two schemes, and face sizes only between two
    // faceplates. Elements are compared pairwise up to the shorter list, and the size check
    // reports any length difference.
    if (!is_face() && !o.is_face())
        ok = s.check(bg_image == o.bg_image, tr("bg_color")) && ok;
    ok = s.check(size() == o.size(), tr("size")) && ok;
    const int version = panel_version(*this);
    for (std::size_t i = 0; i < size() && i < o.size(); ++i)
        ok = container()[i].compare(report, o.container()[i], this, version) && ok;
    if (is_face() && o.is_face()) {
        ok = s.check(face_size_x == o.face_size_x, tr("face size x")) && ok;
        ok = s.check(face_size_y == o.face_size_y, tr("face size y")) && ok;
    }
    return ok;
}

void msch_screen::do_save(s11n::storage& node) const
{
    node.put("caption", caption, true);
    node.put("color", color565_to_text(color));
    node.put_binary("bg_image", bg_image, false);
    node.put("bg_image_name", bg_image_name, false);
    for (const msch_element& e : *this)
        e.save(node.add_child("element"));
    node.put("off_x", static_cast<int>(off_x));
    node.put("off_y", static_cast<int>(off_y));
    node.put("is_grid", is_grid);
    node.put("is_magnete", is_magnete);
    node.put("step_x", step_x);
    node.put("step_y", step_y);
    grid_color.put(node, "grid_color");
    grid_style.put(node, "grid_style");
    node.put("show_borders", show_borders);
    node.put("locked", locked);
    node.put("face_size_x", face_size_x);
    node.put("face_size_y", face_size_y);
}

void msch_screen::do_load(const s11n::storage& node)
{
    // Clears the elements so loading replaces them rather than appending. The colour is replaced
    // only when the node has it.
    container().clear();
    std::string text;
    node.get("caption", text);
    set_caption(text);
    std::string colour;
    if (node.get("color", colour))
        color = color565_from_text(colour);
    bg_image.clear();
    node.get_binary("bg_image", bg_image);
    bg_image_name.clear();
    node.get("bg_image_name", bg_image_name);
    for (const s11n::storage& child : node) {
        if (child.name() != "element")
            continue;
        // Loading stops at 800 elements, the most that max_msch_elements allows.
        if (size() >= 800)
            break;
        msch_element e;
        e.load(child);
        items_type::push_back(e);
        link_child(size() - 1);
    }
    node.get("off_x", off_x);
    node.get("off_y", off_y);
    node.get("is_grid", is_grid);
    node.get("is_magnete", is_magnete);
    node.get("step_x", step_x);
    node.get("step_y", step_y);
    node.get("grid_color", grid_color);
    node.get("grid_style", grid_style);
    node.get("show_borders", show_borders);
    node.get("locked", locked);
    node.get("face_size_x", face_size_x);
    node.get("face_size_y", face_size_y);
}

std::uint32_t max_msch_elements(const panel* p)
{
    // Uses the same test as generation a in msch_generation_of; every other panel gets 100
    // elements per scheme.
    if (p != nullptr && p->ver.modif.value() == device_code::panel_1601 && p->ver.modpo >= 80)
        return 800;
    return 100;
}

// ---- faceplate ------------------------------------------------------------------------------

std::string msch_face::display_name() const
{
    if (caption.empty())
        return tr_format("msch", "Faceplate %d", index() + 1);
    return tr_format("msch_face", "Faceplate %d - %s", index() + 1, caption);
}

std::string msch_face::number_title() const
{
    return tr_format("msch_face", "Faceplate %d", index() + 1);
}

// ---- library --------------------------------------------------------------------------------

void library_image::save(s11n::storage& node) const
{
    node.put("name", name, true);
    node.put("x", x);
    node.put("y", y);
    node.put_binary("image", data, true);
}

void library_image::load(const s11n::storage& node)
{
    node.get("name", name);
    node.get("x", x);
    node.get("y", y);
    node.get_binary("image", data);
}

// ---- scheme list ----------------------------------------------------------------------------

msch_generation msch_generation_of(const panel& p)
{
    // Panels of type 1601 get a from modpo 80 and b below it. Other panels get c below modpo 71
    // and d from 71, so a non-1601 panel at modpo 70 is c.
    if (p.ver.modif.value() == device_code::panel_1601)
        return p.ver.modpo >= 80 ? msch_generation::a : msch_generation::b;
    return p.ver.modpo < 71 ? msch_generation::c : msch_generation::d;
}

std::string msch_screens::display_name() const
{
    return tr_utf8("msch", "Mnemoschemes");
}

std::string msch_screens::screen_key() const
{
    return "msch";
}

const panel* msch_screens::owner_panel() const
{
    return find_parent_panel(*this);
}

std::uint32_t msch_screens::total_elements() const
{
    std::uint32_t n = 0;
    for (const msch_screen& s : *this)
        n += static_cast<std::uint32_t>(s.size());
    return n;
}

// total selects the limit for all pictures together; otherwise the limit is for one background.
// Non-1601 panels below modpo 71, and a missing panel, have one figure for both.
std::uint32_t msch_screens::background_limit(const panel* p, bool total)
{
    const bool is_1601 = p != nullptr && p->ver.modif.value() == device_code::panel_1601;
    const bool old = p == nullptr || p->ver.modpo < 71;
    if (is_1601)
        return total ? 2097152u : 557056u;
    if (old)
        return 385024u;
    return total ? 1048576u : 384u * 1024u;
}

namespace {
bool large_library(const panel* p)
{
    // Uses the same test as generation a. Those panels get 200 library images of up to 390000
    // bytes each, others 50 of up to 65535 bytes.
    return p != nullptr && p->ver.modif.value() == device_code::panel_1601 && p->ver.modpo >= 80;
}
} // namespace

std::size_t msch_screens::image_capacity(const panel* p)
{
    return large_library(p) ? 200 : 50;
}

std::uint32_t msch_screens::image_byte_limit(const panel* p)
{
    return large_library(p) ? 390000 : 65535;
}

namespace {
// Counts library images and scheme backgrounds; faceplate backgrounds are not counted.
std::uint64_t picture_total(const msch_screens& list)
{
    std::uint64_t total = 0;
    for (const library_image& i : list.images)
        total += i.data.size();
    for (const msch_screen& s : list)
        total += s.bg_image.size();
    return total;
}
} // namespace

double msch_screens::memory_use(bool free) const
{
    const double total = static_cast<double>(picture_total(*this));
    const double limit = background_limit(owner_panel(), true);
    // free gives the bytes left, otherwise the percentage used: 524288 bytes against a 2097152
    // limit gives 25.
    return free ? limit - total : total * 100.0 / limit;
}

void msch_screens::resolve_images(msch_element& e, const std::vector<library_image>& library)
{
    // Scans the whole library without stopping, so when names are duplicated the last match wins.
    const auto take = [&library](const std::string& name, image_data& into) {
        for (const library_image& i : library) {
            if (i.name == name) {
                into.buf = i.data;
                into.x = i.x;
                into.y = i.y;
            }
        }
    };
    switch (e.type.value()) {
    case msch_element_definition::banner:
        for (msch_banner_item& b : e.banner_items)
            if (!b.ipath.empty())
                take(b.ipath, b.image);
        break;
    case msch_element_definition::button:
        for (msch_button_state& b : e.button_states.items)
            if (!b.ipath.empty())
                take(b.ipath, b.image);
        break;
    case msch_element_definition::image:
        for (msch_image_state& s : e.image_states) {
            if (s.ipath.empty() && s.ipath2.empty())
                continue;
            // Image states clear both buffers first, so a name missing from the library leaves the
            // buffer empty. Banners and buttons keep their previous buffer in that case.
            s.image.buf.clear();
            s.image2.buf.clear();
            take(s.ipath, s.image);
            take(s.ipath2, s.image2);
        }
        break;
    default: break;
    }
}

void msch_screens::do_save(s11n::storage& node) const
{
    // Library images follow the schemes as "images" children, and do_load reads them back up to
    // max_images.
    panel_screen_group<msch_screen, 8>::do_save(node);
    for (const library_image& i : images)
        i.save(node.add_child("images"));
}

void msch_screens::do_load(const s11n::storage& node)
{
    panel_screen_group<msch_screen, 8>::do_load(node);
    images.clear();
    for (const s11n::storage& child : node) {
        if (child.name() != "images")
            continue;
        if (images.size() >= max_images)
            break;
        library_image i;
        i.load(child);
        images.push_back(std::move(i));
    }
}

void msch_screens::do_validate(validator& store)
{
    const panel* p = owner_panel();
    // The per-scheme limit uses a strict "<", so a background exactly at the limit is reported.
    const std::uint32_t one = background_limit(p, false);
    for (const msch_screen& s : *this)
        store.add(s.bg_image.size() < one,
                  tr_format("msch_screens", "Back memory %d exceeded limit %d.", s.bg_image.size(), one), &s);
    const std::size_t max_count = image_capacity(p);
    store.add(images.size() <= max_count, tr_format("msch_screens", "Images count exceede max_count %d", max_count),
              this);
    for (const library_image& i : images)
        store.add(i.data.size() <= max_image_size,
                  tr_format("msch_screens", "Image %s memory %d exceeded limit %d.", i.name, i.data.size(),
                            max_image_size),
                  this);
    const std::uint32_t all = background_limit(p, true);
    const std::uint64_t total = picture_total(*this);
    store.add(total < all, tr_format("msch_screens", "Back's memory %d exceeded limit %d.", total, all), this);
    // On any panel from modpo 80, the running element sum over schemes is checked. Reporting stops
    // at the first scheme that takes the sum past 800.
    if (p != nullptr && p->ver.modpo >= 80) {
        std::uint32_t sum = 0;
        for (const msch_screen& s : *this) {
            sum += static_cast<std::uint32_t>(s.size());
            if (!store.add(sum <= 800, tr_format("validator", "All elements count exceeded %d", 800), &s))
                break;
        }
    }
    // Each scheme then runs its own validation after the list-wide checks.
    for (msch_screen& s : *this)
        s.validate(store);
}

// ---- faceplate list -------------------------------------------------------------------------

std::string msch_faces::display_name() const
{
    return tr_utf8("msch", "Faceplates");
}

std::string msch_faces::screen_key() const
{
    return "face";
}

std::uint32_t msch_faces::total_elements() const
{
    std::uint32_t n = 0;
    for (const msch_face& s : *this)
        n += static_cast<std::uint32_t>(s.size());
    return n;
}
