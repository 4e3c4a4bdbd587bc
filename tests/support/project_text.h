// A root's project file as text and back, for tests that compare what saves give, with a
// fixture that keeps the process-wide state a project load changes.
#pragma once

#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/loaded_file_version.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include "support/temp_registry.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace test {

inline std::string project_text(const zelta7& root)
{
    s11n::storage tree;
    root.save(tree);
    std::ostringstream out;
    s11n::xml::write(out, tree);
    return out.str();
}

inline void load_project_text(zelta7& root, const std::string& text)
{
    std::istringstream in(text);
    s11n::storage tree;
    s11n::xml::read(in, tree);
    root.load(tree);
}

// A load sets the file's version, the list of subprogram captions and the unpacked records:
// each test gets them back as they were.
class project_file_test : public temp_registry {
protected:
    void SetUp() override
    {
        temp_registry::SetUp();
        saved_version_ = loaded_file_version;
        saved_names_ = subprogram_names();
    }
    void TearDown() override
    {
        loaded_file_version = saved_version_;
        subprogram_names() = saved_names_;
        packed_blocks().clear();
        temp_registry::TearDown();
    }

private:
    std::uint32_t saved_version_ = 0;
    std::vector<std::string> saved_names_;
};

} // namespace test
