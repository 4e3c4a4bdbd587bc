/*
 * Checks the module version record: records built from a type code, their text, how the packed
 * letter is shifted per type and version, the six-byte device form in both directions, and the
 * check of a configured record against a device reply. Records are built with make or from a type
 * code through module_modif, and compared field by field with expect_same. Device replies come
 * from the id_protocol test double: it serves its id bytes, counts read_id_calls and throws at the
 * step named in fail_at. Each check_ver failure is its own exception type, and the tests also read
 * the error log and a save/load round trip through s11n storage.
 */
#include "zelta7/devices/version.h"

#include "comm/protocol.h"
#include "common/s11n.h"
#include "support/exceptions_log.h"

#include "support/device_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace {

using bytes = std::vector<std::uint8_t>;

// Builds a record from a type code, then overwrites every field the device form carries, so a test
// can set letters a type code would never default to.
version make(std::uint32_t code, std::uint8_t verpo, char letter, std::uint8_t first = 'q', std::uint8_t spare = 0)
{
    // The type code sets the default verpo and modpo; the assignments below then replace them,
    // leaving only modif taken from the code.
    version v { module_modif(code) };
    v.verpo = verpo;
    v.modpo = std::uint8_t(letter);
    v.first_byte = first;
    v.spare = spare;
    return v;
}

// Compares all five fields, so a read or load that changes any byte it should keep is caught.
void expect_same(const version& a, const version& b)
{
    EXPECT_EQ(a.first_byte, b.first_byte);
    EXPECT_EQ(a.verpo, b.verpo);
    EXPECT_EQ(a.modpo, b.modpo);
    EXPECT_EQ(a.spare, b.spare);
    EXPECT_EQ(a.modif.value(), b.modif.value());
}

using test::read_log;

} // namespace

// The text is verpo, a dot and two digits for the letter's distance from 'A': 1601 defaults to
// verpo 2 and 'P', and 'P' - 'A' = 15 gives "2.15".
TEST(Version, DefaultRecordsByTypeCode)
{
    const struct {
        std::uint32_t code;
        std::uint8_t verpo;
        char modpo;
        std::uint32_t modif;
        const char* text;
    } cases[] = {
        { 1601, 2, 'P', 1601, "2.15" },
        { 1553, 1, 'L', 1553, "1.11" },
        { 1585, 1, 'L', 1585, "1.11" },
        { 801, 1, 'S', 801, "1.18" },
        { 785, 1, 'S', 785, "1.18" },
        { 273, 1, 'S', 273, "1.18" },
        { 0, 1, 'S', 0, "1.18" },
        { 1600, 1, 'S', 0, "1.18" },
    };
    // 0 and 1600 both fall back to verpo 1 and 'S', and 1600 also reads back as modif 0, so only
    // the listed codes have their own defaults.
    for (const auto& c : cases) {
        const version v { module_modif(c.code) };
        SCOPED_TRACE(c.code);
        EXPECT_EQ(v.first_byte, 'q');
        EXPECT_EQ(v.verpo, c.verpo);
        EXPECT_EQ(v.modpo, c.modpo);
        EXPECT_EQ(v.spare, 0);
        EXPECT_EQ(v.modif.value(), c.modif);
        EXPECT_EQ(v.to_string(), c.text);
    }
    // A record built without a type code has modif 0.
    EXPECT_EQ(version().modif.value(), 0u);
    // The text does not depend on the type's letter offset: 'A' gives "00" and 'Z' gives "25" for
    // 801 as well.
    EXPECT_EQ(make(801, 3, 'A').to_string(), "3.00");
    EXPECT_EQ(make(801, 1, 'Z').to_string(), "1.25");
}

TEST(Version, LetterOffsets)
{
    // The offset depends on both the type code and verpo. 1601 shifts by 8 at verpo 1 and by 15 at
    // verpo 2, and by nothing at other versions. 801 shifts by 17 at any verpo shown, and 785 and
    // 1553 do not shift.
    EXPECT_EQ(version::letter_offset(1601, 1), 8);
    EXPECT_EQ(version::letter_offset(1601, 2), 15);
    EXPECT_EQ(version::letter_offset(1601, 3), 0);
    EXPECT_EQ(version::letter_offset(1601, 0), 0);
    EXPECT_EQ(version::letter_offset(801, 1), 17);
    EXPECT_EQ(version::letter_offset(801, 7), 17);
    EXPECT_EQ(version::letter_offset(785, 1), 0);
    EXPECT_EQ(version::letter_offset(1553, 2), 0);
}

// Packing subtracts the letter offset and reading adds it back. For 801 at verpo 1, 'S' - 17 =
// 'B'. For 1601, 'P' - 15 = 'A' at verpo 2 and 'P' - 8 = 'H' at verpo 1. The second and last bytes
// together stand for the type code, as the table pairs them.
TEST(Version, DeviceFormBothWays)
{
    const struct {
        version record;
        bytes packed;
    } cases[] = {
        { version { module_modif(801) }, { 'q', 0x03, 1, 'B', 0, 0x21 } },
        { version { module_modif(1601) }, { 'q', 0x06, 2, 'A', 0, 0x41 } },
        { make(1601, 1, 'P'), { 'q', 0x06, 1, 'H', 0, 0x41 } },
        { make(1601, 3, 'P'), { 'q', 0x06, 3, 'P', 0, 0x41 } },
        { version { module_modif(785) }, { 'q', 0x03, 1, 'S', 0, 0x11 } },
        { make(1553, 1, 'D', 'x', 0xAB), { 'x', 0x06, 1, 'D', 0xAB, 0x11 } },
        { make(0, 1, 'S'), { 'q', 0x00, 1, 'S', 0, 0x00 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.modif.value());
        // The packed bytes are first_byte, kind, verpo, shifted letter, spare and the type byte,
        // in that order.
        EXPECT_EQ(c.record.pack(), c.packed);
        id_protocol p(c.packed);
        // It starts from another type code, so the comparison shows that read replaces every field
        // rather than keeping the old ones.
        version back { module_modif(273) };
        back.read(p);
        // One read takes exactly one identification request.
        EXPECT_EQ(p.read_id_calls, 1);
        expect_same(back, c.record);
    }
}

// Replies of 0, 5 and 7 bytes all throw, so only a reply of exactly six bytes is accepted.
TEST(Version, ReadingOddReplies)
{
    for (const bytes& reply : { bytes {}, bytes { 'q', 3, 1, 'B', 0 }, bytes { 'q', 3, 1, 'B', 0, 0x21, 0 } }) {
        id_protocol p(reply);
        version v = make(1601, 2, 'P', 'z', 9);
        try {
            v.read(p);
            FAIL() << reply.size();
        } catch (const version::invalid_mod& e) {
            EXPECT_STREQ(e.what(), "Invalid module modification");
        }
        // A failed read leaves the record as it was, the odd first byte 'z' and spare 9 included.
        expect_same(v, make(1601, 2, 'P', 'z', 9));
    }
    // A type code the catalogue lacks reads as 0, without a letter offset.
    id_protocol p({ 'q', 0x06, 2, 'A', 0, 0x40 });
    // Starts from a default record, so modif 0 below comes from the reply and not from the old
    // value.
    version v;
    v.read(p);
    EXPECT_EQ(v.modif.value(), 0u);
    EXPECT_EQ(v.modpo, 'A');
}

namespace {

// One value for each exception type check_ver can throw, plus ok, so an unexpected type shows up
// as a wrong value.
enum class outcome { ok, invalid, unknown, kind, modif, modpo };

// A null message means the check must pass, and its result is then compared with a fresh read of
// the same reply.
struct check_case {
    const char* name;
    version configured;
    bytes reply;
    bool exact;
    outcome expected;
    const char* message;
};

} // namespace

// Failures are checked in order: length, kind, first byte and verpo, type code, letter. With exact
// set, any other letter fails. Without it, only a letter newer than the type's newest known one
// fails. The messages show the letters as packed: 801's 'S' packs to 'B', which shows as 1.01.
TEST(Version, CheckAgainstTheDevice)
{
    const version p801 { module_modif(801) };
    const version p1601 { module_modif(1601) };
    const check_case cases[] = {
        { "same", p801, p801.pack(), true, outcome::ok, nullptr },
        { "same loose", p801, p801.pack(), false, outcome::ok, nullptr },
        { "short reply", p801, { 'q', 3, 1, 'B', 0 }, false, outcome::invalid, "Invalid module modification" },
        { "unknown code", p801, { 'q', 0x06, 1, 'B', 0, 0x40 }, true, outcome::kind,
            "Module type mismatch: expected Processor, actual No module" },
        { "panel for processor", p801, p1601.pack(), false, outcome::kind,
            "Module type mismatch: expected Processor, actual Panel" },
        { "other first byte", p801, { 'r', 0x03, 1, 'B', 0, 0x21 }, true, outcome::unknown,
            "Unknown module modification" },
        { "other verpo", p801, { 'q', 0x03, 2, 'B', 0, 0x21 }, false, outcome::unknown,
            "Unknown module modification" },
        { "other processor", p801, { 'q', 0x03, 1, 'S', 0, 0x11 }, true, outcome::modif,
            "Module type mismatch: expected 321 - Universal processor module 520, "
            "actual 311 - Universal processor module" },
        { "newer letter exact", p801, { 'q', 0x03, 1, 'C', 0, 0x21 }, true, outcome::modpo,
            "Module modpo mismatch: expected 1.01, actual 1.02" },
        { "newer letter loose", p801, { 'q', 0x03, 1, 'C', 0, 0x21 }, false, outcome::modpo,
            "Module modpo mismatch: expected 1.01, actual 1.02" },
        { "older letter exact", p801, { 'q', 0x03, 1, 'A', 0, 0x21 }, true, outcome::modpo,
            "Module modpo mismatch: expected 1.01, actual 1.00" },
        { "older letter loose", p801, { 'q', 0x03, 1, 'A', 0, 0x21 }, false, outcome::ok, nullptr },
        // The loose check measures against the newest letter the program knows, not the
        // configured one.
        { "configured older, device newest", make(801, 1, 'R'), p801.pack(), false, outcome::ok, nullptr },
        { "configured older, device newest, exact", make(801, 1, 'R'), p801.pack(), true, outcome::modpo,
            "Module modpo mismatch: expected 1.00, actual 1.01" },
        { "panel newer loose", p1601, { 'q', 0x06, 2, 'B', 0, 0x41 }, false, outcome::modpo,
            "Module modpo mismatch: expected 2.00, actual 2.01" },
        { "panel 1553 older loose", version { module_modif(1553) }, { 'q', 0x06, 1, 'K', 0, 0x11 }, false,
            outcome::ok, nullptr },
        { "panel 1553 newer loose", version { module_modif(1553) }, { 'q', 0x06, 1, 'M', 0, 0x11 }, false,
            outcome::modpo, "Module modpo mismatch: expected 1.11, actual 1.12" },
    };
    // Each case gets a fresh protocol, so read_id_calls counts only the check itself.
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.name);
        id_protocol p(c.reply);
        const version before = c.configured;
        std::string what;
        outcome got = outcome::ok;
        version result;
        try {
            // check_ver is called on a const record, so it must not change the configured record.
            // It returns the record read from the device.
            result = c.configured.check_ver(p, c.exact);
        } catch (const version::invalid_mod& e) {
            got = outcome::invalid;
            what = e.what();
        } catch (const version::unknown_mod& e) {
            got = outcome::unknown;
            what = e.what();
        } catch (const version::module_type_mismatch& e) {
            got = outcome::kind;
            what = e.what();
        } catch (const version::module_modif_mismatch& e) {
            got = outcome::modif;
            what = e.what();
        } catch (const version::module_modpo_mismatch& e) {
            got = outcome::modpo;
            what = e.what();
        }
        EXPECT_EQ(int(got), int(c.expected));
        // Counted before the re-read below, which adds a second call.
        EXPECT_EQ(p.read_id_calls, 1);
        if (c.message) {
            EXPECT_EQ(what, c.message);
        } else {
            // The double serves the same bytes again, so this read gives what check_ver should
            // have returned.
            version device;
            device.read(p);
            expect_same(result, device);
        }
        // Even a failing check leaves the configured record as it was.
        expect_same(c.configured, before);
    }
}

// Each mismatch exception also carries the two values it compared.
TEST(Version, CheckErrorsCarryTheirData)
{
    id_protocol p({ 'q', 0x03, 1, 'S', 0, 0x11 });
    try {
        // The reply is the packed form of 785, so the type codes differ while the kind byte 0x03
        // matches. The error therefore holds the full codes, 801 and 785.
        version { module_modif(801) }.check_ver(p, true);
        FAIL();
    } catch (const version::module_modif_mismatch& e) {
        EXPECT_EQ(e.expected, 801u);
        EXPECT_EQ(e.actual, 785u);
    }
    // The kind bytes differ here, so the error holds 3 and 6 and not the type codes.
    p.id = version { module_modif(1601) }.pack();
    try {
        version { module_modif(801) }.check_ver(p, true);
        FAIL();
    } catch (const version::module_type_mismatch& e) {
        EXPECT_EQ(e.expected, 3u);
        EXPECT_EQ(e.actual, 6u);
    }
    p.id = { 'q', 0x03, 1, 'D', 0, 0x21 };
    try {
        version { module_modif(801) }.check_ver(p, false);
        FAIL();
    } catch (const version::module_modpo_mismatch& e) {
        // The letters are given as packed: 'B' is 1 and 'D' is 3. 'D' is newer than the newest 801
        // letter, so it fails even without exact.
        EXPECT_EQ(e.expected, 1);
        EXPECT_EQ(e.actual, 3);
    }
    // The returned record is the device's, spare byte included.
    p.id = { 'q', 0x03, 1, 'A', 0x5A, 0x21 };
    // The packed 'A' reads back as 'A' + 17 = 'R', and the older letter passes the loose check.
    const version got = version { module_modif(801) }.check_ver(p, false);
    expect_same(got, make(801, 1, 'R', 'q', 0x5A));
}

// A protocol failure must reach the caller as it is, while a version error is also written to the
// log with its source location.
TEST(Version, ProtocolErrorsPassUnchangedAndVersionErrorsAreLogged)
{
    id_protocol p;
    // With fail_at set to "read_id", the double throws during the identification request.
    p.fail_at = "read_id";
    EXPECT_THROW(version { module_modif(801) }.check_ver(p, true), protocol::receive_error);

    p.fail_at.clear();
    // A three-byte reply fails the length check inside version::read.
    p.id = { 1, 2, 3 };
    EXPECT_THROW(version { module_modif(801) }.check_ver(p, true), version::invalid_mod);
    const std::string log = read_log();
    const std::size_t at = log.rfind("Invalid module modification -- ");
    ASSERT_NE(at, std::string::npos);
    // Keeps only the last logged record up to its line break, so the location check cannot match
    // an older entry.
    const std::string record = log.substr(at, log.find("\r\n", at) - at);
    EXPECT_NE(record.find("version.cpp > version::read > line "), std::string::npos) << record;

    p.id = { 'r', 0x03, 1, 'B', 0, 0x21 };
    EXPECT_THROW(version { module_modif(801) }.check_ver(p, true), version::unknown_mod);
    const std::string log2 = read_log();
    const std::size_t at2 = log2.rfind("Unknown module modification -- ");
    ASSERT_NE(at2, std::string::npos);
    EXPECT_NE(log2.find("version.cpp > version::check_ver > line ", at2), std::string::npos);
}

// modpo is saved as the character's number ('S' is 83), and modif as hex digits: 801 is 0x321 and
// 1601 is 0x641.
TEST(Version, SaveAndLoad)
{
    s11n::storage node;
    version { module_modif(801) }.save(node);
    // get_child would fail if save wrote no "ver" child, so the size check runs on a real node.
    const s11n::storage& ver = node.get_child("ver");
    ASSERT_EQ(ver.size(), 3u);
    auto it = ver.begin();
    EXPECT_EQ(it->name(), "verpo");
    EXPECT_EQ(it->value(), "1");
    ++it;
    EXPECT_EQ(it->name(), "modpo");
    EXPECT_EQ(it->value(), "83");
    ++it;
    EXPECT_EQ(it->name(), "modif");
    EXPECT_EQ(it->value(), "321");

    // first_byte and spare are whatever the record held before.
    s11n::storage panel;
    // Saves 'N' with verpo 2 and loads it over a 273 record. modif becomes 1601, and 'x' and 3
    // remain.
    make(1601, 2, 'N', 'q', 7).save(panel);
    version loaded = make(273, 5, 'C', 'x', 3);
    loaded.load(panel);
    expect_same(loaded, make(1601, 2, 'N', 'x', 3));

    // Absent values keep the preset fields; no "ver" keeps everything.
    s11n::storage only_modif;
    // "641" alone changes modif to 1601 while verpo 1 and 'C' stay as preset.
    only_modif.add_child("ver").put("modif", std::string("641"), true);
    version preset = make(801, 1, 'C');
    preset.load(only_modif);
    expect_same(preset, make(1601, 1, 'C'));
    s11n::storage empty;
    preset.load(empty);
    expect_same(preset, make(1601, 1, 'C'));

    // Numbers keep their low 8 bits.
    s11n::storage wide;
    s11n::storage& w = wide.add_child("ver");
    // 300 mod 256 = 44, and "+68" parses as 68, which is 'D'.
    w.put("verpo", std::string("300"), true);
    w.put("modpo", std::string("+68"), true);
    version narrowed;
    narrowed.load(wide);
    EXPECT_EQ(narrowed.verpo, 44);
    EXPECT_EQ(narrowed.modpo, 'D');

    // A failing value changes nothing, not even the values before it.
    const struct {
        // "640" is 1600, which no type is listed under, and an empty modif also throws
        // out_of_range. A non-numeric verpo throws cast_error instead.
        const char* verpo;
        const char* modif;
        bool cast;
    } bad[] = { { "2", "640", false }, { "abc", "641", true }, { "2", "", false } };
    for (const auto& b : bad) {
        s11n::storage n;
        s11n::storage& bv = n.add_child("ver");
        bv.put("verpo", std::string(b.verpo), true);
        bv.put("modif", std::string(b.modif), true);
        version kept = make(801, 1, 'C', 'q', 4);
        if (b.cast) {
            EXPECT_THROW(kept.load(n), s11n::storage::cast_error);
        } else {
            EXPECT_THROW(kept.load(n), std::out_of_range);
        }
        // verpo stays 1 even where "2" was read before the failing modif, so load applies nothing
        // until every value has parsed.
        expect_same(kept, make(801, 1, 'C', 'q', 4));
    }
}

// Length, kind, first byte, verpo and type code are checked the same way with or without exact.
// Only the letter check depends on the flag.
TEST(Version, IdentityErrorsComeTheSameWithAndWithoutExact)
{
    const version p801 { module_modif(801) };
    const version p1553 { module_modif(1553) };
    const struct {
        version configured;
        bytes reply;
        const char* message;
    } cases[] = {
        { p801, { 'q', 3, 1, 'B', 0, 0x21, 0 }, "Invalid module modification" },
        { p801, { 'q', 0x06, 1, 'B', 0, 0x40 }, "Module type mismatch: expected Processor, actual No module" },
        { p1553, p801.pack(), "Module type mismatch: expected Panel, actual Processor" },
        { p801, { 'r', 0x03, 1, 'B', 0, 0x21 }, "Unknown module modification" },
        { p1553, { 'q', 0x06, 2, 'L', 0, 0x11 }, "Unknown module modification" },
        { p1553, make(1601, 1, 'L').pack(),
            "Module type mismatch: expected 611 - Universal Panel module, actual 641 - Big Panel module" },
        { version { module_modif(785) }, p801.pack(),
            "Module type mismatch: expected 311 - Universal processor module, "
            "actual 321 - Universal processor module 520" },
    };
    for (const auto& c : cases) {
        // Each case runs twice, and the trace names the mode that failed.
        for (const bool exact : { true, false }) {
            SCOPED_TRACE(std::string(c.message) + (exact ? " exact" : " loose"));
            id_protocol p(c.reply);
            try {
                c.configured.check_ver(p, exact);
                ADD_FAILURE() << "passed";
            } catch (const exception& e) {
                EXPECT_EQ(std::string(e.what()), c.message);
            }
        }
    }
}
