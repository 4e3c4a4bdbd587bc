/*
 * Builds an export form for the processor and up to eight panel rows, then turns the ticked rows
 * into usb_export_target entries. The constructor looks up each row's widgets by name and sets
 * password limits and serials from the devices. It then shows only the rows present_rows finds,
 * restores ticks and geometry from the user settings, and lets update_ctrls decide what can be
 * edited. Every tick of a row or a Password box re-runs update_ctrls. targets() and directory()
 * must be read before the dialog is destroyed, because the destructor empties the password fields.
 */
#include "gui/dialogs/export_usb_all_dlg.h"

#include "ui_export_usb_all_dlg.h"

#include "common/translation.h"
#include "gui/dialogs/export_usb_dlg.h"
#include "gui/framework/dialog_geometry.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/user_input.h"
#include "gui/shell/main_window.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/modules.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_list.h"
#include "zelta7/zelta7.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>

#include <algorithm>

namespace {

const QString settings_group = QStringLiteral("export_usb_all_dlg");

// The first firmware letters with a write password on the processor and with an admin
// password on a panel.
constexpr int all_processor_pass_letter = 'P';
constexpr int all_panel_admin_letter = 'G';

constexpr std::uint32_t all_max_serial = 99999;

// The spin boxes stop at 99999, so a larger stored serial such as 123456 shows as 99999.
int all_clamped_serial(std::uint32_t serial)
{
    return static_cast<int>(std::min(serial, all_max_serial));
}

// Row widgets carry 1-based numbers: index 0 with "panel_%1" finds "panel_1", and index 7 finds
// "panel_8".
template <class W>
W* row_widget(QWidget& dlg, const char* pattern, std::size_t index)
{
    return dlg.findChild<W*>(QString::fromLatin1(pattern).arg(index + 1));
}

} // namespace

export_usb_all_dlg::export_usb_all_dlg(QWidget* parent, zelta7* root, const QString& dir)
    : QDialog(parent), ui_(std::make_unique<Ui::export_usb_all_dlg>()), root_(root),
      digits_(new password_digits_validator(this))
{
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    connect(ui_->browse, &QPushButton::clicked, this, &export_usb_all_dlg::on_browse);
    connect(ui_->ok, &QPushButton::clicked, this, &export_usb_all_dlg::on_ok);
    connect(ui_->cancel, &QPushButton::clicked, this, &export_usb_all_dlg::on_cancel);

    // Every row starts unticked and hidden; present_rows decides below which rows become visible.
    for (std::size_t i = 0; i < rows; ++i)
        panel_groups_[i] = row_widget<QGroupBox>(*this, "panel_%1", i);
    ui_->proc->setChecked(true);
    for (QGroupBox* group : panel_groups_) {
        group->setChecked(false);
        group->hide();
    }

    connect(ui_->proc_has_pass, &QGroupBox::clicked, this, &export_usb_all_dlg::on_pass_chk_clicked);
    for (std::size_t i = 0; i < rows; ++i) {
        has_pass_[i] = row_widget<QGroupBox>(*this, "panel_has_pass_%1", i);
        connect(has_pass_[i], &QGroupBox::clicked, this, &export_usb_all_dlg::on_pass_chk_clicked);
    }
    // Ticking a row enables everything in it; the Password rules then take over again.
    connect(ui_->proc, &QGroupBox::toggled, this, [this] { update_ctrls(); });
    for (QGroupBox* group : panel_groups_)
        connect(group, &QGroupBox::toggled, this, [this] { update_ctrls(); });
    for (std::size_t i = 0; i < rows; ++i) {
        serials_[i] = row_widget<QSpinBox>(*this, "panel_serial_%1", i);
        pass_lbs_[i] = row_widget<QLabel>(*this, "panel_pass_lb_%1", i);
        passes_[i] = row_widget<QLineEdit>(*this, "panel_pass_%1", i);
        admin_pass_lbs_[i] = row_widget<QLabel>(*this, "panel_admin_pass_lb_%1", i);
        admin_passes_[i] = row_widget<QLineEdit>(*this, "panel_admin_pass_%1", i);
    }

    ui_->dir->setText(dir);
    // The ranges are set before set_proc and set_panel fill the values, so a serial of 0 shows as
    // 1.
    ui_->proc_serial->setRange(1, static_cast<int>(all_max_serial));
    for (QSpinBox* serial : serials_)
        serial->setRange(1, static_cast<int>(all_max_serial));
    set_directory_completer(*ui_->dir);
    install_wheel_filters(this);

    set_proc();
    // Limits and serials are set for every row, shown or not; set_panel skips rows beyond the
    // panel list.
    for (std::size_t i = 0; i < rows; ++i)
        set_panel(static_cast<int>(i));
    for (std::size_t i : present_rows())
        panel_groups_[i]->show();

    // Restoring may tick a hidden row. targets() walks only present_rows, so such a row is never
    // exported.
    read_settings();
    update_ctrls();
}

export_usb_all_dlg::~export_usb_all_dlg()
{
    // Nothing is left showing in the fields; Qt frees their buffers.
    ui_->proc_pass->clear();
    ui_->proc_admin_pass->clear();
    for (std::size_t i = 0; i < rows; ++i) {
        passes_[i]->clear();
        admin_passes_[i]->clear();
    }
}

std::vector<std::size_t> export_usb_all_dlg::present_rows() const
{
    std::vector<std::size_t> out;
    for (const module& mod : root_->modules) {
        // Only panel modules at or above the first panel address count. The row is the offset from
        // that address: the first panel address gives row 0, and the next address gives row 1.
        if (module_kind(mod.modif) != module_type_definition::panel || mod.address < first_panel_address)
            continue;
        const std::size_t i = mod.address - first_panel_address;
        // A second module at a panel's address is still that one panel: one image, once.
        if (i < rows && i < root_->panels.child_count() && std::find(out.begin(), out.end(), i) == out.end())
            out.push_back(i);
    }
    return out;
}

std::u16string export_usb_all_dlg::directory() const
{
    return ui_->dir->text().toStdU16String();
}

std::vector<usb_export_target> export_usb_all_dlg::targets() const
{
    std::vector<usb_export_target> out;
    const std::u16string dir = directory();
    if (ui_->proc->isChecked()) {
        usb_export_target t;
        t.device = &root_->cpu;
        t.serial = static_cast<std::uint32_t>(ui_->proc_serial->value());
        t.dir = dir;
        // isEnabledTo(this) checks the box and its parents up to the dialog. A Password box inside
        // an unticked or greyed row therefore gives no password, even while it is still checked.
        if (ui_->proc_has_pass->isEnabledTo(this) && ui_->proc_has_pass->isChecked())
            t.pass = password_from_edit(root_->cpu.ver, *ui_->proc_pass);
        out.push_back(std::move(t));
    }
    for (std::size_t i : present_rows()) {
        if (!panel_groups_[i]->isChecked())
            continue;
        // Row i is panel i of the panel list, which present_rows guarantees.
        panel& p = root_->panels[i];
        usb_export_target t;
        t.device = &p;
        t.serial = static_cast<std::uint32_t>(serials_[i]->value());
        t.dir = dir;
        if (has_pass_[i]->isEnabledTo(this) && has_pass_[i]->isChecked()) {
            t.pass = password_from_edit(p.ver, *passes_[i]);
            t.admin_pass = password_from_edit(p.ver, *admin_passes_[i]);
        }
        out.push_back(std::move(t));
    }
    return out;
}

void export_usb_all_dlg::set_proc()
{
    // Every processor has 8-character passwords of any characters.
    const unsigned length = device_password_length(version(root_->cpu.ver.modif));
    // The processor gets no digits validator, whatever its length.
    set_password_limits(*ui_->proc_pass, *ui_->proc_admin_pass, length, nullptr);
    ui_->proc_serial->setValue(all_clamped_serial(root_->cpu.serial));
    update_ctrls();
}

void export_usb_all_dlg::set_panel(int index)
{
    // An index outside the eight rows or the panel list changes nothing except the enabled states.
    if (index >= 0 && static_cast<std::size_t>(index) < std::min(rows, root_->panels.child_count())) {
        const auto i = static_cast<std::size_t>(index);
        const panel& p = root_->panels[i];
        // The shared digits_ validator goes on only when the panel's length is 8.
        set_password_limits(*passes_[i], *admin_passes_[i], device_password_length(p.ver), digits_);
        serials_[i]->setValue(all_clamped_serial(p.serial));
    }
    update_ctrls();
}

void export_usb_all_dlg::update_ctrls()
{
    // A row's widgets follow its own tick as well: an unticked row is greyed out whole.
    const bool write_password = root_->cpu.ver.modpo >= all_processor_pass_letter;
    const bool proc_checked = ui_->proc_has_pass->isChecked();
    // From firmware letter 'P' on, the processor has a write password: the field is labelled
    // "Write Password" and the admin field is hidden. Earlier firmware shows the admin field,
    // always greyed out, and keeps the Password box disabled.
    ui_->proc_has_pass->setEnabled(write_password && ui_->proc->isChecked());
    ui_->proc_pass_lb->setText(write_password ? to_qstring(tr_utf8("export_usb_all_dlg", "Write Password"))
                                              : to_qstring(tr_utf8("export_usb_all_dlg", "Pass")));
    ui_->proc_pass_lb->setEnabled(write_password && proc_checked);
    ui_->proc_pass->setEnabled(write_password && proc_checked);
    ui_->proc_admin_pass_lb->setVisible(!write_password);
    ui_->proc_admin_pass->setVisible(!write_password);
    ui_->proc_admin_pass_lb->setEnabled(false);
    ui_->proc_admin_pass->setEnabled(false);

    // Only rows with a panel in the list are updated; the other rows keep their state.
    for (std::size_t i = 0; i < std::min(rows, root_->panels.child_count()); ++i) {
        const bool checked = has_pass_[i]->isChecked();
        // The admin field needs the Password box ticked and firmware 'G' or later, so a panel at
        // 'F' gets a user password only.
        const bool admin = checked && root_->panels[i].ver.modpo >= all_panel_admin_letter;
        has_pass_[i]->setEnabled(panel_groups_[i]->isChecked());
        pass_lbs_[i]->setEnabled(checked);
        passes_[i]->setEnabled(checked);
        admin_pass_lbs_[i]->setEnabled(admin);
        admin_passes_[i]->setEnabled(admin);
    }
}

void export_usb_all_dlg::write_settings()
{
    // Uses organization "zcfg7" with an empty application name. Every row's tick is stored under
    // "panel1" to "panel8", hidden rows included.
    QSettings settings(QStringLiteral("zcfg7"), QString());
    settings.beginGroup(settings_group);
    settings.setValue(QStringLiteral("proc"), ui_->proc->isChecked());
    for (std::size_t i = 0; i < rows; ++i)
        settings.setValue(QStringLiteral("panel%1").arg(i + 1), panel_groups_[i]->isChecked());
    save_geometry(settings, geometry());
    settings.endGroup();
}

void export_usb_all_dlg::read_settings()
{
    QSettings settings(QStringLiteral("zcfg7"), QString());
    settings.beginGroup(settings_group);
    // A missing key keeps the constructor's state: the processor ticked, the panels unticked.
    if (settings.contains(QStringLiteral("proc")))
        ui_->proc->setChecked(settings.value(QStringLiteral("proc")).toBool());
    for (std::size_t i = 0; i < rows; ++i) {
        panel_groups_[i]->setChecked(false);
        const QString key = QStringLiteral("panel%1").arg(i + 1);
        if (settings.contains(key))
            panel_groups_[i]->setChecked(settings.value(key).toBool());
    }
    // Saved geometry is applied only if there is some.
    if (has_geometry(settings))
        setGeometry(load_geometry(settings));
    settings.endGroup();
}

void export_usb_all_dlg::on_browse()
{
    browse_directory(this, to_qstring(tr_utf8("export_usb_all_dlg", "Select a directory")), *ui_->dir);
}

void export_usb_all_dlg::on_pass_chk_clicked(bool)
{
    update_ctrls();
}

void export_usb_all_dlg::on_ok()
{
    accept();
    // accept() only closes the dialog, so the widgets still hold the ticks that get saved.
    write_settings();
}

void export_usb_all_dlg::on_cancel()
{
    // This reject() is the override, which saves the settings itself before closing.
    reject();
    write_settings();
}

void export_usb_all_dlg::reject()
{
    write_settings();
    QDialog::reject();
}

std::optional<usb_export_all_choice> run_export_usb_all_dlg(QWidget* parent, zelta7* root, const QString& dir)
{
    export_usb_all_dlg dlg(parent, root, dir);
    // The choice is read while dlg still exists, because its destructor empties the password
    // fields.
    if (run_dialog(dlg) != QDialog::Accepted)
        return std::nullopt;
    usb_export_all_choice choice;
    choice.targets = dlg.targets();
    choice.dir = dlg.directory();
    return choice;
}
