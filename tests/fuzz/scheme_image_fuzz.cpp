// Fuzz target: the mnemonic-scheme area of a panel read from a device. The first byte chooses
// the panel's type and version; the rest is what every memory read answers, repeated over the
// area asked for, so that counts, headers, element records, the extra string area and the
// picture tables all come from the input. The input is also decoded directly as element
// records of each layout. A read either succeeds or raises its read error, and what it gives
// stays within the capacities of the configuration.
#include "comm/panel_text_codec.h"
#include "comm/protocol.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/schemes/msch_element_record.h"
#include "zelta7/zelta7.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class echo_device : public protocol {
public:
    explicit echo_device(zelta7* root) : protocol(root) {}

    void read_memory(std::uint32_t address, void* buffer, std::uint32_t size) override
    {
        auto* out = static_cast<std::uint8_t*>(buffer);
        for (std::uint32_t i = 0; i < size; ++i)
            out[i] = input.empty() ? 0 : input[(address + i) % input.size()];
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

    std::vector<std::uint8_t> input;
};

struct layout {
    std::uint32_t modif;
    std::uint8_t verpo;
    std::uint8_t modpo;
};

constexpr layout layouts[] = {
    {device_code::panel_1553, 1, 67}, {device_code::panel_1553, 1, 70}, {device_code::panel_1553, 1, 71},
    {device_code::panel_1601, 1, 73}, {device_code::panel_1601, 1, 79}, {device_code::panel_1601, 2, 80},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    const layout& l = layouts[data[0] % (sizeof layouts / sizeof layouts[0])];
    static zelta7& root = *new zelta7;
    static echo_device device(&root);
    panel& pn = root.panels[2];
    pn = panel();
    version v {module_modif(l.modif)};
    v.verpo = l.verpo;
    v.modpo = l.modpo;
    pn.set_version(v);
    device.input.assign(data + 1, data + size);
    device.root = &root;

    try {
        const panel_mode_guard modes(l.modif == device_code::panel_1601);
        pn.screens.mschs().read(device);
    } catch (const unit::read_error&) {
    }
    const msch_screens& list = pn.screens.mschs();
    if (list.size() > 8 || pn.screens.faces().size() > 80 || list.images.size() > 200)
        __builtin_trap();
    for (const msch_screen& s : list)
        for (const msch_element& e : s)
            if (e.value_items.count > 40)
                __builtin_trap();

    // The same bytes as single records of each layout.
    pn.screens.mschs().push_back(msch_screen());
    msch_screen& s = pn.screens.mschs().at(pn.screens.mschs().size() - 1);
    for (msch_generation g : {msch_generation::a, msch_generation::c, msch_generation::d}) {
        std::vector<std::uint8_t> slot(element_record_size(g), 0);
        for (std::size_t i = 0; i < slot.size() && i + 1 < size; ++i)
            slot[i] = data[i + 1];
        reset_extra_string_area();
        msch_element& e = s.add_element(tagged_enum<msch_element_definition>(slot[2]).value());
        try {
            decode_element_record(g, e, slot.data(), pn);
        } catch (const exception&) {
        }
        if (e.value_items.count > 40)
            __builtin_trap();
    }
    return 0;
}
