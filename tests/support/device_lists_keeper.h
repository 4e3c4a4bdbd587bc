// Device reads and writes change process-wide lists beyond the configuration they work on:
// the subprogram names and the block store. A test that runs them keeps one of these so the
// next test starts from the lists as they were.
#pragma once

#include "zelta7/history/block_store.h"
#include "zelta7/program/program_records.h"

#include <string>
#include <vector>

namespace test {

class device_lists_keeper {
public:
    device_lists_keeper() : names_(subprogram_names()) {}
    ~device_lists_keeper() { subprogram_names() = names_; }
    device_lists_keeper(const device_lists_keeper&) = delete;
    device_lists_keeper& operator=(const device_lists_keeper&) = delete;

private:
    std::vector<std::string> names_;
    block_store_restore store_;
};

} // namespace test
