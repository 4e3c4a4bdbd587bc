// Bar and info screens on their own: their records byte for byte, the project file, the
// comparison that verification reports through, and their validation lists.
#include "panel_test_support.h"

#include "common/s11n.h"
#include "common/validator.h"
#include "support/through_xml.h"
#include "support/zsim_support.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/process/regulator.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace bar_info_test {

using bytes = std::vector<std::uint8_t>;

// Captions take a 19-byte field padded with spaces; the resize also cuts longer text, which the
// too-long caption check relies on.
bytes blank_caption(const std::string& text)
{
    bytes out(text.begin(), text.end());
    out.resize(19, ' ');
    return out;
}

// Stores the low 16 bits of w with the low byte first.
void put_word(bytes& b, std::size_t at, std::uint32_t w)
{
    b[at] = static_cast<std::uint8_t>(w);
    b[at + 1] = static_cast<std::uint8_t>(w >> 8);
}

// What the validation tests compare per message: text, field and kind as an int. The field is the
// slot or cell index, or -1 as on the hand-assigned messages below.
struct message {
    std::string text;
    int field;
    int kind;
    friend bool operator==(const message& a, const message& b)
    {
        return std::tie(a.text, a.field, a.kind) == std::tie(b.text, b.field, b.kind);
    }
};

// Lets gtest print a message when a comparison fails.
void PrintTo(const message& m, std::ostream* os)
{
    *os << "{" << m.text << ", " << m.field << ", " << m.kind << "}";
}

std::vector<message> messages_of(const validator& v)
{
    std::vector<message> out;
    for (const validator_message& m : v.messages)
        out.push_back({m.text, m.field, static_cast<int>(m.kind)});
    return out;
}

// A root whose panel 2 sits on the bus as a module of the given type, with two regulators (the
// first with its cascade flag), and channels enabled, disabled and hand-assigned.
std::unique_ptr<zelta7> checked_root(std::uint32_t modif, std::uint8_t modpo)
{
    // The module sits at bus address 43. Messages name this panel by its index plus one, as in
    // "panel 3".
    auto root = std::make_unique<zelta7>();
    module& m = root->modules.make_module(modif, false);
    m.address = 43;
    root->panels[2].set_version(panel_test::panel_version(modif, 1, modpo));
    for (int i = 0; i < 2; ++i) {
        regulator r;
        r.enabled = true;
        r.casc = i == 0;
        root->regulators().push_back(r);
    }
    // DI1.1 is enabled and DI1.2 stays disabled; AO1.1 is enabled and hand-assigned while AO1.2
    // stays disabled.
    root->chans.find_channel(cnumber(0, 0))->enabled = true;
    auto* ao = static_cast<analog_output*>(root->chans.find_channel(cnumber(120, 0)));
    ao->enabled = true;
    ao->is_hand = true;
    // DO1.1 is a PWM and DO1.2 a RIM output; DO1.6 is a plain enabled one and DO1.3 is
    // hand-assigned.
    auto* pwm = static_cast<discrete_output*>(root->chans.find_channel(cnumber(80, 0)));
    pwm->enabled = true;
    pwm->type = out_type_definition::pwm;
    auto* rim = static_cast<discrete_output*>(root->chans.find_channel(cnumber(80, 1)));
    rim->enabled = true;
    rim->type = out_type_definition::rim;
    root->chans.find_channel(cnumber(80, 5))->enabled = true;
    auto* hand = static_cast<discrete_output*>(root->chans.find_channel(cnumber(80, 2)));
    hand->enabled = true;
    hand->is_hand = true;
    return root;
}


// ---- bar screen records --------------------------------------------------------------------

TEST(bar_screen_record, caption_orientation_and_slot_words)
{
    // A slot word is the code times 16 plus the index plus 1, and 0 for an empty slot: cnumber(0,
    // 0) gives 1 and cnumber(40, 0) gives 40 × 16 + 1 = 641. horz12 is stored as 2 in byte 19.
    bar_screen s;
    s.set_caption("Pumps");
    s.orientation = bar_orientation_definition::horz12;
    s.items[0] = cnumber(0, 0);
    s.items[1] = cnumber(40, 0);
    bytes record(44, 0);
    encode_bar_screen(s, record.data(), nullptr);
    bytes expected = blank_caption("Pumps");
    expected.resize(44, 0);
    expected[19] = 2;
    put_word(expected, 20, 1);
    put_word(expected, 22, 641);
    EXPECT_TRUE(record == expected) << test::hex(record);

    bar_screen back;
    decode_bar_screen(back, record.data());
    EXPECT_EQ(back.caption, "Pumps");
    EXPECT_EQ(back.orientation.value(), bar_orientation_definition::horz12);
    EXPECT_EQ(back.items[0], cnumber(0, 0));
    EXPECT_EQ(back.items[1], cnumber(40, 0));
    // The zero words of the other slots decode as empty references.
    for (std::size_t k = 2; k < 12; ++k)
        EXPECT_TRUE(back.items[k].is_empty()) << k;

    // Too long a caption is cut to the field.
    s.set_caption("Supply pumps of the north line");
    // The 30-character caption keeps only its first 19 characters, "Supply pumps of the".
    encode_bar_screen(s, record.data(), nullptr);
    EXPECT_TRUE(bytes(record.begin(), record.begin() + 19) == blank_caption("Supply pumps of the"));
    decode_bar_screen(back, record.data());
    EXPECT_EQ(back.caption, "Supply pumps of the");
}

TEST(bar_screen_record, orientation_bits_read_back)
{
    // Only the low two bits count: 0xFE ends in 10 and gives horz12, 0xFD ends in 01 and gives
    // vert8, and 3 falls back to vert6.
    const std::vector<std::pair<std::uint8_t, std::uint32_t>> cases = {
        {0, bar_orientation_definition::vert6}, {1, bar_orientation_definition::vert8},
        {2, bar_orientation_definition::horz12}, {3, bar_orientation_definition::vert6},
        {0xFE, bar_orientation_definition::horz12}, {0xFD, bar_orientation_definition::vert8}};
    for (const auto& c : cases) {
        bytes record(44, 0);
        record[19] = c.first;
        bar_screen s;
        // Starting from vert8 shows that every case overwrites the orientation.
        s.orientation = bar_orientation_definition::vert8;
        decode_bar_screen(s, record.data());
        EXPECT_EQ(s.orientation.value(), c.second) << int(c.first);
    }
}

TEST(bar_screen_record, a_cascaded_regulator_takes_the_next_bar)
{
    zelta7 root;
    for (int i = 0; i < 2; ++i) {
        regulator r;
        r.casc = i == 0;
        root.regulators().push_back(r);
    }
    const cnumber cascaded(cnumber::regulator_code, 0);
    const cnumber plain(cnumber::regulator_code, 1);
    const cnumber missing(cnumber::regulator_code, 7);
    const cnumber channel(40, 3);
    // Each row puts one regulator in a slot among channels and says whether the word after it must
    // be 0.
    struct row {
        std::size_t slot;
        cnumber regulator;
        bool next_left_out;
    };
    // A cascaded regulator in slot 3 zeroes slot 4 and a plain one does not; regulator 7, which
    // does not exist, is treated like a cascaded one; in slot 11 there is no next word to zero.
    for (const row& c : {row{3, cascaded, true}, row{3, plain, false}, row{3, missing, true}, row{11, cascaded, false},
                         row{0, cascaded, true}}) {
        bar_screen s;
        for (cnumber& item : s.items)
            item = channel;
        s.items[c.slot] = c.regulator;
        bytes record(44, 0);
        encode_bar_screen(s, record.data(), &root);
        for (std::size_t k = 0; k < 12; ++k) {
            // The word of slot k sits at 20 + 2k, low byte first; the regulator's own slot keeps
            // its flat index plus 1.
            const std::uint32_t word = record[20 + 2 * k] | (record[21 + 2 * k] << 8);
            std::uint32_t expected = static_cast<std::uint32_t>(s.items[k].flat_index() + 1);
            if (k == c.slot + 1 && c.next_left_out)
                expected = 0;
            EXPECT_EQ(word, expected) << "slot " << c.slot << " regulator " << c.regulator.index << " word " << k;
        }
    }
    // Without a root no regulator is found: each one takes the next bar.
    bar_screen s;
    // The plain regulator in slot 4 zeroes slot 5, bytes 30 and 31.
    s.items[4] = plain;
    s.items[5] = channel;
    bytes record(44, 0);
    encode_bar_screen(s, record.data(), nullptr);
    EXPECT_EQ(record[30] | record[31], 0);
}

// ---- info screen records -------------------------------------------------------------------

TEST(info_screen_record, caption_kind_and_every_cell)
{
    info_screen s;
    s.set_caption("Boiler");
    s.kind = info_screen_kind_definition::large;
    // Every cell word follows the rule of the bar slots: cell 45 holds cnumber(5, 13) and is
    // written as 5 × 16 + 13 + 1 = 94.
    for (std::uint32_t i = 0; i < 48; ++i)
        s.items[i] = cnumber(i % 40, i % 16);
    s.items[7] = cnumber();
    s.items[47] = cnumber(40, 0);
    bytes record(116, 0);
    encode_info_screen(s, record.data());
    bytes expected = blank_caption("Boiler");
    expected.resize(116, 0);
    // Kind large is stored as 1 in byte 19.
    expected[19] = 1;
    // Cells the large layout does not show are in the record all the same.
    for (std::uint32_t i = 0; i < 48; ++i)
        put_word(expected, 20 + 2 * i, i == 7 ? 0 : i == 47 ? 641 : (i % 40) * 16 + i % 16 + 1);
    EXPECT_TRUE(record == expected) << test::hex(record);

    info_screen back;
    decode_info_screen(back, record.data());
    EXPECT_EQ(back.caption, "Boiler");
    EXPECT_EQ(back.kind.value(), info_screen_kind_definition::large);
    // compare on the decoded screen finds no difference in kind or cells.
    EXPECT_TRUE(back.compare(nullptr, s));

    // Only bit 0 of the kind byte counts.
    record[19] = 0xFE;
    // Byte 0xFE has bit 0 clear and gives normal; 0x03 has it set and gives large.
    decode_info_screen(back, record.data());
    EXPECT_EQ(back.kind.value(), info_screen_kind_definition::normal);
    record[19] = 0x03;
    decode_info_screen(back, record.data());
    EXPECT_EQ(back.kind.value(), info_screen_kind_definition::large);
    s.kind = info_screen_kind_definition::normal;
    encode_info_screen(s, record.data());
    EXPECT_EQ(record[19], 0);
}

TEST(info_screen_record, cell_words_decode_whole_words_only)
{
    // The words 0, 1 and 0x0281 = 641 decode to empty, cnumber(0, 0) and cnumber(40, 0); the lone
    // 0xFF is half a word and is skipped, so 3 is returned and cells[3] keeps its old value.
    const bytes words = {0, 0, 1, 0, 0x81, 0x02, 0xFF};
    cnumber cells[4] = {cnumber(1, 1), cnumber(1, 1), cnumber(1, 1), cnumber(1, 1)};
    EXPECT_EQ(decode_cell_refs(words.data(), words.data() + words.size(), cells), 3u);
    EXPECT_TRUE(cells[0].is_empty());
    EXPECT_EQ(cells[1], cnumber(0, 0));
    EXPECT_EQ(cells[2], cnumber(40, 0));
    EXPECT_EQ(cells[3], cnumber(1, 1));
    // A single byte is no whole word, so nothing is decoded.
    EXPECT_EQ(decode_cell_refs(words.data(), words.data() + 1, cells), 0u);
}

// ---- project file ---------------------------------------------------------------------------

TEST(bar_info_file, orientation_and_kind_by_key)
{
    // Orientation and kind are saved as key text, not numbers, and come back through XML
    // unchanged.
    panel_screens screens;
    bar_screen bar;
    bar.orientation = bar_orientation_definition::vert8;
    bar.items[11] = cnumber(cnumber::regulator_code, 3);
    screens.bars().push_back(bar);
    info_screen info;
    info.kind = info_screen_kind_definition::large;
    info.items[47] = cnumber(120, 7);
    screens.infos().push_back(info);
    s11n::storage node;
    screens.save(node);
    const s11n::storage& saved_bar = node.get_child("bars").get_child("bar");
    EXPECT_EQ(saved_bar.get_child("orientation").value(), "vert8");
    EXPECT_EQ(node.get_child("infos").get_child("info").get_child("kind").value(), "large");

    panel_screens back;
    back.load(test::through_xml(node));
    EXPECT_TRUE(back.compare(nullptr, screens, nullptr));
    EXPECT_EQ(back.bars().at(0).orientation.value(), bar_orientation_definition::vert8);
    EXPECT_EQ(back.infos().at(0).kind.value(), info_screen_kind_definition::large);
    EXPECT_EQ(back.infos().at(0).items[47], cnumber(120, 7));

    // Keys load in any letter case; without the node the value stays; a text that is no key
    // fails the screen's load.
    const struct {
        const char* group;
        const char* screen;
        const char* key;
        const char* text;
        std::uint32_t value;
        bool fails;
    } cases[] = {
        {"bars", "bar", "orientation", "HORZ12", bar_orientation_definition::horz12, false},
        {"bars", "bar", "colour", "horz12", bar_orientation_definition::vert6, false},
        {"bars", "bar", "orientation", "horz", 0, true},
        {"infos", "info", "kind", "Large", info_screen_kind_definition::large, false},
        {"infos", "info", "kind", "24", 0, true},
    };
    // A bar group without an orientation node keeps the default vert6, the uppercase and
    // mixed-case keys load, and "horz" or the number "24" throw load_error.
    for (const auto& c : cases) {
        s11n::storage group;
        group.name() = c.group;
        s11n::storage& screen = group.add_child(c.screen);
        screen.put("caption", "Loaded");
        screen.put(c.key, c.text);
        panel_screens target;
        // Both groups are loaded through the unit interface, so one loop serves bars and infos.
        unit& g = std::string(c.group) == "bars" ? static_cast<unit&>(target.bars()) : target.infos();
        if (c.fails) {
            EXPECT_THROW(g.load(group), unit::load_error) << c.text;
            continue;
        }
        g.load(group);
        const std::uint32_t value = std::string(c.group) == "bars" ? target.bars().at(0).orientation.value()
                                                                   : target.infos().at(0).kind.value();
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// ---- comparison -----------------------------------------------------------------------------

TEST(bar_info_compare, names_each_field)
{
    // b differs in orientation, slot 0 and slot 11, reported as Item 1 and Item 12; its caption
    // differs too but compare ignores captions.
    bar_screen a;
    bar_screen b;
    b.orientation = bar_orientation_definition::vert8;
    b.items[0] = cnumber(0, 1);
    b.items[11] = cnumber(cnumber::regulator_code, 0);
    b.set_caption("Not compared");
    validator bars;
    EXPECT_FALSE(a.compare(&bars, b));
    EXPECT_EQ(test::texts_of(bars), (std::vector<std::string> {"Orientation", "Item 1", "Item 12"}));
    // Messages point at the screen compare was called on.
    EXPECT_EQ(bars.messages.front().object, &a);

    info_screen c;
    info_screen d;
    d.kind = info_screen_kind_definition::large;
    // Cells 9 and 47 are reported as r2 c2 and r8 c6, which fits eight rows per column: 9 is
    // column 2 row 2 and 47 is column 6 row 8.
    d.items[9] = cnumber(0, 0);
    d.items[47] = cnumber(40, 0);
    validator infos;
    EXPECT_FALSE(c.compare(&infos, d));
    EXPECT_EQ(test::texts_of(infos), (std::vector<std::string> {"Kind", "Item r2 c2", "Item r8 c6"}));
    d = c;
    d.set_caption("Other");
    // compare ignores the caption while operator== does not.
    EXPECT_TRUE(c.compare(nullptr, d));
    EXPECT_FALSE(c == d);
}

// ---- validation -----------------------------------------------------------------------------

TEST(bar_screen_validation, every_slot_check_in_order)
{
    auto root = checked_root(device_code::panel_1553, 66);
    bar_screens& bars = root->panels[2].screens.bars();
    bars.push_back(bar_screen());
    bar_screen& s = bars.at(0);
    // Messages follow slot order with the slot as field; slot 0 and slot 2 pass without a message.
    s.items[0] = cnumber(0, 0);                          // enabled: nothing
    s.items[1] = cnumber(0, 1);                          // disabled
    s.items[2] = cnumber(cnumber::regulator_code, 1);    // exists
    s.items[3] = cnumber(120, 0);                        // hand-assigned output
    s.items[4] = cnumber(0, 16);                         // no such channel
    s.items[5] = cnumber(cnumber::regulator_code, 9);    // no such regulator
    s.items[6] = cnumber(120, 1);                        // disabled, not hand-assigned
    validator v(root.get());
    bars.validate(v);
    const std::string disabled_di = root->chans.find_channel(cnumber(0, 1))->display_name();
    const std::string disabled_ao = root->chans.find_channel(cnumber(120, 1))->display_name();
    // The hand-assigned message has kind 1 and field -1, unlike the per-slot messages of kind 0.
    EXPECT_EQ(messages_of(v), (std::vector<message> {
                                  {" " + disabled_di + " is disabled", 1, 0},
                                  {"Bar screen in panel 3 version 1.01 can't have hand assigned chan AO1.1", -1, 1},
                                  {" DI1.17 is invalid", 4, 0},
                                  {" Regulator 10 not found", 5, 0},
                                  {" " + disabled_ao + " is disabled", 6, 0},
                              }));
    for (const validator_message& m : v.messages)
        EXPECT_EQ(m.object, &s);

    // From software version 67 a hand-assigned output may be shown.
    root->panels[2].set_version(panel_test::panel_version(device_code::panel_1553, 1, 67));
    // From software 67 the hand-assigned message goes and four remain.
    validator later(root.get());
    bars.validate(later);
    EXPECT_EQ(later.size(), 4u);

    // Nothing in any slot.
    s = bar_screen();
    // An empty screen gets one message at field 0.
    validator empty(root.get());
    bars.validate(empty);
    EXPECT_EQ(messages_of(empty), (std::vector<message> {{"No any channels", 0, 0}}));
}

TEST(bar_screen_validation, a_1585_panel_shows_no_regulators)
{
    auto root = checked_root(device_code::panel_1585, 70);
    bar_screens& bars = root->panels[2].screens.bars();
    bars.push_back(bar_screen());
    // A 1585 panel rejects any regulator slot with one kind-1 message naming the type; the missing
    // regulator 9 gets no not-found message.
    bars.at(0).items[2] = cnumber(cnumber::regulator_code, 9);
    validator v(root.get());
    bars.validate(v);
    const std::string type = module_modif(device_code::panel_1585).caption();
    EXPECT_EQ(messages_of(v),
              (std::vector<message> {{"Bar screen in panel modification " + type + " can't have controls", 2, 1}}));
}

TEST(info_screen_validation, every_cell_check_in_order)
{
    auto root = checked_root(device_code::panel_1553, 66);
    info_screens& infos = root->panels[2].screens.infos();
    infos.push_back(info_screen());
    info_screen& s = infos.at(0);
    // PWM and RIM outputs are both refused; the plain DO1.6 passes, as do DI1.1 in cell 47 and the
    // regulator in cell 13.
    s.items[0] = cnumber(80, 0);                         // PWM
    s.items[1] = cnumber(80, 1);                         // RIM
    s.items[5] = cnumber(80, 5);                         // signal: nothing
    s.items[9] = cnumber(80, 2);                         // hand-assigned discrete output
    s.items[10] = cnumber(120, 0);                       // hand-assigned analog output
    s.items[12] = cnumber(0, 16);                        // no such channel
    s.items[13] = cnumber(cnumber::regulator_code, 0);   // no channel at all: no message
    s.items[47] = cnumber(0, 0);
    validator v(root.get());
    infos.validate(v);
    EXPECT_EQ(messages_of(v), (std::vector<message> {
                                  {"Channel DO1.1 can't be PWM or RIM", 0, 1},
                                  {"Channel DO1.2 can't be PWM or RIM", 1, 1},
                                  {"Info screen in panel 3 version 1.01 can't have hand assigned chan DO1.3", -1, 1},
                                  {"Info screen in panel 3 version 1.01 can't have hand assigned chan AO1.1", -1, 1},
                                  {" DI1.17 is invalid", 12, 0},
                              }));

    // From software 67 the two hand-assigned messages go and three remain.
    root->panels[2].set_version(panel_test::panel_version(device_code::panel_1553, 1, 67));
    validator later(root.get());
    infos.validate(later);
    EXPECT_EQ(later.size(), 3u);

    s = info_screen();
    // A regulator alone still counts as no element, so the empty-screen message appears.
    s.items[3] = cnumber(cnumber::regulator_code, 0);
    validator empty(root.get());
    infos.validate(empty);
    EXPECT_EQ(messages_of(empty), (std::vector<message> {{"No any elements", 0, 0}}));
}

} // namespace bar_info_test
