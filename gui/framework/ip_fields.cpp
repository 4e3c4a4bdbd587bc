/*
 * Turns a field's dotted text into an IPv4 address after the shared normalisation, and an address
 * back into dotted text.
 */
#include "gui/framework/ip_fields.h"

#include "gui/framework/gui_helpers.h"

#include <boost/system/error_code.hpp>

std::optional<boost::asio::ip::address_v4> ip_address_of(const QString& text)
{
    boost::system::error_code error;
    const boost::asio::ip::address_v4 address
        = boost::asio::ip::make_address_v4(to_std_string(normalize_ip_text(text)), error);
    // A text that fails to parse gives none, not a zero address.
    if (error)
        return std::nullopt;
    return address;
}

QString ip_address_text(const boost::asio::ip::address_v4& address)
{
    return QString::fromStdString(address.to_string());
}
