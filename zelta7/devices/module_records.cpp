/*
 * Packs modules and port settings into fixed byte records and reads them back. pack_module_record
 * builds the 17-byte record from the catalogue row and the module's configuration, and
 * module_record_type and module_record_config read its fields back. Port mode bytes and time-outs
 * fill the qx320 port record, and network settings fill the qx410 record. The unpack functions
 * overwrite only the settings fields their record holds.
 */
#include "zelta7/devices/module_records.h"

#include "platform/little_endian.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/module.h"

#include <algorithm>
#include <cmath>

module_record pack_module_record(const module& m)
{
    module_record r {};
    const std::vector<std::uint8_t> config = m.get_config();
    const module_modif_record& row = module_modif::find(m.modif.value());

    const auto* q = dynamic_cast<const qxc_module*>(&m);
    // Link modules are marked by 255 at offset 3 only when the dynamic cast succeeds and the
    // catalogue row is one of the three link types; all other modules get the row's channel
    // counts.
    if (q != nullptr && (row.value == device_code::qx310 || row.value == device_code::qx320 || row.value == device_code::qx410))
        r[3] = 255;
    else
        std::copy(row.channels.begin(), row.channels.end(), r.begin());

    // The type code is written high byte first at offsets 6 and 7; for example, 0x0431 gives bytes
    // 0x04 then 0x31.
    platform::put_big_endian(&r[6], row.value, 2);
    // At most 8 configuration bytes fit at offsets 9 to 16, so a longer configuration is cut, and
    // byte 8 records how many were actually stored.
    const std::size_t n = std::min<std::size_t>(config.size(), 8);
    r[8] = static_cast<std::uint8_t>(n);
    std::copy_n(config.begin(), n, r.begin() + 9);
    return r;
}

module_modif module_record_type(const module_record& record)
{
    return module_modif(static_cast<std::uint32_t>(platform::big_endian(&record[6], 2)));
}

std::vector<std::uint8_t> module_record_config(const module_record& record)
{
    // The count is clamped so that a device record announcing more than 8 bytes cannot read past
    // the 17; for example, byte 8 set to 12 yields 8 bytes.
    const std::size_t n = std::min<std::size_t>(record[8], 8);
    return std::vector<std::uint8_t>(record.begin() + 9, record.begin() + 9 + n);
}

std::uint8_t pack_port_mode(const port_mode& port)
{
    const std::uint32_t baud = protocol_baud::find(port.params.baud.value()).value;
    const std::uint32_t parity = protocol_parity::find(port.params.parity.value()).value;
    const std::uint32_t stopbits = protocol_stopbits::find(port.params.stopbits.value()).value;
    // Bit 7 is shared between two settings. Example: Modbus with baud value 5, parity 2 and stop
    // bits 1 gives 1 | 10 | 64 | 128 = 203.
    const bool zelbus = port.protocol == protocol_type_definition::zelbus;
    std::uint32_t b = port.protocol == protocol_type_definition::modbus ? 1 : 0;
    b |= (baud & 0x0F) << 1;
    b |= (parity & 3) << 5;
    if (zelbus)
        b |= port.bus_dev_type == qx_bus_dev_type_definition::controllers ? 0x80 : 0;
    else
        b |= (stopbits & 1) << 7;
    return static_cast<std::uint8_t>(b);
}

port_mode unpack_port_mode(std::uint8_t mode)
{
    port_mode port;
    // Bit 0 only tells Modbus from zelbus, so any other protocol reads back as zelbus. Stop bits
    // are read from bit 7 even for zelbus, while the bus device kind is set only for zelbus.
    port.protocol = (mode & 1) ? protocol_type_definition::modbus : protocol_type_definition::zelbus;
    port.params.baud = protocol_baud((mode >> 1) & 0x0Fu);
    port.params.parity = protocol_parity((mode >> 5) & 3u);
    port.params.stopbits = protocol_stopbits((mode >> 7) & 1u);
    if (port.protocol == protocol_type_definition::zelbus)
        port.bus_dev_type = qx_bus_dev_type((mode >> 7) & 1u);
    return port;
}

std::uint8_t pack_timeout(float seconds)
{
    // Rounding to five decimals first removes float error; for example, 2.35f is just below 2.35
    // and would give 23 tenths, but after this step it gives 24.
    const double rounded = std::floor(static_cast<double>(seconds) * 100000.0 + 0.5) / 100000.0;
    const double tenths = std::trunc(rounded * 10.0 + 0.5);
    // Only the low 8 bits go to the device; taken arithmetically, so that no value (however
    // large, negative or not a number) is converted outside the integer range.
    if (!std::isfinite(tenths))
        return 0;
    // Example: 30 s is 300 tenths, and 300 mod 256 gives 44. A negative value such as -1 tenth
    // gives -1 here, which becomes 255.
    double low = std::fmod(tenths, 256.0);
    if (low < 0)
        low += 256.0;
    return static_cast<std::uint8_t>(low);
}

qx320_port_record pack_qx320_ports(const qx320_settings& settings)
{
    qx320_port_record r {};
    // The four ports' mode bytes go at offsets 0 to 3 and their time-outs at 8 to 11; bytes 4 to 7
    // and 12 to 15 stay 0.
    for (std::size_t p = 0; p < 4; ++p) {
        r[p] = pack_port_mode({ settings.params[p], settings.protocol_types[p],
                                settings.bus_dev_types[p] });
        r[8 + p] = pack_timeout(settings.timeouts[p]);
    }
    return r;
}

void unpack_qx320_ports(const qx320_port_record& record, qx320_settings& settings)
{
    for (std::size_t p = 0; p < 4; ++p) {
        const port_mode port = unpack_port_mode(record[p]);
        settings.params[p] = port.params;
        settings.protocol_types[p] = port.protocol;
        settings.bus_dev_types[p] = port.bus_dev_type;
        // The byte is read back as tenths of a second, so 44 gives 4.4 s; a value wrapped when
        // packed does not come back.
        settings.timeouts[p] = static_cast<float>(record[8 + p]) / 10.0f;
    }
}

qx410_net_record pack_qx410_net(const qx410_settings& settings)
{
    qx410_net_record r {};
    const net_settings& net = settings.net;
    // The host address, mask and gateway are copied as the bytes to_bytes gives, at offsets 0, 4
    // and 8, and the MAC follows from offset 12.
    const auto host = net.hostname.to_bytes();
    const auto mask = net.netmask.to_bytes();
    const auto gate = net.gateway.to_bytes();
    std::copy(host.begin(), host.end(), r.begin());
    std::copy(mask.begin(), mask.end(), r.begin() + 4);
    std::copy(gate.begin(), gate.end(), r.begin() + 8);
    std::copy(net.mac.begin(), net.mac.end(), r.begin() + 12);
    return r;
}

void unpack_qx410_net(const qx410_net_record& record, qx410_settings& settings)
{
    using address = boost::asio::ip::address_v4;
    // Builds an IPv4 address from the four bytes starting at offset at, the size of
    // address_v4::bytes_type.
    const auto field = [&](std::size_t at) {
        address::bytes_type b;
        std::copy_n(record.begin() + at, b.size(), b.begin());
        return address(b);
    };
    net_settings& net = settings.net;
    net.hostname = field(0);
    net.netmask = field(4);
    net.gateway = field(8);
    std::copy_n(record.begin() + 12, net.mac.size(), net.mac.begin());
}
