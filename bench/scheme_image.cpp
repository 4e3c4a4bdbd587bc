// Encoding and decoding the element slots of a type-1601 panel from version 80 holding 800
// elements (every kind, value lists of names over the extra string area among them), beside
// copying the same 326400 bytes, the floor of any transfer of the area.
#include "comm/panel_text_codec.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/schemes/msch_element_record.h"
#include "zelta7/zelta7.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Bytes in one element record of the area. 1600 slots of 204 bytes make the 326400 bytes that the
// baseline copies.
constexpr std::size_t slot_size = 204;
// Slots in the area. The 800 elements fill only the first 800 of them, and the rest stay zero.
constexpr std::size_t slots = 1600;

std::unique_ptr<zelta7> make_panel_root()
{
    auto root = std::make_unique<zelta7>();
    panel& p = root->panels[0];
    version v {module_modif(device_code::panel_1601)};
    v.verpo = 2;
    v.modpo = 80;
    p.set_version(v);
    for (int i = 0; i < 3; ++i)
        p.screens.mschs().images.push_back({"img" + std::to_string(i), std::vector<std::uint8_t>(100), 1, 1});
    for (int s = 0; s < 8; ++s) {
        msch_screen screen;
        for (int i = 0; i < 100; ++i) {
            // Kinds run from 1 to 16 in order of screen and index. For example, screen 2, element
            // 5 gives (205 % 16) + 1 = 14.
            const std::uint32_t kind = 1 + static_cast<std::uint32_t>((s * 100 + i) % 16);
            msch_element& e = screen.add_element(kind);
            e.left = i;
            e.top = s;
            e.set_banner_text("Element " + std::to_string(i));
            // Every third value element gets a list of 12 names, which are the values kept in the
            // extra string area.
            if (kind == msch_element_definition::value && i % 3 == 0) {
                e.value_items.type = msch_list_type_definition::names;
                e.value_items.count = 12;
                for (std::size_t n = 0; n < 12; ++n)
                    e.value_items.items[n].name = "Name " + std::to_string(n);
            }
            if (kind == msch_element_definition::image)
                e.image_states[0].ipath = "img1";
        }
        p.screens.mschs().push_back(screen);
    }
    return root;
}

void encode_all(const panel& p, std::vector<std::uint8_t>& area)
{
    // The area is zeroed and the extra string area is reset, so every pass encodes from the same
    // empty start.
    std::fill(area.begin(), area.end(), 0);
    reset_extra_string_area();
    std::size_t k = 0;
    for (const msch_screen& s : p.screens.mschs())
        for (const msch_element& e : s)
            encode_element_record(msch_generation::a, e, area.data() + slot_size * k++, p);
}

void bm_encode(benchmark::State& state)
{
    const auto root = make_panel_root();
    const panel& p = root->panels[0];
    const panel_mode_guard modes(true);
    std::vector<std::uint8_t> area(slots * slot_size);
    for (auto _ : state) {
        encode_all(p, area);
        benchmark::DoNotOptimize(area.data());
    }
}

void bm_decode(benchmark::State& state)
{
    auto root = make_panel_root();
    panel& p = root->panels[0];
    const panel_mode_guard modes(true);
    std::vector<std::uint8_t> area(slots * slot_size);
    encode_all(p, area);
    // Copy of the extra string area as encoding left it. It is put back before each pass, so every
    // decode reads the same names.
    const auto extra = extra_string_area();
    // A ninth screen, at index 8, takes the decoded elements, and the eight source screens are
    // left untouched.
    p.screens.mschs().push_back(msch_screen());
    for (auto _ : state) {
        extra_string_area() = extra;
        msch_screen& into = p.screens.mschs().at(8);
        // The screen is emptied from the back each pass, so that it holds only that pass's 800
        // decoded elements.
        while (!into.empty())
            into.remove(into.size() - 1);
        for (std::size_t k = 0; k < 800; ++k) {
            const std::uint8_t* slot = area.data() + slot_size * k;
            // Byte 2 of the slot is read as the element's kind. The element is created with that
            // kind before its record is decoded.
            msch_element& e = into.add_element(slot[2]);
            decode_element_record(msch_generation::a, e, slot, p);
        }
        benchmark::DoNotOptimize(into.size());
    }
}

// The baseline: the same bytes copied once.
void bm_copy(benchmark::State& state)
{
    const std::vector<std::uint8_t> from(slots * slot_size, 7);
    std::vector<std::uint8_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        // ClobberMemory, together with DoNotOptimize, keeps the copy from being dropped as unused.
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(bm_encode)->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_decode)->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_copy)->Unit(benchmark::kMicrosecond);
