// The screens of one operator panel: six bounded groups, one per screen kind, and what the
// kinds share (caption, numbered title, identifier and its pattern, fixed slots).
//
// Each kind's fields, device record, checks and comparison live with the kind in its own
// header.
#pragma once

#include "zelta7/panels/bar_screen.h"
#include "zelta7/panels/info_screen.h"
#include "zelta7/panels/panel_screen.h"
#include "zelta7/panels/state_screen.h"
#include "zelta7/panels/trend_screen.h"
#include "zelta7/schemes/msch_screen.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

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
