// The analog output formula dialog: the formula typed with completion, the blocks a formula
// may call listed by group with a description and help, and the formula's status checked
// again after every change. It returns the text; the channel is the caller's to change.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

class QModelIndex;
class QUrl;
class block_info_proxy_model;
class formula_code_editor;
class program;

namespace Ui {
class aout_formula_dlg;
}

class aout_formula_dlg : public QDialog {
    Q_OBJECT
public:
    // prog gives the completion's identifiers and the status check; it must outlive the
    // dialog.
    aout_formula_dlg(QWidget* parent, const std::string& text, const program* prog);
    ~aout_formula_dlg() override;

    // The typed text without its leading white space; trailing white space stays.
    std::string text() const;

    formula_code_editor* editor() const { return editor_; }

public slots:
    void update_ctrls();
    void load_settings();
    void save_settings();
    void blocks_group_changed(int);
    void block_selection_changed(const QModelIndex& current, const QModelIndex& previous);
    void insert_block(const QModelIndex& index);

public:
    // The handlers of the description's links, the buttons and the help key. Not declared as
    // slots: the form's by-name connection would take their "on_" names for its own and
    // complain.
    void on_anchor_clicked(const QUrl&);
    void on_ok();
    void on_cancel();
    void on_help();

private:
    std::unique_ptr<Ui::aout_formula_dlg> ui_;
    const program* prog_;
    formula_code_editor* editor_;
    block_info_proxy_model* proxy_;
};
