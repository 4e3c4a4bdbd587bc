// Fuzz target: the reader of the programmed tasks area of the processor's program area. The
// input is the area itself. A read either succeeds or raises the list's read error; either
// way the list stays whole and no task holds more than 256 points (a device task of one
// record reads as one point, which validation reports).
#include "support/memory_device.h"
#include "zelta7/image/program_header.h"
#include "zelta7/process/prog_task.h"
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
    root.prog_tasks().resize(1);

    memory_device device(&root);
    program_header header(root.cpu.type_code());
    header.set_program_size(0);
    header.set_cyclogram_size(0);
    header.set_tasks_size(static_cast<std::uint32_t>(size));
    header.set_tables_size(0);
    const program_header::bytes h = header.to_bytes();
    std::memcpy(device.memory.data() + program_header::header_address(root.cpu.type_code()), h.data(), h.size());
    if (size)
        std::memcpy(device.memory.data() + header.tasks_address(), data, size);

    try {
        root.prog_tasks().read(device);
    } catch (const unit::read_error&) {
        if (root.prog_tasks().size() != 1)
            __builtin_trap(); // a failed read must leave the list as it was
    }
    for (const prog_task& t : root.prog_tasks())
        if (t.count() < 1 || t.count() > 256)
            __builtin_trap();
    return 0;
}
