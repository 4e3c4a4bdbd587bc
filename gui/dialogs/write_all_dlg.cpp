/*
 * Chooses the processor and any of up to eight present panels for a multi-device operation, and
 * lets each row's exchange parameters be changed in place on the configuration's devices. The
 * ticks are saved in QSettings whenever the dialog closes through its buttons, and restored when
 * it opens. OK is refused while two chosen TCP devices share a host. The caller then reads
 * checked_panels and soft_restart.
 */
#include "gui/dialogs/write_all_dlg.h"

#include "common/translation.h"
#include "gui/dialogs/exch_params_dlg.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/user_input.h"
#include "gui/shell/main_window.h"
#include "gui/shell/prompt.h"
#include "ui_write_all_dlg.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/zelta7.h"

#include <QSettings>

#include <algorithm>
#include <string>

namespace {

QString write_all_title(int mode)
{
    switch (mode) {
    case 0:
        return to_qstring(tr_utf8("write_all_dlg", "Read"));
    case 1:
        return to_qstring(tr_utf8("write_all_dlg", "Write"));
    case 2:
        return to_qstring(tr_utf8("write_all_dlg", "Verify"));
    case 3:
        return to_qstring(tr_utf8("write_all_dlg", "Read modification"));
    case 4:
        return to_qstring(tr_utf8("write_all_dlg", "Create modification"));
    case 5:
        return to_qstring(tr_utf8("write_all_dlg", "Verify and debug"));
    case 6:
        return to_qstring(tr_utf8("write_all_dlg", "Hot check"));
    default:
        return QString();
    }
}

// Row 0 is the processor and rows 1 to 8 are panels with index 0 to 7. The form's widgets for rows
// 1 to 8 are found by these numbered object names.
constexpr int row_count = 9;

} // namespace

write_all_dlg::write_all_dlg(QWidget* parent, int mode, zelta7* root, const std::vector<panel*>& present)
    : QDialog(parent), ui_(std::make_unique<Ui::write_all_dlg>()), mode_(mode), root_(root), present_(present)
{
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    const QString title = write_all_title(mode);
    setWindowTitle(title);
    ui_->ok->setText(title);

    params_[0] = ui_->proc_params;
    buttons_[0] = ui_->change_proc_params;
    boxes_[0] = ui_->is_proc;
    for (int n = 1; n < row_count; ++n) {
        params_[n] = findChild<QLineEdit*>(QStringLiteral("panel_params_%1").arg(n));
        buttons_[n] = findChild<QPushButton*>(QStringLiteral("change_panel_params_%1").arg(n));
        boxes_[n] = findChild<QCheckBox*>(QStringLiteral("is_panel_%1").arg(n));
    }
    for (QPushButton* button : buttons_)
        connect(button, &QPushButton::clicked, this, &write_all_dlg::on_change_parameters);

    ui_->is_proc->setChecked(false);
    for (int n = 1; n < row_count; ++n) {
        params_[n]->hide();
        buttons_[n]->hide();
        boxes_[n]->hide();
        boxes_[n]->setChecked(false);
        boxes_[n]->setText(to_qstring(tr_utf8("write_all_dlg", "Panel %1")).arg(n));
    }
    // Only panels present in the list get visible rows. A panel whose index falls outside 0 to 7
    // is left out.
    for (panel* p : present_) {
        const int n = p->index() + 1;
        if (n < 1 || n >= row_count)
            continue;
        params_[n]->show();
        buttons_[n]->show();
        boxes_[n]->show();
    }

    connect(ui_->ok, &QPushButton::clicked, this, &write_all_dlg::on_ok);
    connect(ui_->cancel, &QPushButton::clicked, this, &write_all_dlg::on_cancel);
    // The restart box is shown only for a write. soft_restart tests whether it is enabled, not
    // whether it is visible.
    ui_->proc_restart->setVisible(mode == 1);

    install_wheel_filters(this);
    fill_parameters();
    adjustSize();
    // The size is fixed after hidden rows are left out of the layout, so the dialog fits only the
    // shown rows.
    setFixedSize(size());
    restore_settings();
}

write_all_dlg::~write_all_dlg() = default;

module_unit* write_all_dlg::row_device(int row) const
{
    if (row <= 0)
        return &root_->cpu;
    // Expects at least eight panels in the configuration, since every one of the nine rows is
    // read, hidden or not.
    return &root_->panels[static_cast<std::size_t>(row - 1)];
}

void write_all_dlg::fill_parameters()
{
    for (int n = 0; n < row_count; ++n) {
        params_[n]->setText(to_qstring(row_device(n)->comm.description()));
        // A line too narrow for the text shows its start: the protocol, then the port.
        params_[n]->setCursorPosition(0);
    }
}

void write_all_dlg::save_settings() const
{
    QSettings settings(QStringLiteral("zcfg7"), QString());
    settings.beginGroup(QStringLiteral("write_all_dlg"));
    settings.setValue(QStringLiteral("proc"), boxes_[0]->isChecked());
    // Keys are numbered from the box position plus one, so the processor box is also stored under
    // "panel1".
    for (int i = 0; i < row_count; ++i)
        settings.setValue(QStringLiteral("panel%1").arg(i + 1), boxes_[i]->isChecked());
    settings.endGroup();
}

void write_all_dlg::restore_settings()
{
    QSettings settings(QStringLiteral("zcfg7"), QString());
    settings.beginGroup(QStringLiteral("write_all_dlg"));
    // "proc" is read first but the nine "panel" keys decide every box, the processor's too.
    if (settings.contains(QStringLiteral("proc")))
        boxes_[0]->setChecked(settings.value(QStringLiteral("proc")).toBool());
    for (QCheckBox* box : boxes_)
        box->setChecked(false);
    for (int i = 0; i < row_count; ++i) {
        const QString key = QStringLiteral("panel%1").arg(i + 1);
        if (settings.contains(key))
            boxes_[i]->setChecked(settings.value(key).toBool());
    }
    settings.endGroup();
}

std::vector<module_unit*> write_all_dlg::checked_panels() const
{
    std::vector<module_unit*> out;
    if (boxes_[0]->isChecked())
        out.push_back(&root_->cpu);
    for (panel* p : present_) {
        const int n = p->index() + 1;
        if (n >= 1 && n < row_count && boxes_[n]->isChecked())
            out.push_back(p);
    }
    return out;
}

std::optional<bool> write_all_dlg::soft_restart() const
{
    if (!ui_->proc_restart->isEnabled())
        return std::nullopt;
    return ui_->proc_restart->isChecked();
}

void write_all_dlg::on_change_parameters()
{
    const auto* it = std::find(std::begin(buttons_), std::end(buttons_), sender());
    // A sender that is not one of the row buttons falls back to the processor's row.
    const int row = it == std::end(buttons_) ? 0 : static_cast<int>(it - std::begin(buttons_));
    module_unit* device = row_device(row);
    const bool processor = module_kind(device->ver.modif) == module_type_definition::processor;
    exch_params_dlg dialog(this, device->comm, processor, device->ver, false);
    if (run_dialog(dialog) == QDialog::Accepted) {
        // The new parameters go straight into the device, so they stay even if this dialog is then
        // cancelled.
        device->comm = dialog.params();
        fill_parameters();
    }
}

void write_all_dlg::on_ok()
{
    // The ticks are kept even when the choice is refused below.
    save_settings();
    std::vector<std::string> hosts;
    for (module_unit* device : checked_panels()) {
        // Only TCP devices are compared, so devices on serial ports can share any setting.
        if (!device->comm.use_tcp)
            continue;
        const std::string& host = device->comm.tcp_host;
        // For example, if the processor and panel 2 are both ticked with the same host, the
        // message is shown and the dialog stays open for another choice.
        if (std::find(hosts.begin(), hosts.end(), host) != hosts.end()) {
            ask(nullptr, QMessageBox::Critical, to_qstring(tr_utf8("write_all_dlg", "Save settings")),
                to_qstring(tr_utf8("write_all_dlg", "IP dublication %1")).arg(to_qstring(host)),
                QStringList {to_qstring(tr_utf8("write_all_dlg", "Close"))}, 0, 0);
            return;
        }
        hosts.push_back(host);
    }
    accept();
}

void write_all_dlg::on_cancel()
{
    save_settings();
    reject();
}
