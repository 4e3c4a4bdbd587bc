// Getting a configuration ready for reading a processor's device image into it (from a
// device or from a device image file).
//
// The image fills the channels, regulators, stages, program, nodes, tables and programmed
// tasks, but holds none of the texts the user wrote for them and none of the panel-side
// settings; those are carried over by position into default lists before the read, and the
// subprogram descriptions, which the program's read replaces wholesale, are given back by
// position after it.
#pragma once

#include "common/exception.h"

#include <string>
#include <vector>

class program;
class zelta7;

// Resets the seven lists the processor's image fills (channels, regulators, stages, program,
// nodes, tables, programmed tasks, in this order) to their defaults, each keeping its
// length and, position by position, what the image does not carry: descriptions and
// captions (an empty caption becomes the default one), panel settings, the channels' panel
// records, the regulators' panel and hot-load settings, the program identifiers, the nodes'
// configuration files. Modules, panels, links, valves, the processor and the debugger data
// are not touched.
void rebuild_lists(zelta7& root);

// Holds the descriptions of a live program's subprograms and gives them back by position
// when it goes: subprogram i gets description i, for every i that both the kept list and the
// program (as it is then) reach. The program must outlive the keeper.
class description_keeper {
public:
    explicit description_keeper(program& live);
    description_keeper(const description_keeper&) = delete;
    description_keeper& operator=(const description_keeper&) = delete;
    ~description_keeper();

    const std::vector<std::string>& descriptions() const { return descriptions_; }

private:
    program* live_;
    std::vector<std::string> descriptions_;
};

// A panel's image was to be read into a configuration whose processor is not known yet
// (neither loaded from a project file nor read): "Processor must be extracted first".
class panel_error : public exception {
public:
    panel_error();
    panel_error(const panel_error&) = default;
    ~panel_error() noexcept override;
};
