// A fixture whose tests each get an empty registry in a temporary folder of their own, so
// that the settings of whoever runs the tests never reach them and no test sees another's.
#pragma once

#include "platform/registry_store.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <utility>

namespace test {

class temp_registry : public ::testing::Test {
protected:
    // The registry lives in folder below the temporary one.
    explicit temp_registry(boost::filesystem::path folder = "zcfg7") : folder_(std::move(folder)) {}

    void SetUp() override { platform::registry_store::set_folder(base_ / folder_); }
    void TearDown() override { platform::registry_store::set_folder({}); }

private:
    temp_dir temp_ {"zcfg7-reg"};
    boost::filesystem::path folder_;

protected:
    const boost::filesystem::path& base_ = temp_.path(); // the temporary folder
};

} // namespace test
