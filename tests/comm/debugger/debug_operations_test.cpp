// The debugger's device operations: debug point entries byte for byte, and run control,
// the poll and the watch reads against the simulator over TCP and a socat pty.
#include "comm/debugger/debug_operations.h"
#include "comm/debugger/debug_session.h"
#include "comm/zelbus.h"
#include "support/zsim_support.h"
#include "zelta7/debugger/debug_data.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/text/program_text_writer.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;
using test::wire;
using operand = dbg_cond_operand_type_definition;
using cmp = dbg_cond_operator_definition;

// Renders n bytes as lowercase hex, two digits per byte with the high nibble first, so the byte
// 0x8d becomes "8d"; the tests compare encoded entries against such strings and send regulator
// records to the simulator in this form.
std::string plain_hex(const std::uint8_t* p, std::size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

block named(std::uint32_t code, const std::string& name)
{
    block b(code);
    b.name = name;
    return b;
}

// The image the debugger looks blocks up in, made by hand: start record, two blocks of
// subprogram 0 ("Heater", "Pump"), a block of the generated part, END.
struct crafted_image {
    // Replaces the shared packed_blocks() list, so any test that builds it needs this object
    // alive. The lookups then see Heater at index 1, Pump at 2, Gen at 3, and a list size of 5,
    // which the tests use as a position past the image.
    crafted_image()
    {
        auto& list = packed_blocks();
        list.clear();
        list.emplace_back(program_impl::start_block(), -1, 0xFFFFFFFF);
        list.emplace_back(named(1, "Heater"), 0, -1);
        list.emplace_back(named(1, "Pump"), 0, -1);
        list.emplace_back(named(1, "Gen"), -1, -1);
        list.emplace_back(program_impl::end_block(), -1, 0xFFFFFFFF);
    }
    // The list is global, so clearing it here keeps the crafted blocks from reaching the next
    // test.
    ~crafted_image() { packed_blocks().clear(); }
};

dbg_condition cond(std::uint32_t op, std::uint32_t ltype, const std::string& left, std::uint32_t rtype,
                   const std::string& right)
{
    dbg_condition c;
    c.op = op;
    c.ltype = ltype;
    c.left = left;
    c.rtype = rtype;
    c.right = right;
    return c;
}

// One expected encoding: bytes is the whole entry as plain_hex text, 12 bytes in three groups of
// four.
struct entry_case {
    const char* what;
    dbg_condition c;
    std::uint32_t snum;
    const char* bytes;
};

} // namespace

// Within these cases the first byte follows the operator (equal 00, not_equal 01, less 02, greater
// 04). The second group is a little-endian reference, such as Pump's image index 2 or 5 for an
// unknown block, which is the size of the crafted list. The third group is the value: 2.5 as a
// float is 0x40200000, sent as "00002040"; 3725 is 0x0e8d, sent as "8d0e0000"; 16384 + 4196 =
// 24580 = 0x6004, sent as "04600000".
TEST(debug_point_entry, bytes_by_kind)
{
    crafted_image image;
    const entry_case cases[] = {
        {"discrete channel state, 16384 sent as 24580", cond(cmp::equal, operand::chan, "DI1.3", operand::state, "16384"), 0,
         "00040000" "02000000" "04600000"},
        {"analog channel value as a single", cond(cmp::greater, operand::chan, "AI1.1", operand::value, "2.5"), 0,
         "04020000" "00002800" "00002040"},
        {"analog channel state keeps 16384", cond(cmp::equal, operand::chan, "AI1.1", operand::state, "16384"), 0,
         "00040000" "00002800" "00400000"},
        {"discrete output state, 16384 sent as 24580", cond(cmp::not_equal, operand::chan, "DO1.1", operand::state, "16384"), 0,
         "01040000" "00005000" "04600000"},
        {"stage number and state less one", cond(cmp::equal, operand::cycle_stage, "3", operand::value, "1"), 0,
         "00050000" "03000000" "00000000"},
        {"time in seconds, no reference", cond(cmp::greater, operand::time, "", operand::value, "3725"), 0,
         "04060000" "00000000" "8d0e0000"},
        {"block of the point's subprogram", cond(cmp::less, operand::block, "Pump", operand::value, "-1"), 0,
         "02010000" "02000000" "000080bf"},
        {"block state", cond(cmp::equal, operand::block, "Heater", operand::state, "130"), 0,
         "00030000" "01000000" "82000000"},
        {"unknown block: the block count", cond(cmp::equal, operand::block, "Nowhere", operand::value, "0"), 0,
         "00010000" "05000000" "00000000"},
        {"a block of another subprogram is unknown", cond(cmp::equal, operand::block, "Pump", operand::value, "0"), 1,
         "00010000" "05000000" "00000000"},
        {"invalid channel", cond(cmp::equal, operand::chan, "DI41.1", operand::value, "1"), 0,
         "00020000" "ffffffff" "0000803f"},
        {"channel index beyond its group", cond(cmp::equal, operand::chan, "DI1.17", operand::value, "1"), 0,
         "00020000" "ffffffff" "0000803f"},
    };
    // Each entry is compared as a whole hex string, and the case text is shown on failure.
    for (const entry_case& c : cases) {
        const comm::debug_entry e = comm::debug_point_entry(c.c, c.snum);
        EXPECT_EQ(c.bytes, plain_hex(e.data(), e.size())) << c.what;
    }
}

// The numeric texts are parsed with boost::lexical_cast, so a comma decimal, a word or an empty
// value throws instead of encoding a number.
TEST(debug_point_entry, texts_that_are_no_numbers_are_refused)
{
    crafted_image image;
    EXPECT_THROW(comm::debug_point_entry(cond(cmp::equal, operand::chan, "AI1.1", operand::value, "2,5x"), 0),
                 boost::bad_lexical_cast);
    EXPECT_THROW(comm::debug_point_entry(cond(cmp::equal, operand::chan, "DI1.1", operand::state, "high"), 0),
                 boost::bad_lexical_cast);
    EXPECT_THROW(comm::debug_point_entry(cond(cmp::equal, operand::cycle_stage, "three", operand::value, "1"), 0),
                 boost::bad_lexical_cast);
    EXPECT_THROW(comm::debug_point_entry(cond(cmp::equal, operand::time, "", operand::value, ""), 0),
                 boost::bad_lexical_cast);
}

// block_number searches by subprogram and name and returns the image index, or -1 when nothing
// matches. Subprogram -1 finds the generated Gen. The same name under subprogram 1 is not found,
// and neither is an empty name.
TEST(debug_point_entry, block_lookups)
{
    crafted_image image;
    EXPECT_EQ(2, comm::block_number(0, "Pump"));
    EXPECT_EQ(-1, comm::block_number(1, "Pump"));
    EXPECT_EQ(3, comm::block_number(-1, "Gen"));
    EXPECT_EQ(-1, comm::block_number(0, ""));
    // break_point_block finds the block by the point's hash. With snum changed to 1, the same hash
    // no longer matches, so the subprogram takes part in the match.
    break_point p(0, 0, packed_blocks()[2].hash, "", "Pump");
    EXPECT_EQ(2, comm::break_point_block(p));
    p.snum = 1;
    EXPECT_EQ(-1, comm::break_point_block(p));
}

namespace {

// Runs each device test once over TCP and once over a serial line made of a pty pair.
class debugger_device : public ::testing::TestWithParam<wire> {
protected:
    void SetUp() override
    {
        // Only the serial wire needs the pty. The simulator gets its device end, or an empty
        // string for TCP, and connect_zelbus receives a null pty in that case.
        if (GetParam() == wire::serial)
            pty_ = std::make_unique<test::pty_pair>();
        sim_ = std::make_unique<test::zsim_process>(std::vector<std::string> {}, pty_ ? pty_->device_end() : std::string());
        z_ = test::connect_zelbus(GetParam(), *sim_, pty_.get());
        // The link reaches the program and the debug data through this pointer. write_points and
        // read_watches take only the link, yet act on data(), which is root_.debug.
        z_->root = &root_;
        // Subprograms 0 and 1 exist: their blocks are the user's.
        while (root_.prog.size() < 2)
            root_.prog.push_back(subprogram());
    }
    // The poll test fills packed_blocks() without crafted_image, so the list is cleared here as
    // well.
    void TearDown() override { packed_blocks().clear(); }

    test::zsim_process& sim() { return *sim_; }
    comm::zelbus& z() { return *z_; }
    debug_data& data() { return root_.debug; }

    // Members are destroyed in reverse order, so the link goes first, then the simulator and the
    // pty, and root_ outlives the pointer the link holds to it.
    zelta7 root_;
    std::unique_ptr<test::pty_pair> pty_;
    std::unique_ptr<test::zsim_process> sim_;
    std::unique_ptr<comm::zelbus> z_;
};

std::string name_of(const ::testing::TestParamInfo<wire>& info) { return info.param == wire::tcp ? "tcp" : "serial"; }

// "running=R position=P ..." of the control channel.
std::string debug_state(test::zsim_process& sim)
{
    // Cuts the reply at " steps", so comparisons ignore everything from the step counter on. If
    // that word is missing, find returns npos and the whole reply is kept.
    const std::string s = sim.control("debug");
    return s.substr(0, s.find(" steps"));
}

} // namespace

// "stop 1 1" puts the simulator at position 1 and running. Pause clears running but keeps the
// position, and a step moves the position to 2 while the local state reads running.
TEST_P(debugger_device, run_pause_step_clear)
{
    crafted_image image;
    sim().control("stop 1 1");
    comm::debug_run(data(), z());
    EXPECT_EQ(debug_data::running, data().run_state);
    EXPECT_EQ("running=1 position=1", debug_state(sim()));

    comm::debug_pause(data(), z());
    EXPECT_EQ(debug_data::not_running, data().run_state);
    EXPECT_EQ(5u, sim().count(0xB7));
    EXPECT_EQ("running=0 position=1", debug_state(sim()));

    comm::debug_step(data(), z());
    EXPECT_EQ(debug_data::running, data().run_state);
    EXPECT_EQ("running=0 position=2", debug_state(sim()));

    // The point stands at Pump's hash, so the simulator stores it as point2, image index 2. It
    // carries the same 12 condition bytes as the analog case of bytes_by_kind.
    break_point p(0, 0, packed_blocks()[2].hash, "", "Pump");
    p.join = dbg_operator(dbg_operator_definition::op_and);
    p.add_condition(cond(cmp::greater, operand::chan, "AI1.1", operand::value, "2.5"));
    comm::write_point(z(), p);
    EXPECT_NE(std::string::npos, sim().control("debug").find("point2=0101" "04020000" "00002800" "00002040"));
    // A point that stands at no image block is not sent.
    comm::write_point(z(), break_point(0, 7, 1234, "", "x"));
    EXPECT_EQ(1u, sim().count(0xB4));
    // Conditions that cannot be built send nothing.
    p.conds[0].right = "much";
    // The conditions are built before anything is sent: the throw leaves the 0xB4 count at 1.
    EXPECT_THROW(comm::write_debug_points(z(), 2, p), boost::bad_lexical_cast);
    EXPECT_EQ(1u, sim().count(0xB4));
    // No condition: id, count 0 and the join alone.
    comm::write_debug_points(z(), 3, break_point());
    EXPECT_EQ("b400030000", sim().control("last"));

    comm::debug_clear_points(z());
    EXPECT_NE(std::string::npos, sim().control("debug").find("points=0"));
}

// Points go out only when the target is the emulator: nothing for the device target, then one 0xB4
// frame per break point.
TEST_P(debugger_device, write_points_only_for_the_emulator)
{
    crafted_image image;
    data().break_points.push_back(break_point(0, 0, packed_blocks()[1].hash, "", "Heater"));
    data().break_points.push_back(break_point(0, 0, packed_blocks()[2].hash, "", "Pump"));
    data().target = debug_data::target_device;
    comm::write_points(z());
    EXPECT_EQ(0u, sim().count(0xB4));
    data().target = debug_data::target_emulator;
    comm::write_points(z());
    EXPECT_EQ(2u, sim().count(0xB4));
    EXPECT_NE(std::string::npos, sim().control("debug").find("points=2 point1=0000 point2=0000"));
}

// The poll over the pass-over rules: each position either stops with the block as the stop
// point or steps on.
TEST_P(debugger_device, poll_passes_over_what_no_line_shows)
{
    // Only subprogram 0 is kept, so the "Lost" block of subprogram 1 lies beyond the program.
    while (root_.prog.size() > 1)
        root_.prog.remove(root_.prog.size() - 1);
    // The list is rebuilt so that image index i is rules[i], and "stop i 0" halts the simulator at
    // exactly that rule's block.
    auto& list = packed_blocks();
    list.clear();
    // Two fillers of 32 value arguments: a 7 followed by 3s, and a 0 followed by 2s. not_filler
    // copies the second and turns argument 5 into 1.0, which mixes the numbers.
    block filler(0);
    for (int i = 0; i < 32; ++i)
        filler.add_value_arg(i == 0 ? 7.0f : 3.0f);
    block filler_and(1);
    for (int i = 0; i < 32; ++i)
        filler_and.add_value_arg(i == 0 ? 0.0f : 2.0f);
    block not_filler = filler_and;
    not_filler.args[5] = block_arg(1.0f);
    block inline_arg(1);
    inline_arg.name = inline_formula_arg_name("Calc", 0);
    struct rule {
        const char* what;
        packed_block b;
        bool passed;
    } rules[] = {
        {"service RETURN", packed_block(block(106), -1, 0xFFFFFFFF), true},
        {"service GOTO", packed_block(block(100), -1, 0xFFFFFFFF), true},
        {"user GOTO keeps its hash", packed_block(named(100, "Jump"), 0, -1), false},
        {"filler of threes", packed_block(filler, -1, -1), true},
        {"filler of twos", packed_block(filler_and, -1, -1), true},
        {"mixed numbers are no filler", packed_block(not_filler, -1, -1), false},
        {"inline formula argument", packed_block(inline_arg, 0, -1), true},
        {"NONE outside subprograms", packed_block(block(0), -1, 5), true},
        {"subprogram beyond the program", packed_block(named(1, "Lost"), 1, -1), true},
        {"generated block", packed_block(named(1, "Gen"), -1, -1), false},
        {"user block", packed_block(named(1, "Heater"), 0, -1), false},
    };
    for (const rule& r : rules)
        list.push_back(r.b);
    // A passed position costs exactly one 0xB2 step frame and leaves the state running with an
    // empty stop point. Any other position stops with a stop point made of the block's subprogram,
    // hash and title.
    for (std::size_t i = 0; i < sizeof rules / sizeof rules[0]; ++i) {
        sim().control("stop " + std::to_string(i) + " 0");
        const unsigned long steps = sim().count(0xB2);
        EXPECT_TRUE(comm::debug_poll(data(), z())) << rules[i].what;
        EXPECT_EQ(rules[i].passed ? 1u : 0u, sim().count(0xB2) - steps) << rules[i].what;
        if (rules[i].passed) {
            EXPECT_EQ(debug_data::running, data().run_state) << rules[i].what;
            EXPECT_EQ(break_point(), data().stop_point) << rules[i].what;
        } else {
            EXPECT_EQ(debug_data::stopped, data().run_state) << rules[i].what;
            EXPECT_EQ(break_point(0, static_cast<std::uint32_t>(list[i].subprogram), list[i].hash, "", list[i].body.title(false)),
                      data().stop_point)
                << rules[i].what;
        }
    }
    // A running program changes nothing.
    data().run_state = debug_data::running;
    sim().control("stop 9 1");
    EXPECT_TRUE(comm::debug_poll(data(), z()));
    EXPECT_EQ(debug_data::running, data().run_state);
    // A stop beyond the image: another program.
    sim().control("stop " + std::to_string(list.size()) + " 0");
    EXPECT_FALSE(comm::debug_poll(data(), z()));
    EXPECT_EQ(debug_data::stopped, data().run_state);
}

TEST_P(debugger_device, watches_of_every_kind)
{
    crafted_image image;
    // Two REF blocks: one designates AI2.3, the other has a reference as its element type.
    block ref(110);
    ref.name = "Ref";
    ref.add_value_arg(2.0f);
    ref.add_value_arg(2.0f);
    ref.add_value_arg(3.0f);
    block bad_ref(110);
    bad_ref.name = "BadRef";
    bad_ref.add_ref_arg(cnumber::parse("AI1.1"));
    bad_ref.add_value_arg(2.0f);
    bad_ref.add_value_arg(3.0f);
    packed_blocks().emplace_back(ref, 0, -1);    // 5
    packed_blocks().emplace_back(bad_ref, 0, -1); // 6
    block main_a(1);
    main_a.name = "M1";
    main_a.set_aux_text("x = a + b");
    block main_b = main_a;
    main_b.name = "M2";
    // M1 and M2 share their aux text, so a kind 4 watch on that text matches both, and the cases
    // expect M2's values (2, status 130).
    packed_blocks().emplace_back(main_a, -1, -1); // 7
    packed_blocks().emplace_back(main_b, -1, -1); // 8
    // Exactly one table with three values. AI1.2 is named "Temp", so the identifier watch reads
    // AI1.2.
    while (!root_.tables.empty())
        root_.tables.remove(0);
    root_.tables.push_back(table());
    root_.tables.at(0).set_count(3);
    root_.prog.set_prog_id(cnumber::parse("AI1.2"), "Temp");

    // Channel group 40 index 0 is what AI1.1 reads (2.5, status 16), and group 41 index 2 is what
    // the Ref block's 2,2,3 points at (12.25).
    sim().control("channel 40 0 2.5 16");
    sim().control("channel 40 1 -4 0");
    sim().control("channel 41 2 12.25 0");
    sim().control("block 2 7.5 1");
    // Ref's own value 99 is set but never shown: its watch expects the channel's 12.25.
    sim().control("block 5 99 1");
    sim().control("block 7 1 1");
    sim().control("block 8 2 130");
    // Table 0, index 0 is set, yet the watch "1" reads it, so table value numbers count from 1 and
    // "0" reads nothing.
    sim().control("table 0 0 1078530011"); // pi
    // Regulator record 2 of group 1: valve (field 1) 0.75, field 13 (offset 46) the byte 9.
    {
        bytes record(52, 0);
        const float valve = 0.75f;
        std::memcpy(&record[4], &valve, 4);
        record[46] = 9;
        // The byte offset is 5*52 + 2*52 = 260 + 104 = 364. The valve float sits at bytes 4 to 7,
        // and byte 46 holds 9.
        sim().control("regulators " + std::to_string(5 * 52 + 2 * 52) + " " + plain_hex(record.data(), record.size()));
    }

    // In these cases type_s is kind times 1000 plus the object number: 3001 is kind 3 of
    // subprogram 1, and 5040 is kind 5 of service table 40.
    auto make = [](std::int32_t type_s, const std::string& str_f, std::int32_t str_s = 0) {
        watch w;
        w.type_s = type_s;
        w.str_f = str_f;
        w.str_s = str_s;
        return w;
    };
    struct watch_case {
        const char* what;
        watch w;
        bool read;
        float value;
        std::int32_t status;
    } cases[] = {
        {"channel reference", make(0, "AI1.1"), true, 2.5f, 16},
        {"channel identifier", make(3000, "Temp"), true, -4.0f, 0},
        {"regulator reference 7: group 1, record 2, valve", make(0, "REG8"), true, 0.75f, -1},
        {"kind 1, regulator 7, field 13: same record", make(1007, "grp", 13), true, 9.0f, -1},
        {"kind 1, regulator 7, field 1", make(1007, "Valve", 1), true, 0.75f, -1},
        {"kind 1, an unknown field keeps the value", make(1007, "x", 16), true, watch::not_read_value, -1},
        {"kind 3 block of subprogram 0", make(3000, "Pump"), true, 7.5f, 1},
        {"kind 3 block of another subprogram", make(3001, "Pump"), false, watch::not_read_value, -1},
        {"kind 3 REF block shows its channel", make(3000, "Ref"), true, 12.25f, 1},
        {"kind 3 REF with a reference type: sentinel", make(3000, "BadRef"), true, comm::ref_block_sentinel(), 0},
        {"kind 4 keeps the last match", make(4000, "x = a + b"), true, 2.0f, 130},
        {"kind 2 value 1 of table 0", make(2000, "1"), true, 3.14159274f, -1},
        {"kind 2 value 0 reads nothing", make(2000, "0"), false, watch::not_read_value, -1},
        {"kind 2 beyond the table's values", make(2000, "4"), false, watch::not_read_value, -1},
        {"kind 2 beyond the tables", make(2001, "1"), false, watch::not_read_value, -1},
        {"kind 2 text that is no number", make(2000, "one"), false, watch::not_read_value, -1},
        {"kind 5 service table 40, value 256", make(5040, "256"), true, 1.0f, -1},
        {"kind 5 beyond 256 values", make(5040, "257"), false, watch::not_read_value, -1},
        {"kind 5 beyond the service tables", make(5041, "1"), false, watch::not_read_value, -1},
        {"kind 5 object above 255 is never sent", make(5300, "1"), false, watch::not_read_value, -1},
        {"unknown kind", make(9000, "x"), false, watch::not_read_value, -1},
        {"empty object", make(3000, ""), false, watch::not_read_value, -1},
    };
    // Index 255 of service table 40 holds the bits of 1.0f, read by the watch "256". This is
    // consistent with numbering from 1 and with "257" failing.
    sim().control("table 40 255 1065353216");
    for (watch_case& c : cases) {
        // The frame count before the read shows that a watch that cannot be read sends nothing.
        const unsigned long before = sim().count();
        comm::read_watch(z(), c.w);
        EXPECT_EQ(c.read, c.w.is_readed) << c.what;
        EXPECT_EQ(c.value, c.w.value) << c.what;
        EXPECT_EQ(c.status, c.w.status) << c.what;
        if (!c.read) {
            EXPECT_EQ(before, sim().count()) << c.what << ": nothing is sent";
        }
    }
    // The regulator reference and the kind-1 watch read the same record group.
    sim().control("clear");
    comm::read_watch(z(), cases[2].w);
    EXPECT_EQ("f201", sim().control("last"));
    comm::read_watch(z(), cases[3].w);
    EXPECT_EQ("f201", sim().control("last"));

    // read_watches clears is_readed first and reads in list order.
    data().watches.clear();
    data().watches.push_back(make(0, "AI1.1"));
    data().watches.push_back(make(3000, "Nowhere"));
    data().watches[1].is_readed = true;
    // "Nowhere" names no block, so its watch ends unread even though it was marked read before.
    comm::read_watches(data(), z());
    EXPECT_TRUE(data().watches[0].is_readed);
    EXPECT_FALSE(data().watches[1].is_readed);
}

TEST_P(debugger_device, refused_hand_values_are_retried_then_fail)
{
    // The simulator refuses the first three 0x12 frames, so four are sent before the value is
    // taken. The read-back then returns 1.0 for the written true.
    sim().control("fault refuse 3 12");
    z().write_hand_value(80, 3, true);
    EXPECT_EQ(4u, sim().count(0x12));
    const auto taken = z().read_channel_value(80, 3);
    EXPECT_EQ(1.0f, taken.value);
    EXPECT_EQ(0, taken.status);
    // With every 0x14 frame refused, the write throws cmd_res_writing after exactly zelbus::tries
    // attempts.
    sim().control("fault refuse always 14");
    EXPECT_THROW(z().write_analog_hand_value(120, 1, 2.5f), protocol::cmd_res_writing);
    EXPECT_EQ(static_cast<unsigned long>(comm::zelbus::tries), sim().count(0x14));
}

// name_of gives the two instances the suffixes tcp and serial.
INSTANTIATE_TEST_SUITE_P(wires, debugger_device, ::testing::Values(wire::tcp, wire::serial), name_of);

namespace {

// A session on a device (target 2) whose link is a fresh zelbus link to the simulator.
class device_session : public ::testing::Test {
protected:
    // One subprogram, the device as target and a single watch on AI1.1, so that each watch read is
    // one known request.
    void SetUp() override
    {
        sim_ = std::make_unique<test::zsim_process>();
        root_.prog.push_back(subprogram());
        root_.debug.target = debug_data::target_device;
        watch w;
        w.str_f = "AI1.1";
        root_.debug.watches.clear();
        root_.debug.watches.push_back(w);
    }
    void TearDown() override { packed_blocks().clear(); }

    // Each call of the factory makes a new TCP link to the same simulator and points it at the
    // root the session passes in.
    std::unique_ptr<debug_session> make_session()
    {
        return std::make_unique<debug_session>(root_, [this](zelta7& root) {
            auto z = test::connect_zelbus(wire::tcp, *sim_, nullptr, 1, test::silence_patience);
            z->root = &root;
            return z;
        });
    }

    test::zsim_process& sim() { return *sim_; }

    zelta7 root_;
    std::unique_ptr<test::zsim_process> sim_;
};

} // namespace

// With the program running, watches are read only on ticks 4 and 8. Stopping at index 2 makes the
// next tick report the stop, read the watches with exactly one 0xB6 frame and end the timer.
TEST_F(device_session, watches_every_fourth_tick_then_the_stop)
{
    crafted_image image;
    auto session = make_session();
    session->start(true);
    EXPECT_EQ(debug_data::running, root_.debug.run_state);
    EXPECT_TRUE(session->ticking());
    for (int tick = 1; tick <= 8; ++tick) {
        const debug_session::tick_result r = session->tick();
        EXPECT_FALSE(r.ended);
        EXPECT_FALSE(r.stopped);
        EXPECT_EQ(tick % 4 == 0, r.watches_read) << tick;
        EXPECT_EQ(0, session->fault_counter());
    }
    // The program stands at Pump: the timer stops and the watches are read once more.
    sim().control("stop 2 0");
    const unsigned long reads = sim().count(0xB6);
    const debug_session::tick_result r = session->tick();
    EXPECT_TRUE(r.stopped);
    EXPECT_TRUE(r.watches_read);
    EXPECT_FALSE(session->ticking());
    EXPECT_EQ(1u, sim().count(0xB6) - reads);
    EXPECT_EQ("Pump", root_.debug.stop_point.bname);
    EXPECT_EQ(debug_data::stopped, root_.debug.run_state);

    // end sets run_state and target back to 0, while the simulator still reports running=1.
    session->end();
    EXPECT_EQ(0u, root_.debug.run_state);
    EXPECT_EQ(0u, root_.debug.target);
    EXPECT_NE(std::string::npos, sim().control("debug").find("running=1"));
}

TEST_F(device_session, another_program_ends_debugging)
{
    crafted_image image;
    auto session = make_session();
    session->start(true);
    // A stop at the list size lies past the image, so the first tick ends debugging with the
    // message and resets the target and run state.
    sim().control("stop " + std::to_string(packed_blocks().size()) + " 0");
    const debug_session::tick_result r = session->tick();
    EXPECT_TRUE(r.ended);
    EXPECT_EQ("There are changes in device. You have to start debug again.", r.message);
    EXPECT_EQ(0u, root_.debug.target);
    EXPECT_EQ(0u, root_.debug.run_state);
}

TEST_F(device_session, three_silent_ticks_end_debugging)
{
    crafted_image image;
    auto session = make_session();
    session->start(true);
    // Each silent tick raises the fault counter. The third ends debugging and sets the counter
    // back to 0.
    sim().control("fault silence always");
    EXPECT_FALSE(session->tick().ended);
    EXPECT_EQ(1, session->fault_counter());
    EXPECT_FALSE(session->tick().ended);
    const debug_session::tick_result r = session->tick();
    EXPECT_TRUE(r.ended);
    EXPECT_EQ("Timeout. Device disconnected. Debug stopped.", r.message);
    EXPECT_EQ(0, session->fault_counter());
    EXPECT_EQ(0u, root_.debug.target);
}
