// The registry back end of the storage tree: a tree written under a registry key and read
// back, and the program's own settings key.
//
// A node is a key; a child with children is a sub-key; a child without children is a value
// named by the child. Texts that read as a 32-bit integer become DWORD values, texts that
// read as a 64-bit integer outside that range QWORD values, binary nodes BINARY values and
// every other text a string value; reading gives numbers back as their plain decimal text, so
// "007" comes back as "7" and a DWORD with all bits set as "-1". A node's own non-empty value
// is written as the value named after the node (for a root, the key's default value), and the
// default value of a key reads back as the node's own value. Reading lists a key's values
// first and then its sub-keys; writing never deletes what the key holds and the tree lacks.
//
// The keys live in the per-user store of platform/registry_store.h. Paths and names must be
// well-formed UTF-8: a malformed one throws std::runtime_error (through the exceptions log)
// rather than naming another key.
#pragma once

#include "common/exception.h"
#include "platform/registry_store.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace s11n {

class storage;

namespace registry {

using hkey = platform::registry_store::hkey;

// "s11n::registry read error: " and the system's text for the failing call's code.
class read_error : public exception {
public:
    explicit read_error(const std::string& system_text);
    read_error(const read_error&) = default;
    ~read_error() noexcept override;
};

// "s11n::registry write error: " and the system's text for the failing call's code.
class write_error : public exception {
public:
    explicit write_error(const std::string& system_text);
    write_error(const write_error&) = default;
    ~write_error() noexcept override;
};

// A transacted open or create. The store has no transacted calls, so a key with a
// transaction handle fails with ENOSYS; without a handle the plain calls are used only when
// fallback is set.
struct transaction {
    void* handle = nullptr;
    bool fallback = false;
};

// An open key handle, closed by the destructor. Opening asks for read access, creating for
// write access (and opens the key when it exists). Re-opening closes the handle held before.
// Each call returns the store's code: 0 or an error.
class key {
public:
    key() noexcept = default;
    explicit key(transaction* t) noexcept : transaction_(t) {}
    key(const key&) = delete;
    key& operator=(const key&) = delete;
    ~key();

    int open(hkey parent, const std::u16string& path);
    int create(hkey parent, const std::u16string& path);
    // Closing the last key of the store saves what changed; the code says whether that worked.
    int close();

    hkey handle() const noexcept { return handle_; }
    void set_transaction(transaction* t) noexcept { transaction_ = t; }

private:
    int transaction_allows() const;

    hkey handle_ = 0;
    transaction* transaction_ = nullptr;
};

// The root key named by the path's first component ("HKCR", "HKCU", "HKU", "HKLM", or
// empty, matched exactly) and the rest of the path; a path without such a component is used
// whole below the current user's root.
std::pair<hkey, std::string> split_root(const std::string& path);

// "Software\Nordvik\zcfg7", below the current user's root.
const std::string& program_key();

// Fills node from the key (its children are replaced); read_error on any failure.
void read(storage& node, const std::string& path);
// Writes node into the key, creating it when missing; write_error on any failure.
void write(const storage& node, const std::string& path);
// True when the key opens for reading; never throws.
bool exists(const std::string& path) noexcept;

// The steps of read and write.
void read_key(hkey k, storage& node);
void read_value(storage& node, const std::string& name, std::uint32_t type,
    const std::vector<std::uint8_t>& data);
void write_key(hkey k, const storage& node);
void write_value(hkey k, const storage& node);
// A text that Boost's lexical_cast reads as a long long outside the 32-bit range.
bool try_qword(const std::string& text, long long& value);
// A text that Boost's lexical_cast reads as an int.
bool try_dword(const std::string& text, int& value);
void check_read(int code);
void check_write(int code);

} // namespace registry
} // namespace s11n
