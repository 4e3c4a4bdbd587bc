/*
 * Edits one processor record through the processor page's widgets. load fills every widget through
 * fill_versions and snapshots what it shows in shown_; store writes back only the widgets whose
 * value differs from that snapshot, then snapshots again. The six network interfaces are described
 * by one table of widgets and pointers to members, so filling, reading and storing treat them
 * alike. The version, both serial numbers and the version list come from the configuration's
 * processor when a configuration is loaded, otherwise from the bound one. update_ctrls enables
 * fields from the processor's type, its stored version letter and the state of the other fields.
 */
#include "gui/pages/devices/processor_editor.h"

#include "ui_processor_editor.h"

#include "comm/modbus.h"
#include "common/exception.h"
#include "common/translation.h"
#include "gui/dialogs/device_protocol.h"
#include "gui/dialogs/exch_params_dlg.h"
#include "gui/framework/address_fields.h"
#include "gui/framework/ip_fields.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/line_combos.h"
#include "gui/framework/user_input.h"
#include "gui/shell/prompt.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/processor.h"
#include "zelta7/devices/processor_versions.h"
#include "zelta7/process/cyclogram.h"
#include "zelta7/process/link_list.h"
#include "zelta7/process/stage.h"
#include "zelta7/zelta7.h"

#include <QAction>
#include <QIcon>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>

namespace {

// The letters from which a 785 synchronises its clock by SNTP, and from which it takes a time
// zone; the letter from which a version change back is checked against the stages.
constexpr char sntp_letter = 'G';
// Letters compare by character code with >=, so a stored letter of 'K' or later offers the time
// zone; on an 801 the letter does not matter.
constexpr char zone_letter = 'K';
// change_version checks a move to an older version only when the stored letter is this one or
// later.
constexpr char checked_letter = 'S';
// The zone combo holds +0:00 to +12:00, and an item's index is the stored zone.
constexpr int time_zones = 13;
// Upper end of both serial spin boxes, whose lower end is 1.
constexpr int serial_maximum = 99999;

// One network interface on the page and the processor's record it shows.
struct interface_fields {
    // The controller's group box, or for the virtual interfaces the virtual box, whose title
    // begins a field's name in messages.
    const QGroupBox* outer;
    const QGroupBox* group;
    QLineEdit* hostname;
    QLabel* hostname_label;
    QLineEdit* mask;
    QLabel* mask_label;
    QLineEdit* gate;
    QLabel* gate_label;
    QLineEdit* mac;
    QLabel* mac_label;
    QCheckBox* not_use_gate;
    // Which net_settings of the processor these widgets show and edit, reached with .* on a
    // processor.
    net_settings processor::*record;
};

// A fixed order: the main controller's two LANs, the reserve's two, then the two virtual
// interfaces. store reads into an array by this position and writes back by the same position, so
// both passes must see the same order.
std::array<interface_fields, 6> interfaces(const Ui::processor_editor& ui)
{
    return { {
        { ui.main_gr, ui.network, ui.hostname, ui.hostname_label, ui.mask, ui.mask_label, ui.gate, ui.gate_label,
            ui.mac, ui.mac_label, ui.not_use_gate, &processor::net_master },
        { ui.main_gr, ui.network_2, ui.hostname_2, ui.hostname_label_2, ui.mask_2, ui.mask_label_2, ui.gate_2,
            ui.gate_label_2, ui.mac_2, ui.mac_label_2, ui.not_use_gate_2, &processor::lan2_net_master },
        { ui.network_res_gr, ui.network_res, ui.hostname_res, ui.hostname_label_res, ui.mask_res, ui.mask_label_res,
            ui.gate_res, ui.gate_label_res, ui.mac_res, ui.mac_label_res, ui.not_use_gate_res, &processor::net_reserv },
        { ui.network_res_gr, ui.network_res_2, ui.hostname_res_2, ui.hostname_label_res_2, ui.mask_res_2,
            ui.mask_label_res_2, ui.gate_res_2, ui.gate_label_res_2, ui.mac_res_2, ui.mac_label_res_2,
            ui.not_use_gate_res_2, &processor::lan2_net_reserv },
        { ui.has_virtual, ui.vlan, ui.vlan_hostname, ui.vlan_hostname_label, ui.vlan_mask, ui.vlan_mask_label,
            ui.vlan_gate, ui.vlan_gate_label, ui.vlan_mac, ui.vlan_mac_label, ui.vlan_not_use_gate, &processor::vlan1 },
        { ui.has_virtual, ui.vlan_2, ui.vlan_hostname_2, ui.vlan_hostname_label_2, ui.vlan_mask_2,
            ui.vlan_mask_label_2, ui.vlan_gate_2, ui.vlan_gate_label_2, ui.vlan_mac_2, ui.vlan_mac_label_2,
            ui.vlan_not_use_gate_2, &processor::vlan2 },
    } };
}

// "Main / LAN1 / IP address": where the field stands on the page, for a message about it.
std::string field_name(const interface_fields& f, const QLabel* label)
{
    return to_std_string(f.outer->title()) + " / " + to_std_string(f.group->title()) + " / " + label_field_name(label);
}

// What the widgets of one interface read, each part only when asked for.
struct interface_input {
    // Empty where the field was not edited, so store leaves that part of the record as it is.
    std::optional<boost::asio::ip::address_v4> hostname, mask, gate;
    std::optional<mac_address> mac;
};

// The minor number a version item shows: the letter's position, counted on an 801 from 'R'.
int shown_minor(std::uint32_t type_code, char letter)
{
    // Example: 'T' gives 19, shown as 19 on other types and as 2 on an 801, where 'R' is minor 0.
    const int minor = letter - 'A';
    return type_code == device_code::processor_801 ? minor - 17 : minor;
}

void tell(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    // A message box with a single OK button.
    ask(parent, icon, QString(), text, { QStringLiteral("OK") }, 0, 0);
}

} // namespace

processor_editor::processor_editor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::processor_editor>())
{
    ui_->setupUi(this);
    // The port combos get their items here, before fill_versions selects values in them.
    line().fill();
    fill_combo<ether_lan_type_definition>(ui_->sntp_lan);

    const QString address_mask = QStringLiteral("000.000.000.000");
    // Address fields take dotted quads and MAC fields six hex pairs; fit_to_input_mask then sizes
    // each field to its mask.
    for (const interface_fields& f : interfaces(*ui_)) {
        f.hostname->setInputMask(address_mask);
        f.mask->setInputMask(address_mask);
        f.gate->setInputMask(address_mask);
        f.mac->setInputMask(QStringLiteral("hh:hh:hh:hh:hh:hh"));
        for (QLineEdit* field : { f.hostname, f.mask, f.gate, f.mac })
            fit_to_input_mask(*field);
    }
    ui_->sntp->setInputMask(address_mask);
    fit_to_input_mask(*ui_->sntp);

    // Item text is the offset, item data the zone number.
    for (int zone = 0; zone < time_zones; ++zone)
        ui_->time_zone->addItem(QStringLiteral("+%1:00").arg(zone), zone);

    ui_->serial->setRange(1, serial_maximum);
    ui_->reserv_serial->setRange(1, serial_maximum);

    // The swap of main and reserve serials, also offered as the serial_exch button's action.
    exchange_ = new QAction(QIcon(QStringLiteral(":/images/serial_exch.png")),
        to_qstring(tr_utf8("processor_editor", "Exchange serial")), this);
    exchange_->setStatusTip(to_qstring(tr_utf8("processor_editor", "Exchange main ans reserve nums")));
    connect(exchange_, &QAction::triggered, this, &processor_editor::on_serial_exchange);
    ui_->serial_exch->setDefaultAction(exchange_);

    // The virtual address stays disabled; it only mirrors the main address through the
    // valueChanged connection below.
    ui_->addr_virt->setEnabled(false);
    ui_->addr_virt_label->setEnabled(false);

    // activated fires on a user's choice only, not on the selections fill_versions makes, so
    // loading does not start a version change.
    connect(ui_->version, QOverload<int>::of(&QComboBox::activated), this, &processor_editor::change_version);
    connect(ui_->net_type, QOverload<int>::of(&QComboBox::activated), this, &processor_editor::net_type_changed);
    connect(ui_->setzelbus, &QPushButton::clicked, this, &processor_editor::set_zelbus);
    // Ticking or clearing a 'not use gate' box re-enables the gateway fields at once.
    for (const interface_fields& f : interfaces(*ui_))
        connect(f.not_use_gate, &QCheckBox::clicked, this, &processor_editor::update_ctrls);
    connect(ui_->use_sntp, &QGroupBox::clicked, this, &processor_editor::update_ctrls);
    // The reserve box both changes enabling and is stored straight away, see on_reserve_clicked.
    connect(ui_->network_res_gr, &QGroupBox::clicked, this, &processor_editor::on_reserve_clicked);
    connect(ui_->addr, QOverload<int>::of(&QSpinBox::valueChanged), ui_->addr_virt, &QSpinBox::setValue);

    // The page lives in the modules page inside the main window, which makes no emitter for it.
    make_emitter(this);
}

processor_editor::~processor_editor() = default;

// Null when nothing is bound or the bound unit is no processor.
processor* processor_editor::bound_processor() const
{
    return dynamic_cast<processor*>(bound());
}

line_combos processor_editor::line() const
{
    return { ui_->net_type, ui_->baud, ui_->parity, ui_->stopbits, ui_->byteorder };
}

// With a configuration loaded, its own processor; otherwise the bound unit.
const processor* processor_editor::root_processor() const
{
    if (const zelta7* r = root())
        return &r->cpu;
    return bound_processor();
}

// The widgets whose values shown_ snapshots after load and store and compares against when
// storing.
QList<QWidget*> processor_editor::field_widgets() const
{
    QList<QWidget*> fields { ui_->version, ui_->blocks_enabled, ui_->power_check, ui_->byteorder, ui_->net_type,
        ui_->baud, ui_->parity, ui_->stopbits, ui_->use_sntp, ui_->sntp, ui_->time_zone, ui_->sntp_lan, ui_->serial,
        ui_->addr, ui_->network_res_gr, ui_->reserv_serial, ui_->addr_res, ui_->has_virtual };
    for (const interface_fields& f : interfaces(*ui_))
        fields << f.hostname << f.mask << f.gate << f.mac << f.not_use_gate;
    return fields;
}

void processor_editor::fill_versions(const processor& r)
{
    const std::uint32_t type = r.type_code();
    // A new module's defaults for this type give the major number shown and the fallback letter.
    const version defaults { module_modif(type) };
    ui_->version->clear();
    // Each item shows major.minor with a two-digit minor and carries the letter's code as data,
    // which select_combo_data matches against ver.modpo; e.g. major 3 and letter 'C' on a non-801
    // show "3.02".
    for (char letter : processor_versions(type))
        ui_->version->addItem(QStringLiteral("%1.%2").arg(defaults.verpo).arg(shown_minor(type, letter), 2, 10, QLatin1Char('0')),
            static_cast<int>(static_cast<unsigned char>(letter)));
    const processor* config = root_processor();
    select_combo_data(ui_->version, config != nullptr ? config->ver.modpo : r.ver.modpo);
    // The stored letter may be missing from this type's list; then the default letter is selected,
    // and if that is missing too nothing is.
    if (ui_->version->currentIndex() < 0)
        select_combo_data(ui_->version, defaults.modpo);

    // The unsigned serial is clamped to INT_MAX for the spin box, which clamps it further into
    // 1..99999.
    ui_->serial->setValue(static_cast<int>(std::min<std::uint32_t>(config != nullptr ? config->serial : r.serial, INT_MAX)));
    ui_->reserv_serial->setValue(
        static_cast<int>(std::min<std::uint32_t>(config != nullptr ? config->reserve_ser : r.reserve_ser, INT_MAX)));

    ui_->blocks_enabled->setChecked(r.blocks_enabled);
    ui_->power_check->setChecked(r.power_check);
    ui_->network_res_gr->setChecked(r.reserve);

    // The main address comes from the main LAN1 record and the reserve address from the reserve
    // LAN1 record.
    ui_->addr->setValue(r.net_master.addr);
    ui_->addr_res->setValue(r.net_reserv.addr);
    for (const interface_fields& f : interfaces(*ui_)) {
        const net_settings& n = r.*f.record;
        f.hostname->setText(ip_address_text(n.hostname));
        f.mask->setText(ip_address_text(n.netmask));
        f.gate->setText(ip_address_text(n.gateway));
        f.mac->setText(QString::fromStdString(format_mac(n.mac)));
        f.not_use_gate->setChecked(n.not_use_gate);
    }

    line().select(r.net_type, r.net_params);
    select_combo_data(ui_->sntp_lan, static_cast<int>(r.sntp_lan.value()));

    ui_->use_sntp->setChecked(r.use_sntp);
    ui_->sntp->setText(ip_address_text(r.sntp));
    // The zone is the position in the list; one outside it shows none.
    ui_->time_zone->setCurrentIndex(r.zone >= 0 && r.zone < time_zones ? r.zone : -1);

    ui_->has_virtual->setChecked(r.has_virt);
    // The virtual address shows the main address, as the addr connection keeps it.
    ui_->addr_virt->setValue(r.net_master.addr);
    // Enabling depends on the values just set, so it runs last.
    update_ctrls();
}

void processor_editor::load(unit& u)
{
    // A unit that is no processor throws std::bad_cast from the reference cast.
    fill_versions(dynamic_cast<processor&>(u));
    // The snapshot follows the filling, so nothing loaded counts as an edit.
    shown_.remember(field_widgets());
}

std::unique_ptr<processor> processor_editor::make_processor() const
{
    auto made = std::make_unique<processor>();
    const processor* config = root_processor();
    // The version starts as the configuration's; the chosen letter replaces only modpo, and modif
    // comes from the bound processor when there is one.
    if (config != nullptr)
        made->ver = config->ver;
    if (ui_->version->currentIndex() >= 0)
        made->ver.modpo = static_cast<std::uint8_t>(ui_->version->currentData().toInt());
    if (const processor* edited = bound_processor())
        made->ver.modif = edited->ver.modif;

    made->serial = static_cast<std::uint32_t>(ui_->serial->value());
    made->reserve_ser = static_cast<std::uint32_t>(ui_->reserv_serial->value());
    made->blocks_enabled = ui_->blocks_enabled->isChecked();
    made->power_check = ui_->power_check->isChecked();
    made->reserve = ui_->network_res_gr->isChecked();

    const auto address = static_cast<std::uint8_t>(ui_->addr->value());
    const auto reserve_address = static_cast<std::uint8_t>(ui_->addr_res->value());
    // A field holding no address throws here, as in store, and no processor is returned.
    for (const interface_fields& f : interfaces(*ui_)) {
        net_settings& n = (*made).*f.record;
        n.hostname = address_from_edit(f.hostname, field_name(f, f.hostname_label));
        n.netmask = address_from_edit(f.mask, field_name(f, f.mask_label));
        n.gateway = address_from_edit(f.gate, field_name(f, f.gate_label));
        n.mac = mac_from_edit(f.mac, field_name(f, f.mac_label));
        n.not_use_gate = f.not_use_gate->isChecked();
    }
    // One address box feeds the main controller's two LANs and both virtual interfaces; the
    // reserve box feeds the reserve's two LANs.
    for (net_settings* n : { &made->net_master, &made->lan2_net_master, &made->vlan1, &made->vlan2 })
        n->addr = address;
    for (net_settings* n : { &made->net_reserv, &made->lan2_net_reserv })
        n->addr = reserve_address;

    made->net_type = combo_value<protocol_type_definition>(ui_->net_type);
    made->net_params.baud = combo_value<protocol_baud_definition>(ui_->baud);
    made->net_params.parity = combo_value<protocol_parity_definition>(ui_->parity);
    made->net_params.stopbits = combo_value<protocol_stopbits_definition>(ui_->stopbits);
    made->net_params.byteorder = combo_value<protocol_byteorder_definition>(ui_->byteorder);

    made->use_sntp = ui_->use_sntp->isChecked();
    made->sntp = address_from_edit(ui_->sntp, label_field_name(ui_->sntp_label));
    // The combo's index is the zone offset, as fill_versions set it.
    made->zone = ui_->time_zone->currentIndex();
    made->sntp_lan = combo_value<ether_lan_type_definition>(ui_->sntp_lan);
    made->has_virt = ui_->has_virtual->isChecked();
    return made;
}

void processor_editor::store(unit& u)
{
    processor& p = dynamic_cast<processor&>(u);
    const auto edited = [this](const QWidget* w) { return shown_.edited(w); };
    const std::array<interface_fields, 6> fields = interfaces(*ui_);

    // Every edited address first: a refused one leaves the processor as it was.
    std::array<interface_input, 6> read;
    // Only fields edited since the last snapshot are parsed; an unedited field keeps the stored
    // value.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const interface_fields& f = fields[i];
        if (edited(f.hostname))
            read[i].hostname = address_from_edit(f.hostname, field_name(f, f.hostname_label));
        if (edited(f.mask))
            read[i].mask = address_from_edit(f.mask, field_name(f, f.mask_label));
        if (edited(f.gate))
            read[i].gate = address_from_edit(f.gate, field_name(f, f.gate_label));
        if (edited(f.mac))
            read[i].mac = mac_from_edit(f.mac, field_name(f, f.mac_label));
    }
    std::optional<boost::asio::ip::address_v4> sntp;
    if (edited(ui_->sntp))
        sntp = address_from_edit(ui_->sntp, to_std_string(ui_->use_sntp->title()) + " / "
                                     + label_field_name(ui_->sntp_label));

    // A version combo with nothing selected writes nothing.
    if (edited(ui_->version) && ui_->version->currentIndex() >= 0)
        p.ver.modpo = static_cast<std::uint8_t>(ui_->version->currentData().toInt());
    if (edited(ui_->serial))
        p.serial = static_cast<std::uint32_t>(ui_->serial->value());
    if (edited(ui_->reserv_serial))
        p.reserve_ser = static_cast<std::uint32_t>(ui_->reserv_serial->value());
    if (edited(ui_->blocks_enabled))
        p.blocks_enabled = ui_->blocks_enabled->isChecked();
    if (edited(ui_->power_check))
        p.power_check = ui_->power_check->isChecked();
    if (edited(ui_->network_res_gr))
        p.reserve = ui_->network_res_gr->isChecked();
    // A changed address goes to the same four records that make_processor fills from it.
    if (edited(ui_->addr))
        for (net_settings* n : { &p.net_master, &p.lan2_net_master, &p.vlan1, &p.vlan2 })
            n->addr = static_cast<std::uint8_t>(ui_->addr->value());
    if (edited(ui_->addr_res))
        for (net_settings* n : { &p.net_reserv, &p.lan2_net_reserv })
            n->addr = static_cast<std::uint8_t>(ui_->addr_res->value());
    // Second pass: the values read above are written by the same position in the interface table.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        net_settings& n = p.*fields[i].record;
        if (read[i].hostname)
            n.hostname = *read[i].hostname;
        if (read[i].mask)
            n.netmask = *read[i].mask;
        if (read[i].gate)
            n.gateway = *read[i].gate;
        if (read[i].mac)
            n.mac = *read[i].mac;
        if (edited(fields[i].not_use_gate))
            n.not_use_gate = fields[i].not_use_gate->isChecked();
    }
    // The line combos write only the protocol settings shown_ reports as edited.
    line().take(shown_, p.net_type, p.net_params);
    if (edited(ui_->use_sntp))
        p.use_sntp = ui_->use_sntp->isChecked();
    if (sntp)
        p.sntp = *sntp;
    // An index of -1, when no zone is shown, leaves the stored zone.
    if (edited(ui_->time_zone) && ui_->time_zone->currentIndex() >= 0)
        p.zone = ui_->time_zone->currentIndex();
    if (edited(ui_->sntp_lan))
        p.sntp_lan = combo_value<ether_lan_type_definition>(ui_->sntp_lan);
    if (edited(ui_->has_virtual))
        p.has_virt = ui_->has_virtual->isChecked();
    // What was written is what the next store compares with: an edit taken back afterwards is
    // an edit again.
    shown_.remember(field_widgets());
}

unit* processor_editor::copy()
{
    // Ownership passes to the caller; a field holding no address throws as in make_processor.
    return make_processor().release();
}

bool processor_editor::can_paste(const unit& u)
{
    return dynamic_cast<const processor*>(&u) != nullptr;
}

void processor_editor::paste(const unit& u)
{
    // Only the widgets change. shown_ still holds the loaded values, so every field the pasted
    // record changed counts as edited and reaches the processor on the next store.
    fill_versions(dynamic_cast<const processor&>(u));
}

QWidget* processor_editor::field_widget(int field)
{
    // The numbers follow the header: 0 the address, 1 the main LAN1 IP address, 2 the SNTP
    // address; any other gives null.
    switch (field) {
    case 0: return ui_->addr;
    case 1: return ui_->hostname;
    case 2: return ui_->sntp;
    default: return nullptr;
    }
}

void processor_editor::update_ctrls()
{
    // Without a bound processor the enabling stays as it was.
    const processor* p = bound_processor();
    if (p == nullptr)
        return;
    // Baud, parity, stop bits and the zelbus button take input only while the protocol combo shows
    // Modbus.
    const bool modbus = combo_value<protocol_type_definition>(ui_->net_type).value() == protocol_type_definition::modbus;
    for (QWidget* w : { static_cast<QWidget*>(ui_->baud), static_cast<QWidget*>(ui_->parity),
             static_cast<QWidget*>(ui_->stopbits), static_cast<QWidget*>(ui_->setzelbus) })
        w->setEnabled(modbus);
    // A gateway field takes input only while its interface's 'not use gate' box is clear.
    for (const interface_fields& f : interfaces(*ui_))
        f.gate->setEnabled(!f.not_use_gate->isChecked());

    const bool type_801 = p->type_code() == device_code::processor_801;
    // The stored letter decides, not the combo's; change_version stores the combo before calling
    // this.
    const char letter = static_cast<char>(p->ver.modpo);
    const bool sntp_on = ui_->use_sntp->isChecked();
    // Example on a non-801 with letter 'H': SNTP can be switched ('H' >= 'G'), but the zone stays
    // disabled even with SNTP on ('H' < 'K'), and the SNTP LAN combo is always disabled there.
    ui_->use_sntp->setEnabled(type_801 || letter >= sntp_letter);
    const bool zone = sntp_on && (type_801 || letter >= zone_letter);
    ui_->time_zone->setEnabled(zone);
    ui_->time_zone_lb->setEnabled(zone);
    ui_->sntp_lan->setEnabled(sntp_on && type_801);
    ui_->sntp_lan_label->setEnabled(sntp_on && type_801);

    // The second LANs exist only on an 801; the reserve LAN2 and the virtual interfaces also need
    // the reserve box checked.
    const bool reserve = ui_->network_res_gr->isChecked();
    ui_->network_2->setEnabled(type_801);
    ui_->network_res_2->setEnabled(reserve && type_801);
    ui_->has_virtual->setEnabled(reserve && type_801);
    const processor* config = root_processor();
    // Follows the stored reserve flag of the configuration, which on_reserve_clicked stores before
    // calling this.
    exchange_->setEnabled(config != nullptr && config->reserve);
}

void processor_editor::net_type_changed(int)
{
    update_ctrls();
}

void processor_editor::on_serial_exchange()
{
    // Only the spin boxes swap; the processor changes on the next store.
    const int main_serial = ui_->serial->value();
    ui_->serial->setValue(ui_->reserv_serial->value());
    ui_->reserv_serial->setValue(main_serial);
}

bool processor_editor::check_downgrade(QWidget* parent, const zelta7& root)
{
    using action = stage_point_action_definition;
    std::string lines;
    // Only regulator channels are checked, and each parameter adds at most one line: the break
    // leaves its points after the first mode action found.
    for (const stage& s : root.stages)
        for (const stage_param& param : s) {
            if (param.chan.group != cnumber::regulator_code)
                continue;
            for (const stage_point& point : param) {
                const std::uint32_t a = point.action.value();
                // The mode actions are the inclusive range of action values from disable_auto_mode
                // to enable_prog_mode.
                if (a < action::disable_auto_mode || a > action::enable_prog_mode)
                    continue;
                lines += tr_format("proc", " - %s: %s action %s not available\n", s.display_name(),
                    param.display_name(), point.action.caption());
                break;
            }
        }
    if (lines.empty())
        return true;
    tell(parent, QMessageBox::Warning, to_qstring(tr_utf8("panel", "Can't to change to old proc version:\n") + lines));
    return false;
}

void processor_editor::change_version(int)
{
    processor* p = bound_processor();
    const processor* config = root_processor();
    if (p == nullptr || config == nullptr || ui_->version->currentIndex() < 0)
        return;
    // The item data is the letter's code, so versions compare as letters.
    const int chosen = ui_->version->currentData().toInt();
    const int current = config->ver.modpo;
    const zelta7* r = root();
    // Only a move to an older letter from a stored 'S' or later is checked; e.g. 'T' to 'Q' checks
    // the stages, 'Q' to 'P' does not. A refused move puts the combo back on the stored letter.
    if (current >= checked_letter && chosen < current && r != nullptr && !check_downgrade(this, *r)) {
        select_combo_data(ui_->version, current);
        return;
    }
    // store writes the new letter along with every other pending edit, and load then refills and
    // re-snapshots the page from the processor.
    store(*p);
    load(*p);
    update_ctrls();
    // What the links offer depends on the version.
    if (zelta7* changed = root()) {
        // The link list is notified as a whole, then each link in it.
        emitter().notify(changed->links, 1);
        for (const lnk& l : changed->links)
            emitter().notify(l, 1);
    }
}

void processor_editor::set_zelbus()
{
    // The parameters start from a processor built from the page, so a field holding no address
    // throws here before the dialog opens.
    const std::unique_ptr<processor> made = make_processor();
    exch_params settings = made->comm;
    // Set up as Modbus over the serial line, at the page's address and with its line settings.
    settings.type = protocol_type_definition::modbus;
    settings.addr = static_cast<std::uint8_t>(ui_->addr->value());
    settings.use_tcp = false;
    settings.serial.baud = combo_value<protocol_baud_definition>(ui_->baud);
    settings.serial.parity = combo_value<protocol_parity_definition>(ui_->parity);
    settings.serial.stopbits = combo_value<protocol_stopbits_definition>(ui_->stopbits);
    settings.serial.byteorder = combo_value<protocol_byteorder_definition>(ui_->byteorder);
    const processor* p = bound_processor();
    // The dialog gets the bound processor's version, or the built one's when nothing is bound.
    exch_params_dlg dialog(this, settings, true, p != nullptr ? p->ver : made->ver, true);
    if (run_dialog(dialog) != QDialog::Accepted)
        return;
    const std::unique_ptr<protocol> device = make_device_protocol(root(), dialog.params());
    auto* modbus = dynamic_cast<comm::modbus*>(device.get());
    // Only a Modbus protocol can switch the device; any other ends in a logged exception before
    // anything is sent.
    if (modbus == nullptr)
        THROW_LOGGED(exception(tr_utf8("comm", "Unknown protocol type")));
    // Acts on the device only; neither the page nor the configuration is touched.
    modbus->set_zelbus();
    tell(this, QMessageBox::Information, to_qstring(tr_utf8("processor_editor", "Zelbus has been set.")));
}

void processor_editor::on_reserve_clicked()
{
    if (processor* p = bound_processor())
        store(*p);
    emit reserve_clicked();
    update_ctrls();
}
