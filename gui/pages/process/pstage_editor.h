// How each of the eight operator panels shows one stage: whether it shows it, under which
// caption, which commands it offers and whether it archives it. A sub-form at the bottom of the
// stage page, which loads it with the stage and takes the eight records back. The form works on
// a copy of the records; a record takes only the fields the user changed, so a caption the
// panel cannot show and a "Copy caption" rule nobody applied stay as the project holds them.
#pragma once

#include "gui/framework/shown_values.h"
#include "zelta7/process/stage.h"

#include <QWidget>

#include <memory>

namespace Ui {
class pstage_editor;
}
class QListWidgetItem;
class zelta7;

class pstage_editor : public QWidget {
    Q_OBJECT
public:
    // Appends itself to parent's box layout.
    explicit pstage_editor(QWidget* parent);
    ~pstage_editor() override;

    void load(stage& s, zelta7& root);
    // The shown panel into the copy, then the copy into s when the user changed something.
    void store(stage& s);

    // The working copy's record of panel row.
    const stage_panel_settings& record(int row) const { return records_[static_cast<std::size_t>(row)]; }

signals:
    // After every caption edit, with an empty text.
    void nameChanged(const QString& text);
    // The "&Enabled" group was clicked.
    void penabled(bool on);

public slots:
    void panel_changed(QListWidgetItem* current, QListWidgetItem* previous);
    void enabled_toggled(bool on);
    void copy_toggled(bool on);
    void update_ctrls();

public:
    // Not a slot: the form's connection by name would take its "on_" name for its own.
    void on_cap_changed(const QString& text);

private:
    QList<QWidget*> field_widgets() const;
    void save_panel(int row);
    void copy_caption(int row);
    void show_panel(int row);
    void set_item_state(int row, bool enabled);
    int first_enabled() const;
    int current_row() const;

    std::unique_ptr<Ui::pstage_editor> ui_;
    stage::panel_block records_;
    bool copy_ = false;
    stage* stage_ = nullptr;
    zelta7* root_ = nullptr;
    shown_values shown_;
    // Some record or the copy flag took an edit since load.
    bool changed_ = false;
};
