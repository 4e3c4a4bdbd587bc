// The users of one operator panel and their access rights: for each of the six users whether
// it exists, its caption, password, logon channel, timeout and its level in every rights
// area; for the panel the user logged on automatically and the logoff channel. The dialog
// edits a copy of the panel's users; the opener takes the copy when it is accepted. It checks
// nothing: the users' validation reports equal passwords and the like.
#pragma once

#include "gui/framework/shown_values.h"
#include "zelta7/panels/rig_list.h"

#include <QDialog>

#include <memory>
#include <vector>

namespace Ui {
class rigs_dlg;
}
class QComboBox;
class QListWidgetItem;
class QStandardItem;
class TreeBox;
class channels;
class panel;
class rig_model;

class rigs_dlg : public QDialog {
    Q_OBJECT
public:
    // p and chans are kept, not owned; without chans the channel pickers offer nothing.
    rigs_dlg(QWidget* parent, const panel* p, channels* chans);
    ~rigs_dlg() override;

    // The edited copy of the panel's users.
    const rig_list& users() const { return users_; }

    // "User %d", and " (caption)" after it for a user with a caption.
    static QString user_text(const rig& user);

    // The handlers. Not declared as slots: the form's by-name connection would take the
    // "on_" names for its own and complain.
    void user_changed(QListWidgetItem* current, QListWidgetItem* previous);
    void on_ok();
    void on_cancel();
    void on_caption_changed(const QString& text);
    void on_enable_clicked(bool checked);
    void on_reset();
    void on_set_all();
    void on_help();
    void reject() override;

private:
    // One level choice of the tree: its area, the position in the area (0 for the single
    // areas) and its combo box.
    struct level_choice {
        int area;
        std::size_t position;
        QComboBox* combo;
    };

    void build_tree();
    void add_choice(QStandardItem* row, int area, std::size_t position, bool enabled);
    void setup_picker(TreeBox* box);
    void load_user(int i);
    void store_user(int i);
    void update_ctrls();
    void save_settings();
    void restore_settings();
    // Whether the panel's level lists, password form and fields are those of a 1601.
    bool type_1601() const;
    QList<QWidget*> field_widgets() const;

    std::unique_ptr<Ui::rigs_dlg> ui_;
    rig_list users_;
    const panel* panel_;
    channels* channels_;
    rig_model* model_;
    std::vector<level_choice> choices_;
    shown_values shown_;
    // While a user is loaded, the fields' signals change nothing in the users.
    bool loading_ = false;
};
