// Fuzz target: the bar and info screen reads of a panel. The first byte picks the panel's
// type and version, the next two are the bar and info screen counts, and the rest lies at the
// start of both record areas. A read either gives a group within its capacity whose records
// encode back to the words read, or raises its read error and leaves the group as it was.
#include "comm/panel_text_codec.h"
#include "support/memory_device.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/zelta7.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct layout {
    std::uint32_t modif;
    std::uint8_t verpo;
    std::uint8_t modpo;
};

constexpr layout layouts[] = {
    {device_code::panel_1553, 1, 67}, {device_code::panel_1553, 1, 68}, {device_code::panel_1553, 1, 71},
    {device_code::panel_1601, 1, 73}, {device_code::panel_1601, 1, 78}, {device_code::panel_1601, 2, 80},
};

// Reads one group; a refused count must leave the screens that were there.
template <class Group>
void read_group(Group& group, test::memory_device& device)
{
    const std::size_t before = group.size();
    try {
        group.read(device);
    } catch (const unit::read_error&) {
        if (group.size() != before)
            __builtin_trap();
    }
    if (group.size() > Group::capacity)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3 || size > 20000)
        return 0;
    const layout& l = layouts[data[0] % (sizeof layouts / sizeof layouts[0])];

    static zelta7& root = *new zelta7;
    static test::memory_device device(&root);
    panel& pn = root.panels[3];
    pn = panel();
    version v {module_modif(l.modif)};
    v.verpo = l.verpo;
    v.modpo = l.modpo;
    pn.set_version(v);
    // Screens from an earlier input stay until a read replaces them.
    pn.screens.bars().resize(data[1] % 3);
    pn.screens.infos().resize(data[2] % 3);

    std::fill(device.memory.begin(), device.memory.end(), 0);
    const std::uint32_t header = pn.image_address(panel_header_base);
    device.memory[header + 8] = data[1];
    device.memory[header + 9] = data[2];
    const std::uint32_t bars_at = pn.image_address(82152);
    const std::uint32_t infos_at = pn.image_address(83208);
    for (const std::uint32_t at : {bars_at, infos_at}) {
        const std::size_t n = std::min<std::size_t>(size - 3, device.memory.size() - at);
        std::memcpy(device.memory.data() + at, data + 3, n);
    }

    const panel_mode_guard modes(l.modif == device_code::panel_1601);
    read_group(pn.screens.bars(), device);
    read_group(pn.screens.infos(), device);

    // The info records read encode back to the same kind bit and cell words.
    if (pn.screens.infos().size() == data[2]) {
        std::vector<std::uint8_t> record(info_screen::record_size);
        for (std::size_t i = 0; i < pn.screens.infos().size(); ++i) {
            std::fill(record.begin(), record.end(), 0);
            encode_info_screen(pn.screens.infos().at(i), record.data());
            const std::uint8_t* read = device.memory.data() + infos_at + i * info_screen::record_size;
            if ((record[19] & 1) != (read[19] & 1) || std::memcmp(record.data() + 20, read + 20, 96) != 0)
                __builtin_trap();
        }
    }
    for (const bar_screen& s : pn.screens.bars())
        if (s.orientation.value() > bar_orientation_definition::horz12)
            __builtin_trap();
    return 0;
}
