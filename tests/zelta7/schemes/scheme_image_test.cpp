// The scheme area of a panel image in its four layouts: a filled panel written, read back and
// verified on the recording protocol; the addresses of each area; capacities refused before the
// first write; garbled areas refused by the read; and the faceplates of the newest panels.
#include "../panels/panel_test_support.h"

#include "common/validator.h"
#include "support/full_config_schemes.h"
#include "support/validator_texts.h"
#include "zelta7/schemes/msch_element_record.h"
#include "zelta7/schemes/msch_screen.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

using namespace panel_test;

namespace {

// Panel slot 3 of the configured root holds the panel under test in every case here.
constexpr std::size_t position = 3;

std::vector<device_case> scheme_cases()
{
    // Nine device cases over panel types 1601 and 1553. They run the parameterized tests below,
    // and their name comes from `case_name`.
    return {{1601, 1, 73}, {1601, 1, 79}, {1601, 1, 80}, {1601, 2, 80},
            {1553, 1, 67}, {1553, 1, 68}, {1553, 1, 70}, {1553, 1, 71}, {1553, 1, 76}};
}

std::unique_ptr<zelta7> filled_root(const device_case& c)
{
    // `fill_schemes` fills only the panel at `position`, after `configured_root` has set up the
    // device case.
    auto root = configured_root(c, position);
    test::fill_schemes(root->panels[position]);
    return root;
}

// The scheme list's write under the panel's modes, as the panel's own write runs it.
void write_schemes(panel& p, protocol& proto)
{
    // The guard sets the panel's modes for the whole write and ends with this scope.
    const panel_mode_guard modes(is_1601(p));
    p.screens.mschs().write(proto);
}

void verify_schemes(panel& p, protocol& proto, validator& report)
{
    // The faceplates are verified after the schemes, with the same protocol contents and under the
    // same modes.
    const panel_mode_guard modes(is_1601(p));
    p.screens.mschs().verify(report, proto);
    p.screens.faces().verify(report, proto);
}

class scheme_image : public ::testing::TestWithParam<device_case> {};

} // namespace

TEST_P(scheme_image, a_fresh_write_verifies_clean_and_reads_back)
{
    auto root = filled_root(GetParam());
    panel& p = root->panels[position];
    recording_protocol proto(p.ver.pack(), root.get());
    write_schemes(p, proto);

    // A clean image must give no validator messages at all, and the writes must leave `proto.root`
    // pointing at the original root.
    validator report(root.get());
    verify_schemes(p, proto, report);
    EXPECT_EQ(test::texts_of(report), std::vector<std::string>());
    EXPECT_EQ(proto.root, root.get());

    // The read goes into a copy whose screens are emptied and relinked. `proto.root` is pointed at
    // the copy, so the read resolves against it and not the original.
    zelta7 other(*root);
    panel& back = other.panels[position];
    back.screens = panel_screens();
    back.screens.link_children();
    proto.root = &other;
    {
        const panel_mode_guard modes(is_1601(p));
        back.screens.mschs().read(proto);
    }
    ASSERT_EQ(back.screens.mschs().size(), p.screens.mschs().size());
    // Texts compare as the panel shows them, in its own character set.
    const panel_mode_guard modes(is_1601(p));
    validator differences(root.get());
    // The lists are compared with the base item comparison. The first message is printed only when
    // it reports a difference.
    EXPECT_TRUE(p.screens.mschs().items_type::verify(&differences, back.screens.mschs(), &p.screens.mschs()))
        << test::texts_of(differences).front();
    // Faceplates come back only on type 1601 at modpo 80 or above, and then all three are
    // expected.
    const bool a = is_1601(p) && p.ver.modpo >= 80;
    EXPECT_EQ(back.screens.faces().size(), a ? 3u : 0u);
    // The picture library is read back only on type 1601. It keeps the second picture's name and
    // bytes and the third picture's height.
    if (is_1601(p)) {
        ASSERT_EQ(back.screens.mschs().images.size(), 3u);
        EXPECT_EQ(back.screens.mschs().images[1].name, "2");
        EXPECT_EQ(back.screens.mschs().images[1].data, p.screens.mschs().images[1].data);
        EXPECT_EQ(back.screens.mschs().images[2].y, 46u);
    }
    EXPECT_EQ(back.screens.mschs().at(0).bg_image, p.screens.mschs().at(0).bg_image);
    EXPECT_TRUE(panel_text_equal(back.screens.mschs().at(1).caption, p.screens.mschs().at(1).caption));
}

TEST_P(scheme_image, a_changed_element_reports_its_field)
{
    auto root = filled_root(GetParam());
    panel& p = root->panels[position];
    recording_protocol proto(p.ver.pack(), root.get());
    write_schemes(p, proto);

    msch_screen& s = p.screens.mschs().at(1);
    // After the write, the first element is moved, the first bar loses its color limits and the
    // scheme color changes, so the image no longer matches.
    s.at(0).left += 1;
    std::size_t bar = 0;
    while (s.at(bar).type.value() != msch_element_definition::bar)
        ++bar;
    s.at(bar).color_limits = false;
    s.color = 0x1234;
    validator report(root.get());
    {
        const panel_mode_guard modes(is_1601(p));
        p.screens.mschs().verify(report, proto);
    }
    // The messages come in this order: the scheme's own color first, then the fields of the
    // elements. Element numbers are counted from 1.
    const std::vector<std::string> expected {"color", "Value [1]: Left",
                                             "Bar [" + std::to_string(bar + 1) + "]: Color limits"};
    EXPECT_EQ(test::texts_of(report), expected);
    // Every message is tied to the changed scheme, not to its elements.
    for (const validator_message& m : report.messages)
        EXPECT_EQ(m.object, &s);
}

INSTANTIATE_TEST_SUITE_P(cases, scheme_image, ::testing::ValuesIn(scheme_cases()),
                         [](const auto& info) { return case_name(info.param); });

TEST(scheme_image, generation_a_places_schemes_faceplates_and_pictures)
{
    auto root = configured_root({1601, 2, 80}, position);
    panel& p = root->panels[position];
    msch_screens& list = p.screens.mschs();
    // Two schemes of 3 and 5 bars, then one faceplate with a bar and a gauge, use element slots
    // 0-2, 3-7 and 8-9.
    for (std::size_t n : {3u, 5u}) {
        msch_screen s;
        for (std::size_t i = 0; i < n; ++i)
            s.add_element(msch_element_definition::bar).left = static_cast<int>(i);
        list.push_back(s);
    }
    list.at(0).bg_image = test::picture_bytes(1000, 1);
    for (std::uint8_t i = 0; i < 3; ++i)
        list.images.push_back({"p" + std::to_string(i), test::picture_bytes(10u * (i + 1), i), 1, 2});
    msch_face f;
    f.add_element(msch_element_definition::bar);
    f.add_element(msch_element_definition::gauge);
    f.face_size_x = 100;
    p.screens.faces().push_back(f);

    recording_protocol proto(p.ver.pack(), root.get());
    write_schemes(p, proto);
    // Each write appears once, in this order. 192 bytes are 8 scheme headers 24 bytes apart, and
    // 326400 bytes are 1600 slots of 204 bytes. 800 bytes are 200 library entries of 4 bytes, and
    // the 1060 bytes are the 1000-byte background plus 10 + 20 + 30 library bytes.
    trace t;
    t.write(2054, 1);
    t.write(88700, 192);
    t.write(88892, 2240);
    t.write(91132, 326400);
    t.write(464520, 32);
    t.write(465324, 800);
    t.write(2097152, 1060);
    t.write(417532, 30000);
    EXPECT_EQ(trace_of(proto), t.lines);
    EXPECT_EQ(proto.peek(2054, 1), std::vector<std::uint8_t>{2});
    // Byte 22 of each header holds its element count, little-endian: 3 and 5 for the schemes, 2
    // for the faceplate.
    EXPECT_EQ(proto.peek(88700 + 22, 2), (std::vector<std::uint8_t>{3, 0}));
    EXPECT_EQ(proto.peek(88724 + 22, 2), (std::vector<std::uint8_t>{5, 0}));
    EXPECT_EQ(proto.peek(88892 + 22, 2), (std::vector<std::uint8_t>{2, 0}));
    // Slots 0-2, 3-7 and 8-9; slot 10 is free.
    EXPECT_EQ(proto.peek(91132 + 204 * 7 + 2, 1), std::vector<std::uint8_t>{4});
    EXPECT_EQ(proto.peek(91132 + 204 * 8 + 2, 1), std::vector<std::uint8_t>{4});
    EXPECT_EQ(proto.peek(91132 + 204 * 9 + 2, 1), std::vector<std::uint8_t>{5});
    EXPECT_EQ(proto.peek(91132 + 204 * 10 + 2, 1), std::vector<std::uint8_t>{0});
    // The background's size, 1000 = 0xE8 + 3 × 256, is stored little-endian.
    EXPECT_EQ(proto.peek(464520, 8), (std::vector<std::uint8_t>{0xE8, 3, 0, 0, 0, 0, 0, 0}));
    // Each library entry holds the picture size in two bytes and then x = 1 and y = 2.
    EXPECT_EQ(proto.peek(465324, 12), (std::vector<std::uint8_t>{10, 0, 1, 2, 20, 0, 1, 2, 30, 0, 1, 2}));
}

TEST(scheme_image, generation_c_moves_its_pictures_with_the_version)
{
    for (const std::uint8_t version : {67, 68}) {
        auto root = configured_root({1553, 1, version}, position);
        panel& p = root->panels[position];
        msch_screen s;
        s.bg_image = test::picture_bytes(50, 3);
        p.screens.mschs().push_back(s);
        recording_protocol proto(p.ver.pack(), root.get());
        write_schemes(p, proto);
        // From version 67 to 68 both the scheme records and the picture table move. The 50
        // background bytes follow the 32-byte table directly.
        const std::uint32_t table = version == 67 ? 131072 : 139264;
        trace t;
        t.write(1414, 1);
        t.write(version == 67 ? 82020 : 87140, 3222);
        t.write(table, 32);
        t.write(table + 32, 50);
        EXPECT_EQ(trace_of(proto), t.lines);
    }
}

TEST(scheme_image, a_library_outside_type_1601_stays_in_the_project)
{
    auto root = configured_root({1553, 1, 75}, position);
    panel& p = root->panels[position];
    p.screens.mschs().images.push_back({"a", test::picture_bytes(10, 0), 0, 0});
    recording_protocol proto(p.ver.pack(), root.get());
    write_schemes(p, proto);
    // Only the scheme count and the picture table are written. The library picture is not written
    // for type 1553.
    trace t;
    t.write(2054, 1);
    t.write(260228, 32);
    EXPECT_EQ(trace_of(proto), t.lines);
}

TEST(scheme_image, a_zero_size_faceplate_keeps_the_later_ones_in_place)
{
    auto root = configured_root({1601, 2, 80}, position);
    panel& p = root->panels[position];
    for (int i = 0; i < 3; ++i) {
        msch_face f;
        f.face_size_x = i == 1 ? 0 : 50;
        f.face_size_y = i == 1 ? 0 : 60;
        f.add_element(msch_element_definition::bar).left = 10 * i;
        p.screens.faces().push_back(f);
    }
    recording_protocol proto(p.ver.pack(), root.get());
    write_schemes(p, proto);
    // The faceplates are emptied before the read. Reading the scheme list must rebuild them too.
    p.screens.faces().resize(0);
    {
        const panel_mode_guard modes(true);
        p.screens.mschs().read(proto);
    }
    ASSERT_EQ(p.screens.faces().size(), 3u);
    // The zero-size faceplate still takes its place, so the third faceplate's element keeps `left`
    // = 20.
    EXPECT_EQ(p.screens.faces().at(2).at(0).left, 20);
    EXPECT_EQ(p.screens.faces().at(1).face_size_x, 0u);
}

TEST(scheme_image, one_past_each_capacity_fails_before_the_first_write)
{
    struct limit_case {
        device_case device;
        std::function<void(panel&)> overfill;
        std::string limit;
    };
    // Elements are added as bars only; their number is what crosses each limit.
    const auto scheme_of = [](std::size_t elements) {
        msch_screen s;
        for (std::size_t i = 0; i < elements; ++i)
            s.add_element(msch_element_definition::bar);
        return s;
    };
    // Each case goes one past a limit, and the limit's number must appear in the error text. The
    // limits are 100 elements per scheme, 800 elements in all, 80 faceplates, 50 or 200 pictures,
    // 65535 bytes per picture and 40 value entries.
    const std::vector<limit_case> cases {
        {{1553, 1, 71}, [&](panel& p) { p.screens.mschs().push_back(scheme_of(101)); }, "101"},
        {{1601, 1, 79}, [&](panel& p) { p.screens.mschs().push_back(scheme_of(101)); }, "101"},
        {{1601, 2, 80},
         [&](panel& p) {
             p.screens.mschs().push_back(scheme_of(400));
             p.screens.mschs().push_back(scheme_of(401));
         },
         "801"},
        {{1601, 2, 80},
         [&](panel& p) {
             for (int i = 0; i < 81; ++i)
                 p.screens.faces().container().push_back(msch_face());
         },
         "81"},
        {{1601, 1, 79},
         [](panel& p) {
             for (int i = 0; i < 51; ++i)
                 p.screens.mschs().images.push_back({"i", {1}, 0, 0});
         },
         "51"},
        {{1601, 2, 80},
         [](panel& p) {
             for (int i = 0; i < 201; ++i)
                 p.screens.mschs().images.push_back({"i", {1}, 0, 0});
         },
         "201"},
        {{1601, 2, 80},
         [](panel& p) { p.screens.mschs().images.push_back({"big", std::vector<std::uint8_t>(65536), 0, 0}); },
         "65536"},
        {{1601, 2, 80},
         [](panel& p) {
             msch_screen s;
             s.add_element(msch_element_definition::value).value_items.count = 41;
             p.screens.mschs().push_back(s);
         },
         "41"},
        {{1601, 2, 80},
         [](panel& p) {
             // 47 value elements of 40 names need 1504 extra entries of 1500.
             msch_screen s;
             for (int i = 0; i < 47; ++i) {
                 msch_element& e = s.add_element(msch_element_definition::value);
                 e.value_items.type = msch_list_type_definition::names;
                 e.value_items.count = 40;
             }
             p.screens.mschs().push_back(s);
         },
         "1504"},
    };
    // The write must throw `unit::write_error`, because `ADD_FAILURE` flags a write that succeeds.
    // The empty `writes` proves that the check ran before any byte went out.
    for (const limit_case& c : cases) {
        auto root = configured_root(c.device, position);
        panel& p = root->panels[position];
        c.overfill(p);
        recording_protocol proto(p.ver.pack(), root.get());
        try {
            write_schemes(p, proto);
            ADD_FAILURE() << c.limit;
        } catch (const unit::write_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.limit), std::string::npos) << e.what();
        }
        EXPECT_TRUE(proto.writes.empty()) << c.limit;
    }
}

TEST(scheme_image, garbled_areas_are_read_errors)
{
    struct garble_case {
        device_case device;
        std::function<void(recording_protocol&)> garble;
    };
    const std::vector<garble_case> cases {
        // A scheme count above 8.
        {{1553, 1, 71}, [](recording_protocol& m) { m.put(2054, {9}); }},
        {{1601, 2, 80}, [](recording_protocol& m) { m.put(2054, {9}); }},
        // A header naming slots past the shared area.
        {{1601, 2, 80},
         [](recording_protocol& m) {
             m.put(2054, {1});
             // 0x41, 0x06 is 1601 little-endian, one slot more than the 1600 the slot area holds.
             m.put(88700 + 22, {0x41, 0x06});
         }},
        // A faceplate whose elements reach past the area.
        {{1601, 2, 80},
         [](recording_protocol& m) { m.put(88892 + 22, {0x41, 0x06, 1, 0, 1, 0}); }},
        // A value list whose extra entries reach past the extra string area.
        {{1601, 2, 80},
         [](recording_protocol& m) {
             m.put(2054, {1});
             m.put(88700 + 22, {1, 0});
             m.put(91132 + 2, {1});
             m.put(91132 + 5, {2 << 3});
             m.put(91132 + 6, {40});
             // 0x05D0 is 1488, and 32 extra entries from there reach 1520, past the 1500 entries
             // of the extra area.
             m.put(91132 + 196, {0xD0, 0x05}); // entry 1488 + 32 entries
         }},
        // Pictures above the whole picture memory.
        {{1553, 1, 71}, [](recording_protocol& m) { m.put(260228, {0, 0, 0x20, 0}); }},
        {{1601, 1, 79},
         [](recording_protocol& m) {
             // 33 table entries of 0xFFFF each are far above the picture memory.
             for (std::uint32_t i = 0; i < 33; ++i)
                 m.put(269868 + 4 * i, {0xFF, 0xFF});
         }},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const garble_case& c = cases[i];
        auto root = configured_root(c.device, position);
        panel& p = root->panels[position];
        recording_protocol proto(p.ver.pack(), root.get());
        // The areas start from whatever `configured_root` leaves and are changed only where the
        // case writes bytes. The read must throw `unit::read_error`.
        c.garble(proto);
        EXPECT_THROW(p.screens.mschs().read(proto), unit::read_error) << i;
    }
}

TEST(scheme_image, a_value_list_count_read_back_stops_at_40)
{
    auto root = configured_root({1553, 1, 71}, position);
    panel& p = root->panels[position];
    recording_protocol proto(p.ver.pack(), root.get());
    proto.put(2054, {1});
    // The fields sit at offsets 2, 5 and 6 here, as in the slot of the 1601 value-list case. A
    // list type goes in the bits from 3 up and the count of 200 in byte 6.
    proto.put(88664 + 22 + 2, {1});
    proto.put(88664 + 22 + 5, {1 << 3});
    proto.put(88664 + 22 + 6, {200});
    p.screens.mschs().read(proto);
    ASSERT_EQ(p.screens.mschs().at(0).size(), 1u);
    // The count read back is clamped to 40 instead of refused.
    EXPECT_EQ(p.screens.mschs().at(0).at(0).value_items.count, 40u);
}
