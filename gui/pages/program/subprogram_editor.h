// The page of one subprogram: its caption, description and call flags, and its program as text
// in the code editor or as a schema of blocks on a scene, with the block palette, the block
// description and the properties sheet beside it. A group subprogram shows its member table
// and the group toolbar instead. The code editor and the scenes ask the page for the
// subprogram shown, the configuration above it, whether it is in sight, and to announce a
// changed break point.
#pragma once

#include "gui/framework/editor.h"
#include "gui/pages/program/diagram_scene.h"
#include "gui/pages/program/schema_scene.h"
#include "zelta7/program/block.h"
#include "zelta7/program/block_type.h"

#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class subprogram_editor;
}

class QAction;
class QCheckBox;
class QComboBox;
class QGraphicsItem;
class QMenu;
class QTextBrowser;
class QToolBar;
class debug_link_source;
class dragListView;
class object_props;
class prog_blocks_props_editor;
class program;
class program_block;
class program_highlighter;
class sub_code_editor;
class subprogram;
class subprogram_group_model;
class subprogram_toolbar;
class zoom_toolbar;
struct break_point;

class subprogram_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    // dialog_mode: the page lives in a block's program dialog.
    subprogram_editor(QWidget* parent, bool dialog_mode);
    ~subprogram_editor() override;

    // The bound unit when it is a subprogram; null otherwise.
    ::subprogram* subprogram() const;

    // ---- the page contract ---------------------------------------------------------------
    QWidget* widget() override { return this; }
    bool can_leave() override;
    void load(unit& u) override;
    // Stops the code editor's and the scenes' reads and lets go of the member table, the
    // sheet's subprogram and the completion lists, which name parts of the program.
    void unbind() override;
    // Refuses an empty caption or one another subprogram has; a group's members are checked
    // too. A refused store leaves the subprogram as it was loaded.
    void store(unit& u) override;
    bool can_copy() override;
    unit* copy() override;
    bool can_paste(const unit& u) override;
    void paste(const unit& u) override;
    void focus_field(const validator_message& m) override;
    void save_state(QSettings& s) override;
    void restore_state(QSettings& s) override;

    // ---- what the owners and the other parts of the page use -----------------------------
    QString caption_text() const;
    // Fills the widgets and the current tab from s.
    void load_view(::subprogram& s);
    // Which controls show, which may be edited, which are enabled; element is the schema item
    // that has just changed, or null.
    void update_controls(const QGraphicsItem* element);
    // Shows the statement of a break point (the debugger's stop, a message, a search hit).
    void go_to_symbol(const break_point& where);
    void go_to_reference(const std::string& text);
    // The text tab may be left.
    bool can_change_tab();
    // The view's own commands on a zoom toolbar: the schema's, or the diagram's.
    void fill_view_toolbar(QToolBar* toolbar, bool schema);
    // The debug session's link for the scene's and the code editor's reads.
    void set_link_source(debug_link_source* source);
    // The schema tab is current.
    bool schema_tab_current() const;
    // The undo rings of both scenes forgotten: the subprograms they held are gone.
    void clear_histories();

    const bool dialog_mode;

    // The scenes: the schema of the Schema tab, the flow diagram of the page never shown.
    ::schema_scene schema;
    ::diagram_scene diagram;

    sub_code_editor* code_editor() const { return texts_; }
    subprogram_toolbar* group_toolbar() const { return sub_toolbar_; }
    zoom_toolbar* schema_zoom() const { return zoom_; }
    prog_blocks_props_editor* props() const { return props_editor_; }
    object_props* props_sheet() const { return props_sheet_; }
    QComboBox* schema_blocks_combo() const { return schema_blocks_combo_; }
    dragListView* palette() const { return palette_; }
    // The alignment menu, reached from a flat button of the schema toolbar.
    QMenu* align_menu() const { return align_menu_; }
    // The group member table's model while a group is shown; null otherwise.
    subprogram_group_model* group_model() const;

    QAction* reroute_action = nullptr;
    QAction* reroute_current_action = nullptr;
    QAction* properties_action = nullptr;
    QAction* add_pin_action = nullptr;
    QAction* remove_pin_action = nullptr;
    QAction* remove_block_action = nullptr;
    QAction* mouse_lock_action = nullptr;
    QCheckBox* state_check = nullptr;

signals:
    // The break points changed while the program runs: the window sends them to the device.
    void breakpoint_added();
    void activated(QModelIndex);
    void watch_added();
    void go_to(const unit& src, const std::string& sym, const std::string& body);

public slots:
    void clear_highlight();
    // An element of the project tree dropped or chosen for the text.
    void insert_element(QModelIndex index);
    void on_editingFinished();
    void on_sub_clicked(QModelIndex);
    void on_call_clicked(bool);
    void on_show_debug_values_clicked(bool);
    // A break point was set, removed or edited: sent to the device while debugging, and the
    // subprogram announced as changed.
    void emit_point_added();
    void on_rem_points();
    // The help page of a block algorithm.
    void show_block_help(QString block);

private slots:
    void blocks_group_changed(int);
    void insert_block(QModelIndex index);
    void block_selection_changed(QModelIndex current, QModelIndex previous);
    void on_anchor_clicked(QUrl url);
    void on_tab_update(int);
    void on_tab_save(int);
    void on_element_changed(const QGraphicsItem* item);
    void on_scale_changed();
    void zplus_clicked();
    void zminus_clicked();
    void on_route();
    void on_route_current();
    void on_rel_align();
    void on_abs_align();
    void on_list_index_changed(int index);
    void on_insert_unit_clicked();
    void on_remove_unit_clicked();
    void on_insert_ref_clicked();
    void on_remove_ref_clicked();
    void on_set_text_clicked();
    void on_set_schema_clicked();
    void on_lock_changed();
    void model_changed();
    void on_move_up_ref_clicked();
    void on_move_down_ref_clicked();
    void on_dropped_sub();
    void on_id_changed(QString);
    void on_del_editor_created();
    void on_export_clicked();
    void on_import_clicked();
    void arrange();
    void on_go_to(std::string sym, std::string body);

public:
    // The description of a palette block in a text browser.
    void fill_description(QTextBrowser* brows, block_type block_tag);

private:
    // The member table shows group; null leaves it empty. The table lets go of a group before
    // the program's list is edited, which may move or free the group.
    void show_members(::subprogram* group);
    // After a store: the caption field shows the caption as kept when changed was typed.
    void show_kept_caption(const ::subprogram& s, bool changed);
    // The caption the subprogram takes while the caption field holds field.
    std::string live_caption(const QString& field) const;
    // A group's checks and writes in place of the page's own (store step 4).
    void store_group(::subprogram& group);
    // The group toolbar's enabling.
    void update_group_toolbar();
    // The current member row one place down or up, the program arranged again.
    void move_member(bool down);
    // The member subprogram of the current member row; null for none.
    ::subprogram* current_member() const;
    // The program of the bound subprogram; null for none.
    ::program* bound_program() const;
    // The program announced changed; the tree told to show u current (null: nothing).
    void announce_program(const unit* current);
    void zoom_by(int step);
    // The schema tab's scene and view follow the scale of the subprogram's settings.
    void apply_scale(bool schema_view);

    std::unique_ptr<Ui::subprogram_editor> ui_;
    subprogram_toolbar* sub_toolbar_ = nullptr;
    program_highlighter* highlighter_ = nullptr;
    prog_blocks_props_editor* props_editor_ = nullptr;
    object_props* props_sheet_ = nullptr;
    QComboBox* schema_blocks_combo_ = nullptr;
    QComboBox* diagram_blocks_combo_ = nullptr;
    zoom_toolbar* zoom_ = nullptr;
    sub_code_editor* texts_ = nullptr;
    dragListView* palette_ = nullptr;
    QMenu* align_menu_ = nullptr;
    // The caption the bound subprogram had at load: typing renames it at once, and a store
    // that is refused or moves the members' hashes starts from this one.
    std::string loaded_caption_;
    // What the load put into the caption, description and text fields: a store writes back
    // only what differs from these.
    QString loaded_field_;
    QString loaded_description_;
    QString loaded_text_;
    // A group's member rows as the load found them: a store that finds them so, under the
    // caption it loaded, leaves the group as the project holds it.
    std::vector<block> loaded_rows_;
    // The member commands changed the rows since the group was last stored; the reload that
    // follows a command keeps this.
    bool rows_edited_ = false;
};

// ---- helpers of the page ------------------------------------------------------------------

// A "Current block" list: "None", then the blocks from the last to the first, each carrying
// its 1-based position in blocks.
void fill_block_combo(QComboBox* combo, const std::vector<program_block*>& blocks);
// Makes current the entry of block in such a list; "None" when it has none.
void select_block_in_combo(QComboBox* combo, const program_scene& scene, const program_block* block);
// Another subprogram of prog than the one at index has a trimmed caption of that name hash.
bool caption_hash_in_use(std::size_t index, const program& prog, std::uint32_t hash);
// The text without spaces and tabs.
QString remove_blanks(const QString& text);

// Checks the page's tab bar presses: a press on a tab is let through only when the page lets
// the current tab be left.
class tab_filter : public QObject {
    Q_OBJECT
public:
    explicit tab_filter(subprogram_editor* page);
    bool eventFilter(QObject* watched, QEvent* event) override;
};
