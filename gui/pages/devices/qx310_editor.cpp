/*
 * Drives the modules form's port widgets for three module kinds without drawing anything itself.
 * Each load_ call sets the flags qx310_ and qx320_ (both false meaning qx410), installs fresh
 * table models, fills the combos and snapshots them in shown_; the matching store_ call writes the
 * models' group names and only the widgets edited since that snapshot, then snapshots again. A
 * qx310 uses two ports of eight names, a qx320 four ports of sixteen names with time-outs, a qx410
 * one table and a network block. Switching a port to zelbus with analog output groups asks before
 * removing them.
 */
#include "gui/pages/devices/qx310_editor.h"

#include "ui_modules_editor.h"

#include "common/float_equal.h"
#include "common/translation.h"
#include "gui/framework/address_fields.h"
#include "gui/framework/ip_fields.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/line_combos.h"
#include "gui/pages/devices/module_delegates.h"
#include "gui/pages/devices/module_port_models.h"
#include "gui/pages/devices/modules_editor.h"
#include "gui/shell/prompt.h"
#include "zelta7/devices/qxc_module.h"
#include "zelta7/zelta7.h"

#include <QFormLayout>
#include <QHeaderView>

#include <optional>

namespace {

// Lower end of every port's time-out box.
constexpr double minimum_timeout = 0.3;
// The step to which a stored time-out is rounded before the box shows it.
constexpr float timeout_step = 0.00001f;

// The line combos of a port (it has no byte order).
template <class Port>
line_combos line_of(const Port& port)
{
    return { port.net_type, port.baud, port.parity, port.stopbits };
}

// Shows a port's protocol, line parameters and device type.
template <class Port>
void select_port(const Port& port, const serial_params& params, const protocol_type& type, const qx_bus_dev_type& kind)
{
    line_of(port).select(type, params);
    select_combo_data(port.dev_type, static_cast<int>(kind.value()));
}

// The settings of a port from its combos, those the user changed.
template <class Port>
void store_port(const Port& port, const shown_values& shown, serial_params& params, protocol_type& type, qx_bus_dev_type& kind)
{
    // Each part is written only when shown_ reports its combo edited.
    line_of(port).take(shown, type, params);
    if (shown.edited(port.dev_type))
        kind = combo_value<qx_bus_dev_type_definition>(port.dev_type);
}

bool is_modbus(const QComboBox* net_type)
{
    return combo_value<protocol_type_definition>(net_type).value() == protocol_type_definition::modbus;
}

template <class Names>
bool has_ao_group(const Names& names)
{
    // True when some name is of group_kind 3, the kind correct_groups removes after warning about
    // ao groups.
    return std::any_of(names.begin(), names.end(), [](const std::string& n) { return group_kind(n) == 3; });
}

} // namespace

qx310_editor::qx310_editor(modules_editor* page, Ui::modules_editor* form) : QWidget(page), page_(page), form_(form)
{
    // Only the page's widgets are shown; this object draws nothing of its own.
    hide();
    // The four ports in the form's order; each delegate is made below, after the combos are
    // filled.
    ports_ = { {
        { form->protocol, form->net_type, form->baud, form->parity, form->stopbits, form->dev_type, form->timeout,
            form->chans, nullptr },
        { form->protocol_2, form->net_type_2, form->baud_2, form->parity_2, form->stopbits_2, form->dev_type_2,
            form->timeout_2, form->chans_2, nullptr },
        { form->protocol_3, form->net_type_3, form->baud_3, form->parity_3, form->stopbits_3, form->dev_type_3,
            form->timeout_3, form->chans_3, nullptr },
        { form->protocol_4, form->net_type_4, form->baud_4, form->parity_4, form->stopbits_4, form->dev_type_4,
            form->timeout_4, form->chans_4, nullptr },
    } };
    for (port& p : ports_) {
        line_of(p).fill();
        fill_combo<qx_bus_dev_type_definition>(p.dev_type);
    }
    for (port& p : ports_) {
        // Each table fills its box: both headers hidden, sections stretched, cells editable on any
        // trigger.
        p.chans->setCornerButtonEnabled(false);
        p.chans->setEditTriggers(QAbstractItemView::AllEditTriggers);
        p.chans->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        p.chans->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        p.chans->horizontalHeader()->hide();
        p.chans->verticalHeader()->hide();
        p.timeout->setMinimum(minimum_timeout);
    }
    for (port& p : ports_) {
        // Each table's delegate is given its own port's protocol combo.
        p.delegate = new module_group_delegate(page, p.net_type);
        p.chans->setItemDelegate(p.delegate);
    }
    const QString address_mask = QStringLiteral("000.000.000.000");
    form->hostname->setInputMask(address_mask);
    form->gate->setInputMask(address_mask);
    form->mask->setInputMask(address_mask);
    form->mac->setInputMask(QStringLiteral("hh:hh:hh:hh:hh:hh"));

    // Connected before update_ctrls, so on a protocol choice correct_port runs first and may put
    // the combo back to Modbus; update_ctrls then enables for the final value.
    for (std::size_t i = 0; i < ports_.size(); ++i)
        connect(ports_[i].net_type, QOverload<int>::of(&QComboBox::activated), this,
            [this, i](int) { correct_port(static_cast<int>(i)); });
    // The member pointer picks the int overload of update_ctrls for connect.
    void (qx310_editor::*enabling)(int) = &qx310_editor::update_ctrls;
    for (port& p : ports_)
        connect(p.net_type, QOverload<int>::of(&QComboBox::activated), this, enabling);
    for (port& p : ports_)
        connect(p.dev_type, QOverload<int>::of(&QComboBox::activated), this, enabling);
}

qx310_editor::~qx310_editor() = default;

void qx310_editor::forget_models()
{
    // A load installs new models, and the tables delete those they showed before.
    qx310_models_.fill(nullptr);
    qx320_models_.fill(nullptr);
    qx410_model_ = nullptr;
}

// Makes N models with this object as parent, shows model i in port i's table with the names
// names_of_port(i), and gives each port's delegate the configuration's channels, or none without a
// configuration.
template <class Model, std::size_t N, class Names>
void qx310_editor::install_models(std::array<Model*, N>& models, const Names& names_of_port)
{
    zelta7* r = page_->root();
    for (std::size_t i = 0; i < N; ++i) {
        auto* model = new Model(this);
        set_view_model(ports_[i].chans, model);
        model->set_groups(names_of_port(static_cast<std::uint32_t>(i)));
        models[i] = model;
        ports_[i].delegate->set_channels(r != nullptr ? &r->chans : nullptr);
    }
}

QList<QWidget*> qx310_editor::field_widgets() const
{
    QList<QWidget*> fields { form_->hostname, form_->mask, form_->gate, form_->mac };
    for (const port& p : ports_)
        fields << p.net_type << p.baud << p.parity << p.stopbits << p.dev_type << p.timeout;
    return fields;
}


void qx310_editor::load_qx310(qxc_module& m)
{
    // Old model pointers are dropped first, so no store writes through one left from the previous
    // module.
    forget_models();
    qx310_ = true;
    qx320_ = false;
    // Port i shows the eight names port_groups8 picks for it.
    install_models(qx310_models_, [&m](std::uint32_t port) { return port_groups8(m.qx310.names, port); });
    // Only the first two ports are filled; update_ctrls hides the other two for a qx310.
    for (std::size_t i = 0; i < 2; ++i)
        select_port(ports_[i], m.qx310.params[i], m.qx310.protocol_types[i], m.qx310.bus_dev_types[i]);
    update_ctrls();
    shown_.remember(field_widgets());
}

void qx310_editor::load_qx320(qxc_module& m)
{
    forget_models();
    qx310_ = false;
    qx320_ = true;
    install_models(qx320_models_, [&m](std::uint32_t port) { return port_groups16(m.qx320.names, port); });
    for (std::size_t i = 0; i < 4; ++i) {
        select_port(ports_[i], m.qx320.params[i], m.qx320.protocol_types[i], m.qx320.bus_dev_types[i]);
        // The stored float is rounded to timeout_step before the box shows it.
        ports_[i].timeout->setValue(static_cast<double>(round_to_step(m.qx320.timeouts[i], timeout_step)));
    }
    update_ctrls();
    shown_.remember(field_widgets());
}

void qx310_editor::load_qx410(qxc_module& m)
{
    forget_models();
    qx310_ = false;
    qx320_ = false;
    // A one-element array lets install_models put the single table on the first port.
    std::array<qx410_module_model*, 1> single {};
    install_models(single, [&m](std::uint32_t) { return m.qx410.names; });
    qx410_model_ = single[0];
    const net_settings& net = m.qx410.net;
    form_->hostname->setText(ip_address_text(net.hostname));
    form_->mask->setText(ip_address_text(net.netmask));
    form_->gate->setText(ip_address_text(net.gateway));
    form_->mac->setText(QString::fromStdString(format_mac(net.mac)));
    update_ctrls();
    shown_.remember(field_widgets());
}

void qx310_editor::store_qx310(qxc_module& m)
{
    // Port i's eight names go to names[8*i] through names[8*i+7], e.g. port 1 fills names[8] to
    // names[15]; a port without a model leaves its names as they were.
    for (std::size_t i = 0; i < qx310_models_.size(); ++i)
        if (qx310_models_[i] != nullptr) {
            const std::array<std::string, 8> names = qx310_models_[i]->groups();
            std::copy(names.begin(), names.end(), m.qx310.names.begin() + static_cast<std::ptrdiff_t>(8 * i));
        }
    for (std::size_t i = 0; i < 2; ++i)
        store_port(ports_[i], shown_, m.qx310.params[i], m.qx310.protocol_types[i], m.qx310.bus_dev_types[i]);
    shown_.remember(field_widgets());
}

void qx310_editor::store_qx320(qxc_module& m)
{
    const auto edited = [this](const QWidget* w) { return shown_.edited(w); };
    // set_port_groups16 writes port i's sixteen names back into the module's list.
    for (std::size_t i = 0; i < qx320_models_.size(); ++i)
        if (qx320_models_[i] != nullptr)
            set_port_groups16(m.qx320.names, static_cast<std::uint32_t>(i), qx320_models_[i]->groups());
    for (std::size_t i = 0; i < 4; ++i) {
        store_port(ports_[i], shown_, m.qx320.params[i], m.qx320.protocol_types[i], m.qx320.bus_dev_types[i]);
        // The box's double is narrowed to the float the module holds.
        if (edited(ports_[i].timeout))
            m.qx320.timeouts[i] = static_cast<float>(ports_[i].timeout->value());
    }
    shown_.remember(field_widgets());
}

void qx310_editor::store_qx410(qxc_module& m)
{
    const auto edited = [this](const QWidget* w) { return shown_.edited(w); };
    // Messages name a field by the port box's title, then its label.
    const std::string place = to_std_string(form_->protocol->title()) + " / ";
    std::optional<boost::asio::ip::address_v4> hostname, mask, gate;
    std::optional<mac_address> mac;
    // Every edited field is parsed before anything is written, so a field holding no address
    // leaves the module unchanged.
    if (edited(form_->hostname))
        hostname = address_from_edit(form_->hostname, place + label_field_name(form_->hostname_lb));
    if (edited(form_->mask))
        mask = address_from_edit(form_->mask, place + label_field_name(form_->mask_lb));
    if (edited(form_->gate))
        gate = address_from_edit(form_->gate, place + label_field_name(form_->gate_lb));
    if (edited(form_->mac))
        mac = mac_from_edit(form_->mac, place + label_field_name(form_->mac_lb));

    if (qx410_model_ != nullptr)
        m.qx410.names = qx410_model_->groups();
    net_settings& net = m.qx410.net;
    if (hostname)
        net.hostname = *hostname;
    if (mask)
        net.netmask = *mask;
    if (gate)
        net.gateway = *gate;
    if (mac)
        net.mac = *mac;
    shown_.remember(field_widgets());
}

// The form the activated signals connect to; the index is not used.
void qx310_editor::update_ctrls(int)
{
    update_ctrls();
}

void qx310_editor::update_ctrls()
{
    // The combo that sent the signal, if any; a call with no sender clears no table's current
    // cell.
    const QObject* source = sender();
    for (port& p : ports_) {
        const bool modbus = is_modbus(p.net_type);
        p.baud->setEnabled(modbus);
        p.parity->setEnabled(modbus);
        p.stopbits->setEnabled(modbus);
        p.dev_type->setEnabled(!modbus);
        // A port whose protocol or devices changed leaves no cell of its table current.
        if (source != nullptr && (source == p.net_type || source == p.dev_type))
            p.chans->setCurrentIndex(QModelIndex());
    }

    // Both flags false is the qx410 mode.
    const bool qx410 = !qx310_ && !qx320_;
    // The first port's serial settings are hidden for a qx410, which shows its network block
    // instead.
    for (QWidget* w : { static_cast<QWidget*>(form_->net_type), static_cast<QWidget*>(form_->net_type_lb),
             static_cast<QWidget*>(form_->baud), static_cast<QWidget*>(form_->baud_lb),
             static_cast<QWidget*>(form_->parity), static_cast<QWidget*>(form_->parity_lb),
             static_cast<QWidget*>(form_->stopbits), static_cast<QWidget*>(form_->stopbits_lb),
             static_cast<QWidget*>(form_->dev_type), static_cast<QWidget*>(form_->dev_type_lb) })
        w->setVisible(!qx410);
    // The first two ports' time-outs show only for a qx320; the other two sit in boxes hidden
    // otherwise.
    for (QWidget* w : { static_cast<QWidget*>(form_->timeout), static_cast<QWidget*>(form_->timeout_lb),
             static_cast<QWidget*>(form_->timeout_2), static_cast<QWidget*>(form_->timeout_lb_2) })
        w->setVisible(qx320_);
    form_->net_settings->setVisible(qx410);
    form_->protocol_2->setVisible(!qx410);
    form_->protocol_3->setVisible(qx320_);
    form_->protocol_4->setVisible(qx320_);
    // Port 1's box, when it has a form layout, gets spacing 0 for the qx410's single block and 6
    // otherwise.
    auto* layout = qobject_cast<QFormLayout*>(form_->protocol->layout());
    if (qx410) {
        form_->net_settings->setTitle(QString());
        form_->protocol->setTitle(to_qstring(tr_utf8("qx310_editor", "Port settings")));
        if (layout != nullptr)
            layout->setVerticalSpacing(0);
    } else {
        form_->protocol->setTitle(to_qstring(tr_utf8("qx310_editor", "Port 1 settings")));
        if (layout != nullptr)
            layout->setVerticalSpacing(6);
    }
}

void qx310_editor::correct_port(int port)
{
    // The qx310 branch checks the index against its two models; the qx320 has a model for each of
    // the four ports.
    const auto i = static_cast<std::size_t>(port);
    if (qx310_ && i < qx310_models_.size() && qx310_models_[i] != nullptr)
        correct(ports_[i].net_type, qx310_models_[i]);
    else if (qx320_ && qx320_models_[i] != nullptr)
        correct(ports_[i].net_type, qx320_models_[i]);
}

namespace {

// True when the user lets the analog output groups go.
bool agree_to_remove(QWidget* parent)
{
    // Index of the Change button; any other answer, closing the box included, counts as refusal.
    constexpr int change = 0;
    return ask(parent, QMessageBox::Warning, to_qstring(tr_utf8("qx310_editor", "Changing type")),
               to_qstring(tr_utf8("qx310_editor", "MODBUS port has ao groups. They will be removed")),
               { to_qstring(tr_utf8("qx310_editor", "Change")), to_qstring(tr_utf8("qx310_editor", "Cancel")) }, change, -1)
        == change;
}

template <class Model>
void correct_groups(QWidget* parent, QComboBox* net_type, Model* model)
{
    // Only a move to zelbus is checked.
    if (combo_value<protocol_type_definition>(net_type).value() != protocol_type_definition::zelbus)
        return;
    auto names = model->groups();
    if (!has_ao_group(names))
        return;
    // Refused: the port goes back to Modbus and keeps its groups.
    if (!agree_to_remove(parent)) {
        select_combo_data(net_type, protocol_type_definition::modbus);
        return;
    }
    // Agreed: each analog output name is emptied in place, the others kept, and the list is
    // written back to the model.
    for (std::string& name : names)
        if (group_kind(name) == 3)
            name.clear();
    model->set_groups(names);
}

} // namespace

// Both overloads share correct_groups, which works on either model type.
void qx310_editor::correct(QComboBox* net_type, qx310_module_model* model)
{
    correct_groups(this, net_type, model);
}

void qx310_editor::correct(QComboBox* net_type, qx320_module_model* model)
{
    correct_groups(this, net_type, model);
}
