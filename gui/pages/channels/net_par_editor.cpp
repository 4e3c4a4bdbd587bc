/*
 * Edits the network parameters of a channel carried by a network module: the device address (on
 * the qx410 the chosen link), the parameter address, the address space, the data size, the byte
 * reversal and single polling. set_params binds the channel, fills the widgets and keeps their
 * values in shown_; take_edited later hands each field's shown and current value to edited_fields
 * for the target. update_ctrls titles, shows and enables the widgets by the link's protocol
 * (Modbus or Zelbus), the module type and the channel kind. Choosing a link writes the edits into
 * the channel at once and shows the channel again.
 */
#include "gui/pages/channels/net_par_editor.h"

#include "ui_net_par_editor.h"

#include "comm/exch_params.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/edited_fields.h"
#include "gui/framework/gui_helpers.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_environment.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/module_port_protocol.h"
#include "zelta7/process/link_list.h"
#include "zelta7/zelta7.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

constexpr std::uint32_t controllers = 1; // the bus device kind of a port

bool is_network_module(std::uint32_t type)
{
    return type == device_code::qx310 || type == device_code::qx320 || type == device_code::qx410;
}

} // namespace

// The hex and decimal spin boxes mirror each other; the loop ends because QSpinBox::setValue emits
// nothing when the value is unchanged.
net_par_editor::net_par_editor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::net_editor>())
{
    ui_->setupUi(this);
    ui_->par_addr_hex->setRange(1, 999);
    ui_->par_addr->setRange(1, 999);
    fill_combo<qx_data_size_definition>(ui_->data_size);
    fill_combo<qx_reverse_analog_definition>(ui_->reverse_analog);
    connect(ui_->par_addr_hex, qOverload<int>(&QSpinBox::valueChanged), ui_->par_addr, &QSpinBox::setValue);
    connect(ui_->par_addr, qOverload<int>(&QSpinBox::valueChanged), ui_->par_addr_hex, &QSpinBox::setValue);
    connect(ui_->ip_link, qOverload<int>(&QComboBox::activated), this, &net_par_editor::on_ip_link);
    connect(ui_->data_size, qOverload<int>(&QComboBox::activated), this, qOverload<int>(&net_par_editor::update_ctrls));
}

net_par_editor::~net_par_editor() = default;

std::uint32_t net_par_editor::protocol_for(std::uint32_t link_number) const
{
    // Without a bound channel the protocol is taken as Zelbus.
    if (!channel_)
        return protocol_type_definition::zelbus;
    const channel_environment& env = channel_environment::current();
    return module_port_protocol(env.link_protocols(*channel_), channel_port_of(*channel_), link_number);
}

// Under Modbus the device address runs 1 to 255 and the parameter 0 to 65535. Otherwise the device
// address runs 1 to 31 only for a Zelbus port of a qx310 or qx320 whose bus device kind is
// controllers, else 8 to 23, and the parameter 1 to 999. QSpinBox clamps its value into a new
// range, so a shown address of 200 becomes 31.
void net_par_editor::update_ranges(std::uint32_t link_number)
{
    if (protocol_for(link_number) == protocol_type_definition::modbus) {
        ui_->dev_addr->setRange(1, 255);
        ui_->par_addr_hex->setRange(0, 65535);
        ui_->par_addr->setRange(0, 65535);
        return;
    }
    const channel_port port = channel_ ? channel_port_of(*channel_) : channel_port();
    const bool qx = port.module_type == device_code::qx310 || port.module_type == device_code::qx320;
    const std::uint32_t kind = qx ? port.bus_dev_type : 0;
    if (protocol_for(link_number) == protocol_type_definition::zelbus && kind == controllers)
        ui_->dev_addr->setRange(1, 31);
    else
        ui_->dev_addr->setRange(8, 23);
    ui_->par_addr_hex->setRange(1, 999);
    ui_->par_addr->setRange(1, 999);
}

// Item 0 is "None" and link i sits at index i + 1, so a stored number 0 selects "None" and 1
// selects the first link.
void net_par_editor::fill_links(const link_list& links, int index)
{
    ui_->ip_link->clear();
    ui_->ip_link->addItem(QCoreApplication::translate("net_par_editor", "None"));
    for (std::size_t i = 0; i < links.size(); ++i)
        ui_->ip_link->addItem(to_qstring(links.at(i).display_name()));
    ui_->ip_link->setCurrentIndex(index);
}

// dev_addr doubles as the link number, since on the qx410 get_params stores the link index there.
// The ranges are set before the value, so the new protocol's range clamps it; values above
// 0x7FFFFFFF are capped to fit an int.
void net_par_editor::set_params(channel* ch)
{
    channel_ = ch;
    if (!ch)
        return;
    const net_par& p = ch->net_par;
    update_ranges(p.dev_addr);
    ui_->dev_addr->setValue(static_cast<int>(std::min<std::uint32_t>(p.dev_addr, 0x7FFFFFFF)));

    const cnumber ref = cnumber::from_channel(*ch);
    const bool modbus = protocol_for(p.dev_addr) == protocol_type_definition::modbus;
    // Under Modbus a discrete or analog input gets only its own address spaces and every other
    // case the full list; the box is refilled before the stored space is selected.
    if (modbus && ref.is_di())
        fill_combo<qx_addr_space_definition>(ui_->addr_space, qx_addr_space_definition::discrete_values().begin(),
                                             qx_addr_space_definition::discrete_values().end());
    else if (modbus && ref.is_ai())
        fill_combo<qx_addr_space_definition>(ui_->addr_space, qx_addr_space_definition::analog_values().begin(),
                                             qx_addr_space_definition::analog_values().end());
    else
        fill_combo<qx_addr_space_definition>(ui_->addr_space);

    select_combo_data(ui_->addr_space, static_cast<int>(p.data_space.value()));
    select_combo_data(ui_->data_size, static_cast<int>(p.data_size.value()));
    select_combo_data(ui_->reverse_analog, static_cast<int>(p.reverse_analog.value()));
    ui_->single_poll->setChecked(p.single_poll);
    // Only the hex box is set; its connection copies the value into the decimal one.
    ui_->par_addr_hex->setValue(static_cast<int>(std::min<std::uint32_t>(p.par_addr, 0x7FFFFFFF)));

    if (const zelta7* root = ch->root())
        fill_links(root->links, static_cast<int>(std::min<std::uint32_t>(p.dev_addr, 0x7FFFFFFF)));
    update_ctrls(ch);
    // Taken after update_ctrls and any clamping, so shown_ holds what the widgets actually show.
    shown_ = get_params();
}

net_par net_par_editor::get_params() const
{
    net_par p;
    p.data_space = combo_value<qx_addr_space_definition>(ui_->addr_space);
    p.data_size = combo_value<qx_data_size_definition>(ui_->data_size);
    p.reverse_analog = combo_value<qx_reverse_analog_definition>(ui_->reverse_analog);
    p.single_poll = ui_->single_poll->isChecked();
    p.par_addr = static_cast<std::uint32_t>(ui_->par_addr_hex->value());
    // On the qx410 the device address is the link index, with "None" and no selection (-1) both
    // giving 0; on other modules it is the spin box.
    const std::uint32_t type = channel_ ? channel_port_of(*channel_).module_type : 0;
    if (type == device_code::qx410)
        p.dev_addr = static_cast<std::uint32_t>(std::max(ui_->ip_link->currentIndex(), 0));
    else
        p.dev_addr = static_cast<std::uint32_t>(ui_->dev_addr->value());
    return p;
}

void net_par_editor::take_edited(edited_fields& fields, net_par& target) const
{
    const net_par now = get_params();
    fields.take(target.dev_addr, shown_.dev_addr, now.dev_addr);
    fields.take(target.data_space, shown_.data_space, now.data_space);
    fields.take(target.data_size, shown_.data_size, now.data_size);
    fields.take(target.single_poll, shown_.single_poll, now.single_poll);
    fields.take(target.reverse_analog, shown_.reverse_analog, now.reverse_analog);
    fields.take(target.par_addr, shown_.par_addr, now.par_addr);
}

void net_par_editor::update_ctrls(channel* ch)
{
    channel_ = ch;
    if (!ch)
        return;
    const std::uint32_t type = channel_port_of(*ch).module_type;
    // The protocol follows the link box's index for every module type, with -1 counting as link 0.
    const int link = ui_->ip_link->currentIndex();
    const bool modbus = protocol_for(static_cast<std::uint32_t>(std::max(link, 0))) == protocol_type_definition::modbus;
    const cnumber ref = cnumber::from_channel(*ch);
    const bool analog = ref.is_ai() || ref.is_ao();
    const bool discrete = ref.is_di() || ref.is_do();

    ui_->groupBox->setTitle(modbus ? QCoreApplication::translate("net_par_editor", "Modbus params")
                                   : QCoreApplication::translate("net_par_editor", "Zelbus params"));
    ui_->dev_addr_label->setText(QCoreApplication::translate("net_par_editor", "MDevice address"));
    ui_->param_addr_label->setText(modbus ? QCoreApplication::translate("net_par_editor", "MParametr address")
                                          : QCoreApplication::translate("net_par_editor", "Extern device channel"));

    ui_->data_size->setVisible(modbus && analog);
    ui_->data_size_label->setVisible(modbus && analog);
    ui_->reverse_analog->setVisible(modbus && analog);
    ui_->reverse_analog_label->setVisible(modbus && analog);
    ui_->single_poll->setVisible(modbus && ref.is_ai());
    ui_->addr_space->setVisible(modbus && ref.is_input());
    ui_->addr_space_label->setVisible(modbus && ref.is_input());
    const bool qx = type == device_code::qx310 || type == device_code::qx320;
    ui_->dev_addr->setVisible(qx);
    ui_->dev_addr_label->setVisible(qx);
    ui_->ip_link->setVisible(type == device_code::qx410);
    ui_->ip_link_label->setVisible(type == device_code::qx410);
    // On a qx410 the parameter group stays hidden until a link other than "None" is chosen.
    ui_->groupBox->setVisible(!(type == device_code::qx410 && link <= 0));
    setVisible(is_network_module(type));

    // Modbus discrete channels get no data size or byte reversal, integer analog data gets no
    // reversal, and analog outputs get no single polling; the parameter address is editable only
    // under Modbus.
    const bool modbus_discrete = modbus && discrete;
    ui_->reverse_analog_label->setEnabled(!modbus_discrete);
    ui_->data_size->setEnabled(!modbus_discrete);
    ui_->data_size_label->setEnabled(!modbus_discrete);
    const bool int_data = combo_value<qx_data_size_definition>(ui_->data_size).value() == qx_data_size_definition::int_;
    ui_->reverse_analog->setEnabled(!modbus_discrete && !(analog && int_data));
    ui_->single_poll->setEnabled(!modbus_discrete && !ref.is_ao());
    ui_->addr_space->setEnabled(ref.is_input());
    ui_->par_addr_hex->setEnabled(modbus);

    // The ranges follow the current address, which on a qx410 is the link just chosen.
    update_ranges(get_params().dev_addr);
}

// Applies the page's edits to a copy of the channel's parameters and writes them into the channel
// at once. set_params then shows the channel again, so the protocol's lists and ranges match the
// chosen link and shown_ starts over from it.
void net_par_editor::on_ip_link(int)
{
    if (!channel_)
        return;
    edited_fields fields;
    net_par p = channel_->net_par;
    take_edited(fields, p);
    channel_->net_par = p;
    set_params(channel_);
}

// Connected to the data size box, so choosing integer data disables byte reversal at once.
void net_par_editor::update_ctrls(int)
{
    update_ctrls(channel_);
}
