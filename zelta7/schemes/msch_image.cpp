// The scheme area of a panel image: scheme count, scheme and faceplate records, element slots,
// the extra string area, and the pictures (background sizes, library directory, one blob).
#include "zelta7/schemes/msch_screen.h"

#include "comm/panel_text_codec.h"
#include "comm/protocol.h"
#include "comm/zelbus.h"
#include "common/exception.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/schemes/msch_element_record.h"

#include <algorithm>
#include <numeric>

namespace {

// Relative to the panel's image base, since it always goes through image_address. The first scheme
// header (generation a) or scheme record (b, c, d) starts here.
constexpr std::uint32_t scheme_records_base = 88664;
// A generation-a scheme header holds the caption in bytes 0-18, a zero at 19, the colour at 20 and
// the element count at 22, as put_screen_head and write_screens_a fill it.
constexpr std::uint32_t scheme_header_size = 24;
// Used as an absolute address, unlike scheme_records_base. It holds face_capacity headers of
// face_header_size bytes each.
constexpr std::uint32_t face_headers_at = 88892;
// The scheme header layout, plus the faceplate width at 24 and the height at 26.
constexpr std::uint32_t face_header_size = 28;
constexpr std::uint32_t face_capacity = 80;
// Generation a keeps all element records in one shared area of shared_slots records of 204 bytes
// each, which is always written and read whole.
constexpr std::uint32_t slot_area_at = 91132;
// check_capacities splits this evenly: 800 slots for scheme elements and 800 for faceplate
// elements.
constexpr std::uint32_t shared_slots = 1600;
// Each generation b, c and d scheme record has this many slots, so it is also the per-scheme
// element limit of those generations.
constexpr std::uint32_t slots_per_screen = 100;
// The generation-a extra string area. It is read before the schemes are decoded and written after
// they are encoded.
constexpr std::uint32_t extra_strings_at = 417532;
// Base of the background size table. It is taken as absolute for generation d and through
// image_address for generation b.
constexpr std::uint32_t background_table_base = 260228;
// The library directory, which is read and written only for the generations that carries_library
// accepts.
constexpr std::uint32_t directory_base = 465324;
constexpr std::uint32_t scheme_capacity = 8;
// Transfer chunk applied to the protocol while the picture blob is moved.
constexpr std::uint16_t picture_chunk = 256;

// Little-endian: the low byte goes first and bits above 16 are dropped, so 0x12345 is stored as
// 0x45, 0x23.
void put16(std::uint8_t* at, std::uint32_t v)
{
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

// Inverse of put16; the result is always below 65536.
std::uint32_t get16(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0] | (at[1] << 8));
}

// Little-endian 32-bit read, the inverse of put32.
std::uint32_t get32(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) | (std::uint32_t(at[1]) << 8) | (std::uint32_t(at[2]) << 16)
        | (std::uint32_t(at[3]) << 24);
}

void put32(std::uint8_t* at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Throws a logged exception whose message names the quantity, its count and its limit, and never
// returns. In do_write it fires from check_capacities before the first memory write.
[[noreturn]] void over_limit(const char* what, std::size_t n, std::size_t limit)
{
    THROW_LOGGED(exception(tr_format("msch_screens", "%s: %d exceeds the limit %d", what, n, limit)));
}

// Fills the 22-byte head shared by scheme headers, faceplate headers and b/c/d scheme records. It
// holds at most 19 encoded caption bytes, a forced zero at 19 so the caption is always terminated,
// and the colour at 20.
void put_screen_head(std::uint8_t* at, const msch_screen& s)
{
    panel_text_encode(s.caption, at, 19);
    at[19] = 0;
    color565_store(at + 20, s.color);
}

// Clears the elements first, so a screen read into an object that already holds elements does not
// keep them ahead of the decoded ones.
void get_screen_head(const std::uint8_t* at, msch_screen& s)
{
    s.container().clear();
    s.set_caption(panel_text_decode(at, 19));
    s.color = color565_load(at + 20);
}

// The scheme count is a single byte, six bytes past the panel header in the panel's image.
std::uint32_t count_address(const panel& pn)
{
    return pn.image_address(panel_header_base) + 6;
}

// A b, c or d scheme record is the 22-byte head followed by 100 element records. So a record takes
// 22 + 100·s bytes, and record i starts at i times that.
std::uint32_t record_size(msch_generation g)
{
    return 22 + slots_per_screen * element_record_size(g);
}

// The 32-byte table of eight 32-bit background sizes. Generations a and d use fixed addresses, c
// uses one of two depending on whether modpo is below 68, and b uses the panel-relative base.
std::uint32_t background_table_address(const panel& pn, msch_generation g)
{
    switch (g) {
    case msch_generation::a: return 464520;
    case msch_generation::c: return pn.ver.modpo < 68 ? 131072 : 139264;
    case msch_generation::d: return background_table_base;
    default: return pn.image_address(background_table_base);
    }
}

// Start of the picture blob, with backgrounds first and library images after them. For c it sits
// directly after the 32-byte size table, for d it is fixed, and for a and b it is chosen by verpo.
std::uint32_t blob_address(const panel& pn, msch_generation g)
{
    switch (g) {
    case msch_generation::c: return background_table_address(pn, g) + 32;
    case msch_generation::d: return 524288;
    default: return pn.ver.verpo < 2 ? 1048576 : 2097152;
    }
}

// Only generations a and b have a library directory and library images in the blob.
bool carries_library(msch_generation g)
{
    return g == msch_generation::a || g == msch_generation::b;
}

// Decodes the slot into a new element of the slot's kind; a slot of no kind adds nothing.
void take_slot(msch_screen& s, msch_generation g, const std::uint8_t* slot, const panel& pn)
{
    // The kind is byte 2 of the record. A zero-filled slot reads as none (value 0), which is how
    // the unused slots left by the writers are skipped.
    const tagged_enum<msch_element_definition> kind(slot[2]);
    if (kind.value() == msch_element_definition::none)
        return;
    msch_element& e = s.add_element(kind.value());
    decode_element_record(g, e, slot, pn);
}

} // namespace

// Every read and write path starts here, so a scheme list outside any panel raises an error before
// reaching the protocol.
panel& msch_screens::target_panel()
{
    panel* p = find_parent_panel(*this);
    if (p == nullptr)
        THROW_LOGGED(exception(tr_utf8("msch_screens", "The schemes belong to no panel")));
    return *p;
}

// Unlike target_panel, this returns without checking when there is no owning panel. Every
// generation is limited to 8 schemes, and b, c and d to 100 elements per scheme. Generation a is
// limited to 800 scheme elements, 80 faceplates with 800 elements, and the extra string entries.
// Generations a and b also limit the library to 200 or 50 images and cap each image's size.
void msch_screens::check_capacities() const
{
    const panel* pn = owner_panel();
    if (pn == nullptr)
        return;
    const msch_generation g = msch_generation_of(*pn);
    if (size() > scheme_capacity)
        over_limit("Mnemoschemes", size(), scheme_capacity);
    const msch_faces& faces = pn->screens.faces();
    std::uint32_t extra = 0;
    // Checks each element's value item count and adds its extra string need. Faceplates pass
    // through this only for generation a, and the sum is only checked there.
    const auto elements = [&](const msch_screen& s) {
        for (const msch_element& e : s) {
            if (e.value_items.count > msch_element_value_items::capacity)
                over_limit("Value items", e.value_items.count, msch_element_value_items::capacity);
            extra += extra_string_need(e, g);
        }
    };
    for (const msch_screen& s : *this) {
        if (g != msch_generation::a && s.size() > slots_per_screen)
            over_limit("Elements", s.size(), slots_per_screen);
        elements(s);
    }
    if (g == msch_generation::a) {
        if (total_elements() > shared_slots / 2)
            over_limit("Elements", total_elements(), shared_slots / 2);
        if (faces.size() > face_capacity)
            over_limit("Faceplates", faces.size(), face_capacity);
        if (faces.total_elements() > shared_slots / 2)
            over_limit("Elements", faces.total_elements(), shared_slots / 2);
        for (const msch_face& f : faces)
            elements(f);
        if (extra > extra_string_entries)
            over_limit("Extra strings", extra, extra_string_entries);
    }
    if (carries_library(g)) {
        const std::size_t directory = g == msch_generation::a ? 200 : 50;
        if (images.size() > directory)
            over_limit("Images", images.size(), directory);
        for (const library_image& i : images)
            if (i.data.size() > max_image_size)
                THROW_LOGGED(exception(tr_format("msch_screens", "Image %s memory %d exceeded limit %d.", i.name,
                                                 i.data.size(), max_image_size)));
    }
}

// ---- writing --------------------------------------------------------------------------------

void msch_screens::do_write(protocol& p)
{
    // Capacities are checked before the first write_memory call, so a list over a limit throws
    // with nothing sent.
    panel& pn = target_panel();
    check_capacities();
    // For generation a the extra string area is cleared before the elements are encoded, and sent
    // only after all of them.
    reset_extra_string_area();
    const msch_generation g = msch_generation_of(pn);
    // All four generations write the screens and then the pictures through write_with_images; they
    // differ only in the screens writer.
    switch (g) {
    case msch_generation::a: write_with_images(p, &msch_screens::write_screens_a); break;
    case msch_generation::b: write_with_images(p, &msch_screens::write_screens_b); break;
    case msch_generation::c: write_with_images(p, &msch_screens::write_screens_c); break;
    case msch_generation::d: write_with_images(p, &msch_screens::write_screens_d); break;
    }
    if (g == msch_generation::a)
        p.write_memory(extra_strings_at, extra_string_area().data(), extra_string_area_size);
}

void msch_screens::write_screens_a(protocol& p)
{
    panel& pn = target_panel();
    // A single byte; check_capacities keeps it at 8 or below.
    const std::uint8_t count = static_cast<std::uint8_t>(size());
    p.write_memory(count_address(pn), &count, 1);
    if (!empty()) {
        // All eight headers are sent, and those past size() stay zero.
        std::vector<std::uint8_t> table(scheme_capacity * scheme_header_size, 0);
        for (std::size_t i = 0; i < size(); ++i) {
            std::uint8_t* at = table.data() + i * scheme_header_size;
            put_screen_head(at, this->at(i));
            put16(at + 22, static_cast<std::uint32_t>(this->at(i).size()));
        }
        p.write_memory(pn.image_address(scheme_records_base), table.data(), static_cast<std::uint32_t>(table.size()));
    }
    // Faceplate headers are written even when there are no schemes, since faceplate elements
    // follow scheme elements in the same slot area.
    write_face_headers(p);
    // Elements are packed back to back with no gaps: schemes first in list order, then faceplates.
    // read_screens_a finds each list's start by summing the header counts in the same order. For
    // example, schemes of 3 and 5 elements and a faceplate of 2 take slots 0-2, 3-7 and 8-9.
    std::vector<std::uint8_t> slots(shared_slots * 204, 0);
    std::uint32_t k = 0;
    const auto place = [&](const msch_screen& s) {
        for (const msch_element& e : s)
            encode_element_record(msch_generation::a, e, slots.data() + 204 * k++, pn);
    };
    for (const msch_screen& s : *this)
        place(s);
    for (const msch_face& f : pn.screens.faces())
        place(f);
    // The whole area goes out, so slots past the last element are cleared on the panel too.
    p.write_memory(slot_area_at, slots.data(), static_cast<std::uint32_t>(slots.size()));
}

void msch_screens::write_face_headers(protocol& p)
{
    panel& pn = target_panel();
    // All 80 headers are sent. A trailing faceplate whose width and height are both zero is not
    // counted by read_faces when read back.
    std::vector<std::uint8_t> table(face_capacity * face_header_size, 0);
    const msch_faces& faces = pn.screens.faces();
    for (std::size_t i = 0; i < faces.size() && i < face_capacity; ++i) {
        const msch_face& f = faces.at(i);
        std::uint8_t* at = table.data() + i * face_header_size;
        put_screen_head(at, f);
        put16(at + 22, static_cast<std::uint32_t>(f.size()));
        put16(at + 24, f.face_size_x);
        put16(at + 26, f.face_size_y);
    }
    p.write_memory(face_headers_at, table.data(), static_cast<std::uint32_t>(table.size()));
}

namespace {

// Generations b, c and d store each scheme as one record. Its elements fill the first slots at 22
// + j·s, and the remaining slots stay zero.
void write_screen_records(msch_screens& list, protocol& p, panel& pn, msch_generation g)
{
    const std::uint8_t count = static_cast<std::uint8_t>(list.size());
    p.write_memory(count_address(pn), &count, 1);
    if (list.empty())
        return;
    const std::uint32_t r = record_size(g);
    const std::uint32_t s = element_record_size(g);
    // The zero fill gives unused slots the kind none, which take_slot skips when reading.
    std::vector<std::uint8_t> buffer(list.size() * r, 0);
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::uint8_t* at = buffer.data() + i * r;
        const msch_screen& screen = list.at(i);
        put_screen_head(at, screen);
        for (std::size_t j = 0; j < screen.size(); ++j)
            encode_element_record(g, screen.at(j), at + 22 + j * s, pn);
    }
    p.write_memory(pn.image_address(scheme_records_base), buffer.data(), static_cast<std::uint32_t>(buffer.size()));
}

} // namespace

void msch_screens::write_screens_b(protocol& p) { write_screen_records(*this, p, target_panel(), msch_generation::b); }
void msch_screens::write_screens_c(protocol& p) { write_screen_records(*this, p, target_panel(), msch_generation::c); }
void msch_screens::write_screens_d(protocol& p) { write_screen_records(*this, p, target_panel(), msch_generation::d); }

// The screens writer runs first. Then come the background size table, the library directory (for a
// and b), and last a single blob holding all backgrounds in scheme order followed by the library
// images in directory order.
void msch_screens::write_with_images(protocol& p, void (msch_screens::*screens)(protocol&))
{
    (this->*screens)(p);
    panel& pn = target_panel();
    const msch_generation g = msch_generation_of(pn);
    std::vector<std::uint8_t> table(32, 0);
    std::vector<std::uint8_t> blob;
    for (std::size_t i = 0; i < size() && i < scheme_capacity; ++i) {
        const std::vector<std::uint8_t>& bg = this->at(i).bg_image;
        // Entries past the list stay zero, so read_with_images can sum all eight.
        put32(table.data() + 4 * i, static_cast<std::uint32_t>(bg.size()));
        blob.insert(blob.end(), bg.begin(), bg.end());
    }
    p.write_memory(background_table_address(pn, g), table.data(), 32);
    if (carries_library(g)) {
        const std::size_t entries = g == msch_generation::a ? 200 : 50;
        std::vector<std::uint8_t> directory(entries * 4, 0);
        for (std::size_t i = 0; i < images.size() && i < entries; ++i) {
            const library_image& image = images[i];
            // Each directory entry is a 16-bit size at 0, then one byte each for x and y.
            put16(directory.data() + 4 * i, static_cast<std::uint32_t>(image.data.size()));
            directory[4 * i + 2] = static_cast<std::uint8_t>(image.x);
            directory[4 * i + 3] = static_cast<std::uint8_t>(image.y);
            blob.insert(blob.end(), image.data.begin(), image.data.end());
        }
        p.write_memory(pn.image_address(directory_base), directory.data(), static_cast<std::uint32_t>(directory.size()));
    }
    // Applies picture_chunk to the protocol for the blob write below, until the end of the
    // function.
    const comm::chunk_size_guard chunks(p, picture_chunk);
    // Nothing is sent when there are neither backgrounds nor library images.
    if (!blob.empty())
        p.write_memory(blob_address(pn, g), blob.data(), static_cast<std::uint32_t>(blob.size()));
}

// ---- reading --------------------------------------------------------------------------------

void msch_screens::do_read(protocol& p)
{
    panel& pn = target_panel();
    // Reading also starts from a cleared extra string area. Generation a loads it from the panel
    // before the screens are decoded, which is the reverse of the write order.
    reset_extra_string_area();
    const msch_generation g = msch_generation_of(pn);
    switch (g) {
    case msch_generation::a:
        p.read_memory(extra_strings_at, extra_string_area().data(), extra_string_area_size);
        read_with_images(p, &msch_screens::read_screens_a);
        break;
    case msch_generation::b: read_with_images(p, &msch_screens::read_screens_b); break;
    case msch_generation::c: read_with_images(p, &msch_screens::read_screens_c); break;
    case msch_generation::d: read_with_images(p, &msch_screens::read_screens_d); break;
    }
}

namespace {

// Rejects a count above 8 before any list is resized to it.
std::uint8_t read_count(protocol& p, const panel& pn)
{
    std::uint8_t n = 0;
    p.read_memory(count_address(pn), &n, 1);
    if (n > scheme_capacity)
        THROW_LOGGED(exception(tr_format("msch_screens", "%s: %d exceeds the limit %d", "Mnemoschemes",
                                         static_cast<int>(n), scheme_capacity)));
    return n;
}

void read_screen_records(msch_screens& list, protocol& p, panel& pn, msch_generation g)
{
    const std::uint8_t n = read_count(p, pn);
    // The list takes the panel's count, and all 100 slots of each record are then scanned.
    list.resize(n);
    if (n == 0)
        return;
    const std::uint32_t r = record_size(g);
    const std::uint32_t s = element_record_size(g);
    std::vector<std::uint8_t> buffer(n * r, 0);
    p.read_memory(pn.image_address(scheme_records_base), buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* at = buffer.data() + i * r;
        msch_screen& screen = list.at(i);
        get_screen_head(at, screen);
        // Empty slots are skipped, so the elements end up compacted in slot order: filled slots 0,
        // 1 and 5 become elements 0, 1 and 2.
        for (std::size_t j = 0; j < slots_per_screen; ++j)
            take_slot(screen, g, at + 22 + j * s, pn);
    }
}

// The m elements from slot k on; slots past the area are a read error.
void take_slots(msch_screen& s, const std::vector<std::uint8_t>& slots, std::uint32_t& k, std::uint32_t m,
                const panel& pn)
{
    // For example, k = 1590 and m = 20 give 1610 and throw, because that header asks for slots
    // past the area.
    if (k + m > shared_slots)
        over_limit("Element slots", k + m, shared_slots);
    for (std::uint32_t j = 0; j < m; ++j)
        take_slot(s, msch_generation::a, slots.data() + 204 * (k + j), pn);
    // The caller shares k across all schemes and then all faceplates.
    k += m;
}

} // namespace

void msch_screens::read_screens_a(protocol& p)
{
    panel& pn = target_panel();
    // The whole slot area is read before the count. k then walks it in the writer's order: schemes
    // first, then faceplates through read_faces.
    std::vector<std::uint8_t> slots(shared_slots * 204, 0);
    p.read_memory(slot_area_at, slots.data(), static_cast<std::uint32_t>(slots.size()));
    const std::uint8_t n = read_count(p, pn);
    resize(n);
    std::uint32_t k = 0;
    if (n > 0) {
        std::vector<std::uint8_t> table(n * scheme_header_size, 0);
        p.read_memory(pn.image_address(scheme_records_base), table.data(), static_cast<std::uint32_t>(table.size()));
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t* at = table.data() + i * scheme_header_size;
            msch_screen& s = this->at(i);
            get_screen_head(at, s);
            take_slots(s, slots, k, get16(at + 22), pn);
        }
    }
    read_faces(p, k, slots);
}

void msch_screens::read_faces(protocol& p, std::uint32_t& k, const std::vector<std::uint8_t>& slots)
{
    panel& pn = target_panel();
    std::vector<std::uint8_t> table(face_capacity * face_header_size, 0);
    p.read_memory(face_headers_at, table.data(), static_cast<std::uint32_t>(table.size()));
    // Faceplates up to the last record with a size: one of size 0 before it keeps its place,
    // so the later ones keep theirs and their elements.
    std::size_t f = 0;
    for (std::size_t i = 0; i < face_capacity; ++i) {
        const std::uint8_t* at = table.data() + i * face_header_size;
        // For example, headers 0 and 2 with a size and header 1 without one give f = 3.
        if (get16(at + 24) != 0 || get16(at + 26) != 0)
            f = i + 1;
    }
    msch_faces& faces = pn.screens.faces();
    faces.resize(f);
    // Counts are consumed in header order, including those of sizeless faceplates, so k stays
    // aligned with the writer's packing.
    for (std::size_t i = 0; i < f; ++i) {
        const std::uint8_t* at = table.data() + i * face_header_size;
        msch_face& face = faces.at(i);
        get_screen_head(at, face);
        face.face_size_x = get16(at + 24);
        face.face_size_y = get16(at + 26);
        take_slots(face, slots, k, get16(at + 22), pn);
    }
}

void msch_screens::read_screens_b(protocol& p) { read_screen_records(*this, p, target_panel(), msch_generation::b); }
void msch_screens::read_screens_c(protocol& p) { read_screen_records(*this, p, target_panel(), msch_generation::c); }
void msch_screens::read_screens_d(protocol& p) { read_screen_records(*this, p, target_panel(), msch_generation::d); }

void msch_screens::read_with_images(protocol& p, void (msch_screens::*screens)(protocol&))
{
    (this->*screens)(p);
    panel& pn = target_panel();
    const msch_generation g = msch_generation_of(pn);
    // The limit for all pictures together (total = true). The sizes read from the panel are
    // checked against it before a buffer of that size is allocated.
    const std::uint64_t limit = background_limit(&pn, true);
    std::vector<std::uint8_t> table(32, 0);
    p.read_memory(background_table_address(pn, g), table.data(), 32);
    std::uint64_t t = 0;
    // Sums all eight table entries whatever the scheme count; entries the writer did not use are
    // zero.
    for (std::size_t i = 0; i < 8; ++i)
        t += get32(table.data() + 4 * i);
    if (t > limit)
        over_limit("Picture memory", static_cast<std::size_t>(t), static_cast<std::size_t>(limit));
    const std::size_t entries = g == msch_generation::a ? 200 : 50;
    std::vector<std::uint8_t> directory;
    if (carries_library(g)) {
        directory.assign(entries * 4, 0);
        p.read_memory(pn.image_address(directory_base), directory.data(), static_cast<std::uint32_t>(directory.size()));
    }
    const comm::chunk_size_guard chunks(p, picture_chunk);
    // Backgrounds occupy the first t bytes of the blob, and library images follow at blob + t.
    std::vector<std::uint8_t> backgrounds(static_cast<std::size_t>(t));
    if (t != 0)
        p.read_memory(blob_address(pn, g), backgrounds.data(), static_cast<std::uint32_t>(t));
    if (carries_library(g)) {
        std::uint64_t total = 0;
        for (std::size_t i = 0; i < entries; ++i)
            total += get16(directory.data() + 4 * i);
        // The combined size is checked again before the library bytes are read.
        if (t + total > limit)
            over_limit("Picture memory", static_cast<std::size_t>(t + total), static_cast<std::size_t>(limit));
        std::vector<library_image> library;
        for (std::size_t i = 0; i < entries; ++i) {
            const std::uint32_t c = get16(directory.data() + 4 * i);
            if (c == 0)
                continue;
            library_image image;
            // Images are named by their 1-based directory index, and empty entries are skipped
            // without renumbering: entries 0 and 4 in use give images "1" and "5". resolve_images
            // then matches element image paths against these names.
            image.name = std::to_string(i + 1);
            image.data.resize(c);
            image.x = directory[4 * i + 2];
            image.y = directory[4 * i + 3];
            library.push_back(std::move(image));
        }
        if (total != 0) {
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(total));
            p.read_memory(blob_address(pn, g) + static_cast<std::uint32_t>(t), bytes.data(),
                          static_cast<std::uint32_t>(total));
            std::size_t at = 0;
            for (library_image& image : library) {
                // Slices the bytes in directory order, matching the order in which
                // write_with_images appended them.
                std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), image.data.size(), image.data.begin());
                at += image.data.size();
            }
        }
        // Replaces the previous library, then refills the image buffers of scheme and faceplate
        // elements from it.
        images = std::move(library);
        for (msch_screen& s : *this)
            for (msch_element& e : s)
                resolve_images(e, images);
        for (msch_face& f : pn.screens.faces())
            for (msch_element& e : f)
                resolve_images(e, images);
    }
    // Each scheme takes its size from the table and the next bytes of the background block. With t
    // = 0, or past the eighth scheme, the background stays empty. For example, sizes 100 and 50
    // give scheme 0 bytes 0-99 and scheme 1 bytes 100-149.
    std::size_t at = 0;
    for (std::size_t i = 0; i < size(); ++i) {
        std::vector<std::uint8_t>& bg = this->at(i).bg_image;
        bg.clear();
        if (t == 0 || i >= 8)
            continue;
        const std::uint32_t n = get32(table.data() + 4 * i);
        bg.assign(backgrounds.begin() + static_cast<std::ptrdiff_t>(at),
                  backgrounds.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    }
}

// ---- verification ---------------------------------------------------------------------------

void msch_screens::do_verify(validator& report, protocol& p)
{
    // The panel is read into a separate copy rather than into this list, and the two are then
    // compared item by item.
    panel& pn = target_panel();
    panel_root_copy copy(p, pn);
    msch_screens& theirs = copy.target().screens.mschs();
    theirs.read(p);
    items_type::verify(&report, theirs, this);
}

// Without a parent panel this returns without reporting. Faceplates are filled by read_faces
// inside the scheme read for generation a, so the copy's schemes are read to obtain its
// faceplates.
void msch_faces::do_verify(validator& report, protocol& p)
{
    panel* pn = find_parent_panel(*this);
    if (pn == nullptr)
        return;
    panel_root_copy copy(p, *pn);
    copy.target().screens.mschs().read(p);
    items_type::verify(&report, copy.target().screens.faces(), this);
}
