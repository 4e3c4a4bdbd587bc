/*
 * Packs, unpacks, compares, saves and loads the settings of the communication modules, choosing
 * the settings part by the object's type code each time (do_load uses the saved code instead). The
 * name helpers turn the fixed name tables into what a device sees: summarise counts the used names
 * and packs each one's group_kind two bits per position, and the 1074's 64 names are first
 * compacted to the first 16 used ones. get_config writes those summaries together with the port
 * settings into the configuration bytes. set_config reads back only the 1169's slot kinds and the
 * 1073's port settings.
 */
#include "zelta7/devices/qxc_module.h"

#include "common/float_equal.h"
#include "common/s11n.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/device_codes.h"

#include <QtGlobal>

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Equal when baud, parity, stop bits and byte order all match; the configuration bytes pack only
// the first three.
bool same_params(const serial_params& a, const serial_params& b)
{
    return a.baud == b.baud && a.parity == b.parity && a.stopbits == b.stopbits
        && a.byteorder == b.byteorder;
}

// The 1074's names as its device records hold them: each port's non-empty names in order.
// The slot a name takes within its port does not reach the device, and a device read packs
// every port's names at its start: a verification (a comparison with a report) compares
// them so, while equality stays slot by slot (a moved name is still an edit).
bool same_port_names(const std::array<std::string, 64>& a, const std::array<std::string, 64>& b)
{
    // Port p owns slots 16p to 16p + 15. The used names of each side's block are gathered in order
    // and must match as sequences, so a port holding only "x" in slot 20 equals one holding only
    // "x" in slot 16.
    for (std::size_t port = 0; port < 4; ++port) {
        std::vector<const std::string*> held_a;
        std::vector<const std::string*> held_b;
        for (std::size_t slot = 16 * port; slot < 16 * port + 16; ++slot) {
            if (!a[slot].empty())
                held_a.push_back(&a[slot]);
            if (!b[slot].empty())
                held_b.push_back(&b[slot]);
        }
        // The four-iterator std::equal also fails when the two blocks hold different numbers of
        // names.
        if (!std::equal(held_a.begin(), held_a.end(), held_b.begin(), held_b.end(),
                        [](const std::string* x, const std::string* y) { return *x == *y; }))
            return false;
    }
    return true;
}

// The link ports of 1073 and 1074 compare alike: a Modbus port by its line settings, a
// zelbus port by what it talks to.
template <std::size_t N>
bool same_ports(const std::array<serial_params, N>& params_a,
                const std::array<protocol_type, N>& protocols_a,
                const std::array<qx_bus_dev_type, N>& bus_a,
                const std::array<serial_params, N>& params_b,
                const std::array<qx_bus_dev_type, N>& bus_b)
{
    // Each port is judged by a's protocol only; compare checks the protocol arrays separately, so
    // this loses nothing once both agree.
    bool ok = true;
    for (std::size_t p = 0; p < N; ++p) {
        if (protocols_a[p] == protocol_type_definition::modbus)
            ok = ok && same_params(params_a[p], params_b[p]);
        else
            ok = ok && bus_a[p] == bus_b[p];
    }
    return ok;
}

// Puts one value per slot under the same key, empty names included.
void put_names(s11n::storage& node, const char* name, const std::string* first, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        node.put(name, first[i]);
}

// Each key element writes itself under the given name through its own put.
template <class It>
void put_keys(s11n::storage& node, const char* name, It first, It last)
{
    for (; first != last; ++first)
        first->put(node, name);
}

// Each setting goes to a new child named "params", in array order, which is the order get_params
// reads back.
void put_params(s11n::storage& node, const serial_params* first, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        first[i].save(node.add_child("params"));
}

// Fills the settings from the children named "params", in order, as far as there are both.
void get_params(const s11n::storage& node, serial_params* first, std::size_t n)
{
    std::size_t i = 0;
    // Children with other names are skipped, "params" children beyond n are ignored, and settings
    // past the last child keep their values.
    for (auto it = node.begin(); it != node.end() && i < n; ++it)
        if (it->name() == "params")
            first[i++].load(*it);
}

// The names in use among n, and their group kinds packed two bits each at the names'
// positions: what a link module's configuration bytes say about its names.
struct name_summary {
    // Number of non-empty names.
    std::uint32_t count = 0;
    // Kind of name j in bits 2j and 2j + 1. group_kind never exceeds 3, so the fields do not
    // overlap, and with n up to 16 they all fit in 32 bits.
    std::uint32_t kinds = 0;
};

name_summary summarise(const std::string* names, std::size_t n)
{
    name_summary r;
    for (std::size_t j = 0; j < n; ++j) {
        // An empty name leaves its two bits zero, which reads the same as a name of kind 0.
        if (names[j].empty())
            continue;
        ++r.count;
        r.kinds |= group_kind(names[j]) << (2 * j);
    }
    return r;
}

// The keys of a 1074's four blocks of port names in the project file.
const char* const qx320_name_keys[] = { "groups1", "groups2", "groups3", "groups4" };

// Masks value and narrows it to a byte; each caller's mask keeps the result within the bit field
// it is shifted into.
std::uint8_t low_bits(std::uint32_t value, std::uint32_t mask)
{
    return static_cast<std::uint8_t>(value & mask);
}

} // namespace

qx410_settings::qx410_settings()
{
    net.addr = 1;
    net.hostname = boost::asio::ip::make_address_v4("192.168.0.220");
    net.gateway = boost::asio::ip::make_address_v4("192.168.0.1");
    net.netmask = classful_netmask(net.gateway);
}

qxc_module::qxc_module()
{
    // A new module starts with the 1169 code as both its configured and its status type.
    modif = 1169u;
    status_modif = 1169u;
}

qxc_module::~qxc_module() = default;

unit* qxc_module::clone() const
{
    // The caller owns the returned copy, made by the defaulted copy constructor.
    return new qxc_module(*this);
}

std::string qxc_module::port_name(std::uint32_t port) const
{
    // Ports 8 and up have no slot and read as empty.
    if (port >= 8)
        return std::string();
    // Two ports share a slot: port 5 is group 1 of slot 2.
    const rvm_module& slot = items_[port >> 1];
    const std::uint32_t g = port & 1u;
    // A slot whose kind carries one group gives an empty name for its odd port, whatever names[1]
    // holds.
    return g < slot.group_count() ? slot.names[g] : std::string();
}

std::vector<std::string> qxc_module::compacted_port_names() const
{
    std::vector<std::string> names;
    for (const std::string& name : qx320.names) {
        if (name.empty())
            continue;
        // Names are taken in port order; once 16 are held, the used names of the later slots never
        // reach the list.
        if (names.size() == 16)
            break;
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> qxc_module::link_names() const
{
    switch (modif.value()) {
    // A 1073 and a 1089 give all 16 slots, empty ones included; only the 1074 list is compacted.
    case device_code::qx310: return std::vector<std::string>(qx310.names.begin(), qx310.names.end());
    case device_code::qx320: return compacted_port_names();
    case device_code::qx410: return std::vector<std::string>(qx410.names.begin(), qx410.names.end());
    default: return {};
    }
}

std::vector<std::string> qxc_module::carried_names() const
{
    if (modif == 1169u) {
        std::vector<std::string> names;
        // Eight entries, one per port, each empty where the slot's kind carries no such group.
        for (std::uint32_t port = 0; port < 8; ++port)
            names.push_back(port_name(port));
        return names;
    }
    std::vector<std::string> names = link_names();
    // Pads the compacted 1074 list, or the empty list of an unknown type, with empty names to 16
    // entries.
    names.resize(16);
    return names;
}

port_mode qxc_module::qx310_port(std::uint32_t port) const
{
    // Only ports 0 and 1 exist; any other port throws std::out_of_range.
    if (port >= 2)
        THROW_LOGGED(std::out_of_range("qxc_module::qx310_port"));
    return { qx310.params[port], qx310.protocol_types[port], qx310.bus_dev_types[port] };
}

port_mode qxc_module::qx320_port(std::uint32_t port) const
{
    if (port >= 4)
        THROW_LOGGED(std::out_of_range("qxc_module::qx320_port"));
    return { qx320.params[port], qx320.protocol_types[port], qx320.bus_dev_types[port] };
}

std::vector<std::uint8_t> qxc_module::get_config() const
{
    // An unknown type code yields an empty vector.
    std::vector<std::uint8_t> config;
    switch (modif.value()) {
    case device_code::comm_module: {
        // Slot i's kind goes in bits 2i and 2i + 1: kinds 1, 2, 0, 1 give 1 + 8 + 0 + 64 = 0x49.
        std::uint8_t b = 0;
        for (std::uint32_t i = 0; i < 4; ++i)
            b = static_cast<std::uint8_t>(b | low_bits(items_[i].type.value(), 3) << (2 * i));
        config.push_back(b);
        break;
    }
    case device_code::qx310:
        // Two 4-byte port records: the mode byte, the name count with the bus flag in bit 7, then
        // the 16 kind bits of the port's eight names, low byte first.
        config.assign(8, 0);
        for (std::uint32_t p = 0; p < 2; ++p) {
            const serial_params& sp = qx310.params[p];
            std::uint8_t* port = &config[4 * p];
            // Unlike the 1074 port record, bit 7 is always the stop bits here: the bus device
            // kind has a bit of its own in the next byte.
            port[0] = static_cast<std::uint8_t>(
                (qx310.protocol_types[p] == protocol_type_definition::modbus ? 1 : 0)
                | low_bits(sp.baud.value(), 0x0F) << 1 | low_bits(sp.parity.value(), 3) << 5
                | low_bits(sp.stopbits.value(), 1) << 7);
            // Port p's names are slots 8p to 8p + 7; the count is at most 8, so it never reaches
            // bit 7.
            const name_summary names = summarise(&qx310.names[8 * p], 8);
            port[1] = static_cast<std::uint8_t>(
                names.count | (qx310.bus_dev_types[p] == qx_bus_dev_type_definition::controllers ? 0x80 : 0));
            port[2] = static_cast<std::uint8_t>(names.kinds & 0xFF);
            port[3] = static_cast<std::uint8_t>(names.kinds >> 8);
        }
        break;
    case device_code::qx320: {
        // Bytes 0 to 3 hold the used-name counts of ports 0 to 3, and bytes 4 to 7 hold the 32
        // kind bits of the compacted list, low byte first.
        config.assign(8, 0);
        for (std::uint32_t p = 0; p < 4; ++p)
            config[p] = static_cast<std::uint8_t>(summarise(&qx320.names[16 * p], 16).count);
        // A name's kind bits sit at its position among the first 16 used names, not at its slot,
        // while the per-port counts can still include names the list dropped.
        const std::vector<std::string> names = compacted_port_names();
        const std::uint32_t kinds = summarise(names.data(), names.size()).kinds;
        for (std::uint32_t i = 0; i < 4; ++i)
            config[4 + i] = static_cast<std::uint8_t>(kinds >> (8 * i));
        break;
    }
    case device_code::qx410: {
        // Five bytes: the used-name count, then the 32 kind bits of all 16 names, low byte first.
        const name_summary names = summarise(qx410.names.data(), qx410.names.size());
        config.push_back(static_cast<std::uint8_t>(names.count));
        for (std::uint32_t i = 0; i < 4; ++i)
            config.push_back(static_cast<std::uint8_t>(names.kinds >> (8 * i)));
        break;
    }
    default:
        break;
    }
    return config;
}

void qxc_module::set_config(const std::vector<std::uint8_t>& config)
{
    // An empty vector throws for every type code, before any field changes.
    if (config.empty())
        THROW_LOGGED(invalid_config());
    switch (modif.value()) {
    case device_code::comm_module:
        // The inverse of get_config's single byte; any further bytes are ignored.
        for (std::uint32_t i = 0; i < 4; ++i)
            items_[i].type = rvm_module_type((config[0] >> (2 * i)) & 3u);
        break;
    case device_code::qx310:
        // A device record may announce fewer bytes than two ports take; only the ports whose
        // bytes are there change.
        for (std::uint32_t p = 0; p < 2; ++p) {
            if (config.size() > 4 * p) {
                const std::uint8_t b = config[4 * p];
                qx310.protocol_types[p] = (b & 1) ? protocol_type_definition::modbus
                                                  : protocol_type_definition::zelbus;
                serial_params& sp = qx310.params[p];
                sp.baud = protocol_baud((b >> 1) & 0x0Fu);
                sp.parity = protocol_parity((b >> 5) & 3u);
                sp.stopbits = protocol_stopbits((b >> 7) & 1u);
            }
            // Only bit 7 of the second byte is read; the name count and kind bytes do not turn
            // back into names.
            if (config.size() > 4 * p + 1)
                qx310.bus_dev_types[p] = qx_bus_dev_type((config[4 * p + 1] >> 7) & 1u);
        }
        break;
    // The 1074 and 1089 configurations, and unknown codes, leave every field as it is.
    default:
        break;
    }
}

bool qxc_module::compare(validator* store, const module& other) const
{
    // Each check below is written before && ok, so it still runs and records its message after an
    // earlier failure.
    bool ok = module::compare(store, other);
    // o is null when other is no communication module; the comparison of the current type code
    // then reports a difference.
    const auto* o = dynamic_cast<const qxc_module*>(&other);
    const validator::scope s(store, this, tr_format("zelta7", "Module %d", address));
    switch (modif.value()) {
    case device_code::qx310: {
        const bool same = o != nullptr && qx310.names == o->qx310.names
            && qx310.protocol_types == o->qx310.protocol_types
            && same_ports(qx310.params, qx310.protocol_types, qx310.bus_dev_types, o->qx310.params,
                          o->qx310.bus_dev_types);
        ok = s.check(same, tr_utf8("zelta7", QT_TRANSLATE_NOOP("zelta7", "Link17"))) && ok;
        break;
    }
    case device_code::qx320: {
        // With a store this is a verification against a device read, so the names compare port by
        // port as packed; without one, as in operator==, they compare slot by slot.
        bool same = o != nullptr
            && (store != nullptr ? same_port_names(qx320.names, o->qx320.names) : qx320.names == o->qx320.names)
            && qx320.protocol_types == o->qx320.protocol_types
            && same_ports(qx320.params, qx320.protocol_types, qx320.bus_dev_types, o->qx320.params,
                          o->qx320.bus_dev_types);
        // Time-outs compare with float_equal, and the loop stops at the first difference.
        for (std::size_t p = 0; same && p < 4; ++p)
            same = float_equal(qx320.timeouts[p], o->qx320.timeouts[p]);
        ok = s.check(same, tr_utf8("zelta7", QT_TRANSLATE_NOOP("zelta7", "Link27"))) && ok;
        break;
    }
    case device_code::qx410: {
        // Only whether the interfaces agree counts here, not what differs in them.
        const bool same = o != nullptr && qx410.names == o->qx410.names
            && qx410.net.compare(nullptr, o->qx410.net, this);
        ok = s.check(same, tr_utf8("zelta7", QT_TRANSLATE_NOOP("zelta7", "Link18"))) && ok;
        break;
    }
    case device_code::comm_module: {
        // Slots compare by kind and both names, including a name the kind does not carry.
        const bool same = o != nullptr && items_ == o->items_;
        ok = s.check(same, tr_utf8("zelta7", QT_TRANSLATE_NOOP("zelta7", "Link 60"))) && ok;
        break;
    }
    // Other type codes add nothing beyond the base comparison.
    default:
        break;
    }
    return ok;
}

void qxc_module::do_save(s11n::storage& node) const
{
    // The identity is written for every type code; after it, only the part of the current code is
    // written.
    save_identity(node);
    switch (modif.value()) {
    case device_code::qx310: {
        s11n::storage& n = node.add_child("qx310");
        put_names(n, "groups", qx310.names.data(), qx310.names.size());
        put_params(n, qx310.params.data(), qx310.params.size());
        put_keys(n, "protocol_types", qx310.protocol_types.begin(), qx310.protocol_types.end());
        put_keys(n, "bus_dev_types", qx310.bus_dev_types.begin(), qx310.bus_dev_types.end());
        break;
    }
    case device_code::qx320: {
        s11n::storage& n = node.add_child("qx320");
        for (std::size_t p = 0; p < 4; ++p)
            put_names(n, qx320_name_keys[p], qx320.names.data() + 16 * p, 16);
        put_params(n, qx320.params.data(), qx320.params.size());
        put_keys(n, "protocol_types", qx320.protocol_types.begin(), qx320.protocol_types.end());
        put_keys(n, "bus_dev_types", qx320.bus_dev_types.begin(), qx320.bus_dev_types.end());
        for (float t : qx320.timeouts)
            n.put("timeouts", boost::lexical_cast<std::string>(t));
        break;
    }
    case device_code::qx410: {
        s11n::storage& n = node.add_child("qx410");
        put_names(n, "groups", qx410.names.data(), qx410.names.size());
        qx410.net.save(n.add_child("net"));
        break;
    }
    case device_code::comm_module:
        // The 1169 writes its four slots as "rvm" children of the module node itself, each with
        // both names, whatever its kind carries.
        for (const rvm_module& slot : items_) {
            s11n::storage& n = node.add_child("rvm");
            slot.type.put(n, "type");
            put_names(n, "group", slot.names.data(), slot.names.size());
        }
        break;
    default:
        break;
    }
}

void qxc_module::do_load(const s11n::storage& node)
{
    // Only the slots are reset; the link parts keep their current values wherever the file omits
    // them.
    items_.fill(rvm_module());
    std::uint8_t a = 0;
    if (node.get("address", a))
        address = a;
    // The type code only chooses which settings to read; the object keeps the one it was
    // made for.
    module_modif type(0);
    // Without a saved code the type stays 0, and nothing beyond the address is read.
    node.get("modif", type);

    s11n::storage::const_iterator it;
    switch (type.value()) {
    case device_code::qx310:
        // A missing child leaves that part unchanged.
        if (node.find("qx310", false, it)) {
            const s11n::storage& n = *it;
            n.get_n("groups", qx310.names.begin(), qx310.names.size());
            get_params(n, qx310.params.data(), qx310.params.size());
            n.get_n("protocol_types", qx310.protocol_types.begin(), qx310.protocol_types.size());
            n.get_n("bus_dev_types", qx310.bus_dev_types.begin(), qx310.bus_dev_types.size());
        }
        break;
    case device_code::qx320:
        if (node.find("qx320", false, it)) {
            const s11n::storage& n = *it;
            for (std::size_t p = 0; p < 4; ++p)
                n.get_n(qx320_name_keys[p], qx320.names.begin() + 16 * p, 16);
            get_params(n, qx320.params.data(), qx320.params.size());
            n.get_n("protocol_types", qx320.protocol_types.begin(), qx320.protocol_types.size());
            n.get_n("bus_dev_types", qx320.bus_dev_types.begin(), qx320.bus_dev_types.size());
            n.get_n("timeouts", qx320.timeouts.begin(), qx320.timeouts.size());
        }
        break;
    case device_code::qx410:
        if (node.find("qx410", false, it)) {
            const s11n::storage& n = *it;
            n.get_n("groups", qx410.names.begin(), qx410.names.size());
            s11n::storage::const_iterator net;
            // Without "net" the interface keeps its current settings, such as the defaults of a
            // new object.
            if (n.find("net", false, net))
                qx410.net.load(*net);
        }
        break;
    case device_code::comm_module: {
        std::size_t i = 0;
        // The first four "rvm" children fill slots 0 to 3 in order; children with other names are
        // skipped and further "rvm" children are ignored.
        for (auto c = node.begin(); c != node.end() && i < items_.size(); ++c) {
            if (c->name() != "rvm")
                continue;
            rvm_module& slot = items_[i++];
            c->get("type", slot.type);
            c->get_n("group", slot.names.begin(), slot.names.size());
        }
        break;
    }
    default:
        break;
    }
}

std::string rvm_address_text(std::uint32_t port)
{
    // The slot is port / 2 + 1 and the group port % 2 + 1: port 5 gives "3.2".
    return (boost::format("%d.%d") % ((port >> 1) + 1) % ((port & 1u) + 1)).str();
}

std::uint32_t group_kind(const std::string& name)
{
    cnumber ref;
    try {
        // Only std::out_of_range is caught; any other error from parse reaches the caller.
        ref = cnumber::parse(name);
    } catch (const std::out_of_range&) {
        // A group number too long for 32 bits names no group.
        return 0;
    }
    // Groups 0 to 159 split into four kinds of 40: group 85 gives 85 / 40 = 2, and groups 160 and
    // above give 0.
    if (ref.group < 160)
        return ref.group / 40;
    return 0;
}

std::array<std::string, 16> port_groups16(const std::array<std::string, 64>& names, std::uint32_t port)
{
    // Ports 4 and up throw std::out_of_range.
    if (port >= 4)
        THROW_LOGGED(std::out_of_range("port_groups16"));
    std::array<std::string, 16> block;
    std::copy_n(names.begin() + 16 * port, 16, block.begin());
    return block;
}

void set_port_groups16(std::array<std::string, 64>& names, std::uint32_t port,
                       const std::array<std::string, 16>& port_names)
{
    if (port >= 4)
        THROW_LOGGED(std::out_of_range("set_port_groups16"));
    // Overwrites names 16p to 16p + 15 and nothing else.
    std::copy(port_names.begin(), port_names.end(), names.begin() + 16 * port);
}

std::array<std::string, 8> port_groups8(const std::array<std::string, 16>& names, std::uint32_t port)
{
    if (port >= 2)
        THROW_LOGGED(std::out_of_range("port_groups8"));
    std::array<std::string, 8> block;
    std::copy_n(names.begin() + 8 * port, 8, block.begin());
    return block;
}

std::vector<std::string> module_group_names(const module& m)
{
    std::vector<std::string> names;
    const auto take = [&names](const std::string& name) {
        if (!name.empty())
            names.push_back(name);
    };
    // The module's own names come first, and empty ones are dropped like all the others.
    for (const std::string& name : m.groups())
        take(name);
    const auto* q = dynamic_cast<const qxc_module*>(&m);
    // Modules of other classes end here.
    if (q == nullptr)
        return names;
    switch (q->modif.value()) {
    case device_code::comm_module:
        // The slots are reached through the slot-list base; a slot's second name counts only when
        // its kind carries two groups.
        for (const rvm_module& slot : static_cast<const qxc_module::slots_type&>(*q))
            for (std::uint32_t g = 0; g < slot.group_count() && g < slot.names.size(); ++g)
                take(slot.names[g]);
        break;
    case device_code::qx310:
        for (const std::string& name : q->qx310.names)
            take(name);
        break;
    case device_code::qx320:
        for (const std::string& name : q->qx320.names)
            take(name);
        break;
    case device_code::qx410:
        for (const std::string& name : q->qx410.names)
            take(name);
        break;
    default:
        break;
    }
    return names;
}
