/*
 * Holds the program header: offsets, relative to the processor's program image area, that bound
 * four consecutive areas (program, cyclogram, tasks and tables), each ending where the next
 * begins. read and write move it as little-endian 32-bit words at the header address the processor
 * type gives. The size setters fill it end by end, and the getters derive each area from two
 * neighbouring offsets. An offset past the image area's size throws size_error, and writing_header
 * shares one header per configuration.
 */
#include "zelta7/image/program_header.h"

#include "comm/protocol.h"
#include "common/translation.h"
#include "platform/little_endian.h"
#include "zelta7/devices/memory_map.h"
#include "zelta7/devices/module_config.h"
#include "zelta7/zelta7.h"

#include <cstdint>

program_header::size_error::size_error()
    : exception(tr_utf8("program", "Program size exceeded"))
{
}

program_header::size_error::~size_error() noexcept = default;

program_header::program_header(std::uint32_t processor_type) noexcept
    : processor_type_(processor_type)
{
}

std::uint32_t program_header::header_address(std::uint32_t processor_type)
{
    return image_area_base(image_area::program_header, processor_type);
}

std::uint32_t program_header::area_base(std::uint32_t processor_type)
{
    return image_area_base(image_area::program_image, processor_type);
}

std::uint32_t program_header::limit(std::uint32_t processor_type)
{
    return image_area_size(image_area::program_image, processor_type);
}

void program_header::read(protocol& p)
{
    // The processor type is taken from the configuration, so the addresses and limit follow the
    // protocol's root.
    processor_type_ = config_processor_type(p.root);
    bytes b {};
    p.read_memory(header_address(processor_type_), b.data(), byte_size);
    from_bytes(b);
}

void program_header::write(protocol& p) const
{
    const bytes b = to_bytes();
    p.write_memory(header_address(processor_type_), b.data(), byte_size);
}

program_header::bytes program_header::to_bytes() const
{
    bytes b {};
    for (std::size_t i = 0; i < words_.size(); ++i)
        platform::put_little_endian(b.data() + 4 * i, words_[i], 4);
    return b;
}

void program_header::from_bytes(const bytes& b) noexcept
{
    for (std::size_t i = 0; i < words_.size(); ++i)
        words_[i] = static_cast<std::uint32_t>(platform::little_endian(b.data() + 4 * i, 4));
}

void program_header::check_size(std::uint32_t offset) const
{
    if (offset > limit(processor_type_))
        THROW_LOGGED(size_error());
}

void program_header::set_end(std::size_t word, std::uint32_t n)
{
    // Summed in 64 bits: a size near 2^32 must not wrap into a plausible offset.
    const std::uint64_t end = std::uint64_t(words_[word - 1]) + n;
    if (end > limit(processor_type_))
        THROW_LOGGED(size_error());
    // Each end is the previous end plus n, so the setters must run in the order program,
    // cyclogram, tasks, tables; e.g. sizes 100 and 40 give offsets 0, 100, 140.
    words_[word] = static_cast<std::uint32_t>(end);
}

void program_header::set_program_size(std::uint32_t n)
{
    // The program area starts at offset 0 of the image area.
    words_[0] = 0;
    set_end(1, n);
}

void program_header::set_cyclogram_size(std::uint32_t n) { set_end(2, n); }
void program_header::set_tasks_size(std::uint32_t n) { set_end(3, n); }
void program_header::set_tables_size(std::uint32_t n) { set_end(4, n); }

std::uint32_t program_header::area_size(std::size_t first) const
{
    // Both offsets must lie within the image area and the end may not precede the start; otherwise
    // size_error is thrown, e.g. for offsets 140 and 100.
    check_size(words_[first]);
    check_size(words_[first + 1]);
    if (words_[first + 1] < words_[first])
        THROW_LOGGED(size_error());
    return words_[first + 1] - words_[first];
}

std::uint32_t program_header::program_size() const { return area_size(0); }
std::uint32_t program_header::cyclogram_size() const { return area_size(1); }
std::uint32_t program_header::tasks_size() const { return area_size(2); }
std::uint32_t program_header::tables_size() const { return area_size(3); }

std::uint32_t program_header::program_address() const { return area_base(processor_type_) + words_[0]; }
std::uint32_t program_header::cyclogram_address() const { return area_base(processor_type_) + words_[1]; }
std::uint32_t program_header::tasks_address() const { return area_base(processor_type_) + words_[2]; }
std::uint32_t program_header::tables_address() const { return area_base(processor_type_) + words_[3]; }

bool program_header::is_empty() const noexcept
{
    // Summed in 64 bits so that nonzero words cannot wrap to 0; the header counts as empty only
    // when every word is 0.
    std::uint64_t sum = 0;
    for (std::uint32_t w : words_)
        sum += w;
    return sum == 0;
}

std::shared_ptr<program_header> writing_header(protocol& p)
{
    // The configuration's cached header is reused. Otherwise one is read from the device and
    // cached when a root exists, so later calls share the same object.
    if (p.root && p.root->prog.header)
        return p.root->prog.header;
    auto header = std::make_shared<program_header>();
    header->read(p);
    if (p.root)
        p.root->prog.header = header;
    return header;
}
