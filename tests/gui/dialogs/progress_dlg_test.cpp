/*
 * Tests the modal progress dialog shown during a communication operation: its form and title bar,
 * two bars with labels for phases and stages, and the taskbar progress that counts finished
 * phases. A click on Interrupt is handled while a step lets events run. From the next call on,
 * each progress method throws unit::interrupt_exception and writes it to the exceptions log. Other
 * tests cover protocol_wait reporting to the dialog as its hook, Escape and the window manager
 * failing to close it, and ask's OK/Cancel question answered through a scripted prompt.
 */
#include "gui/dialogs/progress_dlg.h"

#include "platform/taskbar.h"
#include "support/exceptions_log.h"
#include "support/gui_scripted_prompt.h"
#include "support/recording_protocol.h"
#include "zelta7/unit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using taskbar_state = platform::taskbar_progress::state;

// Every test's dialog opens over this main window, which SetUp shows and whose events it processes
// first.
class progress_dlg_test : public ::testing::Test {
protected:
    QMainWindow window;

    void SetUp() override
    {
        window.show();
        QApplication::processEvents();
    }

    // findChild returns nullptr when no child has that object name.
    template <class W>
    static W* child(progress_dlg& dlg, const char* name)
    {
        return dlg.findChild<W*>(QLatin1String(name));
    }

    // Passes only when the call throws unit::interrupt_exception carrying the dialog's interrupt
    // message. A normal return is a failure, and any other exception is not caught here.
    // SCOPED_TRACE labels failures with what.
    static void expect_interrupt(const std::function<void()>& call, const char* what)
    {
        SCOPED_TRACE(what);
        try {
            call();
            ADD_FAILURE() << "no interrupt";
        } catch (const unit::interrupt_exception& e) {
            EXPECT_STREQ(e.what(), "Iterrupt operation");
        }
    }
};

// The constructor alone shows the dialog modally; nothing else is called before the checks.
TEST_F(progress_dlg_test, shows_itself_modal_with_the_form_and_a_bare_title_bar)
{
    progress_dlg dlg(&window);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.isModal());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Data communication"));
    EXPECT_EQ(child<QLabel>(dlg, "phase_label")->text(), QStringLiteral("Phase"));
    EXPECT_EQ(child<QLabel>(dlg, "stage_label")->text(), QStringLiteral("Stage"));
    ASSERT_NE(child<QProgressBar>(dlg, "phase_bar"), nullptr);
    ASSERT_NE(child<QProgressBar>(dlg, "stage_bar"), nullptr);
    EXPECT_EQ(child<QPushButton>(dlg, "interrupt")->text(), QStringLiteral("Interrupt"));

    // The title bar keeps its title but loses the close button, system menu and minimise/maximise
    // buttons.
    const Qt::WindowFlags flags = dlg.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMinMaxButtonsHint);

    dlg.set_title("Writing");
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Writing"));
}

TEST_F(progress_dlg_test, bars_and_labels_follow_the_operation)
{
    progress_dlg dlg(&window);
    auto* phase = child<QProgressBar>(dlg, "phase_bar");
    auto* stage = child<QProgressBar>(dlg, "stage_bar");
    auto* phase_label = child<QLabel>(dlg, "phase_label");
    auto* stage_label = child<QLabel>(dlg, "stage_label");

    // Setting a range sets the bar's maximum, starts its value at zero and clears its label until
    // a text is given.
    dlg.set_phase_range(3);
    EXPECT_EQ(phase_label->text(), QString());
    EXPECT_EQ(phase->maximum(), 3);
    EXPECT_EQ(phase->value(), 0);
    dlg.set_phase_text("Writing - Processor");
    EXPECT_EQ(phase_label->text(), QStringLiteral("Writing - Processor"));
    dlg.set_stage_range(4);
    dlg.set_stage_text("Try #1");
    EXPECT_EQ(stage_label->text(), QStringLiteral("Try #1"));
    // Each next_stage or next_phase adds one, so two stage steps read 2.
    dlg.next_stage();
    dlg.next_stage();
    EXPECT_EQ(stage->value(), 2);
    dlg.next_phase();
    EXPECT_EQ(phase->value(), 1);

    // A new range starts the counter and the text again.
    dlg.set_stage_range(7);
    EXPECT_EQ(stage->value(), 0);
    EXPECT_EQ(stage->maximum(), 7);
    EXPECT_EQ(stage_label->text(), QString());

    dlg.set_stage_text("Try #2");
    // reset_bar acts on the stage bar: range 5, value 0, and the "Try #2" text cleared, as
    // set_stage_range would.
    dlg.reset_bar(5);
    EXPECT_EQ(stage->maximum(), 5);
    EXPECT_EQ(stage->value(), 0);
    EXPECT_EQ(stage_label->text(), QString());

    // No phases: Qt's busy bar.
    dlg.set_phase_range(0);
    EXPECT_EQ(phase->minimum(), 0);
    EXPECT_EQ(phase->maximum(), 0);
}

// The slots keep the last value each bar takes, so what is read after the scope is what
// destruction set. Phase goes from 1 to 6 and stage from 0 to 9, each bar's own maximum.
TEST_F(progress_dlg_test, going_away_fills_both_bars)
{
    int phase_last = -1;
    int stage_last = -1;
    {
        progress_dlg dlg(&window);
        dlg.set_phase_range(6);
        dlg.next_phase();
        dlg.set_stage_range(9);
        QObject::connect(child<QProgressBar>(dlg, "phase_bar"), &QProgressBar::valueChanged,
                         [&](int v) { phase_last = v; });
        QObject::connect(child<QProgressBar>(dlg, "stage_bar"), &QProgressBar::valueChanged,
                         [&](int v) { stage_last = v; });
    }
    EXPECT_EQ(phase_last, 6);
    EXPECT_EQ(stage_last, 9);
}

TEST_F(progress_dlg_test, the_taskbar_goes_busy_then_counts_phases_then_shows_nothing)
{
    {
        progress_dlg dlg(&window);
        // The dialog owns a taskbar_progress; shown() reads what the platform layer currently
        // displays.
        EXPECT_EQ(dlg.taskbar().current(), taskbar_state::indeterminate);
        EXPECT_EQ(platform::taskbar_progress::shown().current, taskbar_state::indeterminate);

        // Ranges and texts leave the busy state alone; each finished phase shows its count.
        dlg.set_phase_range(4);
        dlg.set_stage_range(2);
        dlg.next_stage();
        EXPECT_EQ(dlg.taskbar().current(), taskbar_state::indeterminate);
        dlg.next_phase();
        // The first finished phase switches to normal with value 1 of the phase range 4; the next
        // one makes it 2 of 4.
        EXPECT_EQ(dlg.taskbar().current(), taskbar_state::normal);
        EXPECT_EQ(dlg.taskbar().value(), 1);
        EXPECT_EQ(dlg.taskbar().maximum(), 4);
        dlg.next_phase();
        const auto shown = platform::taskbar_progress::shown();
        EXPECT_EQ(shown.current, taskbar_state::normal);
        EXPECT_EQ(shown.value, 2);
        EXPECT_EQ(shown.maximum, 4);
    }
    // Destroying the dialog takes the taskbar progress away.
    EXPECT_EQ(platform::taskbar_progress::shown().current, taskbar_state::none);
}

TEST_F(progress_dlg_test, interrupt_is_taken_at_the_next_step_and_never_forgotten)
{
    // Log contents before the dialog exists, so only text this test adds is searched.
    const std::string log_before = test::read_log();
    progress_dlg dlg(&window);
    dlg.set_phase_range(2);
    // Without a click a step returns false and leaves the flag clear.
    EXPECT_FALSE(dlg.step());
    EXPECT_FALSE(dlg.interrupted());

    // The click arrives while a step lets the application work, as it does in an operation.
    auto* interrupt = child<QPushButton>(dlg, "interrupt");
    // The zero-delay timer only fires when events are processed, which each step does, so the
    // click is handled inside one of the steps below.
    QTimer::singleShot(0, interrupt, [interrupt] { QTest::mouseClick(interrupt, Qt::LeftButton); });
    // Up to twenty steps give the queued click its turn. Even the step that handles it returns
    // false; the flag only acts from the next call.
    for (int i = 0; i < 20 && !dlg.interrupted(); ++i)
        EXPECT_FALSE(dlg.step());
    EXPECT_TRUE(dlg.interrupted());

    // The flag is never cleared, so every progress call from here throws, a second set_stage_text
    // with new text included.
    expect_interrupt([&] { dlg.step(); }, "step");
    expect_interrupt([&] { dlg.check_interrupt(); }, "check_interrupt");
    expect_interrupt([&] { dlg.set_phase_range(3); }, "set_phase_range");
    expect_interrupt([&] { dlg.set_phase_text("x"); }, "set_phase_text");
    expect_interrupt([&] { dlg.next_phase(); }, "next_phase");
    expect_interrupt([&] { dlg.set_stage_range(3); }, "set_stage_range");
    expect_interrupt([&] { dlg.set_stage_text("Try #1"); }, "set_stage_text");
    expect_interrupt([&] { dlg.set_stage_text("Try #2"); }, "set_stage_text again");
    expect_interrupt([&] { dlg.next_stage(); }, "next_stage");
    EXPECT_TRUE(dlg.interrupted());

    // Every throw goes through the exceptions log with its place.
    const std::string log = test::read_log().substr(log_before.size());
    EXPECT_NE(log.find("Iterrupt operation"), std::string::npos);
    EXPECT_NE(log.find("progress_dlg::check_interrupt"), std::string::npos);
}

TEST_F(progress_dlg_test, an_interrupt_ends_a_protocol_wait_at_its_next_report)
{
    progress_dlg dlg(&window);
    recording_protocol p;
    // With the dialog as the protocol's hook, protocol_wait reports its progress to the dialog.
    p.hook = &dlg;
    auto* interrupt = child<QPushButton>(dlg, "interrupt");
    auto* stage = child<QProgressBar>(dlg, "stage_bar");
    // Pressed as soon as the wait first lets the window work.
    QTimer::singleShot(0, interrupt, [interrupt] { QTest::mouseClick(interrupt, Qt::LeftButton); });
    // A 5000 ms wait becomes a stage range of five, one step per second; here it throws instead of
    // returning.
    expect_interrupt([&] { protocol_wait(p, 5000); }, "protocol_wait");
    EXPECT_EQ(stage->maximum(), 5);
    // The click came in while the wait set its range; the first second's report found the
    // flag, so none of the five seconds was slept.
    EXPECT_EQ(stage->value(), 1);
}

TEST_F(progress_dlg_test, neither_escape_nor_the_window_manager_closes_it)
{
    progress_dlg dlg(&window);
    // Escape neither hides nor rejects it: it stays visible with result 0.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);

    ASSERT_NE(dlg.windowHandle(), nullptr);
    // A close request through the window handle is ignored and does not count as an interrupt
    // either.
    dlg.windowHandle()->close();
    QApplication::processEvents();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.interrupted());

    // Other keys still reach the dialog: Space presses the focused Interrupt button.
    auto* interrupt = child<QPushButton>(dlg, "interrupt");
    interrupt->setFocus();
    // The click itself sets the flag, so interrupted() is true without another step.
    QTest::keyClick(interrupt, Qt::Key_Space);
    EXPECT_TRUE(dlg.interrupted());
}

TEST_F(progress_dlg_test, ask_is_an_ok_cancel_question_that_defaults_to_cancel)
{
    // scripted_prompt records each box and answers by button text; an empty answer stands for a
    // box closed without a button.
    test::scripted_prompt prompt;
    progress_dlg dlg(&window);
    prompt.answer_button(QStringLiteral("OK"));
    EXPECT_TRUE(dlg.ask("Replace the blocks?", "Hot load"));
    prompt.answer_button(QStringLiteral("Cancel"));
    EXPECT_FALSE(dlg.ask("Replace the blocks?", "Hot load"));
    prompt.answer_button(QString());
    EXPECT_FALSE(dlg.ask("Closed without a button", "Hot load"));

    ASSERT_EQ(prompt.boxes().size(), 3u);
    const prompt_box& box = prompt.boxes()[0];
    EXPECT_EQ(box.title, QStringLiteral("Hot load"));
    EXPECT_EQ(box.text, QStringLiteral("Replace the blocks?"));
    EXPECT_EQ(box.buttons, (QStringList {QStringLiteral("OK"), QStringLiteral("Cancel")}));
    // default_button indexes buttons, so 1 is Cancel; the box's parent is the progress dialog.
    EXPECT_EQ(box.default_button, 1);
    EXPECT_EQ(prompt.parents()[0], &dlg);
}

} // namespace
