// The page of one panel trend: enabled, caption (two lines of ten as the panel shows them),
// the channel recorded, the scale of an analog channel, sampling period, length of the
// history, what is stored and which value of each period. Only the lengths the panel can keep
// for the period are offered, and those that would overfill the panel's trend flash are shown
// disabled; a period or length that overfills it is refused and rolled back.
#pragma once

#include "gui/framework/editor.h"
#include "zelta7/panels/trend.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <utility>

namespace Ui {
class trend_editor;
}
class panel;

class trend_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    explicit trend_editor(QWidget* parent = nullptr);
    ~trend_editor() override;

    // u must be a trend (std::bad_cast otherwise).
    void load(unit& u) override;
    // Writes the fields the user changed since the page was filled; u must be a trend.
    void store(unit& u) override;
    QWidget* widget() override { return this; }
    bool can_copy() override { return true; }
    // A new trend of the page's values.
    unit* copy() override;
    bool can_paste(const unit& u) override;
    // The bound trend takes u (a trend) as the page shows it, unless the panel's trends would
    // then outgrow their flash by more than the paste tolerance.
    void paste(const unit& u) override;
    // 0: the channel, 1: the length.
    QWidget* field_widget(int n) override;

    // The fields' handlers. Not declared as slots: the form's by-name connection would take
    // the "on_" names for its own and complain.
    void enable(bool on);
    void change_channel();
    void change_period(int);
    void change_length(int);
    void copy_settings();
    void on_id_changed(const QString& text);

    // The page's values as a trend.
    trend make_trend() const;

private:
    trend* bound_trend() const;
    const panel* trend_panel() const;
    void fill(const trend& t);
    // Offers the length rows [range.first, range.second); length stays chosen when offered,
    // else the first row.
    void set_lengths(std::pair<std::uint32_t, std::uint32_t> range, std::uint32_t length);
    std::pair<std::uint32_t, std::uint32_t> allowed_lengths(std::uint32_t period) const;
    void update_controls();
    // Whether the panel's trends fit their flash as the project holds them now; with warn the
    // refusal is shown when they do not.
    bool check_memory(bool warn) const;

    std::unique_ptr<Ui::trend_editor> ui_;
    // The page's values right after the last fill.
    trend shown_;
};
