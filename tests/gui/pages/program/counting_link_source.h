// The debug session's link for the editors' debug tests: the test's own link to the simulator,
// lent while the configuration is debugged as the window lends it, with the passes counted.
#pragma once

#include "comm/zelbus.h"
#include "gui/framework/debug_link_source.h"
#include "zelta7/program/block.h"
#include "zelta7/zelta7.h"

#include <cstdint>
#include <string>

class counting_source : public debug_link_source {
public:
    counting_source(zelta7& root, comm::zelbus& link) : root_(root), link_(link) {}

    bool lend(const pass& reads) override
    {
        if (root_.debug.run_state == debug_data::not_running)
            return false;
        ++lends;
        reads(link_);
        return true;
    }

    int lends = 0;

private:
    zelta7& root_;
    comm::zelbus& link_;
};

// A block of the algorithm with a name, as the image holds it.
inline block named(std::uint32_t code, const std::string& name)
{
    block b(code);
    b.name = name;
    return b;
}
