#include "common/s11n.h"

#include <boost/format.hpp>
#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace s11n {

namespace {

const char* const bool_kind = "логическим";
const char* const int_kind = "целым значением";
const char* const uint_kind = "целым значением без знака";
const char* const float_kind = "вещественным значением";

template <class T>
T cast_or_throw(const storage& node, const std::string& text, const char* kind)
{
    try {
        return boost::lexical_cast<T>(text);
    } catch (const boost::bad_lexical_cast&) {
        THROW_LOGGED(storage::cast_error(node, kind));
    }
}

// A double beyond the float range becomes an infinity of its sign instead of an undefined
// conversion.
float narrow(double value)
{
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
        return value > 0 ? std::numeric_limits<float>::infinity()
                         : -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

} // namespace

// ---- errors ---------------------------------------------------------------------------------

storage::no_child::no_child(const storage* node, const std::string& child_name)
    : exception(boost::format("Не найдено значение с именем %s")
                % storage::qualified_name(node, child_name)),
      name(storage::qualified_name(node, child_name))
{
}

storage::no_child::~no_child() noexcept = default;

storage::cast_error::cast_error(const storage& node, const std::string& kind)
    : exception(boost::format("%s=%s должно быть %s")
                % storage::qualified_name(node.parent(), node.name()) % node.value() % kind)
{
}

storage::cast_error::~cast_error() noexcept = default;

// ---- construction ---------------------------------------------------------------------------

storage::storage() : parent_(nullptr), binary_(false) {}

storage::storage(storage* parent, const std::string& name, const std::string& value)
    : parent_(parent), name_(name), value_(value), binary_(false)
{
}

storage::storage(const storage& other)
    : parent_(nullptr),
      name_(other.name_),
      value_(other.value_),
      binary_(other.binary_),
      children_(other.children_)
{
    adopt();
}

storage::storage(storage&& other) noexcept
    : parent_(other.parent_),
      name_(std::move(other.name_)),
      value_(std::move(other.value_)),
      binary_(other.binary_),
      children_(std::move(other.children_))
{
    adopt();
}

storage& storage::operator=(const storage& other)
{
    if (this != &other) {
        storage copy(other);
        *this = std::move(copy);
    }
    return *this;
}

storage& storage::operator=(storage&& other) noexcept
{
    if (this != &other) {
        // Take everything out of other first: other may live inside this node's subtree,
        // which goes away with the old children at the end of this block.
        std::string name(std::move(other.name_));
        std::string value(std::move(other.value_));
        const bool binary = other.binary_;
        children_type children(std::move(other.children_));
        name_.swap(name);
        value_.swap(value);
        binary_ = binary;
        children_.swap(children);
        adopt();
    }
    return *this;
}

storage::~storage() = default;

void storage::adopt()
{
    for (storage& child : children_)
        child.parent_ = this;
}

std::string storage::path() const
{
    if (parent_ == nullptr)
        return name_;
    return parent_->path() + "." + name_;
}

std::string storage::qualified_name(const storage* node, const std::string& name)
{
    if (node == nullptr)
        return name;
    return node->path() + "." + name;
}

// ---- building -------------------------------------------------------------------------------

storage& storage::add_child(const std::string& name)
{
    children_.push_back(storage(this, name, std::string()));
    return children_.back();
}

void storage::put(const std::string& name, const std::string& text, bool keep_empty)
{
    if (text.empty() && !keep_empty)
        return;
    children_.push_back(storage(this, name, text));
}

void storage::put(const std::string& name, const char* text, bool keep_empty)
{
    put(name, std::string(text != nullptr ? text : ""), keep_empty);
}

void storage::put(const std::string& name, bool value)
{
    put(name, std::string(value ? "1" : "0"), true);
}

void storage::put(const std::string& name, std::uint8_t value)
{
    put(name, std::to_string(static_cast<unsigned>(value)), true);
}

void storage::put(const std::string& name, int value)
{
    put(name, std::to_string(value), true);
}

void storage::put(const std::string& name, std::uint32_t value)
{
    put(name, std::to_string(value), true);
}

void storage::put(const std::string& name, std::int64_t value)
{
    put(name, std::to_string(value), true);
}

void storage::put(const std::string& name, float value)
{
    put(name, basic_real<float, 5>(value).to_string(), true);
}

void storage::put(const std::string& name, const basic_real<float, 5>& value)
{
    put(name, value.to_string(), true);
}

void storage::put_binary(const std::string& name, const std::vector<std::uint8_t>& bytes,
                         bool keep_empty)
{
    if (bytes.empty() && !keep_empty)
        return;
    storage child(this, name, std::string(bytes.begin(), bytes.end()));
    child.binary_ = true;
    children_.push_back(std::move(child));
}

void storage::remove_child(const std::string& name)
{
    iterator it;
    find(name, true, it);
    children_.erase(it);
}

// ---- finding --------------------------------------------------------------------------------

bool storage::find(const std::string& name, bool required, iterator& it)
{
    const_iterator found;
    const bool ok = std::as_const(*this).find(name, required, found);
    // Erasing the empty range turns the position into a mutable one.
    it = children_.erase(found, found);
    return ok;
}

bool storage::find(const std::string& name, bool required, const_iterator& it) const
{
    it = std::find_if(children_.begin(), children_.end(),
                      [&name](const storage& child) { return child.name_ == name; });
    if (it != children_.end())
        return true;
    if (required)
        THROW_LOGGED(no_child(this, name));
    return false;
}

storage& storage::get_child(const std::string& name)
{
    iterator it;
    find(name, true, it);
    return *it;
}

const storage& storage::get_child(const std::string& name) const
{
    const_iterator it;
    find(name, true, it);
    return *it;
}

// ---- reading --------------------------------------------------------------------------------

bool storage::get_binary(const std::string& name, std::vector<std::uint8_t>& bytes) const
{
    const_iterator it;
    if (!find(name, false, it))
        return false;
    bytes.assign(it->value_.begin(), it->value_.end());
    return true;
}

bool storage::bool_cast(const storage& node)
{
    return cast_or_throw<bool>(node, node.value_, bool_kind);
}

std::int64_t storage::int_cast(const storage& node)
{
    return cast_or_throw<std::int64_t>(node, node.value_, int_kind);
}

std::uint64_t storage::uint_cast(const storage& node)
{
    return cast_or_throw<std::uint64_t>(node, node.value_, uint_kind);
}

double storage::float_cast(const storage& node)
{
    std::string text(node.value_);
    const std::string::size_type comma = text.find(',');
    if (comma != std::string::npos)
        text[comma] = '.';
    return cast_or_throw<double>(node, text, float_kind);
}

void read_value(const storage& node, std::string& out)
{
    out = node.value();
}

void read_value(const storage& node, bool& out)
{
    out = storage::bool_cast(node);
}

void read_value(const storage& node, std::uint8_t& out)
{
    out = static_cast<std::uint8_t>(storage::int_cast(node));
}

void read_value(const storage& node, std::int32_t& out)
{
    out = static_cast<std::int32_t>(static_cast<std::uint32_t>(storage::int_cast(node)));
}

void read_value(const storage& node, std::uint32_t& out)
{
    out = static_cast<std::uint32_t>(storage::uint_cast(node));
}

void read_value(const storage& node, std::int64_t& out)
{
    out = storage::int_cast(node);
}

void read_value(const storage& node, float& out)
{
    out = narrow(storage::float_cast(node));
}

void read_value(const storage& node, basic_real<float, 5>& out)
{
    out = narrow(storage::float_cast(node));
}

} // namespace s11n
