// A progress hook for tests that watch only some of the calls: every call does nothing, a
// step never asks to stop, and a question gets the answer the test sets.
#pragma once

#include "comm/process_hook.h"

#include <string>

namespace test {

class quiet_hook : public process_hook {
public:
    bool answer = false; // what ask answers

    bool step() override { return false; }
    void set_title(const std::string&) override {}
    void set_phase_range(int) override {}
    void set_phase_text(const std::string&) override {}
    void next_phase() override {}
    void set_stage_range(int) override {}
    void set_stage_text(const std::string&) override {}
    void next_stage() override {}
    bool ask(const std::string&, const std::string&) override { return answer; }
};

} // namespace test
