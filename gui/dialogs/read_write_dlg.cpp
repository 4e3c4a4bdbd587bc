/*
 * Lets the user pick the device for a read, write, verify, modification, debug or hot-check
 * operation (modes 0 to 6) and edit its exchange parameters. The combo lists the processor at item
 * 0 and the root's panels after it, item i standing for panels[i - 1]; selected_module maps an
 * item back the same way. The caller runs the dialog, then reads selected_module, soft_restart and
 * the result code: Accepted, Rejected, or 2 for Debug.
 */
#include "gui/dialogs/read_write_dlg.h"

#include "common/translation.h"
#include "gui/dialogs/exch_params_dlg.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/user_input.h"
#include "gui/shell/main_window.h"
#include "ui_read_write_dlg.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/modules.h"
#include "zelta7/zelta7.h"

namespace {

QString read_write_title(int mode)
{
    switch (mode) {
    case 0:
        return to_qstring(tr_utf8("read_write_dlg", "Read"));
    case 1:
        return to_qstring(tr_utf8("read_write_dlg", "Write"));
    case 2:
        return to_qstring(tr_utf8("read_write_dlg", "Verify"));
    case 3:
        return to_qstring(tr_utf8("read_write_dlg", "Read modification"));
    case 4:
        return to_qstring(tr_utf8("read_write_dlg", "Create modification"));
    case 5:
        return to_qstring(tr_utf8("read_write_dlg", "Verify and debug"));
    case 6:
        return to_qstring(tr_utf8("read_write_dlg", "Hot check"));
    default:
        return QString();
    }
}

bool is_processor_device(const module_unit& device)
{
    return module_kind(device.ver.modif) == module_type_definition::processor;
}

// The combo model's item-flag role: an item without flags stays listed but cannot be chosen.
constexpr int item_flags_role = Qt::UserRole - 1;

} // namespace

read_write_dlg::read_write_dlg(QWidget* parent, int mode, zelta7* root, module_unit* current)
    : QDialog(parent), ui_(std::make_unique<Ui::read_write_dlg>()), mode_(mode), root_(root)
{
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    const QString title = read_write_title(mode);
    setWindowTitle(title);
    ui_->ok->setText(title);
    connect(ui_->change_parameters, &QPushButton::clicked, this, &read_write_dlg::on_change_parameters);
    connect(ui_->modules, QOverload<int>::of(&QComboBox::activated), this, &read_write_dlg::on_change_module);
    connect(ui_->ok, &QPushButton::clicked, this, &read_write_dlg::on_ok);
    connect(ui_->debug, &QPushButton::clicked, this, &read_write_dlg::on_debug);
    connect(ui_->cancel, &QPushButton::clicked, this, &read_write_dlg::on_cancel);

    // Modes 3 and 4 keep whichever item is set below and cannot change it.
    ui_->modules->setEnabled(mode != 3 && mode != 4);
    ui_->restart->setVisible(mode == 1);
    ui_->debug->setVisible(mode == 5);

    ui_->modules->addItem(to_qstring(module_type::caption(module_type_definition::processor)));
    if (mode != 5 && mode != 6) {
        for (const panel& p : root->panels)
            ui_->modules->addItem(to_qstring(p.display_name()));
        for (int i = 1; i < ui_->modules->count(); ++i) {
            // A panel is offered when the bus has a module at its address; a read also needs
            // a configuration that came from a file or from the processor.
            const bool on_bus = root->modules.find_by_address(static_cast<std::uint32_t>(first_panel_address + i - 1))
                != nullptr;
            const bool offered = on_bus && (mode != 0 || root->loaded != 0);
            const Qt::ItemFlags flags = offered ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::ItemFlags();
            ui_->modules->setItemData(i, static_cast<int>(flags), item_flags_role);
        }
    }

    // Modes 5 and 6 list the processor alone, so the flags loop never ran, and lock the combo on
    // it.
    if (mode == 5 || mode == 6) {
        ui_->modules->setCurrentIndex(0);
        ui_->modules->setEnabled(false);
    } else if (current == nullptr || is_processor_device(*current)) {
        ui_->modules->setCurrentIndex(0);
    } else {
        // Item current->index() + 1 is the reverse of selected_module's index - 1.
        ui_->modules->setCurrentIndex(current->index() + 1);
    }

    // The restart box is enabled only while the processor is chosen, and on_change_module keeps it
    // that way.
    ui_->restart->setEnabled(ui_->modules->currentIndex() == 0);
    refresh_parameters();

    // Debug, visible only in mode 5, stays shown only when Shift is reported held while the dialog
    // is built.
    if (!(keyboard_modifiers() & Qt::ShiftModifier))
        ui_->debug->hide();

    install_wheel_filters(this);
    setFixedSize(size().expandedTo(minimumSizeHint()));
}

read_write_dlg::~read_write_dlg() = default;

module_unit* read_write_dlg::selected_module() const
{
    const int index = ui_->modules->currentIndex();
    // An index of -1, meaning no current item, also gives the processor.
    if (index <= 0)
        return &root_->cpu;
    return &root_->panels[static_cast<std::size_t>(index - 1)];
}

std::optional<bool> read_write_dlg::soft_restart() const
{
    // A panel choice gives nullopt; with the processor the box's state is returned even in the
    // modes where the box is hidden.
    if (!ui_->restart->isEnabled())
        return std::nullopt;
    return ui_->restart->isChecked();
}

void read_write_dlg::refresh_parameters()
{
    ui_->parameters->setText(to_qstring(selected_module()->comm.description()));
    // A line too narrow for the text shows its start: the protocol, then the port.
    ui_->parameters->setCursorPosition(0);
}

void read_write_dlg::on_change_parameters()
{
    module_unit* device = selected_module();
    exch_params_dlg dialog(this, device->comm, is_processor_device(*device), device->ver, false);
    // The device's parameters change only when the parameter dialog is accepted, and the text line
    // then shows the new description.
    if (run_dialog(dialog) == QDialog::Accepted) {
        device->comm = dialog.params();
        refresh_parameters();
    }
}

void read_write_dlg::on_change_module(int index)
{
    ui_->restart->setEnabled(index == 0);
    refresh_parameters();
}

void read_write_dlg::on_ok()
{
    accept();
}

void read_write_dlg::on_debug()
{
    // Result 2 lies beyond Accepted and Rejected, so the caller can tell Debug from OK.
    done(2);
}

void read_write_dlg::on_cancel()
{
    reject();
}
