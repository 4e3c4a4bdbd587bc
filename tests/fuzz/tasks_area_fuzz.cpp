// Fuzz target: the reader of the programmed tasks area of the processor's program area. The
// input is the area itself. A read either succeeds or raises the list's read error; either
// way the list stays whole and no task holds more than 256 points (a device task of one
// record reads as one point, which validation reports).
#include "comm/protocol.h"
#include "zelta7/image/program_header.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/zelta7.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A device whose memory is one byte array; every other exchange is a fault of the code.
class memory_device : public protocol {
public:
    explicit memory_device(zelta7* root) : protocol(root), memory(1 << 19, 0) {}

    void read_memory(std::uint32_t address, void* buffer, std::uint32_t size) override
    {
        if (std::uint64_t(address) + size > memory.size())
            throw receive_error();
        std::memcpy(buffer, memory.data() + address, size);
    }
    void write_memory(std::uint32_t, const void*, std::uint32_t) override { __builtin_trap(); }
    void command_d1(std::uint8_t) override {}
    void restart(bool) override {}
    std::vector<std::uint8_t> read_id() override { return {}; }
    void save_mod() override {}
    std::vector<std::uint8_t> read_module_stat() override { return {}; }
    void write_time(const boost::posix_time::ptime&) override {}
    boost::posix_time::ptime read_time() override { return {}; }
    void pulse() override {}
    void clear_trends(const std::uint8_t*, std::uint32_t) override {}
    void command_d3() override {}
    void clear_arch() override {}
    void clear_stat(const std::uint8_t*, std::uint32_t, std::uint32_t) override {}

    std::vector<std::uint8_t> memory;
};

} // namespace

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
