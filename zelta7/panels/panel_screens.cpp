/*
 * Implements the screen base, the fixed-slot screens and the bounded screen groups, plus
 * panel_screens, which owns one group per screen kind. Each group stores its screens in a deque
 * and links every screen as it is added. An empty caption is replaced by the screen's numbered
 * title. Saving and loading name each screen by the group's screen_key and each group by a fixed
 * key. Write, read, verify and validate on panel_screens walk the six groups in child order. The
 * screen count byte is checked against the group's capacity before any other data of the group is
 * sent or taken.
 */
#include "zelta7/panels/panel_screens.h"

#include "comm/protocol.h"
#include "common/exception.h"
#include "common/s11n.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/panels/panel.h"

#include <boost/format.hpp>

#include <utility>

// Starts from the parent, so a panel passed in is never returned for itself.
panel* find_parent_panel(const unit& u)
{
    for (unit* p = u.parent(); p != nullptr; p = p->parent())
        if (auto* found = dynamic_cast<panel*>(p))
            return found;
    return nullptr;
}

void write_screen_count(protocol& p, std::uint32_t address, const unit& group, std::size_t count,
                        std::size_t capacity)
{
    // The refusal is thrown before write_memory, so an oversized group sends nothing.
    if (count > capacity)
        THROW_LOGGED(unit::write_error(group, tr_format("panel_screens", "Screens count %d exceeds %d",
                                                         static_cast<int>(count), static_cast<int>(capacity))));
    const std::uint8_t byte = static_cast<std::uint8_t>(count);
    p.write_memory(address, &byte, 1);
}

std::uint8_t read_screen_count(protocol& p, std::uint32_t address, const unit& group, std::size_t capacity)
{
    std::uint8_t byte = 0;
    // The byte is read first and then checked; a value above capacity throws, so the caller
    // unpacks nothing.
    p.read_memory(address, &byte, 1);
    if (byte > capacity)
        THROW_LOGGED(unit::read_error(group, tr_format("panel_screens", "Screens count %d exceeds %d",
                                                        static_cast<int>(byte), static_cast<int>(capacity))));
    return byte;
}

// ---- screens --------------------------------------------------------------------------------

void panel_screen::set_caption(const std::string& text)
{
    // The caption is kept in panel form, so later comparisons see what the panel shows.
    caption = to_panel_text(text);
}

bool panel_screen::compare(validator* store, const panel_screen& other, const unit* owner) const
{
    // Results are reported under the owner when one is given, else under this screen, labelled by
    // id_text().
    const validator::scope s(store, owner != nullptr ? owner : this, id_text());
    return s.check(panel_text_equal(caption, other.caption), tr_utf8("panel_screen", "Caption"));
}

void panel_screen::do_save(s11n::storage& node) const
{
    // Written even when empty, so a load restores an empty caption rather than keeping the old
    // one.
    node.put("caption", caption, true);
}

void panel_screen::do_load(const s11n::storage& node)
{
    std::string text;
    node.get("caption", text);
    set_caption(text);
}

template <class T, std::size_t N>
void fixed_panel_screen<T, N>::do_save(s11n::storage& node) const
{
    // One "item" child per slot, in slot order, including empty slots, so a reload puts each
    // reference back in its place.
    panel_screen::do_save(node);
    for (const T& item : items)
        node.put("item", item.to_text(), true);
}

template <class T, std::size_t N>
void fixed_panel_screen<T, N>::do_load(const s11n::storage& node)
{
    panel_screen::do_load(node);
    // Slots are filled in the order the "item" children appear, at most N. Slots with no matching
    // child keep their previous value; other child names are skipped.
    std::size_t i = 0;
    for (const s11n::storage& child : node) {
        if (i >= N)
            break;
        if (child.name() == "item")
            items[i++] = cnumber::parse(child.value());
    }
}

// Instantiated for slot counts 12, 48 and 400.
template class fixed_panel_screen<cnumber, 12>;
template class fixed_panel_screen<cnumber, 48>;
template class fixed_panel_screen<cnumber, 400>;

namespace {

// Numbers are 1-based. Index 2 with caption "Pumps" gives "Trend screen 3 - Pumps"; with an empty
// caption it gives "Trend screen 3".
std::string numbered(const std::string& title, int index, const std::string& with_caption,
                     const std::string& caption)
{
    if (caption.empty())
        return (boost::format(title) % (index + 1)).str();
    return (boost::format(with_caption) % (index + 1) % caption).str();
}

std::string id(const char* prefix, std::uint32_t index)
{
    // Example: format_id(0) for trends gives "TRNDS1".
    return prefix + std::to_string(static_cast<std::int32_t>(index) + 1);
}

} // namespace

std::string trend_screen::display_name() const
{
    return numbered(tr_utf8("trends", "Trend screen %d"), index(), tr_utf8("trends", "Trend screen %d - %s"), caption);
}
std::string trend_screen::format_id(std::uint32_t i) { return id("TRNDS", i); }
// Matches the prefix in any letter case, followed by digits, with the prefix and the number in
// separate groups.
std::string trend_screen::id_pattern() { return "([Tt][Rr][Nn][Dd][Ss])(\\d+)"; }

std::string bar_screen::display_name() const
{
    return numbered(tr_utf8("bars", "Bargraphes %d"), index(), tr_utf8("bars", "Bargraphes %d - %s"), caption);
}
std::string bar_screen::format_id(std::uint32_t i) { return id("BAR", i); }
std::string bar_screen::id_pattern() { return "([Bb][Aa][Rr])(\\d+)"; }

std::string info_screen::display_name() const
{
    return numbered(tr_utf8("info", "Information %d"), index(), tr_utf8("info", "Information %d - %s"), caption);
}
std::string info_screen::format_id(std::uint32_t i) { return id("INFO", i); }
std::string info_screen::id_pattern() { return "([Ii][Nn][Ff][Oo])(\\d+)"; }

std::string state_screen::display_name() const
{
    return numbered(tr_utf8("state", "State %d"), index(), tr_utf8("state", "State %d - %s"), caption);
}
std::string state_screen::format_id(std::uint32_t i) { return id("STATE", i); }
std::string state_screen::id_pattern() { return "([Ss][Tt][Aa][Tt][Ee])(\\d+)"; }

// ---- groups ---------------------------------------------------------------------------------

template <class X, std::size_t N>
void panel_screen_group<X, N>::link_child(std::size_t i)
{
    unit::link_child(i);
    X& screen = this->items_type::at(i);
    // The default caption comes from display_name; with the caption still empty, that is the bare
    // numbered title.
    if (screen.caption.empty())
        screen.set_caption(screen.display_name());
}

template <class X, std::size_t N>
void panel_screen_group<X, N>::do_save(s11n::storage& node) const
{
    for (const X& screen : *this)
        screen.save(node.add_child(screen_key()));
}

template <class X, std::size_t N>
void panel_screen_group<X, N>::do_load(const s11n::storage& node)
{
    // Screens are removed from the back until the group is empty, then reloaded from the node.
    while (!this->empty())
        this->items_type::remove(this->size() - 1);
    const std::string key = screen_key();
    for (const s11n::storage& child : node) {
        // Children beyond the capacity are dropped, so a file with 30 trend screens loads 24.
        if (this->size() >= N)
            break;
        if (child.name() != key)
            continue;
        X screen;
        screen.load(child);
        this->items_type::push_back(screen);
        // Each screen is linked as soon as it is added, which also gives an empty caption its
        // title.
        this->link_child(this->size() - 1);
    }
}

template <class X, std::size_t N>
void panel_screen_group<X, N>::do_validate(validator& store)
{
    for (X& screen : *this)
        screen.validate(store);
}

// Capacities: 24 trends, 24 bars, 16 info, 4 state, 8 scheme screens and 80 faces.
template class panel_screen_group<trend_screen, 24>;
template class panel_screen_group<bar_screen, 24>;
template class panel_screen_group<info_screen, 16>;
template class panel_screen_group<state_screen, 4>;
template class panel_screen_group<msch_screen, 8>;
template class panel_screen_group<msch_face, 80>;

std::string trend_screens::display_name() const { return tr_utf8("trends", "Trend screens"); }
std::string trend_screens::screen_key() const { return "trends"; }
std::string bar_screens::display_name() const { return tr_utf8("bars", "Bargraph screens"); }
std::string bar_screens::screen_key() const { return "bar"; }
std::string info_screens::display_name() const { return tr_utf8("info", "Information screens"); }
std::string info_screens::screen_key() const { return "info"; }
std::string state_screens::display_name() const { return tr_utf8("state", "State screens"); }
std::string state_screens::screen_key() const { return "state"; }

// ---- the six groups -------------------------------------------------------------------------

panel_screens::panel_screens()
    : trends_(new trend_screens), bars_(new bar_screens), infos_(new info_screens),
      states_(new state_screens), mschs_(new msch_screens), faces_(new msch_faces)
{
    // Only the default constructor links the groups; a copy is linked by its owner or by
    // assignment through swap.
    link_children();
}

panel_screens::panel_screens(const panel_screens& o)
    : unit(o), trends_(new trend_screens(*o.trends_)), bars_(new bar_screens(*o.bars_)),
      infos_(new info_screens(*o.infos_)), states_(new state_screens(*o.states_)),
      mschs_(new msch_screens(*o.mschs_)), faces_(new msch_faces(*o.faces_))
{
}

panel_screens& panel_screens::operator=(const panel_screens& other)
{
    // Copy and swap: if copying throws, this object is left unchanged.
    if (this != &other) {
        panel_screens temporary(other);
        swap(temporary);
    }
    return *this;
}

panel_screens::~panel_screens() = default;

const unit& panel_screens::child(std::size_t i) const
{
    switch (i) {
    case 0: return *trends_;
    case 1: return *bars_;
    case 2: return *infos_;
    case 3: return *states_;
    case 4: return *mschs_;
    case 5: return *faces_;
    // Any index of 6 or more throws, matching child_count.
    default: THROW_LOGGED(std::out_of_range("panel_screens"));
    }
}

unit& panel_screens::child(std::size_t i)
{
    // Uses the const version, so both overloads share one switch.
    return const_cast<unit&>(static_cast<const panel_screens*>(this)->child(i));
}

std::string panel_screens::display_name() const
{
    return tr_utf8("zelta7", "Screens");
}

unit* panel_screens::clone() const
{
    return new panel_screens(*this);
}

void panel_screens::swap(panel_screens& other)
{
    std::swap(trends_, other.trends_);
    std::swap(bars_, other.bars_);
    std::swap(infos_, other.infos_);
    std::swap(states_, other.states_);
    std::swap(mschs_, other.mschs_);
    std::swap(faces_, other.faces_);
    // After the pointers are exchanged, both sides are relinked so each group reports the right
    // parent.
    link_children();
    other.link_children();
}

bool panel_screens::compare(validator* report, const panel_screens& o, const unit* owner) const
{
    (void)owner;
    // Every group is compared even after a mismatch, so the report lists the differences of all
    // six; ok is placed last in each && so it never cuts a comparison short.
    bool ok = trends_->items_type::verify(report, *o.trends_, trends_.get());
    ok = bars_->items_type::verify(report, *o.bars_, bars_.get()) && ok;
    ok = infos_->items_type::verify(report, *o.infos_, infos_.get()) && ok;
    ok = states_->items_type::verify(report, *o.states_, states_.get()) && ok;
    ok = mschs_->items_type::verify(report, *o.mschs_, mschs_.get()) && ok;
    ok = faces_->items_type::verify(report, *o.faces_, faces_.get()) && ok;
    return ok;
}

namespace {
// Node names in child order; they differ from the groups' screen keys, such as "bars" here against
// "bar".
const char* const group_keys[6] = { "trends", "bars", "infos", "states", "mschs", "mschs_faces" };
}

void panel_screens::do_save(s11n::storage& node) const
{
    for (std::size_t i = 0; i < 6; ++i)
        child(i).save(node.add_child(group_keys[i]));
}

void panel_screens::do_load(const s11n::storage& node)
{
    for (std::size_t i = 0; i < 6; ++i) {
        s11n::storage::const_iterator it;
        // A group whose node is absent keeps its current screens.
        if (node.find(group_keys[i], false, it))
            child(i).load(*it);
    }
}

// The groups are written in child order 0 to 5; reading, verifying and validating follow the same
// order.
void panel_screens::do_write(protocol& p)
{
    for (std::size_t i = 0; i < 6; ++i)
        child(i).write(p);
}

void panel_screens::do_read(protocol& p)
{
    for (std::size_t i = 0; i < 6; ++i)
        child(i).read(p);
}

void panel_screens::do_verify(validator& report, protocol& p)
{
    for (std::size_t i = 0; i < 6; ++i)
        child(i).verify(report, p);
}

void panel_screens::do_validate(validator& store)
{
    for (std::size_t i = 0; i < 6; ++i)
        child(i).validate(store);
}
