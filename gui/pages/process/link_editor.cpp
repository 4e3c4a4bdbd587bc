#include "gui/pages/process/link_editor.h"

#include "ui_link_editor.h"

#include "common/exception.h"
#include "common/translation.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/ip_fields.h"
#include "zelta7/process/link_list.h"

#include <algorithm>
#include <optional>

namespace {

// The device addresses of a link on each protocol.
constexpr int zelbus_last_address = 31;
constexpr int modbus_last_address = 255;

} // namespace

link_editor::link_editor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::link_editor>())
{
    make_emitter(this);
    ui_->setupUi(this);
    const auto& device_protocols = protocol_type_definition::device_protocols();
    fill_combo<protocol_type_definition>(ui_->ptype, device_protocols.begin(), device_protocols.end());
    ui_->addr->setInputMask(QStringLiteral("000.000.000.000"));
    connect(ui_->ptype, QOverload<int>::of(&QComboBox::activated), this,
        QOverload<int>::of(&link_editor::update_ctrls));
}

link_editor::~link_editor() = default;

QList<QWidget*> link_editor::field_widgets() const
{
    return { ui_->addr, ui_->ptype, ui_->net_num };
}

void link_editor::set_range(std::uint32_t protocol)
{
    if (protocol == protocol_type_definition::modbus)
        ui_->net_num->setMaximum(modbus_last_address);
    else if (protocol == protocol_type_definition::zelbus)
        ui_->net_num->setMaximum(zelbus_last_address);
}

void link_editor::load(unit& u)
{
    const lnk& link = dynamic_cast<lnk&>(u);
    ui_->addr->setText(ip_address_text(link.addr));
    select_combo_data(ui_->ptype, static_cast<int>(link.ptype.value()));
    // Widened before the value is shown, so that a Modbus address above 31 shows whole after a
    // zelbus link.
    set_range(link.ptype.value());
    ui_->net_num->setValue(static_cast<int>(std::min<std::uint32_t>(link.net_num, modbus_last_address)));
    shown_.remember(field_widgets());
}

void link_editor::store(unit& u)
{
    lnk& link = dynamic_cast<lnk&>(u);
    std::optional<boost::asio::ip::address_v4> address;
    if (shown_.edited(ui_->addr)) {
        address = ip_address_of(ui_->addr->text());
        if (!address)
            THROW_LOGGED(exception(tr_utf8("link_editor", "Wrong IP address format")));
    }
    if (shown_.edited(ui_->ptype))
        link.ptype = combo_value<protocol_type_definition>(ui_->ptype);
    if (shown_.edited(ui_->net_num))
        link.net_num = static_cast<std::uint32_t>(ui_->net_num->value()) & 0xFFu;
    if (address)
        link.addr = *address;
    // What was stored is the base of the next store: an edit made after it, even back to what
    // load showed, is the user's.
    if (&u == bound())
        shown_.remember(field_widgets());
}

void link_editor::update_ctrls(int)
{
    update_ctrls();
}

void link_editor::update_ctrls()
{
    set_range(combo_value<protocol_type_definition>(ui_->ptype).value());
}
