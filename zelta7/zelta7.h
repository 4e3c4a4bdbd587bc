// The configuration root: one object holds every part of one installation.
//
// The main window owns the current root; file opening loads a root from a project file;
// device reads and verification fill roots of their own. Parts are children at fixed child
// indices, so that editors and the project tree address them the same way in every build:
//
//   0 module list      1 channels       2 program         3 regulators
//   4 cyclogram        5 prog. tasks    6 tables          7 panels
//   8 network nodes    9 links         10 generated subprogram (held by the program)
//  11 processor
//
// The valves and the debugger data travel with the root (save, load, copy; the valves also
// in the comparison) but are no children; the valves still have the root as their parent, so
// that a valve finds the configuration it belongs to.
#pragma once

#include "zelta7/channels/channels.h"
#include "zelta7/debugger/debug_data.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/node_list.h"
#include "zelta7/devices/processor.h"
#include "zelta7/loaded_file_version.h"
#include "zelta7/panels/panel_list.h"
#include "zelta7/program/program.h"
#include "zelta7/process/cyclogram.h"
#include "zelta7/process/link_list.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/process/table.h"
#include "zelta7/process/valve.h"
#include "zelta7/unit.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class zelta7 : public unit {
public:
    static constexpr std::size_t children = 12;

    // A new installation: the processor module 785 alone on the bus, a cold restart due.
    zelta7();
    // The copy has no parent; its parts are linked to it.
    zelta7(const zelta7& other);
    // Takes every part of other; this root keeps its own parent and stays the parent of its
    // parts.
    zelta7& operator=(const zelta7& other);
    ~zelta7() override;

    std::size_t child_count() const override;
    // Index 12 or more: std::out_of_range "zelta7".
    const unit& child(std::size_t i) const override;
    unit& child(std::size_t i) override;
    std::string display_name() const override;
    unit* clone() const override;

    // Every part equals its counterpart in other; all parts are compared even after a
    // difference. context is the root handed to the parts' comparisons. The debugger data
    // and the flags do not count.
    bool equals(const zelta7& context, const zelta7& other) const;
    friend bool operator==(const zelta7& a, const zelta7& b) { return a.equals(a, b); }

    // A pristine default configuration, made on first use and kept for the whole run. Never
    // changed: the device copy of a verification is another object (device_copy).
    static const zelta7& default_instance();

    // The configuration that a running processor verification has read the device into;
    // null while no verification runs. The verification sets it for its duration, and each
    // part verifies itself against its counterpart there.
    static zelta7* device_copy() noexcept;
    static void set_device_copy(zelta7* copy) noexcept;

    regulator_list& regulators() noexcept { return regs; }
    const regulator_list& regulators() const noexcept { return regs; }
    prog_tasks_list& prog_tasks() noexcept { return tasks; }
    const prog_tasks_list& prog_tasks() const noexcept { return tasks; }

    // The next write into the processor ends with a cold restart rather than a hot load.
    bool cold_restart() const noexcept { return cold_restart_ != 0; }
    void set_cold_restart(bool on) noexcept { cold_restart_ = on ? 1 : 0; }

    // The build number of a project file's "distr" version text: the last '.'-separated part
    // read as a 32-bit signed decimal ("1.0.0.8835" gives 8835). A part that does not begin
    // with a number fails with std::invalid_argument "invalid stoi argument", one beyond 32
    // bits with std::out_of_range "stoi argument out of range".
    static std::uint32_t file_build(const std::string& distr);

    // Links the children and the valves to this root; owners call it after copying or moving
    // parts into place.
    void link_parts();

    // ---- parts, in the order of construction and copying -----------------------------------
    module_list modules;
    ::channels chans;
    program prog;
    regulator_list regs;
    cyclogram stages;
    prog_tasks_list tasks;
    table_list tables;
    processor cpu;
    panel_list panels;
    node_list nodes;
    link_list links;
    valve_list valves;
    // Travels with the root (save, load, copy) but never counts in the comparison.
    debug_data debug;

    // The configuration came from a project file or from a processor read.
    std::uint8_t loaded = 0;

protected:
    void do_save(s11n::storage& node) const override;
    // Loads into a copy of this root and takes the copy over only when the whole file has
    // loaded, so a file that fails leaves this configuration, the loaded file version and
    // the block history as they were.
    void do_load(const s11n::storage& node) override;
    // Device operations address the parts one by one.
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    // The whole configuration (devices/configuration_validation.cpp): the program's public names and stale
    // subprograms first, then every part, then the checks across parts.
    void do_validate(validator& store) override;

private:
    // Loads the parts in file order; the caller decides whether the result is kept.
    void load_parts(const s11n::storage& node);

    std::uint8_t cold_restart_ = 1;
};

// The share of the processor's program memory that the configuration takes, in percent: the
// program image and the stage, task and table areas against the memory of the processor's
// type and firmware (program_checks::program_memory).
double processor_memory_usage(const zelta7& root);

// The channels of the project whose root node is given, loaded from its "channels" child
// (s11n::storage::no_child when there is none); the open configuration is not touched.
std::unique_ptr<::channels> load_channels_part(const s11n::storage& node);

// The program identifiers of the project whose root node is given: its "program" child is
// loaded into a throw-away program (s11n::storage::no_child when there is none). The open
// project's list of subprogram names is left as it was.
std::vector<prog_id> load_program_part(const s11n::storage& node);
