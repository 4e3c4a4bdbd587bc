// The page of one stage of the cyclogram: its header (enabled flag, caption, description,
// start and stop outputs, archiving, autorun, length, loop count, next stage, start time and
// week days), its parameters with their points, and how the operator panels show it (a
// sub-form). The header takes only the fields the user changed; the caption, the enabled
// flag, the panel settings, the parameters and the points are written as the user edits.
#pragma once

#include "gui/framework/delegate.h"
#include "gui/framework/editor.h"
#include "gui/framework/shown_values.h"

#include <QWidget>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <memory>

namespace Ui {
class stage_editor;
}
class QAbstractItemView;
class QAction;
class pstage_editor;
class stage;
class stage_param;
class stage_points_model;
class zelta7;

// "hh:mm:ss" of a duration, the hours taking as many digits as they need; and the duration of
// the first "dd:dd:dd" in a text, zero when it has none.
QString hms_text(const boost::posix_time::time_duration& d);
boost::posix_time::time_duration parse_hms(const QString& text);

// The cells of the point table, by the kind of the parameter's target: the point type, its
// time, its event output, the action and the value (a number within an analog output's scale,
// a number or a task for a regulator). Each editor writes straight into the point.
class point_delegate : public delegate {
    Q_OBJECT
public:
    explicit point_delegate(QAbstractItemView* view);

    void set_root(zelta7* root) { root_ = root; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    zelta7* root_ = nullptr;
};

class stage_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    explicit stage_editor(QWidget* parent = nullptr);
    ~stage_editor() override;

    // u must be a stage (std::bad_cast otherwise).
    void load(unit& u) override;
    // The edited caption is checked first ("Stage same caption already exist" when another
    // stage of the cyclogram shows it, blanks at both ends ignored): a refusal writes nothing.
    // Then the header fields the user changed and the panel settings.
    void store(unit& u) override;
    QWidget* widget() override { return this; }
    bool can_copy() override { return true; }
    unit* copy() override;
    bool can_paste(const unit& u) override;
    void paste(const unit& u) override;
    // 0 start, 1 stop, 2 loop count, 3 length, 4 next stage; 5 + p parameter p (selected);
    // 45 + 64 p + k point k of parameter p (selected).
    QWidget* field_widget(int n) override;

    pstage_editor* panel_page() const { return pstage_; }
    const stage_param* copied_param() const { return copied_.get(); }

    // The current parameter into the page's clipboard; the clipboard's channel and points into
    // the current parameter.
    void copy_param();
    void paste_param();

    // Whether another stage of s's cyclogram shows text as its caption.
    static bool has_same_caption(const stage& s, const QString& text);

public slots:
    void enabled_clicked(bool on);
    void penabled(bool on);
    void add_param();
    void del_param();
    void add_point();
    void del_point();
    void move_up_param();
    void move_down_param();
    void move_up_point();
    void move_down_point();
    void param_changed(const QModelIndex& current, const QModelIndex& previous);
    // The user picked a target in the channel field: it is stored and the actions it does
    // not allow are reset.
    void param_chan_changed();

public:
    // Not declared as slots: the form's connection by name would take their "on_" names for
    // its own.
    void on_id_changed(const QString& text);
    void on_caption_changed(const QString& text);

private:
    stage* bound_stage() const;
    stage_param* current_param() const;
    int current_param_row() const;
    // The point table for the current parameter's own target.
    void show_points();
    void fill_next_stages(const stage& s);
    QList<QWidget*> field_widgets() const;
    void update_ctrls();

    std::unique_ptr<Ui::stage_editor> ui_;
    pstage_editor* pstage_ = nullptr;
    point_delegate* points_delegate_ = nullptr;
    QWidget* days_[7] = {};
    QAction* add_param_ = nullptr;
    QAction* del_param_ = nullptr;
    QAction* up_param_ = nullptr;
    QAction* down_param_ = nullptr;
    QAction* add_point_ = nullptr;
    QAction* del_point_ = nullptr;
    QAction* up_point_ = nullptr;
    QAction* down_point_ = nullptr;
    std::unique_ptr<stage_param> copied_;
    shown_values shown_;
};
