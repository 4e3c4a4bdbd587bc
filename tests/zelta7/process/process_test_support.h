// Shared by the process object tests: a configuration with a chosen processor, the program
// header of a write under way, and the little-endian fields of device areas.
#pragma once

#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/version.h"
#include "zelta7/image/program_header.h"
#include "zelta7/zelta7.h"

#include "support/recording_protocol.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace process_test {

using bytes = std::vector<std::uint8_t>;

inline void set_processor(zelta7& root, std::uint32_t type, char letter)
{
    root.cpu.ver = version(module_modif(type));
    root.cpu.ver.modpo = static_cast<std::uint8_t>(letter);
}

// The header of a processor write whose program and cyclogram took program and cyclogram
// bytes; kept in the root's program as the processor write keeps it.
inline program_header& start_write(zelta7& root, std::uint32_t program = 100, std::uint32_t cyclogram = 20)
{
    auto h = std::make_shared<program_header>(root.cpu.type_code());
    h->set_program_size(program);
    h->set_cyclogram_size(cyclogram);
    root.prog.header = h;
    return *h;
}

inline std::uint32_t u32_at(const bytes& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

inline std::uint32_t u16_at(const bytes& b, std::size_t at) { return b[at] | b[at + 1] << 8; }

inline float float_at(const bytes& b, std::size_t at)
{
    const std::uint32_t bits = u32_at(b, at);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

inline void put_u32(bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void put_float(bytes& b, float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put_u32(b, bits);
}

// Puts a header into the device whose tasks area is tasks and whose tables area is tables
// (the program and cyclogram areas empty).
inline void put_areas(recording_protocol& p, std::uint32_t type, const bytes& tasks, const bytes& tables)
{
    program_header h(type);
    h.set_program_size(0);
    h.set_cyclogram_size(0);
    h.set_tasks_size(static_cast<std::uint32_t>(tasks.size()));
    h.set_tables_size(static_cast<std::uint32_t>(tables.size()));
    const auto hb = h.to_bytes();
    p.put(program_header::header_address(type), bytes(hb.begin(), hb.end()));
    p.put(h.tasks_address(), tasks);
    p.put(h.tables_address(), tables);
}

} // namespace process_test
