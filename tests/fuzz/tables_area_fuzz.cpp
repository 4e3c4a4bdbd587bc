// Fuzz target: the reader of the tables area of the processor's program area. The input is
// the area itself; the first byte also picks the processor letter (27 or 40 limit tables).
// A read either succeeds or raises the list's read error; either way the list stays whole.
#include "support/memory_device.h"
#include "zelta7/image/program_header.h"
#include "zelta7/process/table.h"
#include "zelta7/zelta7.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using test::memory_device;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 200000)
        return 0;
    static zelta7 root;
    root.cpu.ver.modpo = size > 0 && (data[0] & 1) ? 'B' : 'S';
    root.tables.resize(1);
    root.tables.limit_tables.clear();

    memory_device device(&root);
    program_header header(root.cpu.type_code());
    header.set_program_size(0);
    header.set_cyclogram_size(0);
    header.set_tasks_size(0);
    header.set_tables_size(static_cast<std::uint32_t>(size));
    const program_header::bytes h = header.to_bytes();
    std::memcpy(device.memory.data() + program_header::header_address(root.cpu.type_code()), h.data(), h.size());
    if (size)
        std::memcpy(device.memory.data() + header.tables_address(), data, size);

    const std::size_t before = root.tables.size();
    try {
        root.tables.read(device);
    } catch (const unit::read_error&) {
        if (root.tables.size() != before)
            __builtin_trap(); // a failed read must leave the list as it was
    }
    for (const table& t : root.tables)
        if (t.count() < 1 || t.count() > 256)
            __builtin_trap();
    return 0;
}
