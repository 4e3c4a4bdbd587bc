/*
 * Edits one operator panel's configuration through a Qt form. The constructor fills the combos and
 * wires each field's signal to a handler. Most handlers only call update_ctrls, which enables,
 * hides and trims fields by the panel's software version, its device type and the other fields'
 * values. load copies the panel into the widgets with loading_ set, so those handlers skip the
 * refresh, then runs update_ctrls once and remembers the shown values in shown_. store writes back
 * only the fields shown_ reports as edited, so untouched fields never overwrite the panel. The
 * flash size and rights buttons change the panel at once, outside store.
 */
#include "gui/pages/panels/panel_editor.h"

#include "ui_panel_editor.h"

#include "comm/protocol.h"
#include "common/exception.h"
#include "common/translation.h"
#include "gui/dialogs/device_protocol.h"
#include "gui/framework/address_fields.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/line_combos.h"
#include "gui/framework/ip_fields.h"
#include "gui/framework/user_input.h"
#include "gui/pages/panels/rigs_dlg.h"
#include "gui/shell/clipboard.h"
#include "gui/shell/prompt.h"
#include "zelta7/panels/panel.h"
#include "zelta7/zelta7.h"

#include <boost/asio/ip/address_v4.hpp>

#include <QLineEdit>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>

namespace {

// The software version (minor) from which a panel has Ethernet, user rights and a flash
// size, and the major version from which it reaches the data bus through a converter 650.
constexpr std::uint8_t network_minor = 71;
constexpr std::uint8_t converter_major = 2;
// The longest text of a custom button, and of one shown as a tumbler; update_ctrls cuts a longer
// text to this length.
constexpr int button_text_length = 24;
constexpr int tumbler_text_length = 16;
// The lines a button text may use, fewer when it is a tumbler.
constexpr int button_lines = 6;
constexpr int tumbler_lines = 4;
// The backlight delays a 1601 panel offers, in seconds; it stores the position.
constexpr int big_light_delays[] = { 1, 5, 10, 30, 60 };

// Narrows a stored 32-bit value for an int spin box: 4294967295 becomes INT_MAX instead of
// wrapping to -1. The spin box then holds the value within its own range.
int clamped(std::uint32_t v)
{
    return static_cast<int>(std::min<std::uint32_t>(v, INT_MAX));
}

// The index a combo shows for a stored position: none for one it does not have.
void select_index(QComboBox* combo, std::uint32_t position)
{
    // Example: a stored position of 7 in a five-item combo selects nothing rather than an index
    // the combo lacks.
    combo->setCurrentIndex(position < static_cast<std::uint32_t>(combo->count()) ? static_cast<int>(position) : -1);
}

boost::asio::ip::address_v4 address_in(const QLineEdit* edit, const QLabel* label)
{
    // The label supplies the field's name to address_from_edit, so a refusal can name the field.
    return address_from_edit(edit, label_field_name(label));
}

mac_address mac_in(const QLineEdit* edit, const QLabel* label)
{
    return mac_from_edit(edit, label_field_name(label));
}

// -12:00 to +12:00 in steps of ten minutes. The offsets are counted as i from -120 to 120
// whose last digit is the ten minutes, so only the values with a last digit of 0 to 5 are
// times; the panel stores the position in this list.
QStringList shift_begin_items()
{
    QStringList items;
    // Example: i = -35 gives a = 35, last digit 5, text "-03:50"; i = -36 is skipped. This yields
    // 72 negative offsets at indexes 0 to 71, " 00:00" at index 72, then 72 positive offsets: 145
    // items in all.
    for (int i = -120; i <= 120; ++i) {
        const int a = i < 0 ? -i : i;
        if (a % 10 > 5)
            continue;
        char text[16];
        std::snprintf(text, sizeof text, "%c%02d:%02d", i < 0 ? '-' : i == 0 ? ' ' : '+', a / 10, (a % 10) * 10);
        items << QString::fromLatin1(text);
    }
    return items;
}

} // namespace

panel_editor::panel_editor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::panel_editor>())
{
    ui_->setupUi(this);
    line().fill();
    connect(ui_->not_use_gate, &QCheckBox::clicked, this, &panel_editor::update_ctrls);
    fill_combo<button_mode_definition>(ui_->buttonA_mode);
    ui_->shift_begin->addItems(shift_begin_items());
    for (int delay : big_light_delays)
        ui_->light_delay_big->addItem(QString::number(delay), delay);
    fill_combo<big_schema_definition>(ui_->big_schema);
    // Positions 0, 1 and 2 stand for 6, 8 and 12 hours; load and store use the index as shift_len.
    for (const char* hours : { QT_TRANSLATE_NOOP("panel_editor", "6 hours"), QT_TRANSLATE_NOOP("panel_editor", "8 hours"),
             QT_TRANSLATE_NOOP("panel_editor", "12 hours") })
        ui_->shift_length->addItem(to_qstring(tr_utf8("panel_editor", hours)));
    connect(ui_->net_type, QOverload<int>::of(&QComboBox::activated), this, &panel_editor::change_net_type);
    fill_combo<connection_type_definition>(ui_->con_type);
    connect(ui_->con_type, QOverload<int>::of(&QComboBox::activated), this, &panel_editor::change_con_type);
    // The three arrays line up by button: index 0 is button A, 1 is B and 2 is V. load, store,
    // update_ctrls and field_widgets all walk them with that index.
    button_texts_ = { ui_->buttonA_text, ui_->buttonB_text, ui_->buttonV_text };
    button_enabled_ = { ui_->buttonA_enabled, ui_->buttonB_enabled, ui_->buttonV_enabled };
    button_tumblers_ = { ui_->buttonA_tumbler, ui_->buttonB_tumbler, ui_->buttonV_tumbler };
    fill_combo<flash_size_definition>(ui_->flash_size);
    for (std::size_t i = 0; i < button_texts_.size(); ++i) {
        connect(button_enabled_[i], &QCheckBox::toggled, this, &panel_editor::enable_button);
        connect(button_tumblers_[i], &QCheckBox::toggled, this, &panel_editor::change_button_tumbler);
    }
    connect(ui_->buttonA_mode, QOverload<int>::of(&QComboBox::activated), this, &panel_editor::change_button_mode);
    connect(ui_->rigs, &QPushButton::clicked, this, &panel_editor::change_rights);
    connect(ui_->get_flash_size, &QPushButton::clicked, this, &panel_editor::on_read_flash_size);
    connect(ui_->flash_size, QOverload<int>::of(&QComboBox::activated), this, &panel_editor::on_change_flash_size);
    connect(ui_->lib, &QPushButton::clicked, this, &panel_editor::on_lib);
}

panel_editor::~panel_editor() = default;

panel* panel_editor::bound_panel() const
{
    // Null when nothing bound is a panel; the handlers that use the panel check for this.
    return dynamic_cast<panel*>(bound());
}

line_combos panel_editor::line() const
{
    return { ui_->net_type, ui_->baud, ui_->parity, ui_->stopbits, ui_->byteorder };
}

bool panel_editor::is_1601() const
{
    const panel* p = bound_panel();
    return p != nullptr && p->is_device_type_1601();
}

QList<QWidget*> panel_editor::field_widgets() const
{
    // These are the widgets whose values load shows and store may write. shown_ remembers and
    // compares exactly these, and store's reg_setup rule asks whether any of them changed.
    QList<QWidget*> fields { ui_->address, ui_->net_type, ui_->baud, ui_->parity, ui_->stopbits, ui_->byteorder,
        ui_->hostname, ui_->mask, ui_->gate, ui_->mac, ui_->not_use_gate, ui_->stat_recalc, ui_->thick_trends,
        ui_->reg_setup, ui_->tr_real_eu, ui_->light_level, ui_->light_delay, ui_->light_delay_big, ui_->shift_begin,
        ui_->shift_length, ui_->buttonA_mode, ui_->use_rights, ui_->flash_size, ui_->big_schema, ui_->con_type,
        ui_->hostname_650 };
    for (std::size_t i = 0; i < button_texts_.size(); ++i)
        fields << button_enabled_[i] << button_tumblers_[i] << button_texts_[i];
    return fields;
}

void panel_editor::load(unit& u)
{
    panel& p = dynamic_cast<panel&>(u);
    const panel_config& c = p.config;
    // The slots the fields' signals reach run update_ctrls once, at the end.
    loading_ = true;
    ui_->address->setValue(c.addr);
    line().select(p.net_type, p.net_params);

    ui_->hostname->setText(ip_address_text(c.net_settings.hostname));
    ui_->mask->setText(ip_address_text(c.net_settings.netmask));
    ui_->gate->setText(ip_address_text(c.net_settings.gateway));
    ui_->mac->setText(QString::fromStdString(format_mac(c.net_settings.mac)));
    ui_->not_use_gate->setChecked(c.net_settings.not_use_gate);

    ui_->stat_recalc->setChecked(c.stat_calc);
    ui_->thick_trends->setChecked(c.trends_thick);
    ui_->tr_real_eu->setChecked(c.tr_real_eu);
    // A 1585 panel gets the box disabled and unchecked whatever its stored flag; store then
    // applies its own rule to the flag.
    const bool setup = !p.is_device_type_1585();
    ui_->reg_setup->setEnabled(setup);
    ui_->reg_setup->setChecked(setup && c.reg_setup);

    if (p.is_device_type_1601()) {
        // The range is set before the value because setValue clamps to the current range. Example:
        // a 1601 level of 50 loaded while the range is still 0 to 15 would become 15.
        ui_->light_level->setRange(10, 100);
        ui_->light_level->setSingleStep(10);
        // A 1601 panel stores the position in big_light_delays, e.g. 3 for 30 seconds; other
        // panels store the spin box's value itself.
        select_index(ui_->light_delay_big, c.light_delay);
    } else {
        ui_->light_level->setRange(0, 15);
        ui_->light_level->setSingleStep(1);
        ui_->light_delay->setValue(clamped(c.light_delay));
    }
    ui_->light_level->setValue(clamped(c.light_level));

    select_index(ui_->shift_begin, c.shift_start);
    select_index(ui_->shift_length, c.shift_len);

    for (std::size_t i = 0; i < button_texts_.size(); ++i) {
        const panel_button& b = c.buttons[i];
        button_enabled_[i]->setChecked(b.enabled);
        // Only button A has a mode combo.
        if (i == 0)
            select_combo_data(ui_->buttonA_mode, static_cast<int>(b.mode.value()));
        button_tumblers_[i]->setChecked(b.tumbler);
        // All lines take the text; the tumbler's shorter text is cut by update_ctrls.
        button_texts_[i]->set_enabled_lines(button_lines);
        button_texts_[i]->set_text(to_qstring(b.text));
    }

    ui_->use_rights->setChecked(p.rigs.enabled);
    select_combo_data(ui_->flash_size, static_cast<int>(p.flash_size.value()));
    select_combo_data(ui_->big_schema, static_cast<int>(p.big_schema.value()));
    select_combo_data(ui_->con_type, static_cast<int>(c.con_type.value()));
    ui_->hostname_650->setText(ip_address_text(c.con_650ip));
    loading_ = false;
    // Only now does update_ctrls apply the version and type rules and cut button texts. remember
    // runs after it, so the values remembered are those shown afterwards, cut texts included.
    update_ctrls();
    shown_.remember(field_widgets());
}

void panel_editor::store(unit& u)
{
    panel& p = dynamic_cast<panel&>(u);
    panel_config& c = p.config;
    net_settings& net = c.net_settings;
    // A widget counts as edited when shown_ reports its value changed since load.
    const auto edited = [this](const QWidget* w) { return shown_.edited(w); };

    // Every edited address first: a refused one leaves the panel as it was.
    struct address_field {
        QLineEdit* edit;
        QLabel* label;
        boost::asio::ip::address_v4* target;
    };
    constexpr std::size_t address_count = 4;
    const address_field addresses[address_count] = {
        { ui_->hostname, ui_->label_15, &net.hostname },
        { ui_->mask, ui_->label_18, &net.netmask },
        { ui_->gate, ui_->label_19, &net.gateway },
        { ui_->hostname_650, ui_->hostname_650lb, &c.con_650ip },
    };
    // Every address and the MAC are parsed here, before the first write below, so a refusal while
    // parsing ends store with nothing of the panel changed.
    std::optional<boost::asio::ip::address_v4> parsed[address_count];
    for (std::size_t i = 0; i < address_count; ++i)
        if (edited(addresses[i].edit))
            parsed[i] = address_in(addresses[i].edit, addresses[i].label);
    std::optional<mac_address> mac;
    if (edited(ui_->mac))
        mac = mac_in(ui_->mac, ui_->label_20);

    if (edited(ui_->address))
        c.addr = static_cast<std::uint8_t>(ui_->address->value());
    // take writes the protocol and line parameters, judged against the same shown_ record.
    line().take(shown_, p.net_type, p.net_params);
    for (std::size_t i = 0; i < address_count; ++i)
        if (parsed[i])
            *addresses[i].target = *parsed[i];
    if (mac)
        net.mac = *mac;
    if (edited(ui_->not_use_gate))
        net.not_use_gate = ui_->not_use_gate->isChecked();

    if (edited(ui_->stat_recalc))
        c.stat_calc = ui_->stat_recalc->isChecked();
    if (edited(ui_->thick_trends))
        c.trends_thick = ui_->thick_trends->isChecked();
    if (!ui_->reg_setup->isEnabled()) {
        // A panel that cannot set its regulators keeps no such setting, once the page is
        // edited at all; a mere look leaves the panel as the project holds it.
        const QList<QWidget*> fields = field_widgets();
        if (std::any_of(fields.begin(), fields.end(), edited))
            c.reg_setup = false;
    } else if (edited(ui_->reg_setup)) {
        c.reg_setup = ui_->reg_setup->isChecked();
    }
    if (edited(ui_->tr_real_eu))
        c.tr_real_eu = ui_->tr_real_eu->isChecked();
    if (edited(ui_->light_level))
        c.light_level = static_cast<std::uint32_t>(ui_->light_level->value());
    if (p.is_device_type_1601()) {
        // With no selection (index -1) the stored delay stays as it was.
        if (edited(ui_->light_delay_big) && ui_->light_delay_big->currentIndex() >= 0)
            c.light_delay = static_cast<std::uint32_t>(ui_->light_delay_big->currentIndex());
    } else if (edited(ui_->light_delay)) {
        c.light_delay = static_cast<std::uint32_t>(ui_->light_delay->value());
    }
    // The list index is the stored value, e.g. shift_begin position 72 is offset 00:00 and
    // shift_length 2 is 12 hours.
    if (edited(ui_->shift_begin) && ui_->shift_begin->currentIndex() >= 0)
        c.shift_start = static_cast<std::uint32_t>(ui_->shift_begin->currentIndex());
    if (edited(ui_->shift_length) && ui_->shift_length->currentIndex() >= 0)
        c.shift_len = static_cast<std::uint32_t>(ui_->shift_length->currentIndex());

    for (std::size_t i = 0; i < button_texts_.size(); ++i) {
        panel_button& b = c.buttons[i];
        if (edited(button_enabled_[i]))
            b.enabled = button_enabled_[i]->isChecked();
        if (i == 0 && edited(ui_->buttonA_mode))
            b.mode = combo_value<button_mode_definition>(ui_->buttonA_mode);
        if (edited(button_tumblers_[i]))
            b.tumbler = button_tumblers_[i]->isChecked();
        if (edited(button_texts_[i]))
            panel_text_field::assign(b.text, to_std_string(button_texts_[i]->text()));
    }

    // The rights, flash size and schema belong to the panel itself, not to its config.
    if (edited(ui_->use_rights))
        p.rigs.enabled = ui_->use_rights->isChecked();
    if (edited(ui_->flash_size))
        p.flash_size = combo_value<flash_size_definition>(ui_->flash_size);
    if (edited(ui_->big_schema))
        p.big_schema = combo_value<big_schema_definition>(ui_->big_schema);
    if (edited(ui_->con_type))
        c.con_type = combo_value<connection_type_definition>(ui_->con_type);
}

// These handlers ignore their argument; each only re-evaluates the page.
void panel_editor::change_net_type(int)
{
    update_ctrls();
}

void panel_editor::change_con_type(int)
{
    update_ctrls();
}

void panel_editor::enable_button(bool)
{
    update_ctrls();
}

void panel_editor::change_button_mode(int)
{
    update_ctrls();
}

void panel_editor::change_button_tumbler(bool)
{
    update_ctrls();
}

void panel_editor::on_change_flash_size(int)
{
    panel* cur = bound_panel();
    if (cur == nullptr)
        return;
    const tagged_enum<flash_size_definition> chosen = combo_value<flash_size_definition>(ui_->flash_size);
    // trend_memory_after applies the chosen size to a trial panel and reports the trend memory
    // use. The size is refused when that use exceeds 100 by more than clipboard_trend_tolerance.
    // The bound panel stays untouched until the test passes.
    const double memory = trend_memory_after(*cur, [&chosen](panel& trial) { trial.flash_size = chosen; });
    if (100.0 - memory < -clipboard_trend_tolerance) {
        show_trends_memory_exceeded();
        // Puts the combo back on the panel's stored size, so the page shows what the panel holds.
        select_combo_data(ui_->flash_size, static_cast<int>(cur->flash_size.value()));
        return;
    }
    cur->flash_size = chosen;
    emitter().notify(*cur, 1);
}

void panel_editor::change_rights(bool)
{
    panel* p = bound_panel();
    if (p == nullptr)
        return;
    zelta7* r = root();
    // Without a root the dialog gets no channel list, and its signal pickers are given no model.
    rigs_dlg dialog(this, p, r != nullptr ? &r->chans : nullptr);
    if (run_dialog(dialog) == QDialog::Accepted)
        p->rigs = dialog.users();
}

void panel_editor::on_read_flash_size(bool)
{
    panel* cur = bound_panel();
    // Panels before software minor 71 have no flash size to read, so the button does nothing for
    // them.
    if (cur == nullptr || cur->ver.modpo < network_minor)
        return;
    // Stores first, so the page's edits are in the panel before load below refills every widget
    // from it; otherwise they would be lost.
    store(*cur);
    const std::unique_ptr<protocol> link = make_device_protocol(root(), cur->comm);
    // The version check runs before the read, so a failing check ends the slot before any size is
    // taken.
    cur->ver.check_ver(*link, true);
    cur->flash_size = cur->read_flash_size(*link);
    load(*cur);
    emitter().notify(*cur, 1);
}

void panel_editor::on_lib(bool)
{
    prompt::current().manage_library(this, bound_panel());
}

void panel_editor::update_ctrls()
{
    const panel* p = bound_panel();
    if (loading_ || p == nullptr)
        return;
    // Example: a panel with software minor 70 gets its network fields disabled and the rights box
    // hidden; from 71 on they are enabled.
    const bool networked = p->ver.modpo >= network_minor;
    const bool type_1601 = is_1601();

    ui_->net_type->setEnabled(networked);
    // Only baud, stop bits and parity follow the protocol; byteorder stays as it is for every
    // protocol.
    const bool serial = combo_value<protocol_type_definition>(ui_->net_type).value() != protocol_type_definition::zelbus;
    ui_->baud->setEnabled(serial);
    ui_->stopbits->setEnabled(serial);
    ui_->parity->setEnabled(serial);

    ui_->mac->setEnabled(networked);
    ui_->mask->setEnabled(networked);
    ui_->hostname->setEnabled(networked);
    // The gateway is editable only when the panel is networked and the box for not using a gateway
    // is clear.
    ui_->gate->setEnabled(networked && !ui_->not_use_gate->isChecked());
    ui_->not_use_gate->setEnabled(networked);

    const bool custom = combo_value<button_mode_definition>(ui_->buttonA_mode).value() == button_mode_definition::custom;
    for (std::size_t i = 0; i < button_texts_.size(); ++i) {
        // Example: button A enabled but not in custom mode gets its tumbler and text disabled,
        // while an enabled B is active in any mode.
        const bool active = button_enabled_[i]->isChecked() && (i != 0 || custom);
        const bool tumbler = button_tumblers_[i]->isChecked();
        button_tumblers_[i]->setEnabled(active);
        MultiLineEdit* text = button_texts_[i];
        text->setEnabled(active);
        // Example: a 20-character text on a button turned into a tumbler is cut to its first 16
        // characters and allowed 4 lines. The cut stays even if the tumbler box is cleared again.
        const int longest = tumbler ? tumbler_text_length : button_text_length;
        const QString shown = text->text();
        if (shown.size() > longest)
            text->set_text(shown.left(longest));
        text->set_enabled_lines(tumbler ? tumbler_lines : button_lines);
    }
    ui_->buttonA_mode->setEnabled(ui_->buttonA_enabled->isChecked());

    ui_->use_rights->setVisible(networked);
    ui_->flash_size_gr->setEnabled(networked);

    // On a 1601 panel the level cannot be typed into; load gave it steps of 10.
    if (QLineEdit* level = ui_->light_level->findChild<QLineEdit*>())
        level->setReadOnly(type_1601);

    ui_->buttons->setVisible(!type_1601);
    ui_->flash_size_gr->setVisible(!type_1601);
    ui_->light_delay->setVisible(!type_1601);
    ui_->label_delay->setVisible(!type_1601);
    ui_->light_delay_big->setVisible(type_1601);
    ui_->label_delay_big->setVisible(type_1601);
    ui_->big_schema->setVisible(type_1601);
    ui_->label_schema->setVisible(type_1601);
    ui_->lib->setVisible(type_1601);

    // The data-bus connection needs software major 2 or later. The 650 converter's address also
    // needs z650 chosen as the connection type.
    const bool bus = p->ver.verpo >= converter_major;
    ui_->con_grp->setEnabled(bus);
    const bool converter = bus
        && combo_value<connection_type_definition>(ui_->con_type).value() == connection_type_definition::z650;
    ui_->hostname_650->setEnabled(converter);
    ui_->hostname_650lb->setEnabled(converter);
}
