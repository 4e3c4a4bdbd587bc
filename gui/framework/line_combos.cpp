/*
 * Fills, selects and reads back the line combos of a device page, handling each combo in the same
 * order. The byte order combo is optional and is skipped wherever it is null, so pages without one
 * use the same calls.
 */
#include "gui/framework/line_combos.h"

#include "gui/framework/combo_helpers.h"
#include "gui/framework/shown_values.h"

void line_combos::fill() const
{
    const auto& device_protocols = protocol_type_definition::device_protocols();
    // The protocol combo is filled from the device_protocols range, given explicitly; the other
    // combos get no range.
    fill_combo<protocol_type_definition>(protocol, device_protocols.begin(), device_protocols.end());
    fill_combo<protocol_baud_definition>(baud);
    fill_combo<protocol_parity_definition>(parity);
    fill_combo<protocol_stopbits_definition>(stopbits);
    if (byteorder != nullptr)
        fill_combo<protocol_byteorder_definition>(byteorder);
}

void line_combos::select(const protocol_type& type, const serial_params& params) const
{
    select_combo_data(protocol, static_cast<int>(type.value()));
    select_combo_data(baud, static_cast<int>(params.baud.value()));
    select_combo_data(parity, static_cast<int>(params.parity.value()));
    select_combo_data(stopbits, static_cast<int>(params.stopbits.value()));
    if (byteorder != nullptr)
        select_combo_data(byteorder, static_cast<int>(params.byteorder.value()));
}

void line_combos::take(const shown_values& shown, protocol_type& type, serial_params& params) const
{
    // Combos the user did not change leave type and params as the caller had them. A value that
    // select could not show, and so left with no current item, is therefore not overwritten by
    // whatever the combo shows.
    if (shown.edited(protocol))
        type = combo_value<protocol_type_definition>(protocol);
    if (shown.edited(baud))
        params.baud = combo_value<protocol_baud_definition>(baud);
    if (shown.edited(parity))
        params.parity = combo_value<protocol_parity_definition>(parity);
    if (shown.edited(stopbits))
        params.stopbits = combo_value<protocol_stopbits_definition>(stopbits);
    // A page without a byte order combo never changes params.byteorder.
    if (byteorder != nullptr && shown.edited(byteorder))
        params.byteorder = combo_value<protocol_byteorder_definition>(byteorder);
}
