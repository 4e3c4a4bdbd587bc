/*
 * Asks for a device's password and compares it inside the program. input_pass_dlg limits the field
 * to the password length of the given version; Check copies the entry into entered_ and accepts,
 * and the destructor wipes it. check_device_password reads the stored password, either from a
 * panel or from the processor. It returns true without asking when no password is set; otherwise
 * it runs the dialog and reports a mismatch in a message box.
 */
#include "gui/dialogs/input_pass_dlg.h"

#include "ui_input_pass_dlg.h"

#include "comm/protocol.h"
#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/user_input.h"
#include "gui/shell/main_window.h"
#include "gui/shell/prompt.h"
#include "zelta7/devices/module_config.h"
#include "zelta7/devices/processor_image.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_image.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <vector>

input_pass_dlg::input_pass_dlg(QWidget* parent, const version& ver)
    : QDialog(parent), ui_(std::make_unique<Ui::input_pass_dlg>()), version_(ver)
{
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    // The entry can never be longer than the number of bytes later compared.
    ui_->pass->setMaxLength(static_cast<int>(device_password_length(ver)));
    connect(ui_->check, &QPushButton::clicked, this, &input_pass_dlg::on_check);
    connect(ui_->close, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->show_pass, &QCheckBox::toggled, this,
            [this](bool shown) { ui_->pass->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
    install_wheel_filters(this);
}

input_pass_dlg::~input_pass_dlg()
{
    // The typed password is wiped and the field cleared, so neither outlives the dialog.
    wipe(entered_);
    ui_->pass->clear();
}

void input_pass_dlg::on_check()
{
    entered_ = password_from_edit(version_, *ui_->pass);
    accept();
}

bool check_device_password(QWidget* parent, protocol& p, module_unit& device)
{
    wiped_field stored;
    version entry_version;
    if (auto* pn = dynamic_cast<panel*>(&device)) {
        std::vector<std::uint8_t> bytes = read_panel_password(p, *pn, 1);
        // At most the field's size is copied, and the temporary buffer is wiped right after.
        std::copy_n(bytes.begin(), std::min(bytes.size(), stored.field.size()), stored.field.begin());
        wipe_bytes(bytes.data(), bytes.size());
        // A stored value equal to the version's empty panel password means no password is set.
        if (same_password(stored.field, empty_panel_password(pn->ver), device_password_length(pn->ver)))
            return true;
        entry_version = pn->ver;
    } else {
        stored.field = read_device_password(p);
        // For the processor, a zero first byte means no password is set.
        if (stored.field[0] == 0)
            return true;
        entry_version = version(module_modif(config_processor_type(p.root)));
    }

    // entry_version outlives dlg, which keeps only a reference to it.
    input_pass_dlg dlg(parent, entry_version);
    dlg.setWindowTitle(to_qstring(tr_utf8("device_settings_dlg", "Input Pass - %1")).arg(to_qstring(device.display_name())));
    // Cancel or close gives false without comparing anything.
    if (run_dialog(dlg) != 1)
        return false;
    // Only the first device_password_length bytes of the two fields are compared.
    if (same_password(dlg.entered(), stored.field, device_password_length(entry_version)))
        return true;

    prompt_box box;
    box.icon = QMessageBox::Information;
    box.title = to_qstring(tr_utf8("device_settings_dlg", "Check"));
    box.text = to_qstring(device.display_name() + ". " + tr_utf8("device_settings_dlg", "Password don't match"));
    box.buttons = QStringList { to_qstring(tr_utf8("device_settings_dlg", "Close")) };
    box.default_button = 0;
    box.escape_button = 0;
    prompt::current().message(parent, box);
    return false;
}
