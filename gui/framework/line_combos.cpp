#include "gui/framework/line_combos.h"

#include "comm/exch_params.h"
#include "gui/framework/combo_helpers.h"

void fill_line_combos(QComboBox* protocol, QComboBox* baud, QComboBox* parity, QComboBox* stopbits)
{
    const auto& device_protocols = protocol_type_definition::device_protocols();
    fill_combo<protocol_type_definition>(protocol, device_protocols.begin(), device_protocols.end());
    fill_combo<protocol_baud_definition>(baud);
    fill_combo<protocol_parity_definition>(parity);
    fill_combo<protocol_stopbits_definition>(stopbits);
}
