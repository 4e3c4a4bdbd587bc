/*
 * Provides helpers shared with the multi-device export dialog (password limits, a folder
 * completer, folder browsing) and the single-device export dialog itself. The dialog lists the
 * processor in row 0 and panel i in row i + 1, and greys out panels that have no module at their
 * address. On each module change it resets the password limits and the serial from the chosen
 * device, and then update_ctrls sets what can be edited. run_export_usb_dlg reads module(),
 * directory() and both passwords() after acceptance, while the dialog still exists.
 */
#include "gui/dialogs/export_usb_dlg.h"

#include "ui_export_usb_dlg.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/user_input.h"
#include "gui/shell/main_window.h"
#include "gui/shell/prompt.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/modules.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_list.h"
#include "zelta7/zelta7.h"

#include <QCompleter>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

#include <algorithm>

namespace {

// The first firmware letters with a write password on the processor and with an admin
// password on a panel.
constexpr int processor_pass_letter = 'P';
constexpr int panel_admin_letter = 'G';

constexpr int max_serial = 99999;

// A stored serial above 99999, the spin box's upper limit, shows as 99999.
int clamped_serial(std::uint32_t serial)
{
    return static_cast<int>(std::min<std::uint32_t>(serial, max_serial));
}

void clear_password(QLineEdit& edit)
{
    // The edit's own buffer is what Qt frees; at least nothing is left showing in it.
    edit.clear();
}

} // namespace

void set_password_limits(QLineEdit& pass, QLineEdit& admin_pass, unsigned length, const QValidator* digits)
{
    // Only an 8-character device gets the validator, and only if one is passed. A length of 16 or
    // a null digits leaves both fields with no validator, replacing any set before.
    const QValidator* validator = length == 8 ? digits : nullptr;
    for (QLineEdit* edit : {&pass, &admin_pass}) {
        edit->setMaxLength(static_cast<int>(length));
        edit->setValidator(validator);
    }
}

void set_directory_completer(QLineEdit& edit)
{
    // The completer is parented to the field and the model to the completer, so both are destroyed
    // with the field.
    auto* completer = new QCompleter(&edit);
    auto* model = new QFileSystemModel(completer);
    // An empty root path lets the model cover the whole file system.
    model->setRootPath(QString());
    model->setFilter(QDir::AllDirs);
    completer->setModel(model);
    edit.setCompleter(completer);
}

void browse_directory(QWidget* parent, const QString& caption, QLineEdit& edit)
{
    const QString chosen = prompt::current().existing_directory(parent, caption, edit.text());
    // An empty result means the question was cancelled.
    if (!chosen.isEmpty())
        edit.setText(chosen);
}

export_usb_dlg::export_usb_dlg(QWidget* parent, zelta7* root, module_unit* current, const QString& dir)
    : QDialog(parent), ui_(std::make_unique<Ui::export_usb_dlg>()), root_(root),
      digits_(new password_digits_validator(this))
{
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The form's size, unless the fonts of this desktop need more room than it gives.
    setFixedSize(size().expandedTo(minimumSizeHint()));

    connect(ui_->browse, &QPushButton::clicked, this, &export_usb_dlg::on_browse);
    connect(ui_->ok, &QPushButton::clicked, this, &export_usb_dlg::on_ok);
    connect(ui_->cancel, &QPushButton::clicked, this, &export_usb_dlg::on_cancel);
    // activated fires only on the user's choice, not on setCurrentIndex, so the constructor calls
    // on_change_module itself below.
    connect(ui_->modules, QOverload<int>::of(&QComboBox::activated), this, &export_usb_dlg::on_change_module);
    connect(ui_->has_pass, &QGroupBox::clicked, this, &export_usb_dlg::on_pass_chk_clicked);

    ui_->modules->addItem(to_qstring(module_type::caption(module_type_definition::processor)));
    const std::size_t panels = root_->panels.child_count();
    auto* rows = qobject_cast<QStandardItemModel*>(ui_->modules->model());
    for (std::size_t i = 0; i < panels; ++i) {
        ui_->modules->addItem(to_qstring(root_->panels[i].display_name()));
        const auto address = static_cast<std::uint32_t>(first_panel_address + i);
        // Panel i lives at first_panel_address + i. With no module there, its row (i + 1) loses
        // all flags and can be neither picked nor selected. If the combo's model is not a
        // QStandardItemModel, no row is disabled.
        if (root_->modules.find_by_address(address) == nullptr && rows != nullptr)
            rows->item(static_cast<int>(i) + 1)->setFlags(Qt::NoItemFlags);
    }

    int row = 0;
    // A panel with a parent maps to its own index + 1. The processor, null, or an index beyond the
    // list stays at row 0.
    if (current != nullptr && current != &root_->cpu && current->parent() != nullptr) {
        const int index = current->index();
        if (index >= 0 && index + 1 < ui_->modules->count())
            row = index + 1;
    }
    // A panel the module list does not hold cannot be chosen, so it is not offered either.
    if (rows != nullptr && !(rows->item(row)->flags() & Qt::ItemIsEnabled))
        row = 0;
    ui_->modules->setCurrentIndex(row);

    ui_->dir->setText(dir);
    ui_->serial->setRange(1, max_serial);
    set_directory_completer(*ui_->dir);
    install_wheel_filters(this);

    on_change_module(current_row());
    update_ctrls();
}

export_usb_dlg::~export_usb_dlg()
{
    clear_password(*ui_->pass);
    clear_password(*ui_->admin_pass);
}

int export_usb_dlg::current_row() const
{
    // currentIndex() is -1 when nothing is selected; that case is treated as row 0.
    return std::max(ui_->modules->currentIndex(), 0);
}

module_unit* export_usb_dlg::module() const
{
    const int row = current_row();
    // A row past the panel list falls back to the processor, so module() never returns null.
    if (row == 0 || static_cast<std::size_t>(row) > root_->panels.child_count())
        return &root_->cpu;
    return &root_->panels[static_cast<std::size_t>(row - 1)];
}

usb_export_dest export_usb_dlg::directory() const
{
    usb_export_dest dest;
    dest.serial = static_cast<std::uint32_t>(ui_->serial->value());
    dest.dir = ui_->dir->text().toStdU16String();
    return dest;
}

std::optional<password_field> export_usb_dlg::passwords(bool admin) const
{
    if (!ui_->has_pass->isEnabledTo(this) || !ui_->has_pass->isChecked())
        return std::nullopt;
    const module_unit* device = module();
    // A processor gets its single password for the admin request too; other device kinds get none.
    switch (module_kind(device->ver.modif)) {
    case module_type_definition::panel:
        return password_from_edit(device->ver, admin ? *ui_->admin_pass : *ui_->pass);
    case module_type_definition::processor:
        return password_from_edit(device->ver, *ui_->pass);
    default:
        return std::nullopt;
    }
}

void export_usb_dlg::on_change_module(int index)
{
    // Index -1 counts as the processor. An index past the panel list keeps the previous limits and
    // serial.
    if (index <= 0) {
        // Every processor has 8-character passwords of any characters.
        const unsigned length = device_password_length(version(root_->cpu.ver.modif));
        set_password_limits(*ui_->pass, *ui_->admin_pass, length, nullptr);
        ui_->serial->setValue(clamped_serial(root_->cpu.serial));
    } else if (static_cast<std::size_t>(index) <= root_->panels.child_count()) {
        const panel& p = root_->panels[static_cast<std::size_t>(index - 1)];
        set_password_limits(*ui_->pass, *ui_->admin_pass, device_password_length(p.ver), digits_);
        ui_->serial->setValue(clamped_serial(p.serial));
    }
    update_ctrls();
}

void export_usb_dlg::update_ctrls()
{
    const int row = current_row();
    const bool checked = ui_->has_pass->isChecked();
    // From firmware letter 'P' on, the processor has a write password: the label says so and the
    // admin field is hidden. Before 'P' the Password box is disabled, and the admin field shows
    // but stays greyed.
    if (row == 0) {
        const bool write_password = root_->cpu.ver.modpo >= processor_pass_letter;
        ui_->has_pass->setEnabled(write_password);
        ui_->pass_lb->setText(write_password ? to_qstring(tr_utf8("export_usb_dlg", "Write Password"))
                                             : to_qstring(tr_utf8("export_usb_dlg", "Pass")));
        ui_->admin_pass_lb->setVisible(!write_password);
        ui_->admin_pass->setVisible(!write_password);
        ui_->pass_lb->setEnabled(write_password && checked);
        ui_->pass->setEnabled(write_password && checked);
        ui_->admin_pass_lb->setEnabled(false);
        ui_->admin_pass->setEnabled(false);
        return;
    }
    const module_unit* device = module();
    // A panel always allows the Password box. The admin field opens only when the box is ticked
    // and the firmware is 'G' or later, so a panel at 'F' gives a user password only.
    const bool admin = checked && device->ver.modpo >= panel_admin_letter;
    ui_->has_pass->setEnabled(true);
    ui_->pass_lb->setText(to_qstring(tr_utf8("export_usb_dlg", "Pass")));
    ui_->admin_pass_lb->setVisible(true);
    ui_->admin_pass->setVisible(true);
    ui_->pass_lb->setEnabled(checked);
    ui_->pass->setEnabled(checked);
    ui_->admin_pass_lb->setEnabled(admin);
    ui_->admin_pass->setEnabled(admin);
}

void export_usb_dlg::on_browse()
{
    browse_directory(this, to_qstring(tr_utf8("export_usb_dlg", "Select a directory")), *ui_->dir);
}

void export_usb_dlg::on_pass_chk_clicked(bool)
{
    update_ctrls();
}

void export_usb_dlg::on_ok()
{
    accept();
}

void export_usb_dlg::on_cancel()
{
    reject();
}

std::optional<usb_export_choice> run_export_usb_dlg(QWidget* parent, zelta7* root, module_unit* current,
                                                    const QString& dir)
{
    export_usb_dlg dlg(parent, root, current, dir);
    // The choice is read before returning, because the destructor empties the password fields.
    if (run_dialog(dlg) != QDialog::Accepted)
        return std::nullopt;
    usb_export_choice choice;
    choice.module = dlg.module();
    choice.dest = dlg.directory();
    choice.pass = dlg.passwords(false);
    choice.admin_pass = dlg.passwords(true);
    return choice;
}
