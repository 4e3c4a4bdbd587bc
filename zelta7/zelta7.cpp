#include "zelta7/zelta7.h"

#include "common/exception.h"
#include "common/s11n.h"
#include "common/std_numbers.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/formulas/aout_formula_grammar.h"
#include "zelta7/history/block_store.h"
#include "zelta7/image/estimates.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/program/program_checks.h"
#include "zelta7/program/subprogram.h"
#include "platform/file_version_info.h"

#include <stdexcept>
#include <utility>

namespace {

// Set while a processor verification holds the device's configuration.
zelta7* device_copy_slot = nullptr;

// Every part of the root in one list, for the copy assignment and for a load taking over its
// loaded copy. From a copy that is about to go, the parts that can hand over their contents
// (the channels and the program, the bulk of a large project) are taken rather than copied.
template <class Part>
void assign_part(Part& to, const Part& from)
{
    to = from;
}

template <class Part>
void assign_part(Part& to, Part&& from)
{
    to = std::move(from);
}

void assign_part(channels& to, channels&& from)
{
    to.swap(from);
}

template <class Source>
void assign_parts(zelta7& root, Source&& other)
{
    assign_part(root.modules, std::forward<Source>(other).modules);
    assign_part(root.chans, std::forward<Source>(other).chans);
    assign_part(root.prog, std::forward<Source>(other).prog);
    assign_part(root.regs, std::forward<Source>(other).regs);
    assign_part(root.stages, std::forward<Source>(other).stages);
    assign_part(root.tasks, std::forward<Source>(other).tasks);
    assign_part(root.tables, std::forward<Source>(other).tables);
    assign_part(root.cpu, std::forward<Source>(other).cpu);
    assign_part(root.panels, std::forward<Source>(other).panels);
    assign_part(root.nodes, std::forward<Source>(other).nodes);
    assign_part(root.links, std::forward<Source>(other).links);
    assign_part(root.valves, std::forward<Source>(other).valves);
    assign_part(root.debug, std::forward<Source>(other).debug);
    root.set_cold_restart(other.cold_restart());
    root.loaded = other.loaded;
    root.link_parts();
}

} // namespace

// ---- construction ---------------------------------------------------------------------------

zelta7::zelta7()
{
    link_parts();
}

void zelta7::link_parts()
{
    link_children();
    adopt(valves);
}

zelta7::zelta7(const zelta7& other)
    : unit(other),
      modules(other.modules),
      chans(other.chans),
      prog(other.prog),
      regs(other.regs),
      stages(other.stages),
      tasks(other.tasks),
      tables(other.tables),
      cpu(other.cpu),
      panels(other.panels),
      nodes(other.nodes),
      links(other.links),
      valves(other.valves),
      debug(other.debug),
      loaded(other.loaded),
      cold_restart_(other.cold_restart_)
{
    link_parts();
}

zelta7& zelta7::operator=(const zelta7& other)
{
    if (this == &other)
        return *this;
    unit::operator=(other);
    assign_parts(*this, other);
    return *this;
}

zelta7::~zelta7() = default;

// ---- tree -----------------------------------------------------------------------------------

std::size_t zelta7::child_count() const
{
    return children;
}

const unit& zelta7::child(std::size_t i) const
{
    return const_cast<zelta7*>(this)->child(i);
}

unit& zelta7::child(std::size_t i)
{
    switch (i) {
    case 0: return modules;
    case 1: return chans;
    case 2: return prog;
    case 3: return regs;
    case 4: return stages;
    case 5: return tasks;
    case 6: return tables;
    case 7: return panels;
    case 8: return nodes;
    case 9: return links;
    case 10: return prog.generated();
    case 11: return cpu;
    default:
        THROW_LOGGED(std::out_of_range("zelta7"));
    }
}

std::string zelta7::display_name() const
{
    return tr_utf8("zelta7", "ZELTA-7");
}

unit* zelta7::clone() const
{
    return new zelta7(*this);
}

// ---- comparison -----------------------------------------------------------------------------

bool zelta7::equals(const zelta7& context, const zelta7& other) const
{
    (void)context; // the panels compare against the other root's panels directly
    bool ok = modules.equals(other.modules);
    ok = chans.compare(other.chans) && ok;
    ok = program::prog_ids_equal(prog.ids, other.prog.ids) && ok;
    ok = prog.program::items_type::verify(nullptr, other.prog, &prog) && ok;
    // The generated subprograms as each configuration generates them now: the ones held by
    // the programs are as old as their last save, write or check, so that a configuration
    // just saved would differ from the same configuration just loaded.
    subprogram generated(true);
    subprogram other_generated(true);
    program::generate_blocks(*this, generated);
    program::generate_blocks(other, other_generated);
    ok = generated.compare(nullptr, other_generated, &prog.generated()) && ok;
    ok = regs.regulator_list::items_type::verify(nullptr, other.regs, &regs) && ok;
    ok = stages.cyclogram::items_type::verify(nullptr, other.stages, &stages) && ok;
    ok = tasks.prog_tasks_list::items_type::verify(nullptr, other.tasks, &tasks) && ok;
    ok = tables.table_list::items_type::verify(nullptr, other.tables, &tables) && ok;
    ok = cpu.compare(nullptr, other.cpu) && ok;
    ok = panels.compare(nullptr, other.panels) && ok;
    ok = nodes.node_list::items_type::verify(nullptr, other.nodes, &nodes) && ok;
    ok = links.link_list::items_type::verify(nullptr, other.links, &links) && ok;
    ok = valves.valve_list::items_type::verify(nullptr, other.valves, &valves) && ok;
    return ok;
}

const zelta7& zelta7::default_instance()
{
    static const zelta7 instance;
    return instance;
}

zelta7* zelta7::device_copy() noexcept
{
    return device_copy_slot;
}

void zelta7::set_device_copy(zelta7* copy) noexcept
{
    device_copy_slot = copy;
}

// ---- project file ---------------------------------------------------------------------------

std::uint32_t zelta7::file_build(const std::string& distr)
{
    std::string text = distr;
    // Splitting at each '.' yields no empty part after a final '.'.
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    const std::size_t dot = text.rfind('.');
    const std::string last = dot == std::string::npos ? text : text.substr(dot + 1);
    return static_cast<std::uint32_t>(win_stoi(last));
}

void zelta7::do_save(s11n::storage& node) const
{
    node.name() = "zelta7";
    node.put("distr", file_version_info().version_text(), true);
    modules.save(node.add_child("modules"));
    chans.save(node.add_child("channels"));
    prog.save(node.add_child("program"));
    regs.save(node.add_child("regulators"));
    stages.save(node.add_child("cyclogram"));
    tasks.save(node.add_child("prog_tasks"));
    tables.save(node.add_child("tables"));
    cpu.save(node.add_child("processor"));
    panels.save(node.add_child("panels"));
    nodes.save(node.add_child("nodes"));
    links.save(node.add_child("links"));
    valves.save(node.add_child("valves"));
    debug.save(node.add_child("debugger"));
    block_store::instance().save(node.add_child("history"));
}

void zelta7::load_parts(const s11n::storage& node)
{
    if (node.name() != "zelta7")
        THROW_LOGGED(exception(tr_format("zelta7", "Invalid config format: %s", node.name())));

    s11n::storage::const_iterator it;
    if (node.find("modules", false, it))
        modules.load(*it);
    if (node.find("channels", false, it))
        chans.load(*it);
    if (node.find("tables", false, it))
        tables.load(*it);
    if (node.find("regulators", false, it))
        regs.load(*it);
    if (node.find("cyclogram", false, it))
        stages.load(*it);
    if (node.find("prog_tasks", false, it))
        tasks.load(*it);
    if (node.find("processor", false, it))
        cpu.load(*it);
    if (node.find("panels", false, it))
        panels.load(*it);
    if (node.find("nodes", false, it))
        nodes.load(*it);
    if (node.find("links", false, it))
        links.load(*it);
    if (node.find("valves", false, it))
        valves.load(*it);
    // Before the program: converting an old file's program rewrites the break-point hashes.
    if (node.find("debugger", false, it))
        debug.load(*it);

    // The program's load must not add to the declarations of the program it replaces.
    prog.names.clear();

    // The program's loaders read the file's build to choose the paths of older files.
    std::string distr;
    if (node.get("distr", distr) && !distr.empty())
        loaded_file_version = file_build(distr);
    else
        loaded_file_version = 0;

    if (node.find("program", false, it))
        prog.load(*it);

    loaded = 1;

    // Every formula in use is compiled once, so that its block count is that of the file's
    // text; the blocks themselves are derived again whenever they are needed.
    // One compiler serves them all: its name tables come from the program, loaded above.
    aout_formula_compiler compiler(&prog);
    chans.analog_outputs().for_each_channel([&compiler](const analog_output& out) {
        if (out.enabled && !out.formula.is_empty()) {
            const aout_formula& f = out.formula;
            subprogram discarded(true);
            compiler.compile(discarded, aout_formula::rewrite_for_compilation(f.text, f.inline_mode), f.inline_mode);
            f.block_count = static_cast<std::uint32_t>(discarded.size());
        }
    });

    // Output groups that modules serve drive their disabled outputs physically.
    modules.bind_groups(chans);
}

void zelta7::do_load(const s11n::storage& node)
{
    const std::uint32_t previous_version = loaded_file_version;
    const std::vector<std::string> previous_names = subprogram_names();
    try {
        // A copy, so that keys the file lacks keep this configuration's values.
        zelta7 fresh(*this);
        fresh.load_parts(node);
        // The block history is built aside and goes into the store only when the whole file
        // has loaded: from "history" at the root or, in files of older builds, from
        // "history" inside "program", which such a file must have.
        auto history = std::make_unique<history_data>();
        bool own_program = false;
        s11n::storage::const_iterator it;
        if (node.find("history", false, it)) {
            history->program_ref = &fresh.prog;
            own_program = history->load(*it);
        } else {
            const s11n::storage& program_node = node.get_child("program");
            if (program_node.find("history", false, it))
                own_program = history->load(*it);
        }
        if (!own_program)
            history->program = fresh.prog;
        // The loaded parts are taken over rather than copied: a second whole configuration
        // would double the memory a large project needs while it opens.
        assign_parts(*this, std::move(fresh));
        history->program_ref = &prog;
        block_store::replace(std::move(*history));
        // The records of a device image unpacked before belong to another configuration.
        packed_blocks().clear();
    } catch (...) {
        loaded_file_version = previous_version;
        subprogram_names() = previous_names;
        throw;
    }
}

// ---- device and validation ------------------------------------------------------------------

void zelta7::do_write(protocol&) {}
void zelta7::do_read(protocol&) {}
void zelta7::do_verify(validator&, protocol&) {}

// do_validate: devices/configuration_validation.cpp

double processor_memory_usage(const zelta7& root)
{
    const double used = double(program_image_size(root.prog)) + root.stages.image_size() + root.tasks.image_size()
        + root.tables.image_size();
    return used * 100.0 / program_checks::program_memory(root.cpu.ver);
}

std::unique_ptr<::channels> load_channels_part(const s11n::storage& node)
{
    const s11n::storage& part = node.get_child("channels");
    auto loaded = std::make_unique<::channels>();
    loaded->load(part);
    return loaded;
}

std::vector<prog_id> load_program_part(const s11n::storage& node)
{
    const s11n::storage& part = node.get_child("program");
    const std::vector<std::string> names = subprogram_names();
    try {
        program temporary;
        temporary.load(part);
        subprogram_names() = names;
        return temporary.ids;
    } catch (...) {
        subprogram_names() = names;
        throw;
    }
}
