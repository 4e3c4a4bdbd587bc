/*
 * Defines the row tables of the link's enums (protocol type, baud, parity, stop bits, byte order)
 * and stores an exch_params record in s11n storage and in the registry. Each row pairs a value,
 * the key written to storage and a caption; mapped rows add the code the serial link is opened
 * with. save writes every field, while load changes only fields whose keys are present.
 * load_settings layers the registry copy over the current record, and description turns the record
 * into dialog text.
 */
#include "comm/exch_params.h"

#include "comm/serial_link.h"
#include "common/s11n.h"
#include "common/s11n_registry.h"
#include "common/translation.h"

std::vector<tagged_enum_row> protocol_type_definition::build()
{
    return {
        {zelbus, "zelbus", tr_utf8("comm", "ZELBUS")},
        {modbus, "modbus", tr_utf8("comm", "MODBUS")},
        {datfile, "datfile", tr_utf8("comm", ".DAT-file")},
    };
}

const std::vector<tagged_enum_row>& protocol_type_definition::device_protocols()
{
    // Takes the first two rows, zelbus and modbus, so it depends on the row order of build; the
    // data file is left out. Built once, on the first call.
    static const std::vector<tagged_enum_row> rows(protocol_type::definitions().begin(),
                                                   protocol_type::definitions().begin() + 2);
    return rows;
}

std::vector<mapped_enum_row> protocol_baud_definition::build()
{
    // Value 4 (38400) is the default baud of serial_params.
    return {
        {0, "2400", "2400", 2400},       {1, "4800", "4800", 4800},
        {2, "9600", "9600", 9600},       {3, "19200", "19200", 19200},
        {4, "38400", "38400", 38400},    {5, "57600", "57600", 57600},
        {6, "115200", "115200", 115200},
    };
}

std::vector<mapped_enum_row> protocol_parity_definition::build()
{
    // Values keep the order no, even, odd, but the mapped codes follow the link: even 2, odd 1.
    return {
        {0, "no", tr_utf8("comm", "no"), 0},
        {1, "even", tr_utf8("comm", "even"), 2},
        {2, "odd", tr_utf8("comm", "odd"), 1},
    };
}

std::vector<mapped_enum_row> protocol_stopbits_definition::build()
{
    return {
        {0, "one", "1", 0},
        {1, "two", "2", 2},
    };
}

std::vector<tagged_enum_row> protocol_byteorder_definition::build()
{
    return {
        {0, "le", "1-0-3-2"},
        {1, "be", "3-2-1-0"},
    };
}

void serial_params::save(s11n::storage& node) const
{
    // Keys, not captions, are stored, so the stored text does not depend on the language.
    node.put("baud", baud.key());
    node.put("parity", parity.key());
    node.put("stopbits", stopbits.key());
    node.put("byteorder", byteorder.key());
}

void serial_params::load(const s11n::storage& node)
{
    node.get("baud", baud);
    node.get("parity", parity);
    node.get("stopbits", stopbits);
    node.get("byteorder", byteorder);
}

exch_params::exch_params()
{
    const auto ports = comm::serial_port_names();
    port = ports.empty() ? std::string("/dev/ttyS0") : ports.front();
}

void exch_params::save(s11n::storage& node) const
{
    node.put("type", protocol_type::key(type));
    // Written as an int rather than as the one-byte addr.
    node.put("addr", int(addr));
    node.put("use_tcp", use_tcp);
    node.put("tcp_host", tcp_host);
    node.put("port", port);
    // The line settings go directly into node, beside the other keys, not into a child node.
    serial.save(node);
    // "serial" holds serial_number, not the line settings.
    node.put("serial", serial_number);
    node.put("path", path.string());
}

void exch_params::load(const s11n::storage& node)
{
    s11n::storage::const_iterator it;
    if (node.find("type", false, it))
        type = protocol_type::find_key(it->value()).value;
    node.get("addr", addr);
    node.get("use_tcp", use_tcp);
    node.get("tcp_host", tcp_host);
    node.get("port", port);
    serial.load(node);
    node.get("serial", serial_number);
    std::string p;
    // path keeps its current value when the key is absent.
    if (node.get("path", p))
        path = p;
}

std::string exch_params::settings_key(bool processor)
{
    return s11n::registry::program_key() + (processor ? "\\proc_protocol" : "\\panel_protocol");
}

void exch_params::save_settings(bool processor) const
{
    s11n::storage tree;
    save(tree);
    s11n::registry::write(tree, settings_key(processor));
}

void exch_params::load_settings(bool processor)
{
    const std::string key = settings_key(processor);
    // Without a registry copy the record keeps its current values.
    if (!s11n::registry::exists(key))
        return;
    s11n::storage tree;
    s11n::registry::read(tree, key);
    load(tree);
    // A Modbus copy yields only its host; the defaults are rebuilt, which picks the first serial
    // port again.
    if (type == protocol_type_definition::modbus) {
        const std::string host = tcp_host;
        *this = exch_params();
        tcp_host = host;
    }
}

std::string exch_params::description() const
{
    // E.g. zelbus on port /dev/ttyS0 at address 5 reads "ZELBUS, port /dev/ttyS0, address 5".
    std::string text = protocol_type::caption(type);
    if (use_tcp) {
        text += tr_format("zelta7", ", TCP/IP %1%", tcp_host);
    } else {
        text += tr_format("zelta7", ", port %1%", port);
        // Line settings are shown only for Modbus over a serial port.
        if (type == protocol_type_definition::modbus)
            text += tr_format("zelta7", " (baud: %1%; parity: %2%; stopbits: %3%; byteorder: %4%)",
                              serial.baud.caption(), serial.parity.caption(),
                              serial.stopbits.caption(), serial.byteorder.caption());
    }
    if (addr != 0)
        text += tr_format("zelta7", ", address %1%", int(addr));
    return text;
}
