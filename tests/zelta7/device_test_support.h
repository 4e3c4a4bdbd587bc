// Helpers of the tests of directly reached devices: a registry of the test's own, a device
// that answers only its identification, and a hook that records phase ranges.
#pragma once

#include "comm/process_hook.h"
#include "comm/protocol.h"
#include "platform/registry_store.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cstdint>
#include <string>
#include <vector>

// Every test gets an empty registry in a folder of its own, so that the link settings of
// whoever runs the tests never reach a new processor or panel.
class registry_sandbox : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = boost::filesystem;
        std::string pattern = (fs::temp_directory_path() / "zcfg7-dev-XXXXXX").string();
        ASSERT_NE(::mkdtemp(&pattern[0]), nullptr);
        base_ = pattern;
        platform::registry_store::set_folder(base_ / "zcfg7");
    }
    void TearDown() override
    {
        platform::registry_store::set_folder({});
        boost::system::error_code ec;
        boost::filesystem::remove_all(base_, ec);
    }
    boost::filesystem::path base_;
};

// Answers read_id with a preset identification; every other exchange is a fault of the code
// under test, which moves no device memory.
class id_protocol : public protocol {
public:
    explicit id_protocol(std::vector<std::uint8_t> id) : protocol(nullptr), id(std::move(id)) {}

    std::vector<std::uint8_t> read_id() override { return id; }
    void command_d1(std::uint8_t) override { unexpected(); }
    void restart(bool) override { unexpected(); }
    void save_mod() override { unexpected(); }
    std::vector<std::uint8_t> read_module_stat() override { return unexpected(), std::vector<std::uint8_t>(); }
    void write_time(const boost::posix_time::ptime&) override { unexpected(); }
    boost::posix_time::ptime read_time() override { return unexpected(), boost::posix_time::ptime(); }
    void pulse() override { unexpected(); }
    void read_memory(std::uint32_t, void*, std::uint32_t) override { unexpected(); }
    void write_memory(std::uint32_t, const void*, std::uint32_t) override { unexpected(); }
    void clear_trends(const std::uint8_t*, std::uint32_t) override { unexpected(); }
    void command_d3() override { unexpected(); }
    void clear_arch() override { unexpected(); }
    void clear_stat(const std::uint8_t*, std::uint32_t, std::uint32_t) override { unexpected(); }

    std::vector<std::uint8_t> id;

private:
    static void unexpected() { ADD_FAILURE() << "only read_id is expected"; }
};

class phase_hook : public process_hook {
public:
    bool step() override { return false; }
    void set_title(const std::string&) override {}
    void set_phase_range(int count) override { ranges.push_back(count); }
    void set_phase_text(const std::string&) override {}
    void next_phase() override {}
    void set_stage_range(int) override {}
    void set_stage_text(const std::string&) override {}
    void next_stage() override {}
    bool ask(const std::string&, const std::string&) override { return false; }

    std::vector<int> ranges;
};
