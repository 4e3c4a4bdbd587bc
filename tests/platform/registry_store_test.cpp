/*
 * Tests registry_store, a file-backed store with a registry-like API: keys under fixed root
 * handles are opened or created with read or write access, typed values are set and listed by
 * index, and each call returns 0 or an errno code. Changes are written to a JSON file when the
 * last open handle closes, and a later session loads that file again. The fixture's put and list
 * each open and close their own handle, so what list reports has gone through the file. The tests
 * cover byte-exact round trips, case-insensitive names that keep their first spelling, path and
 * access rules, file permissions, broken files left untouched, and failed saves.
 */
#include "platform/registry_store.h"

#include "support/temp_registry.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = boost::filesystem;
using rs = platform::registry_store;

namespace {

// Takes ints so literals such as 0xFF can be written in braces without narrowing errors.
std::vector<std::uint8_t> bytes(std::initializer_list<int> list)
{
    std::vector<std::uint8_t> v;
    for (int b : list)
        v.push_back(std::uint8_t(b));
    return v;
}

std::string slurp(const fs::path& p)
{
    std::ifstream in(p.string(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Truncates first, so the file ends up holding exactly content.
void spit(const fs::path& p, const std::string& content)
{
    std::ofstream out(p.string(), std::ios::binary | std::ios::trunc);
    out << content;
}

// Keeps only the nine permission bits; uses EXPECT rather than ASSERT because the function returns
// a value.
mode_t mode_of(const fs::path& p)
{
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
}

class RegistryStore : public test::temp_registry {
protected:
    RegistryStore() : test::temp_registry(boost::filesystem::path("config") / "zcfg7") {}


    // Writes one value under the path in a session of its own.
    void put(const std::u16string& path, const std::u16string& name, std::uint32_t type,
        const std::vector<std::uint8_t>& data)
    {
        // Starts at 0; a failed open or create leaves the handle at 0.
        rs::hkey k = 0;
        ASSERT_EQ(rs::create_key(rs::hkey_current_user, path, rs::key_write, k), 0);
        ASSERT_EQ(rs::set_value(k, name, type, data.data(), data.size()), 0);
        ASSERT_EQ(rs::close_key(k), 0);
    }

    struct value {
        std::u16string name;
        std::uint32_t type;
        std::vector<std::uint8_t> data;
    };

    // Opens the path in a fresh session and lists its values and sub-key names.
    void list(const std::u16string& path, std::vector<value>& values, std::vector<std::u16string>& keys)
    {
        values.clear();
        keys.clear();
        rs::hkey k = 0;
        ASSERT_EQ(rs::open_key(rs::hkey_current_user, path, rs::key_read, k), 0);
        rs::key_info info;
        ASSERT_EQ(rs::query_info(k, info), 0);
        // Enumerates by index up to the counts reported by query_info.
        for (std::uint32_t i = 0; i < info.values; ++i) {
            value v;
            ASSERT_EQ(rs::enum_value(k, i, v.name, v.type, v.data), 0);
            values.push_back(v);
        }
        for (std::uint32_t i = 0; i < info.sub_keys; ++i) {
            std::u16string name;
            ASSERT_EQ(rs::enum_key(k, i, name), 0);
            keys.push_back(name);
        }
        std::u16string dummy;
        std::uint32_t type = 0;
        std::vector<std::uint8_t> data;
        // Asking for the index one past each count must give ENODATA, so the counts and the
        // enumeration agree.
        EXPECT_EQ(rs::enum_value(k, info.values, dummy, type, data), ENODATA);
        EXPECT_EQ(rs::enum_key(k, info.sub_keys, dummy), ENODATA);
        ASSERT_EQ(rs::close_key(k), 0);
    }
};

} // namespace

TEST_F(RegistryStore, ValuesOfEveryTypeComeBackByteForByteAfterTheSessionEnds)
{
    // Odd lengths, strings without a terminator, a lone surrogate, a short dword and an unknown
    // type 99 must all come back byte for byte, so the store does not reshape data to fit its
    // type.
    const std::vector<value> written = {
        { u"", rs::reg_sz, bytes({ 'd', 0, 0, 0 }) },
        { u"text", rs::reg_sz, bytes({ 0x41, 0, 0x1F, 0x04, 0, 0 }) },
        { u"empty", rs::reg_sz, bytes({ 0, 0 }) },
        { u"unterminated", rs::reg_sz, bytes({ 'x', 0 }) },
        { u"odd", rs::reg_sz, bytes({ 'x', 0, 0 }) },
        { u"lone surrogate", rs::reg_sz, bytes({ 0x00, 0xDC, 0, 0 }) },
        { u"dword", rs::reg_dword, bytes({ 0xFF, 0xFF, 0xFF, 0xFF }) },
        { u"short dword", rs::reg_dword, bytes({ 1, 2 }) },
        { u"qword", rs::reg_qword, bytes({ 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80 }) },
        { u"binary", rs::reg_binary, bytes({ 0, 1, 0xFE, 0xFF }) },
        { u"no bytes", rs::reg_binary, {} },
        { u"expand", rs::reg_expand_sz, bytes({ '%', 0, 0, 0 }) },
        { u"multi", rs::reg_multi_sz, bytes({ 'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0 }) },
        { u"\u0418\u043C\u044F", 99, bytes({ 7 }) },
    };
    rs::hkey k = 0;
    ASSERT_EQ(rs::create_key(rs::hkey_current_user, u"Software\\Test", rs::key_write, k), 0);
    for (const value& v : written)
        ASSERT_EQ(rs::set_value(k, v.name, v.type, v.data.data(), v.data.size()), 0);
    ASSERT_EQ(rs::close_key(k), 0);

    std::vector<value> read;
    std::vector<std::u16string> keys;
    list(u"Software\\Test", read, keys);
    // Values come back in the order they were written.
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_TRUE(read[i].name == written[i].name) << i;
        EXPECT_EQ(read[i].type, written[i].type) << i;
        EXPECT_EQ(read[i].data, written[i].data) << i;
    }
    EXPECT_TRUE(keys.empty());
    // Texts and numbers are readable in the file.
    const std::string file = slurp(rs::file());
    // The two UTF-16 units of "text" must appear as readable UTF-8 in the file.
    EXPECT_NE(file.find("\"text\": \"A\xD0\x9F\""), std::string::npos) << file;
    // Four 0xFF bytes read little-endian give 4294967295, stored as a bare number.
    EXPECT_NE(file.find("\"number\": 4294967295"), std::string::npos);
    // The qword bytes read little-endian give 0x80000000FFFFFFFF, which is written as a quoted
    // decimal string, not a bare number.
    EXPECT_NE(file.find("\"number\": \"9223372041149743103\""), std::string::npos);
}

TEST_F(RegistryStore, NamesIgnoreCaseKeepTheirSpellingAndNothingIsDeleted)
{
    put(u"Software\\Nordvik\\zcfg7", u"Baud", rs::reg_dword, bytes({ 4, 0, 0, 0 }));
    // The same key and value reached with different case; the second write replaces the data (4
    // becomes 6) but the stored names keep their first spelling.
    put(u"software\\NORDVIK\\Zcfg7", u"baud", rs::reg_dword, bytes({ 6, 0, 0, 0 }));
    put(u"Software\\Nordvik\\zcfg7", u"port", rs::reg_sz, bytes({ 'C', 0, 0, 0 }));
    put(u"Software\\Nordvik\\zcfg7\\Sub", u"x", rs::reg_dword, bytes({ 1, 0, 0, 0 }));
    put(u"Software\\Nordvik\\zcfg7\\Another", u"y", rs::reg_dword, bytes({ 2, 0, 0, 0 }));

    std::vector<value> values;
    std::vector<std::u16string> keys;
    list(u"SOFTWARE\\nordvik\\ZCFG7", values, keys);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_TRUE(values[0].name == u"Baud");
    EXPECT_EQ(values[0].data, bytes({ 6, 0, 0, 0 }));
    EXPECT_TRUE(values[1].name == u"port");
    ASSERT_EQ(keys.size(), 2u);
    // Sub-keys are listed in creation order, not sorted.
    EXPECT_TRUE(keys[0] == u"Sub");
    EXPECT_TRUE(keys[1] == u"Another");

    list(u"Software", values, keys);
    EXPECT_TRUE(values.empty());
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_TRUE(keys[0] == u"Nordvik");
}

// Each row opens or creates a path under a root handle and gives the expected return code.
TEST_F(RegistryStore, OpeningAndPathRules)
{
    put(u"A\\B", u"v", rs::reg_dword, bytes({ 1, 0, 0, 0 }));
    struct row {
        rs::hkey root;
        std::u16string path;
        bool create;
        int expected;
    } rows[] = {
        { rs::hkey_current_user, u"A\\B", false, 0 },
        { rs::hkey_current_user, u"", false, 0 },
        { rs::hkey_current_user, u"A\\C", false, ENOENT },
        { rs::hkey_current_user, u"A\\\\B", false, EINVAL },
        { rs::hkey_current_user, u"\\A", true, EINVAL },
        { rs::hkey_current_user, u"A\\", true, EINVAL },
        { rs::hkey_local_machine, u"HARDWARE\\DEVICEMAP\\SERIALCOMM", false, ENOENT },
        { rs::hkey_local_machine, u"Software", true, EACCES },
        { rs::hkey_classes_root, u"", false, ENOENT },
        { rs::hkey_users, u"x", true, EACCES },
        { 0, u"A", false, EBADF },
        { 0x7777, u"A", true, EBADF },
    };
    for (const row& r : rows) {
        rs::hkey k = 0;
        const int rc = r.create ? rs::create_key(r.root, r.path, rs::key_write, k)
                                : rs::open_key(r.root, r.path, rs::key_read, k);
        EXPECT_EQ(rc, r.expected) << std::string(r.path.begin(), r.path.end());
        if (rc == 0) {
            EXPECT_NE(k, 0u);
            EXPECT_EQ(rs::close_key(k), 0);
        } else {
            EXPECT_EQ(k, 0u);
        }
    }
    // Closing a root handle succeeds, while an unknown handle gives EBADF.
    EXPECT_EQ(rs::close_key(rs::hkey_current_user), 0);
    EXPECT_EQ(rs::close_key(0x7777), EBADF);
}

// A read handle can neither set values nor create keys; reopening it with write access gives a new
// handle that can write but cannot query, so each handle keeps only the rights it was opened with.
TEST_F(RegistryStore, HandlesKeepTheirAccessRights)
{
    put(u"A", u"v", rs::reg_dword, bytes({ 1, 0, 0, 0 }));
    rs::hkey r = 0;
    ASSERT_EQ(rs::open_key(rs::hkey_current_user, u"A", rs::key_read, r), 0);
    const auto data = bytes({ 2, 0, 0, 0 });
    EXPECT_EQ(rs::set_value(r, u"v", rs::reg_dword, data.data(), data.size()), EACCES);
    rs::hkey sub = 0;
    EXPECT_EQ(rs::create_key(r, u"Sub", rs::key_write, sub), EACCES);
    EXPECT_EQ(rs::open_key(r, u"", rs::key_write, sub), 0);
    rs::key_info info;
    EXPECT_EQ(rs::query_info(sub, info), EACCES);
    EXPECT_EQ(rs::set_value(sub, u"v", rs::reg_dword, data.data(), data.size()), 0);
    EXPECT_EQ(rs::close_key(sub), 0);
    EXPECT_EQ(rs::close_key(r), 0);

    std::vector<value> values;
    std::vector<std::u16string> keys;
    list(u"A", values, keys);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].data, data);
}

TEST_F(RegistryStore, ChangesReachTheFileWhenTheLastHandleCloses)
{
    rs::hkey outer = 0;
    ASSERT_EQ(rs::create_key(rs::hkey_current_user, u"P", rs::key_write, outer), 0);
    rs::hkey inner = 0;
    ASSERT_EQ(rs::create_key(outer, u"Q", rs::key_write, inner), 0);
    const auto data = bytes({ 5, 0, 0, 0 });
    ASSERT_EQ(rs::set_value(inner, u"v", rs::reg_dword, data.data(), data.size()), 0);
    ASSERT_EQ(rs::close_key(inner), 0);
    // Closing the inner handle does not save while the outer one is still open.
    EXPECT_FALSE(fs::exists(rs::file()));
    ASSERT_EQ(rs::close_key(outer), 0);
    ASSERT_TRUE(fs::exists(rs::file()));

    // A file replaced between sessions is what the next session sees.
    const std::string saved = slurp(rs::file());
    put(u"P\\Q", u"w", rs::reg_dword, data);
    spit(rs::file(), saved);
    std::vector<value> values;
    std::vector<std::u16string> keys;
    list(u"P\\Q", values, keys);
    EXPECT_EQ(values.size(), 1u);
}

TEST_F(RegistryStore, FileAndFolderAreTheUsersOnly)
{
    put(u"A", u"v", rs::reg_dword, bytes({ 1, 0, 0, 0 }));
    // The folder and its parent are owner-only, and the file is owner read and write only.
    EXPECT_EQ(mode_of(rs::folder()), 0700u);
    EXPECT_EQ(mode_of(rs::folder().parent_path()), 0700u);
    EXPECT_EQ(mode_of(rs::file()), 0600u);
    // No temporary name pattern in the file and no leftover files named ".registry.json." in the
    // folder.
    EXPECT_EQ(slurp(rs::file()).find("XXXXXX"), std::string::npos);
    for (const auto& entry : fs::directory_iterator(rs::folder()))
        EXPECT_EQ(entry.path().filename().string().find(".registry.json."), std::string::npos);

    // An existing folder open to others is closed on the next write.
    ASSERT_EQ(::chmod(rs::folder().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(rs::file().c_str(), 0644), 0);
    put(u"A", u"v", rs::reg_dword, bytes({ 2, 0, 0, 0 }));
    EXPECT_EQ(mode_of(rs::folder()), 0700u);
    EXPECT_EQ(mode_of(rs::file()), 0600u);
}

TEST_F(RegistryStore, ReadingAnEmptyStoreCreatesNothing)
{
    rs::hkey k = 0;
    // A missing key gives ENOENT and reading never creates the folder.
    EXPECT_EQ(rs::open_key(rs::hkey_current_user, u"Software", rs::key_read, k), ENOENT);
    ASSERT_EQ(rs::open_key(rs::hkey_current_user, u"", rs::key_read, k), 0);
    EXPECT_EQ(rs::close_key(k), 0);
    EXPECT_FALSE(fs::exists(rs::folder()));
}

TEST_F(RegistryStore, BrokenFileIsReportedAndLeftAlone)
{
    fs::create_directories(rs::folder());
    // Input that is not JSON, a wrong top-level type, a wrong version or format, a non-numeric
    // number, bad data text, an empty key name, or both text and data on one value must each be
    // rejected.
    const std::string broken[] = {
        "not json at all",
        "[]",
        R"({"format": "zcfg7 registry", "version": 2, "HKEY_CURRENT_USER": {"values": [], "keys": []}})",
        R"({"format": "other", "version": 1, "HKEY_CURRENT_USER": {"values": [], "keys": []}})",
        R"({"format": "zcfg7 registry", "version": 1, "HKEY_CURRENT_USER": {"values": [{"name": "a", "type": 4, "number": "x"}], "keys": []}})",
        R"({"format": "zcfg7 registry", "version": 1, "HKEY_CURRENT_USER": {"values": [{"name": "a", "type": 3, "data": "@@"}], "keys": []}})",
        R"({"format": "zcfg7 registry", "version": 1, "HKEY_CURRENT_USER": {"values": [], "keys": [{"name": "", "values": [], "keys": []}]}})",
        R"({"format": "zcfg7 registry", "version": 1, "HKEY_CURRENT_USER": {"values": [{"name": "a", "type": 1, "text": "x", "data": "AA=="}], "keys": []}})",
    };
    for (const std::string& content : broken) {
        spit(rs::file(), content);
        rs::hkey k = 0;
        // Both reading and creating give corrupt_store, the handle stays 0 and the file is left
        // byte for byte.
        EXPECT_EQ(rs::open_key(rs::hkey_current_user, u"", rs::key_read, k), rs::corrupt_store) << content;
        EXPECT_EQ(rs::create_key(rs::hkey_current_user, u"A", rs::key_write, k), rs::corrupt_store);
        EXPECT_EQ(k, 0u);
        EXPECT_EQ(slurp(rs::file()), content);
    }
    EXPECT_NE(rs::error_text(rs::corrupt_store).find("The configuration registry database is corrupt"),
        std::string::npos);
    // The error text names the store file's path.
    EXPECT_NE(rs::error_text(rs::corrupt_store).find(rs::file().string()), std::string::npos);
}

TEST_F(RegistryStore, FailedSaveLeavesNoTemporaryFileAndDropsTheChanges)
{
    put(u"A", u"v", rs::reg_dword, bytes({ 1, 0, 0, 0 }));
    rs::hkey k = 0;
    ASSERT_EQ(rs::create_key(rs::hkey_current_user, u"A", rs::key_write, k), 0);
    const auto data = bytes({ 2, 0, 0, 0 });
    ASSERT_EQ(rs::set_value(k, u"w", rs::reg_dword, data.data(), data.size()), 0);
    // The rename over the store file fails while a folder stands in its place.
    fs::remove(rs::file());
    fs::create_directories(rs::file() / "x");
    // The error comes back from close_key, since that is when the save happens.
    EXPECT_EQ(rs::close_key(k), EISDIR);
    EXPECT_TRUE(fs::is_directory(rs::file() / "x"));
    for (const auto& entry : fs::directory_iterator(rs::folder()))
        EXPECT_EQ(entry.path().filename().string().find(".registry.json."), std::string::npos);
    fs::remove_all(rs::file());
    // After the folder is removed, A is not found, so the failed save left no file and its changes
    // were dropped.
    EXPECT_EQ(rs::open_key(rs::hkey_current_user, u"A", rs::key_read, k), ENOENT);
}

TEST_F(RegistryStore, AFolderThatIsAFileFailsAndStays)
{
    fs::create_directories(rs::folder().parent_path());
    // A plain file stands where the folder should be.
    spit(rs::folder(), "x");
    rs::hkey k = 0;
    // Creating fails with ENOTDIR and the file's contents are left as they were.
    EXPECT_EQ(rs::create_key(rs::hkey_current_user, u"A", rs::key_write, k), ENOTDIR);
    EXPECT_EQ(slurp(rs::folder()), "x");
}

TEST_F(RegistryStore, ErrorTextsAndDefaultFolder)
{
    // Error codes map to the standard system messages.
    EXPECT_EQ(rs::error_text(ENOENT), "No such file or directory");
    EXPECT_EQ(rs::error_text(EACCES), "Permission denied");

    // An empty folder clears the override, so the folder comes from $XDG_CONFIG_HOME/zcfg7.
    rs::set_folder({});
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", (base_ / "xdg").c_str(), 1);
    EXPECT_EQ(rs::folder(), base_ / "xdg" / "zcfg7");
    EXPECT_EQ(rs::file(), base_ / "xdg" / "zcfg7" / "registry.json");
    // Restores the variable, or removes it if it was unset.
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}
