// The report command with the real writers and workbook behind it: every page of both layouts
// lands in the chosen folder, both workbooks are saved and only the chosen one is opened, and a
// page that can't be written is named after the run while the rest still go through.
#include "gui/shell/main_window.h"

#include "gui/shell/export_services.h"
#include "platform/open_file.h"
#include "zelta7/process/table.h"
#include "zelta7/zelta7.h"

#include "support/device_lists_keeper.h"
#include "support/full_config.h"
#include "support/gui_scripted_prompt.h"
#include "support/temp_dir.h"
#include "support/temp_registry.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <boost/filesystem.hpp>

#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

// Builds a fully filled configuration in a window and replaces the platform file opener with a
// recorder. This way a test sees which paths the report would open and which files land in dir_.
class window_report : public test::temp_registry {
protected:
    void SetUp() override
    {
        test::temp_registry::SetUp();
        // Clears the settings stored under "zcfg7" before the window exists, so no earlier run's
        // values reach it.
        QSettings(QStringLiteral("zcfg7"), QString()).clear();
        // The recorder stores each path and reports success. The opener it replaces is kept so
        // TearDown can put it back.
        previous_opener_ = platform::install_file_opener([this](const std::string& path) {
            opened_.push_back(path);
            return true;
        });
        window_ = std::make_unique<main_window>();
        test::fill_full_config(*window_->root());
        // Models are rebuilt after fill_full_config, so the window shows the filled root and not
        // the empty one it was made with.
        window_->rebuild_models();
    }
    void TearDown() override
    {
        // Teardown undoes SetUp in reverse: the window goes first, then the opener is restored and
        // the settings cleared.
        window_.reset();
        platform::install_file_opener(previous_opener_);
        QSettings(QStringLiteral("zcfg7"), QString()).clear();
        test::temp_registry::TearDown();
    }

    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        // Only regular files with content count. A folder named like a page, or an empty file, is
        // not listed. The names are sorted so a whole vector can be compared.
        for (const fs::directory_entry& e : fs::directory_iterator(dir_.path()))
            if (fs::is_regular_file(e.path()) && fs::file_size(e.path()) > 0)
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::device_lists_keeper kept_;
    test::temp_dir dir_ {"zcfg7-report"};
    test::scripted_prompt prompt_;
    platform::file_opener previous_opener_;
    std::vector<std::string> opened_;
    std::unique_ptr<main_window> window_;
};

TEST_F(window_report, writes_every_page_and_both_workbooks_and_opens_the_chosen_one)
{
    ASSERT_FALSE(window_->root()->tables.empty());
    // The answer has no extension, yet map.xlsx is expected below. The workbook therefore gets its
    // extension added.
    prompt_.answer_save_file(QString::fromStdString((dir_.path() / "map").string()));
    window_->on_report();

    EXPECT_TRUE(prompt_.boxes().empty());
    EXPECT_EQ(files(), (std::vector<std::string> {"ai.html", "ao.html", "di.html", "do.html", "map.xlsx",
                                                  "old_ai.html", "old_ao.html", "old_di.html", "old_do.html",
                                                  "old_regs.html", "old_report.xlsx", "regs.html", "tbls.html"}));
    // Both workbooks are saved, but only the chosen map.xlsx reaches the opener.
    EXPECT_EQ(opened_, std::vector<std::string> {(dir_.path() / "map.xlsx").string()});
    EXPECT_TRUE(window_->idle());
}

TEST_F(window_report, a_page_that_cannot_be_written_is_named_and_the_others_go_through)
{
    // A folder in the page's place: the page can't replace it.
    fs::create_directory(dir_.path() / "di.html");
    prompt_.answer_save_file(QString::fromStdString((dir_.path() / "map.xlsx").string()));
    window_->on_report();

    // Exactly one message box appears, after the run. It lists the path that failed under a fixed
    // heading.
    ASSERT_EQ(prompt_.boxes().size(), 1u);
    EXPECT_EQ(prompt_.boxes()[0].text.toStdString(),
              "These files could not be written:\n" + (dir_.path() / "di.html").string());
    const std::vector<std::string> written = files();
    // Pages and workbooks other than di.html, including old_di.html, are still written.
    for (const char* name : {"ai.html", "ao.html", "map.xlsx", "old_di.html", "old_report.xlsx"})
        EXPECT_NE(std::find(written.begin(), written.end(), name), written.end()) << name;
}

} // namespace
