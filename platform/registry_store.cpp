/*
 * Keeps a registry-like tree of keys and values for HKEY_CURRENT_USER in memory and stores it as a
 * JSON file in the program's config folder. The first handle opened below the predefined key
 * begins a session: the lock file is locked and the tree loaded; closing the last handle ends it,
 * saving only when a change marked the tree dirty, then dropping the tree and the lock. Handles
 * are numbers mapped to nodes of the tree, and all of this lives in one process-wide state object.
 * Values keep their type and raw bytes; the file shows texts and numbers readably where they
 * survive the round trip.
 */
#include "platform/registry_store.h"

#include "platform/little_endian.h"
#include "platform/replace_file.h"

#include <QByteArray>
#include <QChar>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStandardPaths>
#include <QString>

#include <boost/system/error_code.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <list>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

namespace fs = boost::filesystem;
using hkey = registry_store::hkey;

constexpr const char* file_name = "registry.json";
constexpr const char* lock_name = "registry.lock";
// The tag and the version must both match on load, or the file counts as corrupt.
constexpr const char* format_tag = "zcfg7 registry";
constexpr int format_version = 1;

// type is the registry type number and data the raw bytes; a reg_sz read from the file carries its
// terminating zero unit in data.
struct value_entry {
    std::u16string name;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

// Sub-keys live in a list so that open handles keep pointing at them while siblings are
// added.
struct key_node {
    std::u16string name;
    std::vector<value_entry> values;
    std::list<key_node> keys;
};

// node points into the tree held by store_state::root, which end_session replaces; it runs only
// once the last handle is gone.
struct open_handle {
    key_node* node = nullptr;
    std::uint32_t access = 0;
};

struct store_state {
    fs::path folder_override;
    key_node root;
    std::map<hkey, open_handle> handles;
    // Counts up and is never reset, so a closed handle's number is not handed out again.
    hkey next_handle = 0x100;
    // Set by any key creation or set_value; end_session writes the file only when this is set.
    bool dirty = false;
    // The descriptor holding the flock on the lock file, -1 while none is held.
    int lock_fd = -1;
};

store_state& state()
{
    static store_state s;
    return s;
}

bool is_predefined(hkey k)
{
    return k >= registry_store::hkey_classes_root && k <= registry_store::hkey_local_machine;
}

// Names compare unit by unit through Qt's case folding, so "Foo" and "FOO" name the same key or
// value; names of different lengths never match.
bool same_name(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && QChar::toCaseFolded(uint(a[i])) != QChar::toCaseFolded(uint(b[i])))
            return false;
    return true;
}

// Splits a key path at its backslashes; false when a component is empty.
bool split_path(const std::u16string& path, std::vector<std::u16string>& parts)
{
    parts.clear();
    // An empty path yields no parts and so names the parent key itself.
    if (path.empty())
        return true;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find(u'\\', start);
        const std::u16string part = path.substr(start, end == std::u16string::npos ? end : end - start);
        // A leading, trailing or doubled backslash gives an empty component, so "a\b\" or "a\\b"
        // fail; "a\b" splits into "a" and "b".
        if (part.empty())
            return false;
        parts.push_back(part);
        if (end == std::u16string::npos)
            return true;
        start = end + 1;
    }
}

key_node* find_sub_key(key_node& node, const std::u16string& name)
{
    for (key_node& k : node.keys)
        if (same_name(k.name, name))
            return &k;
    return nullptr;
}

// ---- the file ---------------------------------------------------------------------------

bool is_plain_text(const std::u16string& s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c == 0)
            return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF)
                return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

// Texts and numbers are written readably; anything else (and any text or number that
// would not come back byte for byte that way) as base64 data.
QJsonObject value_to_json(const value_entry& v)
{
    QJsonObject o;
    o.insert("name", QString::fromStdU16String(v.name));
    o.insert("type", qint64(v.type));
    // A reg_sz is written as text only with an even byte count ending in a zero unit; that unit is
    // popped here and added back by json_to_value, so 41 00 42 00 00 00 is written as "AB" and
    // reads back the same.
    if (v.type == registry_store::reg_sz && v.data.size() >= 2 && v.data.size() % 2 == 0
        && v.data[v.data.size() - 1] == 0 && v.data[v.data.size() - 2] == 0) {
        std::u16string text = utf16_from_little_endian(v.data);
        text.pop_back();
        if (is_plain_text(text)) {
            o.insert("text", QString::fromStdU16String(text));
            return o;
        }
    }
    if (v.type == registry_store::reg_dword && v.data.size() == 4) {
        // A dword fits a JSON double exactly, so it is written as a plain number.
        o.insert("number", qint64(little_endian(v.data)));
        return o;
    }
    if (v.type == registry_store::reg_qword && v.data.size() == 8) {
        // A qword may exceed 2^53, beyond what a JSON double holds exactly, so it is written as a
        // decimal string.
        o.insert("number", QString::number(qulonglong(little_endian(v.data))));
        return o;
    }
    const QByteArray raw(reinterpret_cast<const char*>(v.data.data()), int(v.data.size()));
    o.insert("data", QString::fromLatin1(raw.toBase64()));
    return o;
}

// named is false only for the root, which is stored under the HKEY_CURRENT_USER member instead of
// by name.
QJsonObject key_to_json(const key_node& k, bool named)
{
    QJsonObject o;
    if (named)
        o.insert("name", QString::fromStdU16String(k.name));
    QJsonArray values;
    for (const value_entry& v : k.values)
        values.append(value_to_json(v));
    QJsonArray keys;
    for (const key_node& sub : k.keys)
        keys.append(key_to_json(sub, true));
    o.insert("values", values);
    o.insert("keys", keys);
    return o;
}

bool json_to_value(const QJsonObject& o, value_entry& v)
{
    const QJsonValue name = o.value("name");
    const QJsonValue type = o.value("type");
    if (!name.isString() || !type.isDouble())
        return false;
    const double t = type.toDouble();
    // The type must be a whole number in 0..2^32-1; a fraction such as 1.5 differs from its
    // truncation and fails.
    if (t < 0 || t > 4294967295.0 || t != double(qint64(t)))
        return false;
    v.name = name.toString().toStdU16String();
    v.type = std::uint32_t(qint64(t));
    const QJsonValue text = o.value("text");
    const QJsonValue number = o.value("number");
    const QJsonValue data = o.value("data");
    // Exactly one of text, number and data may be present; an object with two of them, or none, is
    // rejected.
    if (int(!text.isUndefined()) + int(!number.isUndefined()) + int(!data.isUndefined()) != 1)
        return false;
    // Text is accepted only with type reg_sz, a JSON number only with reg_dword and a number
    // string only with reg_qword, matching what value_to_json writes; any other pairing ends in
    // failure unless it is data.
    if (text.isString() && v.type == registry_store::reg_sz) {
        v.data = utf16_to_little_endian(text.toString().toStdU16String() + u'\0');
        return true;
    }
    if (number.isDouble() && v.type == registry_store::reg_dword) {
        const double n = number.toDouble();
        if (n < 0 || n > 4294967295.0 || n != double(qint64(n)))
            return false;
        v.data = little_endian_bytes(std::uint64_t(qint64(n)), 4);
        return true;
    }
    // The qword comes back from the decimal string value_to_json wrote; a string that does not
    // parse as an unsigned base-10 number fails the load.
    if (number.isString() && v.type == registry_store::reg_qword) {
        bool ok = false;
        const qulonglong n = number.toString().toULongLong(&ok, 10);
        if (!ok)
            return false;
        v.data = little_endian_bytes(n, 8);
        return true;
    }
    if (data.isString()) {
        // AbortOnBase64DecodingErrors makes malformed base64 fail the load instead of being
        // decoded in part.
        const auto decoded = QByteArray::fromBase64Encoding(data.toString().toLatin1(),
            QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return false;
        v.data.assign(decoded.decoded.begin(), decoded.decoded.end());
        return true;
    }
    return false;
}

bool json_to_key(const QJsonObject& o, key_node& k, bool named, int depth)
{
    // Bounds the recursion on a deeply nested file: past 512 levels the file counts as corrupt.
    if (depth > 512)
        return false;
    if (named) {
        const QJsonValue name = o.value("name");
        if (!name.isString() || name.toString().isEmpty())
            return false;
        k.name = name.toString().toStdU16String();
    }
    const QJsonValue values = o.value("values");
    const QJsonValue keys = o.value("keys");
    if (!values.isArray() || !keys.isArray())
        return false;
    for (const QJsonValue& v : values.toArray()) {
        value_entry entry;
        if (!v.isObject() || !json_to_value(v.toObject(), entry))
            return false;
        k.values.push_back(std::move(entry));
    }
    for (const QJsonValue& sub : keys.toArray()) {
        // The sub-key is appended first and filled in place; on failure the half-built node stays
        // in the caller's local tree, which load throws away.
        k.keys.emplace_back();
        if (!sub.isObject() || !json_to_key(sub.toObject(), k.keys.back(), true, depth + 1))
            return false;
    }
    return true;
}

// Returns 0 with the whole file appended to content, otherwise the errno of the failed open or
// read; a read cut short by a signal is retried.
int read_all(const std::string& path, QByteArray& content)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int e = errno;
            ::close(fd);
            return e;
        }
        if (n == 0)
            break;
        content.append(buffer, int(n));
    }
    ::close(fd);
    return 0;
}

int load(key_node& root)
{
    // Emptied first, so every failure below leaves an empty tree rather than the previous
    // session's.
    root = key_node();
    const fs::path dir = registry_store::folder();
    // With no config folder known there is nothing to read and the session starts empty.
    if (dir.empty())
        return 0;
    QByteArray content;
    const int rc = read_all((dir / file_name).string(), content);
    // A missing file is a new store: an empty tree and success.
    if (rc == ENOENT)
        return 0;
    if (rc != 0)
        return rc;
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return registry_store::corrupt_store;
    const QJsonObject top = doc.object();
    // Besides valid JSON, the file must carry the format tag, version 1 and an HKEY_CURRENT_USER
    // object; otherwise corrupt_store, which error_text reports with the file's path.
    if (top.value("format").toString() != QLatin1String(format_tag)
        || top.value("version").toInt(-1) != format_version || !top.value("HKEY_CURRENT_USER").isObject())
        return registry_store::corrupt_store;
    // Parsed into a separate node and moved in only when complete, so a file that fails halfway
    // loads nothing.
    key_node loaded;
    if (!json_to_key(top.value("HKEY_CURRENT_USER").toObject(), loaded, false, 0))
        return registry_store::corrupt_store;
    root = std::move(loaded);
    return 0;
}

// Creates the missing folders of a path, each with mode 0700; existing ones stay as they are.
int make_folders(const fs::path& dir)
{
    // Recurses up to the first existing ancestor and creates each missing level on the way back:
    // for /a/b/c with only /a present, /a/b and then /a/b/c are made.
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    const fs::path parent = dir.parent_path();
    if (!parent.empty() && parent != dir) {
        const int rc = make_folders(parent);
        if (rc != 0)
            return rc;
    }
    // EEXIST is accepted because the folder can appear between the stat above and this mkdir.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

// Creates the folder and its missing parents with mode 0700 and takes the group's and
// others' rights away from the program's own folder.
int ensure_folder(const fs::path& dir)
{
    if (dir.empty())
        return ENOENT;
    const int rc = make_folders(dir);
    if (rc != 0)
        return rc;
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    // Only the final folder is narrowed to 0700, and only when this user owns it; parents that
    // already existed keep their mode.
    if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid() && ::chmod(dir.c_str(), 0700) != 0)
        return errno;
    return 0;
}

// Waits for an exclusive flock on the lock file, retrying when a signal interrupts; does nothing
// when this process already holds it or the folder is unknown, and a lock file that cannot be
// opened, or is a symbolic link, leaves the store unlocked.
void take_lock(const fs::path& dir)
{
    store_state& s = state();
    if (s.lock_fd >= 0 || dir.empty())
        return;
    const int fd = ::open((dir / lock_name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    s.lock_fd = fd;
}

void release_lock()
{
    store_state& s = state();
    if (s.lock_fd >= 0) {
        ::flock(s.lock_fd, LOCK_UN);
        ::close(s.lock_fd);
        s.lock_fd = -1;
    }
}

int save(const key_node& root)
{
    const fs::path dir = registry_store::folder();
    const int rc = ensure_folder(dir);
    if (rc != 0)
        return rc;
    // begin_session could not lock a folder that did not exist yet; ensure_folder may just have
    // made it, so the lock is taken here, and take_lock does nothing when it is already held.
    take_lock(dir);

    QJsonObject top;
    top.insert("format", QLatin1String(format_tag));
    top.insert("version", format_version);
    top.insert("HKEY_CURRENT_USER", key_to_json(root, false));
    const QByteArray content = QJsonDocument(top).toJson(QJsonDocument::Indented);

    return replace_file(dir / file_name, content.constData(), std::size_t(content.size()), 0600);
}

// ---- sessions -----------------------------------------------------------------------------

int begin_session()
{
    store_state& s = state();
    take_lock(registry_store::folder());
    // Cleared before loading so that a session saves only what changes during it.
    s.dirty = false;
    const int rc = load(s.root);
    // On a failed load the lock is given up at once, since no handle is returned that could later
    // end the session.
    if (rc != 0)
        release_lock();
    return rc;
}

int end_session()
{
    store_state& s = state();
    int rc = 0;
    if (s.dirty)
        rc = save(s.root);
    s.dirty = false;
    // The tree is dropped even when saving failed; the next session reads the file afresh.
    s.root = key_node();
    release_lock();
    return rc;
}

hkey add_handle(key_node* node, std::uint32_t access)
{
    store_state& s = state();
    const hkey h = s.next_handle++;
    s.handles[h] = open_handle { node, access };
    return h;
}

// Predefined keys are not in the map and give null here, so value calls need a handle from
// open_key or create_key.
open_handle* find_handle(hkey key)
{
    auto it = state().handles.find(key);
    return it == state().handles.end() ? nullptr : &it->second;
}

// Opens or creates below parent; shared by open_key and create_key.
int open_or_create(hkey parent, const std::u16string& path, std::uint32_t access, hkey& result, bool create)
{
    // result stays 0 on every failure.
    result = 0;
    std::vector<std::u16string> parts;
    if (!split_path(path, parts))
        return EINVAL;
    store_state& s = state();

    key_node* node = nullptr;
    bool fresh = false;
    if (is_predefined(parent)) {
        // Only HKEY_CURRENT_USER is stored; other predefined keys read as missing, and creating
        // below them is refused.
        if (parent != registry_store::hkey_current_user)
            return create ? EACCES : ENOENT;
        // A session begins only when no handle is open; otherwise the tree already loaded is
        // reused.
        fresh = s.handles.empty();
        if (fresh) {
            const int rc = begin_session();
            if (rc != 0)
                return rc;
        }
        node = &s.root;
    } else {
        open_handle* h = find_handle(parent);
        if (!h)
            return EBADF;
        // Creating needs key_create_sub_key on the parent handle; opening needs no right on it.
        if (create && !(h->access & registry_store::key_create_sub_key))
            return EACCES;
        node = h->node;
    }

    for (const std::u16string& part : parts) {
        key_node* sub = find_sub_key(*node, part);
        if (!sub) {
            if (!create) {
                // A lookup that fails right after beginning the session ends it again, since no
                // handle would keep it alive.
                if (fresh)
                    end_session();
                return ENOENT;
            }
            // Missing levels are created one by one: creating "a\b\c" where only "a" exists adds
            // "b" and then "c" and marks the tree dirty.
            node->keys.emplace_back();
            sub = &node->keys.back();
            sub->name = part;
            s.dirty = true;
        }
        node = sub;
    }
    // An empty path gives a new handle on the parent node itself; several handles may point at one
    // node.
    result = add_handle(node, access);
    return 0;
}

} // namespace

int registry_store::open_key(hkey parent, const std::u16string& path, std::uint32_t access, hkey& result)
{
    return open_or_create(parent, path, access, result, false);
}

int registry_store::create_key(hkey parent, const std::u16string& path, std::uint32_t access, hkey& result)
{
    return open_or_create(parent, path, access, result, true);
}

int registry_store::close_key(hkey key)
{
    // Predefined keys are never entered as handles, so closing them does nothing.
    if (is_predefined(key))
        return 0;
    store_state& s = state();
    auto it = s.handles.find(key);
    if (it == s.handles.end())
        return EBADF;
    s.handles.erase(it);
    // Closing the last handle ends the session, and the save's error, if any, becomes this call's
    // result.
    return s.handles.empty() ? end_session() : 0;
}

int registry_store::query_info(hkey key, key_info& info)
{
    const open_handle* h = find_handle(key);
    if (!h)
        return EBADF;
    if (!(h->access & key_query_value))
        return EACCES;
    info = key_info();
    info.sub_keys = std::uint32_t(h->node->keys.size());
    for (const key_node& k : h->node->keys)
        info.max_sub_key_len = std::max(info.max_sub_key_len, std::uint32_t(k.name.size()));
    info.values = std::uint32_t(h->node->values.size());
    for (const value_entry& v : h->node->values) {
        info.max_value_name_len = std::max(info.max_value_name_len, std::uint32_t(v.name.size()));
        info.max_value_len = std::max(info.max_value_len, std::uint32_t(v.data.size()));
    }
    return 0;
}

int registry_store::enum_value(hkey key, std::uint32_t index, std::u16string& name, std::uint32_t& type,
    std::vector<std::uint8_t>& data)
{
    const open_handle* h = find_handle(key);
    if (!h)
        return EBADF;
    if (!(h->access & key_query_value))
        return EACCES;
    // An index past the end gives ENODATA, which ends an enumeration counting up from 0; values
    // come in the order they were added or loaded.
    if (index >= h->node->values.size())
        return ENODATA;
    const value_entry& v = h->node->values[index];
    name = v.name;
    type = v.type;
    data = v.data;
    return 0;
}

int registry_store::enum_key(hkey key, std::uint32_t index, std::u16string& name)
{
    const open_handle* h = find_handle(key);
    if (!h)
        return EBADF;
    if (!(h->access & key_enumerate_sub_keys))
        return EACCES;
    if (index >= h->node->keys.size())
        return ENODATA;
    // The list has no random access, so the index is walked from the start.
    auto it = h->node->keys.begin();
    std::advance(it, index);
    name = it->name;
    return 0;
}

int registry_store::set_value(hkey key, const std::u16string& name, std::uint32_t type,
    const std::uint8_t* data, std::size_t size)
{
    const open_handle* h = find_handle(key);
    if (!h)
        return EBADF;
    if (!(h->access & key_set_value))
        return EACCES;
    // A null data pointer is allowed only with size 0, which stores an empty value.
    if (size > 0 && !data)
        return EINVAL;
    value_entry* target = nullptr;
    // A value whose name matches ignoring case is overwritten, type included, and keeps its
    // original spelling of the name.
    for (value_entry& v : h->node->values)
        if (same_name(v.name, name)) {
            target = &v;
            break;
        }
    if (!target) {
        h->node->values.emplace_back();
        target = &h->node->values.back();
        target->name = name;
    }
    target->type = type;
    target->data.assign(data, data + size);
    state().dirty = true;
    return 0;
}

std::string registry_store::error_text(int code)
{
    if (code == corrupt_store)
        return "The configuration registry database is corrupt: " + file().string();
    std::string text = boost::system::system_category().message(code);
    // Trailing line breaks and one final full stop are trimmed from the system message.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

void registry_store::set_folder(const boost::filesystem::path& folder)
{
    state().folder_override = folder;
}

// An override from set_folder wins; otherwise "zcfg7" under Qt's generic config location, empty
// when Qt reports none, in which case load finds nothing and save fails with ENOENT.
boost::filesystem::path registry_store::folder()
{
    const store_state& s = state();
    if (!s.folder_override.empty())
        return s.folder_override;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        return {};
    return fs::path(base.toStdString()) / "zcfg7";
}

boost::filesystem::path registry_store::file()
{
    const fs::path dir = folder();
    // Empty when the folder is unknown.
    return dir.empty() ? dir : dir / file_name;
}

} // namespace platform
