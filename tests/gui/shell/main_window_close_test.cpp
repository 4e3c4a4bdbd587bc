/*
 * Tests what closing the main window does with an unchanged or a modified project. Each test sets
 * the answers of the message and file boxes on a scripted prompt before calling close(), then
 * checks close()'s result, whether the window is still visible and modified, and which boxes were
 * recorded. The fixture shows a window from fresh_window() for each test. The last test registers
 * an extra editor page whose store always throws, and an unwinding guard removes that page again.
 */
#include "main_window_files_support.h"

#include "common/exception.h"
#include "gui/framework/editor.h"
#include "gui/shell/editor_registry.h"
#include "support/gui_test_page.h"
#include "support/gui_scripted_prompt.h"

#include <gtest/gtest.h>

#include <typeindex>

namespace {

using namespace files_support;

// The buttons the save-on-close question must offer, compared as one list, so their order matters
// too.
const QStringList close_buttons { QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel") };

// Checks every recorded field of the box, so a test proves it got this exact question and not just
// any box.
void expect_save_on_close_question(const prompt_box& box)
{
    EXPECT_EQ(box.title, QStringLiteral("Save confirm"));
    EXPECT_EQ(box.text, QStringLiteral("Save configuration?"));
    EXPECT_EQ(box.buttons, close_buttons);
    // The window flags are compared as one fixed raw value.
    EXPECT_EQ(box.flags, Qt::WindowFlags(0x103));
}

class main_window_closing : public ::testing::Test {
protected:
    void SetUp() override
    {
        w = fresh_window();
        w->show();
    }

    // Declared before w, so w is destroyed first and the directory still exists while the window
    // tears down.
    test::temp_dir dir { "close" };
    std::unique_ptr<main_window> w;
};

TEST_F(main_window_closing, an_unchanged_project_closes_without_a_question)
{
    test::scripted_prompt script;
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(script.boxes().empty());
    // Closing must leave a non-empty window state under MainWindow/win_state_ in the application's
    // settings.
    EXPECT_FALSE(QSettings(QStringLiteral("zcfg7"), QString()).value(QStringLiteral("MainWindow/win_state_")).toByteArray().isEmpty());
    EXPECT_TRUE(w->idle());
}

TEST_F(main_window_closing, cancel_or_closing_the_box_keeps_the_window)
{
    test::scripted_prompt script;
    modify(*w);
    // One pass presses Cancel; the other gives an empty answer, which stands for closing the box
    // without a button. Both must keep the window shown and modified.
    for (const QString& answer : { QStringLiteral("Cancel"), QString() }) {
        script.answer_button(answer);
        EXPECT_FALSE(w->close());
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->is_modified());
        EXPECT_TRUE(w->idle());
    }
    // One box per pass, and only the first is checked in detail.
    ASSERT_EQ(script.boxes().size(), 2u);
    expect_save_on_close_question(script.boxes()[0]);
}

TEST_F(main_window_closing, no_closes_and_writes_nothing)
{
    test::scripted_prompt script;
    modify(*w);
    script.answer_button(QStringLiteral("No"));
    EXPECT_TRUE(w->close());
    // Exactly one message and no save dialog in the record shows that No skips saving.
    EXPECT_TRUE(script.asked() == (std::vector<std::string> { "message: Save confirm: Save configuration?" }));
}

TEST_F(main_window_closing, yes_closes_only_once_the_project_is_saved)
{
    test::scripted_prompt script;
    modify(*w);

    // The save dialog cancelled.
    script.answer_button(QStringLiteral("Yes"));
    // An empty file name cancels the save dialog, so close() fails even after Yes.
    script.answer_save_file(QString());
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());

    // A save that fails: its error, and the window stays.
    const fs::path folder = dir.path() / "taken.zlt7";
    // A directory at the target path makes the save fail. The boxes so far are the first question,
    // this question and the error, so the error is at index 2.
    fs::create_directory(folder);
    script.answer_button(QStringLiteral("Yes"));
    script.answer_save_file(q(folder));
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(script.boxes().size(), 3u);
    EXPECT_EQ(script.boxes()[2].icon, QMessageBox::Critical);
    EXPECT_EQ(script.boxes()[2].title, QStringLiteral("An error occurred"));
    EXPECT_TRUE(w->is_modified());

    const fs::path file = dir.path() / "saved.zlt7";
    script.answer_button(QStringLiteral("Yes"));
    script.answer_save_file(q(file));
    EXPECT_TRUE(w->close());
    // Loads the file into a new configuration to check that the save wrote the window's current
    // values.
    zelta7 back;
    back.load(read_project(file));
    EXPECT_EQ(back.cpu.zone, w->root()->cpu.zone);
    EXPECT_TRUE(w->idle());
}

// A page that cannot store its input.
class close_rejecting_page : public test::page<> {
public:
    explicit close_rejecting_page(QWidget* parent) : page(parent) { make_emitter(this); }
    // Throws on every call, so each attempt to leave this page reports an error.
    void store(unit&) override { throw exception(std::string("The value is out of range")); }
};

TEST(closing_with_a_page, a_page_that_cannot_be_left_is_reported_and_then_asked_about)
{
    const zelta7 sample;
    const std::type_index first_row(typeid(sample.child(0)));
    // Registers a page factory for the type of the configuration's first child, so the new window
    // opens this page. The guard struct's destructor pops it again, also when an ASSERT returns
    // early.
    editor_registry().push_back({ [](QWidget* parent) { return new close_rejecting_page(parent); }, { first_row } });
    struct unregister {
        ~unregister() { editor_registry().pop_back(); }
    } unregister_page;

    auto w = fresh_window();
    w->show();
    // The rejecting page must be the current one, or close() would never reach its store.
    ASSERT_NE(w->current_page(), w->empty_page());
    test::scripted_prompt script;
    // The store's error once, then the question, even though nothing else changed.
    script.answer_button(QStringLiteral("OK"));
    script.answer_button(QStringLiteral("Cancel"));
    EXPECT_FALSE(w->close());
    ASSERT_EQ(script.boxes().size(), 2u);
    const prompt_box& error = script.boxes()[0];
    EXPECT_EQ(error.icon, QMessageBox::Critical);
    EXPECT_EQ(error.text, QStringLiteral("The value is out of range"));
    expect_save_on_close_question(script.boxes().back());

    // The store throws again, and this time No lets the window close.
    script.answer_button(QStringLiteral("OK"));
    script.answer_button(QStringLiteral("No"));
    EXPECT_TRUE(w->close());
}

} // namespace
