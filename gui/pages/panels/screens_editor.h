// The page of a panel's screens: its six screen lists, one per page of a tool box, each with
// Add, Remove, Move item up and Move item down within the list's capacity. Activating a row
// shows that screen's own page. The buttons of the panel's schemes and faceplates that open a
// screen by its position follow it through removals and moves, and a screen that one of them
// opens is not removed.
#pragma once

#include "gui/framework/editor.h"

#include <QToolBox>

#include <array>

class QTableView;
class panel;
class panel_screens;
class screen_list_model;
class units_toolbar;

class screens_editor : public QToolBox, public view_editor {
    Q_OBJECT
public:
    // The tool box items in order: trend, bar, info, state, scheme and faceplate screens.
    static constexpr int list_count = 6;

    explicit screens_editor(QWidget* parent = nullptr);

    // u is a panel's panel_screens or one of its six groups; the item of a group's list
    // becomes current (the trend screens for the panel_screens).
    void load(unit& u) override;
    // Every action changes the configuration at once: nothing is left to store.
    void store(unit&) override {}
    QWidget* widget() override { return this; }
    bool can_copy() override { return false; }
    unit* copy() override { return nullptr; }
    bool can_paste(const unit&) override { return false; }
    void paste(const unit&) override {}

    units_toolbar* toolbar() const { return toolbar_; }
    QTableView* view(int item) const { return views_[static_cast<std::size_t>(item)]; }

public slots:
    void insert_unit_clicked();
    // Refused with the list of the panel's buttons that open the screen; otherwise asked.
    void remove_unit_clicked();
    void move_up_unit_clicked();
    void move_down_unit_clicked();
    void update_ctrls(int = 0);

private:
    // The current item's model, made on the bound panel's group when the view has none.
    screen_list_model* current_model(bool make);
    screen_list_model* make_model(panel_screens& screens, int item);
    panel* owner() const;
    void move(bool up);

    std::array<QTableView*, list_count> views_ {};
    units_toolbar* toolbar_ = nullptr;
    panel_screens* screens_ = nullptr;
};
