/*
 * Implements the module list: copying and loading that keep the processor at address 0 and the
 * modules ordered by bus address, project-file storage, and the group-name queries used by
 * channels. On the device side, write_area packs each module's record and group links into two
 * whole tables. It writes these, along with the port or network records of link modules, into the
 * processor image. read_area reads those tables back, rebuilds the list from them and then takes
 * status through read_info. Both take a module_area_context for the processor type and panel
 * hooks. Device entries that fit nowhere are noted through note_skipped and do not stop the
 * operation.
 */
#include "zelta7/devices/modules.h"

#include "comm/protocol.h"
#include "common/s11n.h"
#include "common/translation.h"
#include "common/validator.h"
#include "platform/little_endian.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channel_groups.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/group_link_table.h"
#include "zelta7/devices/memory_map.h"
#include "zelta7/devices/module_config.h"
#include "zelta7/devices/module_records.h"
#include "zelta7/devices/qxc_module.h"
#include "zelta7/devices/version.h"

#include <QtGlobal>

#include <boost/algorithm/string/join.hpp>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace {

using ct = channel_type_definition;
using mt = module_type_definition;

// Bus addresses 1 to 63 are walked in the record tables; address 0 is the processor and has no
// record.
constexpr std::uint32_t first_bus_address = 1;
constexpr std::uint32_t last_bus_address = 63;
// Bounds had_panel in read_area: panels are tracked from first_panel_address up to this address.
constexpr std::uint32_t last_panel_address = 48;

// Records an entry of device data or of the project that has no place in the device area,
// so that it can be traced, and lets the operation go on without it.
void note_skipped(const std::string& text, const boost::format& location)
{
    log_exception(text, location);
}

// The four group-link sections, in the order read_name_links walks them for link modules.
const std::array<std::uint32_t, 4> section_types = { ct::di, ct::ai, ct::do_, ct::ao };

} // namespace

// ---- context ---------------------------------------------------------------------------------

module_area_context module_area_context::of(zelta7* root)
{
    // Each field is taken from the root at the time of the call; set_panel_version captures the
    // root pointer, so the context must not outlive that configuration.
    module_area_context c;
    c.processor_type = config_processor_type(root);
    c.processor_modpo = config_processor_modpo(root);
    c.previous = config_modules(root);
    c.set_panel_version = [root](std::uint32_t slot, const version& v) {
        config_set_panel_version(root, slot, v);
    };
    return c;
}

// ---- construction --------------------------------------------------------------------------

module_list::module_list()
{
    // The 785 code is normalised through the catalogue; the list is empty, so make_module places
    // it at address 0.
    make_module(device_code::processor_785, true);
}

// The base is default-constructed, so the copy starts empty instead of with its own processor
// module.
module_list::module_list(const module_list& other) : base_type()
{
    for (const module& m : other) {
        // The unique_ptr owns each clone until push_back has succeeded, so a throwing push_back
        // cannot leak it; release then hands ownership to items_.
        std::unique_ptr<module> copy(static_cast<module*>(m.clone()));
        items_.push_back(copy.get());
        copy.release();
    }
    // Sorting also relinks the cloned modules to this list.
    sort_by_address();
}

module_list::~module_list() = default;

module_list& module_list::assign(const module_list& other)
{
    if (this != &other) {
        // Copy and swap: the copy is built first, so a throwing clone leaves this list unchanged,
        // and the old modules leave with the copy.
        module_list copy(other);
        items_.swap(copy.items_);
        link_children();
    }
    return *this;
}

std::string module_list::display_name() const
{
    return tr_utf8("zelta7", QT_TRANSLATE_NOOP("zelta7", "Modules"));
}

unit* module_list::clone() const
{
    return new module_list(*this);
}

// ---- elements --------------------------------------------------------------------------------

module& module_list::make_module(std::uint32_t type, bool normalise)
{
    // Checked before anything is allocated, so a full list throws with nothing made or changed.
    if (items_.full())
        THROW_LOGGED(std::out_of_range("module_list::make_module"));
    // Without normalise the code is stored as given, which do_load and read_area use for codes
    // from a file or device.
    const std::uint32_t code = normalise ? module_modif(type).value() : type;
    std::unique_ptr<module> m(is_qxc_type(code) ? new qxc_module : new module);
    m->modif = code;
    m->status_modif = code;
    // The address is the new slot index; callers that know the bus address overwrite it, as
    // make_device_module does.
    m->address = items_.size();
    module& made = *m;
    items_.push_back(m.get());
    m.release();
    link_children();
    return made;
}

module* module_list::make_device_module(std::uint32_t type, bool normalise, std::uint32_t address)
{
    // Unlike make_module, a full list here only notes the entry and returns null, so a device read
    // goes on.
    if (items_.full()) {
        note_skipped((boost::format("module list full: module %u at bus address %u left out")
                      % type % address).str(), ZCFG7_LOCATION);
        return nullptr;
    }
    module& m = make_module(type, normalise);
    m.address = address;
    return &m;
}

void module_list::erase(std::size_t i)
{
    items_.erase(i);
    link_children();
}

// Linear scan in slot order; after sort_by_address this is the lowest slot with that address.
module* module_list::find_by_address(std::uint32_t address)
{
    for (module& m : *this)
        if (m.address == address)
            return &m;
    return nullptr;
}

const module* module_list::find_by_address(std::uint32_t address) const
{
    // Reuses the non-const search, which does not modify the list.
    return const_cast<module_list*>(this)->find_by_address(address);
}

std::uint32_t module_list::count_of_kind(std::uint32_t kind) const
{
    std::uint32_t n = 0;
    for (const module& m : *this)
        n += module_kind(m.modif) == kind ? 1 : 0;
    return n;
}

std::uint32_t module_list::count_io_modules() const
{
    return count_of_kind(mt::input) + count_of_kind(mt::output) + count_of_kind(mt::link);
}

void module_list::sort_by_address()
{
    // Stable: modules sharing an address keep their order, so a copy saves as its source.
    std::stable_sort(items_.items.elems, items_.items.elems + items_.size(),
              [](const module* a, const module* b) { return a->address < b->address; });
    link_children();
}

bool module_list::equals(const module_list& other) const
{
    if (size() != other.size())
        return false;
    // used marks each of the other's modules once it has been matched, so duplicates need as many
    // equal duplicates opposite: {A, A} against {A, B} matches the first A, then finds no free A
    // and returns false.
    std::vector<bool> used(other.size(), false);
    for (const module& m : *this) {
        bool found = false;
        for (std::size_t j = 0; j < other.size() && !found; ++j) {
            // A null validator makes compare only answer, recording nothing.
            if (!used[j] && m.compare(nullptr, other.at(j))) {
                used[j] = true;
                found = true;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

// ---- queries ---------------------------------------------------------------------------------

std::vector<std::string> module_list::group_bindings() const
{
    // Plain modules come first, one name each from their type's group slot; link modules follow in
    // a second pass.
    std::vector<std::string> names;
    for (const module& m : *this)
        if (!is_qxc_type(m.modif))
            names.push_back(m.group(module_type_group_slot(m.modif)));
    for (const module& m : *this) {
        if (!is_qxc_type(m.modif))
            continue;
        // A qxc type code whose object is not a qxc_module adds no names.
        if (const auto* q = dynamic_cast<const qxc_module*>(&m)) {
            const std::vector<std::string> carried = q->carried_names();
            names.insert(names.end(), carried.begin(), carried.end());
        }
    }
    return names;
}

void module_list::bind_groups(channels& chans) const
{
    for (const std::string& name : group_bindings()) {
        cnumber ref;
        try {
            // Only out_of_range from parse is caught; any other exception propagates.
            ref = cnumber::parse(name);
        } catch (const std::out_of_range&) {
            continue; // a number beyond 32 bits names no group
        }
        // Input groups have no physical outputs to mark.
        if (ref.group < 80)
            continue;
        bind_output_group(chans, name);
    }
}

std::uint32_t module_list::output_module_type(const std::string& group_name,
                                              std::uint32_t kind) const
{
    // An empty name matches nothing, not even modules whose group text is empty.
    if (group_name.empty())
        return 0;
    for (const module& m : *this) {
        if (!is_qxc_type(m.modif)) {
            // For kind ai, a module whose ct::pi group carries the name also matches.
            if (m.group(kind) == group_name || (kind == ct::ai && m.group(ct::pi) == group_name))
                return m.modif;
            continue;
        }
        const auto* q = dynamic_cast<const qxc_module*>(&m);
        if (q == nullptr)
            continue;
        const std::vector<std::string> names = q->carried_names();
        if (std::find(names.begin(), names.end(), group_name) != names.end())
            return m.modif;
    }
    return 0;
}

std::uint32_t module_list::output_module_type(const channel_group& group) const
{
    // A group whose parent is not a channel_groups list is looked up with kind ct::err.
    const auto* list = dynamic_cast<const channel_groups*>(group.parent());
    return output_module_type(group.id_text(), list != nullptr ? list->channel_type()
                                                               : std::uint32_t(ct::err));
}

// ---- project file ----------------------------------------------------------------------------

void module_list::do_save(s11n::storage& node) const
{
    // The processor saves as proc_module; other modules save only with a non-zero type, so type-0
    // entries never reach the file.
    for (const module& m : *this) {
        if (m.address == 0)
            m.save(node.add_child("proc_module"));
        else if (m.modif.value() != 0)
            m.save(node.add_child("module"));
    }
}

void module_list::do_load(const s11n::storage& node)
{
    // The list is emptied first, so the processor is remade as slot 0 even when the file has no
    // proc_module entry.
    items_.clear();
    // Only the processor's type is taken from its entry: it always sits at address 0 and
    // carries no groups.
    module_modif processor_type(device_code::processor_785);
    s11n::storage::const_iterator it;
    if (node.find("proc_module", false, it))
        it->get("modif", processor_type);
    // false keeps the stored type code exactly as written.
    make_module(processor_type, false);

    for (const s11n::storage& child : node) {
        // Entries past capacity are dropped without a note.
        if (items_.full())
            break;
        if (child.name() != "module")
            continue;
        module_modif type;
        child.get("modif", type);
        // Type-0 entries are skipped, matching do_save.
        if (type.value() == 0)
            continue;
        // The module is made at its slot index and load may then replace its address; the sort
        // below orders the list by the loaded addresses.
        make_module(type, false).load(child);
    }
    sort_by_address();
}

// ---- device ----------------------------------------------------------------------------------

void module_list::do_write(protocol& p)
{
    // The context comes from the configuration that the protocol serves.
    write_area(p, module_area_context::of(p.root));
}

void module_list::do_read(protocol& p)
{
    read_area(p, module_area_context::of(p.root));
}

void module_list::do_verify(validator& report, protocol&)
{
    // Without a device copy nothing is compared.
    if (const module_list* device = device_copy_modules())
        verify_against(report, *device);
}

void module_list::write_area(protocol& p, const module_area_context& context)
{
    // One zero-filled record per bus address, so every address without a module is written as an
    // empty record.
    std::array<std::uint8_t, module_record_size * module_record_count> records {};
    group_link_table links {};
    const std::uint32_t type = context.processor_type;

    // For some processor types and firmware letters the module network area is zeroed before any
    // link module's network record is written into it.
    if (clears_module_net_area(type, context.processor_modpo)) {
        const std::vector<std::uint8_t> zeros(module_net_area_size, 0);
        p.write_memory(image_area_base(image_area::module_net_records, type), zeros.data(),
                       module_net_area_size);
    }

    for (const module& m : *this) {
        const std::uint32_t a = m.address;
        if (a == 0)
            continue;
        if (a > last_bus_address) {
            note_skipped((boost::format("module %u at bus address %u has no device record")
                          % m.modif.value() % a).str(), ZCFG7_LOCATION);
            continue;
        }
        const module_record record = pack_module_record(m);
        // The record for address a goes at a * module_record_size; a is at most last_bus_address
        // here.
        std::copy(record.begin(), record.end(), records.begin() + module_record_size * a);

        const auto* q = dynamic_cast<const qxc_module*>(&m);
        // Plain modules, and a qxc_module whose code is not a qxc type, write their links from
        // their groups.
        if (q == nullptr || !is_qxc_type(m.modif)) {
            write_group_links(m, links);
            continue;
        }
        // 1169 modules write their links through write_rvm_links and have no port or network
        // record.
        if (m.modif == 1169u) {
            write_rvm_links(*q, links);
            continue;
        }
        const std::vector<std::string> names = q->link_names();
        write_name_links(m, names.data(), names.size(), links);
        // 1073 modules write name links only.
        if (m.modif == 1073u)
            continue;
        // Port and network records exist only up to last_linked_module_address; a later link
        // module keeps its module record and links but is noted.
        if (a > last_linked_module_address) {
            note_skipped((boost::format("link module %u at bus address %u has no port or network record")
                          % m.modif.value() % a).str(), ZCFG7_LOCATION);
            continue;
        }
        // 1074 writes a qx320 port record; the remaining link types write a qx410 network record
        // at their network record address.
        if (m.modif == 1074u) {
            const qx320_port_record ports = pack_qx320_ports(q->qx320);
            p.write_memory(link_port_record_address(a), ports.data(),
                           static_cast<std::uint32_t>(ports.size()));
        } else {
            const qx410_net_record net = pack_qx410_net(q->qx410);
            p.write_memory(module_net_record_address(a, type), net.data(),
                           static_cast<std::uint32_t>(net.size()));
        }
    }

    // Both tables are written last and whole, after the per-module port and network records.
    p.write_memory(image_area_base(image_area::module_records, type), records.data(),
                   static_cast<std::uint32_t>(records.size()));
    p.write_memory(image_area_base(image_area::group_links, type), links.data(),
                   static_cast<std::uint32_t>(links.size()));
}

void module_list::read_area(protocol& p, const module_area_context& context)
{
    std::array<std::uint8_t, module_record_size * module_record_count> records {};
    group_link_table links {};
    const std::uint32_t type = context.processor_type;
    // The same two tables that write_area writes are read whole before any module is made.
    p.read_memory(processor_image_address(0, type), records.data(),
                  static_cast<std::uint32_t>(records.size()));
    p.read_memory(processor_image_address(1088, type), links.data(),
                  static_cast<std::uint32_t>(links.size()));

    // The previous list may be this very list, which is emptied below.
    std::array<bool, last_panel_address + 1> had_panel {};
    if (context.previous != nullptr)
        for (std::uint32_t a = first_panel_address; a <= last_panel_address; ++a)
            had_panel[a] = context.previous->find_by_address(a) != nullptr;

    // The list is rebuilt from scratch; the processor is made with the context's processor type,
    // not one read from the records.
    items_.clear();
    make_module(type, false);

    for (std::uint32_t a = first_bus_address; a <= last_bus_address; ++a) {
        module_record record;
        std::copy_n(records.begin() + module_record_size * a, module_record_size, record.begin());
        const module_modif code = module_record_type(record);
        // A record of type 0 is an empty address.
        if (code.value() == 0)
            continue;
        // false keeps the device's code; null means the list is full and the entry has been noted.
        module* m = make_device_module(code, false, a);
        if (m == nullptr)
            continue;
        m->set_config(module_record_config(record));

        // Only a panel at a panel address that had none before resets its slot's version: a panel
        // found at 43 where none was gives slot 2 the default version of its code.
        if (module_kind(code) == mt::panel && a >= first_panel_address && a <= last_panel_address
            && !had_panel[a] && context.set_panel_version)
            context.set_panel_version(a - first_panel_address, version(code));

        auto* q = dynamic_cast<qxc_module*>(m);
        if (q == nullptr) {
            // Codes 353, 354 and 355 read their analogue section as ct::pi groups.
            const std::uint32_t ai_type =
                code == 353u || code == 354u || code == 355u ? ct::pi : ct::ai;
            read_group_links(*m, ct::di, links.data() + group_link_section(ct::di));
            read_group_links(*m, ai_type, links.data() + group_link_section(ct::ai));
            read_group_links(*m, ct::do_, links.data() + group_link_section(ct::do_));
            read_group_links(*m, ct::ao, links.data() + group_link_section(ct::ao));
            continue;
        }
        switch (code.value()) {
        // comm_module reads its links from the analogue section only.
        case device_code::comm_module:
            read_rvm_links(*q, links.data() + group_link_section(ct::ai));
            break;
        case device_code::qx310:
            // qx310 names come straight from all four sections.
            for (std::uint32_t t : section_types)
                read_name_links(a, q->qx310.names, t, links.data() + group_link_section(t));
            break;
        case device_code::qx320: {
            // qx320 collects names into a temporary list first, then splits it over its four
            // ports.
            std::array<std::string, 16> names;
            for (std::uint32_t t : section_types)
                read_name_links(a, names, t, links.data() + group_link_section(t));
            // Each port takes as many names of the list as its count byte says; counts that
            // add up past the list get what is left.
            std::size_t next = 0;
            for (std::uint32_t port = 0; port < 4; ++port) {
                // Record bytes 9 to 12 hold the port counts: counts 10, 10, 0, 0 give port 0 names
                // 0 to 9 and port 1 the remaining 6 (min of 10 and 16 - 10).
                const std::size_t take = std::min<std::size_t>(record[9 + port], names.size() - next);
                std::array<std::string, 16> block;
                std::copy_n(names.begin() + next, take, block.begin());
                next += take;
                // Slots of block beyond take stay empty strings.
                set_port_groups16(q->qx320.names, port, block);
            }
            // Beyond last_linked_module_address the port names are kept, but no port record is
            // read.
            if (a > last_linked_module_address) {
                note_skipped((boost::format("link module %u at bus address %u has no port record")
                              % code.value() % a).str(), ZCFG7_LOCATION);
                break;
            }
            qx320_port_record ports {};
            p.read_memory(link_port_record_address(a), ports.data(),
                          static_cast<std::uint32_t>(ports.size()));
            unpack_qx320_ports(ports, q->qx320);
            break;
        }
        case device_code::qx410: {
            for (std::uint32_t t : section_types)
                read_name_links(a, q->qx410.names, t, links.data() + group_link_section(t));
            if (a > last_linked_module_address) {
                note_skipped((boost::format("link module %u at bus address %u has no network record")
                              % code.value() % a).str(), ZCFG7_LOCATION);
                break;
            }
            qx410_net_record net {};
            p.read_memory(module_net_record_address(a, type), net.data(),
                          static_cast<std::uint32_t>(net.size()));
            unpack_qx410_net(net, q->qx410);
            break;
        }
        default:
            break;
        }
    }

    // keep=true gives status only to modules made from the records and adds none.
    read_info(p, true);
    // Modules are already made in address order; the sort also relinks them.
    sort_by_address();
}

void module_list::read_info(protocol& p, bool keep)
{
    const std::vector<std::uint8_t> reply = p.read_module_stat();
    // An empty reply leaves every status as it was.
    if (reply.empty())
        return;
    // A reply has 197 bytes: a leading 64, three bytes for each address 1 to 63 starting at offset
    // 4 (address 63 ends at 192), and the processor's four-byte word at 193.
    if (reply.size() != 197 || reply[0] != 64)
        THROW_LOGGED(std::runtime_error("Invalid module stat command"));

    if (module* processor = find_by_address(0)) {
        // The processor's status_modif comes from its own modif, not from the reply.
        processor->status_modif = processor->modif;
        processor->status = static_cast<std::uint32_t>(platform::little_endian(&reply[193], 4));
    }
    for (std::uint32_t i = first_bus_address; i <= last_bus_address; ++i) {
        const std::uint8_t* entry = &reply[1 + 3 * i];
        // Each entry is a two-byte big-endian type code followed by a status byte, unlike the
        // little-endian processor word.
        const module_modif type(static_cast<std::uint32_t>(platform::big_endian(entry, 2)));
        module* m = find_by_address(i);
        if (m == nullptr) {
            // With keep, addresses not in the list are ignored; without it, a module is made for
            // every non-zero type, normalised through the catalogue.
            if (keep || type.value() == 0)
                continue;
            m = make_device_module(type, true, i);
            if (m == nullptr)
                continue;
        }
        m->status = entry[2];
        // The reported type goes to status_modif only; modif keeps the configured type, so the two
        // can differ.
        m->status_modif = type;
    }
}

void module_list::verify_against(validator& report, const module_list& device) const
{
    std::vector<const module*> mine;
    std::vector<const module*> theirs;
    // Type-0 modules on either side are left out before pairing.
    for (const module& m : *this)
        if (m.modif.value() != 0)
            mine.push_back(&m);
    for (const module& m : device)
        if (m.modif.value() != 0)
            theirs.push_back(&m);

    const validator::scope s(&report, this);
    // A count mismatch is recorded, and the pairs up to the shorter length are still compared.
    s.check(mine.size() == theirs.size(), tr_utf8("modules", QT_TRANSLATE_NOOP("modules", "Modules count")));
    for (std::size_t i = 0; i < mine.size() && i < theirs.size(); ++i) {
        try {
            // Pairs are matched by slot position, not by address.
            mine[i]->compare(&report, *theirs[i]);
        } catch (const unit::verify_error&) {
            // One pair that cannot be compared does not end the comparison of the others.
        }
    }
}

// ---- texts and catalogue rows ----------------------------------------------------------------

std::string device_address_caption(std::uint32_t address)
{
    if (address >= 1 && address <= 31)
        return std::to_string(address);
    if (address >= 41 && address <= 49)
        return tr_format("modules", QT_TRANSLATE_NOOP("modules", "Panel %d"), address - 40);
    return std::string();
}

std::string module_status_text(std::uint32_t status_modif, std::uint32_t status)
{
    struct flag {
        std::uint32_t mask;
        const char* text;
    };
    static const flag module_flags[] = {
        { 0x04, QT_TRANSLATE_NOOP("module", "Timeout") },
        { 0x10, QT_TRANSLATE_NOOP("module", "Duplicate") },
        { 0x20, QT_TRANSLATE_NOOP("module", "Configuration") },
    };
    static const flag processor_flags[] = {
        { 1u << 27, QT_TRANSLATE_NOOP("module", "Reserve") },
        { 1u << 28, QT_TRANSLATE_NOOP("module", "Power") },
        { 1u << 29, QT_TRANSLATE_NOOP("module", "Module") },
        { 1u << 30, QT_TRANSLATE_NOOP("module", "Break") },
        { 1u << 31, QT_TRANSLATE_NOOP("module", "Program") },
    };
    std::vector<std::string> errors;
    // A generic lambda, so one loop walks both flag arrays despite their different lengths.
    const auto collect = [&](const auto& flags, std::uint32_t bits) {
        for (const flag& f : flags)
            if (bits & f.mask)
                errors.push_back(tr_utf8("module", f.text));
    };
    // A processor is tested on its full word; any other module on the low byte only, so higher
    // bits are ignored there.
    if (module_kind(module_modif(status_modif)) == mt::processor)
        collect(processor_flags, status);
    else
        collect(module_flags, status & 0xFF);
    if (errors.empty())
        return std::string();
    return tr_utf8("module", QT_TRANSLATE_NOOP("module", "Errors: ")) + boost::algorithm::join(errors, ", ");
}

module_modif_rows module_modifs_for_type(std::uint32_t kind)
{
    const std::vector<module_modif_record>& rows = module_modif::definitions();
    if (kind == mt::link) {
        // The link run starts at the first qx310 or qx320 row and ends just after the first qx410
        // row that follows; without such a row it runs to the end of the catalogue.
        const auto first = std::find_if(rows.begin(), rows.end(), [](const module_modif_record& r) {
            return r.value == device_code::qx310 || r.value == device_code::qx320;
        });
        auto last = std::find_if(first, rows.end(),
                                 [](const module_modif_record& r) { return r.value == device_code::qx410; });
        if (last != rows.end())
            ++last;
        return { first, last };
    }
    // Other kinds take the first contiguous run of rows of that kind; rows of that kind that come
    // later are not included.
    const auto first = std::find_if(rows.begin(), rows.end(),
                                    [kind](const module_modif_record& r) { return r.module_type == kind; });
    const auto last = std::find_if(first, rows.end(),
                                   [kind](const module_modif_record& r) { return r.module_type != kind; });
    return { first, last };
}

const std::vector<module_modif_record>& module_modif_text(const version& v)
{
    // Newer panel firmware brings nine discrete inputs on the universal and KVR panels.
    static const std::vector<module_modif_record> newer_panels = [] {
        const std::vector<module_modif_record>& rows = module_modif::definitions();
        // Drops the catalogue's last three rows and appends the three panel rows below in their
        // place.
        std::vector<module_modif_record> list(rows.begin(), rows.end() - 3);
        list.push_back(make_module_modif_record(device_code::panel_1553, mt::panel, ct::di, 9,
            QT_TRANSLATE_NOOP("module_modif", "Universal Panel module"), 9));
        list.push_back(make_module_modif_record(1585, mt::panel, ct::di, 9,
            QT_TRANSLATE_NOOP("module_modif", "KVR Panel module"), 9));
        list.push_back(make_module_modif_record(device_code::panel_1601, mt::panel, ct::di, 4,
            QT_TRANSLATE_NOOP("module_modif", "Big Panel module"), 4));
        return list;
    }();
    // Only 1553 and 1585 from letter 'E' on get the changed list; every other version gets the
    // catalogue.
    if ((v.modif == device_code::panel_1553 || v.modif == device_code::panel_1585) && v.modpo >= 'E')
        return newer_panels;
    return module_modif::definitions();
}
