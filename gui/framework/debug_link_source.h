// Where the editors that show debug values (the program scenes, the code editor) get their
// link: the debug session lends its own for one pass of reads. The editors open, keep and
// pulse no link of their own, so one device connection serves the whole window and a serial
// port, which opens exclusively, is never asked for twice.
#pragma once

#include <functional>

namespace comm {
class zelbus;
}

class debug_link_source {
public:
    using pass = std::function<void(comm::zelbus&)>;

    virtual ~debug_link_source();

    // Runs the pass with the session's link and answers true; answers false without running
    // it while nothing is debugged. Errors of opening the link and of the pass go to the
    // caller; a link opened only for the pass is let go on every path.
    virtual bool lend(const pass& reads) = 0;
};
