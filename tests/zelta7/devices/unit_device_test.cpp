// Device operations of units: phases reported to the process hook, errors and interrupts.
#include "zelta7/unit.h"

#include "comm/process_hook.h"
#include "comm/protocol.h"
#include "common/s11n.h"
#include "common/validator.h"
#include "support/recording_protocol.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Records the progress calls, and interrupts at the call named in interrupt_at as the
// progress dialog does when the user has pressed Interrupt.
class recording_hook : public process_hook {
public:
    std::vector<std::string> calls;
    std::string interrupt_at;

    bool step() override { return note("step"), false; }
    void set_title(const std::string& t) override { note("title " + t); }
    void set_phase_range(int n) override { note("phase_range " + std::to_string(n)); }
    void set_phase_text(const std::string& t) override { note("phase " + t); }
    void next_phase() override { note("next_phase"); }
    void set_stage_range(int n) override { note("stage_range " + std::to_string(n)); }
    void set_stage_text(const std::string& t) override { note("stage " + t); }
    void next_stage() override { note("next_stage"); }
    bool ask(const std::string&, const std::string&) override { return true; }

private:
    void note(const std::string& call)
    {
        calls.push_back(call);
        if (!interrupt_at.empty() && call.rfind(interrupt_at, 0) == 0)
            throw unit::interrupt_exception("Iterrupt operation");
    }
};

// A protocol without a device: memory reads give zeros, writes are only recorded.
struct null_protocol : recording_protocol {
    null_protocol() { keep_writes = false; }
};

// A device object whose records are one memory write or read; its own work can be made to
// fail in any of the ways a device operation fails.
class device_leaf : public leaf_unit {
public:
    explicit device_leaf(std::string name) : name_(std::move(name)) {}
    std::string display_name() const override { return name_; }
    unit* clone() const override { return new device_leaf(*this); }

    std::function<void(protocol&)> fail;

protected:
    void do_save(s11n::storage&) const override {}
    void do_load(const s11n::storage&) override {}
    void do_write(protocol& p) override { work(p); }
    void do_read(protocol& p) override { work(p); }
    // The device holds zeros: a non-zero expected value is a difference.
    void do_verify(validator& report, protocol& p) override
    {
        work(p);
        std::uint8_t on_device = 0xFF;
        p.read_memory(0, &on_device, 1);
        report.add(on_device == expected, "Value", this);
    }
    void do_validate(validator&) override {}

public:
    std::uint8_t expected = 0;

private:
    void work(protocol& p)
    {
        std::uint8_t record[4] = {1, 2, 3, 4};
        p.write_memory(0, record, sizeof record);
        if (fail)
            fail(p);
    }
    std::string name_;
};

// A device with two parts, each written as a phase of its own.
class device : public unit {
public:
    device() : parts{device_leaf("Module 1"), device_leaf("Module 2")} { link_children(); }
    std::size_t child_count() const override { return parts.size(); }
    const unit& child(std::size_t i) const override { return parts[i]; }
    unit& child(std::size_t i) override { return parts[i]; }
    std::string display_name() const override { return "Processor"; }
    unit* clone() const override { return new device(*this); }

    std::array<device_leaf, 2> parts;

protected:
    void do_save(s11n::storage&) const override {}
    void do_load(const s11n::storage&) override {}
    void do_write(protocol& p) override
    {
        for (device_leaf& d : parts)
            d.write(p);
    }
    void do_read(protocol& p) override
    {
        for (device_leaf& d : parts)
            d.read(p);
    }
    void do_verify(validator& v, protocol& p) override
    {
        for (device_leaf& d : parts)
            d.verify(v, p);
    }
    void do_validate(validator&) override {}
};

enum class op { write, read };

void run(device& d, op o, protocol& p)
{
    if (o == op::write)
        d.write(p);
    else
        d.read(p);
}

const char* phase_word(op o)
{
    return o == op::write ? "Writing" : "Reading";
}

const char* error_word(op o)
{
    return o == op::write ? "write" : "read";
}

} // namespace

TEST(unit_device, phases_of_nested_objects)
{
    for (const op o : {op::write, op::read}) {
        device d;
        null_protocol p;
        recording_hook h;
        p.hook = &h;
        run(d, o, p);
        const std::string w = phase_word(o);
        const std::vector<std::string> expected = {
            "phase " + w + " - Processor", "phase " + w + " - Module 1", "next_phase",
            "phase " + w + " - Module 2",  "next_phase",                 "next_phase",
        };
        EXPECT_EQ(h.calls, expected);
        EXPECT_EQ(p.writes.size(), 2u);
    }
}

TEST(unit_device, no_hook_no_progress)
{
    device d;
    null_protocol p;
    d.write(p);
    d.read(p);
    EXPECT_EQ(p.writes.size(), 4u);
}

// The hook may come and go during an operation: each wrapper looks at it again.
TEST(unit_device, hook_taken_when_needed)
{
    device d;
    null_protocol p;
    recording_hook h;
    d.parts[0].fail = [&](protocol& pr) { pr.hook = &h; };
    d.write(p);
    const std::vector<std::string> expected = {"next_phase", "phase Writing - Module 2", "next_phase",
                                               "next_phase"};
    EXPECT_EQ(h.calls, expected);
}

TEST(unit_device, protocol_error_names_the_innermost_object)
{
    for (const op o : {op::write, op::read}) {
        device d;
        null_protocol p;
        recording_hook h;
        p.hook = &h;
        d.parts[1].fail = [](protocol&) { THROW_LOGGED(protocol::receive_error()); };
        try {
            run(d, o, p);
            ADD_FAILURE();
        } catch (const exception& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("Module 2: ") + error_word(o) + " error. Receive error");
            const bool right_class = o == op::write
                                         ? dynamic_cast<const unit::write_error*>(&e) != nullptr
                                         : dynamic_cast<const unit::read_error*>(&e) != nullptr;
            EXPECT_TRUE(right_class);
        }
        // The failing part's phase and its parent's are not advanced.
        const std::string w = phase_word(o);
        const std::vector<std::string> expected = {
            "phase " + w + " - Processor", "phase " + w + " - Module 1", "next_phase",
            "phase " + w + " - Module 2"};
        EXPECT_EQ(h.calls, expected);
    }
}

// A standard error from the system or a library keeps its (UTF-8) text readable.
TEST(unit_device, standard_error_text_readable)
{
    device d;
    null_protocol p;
    const std::string text = "\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0 port";
    d.parts[0].fail = [&](protocol&) { throw std::system_error(std::error_code(), text); };
    try {
        d.read(p);
        FAIL();
    } catch (const unit::read_error& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.rfind("Module 1: read error. " + text, 0), 0u) << what;
    }
}

// An interrupt ends the operation as itself, wherever it is raised, and no phase after it
// is advanced.
TEST(unit_device, interrupt_passes_unchanged)
{
    struct row {
        const char* at;           // the hook call that interrupts, or "" for the object itself
        std::size_t calls;        // hook calls made, the interrupting one included
        std::size_t writes;       // records written before the interrupt
    };
    const row rows[] = {
        {"phase Writing - Processor", 1, 0},
        {"phase Writing - Module 2", 4, 1},
        {"next_phase", 3, 1},
        {"", 2, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.at);
        device d;
        null_protocol p;
        recording_hook h;
        h.interrupt_at = r.at;
        p.hook = &h;
        if (!*r.at)
            d.parts[0].fail = [](protocol&) { throw unit::interrupt_exception("Iterrupt operation"); };
        try {
            d.write(p);
            ADD_FAILURE();
        } catch (const unit::write_error& e) {
            ADD_FAILURE() << e.what();
        } catch (const unit::interrupt_exception& e) {
            EXPECT_STREQ(e.what(), "Iterrupt operation");
        }
        ASSERT_EQ(h.calls.size(), r.calls);
        if (*r.at) {
            EXPECT_EQ(h.calls.back().rfind(r.at, 0), 0u) << "went on after the interrupt";
        }
        EXPECT_EQ(p.writes.size(), r.writes);
    }
}

TEST(unit_device, terminated_passes_untouched)
{
    device d;
    null_protocol p;
    d.parts[1].fail = [](protocol&) { throw protocol::terminated(); };
    EXPECT_THROW(d.write(p), protocol::terminated);
    EXPECT_THROW(d.read(p), protocol::terminated);
}

TEST(unit_device, verify_records_differences_and_wraps_errors)
{
    device d;
    null_protocol p;
    recording_hook h;
    p.hook = &h;
    validator report;
    d.parts[1].expected = 5;
    d.verify(report, p);
    const std::vector<std::string> expected = {
        "phase Verifying - Processor", "phase Verifying - Module 1", "next_phase",
        "phase Verifying - Module 2",  "next_phase",                  "next_phase"};
    EXPECT_EQ(h.calls, expected);
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report.messages[0].object, &d.parts[1]);
    EXPECT_EQ(report.messages[0].text, "Value");

    d.parts[0].fail = [](protocol&) { THROW_LOGGED(protocol::bad_cmd_crc()); };
    try {
        d.verify(report, p);
        FAIL();
    } catch (const unit::verify_error& e) {
        EXPECT_STREQ(e.what(), "Module 1: verify error. Bad command CRC");
    }
    // An error that is not of the operation's own kind is wrapped once, by the object
    // that sees it first.
    d.parts[0].fail = [&](protocol&) { d.parts[1].read(p); };
    d.parts[1].fail = [](protocol&) { THROW_LOGGED(protocol::send_error()); };
    try {
        d.verify(report, p);
        FAIL();
    } catch (const unit::verify_error& e) {
        EXPECT_STREQ(e.what(), "Module 1: verify error. Module 2: read error. Send error");
    }
}

// Read and verify end with the interrupt itself too, whether it comes from the phase text or
// from the object's own work, and leave the interrupted phase open.
TEST(unit_device, interrupt_of_read_and_verify_passes_unchanged)
{
    struct row {
        const char* word;   // the phase word of the operation
        bool in_phase_text; // interrupted by the hook, else by the object
    };
    const row rows[] = {
        {"Reading", true}, {"Reading", false}, {"Verifying", true}, {"Verifying", false}};
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.word) + (r.in_phase_text ? " in the phase text" : " in the object"));
        device d;
        null_protocol p;
        recording_hook h;
        p.hook = &h;
        validator report;
        if (r.in_phase_text)
            h.interrupt_at = std::string("phase ") + r.word + " - Module 2";
        else
            d.parts[1].fail = [](protocol&) { throw unit::interrupt_exception("Iterrupt operation"); };
        try {
            if (*r.word == 'R')
                d.read(p);
            else
                d.verify(report, p);
            ADD_FAILURE();
        } catch (const unit::interrupt_exception& e) {
            EXPECT_STREQ(e.what(), "Iterrupt operation");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        const std::string w = r.word;
        const std::vector<std::string> expected = {
            "phase " + w + " - Processor", "phase " + w + " - Module 1", "next_phase",
            "phase " + w + " - Module 2"};
        EXPECT_EQ(h.calls, expected);
        EXPECT_TRUE(report.empty());
    }
}
