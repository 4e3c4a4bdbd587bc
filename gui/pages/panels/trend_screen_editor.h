// The page of one trend screen: caption, vertical shift and scale (whole percent, kept at a sum
// of at most 100 while a slider moves), the period with the time span it gives on the panel
// (never shorter than the slowest trend's sampling period on the screen), the twelve slots with
// their trend, line colour and text colour, and which panel users may see or edit the screen.
#pragma once

#include "gui/framework/delegate.h"
#include "gui/framework/editor.h"
#include "zelta7/panels/trend_screen.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class trend_screen_editor;
}
class QSlider;

// The editors of the slot table: the panel's trends in use for column 0, the panel's colour
// chooser for column 1 (drawn as a square of the slot's colour), the text colours for
// column 2. A choice goes into the slot at once.
class trend_screen_delegate : public delegate {
    Q_OBJECT
public:
    using delegate::delegate;

    static constexpr int swatch_side = 22;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // An editor left without a current item (a stored value it cannot show) writes nothing.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class trend_screen_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    explicit trend_screen_editor(QWidget* parent = nullptr);
    ~trend_screen_editor() override;

    // u must be a trend screen (std::bad_cast otherwise).
    void load(unit& u) override;
    // Writes the caption, shift, scale and period where the user changed them since the page
    // was filled; the slots are the screen's own already. u must be a trend screen.
    void store(unit& u) override;
    QWidget* widget() override { return this; }
    bool can_copy() override;
    unit* copy() override;
    bool can_paste(const unit& u) override;
    void paste(const unit& u) override;
    // A message about slot n (below 12) selects its row.
    void focus_field(const validator_message& m) override;

    // The handlers. Not declared as slots: the form's by-name connection would take the "on_"
    // names for its own and complain.
    void slider_changed(int);
    void model_changed();
    void on_set_default_colors(bool);
    void on_id_changed(const QString& text);

    // The page's values as a screen: the bound screen with the page's caption, shift, scale
    // and period.
    trend_screen make_screen() const;
    // The slowest sampling period among the trends of the screen's slots (also those beyond
    // the count in use); the first period when no slot holds a trend.
    trend_period slowest_period() const;

private:
    trend_screen* bound_screen() const;
    void fill(const trend_screen& s);
    void update_labels(const QSlider* sender);

    std::unique_ptr<Ui::trend_screen_editor> ui_;
    trend_screen_delegate* delegate_;
    QString shift_template_;
    QString scale_template_;
    QString period_template_;
    // The page's values right after the last fill.
    trend_screen shown_;
};
