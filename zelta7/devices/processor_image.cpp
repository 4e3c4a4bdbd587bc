// The processor's device write, read and verification: the sequences that carry the whole
// configuration into the controller, back, and compare it with the device.
#include "zelta7/devices/processor_image.h"

#include "comm/process_hook.h"
#include "comm/protocol.h"
#include "common/validator.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/devices/memory_map.h"
#include "zelta7/devices/module_config.h"
#include "zelta7/devices/net_settings_block.h"
#include "zelta7/devices/processor.h"
#include "zelta7/image/program_header.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/panels/panel.h"
#include "zelta7/text/program_text_writer.h"
#include "zelta7/zelta7.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The hot-write limit of every area and of their sum: the first layout's program memory,
// for the 801 too.
constexpr std::uint32_t hot_write_limit = 180000;

// The configuration a device operation of cpu serves: the protocol's, else cpu's own.
zelta7* config_of(protocol& p, processor& cpu)
{
    return p.root != nullptr ? p.root : cpu.root();
}

// The link list is in the device image from firmware letter 'E' on.
bool has_links(const version& v)
{
    return v.modpo >= 'E';
}

// Empties program::header on every way out of a processor write.
class header_reset {
public:
    explicit header_reset(program* prog) : prog_(prog) {}
    header_reset(const header_reset&) = delete;
    header_reset& operator=(const header_reset&) = delete;
    ~header_reset()
    {
        if (prog_ != nullptr)
            prog_->header.reset();
    }

private:
    program* prog_;
};

// Puts back what a verification changes outside the configuration, however it ends.
class verification_state {
public:
    explicit verification_state(protocol& p)
        : p_(p), root_(p.root), packed_(packed_blocks()), names_(subprogram_names())
    {
    }
    verification_state(const verification_state&) = delete;
    verification_state& operator=(const verification_state&) = delete;
    ~verification_state()
    {
        p_.root = root_;
        packed_blocks() = std::move(packed_);
        subprogram_names() = std::move(names_);
        zelta7::set_device_copy(nullptr);
    }

private:
    protocol& p_;
    zelta7* root_;
    std::vector<packed_block> packed_;
    std::vector<std::string> names_;
};

void write_settings(protocol& p, const processor& cpu)
{
    if (net_settings_block_size(cpu) == 0)
        return;
    std::vector<std::uint8_t> block;
    pack_net_settings(cpu, block);
    p.write_memory(image_area_base(image_area::settings, cpu.type_code()), block.data(),
                   static_cast<std::uint32_t>(block.size()));
}

void read_settings(protocol& p, processor& cpu)
{
    const std::uint32_t size = net_settings_block_size(cpu);
    if (size == 0)
        return;
    std::vector<std::uint8_t> block(size);
    p.read_memory(image_area_base(image_area::settings, cpu.type_code()), block.data(), size);
    unpack_net_settings(cpu, block);
}

// What the device image does not hold comes into the device copy from the configuration, so
// that only what the device holds can differ.
void carry_over(const zelta7& config, zelta7& copy)
{
    for (std::uint32_t flat = 0; flat < cnumber::regulator_base; ++flat) {
        const cnumber ref = cnumber::from_flat_index(flat);
        const channel* from = config.chans.find_channel(ref);
        channel* to = copy.chans.find_channel(ref);
        if (from == nullptr || to == nullptr)
            continue;
        to->psettings = from->psettings;
        // A discrete input's limit keeps the device's flag and code; its text is the
        // configuration's.
        const auto* di_from = dynamic_cast<const discrete_input*>(from);
        auto* di_to = dynamic_cast<discrete_input*>(to);
        if (di_from != nullptr && di_to != nullptr)
            di_to->limit.value = di_from->limit.value;
    }

    copy.regs.resize(config.regs.size());
    for (std::size_t i = 0; i < config.regs.size(); ++i) {
        const regulator& from = config.regs.at(i);
        regulator& to = copy.regs.at(i);
        // How the panels show it: panel_enabled, trend_dsc, prec, the task restriction,
        // task_chans and valve_view.
        to.panel = from.panel;
    }

    copy.stages.resize(config.stages.size());
    for (std::size_t i = 0; i < config.stages.size(); ++i) {
        copy.stages.at(i).psettings = config.stages.at(i).psettings;
        copy.stages.at(i).copy = config.stages.at(i).copy;
    }
    copy.link_children();
}

// Program texts as the editor shows them: each subprogram read back gets the text of its
// blocks and is parsed again; the device's identifiers stay when the parse gives the same
// number of blocks.
void reparse_subprograms(program& prog)
{
    for (subprogram& s : prog) {
        std::vector<std::uint16_t> ids;
        ids.reserve(s.size());
        for (const block& b : s)
            ids.push_back(b.id());
        const std::string text = subprogram_text(s, "\n");
        s.set_text(text, true, true);
        if (s.size() == ids.size())
            for (std::size_t i = 0; i < ids.size(); ++i)
                s.at(i).set_id(ids[i]);
    }
}

} // namespace

void prepare_hot_write(protocol& p, zelta7& root)
{
    if (root.cold_restart())
        return;
    program_header header;
    header.read(p);
    const std::uint32_t tables = header.tables_size();
    const std::uint32_t code = header.program_size();
    const std::uint32_t stages = header.cyclogram_size();
    const std::uint32_t tasks = header.tasks_size();
    std::uint32_t wrapped = 0;
    for (std::size_t i = 0; i < 8; ++i)
        wrapped += header.word(i);
    const std::uint64_t sum = std::uint64_t(tables) + code + stages + tasks;
    const bool plausible = tables <= hot_write_limit && code <= hot_write_limit && stages <= hot_write_limit
        && tasks <= hot_write_limit && sum <= hot_write_limit && wrapped != 0;
    if (!plausible) {
        program_header::bytes bytes = header.to_bytes();
        std::fill(bytes.begin(), bytes.begin() + 20, std::uint8_t(0));
        bytes[16] = 1;
        program_header fresh(header.processor_type());
        fresh.from_bytes(bytes);
        fresh.write(p);
    }
    table_list device;
    device.read(p);
    root.prog.device_tables = device;
}

void processor::do_write(protocol& p)
{
    zelta7* config = config_of(p, *this);
    header_reset reset(config != nullptr ? &config->prog : nullptr);

    // The identity first: a device of another type or firmware gets nothing, not even the
    // fresh program header of the hot-write preparation. Announces the phase range too.
    module_unit::do_write(p);

    if (config != nullptr) {
        prepare_hot_write(p, *config);
        auto header = std::make_shared<program_header>();
        header->read(p);
        config->prog.header = header;
    }

    p.command_d1(1);
    write_settings(p, *this);
    if (config != nullptr) {
        config->modules.write(p);
        config->chans.write(p);
        config->prog.write(p);
        config->stages.write(p);
        config->tasks.write(p);
        config->tables.write(p);
        config->regs.write(p);
        config->nodes.write(p);
        if (has_links(ver))
            config->links.write(p);
        config->prog.header->write(p);
    }
    p.command_d1(0);
}

void processor::do_read(protocol& p)
{
    update_version(p);
    if (process_hook* hook = p.hook)
        hook->set_phase_range(phase_count(p));
    update_version(p);
    read_settings(p, *this);

    zelta7* config = config_of(p, *this);
    if (config == nullptr)
        return;
    config->modules.read(p);
    if (has_links(ver))
        config->links.read(p);
    config->chans.read(p);
    config->regs.read(p);
    config->tasks.read(p);
    config->tables.read(p);
    config->valves = valve_list();
    config->valves.link_children();
    config->stages.read(p);
    config->nodes.read(p);
    config->prog.read(p);
    reparse_subprograms(config->prog);
    config->loaded = 1;
}

void processor::do_verify(validator& report, protocol& p)
{
    module_unit::do_verify(report, p);
    zelta7* config = config_of(p, *this);
    if (config == nullptr)
        return;
    config->modules.sort_by_address();

    verification_state restore(p);
    auto copy = std::make_unique<zelta7>();
    copy->cpu.ver = ver;
    carry_over(*config, *copy);
    zelta7::set_device_copy(copy.get());

    p.root = copy.get();
    copy->cpu.read(p);
    p.root = config;
    // The settings block holds no net address for LAN 2 and the virtual interfaces, which a
    // read takes from the first LAN: the configuration's stand, or a correct write of an 801
    // whose LAN 2 addresses differ from the first LAN's would verify with differences.
    copy->cpu.lan2_net_master.addr = lan2_net_master.addr;
    copy->cpu.lan2_net_reserv.addr = lan2_net_reserv.addr;
    copy->cpu.vlan1.addr = vlan1.addr;
    copy->cpu.vlan2.addr = vlan2.addr;

    compare(&report, copy->cpu);
    config->modules.verify(report, p);
    config->chans.verify(report, p);
    config->prog.verify(report, p);
    config->tasks.verify(report, p);
    config->tables.verify(report, p);
    config->regs.verify(report, p);
    config->stages.verify(report, p);
    config->nodes.verify(report, p);
    if (has_links(ver))
        config->links.verify(report, p);
}

std::uint32_t device_password_size(const protocol& p)
{
    return device_password_length(version(module_modif(config_processor_type(p.root))));
}

std::uint32_t device_password_address(const protocol& p)
{
    return image_area_base(image_area::password, config_processor_type(p.root));
}

void write_device_password(protocol& p, const device_password& password)
{
    // The device must be the configuration's processor before any byte of the password
    // leaves; the check reads the identification only.
    const zelta7* config = p.root;
    const version expected = config != nullptr ? config->cpu.ver : version(module_modif(config_processor_type(nullptr)));
    expected.check_ver(p, true);

    const std::uint32_t n = device_password_size(p);
    std::vector<std::uint8_t> bytes(password.begin(), password.begin() + n);
    p.command_d1(1);
    p.write_memory(device_password_address(p), bytes.data(), n);
    p.command_d1(0);
    p.restart(true);
}

device_password read_device_password(protocol& p)
{
    const std::uint32_t n = device_password_size(p);
    device_password field {};
    p.read_memory(device_password_address(p), field.data(), n);
    return field;
}
