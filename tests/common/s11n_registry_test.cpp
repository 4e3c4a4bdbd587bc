/*
 * Tests the registry serializer, which writes a storage tree to a key and reads it back: value
 * names, typed values, subkeys, the key's unnamed value, error texts and how key handles behave
 * inside transactions. Each Registry test runs in a fresh configuration folder from
 * test::temp_registry, so the store's backing file starts empty. reg::write turns each leaf into a
 * dword, qword, string or binary value and each node with children into a subkey. reg::read
 * rebuilds the tree with values first and subkeys after. The helpers type_of and set_raw go
 * straight to platform::registry_store to inspect or plant raw values, and dump renders a tree as
 * compact text for comparison.
 */
#include "common/s11n_registry.h"

#include "common/s11n.h"
#include "common/text_encoding.h"
#include "platform/registry_store.h"

#include "support/temp_registry.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cerrno>
#include <fstream>
#include <stdexcept>

namespace fs = boost::filesystem;
namespace reg = s11n::registry;
using rs = platform::registry_store;
using s11n::storage;

namespace {

// Every test gets a configuration folder of its own.
class Registry : public test::temp_registry {
protected:

    // The type the store holds for a value.
    static std::uint32_t type_of(const std::string& path, const std::u16string& name)
    {
        // split_root resolves a bare path such as "Software\\Test" to the current-user root, and
        // each byte of the rest is widened to one UTF-16 unit, so callers pass ASCII key paths.
        const auto root = reg::split_root(path);
        reg::key k;
        EXPECT_EQ(k.open(root.first, std::u16string(root.second.begin(), root.second.end())), 0);
        rs::key_info info;
        EXPECT_EQ(rs::query_info(k.handle(), info), 0);
        // Values are matched by enumerating every index and comparing names exactly; the
        // enumeration must report the count given by query_info.
        for (std::uint32_t i = 0; i < info.values; ++i) {
            std::u16string n;
            std::uint32_t type = 0;
            std::vector<std::uint8_t> data;
            EXPECT_EQ(rs::enum_value(k.handle(), i, n, type, data), 0);
            if (n == name)
                return type;
        }
        // A name that is not found yields type 0, which the caller then compares with the type it
        // expects.
        return 0;
    }

    static void set_raw(const std::string& path, const std::u16string& name, std::uint32_t type,
        const std::vector<std::uint8_t>& data)
    {
        // The key is created under the current-user root directly, without split_root, so path
        // must be relative to that root; the ASSERTs end this void helper early on failure.
        reg::key k;
        ASSERT_EQ(k.create(rs::hkey_current_user, std::u16string(path.begin(), path.end())), 0);
        ASSERT_EQ(rs::set_value(k.handle(), name, type, data.data(), data.size()), 0);
        ASSERT_EQ(k.close(), 0);
    }

    // name=value, one per child in order; "[...]" around a child's own children.
    static std::string dump(const storage& node)
    {
        // Binary children use '#' instead of '='; a child with children prints its own value
        // (often empty) and then its bracketed children, e.g. "serial=[baud=4;];".
        std::string out;
        for (const storage& c : node) {
            out += c.name() + (c.is_binary() ? "#" : "=") + c.value();
            if (c.size() > 0)
                out += "[" + dump(c) + "]";
            out += ";";
        }
        return out;
    }
};

} // namespace

// Root prefixes are matched case-sensitively and need a trailing backslash: "hklm\\..." and a bare
// "HKLM" stay whole relative names under the current user, while "HKLM\\" gives the local-machine
// root with an empty rest. A leading backslash alone is dropped.
TEST(RegistryPaths, SplitRoot)
{
    struct row {
        const char* path;
        rs::hkey root;
        const char* rest;
    } rows[] = {
        { "HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM", rs::hkey_local_machine, "HARDWARE\\DEVICEMAP\\SERIALCOMM" },
        { "hklm\\HARDWARE\\DEVICEMAP\\SERIALCOMM", rs::hkey_current_user, "hklm\\HARDWARE\\DEVICEMAP\\SERIALCOMM" },
        { "HKCR\\x", rs::hkey_classes_root, "x" },
        { "HKCU\\Software\\x", rs::hkey_current_user, "Software\\x" },
        { "HKU\\x\\y", rs::hkey_users, "x\\y" },
        { "\\Software", rs::hkey_current_user, "Software" },
        { "HKLM", rs::hkey_current_user, "HKLM" },
        { "HKLM\\", rs::hkey_local_machine, "" },
        { "Software\\Nordvik\\zcfg7", rs::hkey_current_user, "Software\\Nordvik\\zcfg7" },
        { "", rs::hkey_current_user, "" },
    };
    for (const row& r : rows) {
        const auto split = reg::split_root(r.path);
        EXPECT_EQ(split.first, r.root) << r.path;
        EXPECT_EQ(split.second, r.rest) << r.path;
    }
    // The other tests nest their keys under this fixed program key.
    EXPECT_EQ(reg::program_key(), "Software\\Nordvik\\zcfg7");
}

// try_dword accepts plain decimal that fits a signed 32-bit int, and try_qword only what fits
// signed 64-bit but not 32-bit, so no row has both true. "4294967295" exceeds the int maximum and
// becomes a qword, and "9223372036854775808" fits neither. A sign and leading zeros are allowed;
// spaces, fractions and a hex prefix are not.
TEST(RegistryPaths, IntegerTexts)
{
    struct row {
        const char* text;
        bool dword;
        bool qword;
    } rows[] = {
        { "5", true, false }, { "007", true, false }, { "+7", true, false }, { "-1", true, false },
        { "2147483647", true, false }, { "-2147483648", true, false }, { "2147483648", false, true },
        { "-2147483649", false, true }, { "4294967295", false, true },
        { "9223372036854775807", false, true }, { "9223372036854775808", false, false },
        { "", false, false }, { " 7", false, false }, { "7 ", false, false }, { "1.5", false, false },
        { "0x10", false, false }, { "text", false, false }, { "-", false, false },
    };
    for (const row& r : rows) {
        int d = 0;
        long long q = 0;
        EXPECT_EQ(reg::try_dword(r.text, d), r.dword) << r.text;
        EXPECT_EQ(reg::try_qword(r.text, q), r.qword) << r.text;
    }
}

// write picks dword when try_dword accepts the text, qword when try_qword does, and a string
// otherwise. Numbers read back in canonical decimal, so "007" and "+7" return as "7", while
// strings, including non-ASCII UTF-8 names and values, come back byte for byte.
TEST_F(Registry, ValuesOfEveryKindComeBackInCanonicalForm)
{
    struct row {
        const char* name;
        const char* written;
        std::uint32_t type;
        const char* read;
    } rows[] = {
        { "a", "5", rs::reg_dword, "5" },
        { "b", "4294967295", rs::reg_qword, "4294967295" },
        { "c", "-1", rs::reg_dword, "-1" },
        { "d", "text", rs::reg_sz, "text" },
        { "e", "", rs::reg_sz, "" },
        { "f", "007", rs::reg_dword, "7" },
        { "g", "+7", rs::reg_dword, "7" },
        { "h", "-2147483648", rs::reg_dword, "-2147483648" },
        { "i", "-2147483649", rs::reg_qword, "-2147483649" },
        { "j", "9223372036854775807", rs::reg_qword, "9223372036854775807" },
        { "k", "9223372036854775808", rs::reg_sz, "9223372036854775808" },
        { "l", "1.5", rs::reg_sz, "1.5" },
        { "m", " 7", rs::reg_sz, " 7" },
        { "n", "\xD0\x9F\xD0\xBE\xD1\x80\xD1\x82 \xF0\x9F\x98\x80", rs::reg_sz,
            "\xD0\x9F\xD0\xBE\xD1\x80\xD1\x82 \xF0\x9F\x98\x80" },
        { "\xD0\x98\xD0\xBC\xD1\x8F", "COM3", rs::reg_sz, "COM3" },
    };
    storage tree;
    for (const row& r : rows)
        tree.put(r.name, std::string(r.written), true);
    reg::write(tree, "Software\\Test");

    storage back;
    reg::read(back, "Software\\Test");
    // The comparison relies on the store listing values in the order they were written.
    ASSERT_EQ(back.size(), std::size(rows));
    auto it = back.begin();
    for (const row& r : rows) {
        EXPECT_EQ(it->name(), r.name);
        EXPECT_EQ(it->value(), r.read) << r.name;
        EXPECT_FALSE(it->is_binary());
        EXPECT_EQ(it->size(), 0u);
        // The name is converted to UTF-16 so that the non-ASCII row matches the store's own name.
        EXPECT_EQ(type_of("Software\\Test", utf8_to_utf16(r.name)), r.type) << r.name;
        ++it;
    }
}

// Binary children stay binary even when their bytes look like digits. An unnamed binary value
// planted afterwards comes back as a child with the empty name, not as the node's own value.
TEST_F(Registry, BinaryValuesKeepTheirBytesAndTheUnnamedOneBecomesAChild)
{
    storage tree;
    const std::vector<std::uint8_t> raw = { 0, 1, 0x7F, 0x80, 0xFF, '5' };
    tree.put_binary("blob", raw, true);
    tree.put_binary("empty", {}, true);
    tree.put_binary("digits", { '4', '2' }, true);
    reg::write(tree, "Software\\Bin");
    // This adds to the key written above; set_raw does not remove what write stored there.
    set_raw("Software\\Bin", u"", rs::reg_binary, { 9, 8 });

    storage back;
    reg::read(back, "Software\\Bin");
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(back.get_binary("blob", bytes));
    EXPECT_EQ(bytes, raw);
    ASSERT_TRUE(back.get_binary("empty", bytes));
    EXPECT_TRUE(bytes.empty());
    ASSERT_TRUE(back.get_binary("digits", bytes));
    EXPECT_EQ(bytes, std::vector<std::uint8_t>({ '4', '2' }));
    EXPECT_EQ(type_of("Software\\Bin", u"digits"), rs::reg_binary);
    for (const storage& c : back)
        EXPECT_TRUE(c.is_binary()) << c.name();
    // Only string-like unnamed values become the node's value; the binary one is reached through
    // the empty name instead.
    ASSERT_TRUE(back.get_binary("", bytes));
    EXPECT_EQ(bytes, std::vector<std::uint8_t>({ 9, 8 }));
    EXPECT_TRUE(back.value().empty());
}

// The node's own value goes to the key's unnamed value and replaces "old" on read. The three texts
// cover dword, qword (4294967296 exceeds 32 bits) and string, and each pass rewrites the same key.
TEST_F(Registry, DefaultValueIsTheNodesOwnValue)
{
    for (const char* value : { "42", "4294967296", "text" }) {
        storage tree;
        tree.set_value(value);
        tree.put("x", std::string("1"), true);
        reg::write(tree, "Software\\Default");
        storage back;
        back.set_value("old");
        reg::read(back, "Software\\Default");
        EXPECT_EQ(back.value(), value);
        // dump lists only children, so the node's own value is not part of this text.
        EXPECT_EQ(dump(back), "x=1;");
    }
}

// Nodes with children become subkeys. read discards the target's existing children ("stale"
// disappears) and lists values before subkeys, so "serial" comes last although it was added first.
TEST_F(Registry, SubKeysReadBackAfterTheValues)
{
    storage tree;
    storage& link = tree.add_child("serial");
    link.put("baud", std::string("4"), true);
    link.put("parity", std::string("0"), true);
    storage& deeper = link.add_child("deeper");
    deeper.put("z", std::string("zz"), true);
    tree.put("type", std::string("1"), true);
    tree.put("port", std::string("COM1"), true);
    reg::write(tree, reg::program_key() + "\\proc_protocol");

    // exists is true for intermediate keys created on the way to deeper ones.
    EXPECT_TRUE(reg::exists(reg::program_key()));
    EXPECT_TRUE(reg::exists(reg::program_key() + "\\proc_protocol\\serial\\deeper"));
    EXPECT_FALSE(reg::exists(reg::program_key() + "\\panel_protocol"));

    storage back;
    back.put("stale", std::string("1"), true);
    reg::read(back, reg::program_key() + "\\proc_protocol");
    EXPECT_EQ(dump(back), "type=1;port=COM1;serial=[baud=4;parity=0;deeper=[z=zz;];];");
    // Rebuilt children are linked to the node being read into.
    EXPECT_EQ(back.get_child("serial").parent(), &back);
}

// The node "both" becomes a subkey, and its own value is stored in that subkey under a value named
// "both". On read that value returns as an ordinary child, while the node's own value stays empty.
TEST_F(Registry, ValueOfANodeWithChildrenBecomesAChildOfItsOwnName)
{
    storage tree;
    storage& both = tree.add_child("both");
    both.set_value("7");
    both.put("inner", std::string("x"), true);
    reg::write(tree, "Software\\Both");

    storage back;
    reg::read(back, "Software\\Both");
    EXPECT_EQ(dump(back), "both=[both=7;inner=x;];");
}

// A second write merges into the key. "B" replaced the value "b" but kept the stored name's case,
// so value names compare case-insensitively, and "a" and "sub", absent from the second tree,
// survive.
TEST_F(Registry, WritingAddsAndReplacesButNeverDeletes)
{
    storage first;
    first.put("a", std::string("1"), true);
    first.put("b", std::string("old"), true);
    first.add_child("sub").put("s", std::string("1"), true);
    reg::write(first, "Software\\Keep");

    storage second;
    second.put("B", std::string("new"), true);
    second.put("c", std::string("3"), true);
    reg::write(second, "Software\\Keep");

    storage back;
    reg::read(back, "Software\\Keep");
    EXPECT_EQ(dump(back), "a=1;b=new;c=3;sub=[s=1;];");
}

// Only string, dword, qword and binary values are read; expand, multi-string and type 0 values are
// skipped. The string ends at its first null character, and a dword shorter than four bytes is
// read from the bytes it has, giving 255.
TEST_F(Registry, OtherValueTypesAreSkipped)
{
    set_raw("Software\\Types", u"expand", rs::reg_expand_sz, { '%', 0, 0, 0 });
    set_raw("Software\\Types", u"multi", rs::reg_multi_sz, { 'a', 0, 0, 0, 0, 0 });
    set_raw("Software\\Types", u"none", 0, {});
    set_raw("Software\\Types", u"sz", rs::reg_sz, { 'o', 0, 'k', 0, 0, 0, 'x', 0, 0, 0 });
    set_raw("Software\\Types", u"short", rs::reg_dword, { 0xFF });
    storage back;
    reg::read(back, "Software\\Types");
    EXPECT_EQ(dump(back), "sz=ok;short=255;");
}

// Failures throw read_error or write_error, whose text is a fixed prefix plus the system's message
// for the error code. A failed read leaves the target node unchanged.
TEST_F(Registry, FailuresRaiseTheRegistryErrorsWithTheSystemsText)
{
    storage node;
    node.put("keep", std::string("1"), true);
    try {
        reg::read(node, "Software\\Missing");
        FAIL();
    } catch (const reg::read_error& e) {
        EXPECT_STREQ(e.what(), "s11n::registry read error: No such file or directory");
    }
    EXPECT_EQ(dump(node), "keep=1;");
    EXPECT_FALSE(reg::exists("Software\\Missing"));
    // The local-machine root is not served by this store, so exists is false there and reading it
    // throws.
    EXPECT_FALSE(reg::exists("HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM"));
    EXPECT_THROW(reg::read(node, "HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM"), reg::read_error);

    try {
        // Writing under the local-machine root is refused with permission denied.
        reg::write(node, "HKLM\\Software\\x");
        FAIL();
    } catch (const reg::write_error& e) {
        EXPECT_STREQ(e.what(), "s11n::registry write error: Permission denied");
    }
    try {
        // An empty path segment between two backslashes is an invalid argument.
        reg::write(node, "Software\\\\x");
        FAIL();
    } catch (const reg::write_error& e) {
        EXPECT_STREQ(e.what(), "s11n::registry write error: Invalid argument");
    }
    // A malformed name would name another key: it is refused, not cut short.
    EXPECT_THROW(reg::write(node, "Software\\a\x80z"), std::runtime_error);
    // Neither the full name nor a name cut at the bad byte was created.
    EXPECT_FALSE(reg::exists("Software\\a\x80z"));
    EXPECT_FALSE(reg::exists("Software\\a"));
}

// A store file that cannot be parsed makes write and read throw, while exists just returns false.
// The message is searched with find because more text may follow the prefix.
TEST_F(Registry, BrokenStoreFileIsAnErrorAndExistsStaysQuiet)
{
    // The store's backing file lies in the per-test folder, so corrupting it affects only this
    // test.
    fs::create_directories(rs::folder());
    {
        std::ofstream out(rs::file().string());
        out << "{ broken";
    }
    EXPECT_FALSE(reg::exists(reg::program_key()));
    storage node;
    node.put("a", std::string("1"), true);
    try {
        reg::write(node, reg::program_key());
        FAIL();
    } catch (const reg::write_error& e) {
        EXPECT_NE(std::string(e.what()).find("s11n::registry write error: The configuration registry database is corrupt"),
            std::string::npos) << e.what();
    }
    EXPECT_THROW(reg::read(node, reg::program_key()), reg::read_error);
}

// Opening an already open key first closes its old handle, so closing that handle again gives
// EBADF. close resets the handle to 0 and may be called again with success.
TEST_F(Registry, KeysCloseAndReopenAndHonourTransactions)
{
    storage tree;
    tree.put("a", std::string("1"), true);
    reg::write(tree, "Software\\T");

    reg::key k;
    ASSERT_EQ(k.open(rs::hkey_current_user, u"Software\\T"), 0);
    const rs::hkey first = k.handle();
    ASSERT_EQ(k.open(rs::hkey_current_user, u"Software"), 0);
    EXPECT_NE(k.handle(), first);
    EXPECT_EQ(rs::close_key(first), EBADF);
    EXPECT_EQ(k.close(), 0);
    EXPECT_EQ(k.handle(), 0u);
    EXPECT_EQ(k.close(), 0);

    // A transaction with a non-null handle makes open and create return ENOSYS. A transaction
    // without one also gives ENOSYS unless fallback is set, and then the key opens outside any
    // transaction.
    reg::transaction with_handle;
    int dummy = 0;
    with_handle.handle = &dummy;
    reg::key t(&with_handle);
    EXPECT_EQ(t.open(rs::hkey_current_user, u"Software\\T"), ENOSYS);
    EXPECT_EQ(t.create(rs::hkey_current_user, u"Software\\T"), ENOSYS);
    reg::transaction plain;
    t.set_transaction(&plain);
    EXPECT_EQ(t.open(rs::hkey_current_user, u"Software\\T"), ENOSYS);
    plain.fallback = true;
    EXPECT_EQ(t.open(rs::hkey_current_user, u"Software\\T"), 0);
    EXPECT_NE(t.handle(), 0u);
}
