// The program's only top-level window. It owns the configuration being edited and hosts every
// operation of the shell as one of its slots. The slots live in several files by subject:
//   main_window.cpp           construction, docks, status bar, timers, change tracking, close
//   main_window_actions.cpp   actions, menus, toolbars, the Last files submenu
//   main_window_editors.cpp   the editor stack, the project tree and the action rules
//   main_window_memory.cpp    the memory usage labels
//   main_window_settings.cpp  window settings and the last-files list
//   main_window_files.cpp     new, open, save, backup and auto-save
//   main_window_later.cpp     slots whose operations come with later parts of the shell
#pragma once

#include "gui/framework/debug_link_source.h"
#include "gui/shell/kept_objects.h"
#include "gui/shell/search.h"
#include "zelta7/unit.h"

#include <QByteArray>
#include <QDateTime>
#include <QMainWindow>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

class QAction;
class QDockWidget;
class QItemSelection;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QToolBar;
class QToolButton;
class QTreeView;
class QWidget;
namespace comm {
struct datfile_location;
}
struct break_point;
class cnumber;
class module_unit;
class panel;
class processor;
class history_data;
class protocol;
class proxy_model;
class search_editor;
class unit;
class validator;
struct validator_message;
class validator_editor;
class view_editor;
class zelta7;
class debug_session;
class watch_editor;
namespace comm {
class zelbus;
}

class main_window : public QMainWindow {
    Q_OBJECT
public:
    // Builds the whole window, then opens the only command-line argument after the program's
    // path, or starts a new configuration (arguments as QCoreApplication::arguments gives them).
    explicit main_window(const QStringList& arguments = QStringList());
    ~main_window() override;

    // ---- change tracking ----------------------------------------------------------------
    // Modified means that a save now would write another configuration than the last save
    // wrote: every change the project file keeps counts, whether devices receive it or not.
    void remember_saved();
    bool is_modified();
    void remember_written();
    bool differs_from_written();

    // ---- editor stack and project tree --------------------------------------------------
    // An invalid index stands for the project tree's current item.
    void show_current_editor(const QModelIndex& index = QModelIndex());
    // The page's can_leave; an error of the page's store passes to the caller.
    bool commit_editor(const QModelIndex& index = QModelIndex());
    void update_actions(const QModelIndex& index = QModelIndex());
    // The device the current tree item belongs to; the processor by default.
    module_unit* current_module() const;
    void rebuild_models();
    proxy_model* make_elements_model();

    // ---- memory usage labels -------------------------------------------------------------
    void update_memory_status();
    void update_scheme_background_label();
    void update_scheme_elements_label();

    // ---- settings --------------------------------------------------------------------------
    void read_settings();
    void restore_win_state();
    void save_win_state();
    void write_settings();
    void rebuild_last_files_menu();

    // ---- project files ---------------------------------------------------------------------
    // Each returns false when it stopped before its end (cancelled, or a save it asked for
    // did not happen); errors pass to the caller.
    bool new_config();
    bool open_file(const QString& path);
    bool maybe_save();
    // An empty path, or one that names no existing file, asks for the name.
    bool save_config(const QString& path);
    void save_backup(const QString& path);
    void auto_save();
    QString update_title();

    // ---- state the other parts of the shell and the tests read ---------------------------
    zelta7* root() const { return root_.get(); }
    const QString& current_path() const { return current_path_; }
    void set_current_path(const QString& path) { current_path_ = path; }
    const QStringList& last_files() const { return last_files_; }
    bool idle() const { return idle_; }
    QTreeView* project_tree() const { return project_tree_; }
    QTreeView* elements_tree() const { return elements_tree_; }
    QStackedWidget* editor_stack() const { return editor_stack_; }
    proxy_model* project_proxy() const { return project_proxy_; }
    // The page on top of the editor stack.
    view_editor* current_page() const;
    view_editor* empty_page() const { return empty_page_; }
    // The page that edits objects of exactly this class; null when none does.
    view_editor* page_for(const std::type_info& type) const;
    // The registered pages in the order of their creation, each once.
    const std::vector<view_editor*>& pages() const { return pages_; }
    // Status labels, left to right: memory, scheme background, scheme elements, RES, BLK, PWR.
    QLabel* status_label(int i) const { return status_labels_[i]; }
    QTimer& autosave_timer() { return autosave_timer_; }
    QTimer& pulse_timer() { return pulse_timer_; }
    // The clock of the auto-save names; tests replace it.
    void set_clock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    // The entries of the navigation history whose objects exist, where they are now.
    std::vector<std::pair<unit*, QString>> navigation_history() const;

    // Clears the idle flag for a scope and sets it back on the way out, only when it was set
    // on entry, so nested operations leave it clear until the outermost one ends.
    class idle_scope {
    public:
        explicit idle_scope(main_window& w) : flag_(w.idle_), was_(w.idle_) { flag_ = false; }
        ~idle_scope() { if (was_) flag_ = true; }
        idle_scope(const idle_scope&) = delete;
        idle_scope& operator=(const idle_scope&) = delete;

    private:
        bool& flag_;
        bool was_;
    };

signals:
    void clear_highlight();
    void breakpoint_rem();

public slots:
    // ---- File ------------------------------------------------------------------------------
    void on_new_config();
    void on_open_config();
    void on_last_files();
    void save_config();
    void save_config_as();
    void on_export_usb();
    void on_export_usb_all();
    void on_report();
    void on_export_conf();
    void on_import_conf();
    void on_autosave_timer();

    // ---- Edit ------------------------------------------------------------------------------
    void copy();
    void paste();
    void copy_panel_chan();
    void clear_panel();

    // ---- navigation, search, validation --------------------------------------------------
    void jump_to_parent();
    void jump_to_first_child();
    void jump_to_next_sibling();
    void jump_to_prev_sibling();
    void back();
    void on_go_back();
    void on_active_clicked();
    void on_assigned_clicked();
    void on_find_new_line();
    void on_find_line_next();
    void on_navigate(int, int);
    void on_validator_select();
    void on_go_to(const unit& u, const std::string& symbol, const std::string& body);

    // ---- Device ----------------------------------------------------------------------------
    void read();
    void write();
    void write_all();
    void read_all();
    void verify();
    void validate();
    void settings();
    void verify_report();
    void on_hot_blocks_self();
    void on_hot_blocks_dev();
    void on_generate_conf();

    // ---- Debug -----------------------------------------------------------------------------
    void on_deb_start_dev();
    void on_deb_start_emul();
    void on_deb_start();
    void on_deb_pause();
    void on_deb_stop();
    void on_deb_step();
    void on_deb_nav();
    void on_rem_pnts();
    void on_deb_timer();
    bool on_terminate_timer();
    void on_deb_pulse_timer();
    void on_add_point();
    void on_add_watch(int, int);
    void on_add_watch();
    void on_set_hand_value(cnumber& c, const QString& value, const QString& text);

    // ---- Help ------------------------------------------------------------------------------
    void help();
    void about();

    // ---- project tree and pages ------------------------------------------------------------
    void project_tree_item_changed(const QModelIndex& current, const QModelIndex& previous);
    void project_tree_selected_changed(const QItemSelection& selected, const QItemSelection& deselected);
    void on_activate(const QModelIndex& index);
    void on_unit_begin_resize(bool grow, const unit& u, int first, int last);
    void on_unit_end_resize(bool grow, const unit& u);
    void on_expand(const unit& u);
    void on_set_curr_index(const unit& u);
    void on_begin_reset_model();
    void on_end_reset_model();
    void on_watch_added_in_fbd();
    void on_unit_changed(const unit& u);
    void on_unit_pasted(const unit& u);
    void on_insert_element(const QModelIndex& index);

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Construction steps (main_window.cpp, main_window_actions.cpp, main_window_editors.cpp).
    void create_actions();
    void create_menus();
    void create_toolbars();
    void create_status_bar();
    void create_central_area();
    // step 0: the Project dock; 1: the Elements dock; 2: the watch, search and validator
    // docks and the timers' connections.
    void create_docks(int step);
    void create_editors();

    // The row of an object in the project tree; invalid when it has none.
    QModelIndex row_of(const unit& u) const;

    // ---- members, in the order of construction -------------------------------------------
    // Actions (main_window_actions.cpp).
    QAction* new_act_ = nullptr;
    QAction* open_act_ = nullptr;
    QAction* save_act_ = nullptr;
    QAction* save_as_act_ = nullptr;
    QAction* export_usb_act_ = nullptr;
    QAction* export_usb_all_act_ = nullptr;
    QAction* report_act_ = nullptr;
    QAction* export_conf_act_ = nullptr;
    QAction* import_conf_act_ = nullptr;
    QAction* quit_act_ = nullptr;
    QAction* copy_act_ = nullptr;
    QAction* paste_act_ = nullptr;
    QAction* panel_chan_copy_act_ = nullptr;
    QAction* clear_panel_act_ = nullptr;
    QAction* to_parent_act_ = nullptr;
    QAction* to_first_child_act_ = nullptr;
    QAction* to_next_sibling_act_ = nullptr;
    QAction* to_prev_sibling_act_ = nullptr;
    QAction* back_act_ = nullptr;
    QAction* go_back_act_ = nullptr;
    QAction* read_act_ = nullptr;
    QAction* write_act_ = nullptr;
    QAction* write_all_act_ = nullptr;
    QAction* read_all_act_ = nullptr;
    QAction* verify_act_ = nullptr;
    QAction* validate_act_ = nullptr;
    QAction* settings_act_ = nullptr;
    QAction* verify_report_act_ = nullptr;
    QAction* hot_self_act_ = nullptr;
    QAction* hot_dev_act_ = nullptr;
    QAction* gen_conf_act_ = nullptr;
    QAction* deb_start_dev_act_ = nullptr;
    QAction* deb_start_emul_act_ = nullptr;
    QAction* deb_start_act_ = nullptr;
    QAction* deb_pause_act_ = nullptr;
    QAction* deb_stop_act_ = nullptr;
    QAction* deb_step_act_ = nullptr;
    QAction* deb_nav_act_ = nullptr;
    QAction* rem_pnts_act_ = nullptr;
    QAction* active_act_ = nullptr;
    QAction* assigned_act_ = nullptr;
    QAction* help_act_ = nullptr;
    QAction* about_act_ = nullptr;
    QAction* about_qt_act_ = nullptr;
    QToolButton* hot_blocks_button_ = nullptr;
    QToolButton* deb_start_button_ = nullptr;
    QToolButton* filter_button_ = nullptr;
    // Created for the search, placed in no toolbar.
    QToolButton* find_next_button_ = nullptr;

    // Navigation history: {object, text}, walked backwards by "&Go back".
    std::vector<std::pair<unit_ref, QString>> history_;

    QMenu* file_menu_ = nullptr;
    QMenu* edit_menu_ = nullptr;
    QMenu* view_menu_ = nullptr;
    QMenu* toolbars_menu_ = nullptr;
    QMenu* device_menu_ = nullptr;
    QMenu* debug_menu_ = nullptr;
    QMenu* help_menu_ = nullptr;
    QMenu* last_files_menu_ = nullptr;

    QLabel* status_labels_[6] = {};
    std::vector<QToolBar*> toolbars_;
    QToolBar* find_toolbar_ = nullptr;
    QLineEdit* find_field_ = nullptr;
    QToolBar* go_back_toolbar_ = nullptr;

    QScrollArea* central_area_ = nullptr;
    QStackedWidget* editor_stack_ = nullptr;
    QTreeView* project_tree_ = nullptr;
    QTreeView* elements_tree_ = nullptr;
    QDockWidget* watch_dock_ = nullptr;
    QDockWidget* search_dock_ = nullptr;
    QDockWidget* validator_dock_ = nullptr;
    validator_editor* validator_view_ = nullptr;

    bool follow_ = true;
    // The page on show moves the tree's current row to the object it shows: the page stays as
    // it is, with what it holds unstored.
    bool page_leads_ = false;
    const QString project_extension_;
    const QString data_extension_;
    const QString project_filter_;
    const QString data_filter_;
    const QString default_project_name_;
    QString current_path_;
    std::unique_ptr<zelta7> root_;
    QString import_path_;
    proxy_model* project_proxy_ = nullptr;
    proxy_model* elements_proxy_ = nullptr;
    view_editor* empty_page_ = nullptr;
    // Exact class of an object → its page; several classes may share one page.
    std::unordered_map<std::type_index, view_editor*> editors_;
    // Pages in the order of their creation, each once.
    std::vector<view_editor*> pages_;

    QTimer deb_timer_;
    QTimer terminate_timer_;
    QTimer pulse_timer_;

    // Search state.
    std::vector<search_hit> hits_;
    std::uint32_t hit_ = 0;
    std::string search_text_;

    unit_ref back_target_;
    QStringList last_files_;
    QTimer autosave_timer_;
    bool idle_ = true;
    std::unique_ptr<validator> validation_;
    std::unique_ptr<validator> verification_;
    kept_objects validation_objects_;
    kept_objects verification_objects_;

    // The digest of what the last save wrote (taken at New and Open too, of what a save would
    // have written then), and the copy of the configuration last written to a device.
    std::optional<QByteArray> saved_digest_;
    std::unique_ptr<zelta7> written_;

    std::function<QDateTime()> clock_;

    // ---- editor stack and project tree ----------------------------------------------------
    // Brings every list that names objects in step with the configuration: the navigation
    // history, the hits of the search and the messages of the validation and the verification
    // lose the entries whose objects went, and name the others where they are now. The
    // notices of the models' edits and the action refresh call it, and every way that goes
    // to such an entry's object.
    void forget_gone_objects();
    // Every page lets go of what it shows. Whoever replaces or destroys a part of the
    // configuration that a page may show calls it first (see gui/framework/editor.h); the
    // page on show is loaded again afterwards through show_current_editor.
    void unbind_pages();
    // Everything that shows or keeps objects of the configuration, outside the trees' models,
    // lets it go: the pages (unbind_pages), the watch table and its cell editor, the search
    // results, the validator's messages, and the debugger's session and timers. Whoever
    // replaces the whole configuration (New, Open, a device image, a device read, Generate)
    // or destroys it calls it first; rebuild_models gives the trees and the watch table the
    // configuration that follows. The window's other timers (pulse, auto-save) and its status
    // labels read the configuration through root_ when they run and keep nothing of it.
    void release_configuration();
    // Makes fresh the configuration, once the pages and the models let go of the old one,
    // which goes last.
    void replace_root(std::unique_ptr<zelta7> fresh);
    // The visible page is the panel page (a page is registered for panels and it is on top).
    bool panel_page_visible() const;
    // The object at the project tree's current item; null without one.
    unit* current_unit() const;
    // Seams of pages and dialogs that come later; each does nothing until its side exists.
    // The subprogram and subprogram group pages' signals to the window and back.
    void connect_subprogram_pages();
    // The watch table from and into the root's watch list.
    void refill_watches();
    void read_back_watches();
    // The panel channel copy dialog over the root, modal.
    void run_panel_chan_copy();

    // ---- search ------------------------------------------------------------------------------
public slots:
    // Goes to the object in the project tree and hands text to its page; remember appends the
    // object that was current to the navigation history.
    void on_navigate(const unit& u, const std::string& text, bool remember = true);

public:
    // Goes to hit `position` of the last search; a position past the end does nothing.
    void on_navigate(std::uint32_t position);
    // The hits whose objects exist, where they are now.
    const std::vector<search_hit>& search_hits();
    std::uint32_t search_position() const { return hit_; }
    // Forgets the last search and empties the results. Whoever replaces or refills the root
    // calls it (rebuild_models does), so that no hit can reach a deleted object.
    void clear_search();

private:
    // Puts the results table into the search dock; the end of create_docks(2) calls it.
    void install_search_editor();
    // The results table shows the hits as they are now.
    void show_search_hits();

    search_editor* search_view_ = nullptr;
    kept_objects hit_objects_;

    friend class search_test_access;

    // ---- settings and project files ---------------------------------------------------------
public:

private:
    // Passes the schema subprograms of a file older than the unparsed-text build once through
    // the subprogram page (comes with that page).
    void upgrade_old_subprograms();
    // The current page's part of an auto-save: false when the page forbids it this time (an
    // open property editor); afterwards the page's property sheet is bound again.
    bool prepare_autosave_page();
    void refresh_autosave_page();
    // Puts the path at the front of the last-files list unless it is there, and rebuilds the
    // submenu.
    void record_last_file(const QString& path);
    // The digest of what the configuration saves into the project file, in the order the
    // writer walks it. The two filter switches that a save puts beside it are a view of the
    // tree, not a change of the project: toggling them alone asks no question.
    QByteArray project_digest() const;

    // ---- device image files (main_window_dat.cpp) ----------------------------------------
public:
    // Reads a processor's or a panel's device image file into the configuration; errors pass
    // to the caller with the configuration as it was.
    void open_dat(const QString& path);
    // Gets any root ready for a processor read (rebuild_lists of zelta7/devices/list_rebuild.h).
    static void rebuild_lists(zelta7& root);

    // ---- construction: what the start-up tests read -----------------------------------------
public:
    // The debugger's timers; only debugging starts them.
    const QTimer& debugger_poll_timer() const { return deb_timer_; }
    const QTimer& debugger_terminate_timer() const { return terminate_timer_; }
private:

    // ---- validation, going to a message, navigation and filters --------------------------
public slots:
    // Goes to the subprogram of a stop point or breakpoint.
    void navigate(const break_point& bp);
    // Goes to the channel or regulator a reference text names; the Back target becomes the
    // object that was current.
    void navigate(const QString& text);

public:
    // Validates the configuration into the dock; false when the operation that asked must
    // not go on. The action's slot validate() is validate(true).
    bool validate(bool is_interactive);
    unit* back_target() const { return back_target_.get(); }
    // The last validation's messages, those whose objects went left out.
    validator* validation();
    validator* verification();

private:
    // Appends {u, text} unless the last entry already holds u.
    void remember_in_history(unit* u, const QString& text);
    // Seams of pages and dialogs that come later; each does nothing until its side exists.
    // The subprogram page shows the block of the point (subprogram_editor::go_to_symbol).
    void subprogram_go_to_symbol(view_editor& page, const break_point& bp);
    // The device settings dialog over the root, modal.
    void run_device_settings();

    friend class navigation_test_access;

    // ---- copy and paste ------------------------------------------------------------------
public:
    // Enables Paste exactly when the clipboard file of the current page's key exists.
    void edit_paste_update();
    // The class of the objects the page shows, as the clipboard keys it; empty when the page
    // is registered for no class.
    std::string clipboard_key(view_editor* page) const;
    // The full path of the key's clipboard file (native separators); empty without a key or
    // without a private folder.
    static QString clipboard_file_path(const std::string& key);
    // ---- device operations: read, write, verify (main_window_device.cpp) -----------------
public slots:
    // The 10 ms operation timer: keeps the window and the progress dialog alive.
    void on_timer();

public:
    // 0 when the device matched, 2 for the dialog's debug button, -1 otherwise. verify() is
    // verify(false).
    int verify(bool is_debug);
    void read_module(module_unit* device);
    // restart: the soft-restart option; empty for a device the dialog offers none (panels).
    void write_module(module_unit* device, std::optional<bool> restart);
    void write_module(module_unit* device);
    // True while a device operation runs: a second one cannot start, and the device, file,
    // validation and debugger slots return at once.
    bool device_operation_running() const { return device_operation_; }

private:
    // Marks a device operation for a scope and refreshes the actions when it starts and ends.
    class device_operation_scope {
    public:
        explicit device_operation_scope(main_window& w);
        ~device_operation_scope();
        device_operation_scope(const device_operation_scope&) = delete;
        device_operation_scope& operator=(const device_operation_scope&) = delete;

    private:
        main_window& window_;
        bool was_;
    };
    bool device_operation_ = false;

    // ---- checks before writing (main_window_checks.cpp) -----------------------------------
public:
    bool check_module(module_unit* device, std::optional<bool> restart);
    bool check_is_do_cold_restart(std::optional<bool> restart);
    bool check_ip_addr_changed(module_unit* device);
    bool check_proc_module_list_changed(processor* cpu);
    bool check_proc_hot_blocks(processor* cpu);
    bool check_panel_trend_changed(protocol& p, module_unit* device, panel* pn);

    // ---- hot-load verification and block history (main_window_hot.cpp) -------------------
public:
    // The block history the processor holds; the block store keeps it too afterwards.
    std::unique_ptr<history_data> read_history_from_device(module_unit* device, const std::string& title);
    // True when the write may go on.
    bool hot_blocks_dlg(std::vector<unit*> objects, bool show_go_on, bool show_select);

    // ---- device image file writer (main_window_image.cpp) ---------------------------------
public:
    // No first password: nothing password-related is written.
    void write_image_files(module_unit& device, const comm::datfile_location& target,
                           const std::optional<std::string>& first_password, const std::string& second_password,
                           bool cold_load);

    // ---- device read, write and verify: the steps inside the operations -------------------
private:
    // The verification inside verify's operation: its result, or 1 for differences found.
    int verify_device(bool is_debug);
    // The last verification's messages in the modal chooser; goes to the message chosen.
    void show_verification_report();
    // Goes to the object of the message chosen in a modal chooser over store, whose objects
    // are kept by objects; nothing when it went meanwhile.
    void go_to_chosen_message(const validator& store, const kept_objects& objects, const validator_message& chosen);

    // ---- USB export, reports and channel configuration files (main_window_export.cpp) ------
public:
    // The value-to-load lines of a processor export, each beginning with a line break; empty
    // when the image loads every kind of value hot.
    static std::string value_to_load_lines(const zelta7& root);
    // Writes one layout's pages into the folder of path and its workbook at path; answers the
    // pages that could not be written (on_report names them once both layouts ran).
    QStringList write_modbus_report(const QString& path, bool old_layout);
    // The path chosen in the last import dialog (empty after a cancelled one).
    const QString& import_path() const { return import_path_; }

private:
    void report_unwritten_pages();

    QStringList pending_unwritten_pages_;

    // Debugger control
public:
    // The protocol to the program being debugged: zelbus to the local emulator while the
    // target is the emulator, otherwise over the processor's own exchange settings. Opens the
    // link; its errors pass to the caller.
    static std::unique_ptr<comm::zelbus> make_link(zelta7& root);
    // The emulator runs: its run marker is held, or the process this window started lives.
    bool emulator_running() const;
    // The process id of the emulator this window started; -1 when none.
    long emulator_pid() const { return emulator_pid_; }
    watch_editor* watch_view() const { return watch_view_; }
    // Lends the debug session's link to the editors for one pass (the program scenes, the code
    // editor): kept open over TCP, opened and let go around the pass over a serial line, as the
    // window's own ticks do; none while nothing is debugged or a device operation runs.
    ::debug_link_source* debug_link_source();

public slots:
    // Starts or goes on; the action's on_deb_start() is on_deb_start(true).
    void on_deb_start(bool is_resuming);
    // The subprogram page redraws its debug marks and values for the current run state.
    void update_emul_editor();

private:
    // The session over the current root, made on first use and again for a new root.
    debug_session& debugger();
    // The kept link stays open between polls only when the processor is reached over TCP.
    bool keeps_debug_link() const;
    void focus_watch_table();
    // The window's part of a start once the session runs: timers, editor, actions.
    void debugging_started();
    // The opening both starts share: validation, the page's input, the target chosen and its
    // action made the start button's. False when validation failed.
    bool open_debug_start(std::uint32_t target, QAction* start_action);
    // The changes question before go and step on the emulator: false (and debugging ended)
    // when the user won't go on with a program that differs from the one written.
    bool go_on_despite_changes();
    // Sends a pause or step through the session, forgetting where the program stood: the
    // poll shows where it stands next.
    void send_run_command(void (debug_session::*command)());
    // The window's part of an end the session has already made.
    void debugging_ended(const std::string& message);
    // Ends the emulator this window started, if it still runs.
    void end_emulator_process() noexcept;
    // Writes the processor into the emulator's data file number 1 (the device block list
    // follows), with a hidden progress dialog as the process-wide progress hook.
    void write_debug_image(protocol& file);

    std::unique_ptr<debug_session> debugger_;
    class window_link_source;
    std::unique_ptr<::debug_link_source> link_source_;
    long emulator_pid_ = -1;
    watch_editor* watch_view_ = nullptr;
};




// Combo boxes, spin boxes and sliders below w take the mouse wheel only once they have the
// keyboard focus.
void install_wheel_filters(QWidget* w);
