// The code of a flow-diagram node edited with a whole subprogram page in a modal dialog. The
// caller fills the dialog's program, inserts the page and takes the program back when the
// dialog is accepted; the dialog refuses a code whose first block takes a name that another
// node of the diagram has.
#pragma once

#include "zelta7/program/program.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class prog_block_dlg;
}

class QWidget;
class view_editor;

// The page that edits a node's code: the subprogram page, made with parent. Null while no
// maker is installed, and a node's code is then not opened.
view_editor* make_subprogram_editor(QWidget* parent);
// Installs the maker (an empty one removes it).
void install_subprogram_editor_maker(std::function<view_editor*(QWidget*)> make);

class prog_block_dlg : public QDialog {
    Q_OBJECT
public:
    // names_in_use: the names of the diagram's other nodes; kept by reference, it must outlive
    // the dialog.
    prog_block_dlg(QWidget* parent, const std::vector<std::string>& names_in_use);
    ~prog_block_dlg() override;

    // The page goes above the buttons; it stores into the program's first subprogram on OK.
    void set_editor(view_editor* page);
    view_editor* editor() const { return editor_; }

    // Stores the page into the first subprogram and announces it, then refuses a first block
    // named like one of the names in use (exactly) with the program's exception: the dialog
    // stays open with what was stored.
    void accept() override;

    // The code being edited: its first subprogram.
    program prog;

private:
    std::unique_ptr<Ui::prog_block_dlg> ui_;
    const std::vector<std::string>& names_;
    view_editor* editor_ = nullptr;
};
