// A panel written, read and verified on the recording protocol for every type and version
// whose layout differs: the whole exchange in order, a clean verification of a fresh write, a
// changed byte reported by its field, and a failure at every kind of step.
#include "panel_test_support.h"

#include "common/validator.h"
#include "support/validator_texts.h"
#include "zelta7/process/stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace panel_test;

namespace {

// Panel index used by every test here, both in root->panels and in the per-panel settings arrays.
constexpr std::size_t position = 1;

// Regulator record size by type and version: a 1601 from 76 is 116, below 68 it is 72, 68 and 69
// give 76, and the rest give 92; for example, 1553 at 67 gives 72 and at 70 gives 92.
std::uint32_t regulator_record_size(const panel& p)
{
    if (is_1601(p) && p.ver.modpo >= 76)
        return 116;
    if (p.ver.modpo < 68)
        return 72;
    return p.ver.modpo < 70 ? 76 : 92;
}

// The channel groups' records: per kind its base, and the stride of one group.
void channel_groups(trace& t, const panel& p, bool write)
{
    // Each of the four kinds has 40 groups, with one memory call of stride bytes per group; from
    // version 68 kinds 1 and 3 widen from 480 to 544. For example, group 3 of kind 0 starts at
    // image_address(2168) + 3 * 544 = +1632.
    const bool wide = p.ver.modpo >= 68;
    const std::uint32_t bases[4] = {2168, 23928, 45688, 54888};
    const std::uint32_t strides[4] = {544, wide ? 544u : 480u, 230, wide ? 544u : 480u};
    for (int k = 0; k < 4; ++k)
        for (std::uint32_t g = 0; g < 40; ++g) {
            const std::uint32_t at = p.image_address(bases[k]) + g * strides[k];
            write ? t.write(at, strides[k]) : t.read(at, strides[k]);
        }
}

// Records the module list's own write on a separate protocol, so its calls can be spliced into the
// expected panel write after command_d1 1.
std::vector<std::string> module_list_trace(zelta7& root)
{
    recording_protocol m(&root);
    root.modules.write(m);
    return trace_of(m);
}

// The order of a panel write, as the panel image lays it down.
// device_trends: the trends in use that the panel holds before the write.
std::vector<std::string> expected_write(const panel& p, zelta7& root, std::uint32_t device_trends, bool clear_trends,
                                        bool clear_stat)
{
    const std::uint32_t header = p.image_address(2048);
    trace t;
    t.call("read_id");
    // Below version 69 the byte at header + 3, the device_trends trend records and the stat block
    // are read before command_d1 1.
    if (p.ver.modpo < 69) {
        // The masks read what the panel holds before anything is written.
        t.read(header + 3, 1);
        t.read(p.image_address(76648), device_trends * 32);
        t.read(stat_address(p), 288);
    }
    t.call("command_d1 1");
    t.append(module_list_trace(root));
    // The header is 88 bytes before version 71 and 108 from it; from 71 a block at the absolute
    // address 1408, not taken through image_address, follows, sized 136 for a CPU of modif 801 and
    // 48 otherwise.
    t.write(header, p.ver.modpo < 71 ? 88 : 108);
    if (p.ver.modpo >= 71)
        t.write(1408, root.cpu.ver.modif.value() == 801 ? 136 : 48);
    // Byte header + 3 is read first and only then written.
    t.read(header + 3, 1);
    t.write(header + 3, 1);
    // One 32-byte record per counted trend, laid down in order.
    for (std::uint32_t i = 0; i < p.trends.get_count(); ++i)
        t.write(p.image_address(76648) + 32 * i, 32);
    t.write(stat_address(p), 288);
    // Trend, bar, info and state screens: their count bytes only.
    t.write(header + 7, 1);
    t.write(header + 8, 1);
    t.write(header + 9, 1);
    t.write(header + 10, 1);
    empty_schemes(t, p, true);
    users_block(t, p, true);
    channel_groups(t, p, true);
    // The write lays down whole areas of fixed size: 1520 bytes is 80 stage records of 19 bytes,
    // and 5100 is 255 captions of 20 bytes. A read sizes the same areas by what root holds.
    t.write(regulator_address(p), 100 * regulator_record_size(p));
    t.write(p.image_address(78952), 1520);
    t.write(caption_address(p), 5100);
    if (p.ver.modpo < 71)
        t.write(p.image_address(258704), 4);
    // The clear calls come last, just before command_d1 0 closes the write.
    if (clear_trends)
        t.call("clear_trends");
    if (clear_stat)
        t.call("clear_stat");
    t.call("command_d1 0");
    return t.lines;
}

// A read starts with the full header and then takes each area sized by the counts in root:
// regulators, stages and program tasks.
std::vector<std::string> expected_read(const panel& p, const zelta7& root)
{
    const std::uint32_t header = p.image_address(2048);
    trace t;
    t.call("read_id");
    t.read(header, p.ver.modpo < 71 ? 88 : 108);
    t.read(header + 3, 1);
    t.read(p.image_address(76648), p.trends.get_count() * 32);
    t.read(stat_address(p), 288);
    t.read(header + 7, 1);
    t.read(header + 8, 1);
    t.read(header + 9, 1);
    t.read(header + 10, 1);
    empty_schemes(t, p, false);
    users_block(t, p, false);
    channel_groups(t, p, false);
    t.read(regulator_address(p), static_cast<std::uint32_t>(root.regs.size()) * regulator_record_size(p));
    t.read(p.image_address(78952), static_cast<std::uint32_t>(root.stages.size()) * 19);
    t.read(caption_address(p), static_cast<std::uint32_t>(root.prog_tasks().size()) * 20);
    return t.lines;
}

// A verification reads the identifier twice and takes the channel groups, regulators and stages
// before the trend area; it also walks the empty schemes twice.
std::vector<std::string> expected_verify(const panel& p, const zelta7& root)
{
    const std::uint32_t header = p.image_address(2048);
    trace t;
    t.call("read_id");
    t.call("read_id");
    t.read(header, p.ver.modpo < 71 ? 88 : 108);
    channel_groups(t, p, false);
    t.read(regulator_address(p), static_cast<std::uint32_t>(root.regs.size()) * regulator_record_size(p));
    t.read(p.image_address(78952), static_cast<std::uint32_t>(root.stages.size()) * 19);
    t.read(header + 3, 1);
    t.read(p.image_address(76648), p.trends.get_count() * 32);
    t.read(stat_address(p), 288);
    t.read(header + 7, 1);
    t.read(header + 8, 1);
    t.read(header + 9, 1);
    t.read(header + 10, 1);
    empty_schemes(t, p, false);
    empty_schemes(t, p, false);
    users_block(t, p, false);
    return t.lines;
}

// Gives an empty text when there is no message, so the text streamed after an EXPECT is never the
// front of an empty list.
std::string first_text(const validator& v)
{
    return v.empty() ? std::string() : v.messages.front().text;
}

class panel_device : public ::testing::TestWithParam<device_case> {};

} // namespace

TEST_P(panel_device, write_read_verify)
{
    auto root = configured_root(GetParam(), position);
    panel& p = root->panels[position];

    // The mode protocol also records the mode pair in force at each address, so the modes can be
    // checked along with the trace.
    mode_recording_protocol proto(p.ver.pack(), root.get());
    p.write(proto);
    // The first write finds 24 trends on the device; only layouts below 69 expect the clear calls.
    EXPECT_EQ(trace_of(proto), expected_write(p, *root, 24, p.ver.modpo < 69, p.ver.modpo < 69));
    EXPECT_EQ(proto.root, root.get());
    // Modes for the device type from the header on, and the defaults afterwards.
    const int mode = is_1601(p) ? 1 : 0;
    // The mode records are searched for the header's address; from there to the end each must be
    // (1, 1) for a 1601 and (0, 0) otherwise.
    const auto header = std::find_if(proto.modes.begin(), proto.modes.end(),
                                     [&](const auto& m) { return m.first == p.image_address(2048); });
    ASSERT_NE(header, proto.modes.end());
    for (auto it = header; it != proto.modes.end(); ++it)
        EXPECT_EQ(it->second, std::make_pair(mode, mode)) << it->first;
    // After the write, the global text mode and colour order must be back at 1 and 0.
    EXPECT_EQ(panel_text_mode, 1);
    EXPECT_EQ(panel_color_order, 0);

    // A fresh write verifies clean.
    recording_protocol verifier(p.ver.pack(), root.get());
    // The verifier starts from the bytes the write left behind.
    verifier.memory = proto.memory;
    validator clean(root.get());
    p.verify(clean, verifier);
    EXPECT_EQ(test::texts_of(clean), std::vector<std::string>());
    EXPECT_EQ(trace_of(verifier), expected_verify(p, *root));
    EXPECT_EQ(verifier.root, root.get());

    // Read into a configuration whose panel and panel records are new.
    zelta7 other(*root);
    // The new panel keeps only the version, so the read has to bring back everything else from the
    // image.
    other.panels[position] = panel();
    other.panels[position].set_version(p.ver);
    // The interface's number is not in the image.
    other.panels[position].config.net_settings.addr = p.config.net_settings.addr;
    // Per-panel records of regulators, the first stage and two channels are cleared, so the checks
    // below prove that the read restores them.
    for (regulator& r : other.regs)
        r.panel.panel_enabled[position] = false;
    other.stages.at(0).psettings[position] = stage_panel_settings();
    other.chans.find_channel(cnumber(40, 2))->psettings.items[position] = panel_settings();
    other.chans.find_channel(cnumber(80, 1))->psettings.items[position] = panel_settings();
    recording_protocol reader(p.ver.pack(), &other);
    reader.memory = proto.memory;
    panel& back = other.panels[position];
    back.read(reader);
    EXPECT_EQ(trace_of(reader), expected_read(back, other));
    validator differences(root.get());
    EXPECT_TRUE(p.compare(&differences, back)) << first_text(differences);
    EXPECT_EQ(back.trends[3].caption, "Pressure");
    EXPECT_EQ(other.regs.at(0).panel.panel_enabled[position], true);
    const stage_panel_settings& s = other.stages.at(0).psettings[position];
    EXPECT_TRUE(s.enabled && s.pause_enabled && s.confirm && !s.arch);
    EXPECT_EQ(s.caption(), "Heating");
    const panel_settings& ai = other.chans.find_channel(cnumber(40, 2))->psettings.items[position];
    // The channel settings read back must pass check against the settings in the original root.
    EXPECT_TRUE(ai.check(nullptr, root->chans.find_channel(cnumber(40, 2))->psettings.items[position], nullptr));
    EXPECT_EQ(other.chans.find_channel(cnumber(80, 1))->psettings.items[position].screen, "MSCH3");

    // A second write over an unchanged panel clears nothing.
    if (p.ver.modpo < 69) {
        // Over unchanged memory the device now holds as many trends as are counted, and the
        // expected trace has no clear calls.
        recording_protocol again(p.ver.pack(), root.get());
        again.memory = proto.memory;
        p.write(again);
        EXPECT_EQ(trace_of(again), expected_write(p, *root, p.trends.get_count(), false, false));
    }
}

TEST_P(panel_device, a_changed_byte_reports_its_field)
{
    auto root = configured_root(GetParam(), position);
    panel& p = root->panels[position];
    recording_protocol proto(p.ver.pack(), root.get());
    p.write(proto);

    const std::uint32_t header = p.image_address(2048);
    // Kind 1 starts at image_address(23928); index 2 is the third record, with records of 68 bytes
    // from version 68 and 60 before, so at version 70 it is +136.
    const std::uint32_t ai_record = p.image_address(23928) + 2 * (p.ver.modpo >= 68 ? 68 : 60);
    // Byte 18 is the last byte of the first 19-byte stage record.
    const std::uint32_t stage_flags = p.image_address(78952) + 18;
    struct change {
        std::uint32_t address;
        std::uint8_t xor_mask;
        std::string text;
    };
    const std::vector<change> changes = {
        {header + 0, 0x01, "Addr"},
        {header + 11, 0x01, "Shift start"},
        {header + 13, 0x01, "Reg setup"},
        {p.image_address(76648) + 3 * 32 + 2, 0x01, "Chan"},
        {stat_address(p) + 4 + 2, 0x07, "Type"},
        {ai_record, 0x01, "Caption"},
        {regulator_address(p) + 21, 0x10, "Active"},
        {stage_flags, 0x04, "Is start"},
    };
    for (const change& c : changes) {
        recording_protocol changed(p.ver.pack(), root.get());
        changed.memory = proto.memory;
        // Each case flips the masked bits of one byte in its own copy of the written memory, so
        // only one field differs per verification.
        changed.memory[c.address] = static_cast<std::uint8_t>(changed.memory[c.address] ^ c.xor_mask);
        validator report(root.get());
        p.verify(report, changed);
        const auto texts = test::texts_of(report);
        ASSERT_FALSE(texts.empty()) << c.text;
        // The first message must name the field that owns the changed byte.
        EXPECT_NE(texts.front().find(c.text), std::string::npos) << texts.front();
        EXPECT_EQ(changed.root, root.get());
    }
    // The stage's confirmation is the panel's own.
    recording_protocol confirm(p.ver.pack(), root.get());
    confirm.memory = proto.memory;
    // Flipping bit 0x10 of the same flags byte must give no message at all.
    confirm.memory[stage_flags] = static_cast<std::uint8_t>(confirm.memory[stage_flags] ^ 0x10);
    validator none(root.get());
    p.verify(none, confirm);
    EXPECT_EQ(test::texts_of(none), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(types_and_versions, panel_device, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<device_case>& info) { return case_name(info.param); });

namespace {

// Makes the call at line k of a trace fail.
void fail_at(recording_protocol& p, const std::vector<std::string>& lines, std::size_t k)
{
    // Memory calls are chosen by how many calls of the same name come before line k, so the
    // failure hits that call by its position; any other call is chosen by its whole line.
    const std::string& line = lines[k];
    const auto count = [&](const char* name) {
        // rfind(name, 0) == 0 is a prefix test.
        return static_cast<int>(std::count_if(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(k),
                                              [&](const std::string& l) { return l.rfind(name, 0) == 0; }));
    };
    if (line.rfind("write_memory", 0) == 0)
        p.fail_write_at = count("write_memory");
    else if (line.rfind("read_memory", 0) == 0)
        p.fail_read_at = count("read_memory");
    else
        p.fail_at = line;
}

// The first line of each kind of step: a failure there stands for the whole step.
std::vector<std::size_t> step_starts(const std::vector<std::string>& lines)
{
    // The step kind joins the first and last words of a line, so consecutive channel-group writes
    // of 544 bytes form one step, and a 230-byte write starts a new one.
    std::vector<std::size_t> out;
    std::string previous;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        // Memory calls of one step share their size; a new size or call starts another step.
        const std::string kind = l.substr(0, l.find(' ')) + l.substr(l.rfind(' ') + 1);
        if (kind != previous)
            out.push_back(i);
        previous = kind;
    }
    return out;
}

class panel_failure : public ::testing::TestWithParam<device_case> {};

// Calls of the recording protocol, by name only.
std::vector<std::string> call_names(const std::vector<std::string>& lines, std::size_t n)
{
    // Memory calls are cut to their name, and other calls are kept whole, to match the form
    // compared against proto.calls, for the first n lines only.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& l = lines[i];
        const bool memory = l.rfind("write_memory", 0) == 0 || l.rfind("read_memory", 0) == 0;
        out.push_back(memory ? l.substr(0, l.find(' ')) : l);
    }
    return out;
}

// After a failure, the protocol's root and both global display settings must be back where they
// were.
void expect_restored(const recording_protocol& p, zelta7* root)
{
    EXPECT_EQ(p.root, root);
    EXPECT_EQ(panel_text_mode, 1);
    EXPECT_EQ(panel_color_order, 0);
}

} // namespace

TEST_P(panel_failure, a_failure_at_each_step_stops_there)
{
    auto root = configured_root(GetParam(), position);
    panel& p = root->panels[position];
    recording_protocol written(p.ver.pack(), root.get());
    p.write(written);
    const std::vector<std::string> write_lines = trace_of(written);
    // For each step start the write must throw, must have made exactly the calls up to and
    // including line k, and must have restored the state.
    for (std::size_t k : step_starts(write_lines)) {
        recording_protocol proto(p.ver.pack(), root.get());
        fail_at(proto, write_lines, k);
        EXPECT_ANY_THROW(p.write(proto)) << write_lines[k];
        EXPECT_EQ(proto.calls, call_names(write_lines, k + 1)) << write_lines[k];
        expect_restored(proto, root.get());
        // Unless the failure is at the closing command itself, no 0 may be recorded in d1.
        if (write_lines[k] != "command_d1 0") {
            EXPECT_EQ(std::count(proto.d1.begin(), proto.d1.end(), 0), 0) << write_lines[k];
        }
    }

    recording_protocol verified(p.ver.pack(), root.get());
    verified.memory = written.memory;
    validator clean(root.get());
    p.verify(clean, verified);
    const std::vector<std::string> verify_lines = trace_of(verified);
    // Verification failures start from the written memory, so each call up to k behaves as in the
    // clean run.
    for (std::size_t k : step_starts(verify_lines)) {
        recording_protocol proto(p.ver.pack(), root.get());
        proto.memory = written.memory;
        fail_at(proto, verify_lines, k);
        validator report(root.get());
        EXPECT_ANY_THROW(p.verify(report, proto)) << verify_lines[k];
        EXPECT_EQ(proto.calls, call_names(verify_lines, k + 1)) << verify_lines[k];
        expect_restored(proto, root.get());
    }

    zelta7 other(*root);
    recording_protocol read(p.ver.pack(), &other);
    read.memory = written.memory;
    other.panels[position].read(read);
    const std::vector<std::string> read_lines = trace_of(read);
    for (std::size_t k : step_starts(read_lines)) {
        // Each read failure reads into its own copy of root, and the restored root pointer is
        // checked against that copy.
        zelta7 target(*root);
        recording_protocol proto(p.ver.pack(), &target);
        proto.memory = written.memory;
        fail_at(proto, read_lines, k);
        EXPECT_ANY_THROW(target.panels[position].read(proto)) << read_lines[k];
        EXPECT_EQ(proto.calls, call_names(read_lines, k + 1)) << read_lines[k];
        expect_restored(proto, &target);
    }
}

// Three cases: the 1553 at 67 and 71 on either side of the early version limits, and a 1601 of
// modif 2 at 80.
INSTANTIATE_TEST_SUITE_P(old_and_new_layouts, panel_failure,
                         ::testing::Values(device_case {1553, 1, 67}, device_case {1553, 1, 71},
                                           device_case {1601, 2, 80}),
                         [](const ::testing::TestParamInfo<device_case>& info) { return case_name(info.param); });
