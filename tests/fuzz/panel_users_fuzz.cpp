// Fuzz target: a panel's users read from a device image. The first byte chooses the panel's
// type and version (and so the block's layout and password form); the rest lies at the users'
// block. The read either succeeds or raises its read error; what it reads validates, compares
// and writes again without reaching past the list or the block.
#include "common/validator.h"
#include "support/memory_device.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/rig_list.h"
#include "zelta7/zelta7.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

struct users_device : test::memory_device {
    using test::memory_device::memory_device;
    // The list's block address lies past the processor-sized memory of the base device.
    void read_memory(std::uint32_t address, void* buffer, std::uint32_t size) override
    {
        if (address < base || std::uint64_t(address - base) + size > memory.size())
            throw receive_error();
        std::copy_n(memory.begin() + (address - base), size, static_cast<std::uint8_t*>(buffer));
    }
    std::uint32_t base = 0;
};

struct layout {
    std::uint32_t modif;
    std::uint8_t modpo;
};

constexpr layout layouts[] = {
    {device_code::panel_1553, 71}, {device_code::panel_1553, 74}, {device_code::panel_1553, 75},
    {device_code::panel_1585, 74}, {device_code::panel_1585, 79}, {device_code::panel_1601, 73},
    {device_code::panel_1601, 76}, {device_code::panel_1601, 77}, {device_code::panel_1601, 78},
    {device_code::panel_1601, 80}, {801, 80},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    const layout& l = layouts[data[0] % (sizeof layouts / sizeof layouts[0])];

    static zelta7& root = *new zelta7;
    static users_device device(&root);
    static const rig_list fresh;
    panel& pn = root.panels[5];
    pn.rigs = fresh;
    version v {module_modif(l.modif)};
    v.verpo = 1;
    v.modpo = l.modpo;
    pn.set_version(v);
    // Fewer users than records, now and then: the read keeps the list's own count.
    const std::size_t users = 1 + data[0] / 16 % 6;
    pn.rigs.resize(users);

    const std::uint32_t block = rig_list::block_address(pn);
    device.base = block;
    device.memory.assign(rig_block_size(rig_layout_of(v)), 0);
    std::copy_n(data + 1, std::min(size - 1, device.memory.size()), device.memory.begin());
    // A short input leaves the block short: the read fails as a device that stops answering.
    if (size - 1 < device.memory.size() && data[0] % 2)
        device.memory.resize(size - 1);

    try {
        pn.rigs.read(device);
    } catch (const exception&) {
        // The protocol's error passes out unchanged, anything else as the read error.
        return 0;
    }
    if (pn.rigs.size() != users || pn.rigs.auto_logon_user > 255)
        __builtin_trap();
    validator store(&root);
    pn.rigs.validate(store);
    const rig_list copy(pn.rigs);
    if (!pn.rigs.compare(nullptr, copy))
        __builtin_trap();
    // What was read writes again: every level is one the table holds.
    const std::vector<std::uint8_t> again = pn.rigs.pack(v);
    if (again.size() != rig_block_size(rig_layout_of(v)))
        __builtin_trap();
    return 0;
}
