// Skeleton: the device selector and the soft-restart box, enough for the window's operations;
// the form comes with the dialog's own work.
#include "gui/dialogs/read_write_dlg.h"

#include "gui/framework/gui_helpers.h"
#include "zelta7/zelta7.h"

#include <QCheckBox>
#include <QComboBox>
#include <QVBoxLayout>

namespace Ui {
class read_write_dlg {};
} // namespace Ui

read_write_dlg::read_write_dlg(QWidget* parent, int mode, zelta7* root, module_unit* current)
    : QDialog(parent), mode_(mode), root_(root)
{
    auto* layout = new QVBoxLayout(this);
    auto* modules = new QComboBox(this);
    modules->setObjectName(QStringLiteral("modules"));
    auto* restart = new QCheckBox(this);
    restart->setObjectName(QStringLiteral("restart"));
    layout->addWidget(modules);
    layout->addWidget(restart);
    modules->addItem(QStringLiteral("Processor"));
    if (mode != 5 && mode != 6)
        for (const panel& p : root->panels)
            modules->addItem(to_qstring(p.display_name()));
    const int initial = current == nullptr || current == &root->cpu ? 0 : current->index() + 1;
    modules->setCurrentIndex(mode == 5 || mode == 6 ? 0 : initial);
    restart->setEnabled(modules->currentIndex() == 0);
    connect(modules, QOverload<int>::of(&QComboBox::activated), this, &read_write_dlg::on_change_module);
}

read_write_dlg::~read_write_dlg() = default;

module_unit* read_write_dlg::selected_module() const
{
    const int index = findChild<QComboBox*>(QStringLiteral("modules"))->currentIndex();
    if (index <= 0)
        return &root_->cpu;
    return &root_->panels[static_cast<std::size_t>(index - 1)];
}

std::optional<bool> read_write_dlg::soft_restart() const
{
    const auto* restart = findChild<QCheckBox*>(QStringLiteral("restart"));
    if (!restart->isEnabled())
        return std::nullopt;
    return restart->isChecked();
}

void read_write_dlg::on_change_parameters() {}

void read_write_dlg::on_change_module(int index)
{
    findChild<QCheckBox*>(QStringLiteral("restart"))->setEnabled(index == 0);
}

void read_write_dlg::on_ok()
{
    accept();
}

void read_write_dlg::on_debug()
{
    done(2);
}

void read_write_dlg::on_cancel()
{
    reject();
}
