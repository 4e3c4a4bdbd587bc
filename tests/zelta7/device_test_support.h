// Helpers of the tests of directly reached devices: a registry of the test's own, a device
// that answers only its identification, and a hook that records phase ranges.
#pragma once

#include "comm/process_hook.h"
#include "platform/registry_store.h"
#include "support/recording_protocol.h"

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
class id_protocol : public recording_protocol {
public:
    explicit id_protocol(bytes id) : recording_protocol(std::move(id)) { only = "read_id"; }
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
