// The screens of one operator panel: six bounded groups, one per screen kind, and what the
// kinds share (caption, numbered title, identifier and its pattern, fixed slots).
//
// The kinds' own fields, device records, checks and comparisons come with their screens;
// until then a screen carries its caption (and its slots, for the fixed-slot kinds), and a
// group's device operations do nothing.
#pragma once

#include "zelta7/cnumber.h"
#include "zelta7/unit_list.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class panel;

// The nearest ancestor of u (never u itself) that is a panel; null when there is none.
panel* find_parent_panel(const unit& u);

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

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
};

// One kind's texts: the numbered title, the identifier and the pattern recognising it.
#define ZCFG7_SCREEN_KIND(name)                                                                   \
    std::string display_name() const override;                                                   \
    unit* clone() const override { return new name(*this); }                                      \
    std::string id_text() const override { return format_id(static_cast<std::uint32_t>(index())); } \
    static std::string format_id(std::uint32_t index);                                            \
    static std::string id_pattern()

class trend_screen : public panel_screen {
public:
    ZCFG7_SCREEN_KIND(trend_screen);
};
class bar_screen : public fixed_panel_screen<cnumber, 12> {
public:
    ZCFG7_SCREEN_KIND(bar_screen);
};
class info_screen : public fixed_panel_screen<cnumber, 48> {
public:
    ZCFG7_SCREEN_KIND(info_screen);
};
class state_screen : public fixed_panel_screen<cnumber, 400> {
public:
    ZCFG7_SCREEN_KIND(state_screen);
};
class msch_screen : public panel_screen {
public:
    ZCFG7_SCREEN_KIND(msch_screen);
};
// A faceplate carries a mnemonic scheme's identifier with its own position.
class msch_face : public panel_screen {
public:
    ZCFG7_SCREEN_KIND(msch_face);
};
#undef ZCFG7_SCREEN_KIND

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

#define ZCFG7_SCREEN_GROUP(name, screen, n)                                      \
    class name : public panel_screen_group<screen, n> {                          \
    public:                                                                      \
        std::string display_name() const override;                               \
        unit* clone() const override { return new name(*this); }                 \
        std::string screen_key() const override;                                 \
    }
ZCFG7_SCREEN_GROUP(trend_screens, trend_screen, 24);
ZCFG7_SCREEN_GROUP(bar_screens, bar_screen, 24);
ZCFG7_SCREEN_GROUP(info_screens, info_screen, 16);
ZCFG7_SCREEN_GROUP(state_screens, state_screen, 4);
ZCFG7_SCREEN_GROUP(msch_screens, msch_screen, 8);
ZCFG7_SCREEN_GROUP(msch_faces, msch_face, 80);
#undef ZCFG7_SCREEN_GROUP

class panel_screens : public unit {
public:
    panel_screens();
    // Deep copies, not linked to this object (its owner or the assignment links them).
    panel_screens(const panel_screens& other);
    // Copy, then swap.
    panel_screens& operator=(const panel_screens& other);
    ~panel_screens() override;

    std::size_t child_count() const override { return 6; }
    // 6 or more: std::out_of_range "panel_screens".
    const unit& child(std::size_t i) const override;
    unit& child(std::size_t i) override;
    std::string display_name() const override;
    unit* clone() const override;

    // Exchanges the groups and relinks both sides.
    void swap(panel_screens& other);
    // The six groups in child order, all of them.
    bool compare(validator* report, const panel_screens& other, const unit* owner) const;

    trend_screens& trends() { return *trends_; }
    bar_screens& bars() { return *bars_; }
    info_screens& infos() { return *infos_; }
    state_screens& states() { return *states_; }
    msch_screens& mschs() { return *mschs_; }
    msch_faces& faces() { return *faces_; }
    const trend_screens& trends() const { return *trends_; }
    const bar_screens& bars() const { return *bars_; }
    const info_screens& infos() const { return *infos_; }
    const state_screens& states() const { return *states_; }
    const msch_screens& mschs() const { return *mschs_; }
    const msch_faces& faces() const { return *faces_; }

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    void do_validate(validator& store) override;

private:
    std::unique_ptr<trend_screens> trends_;
    std::unique_ptr<bar_screens> bars_;
    std::unique_ptr<info_screens> infos_;
    std::unique_ptr<state_screens> states_;
    std::unique_ptr<msch_screens> mschs_;
    std::unique_ptr<msch_faces> faces_;
};
