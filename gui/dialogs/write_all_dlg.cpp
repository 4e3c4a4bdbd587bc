// Skeleton: the nine check boxes and the order of the chosen devices, enough for the window's
// operations; the form, the settings and the host check come with the dialog's own work.
#include "gui/dialogs/write_all_dlg.h"

#include "zelta7/zelta7.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace Ui {
class write_all_dlg {};
} // namespace Ui

write_all_dlg::write_all_dlg(QWidget* parent, int mode, zelta7* root, const std::vector<panel*>& present)
    : QDialog(parent), mode_(mode), root_(root), present_(present)
{
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 9; ++i) {
        boxes_[i] = new QCheckBox(this);
        boxes_[i]->setObjectName(i == 0 ? QStringLiteral("is_proc") : QStringLiteral("is_panel_%1").arg(i));
        layout->addWidget(boxes_[i]);
    }
    auto* restart = new QCheckBox(this);
    restart->setObjectName(QStringLiteral("proc_restart"));
    layout->addWidget(restart);
}

write_all_dlg::~write_all_dlg() = default;

std::vector<module_unit*> write_all_dlg::checked_panels() const
{
    std::vector<module_unit*> out;
    if (boxes_[0]->isChecked())
        out.push_back(&root_->cpu);
    for (panel* p : present_)
        if (boxes_[p->index() + 1]->isChecked())
            out.push_back(p);
    return out;
}

std::optional<bool> write_all_dlg::soft_restart() const
{
    const auto* restart = findChild<QCheckBox*>(QStringLiteral("proc_restart"));
    if (!restart->isEnabled())
        return std::nullopt;
    return restart->isChecked();
}

void write_all_dlg::on_change_parameters() {}

void write_all_dlg::on_ok()
{
    accept();
}

void write_all_dlg::on_cancel()
{
    reject();
}
