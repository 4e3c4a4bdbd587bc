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

#include <gtest/gtest.h>

#include <algorithm>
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

// Whether two project texts are equal; on a difference, the first line that differs and its
// number. gtest's own comparison of two long texts builds a line diff that needs memory
// proportional to the product of their line counts, which a whole configuration exhausts.
inline ::testing::AssertionResult same_project_text(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    const std::size_t at = static_cast<std::size_t>(
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first - actual.begin());
    const std::size_t newline = at == 0 ? std::string::npos : actual.rfind('\n', at - 1);
    const std::size_t from = newline == std::string::npos ? 0 : newline + 1;
    const auto line_of = [from](const std::string& text) {
        return from >= text.size() ? std::string("<end of text>") : text.substr(from, text.find('\n', from) - from);
    };
    return ::testing::AssertionFailure()
        << "the texts differ first on line " << 1 + std::count(actual.begin(), actual.begin() + static_cast<std::ptrdiff_t>(from), '\n')
        << " (" << actual.size() << " against " << expected.size() << " bytes)\n  actual:   " << line_of(actual)
        << "\n  expected: " << line_of(expected);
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
