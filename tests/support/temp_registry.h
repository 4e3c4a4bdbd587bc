// A fixture whose tests each get an empty registry in a temporary folder of their own, so
// that the settings of whoever runs the tests never reach them and no test sees another's.
#pragma once

#include "platform/registry_store.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cstdlib>
#include <string>

namespace test {

class temp_registry : public ::testing::Test {
protected:
    // The registry lives in folder below the temporary one.
    explicit temp_registry(boost::filesystem::path folder = "zcfg7") : folder_(std::move(folder)) {}

    void SetUp() override
    {
        std::string pattern = (boost::filesystem::temp_directory_path() / "zcfg7-reg-XXXXXX").string();
        ASSERT_NE(::mkdtemp(&pattern[0]), nullptr);
        base_ = pattern;
        platform::registry_store::set_folder(base_ / folder_);
    }
    void TearDown() override
    {
        platform::registry_store::set_folder({});
        boost::system::error_code ec;
        boost::filesystem::remove_all(base_, ec);
    }

    boost::filesystem::path base_; // the temporary folder

private:
    boost::filesystem::path folder_;
};

} // namespace test
