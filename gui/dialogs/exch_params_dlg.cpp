/*
 * Edits the settings_ copy through the form: load_widgets fills the widgets from the copy, and
 * every toggle of RS-485, Ethernet or the address box re-runs update_enabled. OK runs
 * store_widgets, which writes the widgets back into the copy and closes the dialog only if the IP
 * address passes its check. The caller reads params() after acceptance.
 */
#include "gui/dialogs/exch_params_dlg.h"

#include "comm/serial_link.h"
#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/shell/main_window.h"
#include "gui/shell/prompt.h"
#include "ui_exch_params_dlg.h"

#include <QLayout>

exch_params_dlg::exch_params_dlg(QWidget* parent, const exch_params& settings, bool processor,
                                 const version& ver, bool fixed)
    : QDialog(parent), ui_(std::make_unique<Ui::exch_params_dlg>()), settings_(settings),
      processor_(processor), version_(ver), fixed_(fixed)
{
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // The dialog takes the size its layout needs and cannot be resized by hand.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(ui_->rs485, &QRadioButton::toggled, this, &exch_params_dlg::on_rs485);
    connect(ui_->ethernet, &QRadioButton::toggled, this, &exch_params_dlg::on_ethernet);
    connect(ui_->use_addr, &QCheckBox::clicked, this, &exch_params_dlg::on_use_addr);
    connect(ui_->ok, &QPushButton::clicked, this, &exch_params_dlg::on_ok);
    connect(ui_->cancel, &QPushButton::clicked, this, &exch_params_dlg::on_cancel);
    // Loaded after the connections, so the radio buttons toggled while loading already pass
    // through update_enabled.
    load_widgets();
    install_wheel_filters(this);
}

exch_params_dlg::~exch_params_dlg() = default;

void exch_params_dlg::load_widgets()
{
    for (const std::string& name : comm::serial_port_names())
        ui_->port->addItem(to_qstring(name));
    if (ui_->port->count() == 0) {
        ui_->port->addItem(to_qstring(tr_utf8("exch_params_dlg", "<none>")));
        ui_->rs485->setEnabled(false);
    }
    // A stored port missing from the list falls back to the first entry.
    const int port = ui_->port->findText(to_qstring(settings_.port));
    ui_->port->setCurrentIndex(port >= 0 ? port : 0);
    ui_->ip_address->setText(to_qstring(settings_.tcp_host));
    if (settings_.use_tcp || !ui_->rs485->isEnabled())
        ui_->ethernet->setChecked(true);
    else
        ui_->rs485->setChecked(true);
    // Address 0 stands for no bus address, so the box starts unticked.
    ui_->use_addr->setChecked(settings_.addr != 0);
    ui_->addr->setValue(settings_.addr);
    update_enabled();
}

void exch_params_dlg::update_enabled()
{
    // Panels speak Ethernet from the modification letter 'G' on.
    const bool ethernet_allowed = !fixed_ && (processor_ || version_.modpo >= 'G');
    // The port list follows the RS-485 button, and the IP field needs Ethernet both allowed and
    // checked. When fixed_ is set, Ethernet, the address box and the address are all locked.
    ui_->port->setEnabled(ui_->rs485->isChecked());
    ui_->ethernet->setEnabled(ethernet_allowed);
    ui_->ip_address->setEnabled(ui_->ethernet->isEnabled() && ui_->ethernet->isChecked());
    ui_->use_addr->setEnabled(!fixed_);
    ui_->addr->setEnabled(!fixed_ && ui_->use_addr->isChecked());
}

void exch_params_dlg::on_rs485()
{
    update_enabled();
}

void exch_params_dlg::on_ethernet()
{
    update_enabled();
}

void exch_params_dlg::on_use_addr()
{
    update_enabled();
}

bool exch_params_dlg::store_widgets()
{
    if (ui_->rs485->isChecked()) {
        settings_.use_tcp = false;
        settings_.port = to_std_string(ui_->port->currentText());
    } else if (ui_->ethernet->isChecked()) {
        QString host = normalize_ip_text(ui_->ip_address->text());
        if (ui_->use_addr->isChecked()) {
            host.remove(QLatin1Char(' '));
            for (const QString& part : host.split(QLatin1Char('.'), Qt::KeepEmptyParts)) {
                bool ok = false;
                const uint value = part.toUInt(&ok, 10);
                if (part.isEmpty() || !ok || value > 255) {
                    show_error(this, to_qstring(tr_utf8("exch_params_dlg", "Error")),
                               to_qstring(tr_utf8("exch_params_dlg",
                                                  "Wrong token %1 in IP address %2.\nShould be in a range [0..255]"))
                                   .arg(part, host));
                    return false;
                }
            }
        }
        settings_.use_tcp = true;
        settings_.tcp_host = to_std_string(host);
    }
    // An unticked box stores 0. The spin box's value is cast to one byte.
    settings_.addr = ui_->use_addr->isChecked() ? static_cast<std::uint8_t>(ui_->addr->value()) : 0;
    // A fixed dialog leaves the stored settings alone; only the copy changes.
    if (!fixed_)
        settings_.save_settings(processor_);
    return true;
}

void exch_params_dlg::on_ok()
{
    // A failed store keeps the dialog open so the user can correct the address.
    if (store_widgets())
        accept();
}

void exch_params_dlg::on_cancel()
{
    reject();
}
