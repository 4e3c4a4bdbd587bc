// Fuzz target: a panel read from a device image. The first byte chooses the panel's type and
// version; the rest lies in the image at the header and again at the start of each area the
// read takes (trends, statistics, channel settings, regulators, stages, task captions), so
// that one input reaches every record reader. A read either succeeds or raises its read
// error; nothing else may come out of it.
#include "support/memory_device.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/zelta7.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

struct panel_image_device : test::memory_device {
    using test::memory_device::memory_device;
    std::vector<std::uint8_t> read_id() override { return id; }
    std::vector<std::uint8_t> id;
};

struct layout {
    std::uint32_t modif;
    std::uint8_t verpo;
    std::uint8_t modpo;
};

constexpr layout layouts[] = {
    {device_code::panel_1553, 1, 67}, {device_code::panel_1553, 1, 68}, {device_code::panel_1553, 1, 70},
    {device_code::panel_1553, 1, 71}, {device_code::panel_1553, 1, 75}, {device_code::panel_1601, 1, 73},
    {device_code::panel_1601, 1, 76}, {device_code::panel_1601, 1, 77}, {device_code::panel_1601, 1, 78},
    {device_code::panel_1601, 1, 80}, {device_code::panel_1601, 2, 80},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 100000)
        return 0;
    const layout& l = layouts[data[0] % (sizeof layouts / sizeof layouts[0])];
    const std::vector<std::uint8_t> image(data + 1, data + size);

    // One configuration for every input: the read changes only the panel and the records of
    // the regulators, stages, tasks and channels, whatever they held before.
    static zelta7& root = *[] {
        auto* r = new zelta7;
        for (int i = 0; i < 3; ++i) {
            r->regs.push_back(regulator());
            r->stages.push_back(stage());
            r->prog_tasks().push_back(prog_task());
        }
        return r;
    }();
    static panel_image_device device(&root);
    panel& pn = root.panels[3];
    pn = panel();
    version v {module_modif(l.modif)};
    v.verpo = l.verpo;
    v.modpo = l.modpo;
    pn.set_version(v);

    std::fill(device.memory.begin(), device.memory.end(), 0);
    device.root = &root;
    device.id = v.pack();
    const std::uint32_t bases[] = {2048, 76648, 254840, 2168, 23928, 45688, 54888, 245640, 78952, 255128};
    for (std::uint32_t base : bases) {
        std::uint32_t at = pn.image_address(base);
        if (l.modif == device_code::panel_1601 && l.modpo >= 80 && (base == 254840 || base == 245640 || base == 255128))
            at = base == 254840 ? 459132 : base == 245640 ? 447532 : 459420;
        const std::size_t n = std::min<std::size_t>(image.size(), device.memory.size() - at);
        std::copy_n(image.begin(), n, device.memory.begin() + at);
    }

    try {
        pn.read(device);
    } catch (const unit::read_error&) {
    }
    try {
        const int number = read_panel_number(device, v);
        if (number < 0 || number > 7)
            __builtin_trap();
    } catch (const exception&) {
    }
    // Whatever was read is a panel the tool can hold.
    if (pn.trends.get_count() % 24 != 0 || pn.trends.get_count() > 72 || pn.stat.size() > 72)
        __builtin_trap();
    return 0;
}
