// The combos of a device's RS-485 line, as every page that sets one up shows them: the device
// protocols (ZELBUS, MODBUS), the baud rates, the parities and the stop bits.
#pragma once

class QComboBox;

void fill_line_combos(QComboBox* protocol, QComboBox* baud, QComboBox* parity, QComboBox* stopbits);
