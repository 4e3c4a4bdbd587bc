// A seeded walk of the real program: the main window with every page over the most complete
// configuration, its pages and docks worked step by step at random as a user would, every
// question answered at random. Besides not crashing, the walk must leave a project that saves, reads back and
// saves again to the same bytes.
//
// ZCFG7_WALK_SEED (one seed) and ZCFG7_WALK_STEPS (the number of steps) replace the fixed
// walks; scripts/walk-seeds runs many seeds that way and cuts a failing one down to its
// shortest failing prefix. Each step writes one line to standard output (the questions and
// dialogs it met indented below it), so that a failing seed reads as a plain test to write.
#include "comm/protocol.h"
#include "gui/dialogs/device_protocol.h"
#include "gui/models/proxy_model.h"
#include "gui/pages/editor_pages.h"
#include "gui/pages/program/block_clipboard.h"
#include "gui/shell/editor_registry.h"
#include "gui/shell/main_window.h"
#include "platform/help.h"
#include "platform/private_temp.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/loaded_file_version.h"
#include "zelta7/program/program_records.h"

#include "support/full_config.h"
#include "support/gui_registered_pages.h"
#include "support/project_text.h"
#include "support/temp_dir.h"

#include "walk_prompt.h"
#include "walker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTreeView>

#include <boost/filesystem/operations.hpp>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;

// Walks that each work more than twenty kinds of page (the program pages among them), work
// the four docks a few dozen times (cells, editors, keys and tool bar of the watch table,
// channels dropped on it, the Elements tree, the search and validation rows) and replace the
// configuration on the way (New, Open and Generate each), about a minute together. Chosen
// anew when the walk came to work the docks: the earlier seeds no longer replaced the
// configuration.
const std::vector<std::uint32_t> fixed_seeds { 63, 100, 94 };
constexpr int fixed_steps = 400;

std::vector<std::uint32_t> walk_seeds()
{
    if (const char* seed = std::getenv("ZCFG7_WALK_SEED"); seed && *seed)
        return { static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10)) };
    return fixed_seeds;
}

int walk_steps()
{
    if (const char* steps = std::getenv("ZCFG7_WALK_STEPS"); steps && *steps)
        return std::atoi(steps);
    return fixed_steps;
}

QString q(const fs::path& p)
{
    return QFile::decodeName(p.string().c_str());
}

// An existing file, so that a save names it without asking.
QString empty_file(const fs::path& p)
{
    std::ofstream(p.string(), std::ios::binary).flush();
    return q(p);
}

std::string content_of(const QString& path)
{
    std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string describe(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "an exception of no known type";
    }
}

class seeded_walk : public ::testing::TestWithParam<std::uint32_t> {
protected:
    void SetUp() override
    {
        pages_ = std::make_unique<test::registered_pages>();
        // Every walk starts with empty clipboards and no backups of an earlier walk.
        boost::system::error_code ec;
        for (fs::directory_iterator it(platform::private_temp_dir(), ec), end; !ec && it != end; it.increment(ec))
            if (fs::is_regular_file(it->status()))
                fs::remove(it->path(), ec);
        block_clipboard::entries().clear();
        saved_version_ = loaded_file_version;
        saved_names_ = subprogram_names();
        // No device answers during a walk: an operation that reaches for one fails at once
        // with the program's own error, as without a link.
        install_protocol_maker([](zelta7*, const exch_params&) { return std::unique_ptr<protocol>(); });
        help_before_ = platform::set_help_opener(
            [](quintptr, const QUrl& url) { walk::say(QStringLiteral("  help ") + url.toString()); });
    }
    void TearDown() override
    {
        window_.reset();
        walk::walker::settle();
        platform::set_help_opener(std::move(help_before_));
        install_protocol_maker(nullptr);
        loaded_file_version = saved_version_;
        subprogram_names() = saved_names_;
        packed_blocks().clear();
        block_clipboard::entries().clear();
        pages_.reset();
    }

    void make_window(const QString& project)
    {
        window_ = std::make_unique<main_window>(QStringList { QStringLiteral("zcfg7"), project });
        window_->resize(1280, 900);
        window_->show();
        QApplication::setActiveWindow(window_.get());
        // The auto-save follows the clock; the walk follows its seed alone.
        window_->autosave_timer().stop();
        walk::walker::settle();
    }

    // The page stores what it shows, as when the user leaves it; false when it keeps the
    // user on it (an edit it refuses), with the reason written below the walk.
    bool commit_page()
    {
        try {
            if (window_->commit_editor())
                return true;
            walk::say(QStringLiteral("check: the page may not be left"));
        } catch (...) {
            walk::say(QStringLiteral("check: the page refuses its edits: ")
                + QString::fromStdString(describe(std::current_exception())));
        }
        return false;
    }

    // Clicks the project tree's root row as the user does; true once it is current.
    bool click_root_row()
    {
        QTreeView* tree = window_->project_tree();
        const QModelIndex root = tree->model()->index(0, 0);
        tree->scrollTo(root);
        walk::user::click(tree->viewport(), tree->visualRect(root).center());
        walk::walker::settle();
        // Leaving a page may refilter the tree: its rows are asked for afresh.
        if (tree->currentIndex() == tree->model()->index(0, 0))
            return true;
        walk::say(QStringLiteral("check: the current row stays %1").arg(walk::quoted(walk::user::path_of(tree->currentIndex()))));
        return false;
    }

    // Saves into a new file of the walk's folder; empty when the save failed, which fails
    // the test.
    QString save_as(const char* name)
    {
        const QString path = empty_file(folder_.path() / name);
        bool saved = false;
        try {
            saved = window_->save_config(path);
        } catch (...) {
            ADD_FAILURE() << "saving " << name << " failed: " << describe(std::current_exception());
        }
        EXPECT_TRUE(saved) << name;
        walk::walker::settle();
        return saved ? path : QString();
    }

    test::temp_dir folder_ { "zcfg7-walk" };
    std::unique_ptr<main_window> window_;

private:
    std::unique_ptr<test::registered_pages> pages_;
    std::uint32_t saved_version_ = 0;
    std::vector<std::string> saved_names_;
    platform::help_opener help_before_;
};

TEST_P(seeded_walk, leaves_a_project_that_saves_and_reads_back_to_the_same_file)
{
    const std::uint32_t seed = GetParam();
    const int steps = walk_steps();
    walk::state state(seed);
    state.start_path = q(folder_.path() / "walk start.zlt7");
    state.save_path = q(folder_.path() / "walk saved.zlt7");
    test::save_full_config(folder_.path() / "walk start.zlt7");
    walk::walk_prompt answers(state);

    walk::say(QStringLiteral("walk seed %1, %2 steps").arg(seed).arg(steps));
    make_window(state.start_path);
    walk::walker walker(*window_, state);
    // The window ends while the walk still answers, whatever ends the test.
    struct window_end {
        std::unique_ptr<main_window>& window;
        ~window_end()
        {
            window.reset();
            walk::walker::settle();
        }
    } ending { window_ };
    for (int n = 1; n <= steps; ++n)
        walker.step(n);

    walk::say(QStringLiteral("check: leave the page, save, read back, save again"));
    state.checking = true;
    state.step = steps + 1;
    if (!commit_page()) {
        // The page refused what the walk typed, as it may; the user would take the edit
        // back. The page shows the project's values again and must take them.
        walk::say(QStringLiteral("check: the page shows the project's values again"));
        window_->show_current_editor();
        walk::walker::settle();
        ASSERT_TRUE(commit_page()) << "the page refuses the project's own values";
    }
    ASSERT_TRUE(click_root_row()) << "the project tree's root row could not be made current";
    const int boxes_before = answers.boxes_while_checking().size();
    const QString first = save_as("walk first.zlt7");
    ASSERT_FALSE(first.isEmpty());
    EXPECT_FALSE(window_->is_modified()) << "modified right after the save";

    // The walked window ends with whatever it holds; a fresh one reads the file.
    window_.reset();
    walk::walker::settle();
    make_window(first);
    walker.set_window(*window_);
    EXPECT_FALSE(window_->is_modified()) << "modified right after opening the saved file";
    const QString second = save_as("walk second.zlt7");
    ASSERT_FALSE(second.isEmpty());
    EXPECT_TRUE(test::same_project_text(content_of(second), content_of(first)))
        << "the file saved after reading back differs from the file read";

    EXPECT_EQ(answers.boxes_while_checking().size(), boxes_before)
        << "boxes shown while saving and reading back: "
        << answers.boxes_while_checking().mid(boxes_before).join(QStringLiteral("; ")).toStdString();
    std::string faults;
    for (const std::string& f : state.faults)
        faults += "\n  " + f;
    EXPECT_TRUE(state.faults.empty()) << "errors that tell of a fault of the program:" << faults;
}

INSTANTIATE_TEST_SUITE_P(seeds, seeded_walk, ::testing::ValuesIn(walk_seeds()),
    [](const ::testing::TestParamInfo<std::uint32_t>& info) { return "seed_" + std::to_string(info.param); });

} // namespace
