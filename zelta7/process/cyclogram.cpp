/*
 * Holds the stages of the cyclogram and moves them between the project file, the device's memory
 * and the validator. pack turns the stages into a count byte followed by each stage's own record,
 * and unpack parses such an area back. do_write and do_read wrap these two with the program
 * header, which gives the area's address and size. Copy, assignment, unpack and do_load each end
 * in link_children, so the stages are linked to this list and get their caption filled.
 */
#include "zelta7/process/cyclogram.h"

#include "comm/protocol.h"
#include "common/s11n.h"
#include "common/string_case.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/devices/module_config.h"
#include "zelta7/image/program_header.h"
#include "zelta7/process/area_buffer.h"
#include "zelta7/zelta7.h"

#include <utility>

cyclogram::cyclogram()
{
    // Links every stage to this list; link_child below also fills each stage's caption.
    link_children();
}

cyclogram::cyclogram(const cyclogram& other) : unit_list(other)
{
    // The copied stages are linked to this list, as in the default constructor.
    link_children();
}

cyclogram& cyclogram::operator=(const cyclogram& other)
{
    if (this != &other) {
        unit_list::operator=(other);
        link_children();
    }
    return *this;
}

cyclogram::~cyclogram() = default;

std::string cyclogram::display_name() const
{
    return tr_utf8("cyclogram", "Cyclogram");
}

void cyclogram::link_child(std::size_t i)
{
    unit::link_child(i);
    stage& s = items_[i];
    s.caption = s.caption_or_default();
}

unit* cyclogram::clone() const
{
    return new cyclogram(*this);
}

stage* cyclogram::find(const std::string& text)
{
    // Both sides are upper-cased, so "st1" finds a stage whose id_text is "ST1"; the first match
    // wins and no match gives null.
    const std::string wanted = to_upper(text);
    for (stage& s : items_)
        if (to_upper(s.id_text()) == wanted)
            return &s;
    return nullptr;
}

const stage* cyclogram::find(const std::string& text) const
{
    // The const overload reuses the non-const search and hands the stage back as const.
    return const_cast<cyclogram*>(this)->find(text);
}

std::vector<std::uint8_t> cyclogram::pack(char letter) const
{
    // The point-count check covers every stage before any byte is built, so a failing stage throws
    // with no area produced; the message numbers the parameter from 1.
    for (const stage& s : items_)
        for (std::size_t i = 0; i < s.size(); ++i) {
            const stage_param& p = s.at(i);
            if (p.size() > stage_param::max_device_points(p.chan))
                THROW_LOGGED(write_error(
                    s, tr_format("validator", "Param %d: too many points", static_cast<int>(i) + 1)));
        }
    area_writer out;
    // image_size is only a capacity hint, so the writes below do not reallocate.
    out.bytes.reserve(image_size());
    // When the list came from do_load or unpack its size is at most 80.
    out.u8(static_cast<std::uint32_t>(size()));
    for (const stage& s : items_)
        s.pack(out, letter);
    return std::move(out.bytes);
}

void cyclogram::unpack(const std::vector<std::uint8_t>& area, char letter)
{
    if (area.empty())
        return;
    // The failure callback throws, so a read past the end or in.fail() leaves unpack before items_
    // is touched.
    area_reader in(area, [this] {
        THROW_LOGGED(read_error(*this, tr_utf8("cyclogram", "Invalid cyclogram format")));
    });
    const std::uint32_t count = in.u8();
    // A count above 80 is refused in the same way as a short area.
    if (count > capacity)
        in.fail();
    // Parsing into a copy of this list keeps the current stages if a record fails partway.
    cyclogram read(*this);
    read.resize(count);
    for (stage& s : read.items_)
        s.unpack(in, letter);
    // Only the parsed items move over; link_children then links them to this list.
    items_ = std::move(read.items_);
    link_children();
}

void cyclogram::do_save(s11n::storage& node) const
{
    for (const stage& s : items_)
        s.save(node.add_child("stage"));
}

void cyclogram::do_load(const s11n::storage& node)
{
    // A fresh cyclogram collects the stages, so a throw from a stage's load leaves the current
    // list unchanged.
    cyclogram loaded;
    for (const s11n::storage& child : node) {
        // Children with another name are skipped and do not count towards the 80.
        if (loaded.size() >= capacity)
            break;
        if (child.name() != "stage")
            continue;
        stage s;
        s.load(child);
        loaded.push_back(s);
    }
    items_ = std::move(loaded.items_);
    link_children();
}

void cyclogram::do_write(protocol& p)
{
    // The processor's modification letter from the configuration selects the record layout of each
    // stage.
    const std::vector<std::uint8_t> area = pack(static_cast<char>(config_processor_modpo(p.root)));
    program_header& header = *writing_header(p);
    // The header's cyclogram size is set to the packed length before the area goes to the header's
    // cyclogram address.
    header.set_cyclogram_size(static_cast<std::uint32_t>(area.size()));
    p.write_memory(header.cyclogram_address(), area.data(), static_cast<std::uint32_t>(area.size()));
}

void cyclogram::do_read(protocol& p)
{
    program_header header;
    header.read(p);
    // A header that records size zero gives an empty area and nothing is read, so the stages stay
    // as they are.
    std::vector<std::uint8_t> area(header.cyclogram_size());
    if (area.empty())
        return;
    p.read_memory(header.cyclogram_address(), area.data(), static_cast<std::uint32_t>(area.size()));
    unpack(area, static_cast<char>(config_processor_modpo(p.root)));
}

void cyclogram::do_verify(validator& report, protocol&)
{
    // Verification needs the configuration read from the device; without one nothing is reported.
    if (const zelta7* device = zelta7::device_copy())
        items_type::verify(&report, device->stages, this);
}

void cyclogram::do_validate(validator& store)
{
    for (stage& s : items_)
        s.validate(store);
}
