// What the screens of a panel share: the screen base with its caption, the fixed-slot
// screen, and the bounded group of screens of one kind.
#pragma once

#include "zelta7/cnumber.h"
#include "zelta7/unit_list.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class panel;

// The nearest ancestor of u (never u itself) that is a panel; null when there is none.
panel* find_parent_panel(const unit& u);

// The screen count byte of a group in the panel image. Writing refuses more screens than the
// group holds, reading a count above it is a read error of the group: both before anything of
// the group is sent or changed, since the panel's areas and the users' rights arrays end there.
void write_screen_count(protocol& p, std::uint32_t address, const unit& group, std::size_t count,
                        std::size_t capacity);
std::uint8_t read_screen_count(protocol& p, std::uint32_t address, const unit& group, std::size_t capacity);

class panel_screen : public leaf_unit {
public:
    std::string caption;
    // Stores the text as the panel shows it.
    void set_caption(const std::string& text);

    // Screens compare by their kinds' fields; the caption so far.
    bool compare(validator* store, const panel_screen& other, const unit* owner) const;
    friend bool operator==(const panel_screen& a, const panel_screen& b)
    {
        return a.compare(nullptr, b, nullptr);
    }

protected:
    void do_write(protocol&) override {}
    void do_read(protocol&) override {}
    void do_verify(validator&, protocol&) override {}
    void do_validate(validator&) override {}
    // "caption" (written also when empty).
    void do_save(s11n::storage& node) const override;
    // Without "caption" the caption becomes empty.
    void do_load(const s11n::storage& node) override;
};

// A screen with N slots of T held in place.
template <class T, std::size_t N>
class fixed_panel_screen : public panel_screen {
public:
    static constexpr std::size_t slot_count = N;
    std::array<T, N> items {};

    // Every slot holds the empty reference; a slot with either word set counts as used.
    bool is_empty() const
    {
        return std::all_of(items.begin(), items.end(), [](const T& slot) { return slot.is_empty(); });
    }

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
};

template <class X, std::size_t N>
class panel_screen_group : public unit_list<X, unit, std::deque<X>> {
public:
    static constexpr std::size_t capacity = N;
    using items_type = typename unit_list<X, unit, std::deque<X>>::items_type;

    // The storage node name of each screen.
    virtual std::string screen_key() const = 0;
    // Links the screen and gives an empty caption the screen's numbered title.
    void link_child(std::size_t i) override;

protected:
    void do_save(s11n::storage& node) const override;
    // Replaces the screens by the children named screen_key, at most N.
    void do_load(const s11n::storage& node) override;
    void do_write(protocol&) override {}
    void do_read(protocol&) override {}
    void do_verify(validator&, protocol&) override {}
    void do_validate(validator& store) override;
};

