// Fuzz target: the trend and state screens of a panel read from a device image. The first byte
// chooses the panel's type and version, the next two are the groups' count bytes, the rest lies
// at the start of both record areas. A read either succeeds or raises its read error; what it
// reads is a group the tool can hold, and the screens it gives encode into records that decode
// to the same screens.
#include "comm/panel_text_codec.h"
#include "support/memory_device.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/zelta7.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

struct layout {
    std::uint32_t modif;
    std::uint8_t verpo;
    std::uint8_t modpo;
};

constexpr layout layouts[] = {
    {device_code::panel_1553, 1, 67}, {device_code::panel_1553, 1, 68}, {device_code::panel_1553, 1, 70},
    {device_code::panel_1553, 1, 71}, {device_code::panel_1601, 1, 77}, {device_code::panel_1601, 2, 80},
};

template <class Group, class Screen, class Encode, class Decode>
void check_group(const Group& group, Encode encode, Decode decode)
{
    if (group.size() > Group::capacity)
        __builtin_trap();
    for (const Screen& s : group) {
        std::vector<std::uint8_t> record(900, 0);
        encode(s, record.data());
        Screen back;
        decode(back, record.data());
        if (!(back == s))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3 || size > 30000)
        return 0;
    const layout& l = layouts[data[0] % (sizeof layouts / sizeof layouts[0])];

    static zelta7& root = *new zelta7;
    static test::memory_device device(&root);
    panel& pn = root.panels[2];
    pn = panel();
    version v {module_modif(l.modif)};
    v.verpo = l.verpo;
    v.modpo = l.modpo;
    pn.set_version(v);

    std::fill(device.memory.begin(), device.memory.end(), 0);
    device.root = &root;
    const std::uint32_t header = pn.image_address(panel_header_base);
    device.memory[header + 7] = data[1];
    device.memory[header + 10] = data[2];
    for (std::uint32_t base : {80472u, 85064u}) {
        const std::uint32_t at = pn.image_address(base);
        const std::size_t n = std::min<std::size_t>(size - 3, device.memory.size() - at);
        std::copy_n(data + 3, n, device.memory.begin() + at);
    }

    const bool cp1251 = l.modif == device_code::panel_1601;
    panel_mode_guard modes(cp1251);
    const std::uint32_t r = trend_screen_record_size(pn);
    try {
        pn.screens.trends().read(device);
    } catch (const unit::read_error&) {
        if (data[1] <= trend_screens::capacity)
            __builtin_trap();
    }
    try {
        pn.screens.states().read(device);
    } catch (const unit::read_error&) {
        if (data[2] <= state_screens::capacity)
            __builtin_trap();
    }
    for (const trend_screen& s : pn.screens.trends())
        if (s.vertical_scale > trend_screen::max_vertical_scale || s.vertical_shift > trend_screen::max_vertical_shift)
            __builtin_trap();
    check_group<trend_screens, trend_screen>(
        pn.screens.trends(), [r](const trend_screen& s, std::uint8_t* b) { encode_trend_screen(s, b, r); },
        [r](trend_screen& s, const std::uint8_t* b) { decode_trend_screen(s, b, r); });
    check_group<state_screens, state_screen>(
        pn.screens.states(), [](const state_screen& s, std::uint8_t* b) { encode_state_screen(s, b); },
        [](state_screen& s, const std::uint8_t* b) { decode_state_screen(s, b); });
    return 0;
}
