/*
 * Chooses and opens the link for a device's exchange parameters and wraps it in the protocol of
 * the parameters' type. A Modbus serial link also gets read time-outs scaled to its baud rate.
 */
#include "comm/protocol_factory.h"

#include "comm/datfile.h"
#include "comm/exch_params.h"
#include "comm/modbus.h"
#include "comm/serial_link.h"
#include "comm/tcp_link.h"
#include "comm/zelbus.h"

comm::serial_timeouts modbus_serial_timeouts(std::uint32_t baud)
{
    struct interval {
        std::uint32_t baud, ms;
    };
    static const interval table[] = {{2400, 140}, {4800, 120},  {9600, 100}, {19200, 80},
                                     {38400, 60}, {57600, 50}, {115200, 40}};
    comm::serial_timeouts t;
    // A baud rate not in the table keeps the first entry's 140 ms. For example, 1200 baud gets 140
    // ms and 19200 gets 80 ms.
    t.read_interval = table[0].ms;
    for (const interval& i : table)
        if (i.baud == baud)
            t.read_interval = i.ms;
    // The total read budget is 5 ms plus 10 ms per byte asked for, for example 2565 ms for 256
    // bytes. Writing 8 bytes may take 5 + 5 × 8 = 45 ms.
    t.read_total_multiplier = 10;
    t.read_total_constant = 5;
    t.write_total_multiplier = 5;
    t.write_total_constant = 5;
    return t;
}

std::unique_ptr<comm::link> make_comm_link(const exch_params& params)
{
    switch (params.type) {
    case protocol_type_definition::zelbus:
        if (params.use_tcp)
            return std::make_unique<comm::tcp_link>(params.tcp_host, zelbus_tcp_port);
        // Zelbus ignores the stored line settings: 38400 baud, parity 0 and stop bits 0, which
        // serial_link takes as no parity and one stop bit.
        return std::make_unique<comm::serial_link>(params.port, 38400, 0, 0);
    case protocol_type_definition::modbus: {
        if (params.use_tcp)
            return std::make_unique<comm::tcp_link>(params.tcp_host, modbus_tcp_port);
        const std::uint32_t baud = params.serial.baud.definition().mapped;
        auto link = std::make_unique<comm::serial_link>(
            params.port, baud, std::uint8_t(params.serial.parity.definition().mapped),
            std::uint8_t(params.serial.stopbits.definition().mapped));
        // The previous time-outs are not needed here.
        comm::serial_timeouts old;
        link->set_timeouts(old, modbus_serial_timeouts(baud));
        return link;
    }
    default:
        return nullptr;
    }
}

std::unique_ptr<protocol> make_protocol(zelta7* root, const exch_params& params)
{
    switch (params.type) {
    case protocol_type_definition::zelbus: {
        std::unique_ptr<comm::link> link = make_comm_link(params);
        // The protocol takes the link over only once it exists.
        auto p = std::make_unique<comm::zelbus>(root, link.get(), params.addr);
        link.release();
        return p;
    }
    case protocol_type_definition::modbus:
        return std::make_unique<comm::modbus>(root, make_comm_link(params), params.addr);
    case protocol_type_definition::datfile:
        return std::make_unique<comm::datfile>(root, params.location());
    default:
        return nullptr;
    }
}
