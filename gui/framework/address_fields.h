// Network address fields of the pages: a line edit with the input mask "000.000.000.000" for
// an IPv4 address, one with "hh:hh:hh:hh:hh:hh" for a MAC. What a field shows is read before
// anything is stored, so that a text that is no address refuses the whole store with a
// message naming the field, and the object keeps what it held.
#pragma once

#include "zelta7/devices/net_settings.h"

#include <boost/asio/ip/address_v4.hpp>

#include <QString>

#include <string>

class QLabel;
class QLineEdit;

// The field's name as its label shows it, without the shortcut mark.
std::string label_field_name(const QLabel* label);

// The field's text as ip_address_of reads it (an emptied field is 0.0.0.0). A text that is no
// address throws the program's exception "<field>: "<text>" is not an IP address".
boost::asio::ip::address_v4 address_from_edit(const QLineEdit* edit, const std::string& field);

// The widest text the field's input mask lets it show: in each place of the mask the widest
// character in the field's font that the place takes (a digit, a hexadecimal digit in either
// case), the separators as they are.
QString widest_masked_text(const QLineEdit& field);
// The width a line edit needs to show the text whole and from its start: the text in the
// field's font, the margins the line edit keeps around its text and for its cursor, and its
// frame as the style draws it.
int line_edit_width(const QLineEdit& field, const QString& text);
// Makes the width of the field's widest masked text its minimum, so that no layout squeezes
// it below; kept when the field's font or style changes. A field squeezed below it scrolls
// its text and shows "192.168.0  .200" as ".92.168.0  .200".
void fit_to_input_mask(QLineEdit& field);

// An empty field (no hexadecimal digit) is no MAC, zero bytes; anything else must be six groups
// of one or two hexadecimal digits, since a partly typed MAC would reach the device with zeros
// in place of the rest: otherwise the program's exception "<field>: "<text>" is not a MAC
// address".
mac_address mac_from_edit(const QLineEdit* edit, const std::string& field);
