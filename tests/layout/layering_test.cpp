// The folders show who may depend on whom: this test reads every include of the model's
// sources and fails on one that reaches upwards, so a shortcut never lands unnoticed.
#include "support/build_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct include_line {
    std::string file; // relative to the source root
    int line = 0;
    std::string target;
};

std::vector<include_line> includes_below(const fs::path& root, const std::string& folder)
{
    std::vector<include_line> found;
    const fs::path dir = root / folder;
    if (!fs::exists(dir))
        return found;
    static const std::regex include_rx(R"re(^\s*#\s*include\s*"([^"]+)")re");
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
            continue;
        std::ifstream in(entry.path());
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            std::smatch m;
            if (std::regex_search(text, m, include_rx))
                found.push_back({fs::relative(entry.path(), root).generic_string(), n, m[1]});
        }
    }
    return found;
}

bool starts_with(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The top folder of an include written from the source root; empty for a local one.
std::string top_folder(const std::string& target)
{
    static const char* const ours[] = {"platform", "common", "zelta7", "comm", "export", "gui",
                                       "app", "tools"};
    for (const char* f : ours)
        if (starts_with(target, std::string(f) + "/"))
            return f;
    return {};
}

struct rule {
    const char* folder;
    std::vector<std::string> allowed; // top folders this one may include
    const char* exempt = nullptr;     // a subfolder with wider rights
};

} // namespace

TEST(layering, no_folder_includes_above_its_layer)
{
    const fs::path root = test::source_dir();
    const rule rules[] = {
        {"platform", {"platform"}},
        {"common", {"common", "platform"}},
        // The debugger's device operations are the one part of comm that reads the
        // configuration.
        {"comm", {"comm", "common", "platform"}, "comm/debugger/"},
        {"zelta7", {"zelta7", "comm", "common", "platform"}},
        {"export", {"export", "zelta7", "comm", "common", "platform"}},
    };
    int checked = 0;
    for (const rule& r : rules) {
        for (const include_line& inc : includes_below(root, r.folder)) {
            const std::string top = top_folder(inc.target);
            if (top.empty())
                continue;
            ++checked;
            if (r.exempt && starts_with(inc.file, r.exempt) && top == "zelta7")
                continue;
            bool ok = false;
            for (const std::string& a : r.allowed)
                ok = ok || top == a;
            EXPECT_TRUE(ok) << inc.file << ":" << inc.line << " includes " << inc.target;
        }
    }
    // The walk found the sources at all: an empty walk would pass every rule.
    EXPECT_GT(checked, 100);
}
