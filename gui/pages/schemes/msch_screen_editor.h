// The page of one mnemonic scheme or faceplate: its caption, its element list, the tool row
// of element kinds the panel offers, the canvas and the property sheet.
#pragma once

#include "gui/framework/editor.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QToolBar;
class QAction;
class msch_canvas;
class msch_element;
class msch_props_editor;
class msch_screen;
class object_props;

class msch_screen_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    explicit msch_screen_editor(QWidget* parent = nullptr);
    ~msch_screen_editor() override;

    void load(unit& u) override;
    void store(unit& u) override;
    // The canvas and the sheet let go of the scheme and its elements too.
    void unbind() override;
    QWidget* widget() override { return this; }
    bool can_copy() override { return true; }
    unit* copy() override;
    bool can_paste(const unit& u) override;
    void paste(const unit& u) override;
    void focus_field(const validator_message& m) override;
    void save_state(QSettings& s) override;
    void restore_state(QSettings& s) override;

    // Binds the sheet again to the current element, or to the scheme.
    void refresh_props();
    // False while one of the sheet's editors has a question or popup open.
    bool is_autosave_allowed() const;

    msch_canvas* canvas() const { return canvas_; }
    msch_props_editor* props() const { return props_; }
    QToolBar* toolbar() const { return toolbar_; }
    QComboBox* element_list() const { return element_list_; }

public slots:
    void set_type(QAction* action);
    void on_clear();
    void on_element_changed(const msch_element* e);
    void on_list_index_changed(int row);
    void on_mnemo_image_save();
    void on_z_order();
    void update_ctrls();
    void lock_toggled(bool);
    void on_id_changed(const QString& text);

private:
    void create_header(QWidget* header);
    void create_work_area();
    void build_toolbar();
    void fill_element_list();
    void select_list_row(const msch_element* e);
    msch_screen* scheme() const;

    msch_props_editor* props_ = nullptr;
    msch_canvas* canvas_ = nullptr;
    QLabel* rights_label_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QPushButton* clear_button_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QLineEdit* caption_edit_ = nullptr;
    QComboBox* element_list_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QPushButton* lock_button_ = nullptr;
    object_props* props_tree_ = nullptr;
    // Owns the tools of the current panel; replaced at every load.
    QObject* tools_ = nullptr;
};
