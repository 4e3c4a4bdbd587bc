/*
 * Implements the part shared by every channel: its text name and regexes, the caption shown in
 * lists, save and load of the common fields, comparison, validation of panel settings and network
 * addresses, and conversion of the network parameters to and from device bytes. Group, type and
 * index come from the parent channel_group. Panels, modules, link protocols and the configuration
 * program come through channel_environment::current(). Before any encoding or decoding, the
 * protocol for the network parameters is chosen from the channel's port and device address.
 */
#include "zelta7/channels/channel.h"

#include "common/basic_real.h"
#include "common/s11n.h"
#include "common/text_encoding.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/channels/channel_environment.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channel_groups.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/module_port_protocol.h"
#include "zelta7/devices/modules.h"
#include "zelta7/program/program.h"

#include <boost/format.hpp>

namespace {

// Operator panels of the family; panel i sits at bus address 41 + i.
bool is_operator_panel(std::uint32_t type_code)
{
    return type_code == device_code::panel_1553 || type_code == device_code::panel_1585 || type_code == device_code::panel_1601;
}

constexpr std::size_t panel_caption_size = 20;

// Bounds of a channel's network addresses on a qx310 or qx320 port, by the port's settings.
struct address_bounds {
    std::uint32_t dev_low, dev_high, par_low, par_high;
};

// Protocol 2 gives device addresses 1..255 and parameter addresses 0..65535. Protocol 1 with
// bus_dev_type 1 gives 1..31 and 1..999. Any other setting gives 8..23 and 1..999.
address_bounds bounds_of(const channel_port& port)
{
    if (port.protocol == 2)
        return {1, 255, 0, 65535};
    if (port.protocol == 1 && port.bus_dev_type == 1)
        return {1, 31, 1, 999};
    return {8, 23, 1, 999};
}

} // namespace

channel::~channel() = default;

std::string channel::name(std::uint32_t group_index, std::uint32_t type,
                          std::uint32_t channel_index)
{
    // Numbers print as signed decimals. Saves name every channel reference this way, so the
    // text is put together without a format.
    std::string text = channel_group::name(group_index, type);
    text += '.';
    // The index is zero-based, so index 0 prints as ".1".
    text += std::to_string(static_cast<std::int32_t>(channel_index + 1u));
    return text;
}

std::string channel::name_regex(bool with_suffix)
{
    std::string re = group_name_regex() + "[.](\\d+)";
    // The optional suffix is an underscore followed by at least one character.
    if (with_suffix)
        re += "(_.+)?";
    return re;
}

std::string channel::group_name_regex() { return "([daDA][ioIO])(\\d+)"; }

const channel_group* channel::group() const
{
    return dynamic_cast<const channel_group*>(parent());
}

std::uint32_t channel::type() const
{
    const channel_group* g = group();
    // A channel outside a group has type err.
    return g ? g->type() : static_cast<std::uint32_t>(channel_type_definition::err);
}

bool channel::is_discrete() const
{
    const std::uint32_t t = type();
    return t == channel_type_definition::di || t == channel_type_definition::do_;
}

std::string channel::id_text() const
{
    const channel_group* g = group();
    // Without a group, -1 converted to unsigned is passed as the group index.
    return name(static_cast<std::uint32_t>(g ? g->index() : -1), type(),
                static_cast<std::uint32_t>(index()));
}

// Joined by hand rather than formatted: the search results and the lists name thousands of
// channels at a time.
std::string channel::display_name() const
{
    std::string caption;
    // The caption comes from the first enabled panel only. Past 10 UTF-16 units a space is put
    // after the tenth, so a 14-unit caption becomes 10 units, a space and 4 units.
    for (const panel_settings& p : psettings.items) {
        if (!p.enabled)
            continue;
        caption = p.caption;
        const std::u16string wide = utf8_to_utf16(caption);
        if (wide.size() > 10)
            caption = utf16_to_utf8(wide.substr(0, 10)) + " " + utf16_to_utf8(wide.substr(10));
        break;
    }

    prog_id id;
    // The program id is looked up only for an enabled channel that has a configuration program;
    // otherwise has_id is false.
    if (enabled)
        if (const program* prog = channel_environment::current().configuration_program(*this))
            id = prog->get_prog_id(cnumber::from_channel(*this), true);
    const bool has_id = id.ref.is_valid();

    const std::string ident = id_text();
    const std::string cap = collapse_blanks(caption);
    // Four forms: ident(id) - caption, ident - caption, ident(id), or the ident alone.
    if (!cap.empty() && has_id)
        return ident + "(" + id.id + ") - " + cap;
    if (!cap.empty())
        return ident + " - " + cap;
    if (has_id)
        return ident + "(" + id.id + ")";
    return ident;
}

bool channel::shown_on_operator_panel() const
{
    const channel_environment& env = channel_environment::current();
    // Panel i is looked up at address first_panel_address + i.
    for (std::size_t i = 0; i < psettings.items.size(); ++i)
        if (psettings.items[i].enabled
            && is_operator_panel(env.module_type_at(*this, first_panel_address + static_cast<std::uint32_t>(i))))
            return true;
    return false;
}

void channel::set_descr(const std::string& text) { descr = to_panel_text(text); }

void channel::do_save(s11n::storage& node) const
{
    node.put("enabled", enabled);
    // An empty description is not written.
    if (!descr.empty())
        node.put("descr", descr, true);
    // The delays are saved as basic_real<float, 5>.
    node.put("del_on", basic_real<float, 5>(del_on));
    node.put("del_off", basic_real<float, 5>(del_off));
    node.put("arch", arch);
    psettings.save(node);
    node.put("net_par", net_par);
}

void channel::do_load(const s11n::storage& node)
{
    node.get("enabled", enabled);
    std::string text;
    node.get("descr", text);
    // Loaded text passes through set_descr, so it is converted by to_panel_text just as edited
    // text is.
    set_descr(text);
    node.get("del_on", del_on);
    node.get("del_off", del_off);
    node.get("arch", arch);
    s11n::storage::const_iterator it;
    // Like save, psettings works on the channel node itself, and it is loaded only when its key is
    // present.
    if (node.find("psettings", false, it))
        psettings.load(node);
    node.get("net_par", net_par);
}

bool channel::compare(validator* store, const channel& other, bool skip_arch) const
{
    const validator::scope s(store, this);
    bool ok = true;
    // The description and panel settings count only for change detection, not for device
    // verification.
    if (!store)
        ok = descr == other.descr;
    ok = s.check(type() == other.type(), tr_utf8("channel", "Group type")) && ok;
    ok = s.check(enabled == other.enabled, tr_utf8("channel", "Enabled")) && ok;
    // With a store, the remaining fields are skipped once enabled differs or this channel is
    // disabled.
    if (store && (enabled != other.enabled || !enabled))
        return ok;
    if (!skip_arch)
        ok = s.check(arch == other.arch, tr_utf8("channel", "Arch")) && ok;
    if (!store)
        ok = psettings.compare(nullptr, other.psettings, this) && ok;
    // Network parameters are compared only for a channel on a qx port.
    if (qx_port_of(*this))
        ok = net_par.check(store, other.net_par, *this) && ok;
    return ok;
}

void channel::do_validate(validator& store)
{
    const channel_environment& env = channel_environment::current();
    for (std::size_t i = 0; i < psettings.items.size(); ++i) {
        const panel_settings& p = psettings.items[i];
        if (!p.enabled)
            continue;
        const std::uint32_t module = env.module_type_at(*this, first_panel_address + static_cast<std::uint32_t>(i));
        // Disabled panels and addresses with no module are skipped. A module that is not an
        // operator panel gives a warning, and a caption over 20 UTF-16 units gives an error.
        if (module == 0)
            continue;
        const int panel = static_cast<int>(i) + 1;
        if (!is_operator_panel(module))
            store.add(false,
                      (boost::format(tr_utf8("validator", "Channel %s is active in not existing panel %d"))
                       % id_text() % panel)
                          .str(),
                      this, 0, validator::warning);
        store.add(utf8_to_utf16(p.caption).size() <= panel_caption_size,
                  (boost::format(tr_utf8("validator",
                                         "Channel %s panel settings %d caption memory size is exceeded"))
                   % id_text() % panel)
                      .str(),
                  this, 0, validator::error);
    }

    const std::string dev_text = tr_utf8("net_par", "Dev addr out of bounds");
    const std::string par_text = tr_utf8("net_par", "Chan addr out of bounds");
    if (const channel_port port = qx_port_of(*this)) {
        const address_bounds b = bounds_of(port);
        store.add(b.dev_low <= net_par.dev_addr && net_par.dev_addr <= b.dev_high, dev_text,
                  this, -1, validator::error);
        store.add(b.par_low <= net_par.par_addr && net_par.par_addr <= b.par_high, par_text,
                  this, -1, validator::error);
    } else if (const channel_port other = env.module_port_of(*this)) {
        // Another module's port carries the parameters in 8 and 16 bits as well; what does
        // not fit would reach the device cut short.
        const bool modbus = module_port_protocol(env.link_protocols(*this), other, net_par.dev_addr)
            == protocol_type_definition::modbus;
        // Non-Modbus ports send the parameter address less one, so address 0 wraps around in 64
        // bits and fails the 16-bit check. 65536 fails on Modbus but passes as 65535 otherwise.
        const std::uint64_t wire = modbus ? std::uint64_t(net_par.par_addr)
                                          : std::uint64_t(net_par.par_addr) - 1u;
        store.add(net_par.dev_addr <= 0xFFu, dev_text, this, -1, validator::error);
        store.add(wire <= 0xFFFFu, par_text, this, -1, validator::error);
    }
}

std::string collapse_blanks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    bool blank = true; // drops leading blanks
    // Runs of spaces collapse to one, and one trailing space is kept: "  a  b " gives "a b ".
    for (char c : text) {
        if (c == ' ') {
            if (!blank)
                out += c;
            blank = true;
        } else {
            out += c;
            blank = false;
        }
    }
    return out;
}

void channel::net_par_to_device(std::uint8_t* bytes) const
{
    const channel_port port = channel_port_of(*this);
    // Without a channel port the bytes are left unchanged.
    if (!port)
        return;
    const std::vector<std::uint32_t> links = channel_environment::current().link_protocols(*this);
    const bool modbus = module_port_protocol(links, port, net_par.dev_addr) == protocol_type_definition::modbus;
    net_par.to_device(bytes, modbus);
}

void channel::net_par_from_device(const std::uint8_t* bytes)
{
    const channel_port port = channel_port_of(*this);
    if (!port)
        return;
    // The device address decides the protocol on some ports and reads alike in both forms.
    ::net_par probe;
    // This first decode serves only to find the protocol. The bytes are decoded again in that
    // protocol's form, and net_par changes only after the second decode.
    probe.from_device(bytes, false);
    const std::vector<std::uint32_t> links = channel_environment::current().link_protocols(*this);
    const bool modbus = module_port_protocol(links, port, probe.dev_addr) == protocol_type_definition::modbus;
    ::net_par decoded;
    decoded.from_device(bytes, modbus);
    net_par = decoded;
}
