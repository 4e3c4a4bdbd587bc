#include "zelta7/unit.h"

#include "comm/panel_text_codec.h"
#include "comm/process_hook.h"
#include "comm/protocol.h"
#include "common/s11n.h"
#include "common/text_encoding.h"
#include "common/translation.h"
#include "platform/little_endian.h"
#include "zelta7/zelta7.h"


#include <stdexcept>
#include <vector>

namespace {

// The location is built only when an error passes, not on every call of a wrapper.
boost::format location(const char* function, int line)
{
    return boost::format("%s > %s > line %d") % __FILE__ % function % line;
}

// How the message of a standard error that is not one of ours enters a wrapper's error:
// as it is for save and load, as a system text for device operations.
enum class foreign_text { as_is, system };

// The error filter of the wrappers. The wrapper's own error class E passes unchanged, since
// the object that raised it has already named itself; so does an interrupt of the user.
// Any other error of ours or of the standard library is wrapped once, naming this unit.
// Anything else (protocol::terminated among them) passes untouched.
template <class E, class Body>
void exception_filter(const unit& u, const char* function, int line, foreign_text foreign,
                      Body&& body)
{
    try {
        body();
    } catch (const unit::interrupt_exception& e) {
        ::throw_logged(e, location(function, line));
    } catch (const E& e) {
        ::throw_logged(e, location(function, line));
    } catch (const exception& e) {
        ::throw_logged(E(u, e.what()), location(function, line));
    } catch (const std::exception& e) {
        // Device operations meet the errors of the system and the libraries (links, sockets).
        // Here those report in UTF-8 already; converting them from the ANSI code page, as a
        // Windows build must, would garble them.
        const std::string text = foreign == foreign_text::system ? system_text_to_utf8(e.what())
                                                                 : std::string(e.what());
        ::throw_logged(E(u, text), location(function, line));
    }
}

} // namespace

unit::save_error::save_error(const unit& u, const std::string& text)
    : exception(tr_format("unit", "%s: save error. %s", u.display_name(), text))
{
}
unit::save_error::~save_error() noexcept = default;

unit::load_error::load_error(const unit& u, const std::string& text)
    : exception(tr_format("unit", "%s: load error. %s", u.display_name(), text))
{
}
unit::load_error::~load_error() noexcept = default;

unit::read_error::read_error(const unit& u, const std::string& text)
    : exception(tr_format("unit", "%s: read error. %s", u.display_name(), text))
{
}
unit::read_error::~read_error() noexcept = default;

unit::write_error::write_error(const unit& u, const std::string& text)
    : exception(tr_format("unit", "%s: write error. %s", u.display_name(), text))
{
}
unit::write_error::~write_error() noexcept = default;

unit::verify_error::verify_error(const unit& u, const std::string& text)
    : exception(tr_format("unit", "%s: verify error. %s", u.display_name(), text))
{
}
unit::verify_error::~verify_error() noexcept = default;

unit::interrupt_exception::interrupt_exception(const std::string& message) : exception(message) {}
unit::interrupt_exception::~interrupt_exception() noexcept = default;

unit::unit() noexcept : parent_(nullptr) {}

unit::unit(const unit&) noexcept : parent_(nullptr) {}

unit& unit::operator=(const unit&) noexcept
{
    return *this;
}

unit::~unit()
{
    if (self_) {
        *self_ = nullptr;
        unit_ref::anchored_.fetch_sub(1, std::memory_order_relaxed);
    }
}

std::string unit::id_text() const
{
    return display_name();
}

void unit::link_child(std::size_t i)
{
    unit& c = child(i);
    c.parent_ = this;
    const std::size_t n = c.child_count();
    for (std::size_t j = 0; j < n; ++j)
        c.link_child(j);
}

zelta7* unit::root() const
{
    if (parent_ == nullptr)
        return nullptr;
    unit* top = parent_;
    while (top->parent_ != nullptr)
        top = top->parent_;
    return dynamic_cast<zelta7*>(top);
}

int unit::index() const
{
    if (parent_ == nullptr)
        return -1;
    const std::size_t n = parent_->child_count();
    for (std::size_t i = 0; i < n; ++i)
        if (&parent_->child(i) == this)
            return static_cast<int>(i);
    return -1;
}

void unit::adopt(unit& part)
{
    part.parent_ = this;
    part.link_children();
}

void unit::link_children()
{
    const std::size_t n = child_count();
    for (std::size_t i = 0; i < n; ++i)
        link_child(i);
}

void unit::save(s11n::storage& node) const
{
    exception_filter<save_error>(*this, "unit::save", __LINE__, foreign_text::as_is,
                                 [&] { do_save(node); });
}

void unit::load(const s11n::storage& node)
{
    exception_filter<load_error>(*this, "unit::load", __LINE__, foreign_text::as_is,
                                 [&] { do_load(node); });
}

void unit::write(protocol& p)
{
    exception_filter<write_error>(*this, "unit::write", __LINE__, foreign_text::system, [&] {
        if (process_hook* hook = p.hook)
            hook->set_phase_text(tr_format("unit", "Writing - %s", display_name()));
        do_write(p);
        if (process_hook* hook = p.hook)
            hook->next_phase();
    });
}

void unit::read(protocol& p)
{
    exception_filter<read_error>(*this, "unit::read", __LINE__, foreign_text::system, [&] {
        if (process_hook* hook = p.hook)
            hook->set_phase_text(tr_format("unit", "Reading - %s", display_name()));
        do_read(p);
        if (process_hook* hook = p.hook)
            hook->next_phase();
    });
}

void unit::verify(validator& report, protocol& p)
{
    exception_filter<verify_error>(*this, "unit::verify", __LINE__, foreign_text::system, [&] {
        if (process_hook* hook = p.hook)
            hook->set_phase_text(tr_format("unit", "Verifying - %s", display_name()));
        do_verify(report, p);
        if (process_hook* hook = p.hook)
            hook->next_phase();
    });
}

void unit::validate(validator& store)
{
    do_validate(store);
}

leaf_unit::~leaf_unit() = default;

std::size_t leaf_unit::child_count() const
{
    return 0;
}

const unit& leaf_unit::child(std::size_t) const
{
    THROW_LOGGED(std::out_of_range("leaf unit"));
}

unit& leaf_unit::child(std::size_t)
{
    THROW_LOGGED(std::out_of_range("leaf unit"));
}

namespace {
std::uint16_t panel_order(std::uint16_t v) noexcept
{
    if (panel_color_order != 1)
        return v;
    return static_cast<std::uint16_t>(((v & 0x001F) << 11) | (v & 0x07E0) | ((v >> 11) & 0x001F));
}
} // namespace

std::uint16_t color565_load(std::uint16_t stored)
{
    return panel_order(stored);
}

void color565_store(std::uint16_t& place, std::uint16_t colour)
{
    place = panel_order(colour);
}

std::uint16_t color565_load(const std::uint8_t* field)
{
    return panel_order(static_cast<std::uint16_t>(platform::little_endian(field, 2)));
}

void color565_store(std::uint8_t* field, std::uint16_t colour)
{
    platform::put_little_endian(field, panel_order(colour), 2);
}

namespace {

// Whether the panel character set shows every character of the text as it is: printable
// ASCII in either set, and in Windows-1251 also the Russian letters (U+0410 to U+044F, Ё
// and ё). Such a text, which most captions are, comes back from the set unchanged but for
// its trailing blanks, with no round trip through UTF-16 and the code page.
bool shown_as_is(const std::string& text)
{
    const bool russian = panel_text_mode == 1;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p < end) {
        if (*p >= 0x20 && *p < 0x7F) {
            ++p;
            continue;
        }
        if (!russian || end - p < 2)
            return false;
        const unsigned char second = p[1];
        const bool letter = (*p == 0xD0 && ((second >= 0x90 && second <= 0xBF) || second == 0x81))
                            || (*p == 0xD1 && ((second >= 0x80 && second <= 0x8F) || second == 0x91));
        if (!letter)
            return false;
        p += 2;
    }
    return true;
}

} // namespace

std::string to_panel_text(const std::string& text)
{
    if (text.empty())
        return text;
    if (shown_as_is(text)) {
        const std::string::size_type last = text.find_last_not_of(' ');
        return last == std::string::npos ? std::string() : text.substr(0, last + 1);
    }
    std::vector<std::uint8_t> field(text.size(), 0);
    const auto n = static_cast<std::uint32_t>(field.size());
    panel_text_encode(text, field.data(), n);
    return panel_text_decode(field.data(), n);
}

bool panel_text_equal(const std::string& a, const std::string& b)
{
    return to_panel_text(a) == to_panel_text(b);
}

std::string blank_control_characters(const std::string& text)
{
    // Neither byte occurs inside a UTF-8 sequence of another character.
    std::string blanked = text;
    for (char& c : blanked)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return blanked;
}

std::atomic<std::size_t> unit_ref::anchored_ { 0 };

unit_ref::unit_ref(const unit* u)
{
    if (u == nullptr)
        return;
    if (!u->self_) {
        u->self_ = std::make_shared<unit*>(const_cast<unit*>(u));
        anchored_.fetch_add(1, std::memory_order_relaxed);
    }
    self_ = u->self_;
}

unit* unit_ref::get() const noexcept
{
    const std::shared_ptr<unit*> self = self_.lock();
    return self ? *self : nullptr;
}

identity_shift::identity_shift(unit& list) : list_(list)
{
    if (unit_ref::anchored_.load(std::memory_order_relaxed) == 0)
        return;
    std::vector<std::size_t> path;
    const std::size_t n = list.child_count();
    for (std::size_t k = 0; k < n; ++k)
        set_aside(list.child(k), k, path, held_);
}

identity_shift::~identity_shift()
{
    if (!done_)
        give_back(held_, [this](std::size_t k) { return element(k); });
}

void identity_shift::inserted(std::size_t i)
{
    done_ = true;
    give_back(held_, [this, i](std::size_t k) { return element(k < i ? k : k + 1); });
}

void identity_shift::removed(std::size_t i)
{
    done_ = true;
    give_back(held_, [this, i](std::size_t k) { return k == i ? nullptr : element(k < i ? k : k - 1); });
}

void identity_shift::move(unit& from, unit& to)
{
    if (unit_ref::anchored_.load(std::memory_order_relaxed) == 0)
        return;
    std::vector<held> kept;
    std::vector<std::size_t> path;
    set_aside(from, 0, path, kept);
    give_back(kept, [&to](std::size_t) { return &to; });
}

unit* identity_shift::element(std::size_t k) const
{
    return k < list_.child_count() ? &list_.child(k) : nullptr;
}

void identity_shift::set_aside(unit& u, std::size_t element, std::vector<std::size_t>& path, std::vector<held>& out)
{
    if (u.self_) {
        out.push_back({ element, path, std::move(u.self_) });
        unit_ref::anchored_.fetch_sub(1, std::memory_order_relaxed);
    }
    const std::size_t n = u.child_count();
    for (std::size_t i = 0; i < n; ++i) {
        path.push_back(i);
        set_aside(u.child(i), element, path, out);
        path.pop_back();
    }
}

template <class Element>
void identity_shift::give_back(std::vector<held>& kept, Element element)
{
    for (held& h : kept) {
        unit* u = element(h.element);
        for (std::size_t i = 0; u != nullptr && i < h.path.size(); ++i)
            u = h.path[i] < u->child_count() ? &u->child(h.path[i]) : nullptr;
        // Every identity below the list was set aside, so an object that has one is not the
        // place of this one; the identity ends rather than taking another object's over.
        if (u == nullptr || u->self_) {
            *h.self = nullptr;
            continue;
        }
        *h.self = u;
        u->self_ = std::move(h.self);
        unit_ref::anchored_.fetch_add(1, std::memory_order_relaxed);
    }
    kept.clear();
}
