// The progress and interruption interface of long device operations.
//
// A device operation reports two levels of progress through it: phases (one configuration
// object after another) and stages (the memory chunks of one object, the tries of one
// transaction, the seconds of a wait). The user's request to stop comes back out of it: the
// next call that checks it throws unit::interrupt_exception, which unwinds the operation.
#pragma once

#include <string>

class process_hook {
public:
    // A point where the operation may be interrupted and the window may repaint. True asks
    // the caller to stop; the protocols then throw protocol::terminated.
    virtual bool step() = 0;
    virtual void set_title(const std::string& text) = 0;
    // Restarts the phase counter at 0 with count phases.
    virtual void set_phase_range(int count) = 0;
    virtual void set_phase_text(const std::string& text) = 0;
    virtual void next_phase() = 0;
    // Restarts the stage counter of the current phase at 0 with count stages.
    virtual void set_stage_range(int count) = 0;
    virtual void set_stage_text(const std::string& text) = 0;
    virtual void next_stage() = 0;
    // A yes-or-no question to the user; true for yes.
    virtual bool ask(const std::string& text, const std::string& title) = 0;

protected:
    // The owner destroys the concrete object; a hook is never deleted through this interface.
    process_hook() = default;
    process_hook(const process_hook&) = default;
    process_hook& operator=(const process_hook&) = default;
    ~process_hook() = default;
};
