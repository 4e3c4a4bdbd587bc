/*
 * Maps a storage tree onto registry keys and back. read and write split the path into a root and a
 * rest, open or create that key through a key object, then recurse: read_key lists a key's values
 * through read_value and then its sub-keys, and write_key sends each leaf to write_value and each
 * branching child to a new sub-key. Every store call returns a code, and check_read or check_write
 * turns any non-zero code into an exception. Each key object closes its handle when it goes out of
 * scope, so a throw partway through still releases every key opened so far.
 */
#include "common/s11n_registry.h"

#include "common/s11n.h"
#include "common/text_encoding.h"
#include "platform/little_endian.h"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <map>

namespace s11n {
namespace registry {

namespace {

using store = platform::registry_store;
using platform::little_endian;
using platform::little_endian_bytes;
using platform::utf16_from_little_endian;
using platform::utf16_to_little_endian;

// A string value's text: its units up to the first zero, or all of them when there is none.
std::u16string utf16_up_to_zero(const std::vector<std::uint8_t>& data)
{
    std::u16string text = utf16_from_little_endian(data);
    text.erase(std::find(text.begin(), text.end(), u'\0'), text.end());
    return text;
}

std::string system_text(int code)
{
    // The store gives its error text in the system's encoding; it is converted to UTF-8 for the
    // exception messages.
    return system_text_to_utf8(store::error_text(code));
}

// Paths and names go to the store checked: a name cut short at a malformed byte would
// name another key or value.
std::u16string name_to_utf16(const std::string& name)
{
    return utf8_to_utf16_checked(name);
}

int set_value(hkey k, const std::u16string& name, std::uint32_t type, const std::vector<std::uint8_t>& data)
{
    // Passes the buffer's bytes and length; the type code alone decides how the store reads them.
    return store::set_value(k, name, type, data.data(), data.size());
}

} // namespace

read_error::read_error(const std::string& system_text)
    : exception("s11n::registry read error: " + system_text)
{
}

read_error::~read_error() noexcept = default;

write_error::write_error(const std::string& system_text)
    : exception("s11n::registry write error: " + system_text)
{
}

write_error::~write_error() noexcept = default;

// ---- key ------------------------------------------------------------------------------------

key::~key()
{
    close();
}

int key::transaction_allows() const
{
    if (!transaction_)
        return 0;
    if (transaction_->handle)
        return ENOSYS;
    // No transaction means plain calls; a handle always fails; a transaction without a handle
    // passes only when fallback is set.
    return transaction_->fallback ? 0 : ENOSYS;
}

int key::open(hkey parent, const std::u16string& path)
{
    // The old handle is closed first and its close code is dropped, so a failed save of the
    // earlier key goes unreported here.
    close();
    if (const int rc = transaction_allows())
        return rc;
    return store::open_key(parent, path, store::key_read, handle_);
}

int key::create(hkey parent, const std::u16string& path)
{
    close();
    if (const int rc = transaction_allows())
        return rc;
    return store::create_key(parent, path, store::key_write, handle_);
}

int key::close()
{
    if (!handle_)
        return 0;
    const hkey h = handle_;
    // The handle is cleared before close_key runs, so a failing close is never retried by a second
    // close or by the destructor.
    handle_ = 0;
    return store::close_key(h);
}

// ---- paths ----------------------------------------------------------------------------------

std::pair<hkey, std::string> split_root(const std::string& path)
{
    static const std::map<std::string, hkey> roots = {
        { "", store::hkey_current_user },
        { "HKCR", store::hkey_classes_root },
        { "HKCU", store::hkey_current_user },
        { "HKU", store::hkey_users },
        { "HKLM", store::hkey_local_machine },
    };
    // Only the text before the first backslash is tried as a root: "HKLM\Software\A" gives the
    // local machine root and "Software\A"; "\Software" matches the empty name and gives the
    // current user's root; "HKLM" alone has no backslash and is used whole below the current user.
    const std::size_t slash = path.find('\\');
    if (slash != std::string::npos) {
        const auto it = roots.find(path.substr(0, slash));
        if (it != roots.end())
            return { it->second, path.substr(slash + 1) };
    }
    return { store::hkey_current_user, path };
}

const std::string& program_key()
{
    static const std::string path = "Software\\Nordvik\\zcfg7";
    return path;
}

// ---- reading --------------------------------------------------------------------------------

void read(storage& node, const std::string& path)
{
    const auto root = split_root(path);
    key k;
    check_read(k.open(root.first, name_to_utf16(root.second)));
    read_key(k.handle(), node);
    // The close is checked because closing can report a failed save.
    check_read(k.close());
}

bool exists(const std::string& path) noexcept
{
    try {
        const auto root = split_root(path);
        key k;
        return k.open(root.first, name_to_utf16(root.second)) == 0;
    } catch (...) {
        // This also catches the throw from a malformed UTF-8 path, which keeps the noexcept
        // promise.
        return false;
    }
}

void read_key(hkey k, storage& node)
{
    node.clear();
    store::key_info info;
    check_read(store::query_info(k, info));

    std::u16string name;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    // The buffer is sized once for the longest value the key reported, so it is not resized for
    // each value in the loop.
    data.reserve(std::size_t(info.max_value_len) + 1);
    // The value and sub-key counts are read once before the loops; indices run from 0 to those
    // counts.
    for (std::uint32_t i = 0; i < info.values; ++i) {
        check_read(store::enum_value(k, i, name, type, data));
        read_value(node, utf16_to_utf8(name), type, data);
    }

    for (std::uint32_t i = 0; i < info.sub_keys; ++i) {
        check_read(store::enum_key(k, i, name));
        key sub;
        check_read(sub.open(k, name));
        storage& child = node.add_child(utf16_to_utf8(name));
        read_key(sub.handle(), child);
        check_read(sub.close());
    }
}

void read_value(storage& node, const std::string& name, std::uint32_t type, const std::vector<std::uint8_t>& data)
{
    std::string text;
    switch (type) {
    case store::reg_sz:
        text = utf16_to_utf8(utf16_up_to_zero(data));
        break;
    case store::reg_dword:
        // Four bytes are cast to unsigned and then signed: FF FF FF FF gives 4294967295, then -1.
        text = boost::lexical_cast<std::string>(std::int32_t(std::uint32_t(little_endian(data, 4))));
        break;
    case store::reg_qword:
        text = boost::lexical_cast<std::string>(std::int64_t(little_endian(data, 8)));
        break;
    case store::reg_binary:
        // Binary values are stored as they are and never take the default-value path below.
        node.put_binary(name, data, true);
        return;
    // Any other value type is skipped without an error.
    default:
        return;
    }
    // The unnamed default value becomes the node's own value rather than a child.
    if (name.empty())
        node.set_value(text);
    else
        node.put(name, text, true);
}

// ---- writing --------------------------------------------------------------------------------

void write(const storage& node, const std::string& path)
{
    const auto root = split_root(path);
    key k;
    check_write(k.create(root.first, name_to_utf16(root.second)));
    write_key(k.handle(), node);
    check_write(k.close());
}

void write_key(hkey k, const storage& node)
{
    if (!node.value().empty())
        write_value(k, node);
    for (const storage& child : node) {
        // Only a child that has children of its own becomes a sub-key; a leaf becomes a value,
        // even an empty one.
        if (child.size() > 0) {
            key sub;
            check_write(sub.create(k, name_to_utf16(child.name())));
            write_key(sub.handle(), child);
            check_write(sub.close());
        } else {
            write_value(k, child);
        }
    }
}

void write_value(hkey k, const storage& node)
{
    const std::u16string name = name_to_utf16(node.name());
    const std::string& text = node.value();
    if (node.is_binary()) {
        check_write(set_value(k, name, store::reg_binary, std::vector<std::uint8_t>(text.begin(), text.end())));
        return;
    }
    // "5000000000" is outside the 32-bit range, so try_qword accepts it; "42" fails there and goes
    // to try_dword; "abc" fails both and is written as a string.
    long long qword = 0;
    if (try_qword(text, qword)) {
        check_write(set_value(k, name, store::reg_qword, little_endian_bytes(std::uint64_t(qword), 8)));
        return;
    }
    int dword = 0;
    if (try_dword(text, dword)) {
        check_write(set_value(k, name, store::reg_dword, little_endian_bytes(std::uint32_t(dword), 4)));
        return;
    }
    // A closing zero unit is added, which utf16_up_to_zero strips when the value is read back.
    check_write(set_value(k, name, store::reg_sz, utf16_to_little_endian(utf8_to_utf16(text) + u'\0')));
}

bool try_qword(const std::string& text, long long& value)
{
    long long v = 0;
    // A value inside the int range is rejected, so it is left for try_dword.
    if (!boost::conversion::try_lexical_convert(text, v) || (v >= INT_MIN && v <= INT_MAX))
        return false;
    value = v;
    return true;
}

bool try_dword(const std::string& text, int& value)
{
    return boost::conversion::try_lexical_convert(text, value);
}

void check_read(int code)
{
    // Zero is success; any other code throws with the system's text for that code.
    if (code != 0)
        THROW_LOGGED(read_error(system_text(code)));
}

void check_write(int code)
{
    if (code != 0)
        THROW_LOGGED(write_error(system_text(code)));
}

} // namespace registry
} // namespace s11n
