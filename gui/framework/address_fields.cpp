#include "gui/framework/address_fields.h"

#include "comm/tcp_link.h"
#include "common/exception.h"
#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/ip_fields.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

std::string label_field_name(const QLabel* label)
{
    QString text = label->text();
    text.remove(QLatin1Char('&'));
    return to_std_string(text.trimmed());
}

boost::asio::ip::address_v4 address_from_edit(const QLineEdit* edit, const std::string& field)
{
    const std::optional<boost::asio::ip::address_v4> address = ip_address_of(edit->text());
    if (!address)
        THROW_LOGGED(exception(
            tr_format("editor", "%s: \"%s\" is not an IP address", field, to_std_string(edit->text()))));
    return *address;
}

mac_address mac_from_edit(const QLineEdit* edit, const std::string& field)
{
    const QString text = edit->text();
    static const QRegularExpression any_digit(QStringLiteral("[0-9A-Fa-f]"));
    if (!text.contains(any_digit))
        return mac_address {};
    static const QRegularExpression whole(QStringLiteral("^[0-9A-Fa-f]{1,2}(:[0-9A-Fa-f]{1,2}){5}$"));
    if (!whole.match(text).hasMatch())
        THROW_LOGGED(exception(tr_format("editor", "%s: \"%s\" is not a MAC address", field, to_std_string(text))));
    return comm::parse_mac(to_std_string(text));
}
