// The per-user registry: keys, sub-keys and typed values kept in one file.
//
// The program keeps its own settings (the link settings) in registry keys. There is no
// system registry here, so this store gives the calls the settings back end needs, with
// the registry's behaviour, over a file of the user's configuration folder:
//
// - The file is "registry.json" in <config>/zcfg7, where <config> is Qt's generic
//   configuration location ($XDG_CONFIG_HOME, else ~/.config); set_folder moves it.
//   The folder is made with mode 0700 and the file is written with mode 0600, through a
//   temporary file that is renamed over the old one, so a crash never leaves half a file.
// - Only the current user's root (hkey_current_user) is kept. The other predefined roots
//   answer as an empty, read-only registry: opening a key below them reports ENOENT,
//   creating one EACCES.
// - Key names and value names are compared ignoring case and keep the case they were
//   created with. Values and sub-keys are enumerated in the order they were created.
//   Nothing is ever deleted; setting an existing value replaces its type and data in place.
// - Handles opened from a predefined root share one session: the first one opened reads
//   the file (under an exclusive lock of "registry.lock", so two programs do not interleave
//   their updates), the last one closed writes back what changed and releases the lock.
//   Its close returns the result of that write.
//
// Every call returns 0 or an error code: an errno value, or corrupt_store when the file
// exists but cannot be understood (it is then left untouched). error_text gives the text.
// Used on the GUI thread only; no locking inside the process.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class registry_store {
public:
    using hkey = std::uintptr_t;

    // The predefined roots; 0 is no key.
    static constexpr hkey hkey_classes_root = 1;
    static constexpr hkey hkey_current_user = 2;
    static constexpr hkey hkey_users = 3;
    static constexpr hkey hkey_local_machine = 4;

    // Access rights of a handle, with the registry's bit values.
    static constexpr std::uint32_t key_query_value = 0x0001;
    static constexpr std::uint32_t key_set_value = 0x0002;
    static constexpr std::uint32_t key_create_sub_key = 0x0004;
    static constexpr std::uint32_t key_enumerate_sub_keys = 0x0008;
    static constexpr std::uint32_t key_read = 0x20019;
    static constexpr std::uint32_t key_write = 0x20006;

    // Value types, with the registry's numbers.
    static constexpr std::uint32_t reg_sz = 1;
    static constexpr std::uint32_t reg_expand_sz = 2;
    static constexpr std::uint32_t reg_binary = 3;
    static constexpr std::uint32_t reg_dword = 4;
    static constexpr std::uint32_t reg_multi_sz = 7;
    static constexpr std::uint32_t reg_qword = 11;

    // The store file exists but is not a registry file of this program.
    static constexpr int corrupt_store = 1009;

    struct key_info {
        std::uint32_t sub_keys = 0;
        std::uint32_t max_sub_key_len = 0;    // UTF-16 units
        std::uint32_t values = 0;
        std::uint32_t max_value_name_len = 0; // UTF-16 units
        std::uint32_t max_value_len = 0;      // bytes
    };

    // Opens the key at the backslash-separated path below parent (an empty path opens
    // parent itself again). ENOENT when a component is missing, EINVAL for an empty
    // component.
    static int open_key(hkey parent, const std::u16string& path, std::uint32_t access, hkey& result);
    // Opens the key, creating the missing components first.
    static int create_key(hkey parent, const std::u16string& path, std::uint32_t access, hkey& result);
    // Closing a predefined root does nothing. Closing the last open handle writes the file
    // when something changed and returns the result.
    static int close_key(hkey key);

    static int query_info(hkey key, key_info& info);
    // ENODATA when index is past the last value or sub-key.
    static int enum_value(hkey key, std::uint32_t index, std::u16string& name, std::uint32_t& type,
        std::vector<std::uint8_t>& data);
    static int enum_key(hkey key, std::uint32_t index, std::u16string& name);
    // An empty name is the key's default value.
    static int set_value(hkey key, const std::u16string& name, std::uint32_t type,
        const std::uint8_t* data, std::size_t size);

    // The text of an error code: the system's message without trailing line ends and
    // without one trailing period.
    static std::string error_text(int code);

    // Moves the store to another folder (tests); an empty path goes back to the default.
    // Only while no handle is open.
    static void set_folder(const boost::filesystem::path& folder);
    static boost::filesystem::path folder();
    static boost::filesystem::path file();
};

} // namespace platform
