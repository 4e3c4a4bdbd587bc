#include "gui/pages/program/prog_block_dlg.h"

#include "ui_prog_block_dlg.h"

#include "common/exception.h"
#include "common/translation.h"
#include "gui/framework/editor.h"
#include "zelta7/program/block.h"
#include "zelta7/program/subprogram.h"

#include <QWidget>

namespace {

std::function<view_editor*(QWidget*)>& editor_maker()
{
    static std::function<view_editor*(QWidget*)> make;
    return make;
}

} // namespace

view_editor* make_subprogram_editor(QWidget* parent)
{
    return editor_maker() ? editor_maker()(parent) : nullptr;
}

void install_subprogram_editor_maker(std::function<view_editor*(QWidget*)> make)
{
    editor_maker() = std::move(make);
}

prog_block_dlg::prog_block_dlg(QWidget* parent, const std::vector<std::string>& names_in_use)
    : QDialog(parent, Qt::WindowSystemMenuHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::prog_block_dlg>()),
      names_(names_in_use)
{
    ui_->setupUi(this);
}

prog_block_dlg::~prog_block_dlg() = default;

void prog_block_dlg::set_editor(view_editor* page)
{
    editor_ = page;
    if (page)
        ui_->verticalLayout->insertWidget(0, page->widget());
}

void prog_block_dlg::accept()
{
    if (!prog.empty()) {
        ::subprogram& first = prog.at(0);
        if (editor_)
            editor_->store_and_notify(first);
        // The page keeps program text and leaves the blocks to be built when needed; the
        // name check and the node need them now. Text that does not parse keeps the dialog
        // open with the parser's message.
        if (first.empty() && !first.get_text().empty())
            first.rebuild_blocks();
        if (first.size() > 0) {
            const std::string& name = first.at(0).name;
            for (const std::string& used : names_)
                if (used == name)
                    THROW_LOGGED(exception(tr_format("prog_block_dlg", "Block with name %s is already in use.", name)));
        }
    }
    QDialog::accept();
}
