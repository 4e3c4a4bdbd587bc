// The combos of a device's RS-485 line, as every page that sets one up shows them: the device
// protocols (ZELBUS, MODBUS), the baud rates, the parities, the stop bits and, where the page
// has one, the byte order.
#pragma once

#include "comm/exch_params.h"

class QComboBox;
class shown_values;

struct line_combos {
    QComboBox* protocol = nullptr;
    QComboBox* baud = nullptr;
    QComboBox* parity = nullptr;
    QComboBox* stopbits = nullptr;
    // Null where the page has none.
    QComboBox* byteorder = nullptr;

    void fill() const;
    // Each combo makes the item of its value current (none when it lacks the value).
    void select(const protocol_type& type, const serial_params& params) const;
    // The values of the combos the user changed since shown remembered them.
    void take(const shown_values& shown, protocol_type& type, serial_params& params) const;
};
