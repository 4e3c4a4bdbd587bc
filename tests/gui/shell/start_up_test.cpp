/*
 * Checks run_main_window, which builds the window through a factory and runs a loop function over
 * it, and application::deliver, which runs one event handler. When the loop throws, a crash log is
 * written and a copy of the configuration as it was at that moment is saved at config_backup_path
 * with owner-only permissions, and -1 is returned. When the factory throws, a log is written and
 * any older copy is removed. When the loop ends normally, its code is returned and no copy
 * remains. The fixture clears stored settings and replaces the crash dialog with one that returns
 * 0 at once, undoing that in TearDown.
 */
#include "gui/shell/application.h"
#include "gui/shell/crash_report.h"
#include "gui/shell/main_window.h"
#include "gui/shell/start_up.h"

#include "common/exception.h"
#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "common/text_encoding.h"
#include "support/gui_scripted_prompt.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>

#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

namespace fs = boost::filesystem;

class start_up : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the settings stored under this organisation name so each test starts from the
        // same state.
        QSettings(QStringLiteral("zcfg7"), QString()).clear();
        copy_ = crashrpt::config_backup_path();
        // Crash logs are looked for in the copy's parent folder, so that folder must exist as a
        // path.
        ASSERT_TRUE(copy_.has_parent_path());
        // The crash report's dialog is cancelled rather than shown.
        crashrpt::testing::run_dialog = [](crashrpt::report_dlg&) { return 0; };
    }

    // Resets the hook so later tests do not run with the cancelled dialog.
    void TearDown() override { crashrpt::testing::run_dialog = nullptr; }

    // A copy an earlier run left behind.
    void leave_stale_copy()
    {
        // Not a valid configuration, so reading a loadable copy back later proves the file was
        // overwritten.
        fs::ofstream(copy_) << "stale";
        ASSERT_TRUE(fs::exists(copy_));
    }

    static std::unique_ptr<main_window> make_window() { return std::make_unique<main_window>(); }

    // The crash logs the report left in the private folder, one after another.
    std::string crash_logs() const
    {
        std::string text;
        for (const fs::directory_entry& e : fs::directory_iterator(copy_.parent_path())) {
            const std::string name = e.path().filename().string();
            // Keeps names ending in "-crash.log", 10 characters, and excludes a file with exactly
            // that name. Contents are appended in directory iteration order.
            if (name.size() > 10 && name.compare(name.size() - 10, 10, "-crash.log") == 0) {
                fs::ifstream in(e.path(), std::ios::binary);
                text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        }
        return text;
    }

    fs::path copy_;
    test::scripted_prompt prompt_;
};

TEST_F(start_up, an_exception_in_the_loop_leaves_the_configuration_as_it_was_then)
{
    leave_stale_copy();
    zelta7 then;
    const int result = run_main_window(make_window, [&then](main_window& w) -> int {
        EXPECT_TRUE(w.isVisible());
        // The flags are changed and then copied into then before the throw, so the saved copy must
        // hold changes made inside the loop.
        w.root()->cpu.reserve = true;
        w.root()->cpu.power_check = true;
        then = *w.root();
        throw std::runtime_error("lost link");
    });
    const std::string report = crash_logs();

    EXPECT_EQ(result, -1);
    EXPECT_NE(report.find("lost link"), std::string::npos) << report;
    // Exactly owner read and write, with no group or other bits.
    EXPECT_EQ(fs::status(copy_).permissions(), fs::owner_read | fs::owner_write);
    s11n::storage tree;
    s11n::xml::read_file(copy_, tree);
    zelta7 left;
    left.load(tree);
    EXPECT_TRUE(left.cpu.reserve);
    EXPECT_TRUE(left == then);
}

TEST_F(start_up, a_window_that_cannot_be_made_writes_nothing_and_removes_an_older_copy)
{
    leave_stale_copy();
    bool looped = false;
    // The factory throws before any window exists, so the loop must never run.
    const int result = run_main_window([]() -> std::unique_ptr<main_window> { throw std::runtime_error("no window"); },
        [&looped](main_window&) {
            looped = true;
            return 0;
        });
    const std::string report = crash_logs();

    EXPECT_EQ(result, -1);
    EXPECT_FALSE(looped);
    EXPECT_NE(report.find("no window"), std::string::npos) << report;
    EXPECT_FALSE(fs::exists(copy_));
}

TEST_F(start_up, a_loop_that_ends_gives_its_exit_code_and_leaves_no_copy)
{
    // Any leftover copy is removed so that its absence afterwards is due to the run itself.
    fs::remove(copy_);
    main_window* seen = nullptr;
    EXPECT_EQ(run_main_window(make_window,
                  [&seen](main_window& w) {
                      seen = &w;
                      return 3;
                  }),
        3);
    EXPECT_NE(seen, nullptr);
    EXPECT_FALSE(fs::exists(copy_));
    EXPECT_TRUE(prompt_.boxes().empty());
}

// Event delivery: what escapes a handler is shown and the event counts as not handled.
TEST(application_delivery, escaping_exceptions_are_shown_and_the_event_is_not_handled)
{
    test::scripted_prompt prompt;
    const std::string cyrillic = "\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0 \xD0\xB7\xD0\xB0\xD0\xBF\xD0\xB8\xD1\x81\xD0\xB8";
    // Three kinds of escaping exception each yield false; a handler that returns normally passes
    // its true through.
    EXPECT_FALSE(application::deliver([&]() -> bool { throw exception(cyrillic); }));
    EXPECT_FALSE(application::deliver([]() -> bool { throw std::runtime_error("bad cast"); }));
    EXPECT_FALSE(application::deliver([]() -> bool { throw 42; }));
    EXPECT_TRUE(application::deliver([] { return true; }));

    struct shown {
        QString title;
        QString text;
    };
    // The text of this library's exception is shown as UTF-8. A std::exception message goes
    // through system_text_to_utf8. Anything else gets a fixed text under a different title.
    const shown expected[] = {
        { QStringLiteral("An error occurred"), QString::fromUtf8(cyrillic.c_str()) },
        { QStringLiteral("An error occurred"), QString::fromStdString(system_text_to_utf8("bad cast")) },
        { QStringLiteral("An unexpected error occurred"), QStringLiteral("Uknown exception.") },
    };
    // One box for each throwing call and none for the handler that returned.
    ASSERT_EQ(prompt.boxes().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const prompt_box& box = prompt.boxes()[i];
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.title, expected[i].title);
        EXPECT_EQ(box.text, expected[i].text);
        EXPECT_EQ(box.buttons, QStringList { QStringLiteral("OK") });
    }
}

} // namespace
