// The IPv4 address fields of the pages and delegates: a masked line edit's dotted text read as
// an address after the normalisation every field applies (parts above 255 capped, leading
// zeros dropped, empty parts 0), and an address shown as such a text.
#pragma once

#include <boost/asio/ip/address_v4.hpp>

#include <QString>

#include <optional>

// The address of a field's text; none for a text that is no address even after the
// normalisation (not four parts, or a part that is no number).
std::optional<boost::asio::ip::address_v4> ip_address_of(const QString& text);
QString ip_address_text(const boost::asio::ip::address_v4& address);
