// Enumerations described by a definition table.
//
// A tagged_enum<D> holds a raw 32-bit value. The table of D gives each allowed value a key
// (the text saved in files and matched in keyword tables) and a caption (the translated
// text shown to the user). Keys are saved exactly as the table spells them and loaded
// ignoring the case of ASCII letters; a raw value that no row holds becomes the first row's
// value, so an object never carries a value that it cannot save.
//
// A definition type D provides:
//   - type_name: the type's own name, for the error text (TAGGED_ENUM_NAME below);
//   - build(): the rows in table order, captions already translated;
//   - optionally row: a row type derived from tagged_enum_row with fields of its own;
//   - optionally default_value: the value of a default-constructed enumeration, when that is
//     not the first row's.
#pragma once

#include "common/exception.h"
#include "common/s11n.h"

#include <boost/format.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Declares the name of a definition type inside its struct.
#define TAGGED_ENUM_NAME(type) static constexpr const char* type_name = #type

struct tagged_enum_row {
    std::uint32_t value;
    std::string key;
    std::string caption;
};

// Key comparison of loading: the ASCII letters A to Z match their lower-case forms; every
// other byte must match exactly, whatever the current locale.
bool tagged_enum_key_equals(const std::string& a, const std::string& b) noexcept;

namespace tagged_enum_detail {
template <class D, class = void>
struct row_of {
    using type = tagged_enum_row;
};
template <class D>
struct row_of<D, std::void_t<typename D::row>> {
    using type = typename D::row;
};

template <class D, class = void>
struct has_default_value : std::false_type {};
template <class D>
struct has_default_value<D, std::void_t<decltype(D::default_value)>> : std::true_type {};
} // namespace tagged_enum_detail

// The table and the failure policy of D.
template <class D>
struct tagged_enum_traits {
    using row = typename tagged_enum_detail::row_of<D>::type;
    using table = std::vector<row>;

    // Built once, at the first use of the enumeration; its captions keep the language that
    // was active then.
    static const table& definitions()
    {
        static const table rows = D::build();
        return rows;
    }

    // An unknown value or key: std::out_of_range "struct D: out_of_range", logged. The record
    // names a fixed place ("common/tagged_enum", line 101) rather than this header's path and
    // line, so that it reads the same from every build and wherever the sources were built.
    [[noreturn]] static void handle_invalid()
    {
        const std::string name = std::string("struct ") + D::type_name;
        ::throw_logged(std::out_of_range(name + ": out_of_range"),
                       boost::format("%s > %s > line %d") % "common/tagged_enum"
                           % ("tagged_enum_traits<" + name + ">::handle_invalid") % 101);
    }
};

template <class D, class Traits = tagged_enum_traits<D>>
class tagged_enum {
public:
    using value_type = std::uint32_t;
    using traits = Traits;
    using row = typename Traits::row;
    using table = typename Traits::table;

    // The definition's default value, or else the first row's; either is a row of the table,
    // so no lookup is needed.
    tagged_enum() : value_(default_raw_value()) {}

    // A value that no row holds becomes the first row's value; the miss is logged.
    tagged_enum(value_type value) : value_(value)
    {
        try {
            find();
        } catch (const std::out_of_range&) {
            value_ = definitions().front().value;
        }
    }

    value_type value() const noexcept { return value_; }
    operator value_type() const noexcept { return value_; }

    static const table& definitions() { return Traits::definitions(); }

    // The row of the value; handle_invalid when there is none.
    const row& find() const { return find(value_); }
    const row& definition() const { return find(value_); }
    const std::string& key() const { return find(value_).key; }
    const std::string& caption() const { return find(value_).caption; }

    static const row& find(value_type value)
    {
        for (const row& r : definitions())
            if (r.value == value)
                return r;
        Traits::handle_invalid();
    }
    static const std::string& key(value_type value) { return find(value).key; }
    static const std::string& caption(value_type value) { return find(value).caption; }

    // The row whose key equals the text ignoring ASCII case; handle_invalid when none does.
    static const row& find_key(const std::string& text)
    {
        if (const row* r = try_find_key(text))
            return *r;
        Traits::handle_invalid();
    }
    // The same row for text that need not be a key (user input): null, without a log record,
    // when no row has it.
    static const row* try_find_key(const std::string& text)
    {
        for (const row& r : definitions())
            if (tagged_enum_key_equals(r.key, text))
                return &r;
        return nullptr;
    }

    // The node's value becomes the key.
    void save(s11n::storage& node) const { node.set_value(key()); }
    // The value becomes that of the row keyed by the node's value; unchanged on failure.
    void load(const s11n::storage& node) { value_ = find_key(node.value()).value; }

    static void save(s11n::storage& node, value_type value) { node.set_value(key(value)); }
    template <class V>
    static void load(const s11n::storage& node, V& value)
    {
        value = static_cast<V>(find_key(node.value()).value);
    }

    // Saves as a named leaf holding the key, as save would fill it. Reading such a child back
    // is the storage's get, through read_value below.
    void put(s11n::storage& node, std::string_view name) const { node.put(name, key(), true); }

private:
    static value_type default_raw_value()
    {
        if constexpr (tagged_enum_detail::has_default_value<D>::value)
            return D::default_value;
        else
            return definitions().front().value;
    }

    value_type value_;
};

// Lets s11n::storage::get, get_n and value_as read an enumeration by its key.
template <class D, class Traits>
void read_value(const s11n::storage& node, tagged_enum<D, Traits>& out)
{
    out.load(node);
}
