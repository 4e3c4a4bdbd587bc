// The programmed task page in a host window: its time texts and editor, the points edited at
// every keystroke (the through duration included), size and cycle, the caption check, and a
// look that writes nothing.
#include "gui/pages/process/prog_task_editor.h"

#include "common/exception.h"
#include "gui/framework/multi_line_edit.h"
#include "gui/framework/units_toolbar.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/zelta7.h"

#include "support/gui_host_window.h"
#include "support/gui_widgets.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

using test::child;

// Worked case: "01:02:05" gives 1×3600 + 2×60 + 5 = 3725 seconds. Sixty minutes or 61 seconds are
// refused and parse to 0, while text placed before a valid time still parses, here to 90 seconds.
TEST(task_times, texts_and_their_seconds)
{
    const struct {
        const char* text;
        std::int32_t seconds;
        bool acceptable;
    } cases[] = {
        { "01:02:05", 3725, true }, { "99:59:59", 359999, true }, { "00:60:00", 0, false },
        { "12:00:61", 0, false }, { "x 00:01:30", 90, true }, { "", 0, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_task_time(QString::fromLatin1(c.text)), c.seconds) << c.text;
        mtime_validator v;
        QString text = QString::fromLatin1(c.text);
        int pos = 0;
        EXPECT_EQ(v.validate(text, pos), c.acceptable ? QValidator::Acceptable : QValidator::Invalid) << c.text;
    }
    mtime_editor editor;
    // The mask asks for two digits per field, and ";0" makes '0' the blank character.
    EXPECT_EQ(editor.inputMask(), QStringLiteral("00:00:00;0"));
}

class task_page : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
            root.tasks.push_back(prog_task());
        root.tasks.at(0).caption = "Heat";
        // Task 1 has no caption, so its page shows the default from its one-based position, "Task
        // 2", which the caption test relies on.
        root.tasks.at(1).caption.clear();
        root.tasks.at(2).caption = "Cool";
        page = new prog_task_editor(&host);
        page->make_emitter(page);
        host.show();
    }
    prog_task& show(std::size_t i)
    {
        host.show_page(*page, root.tasks.at(i));
        toolbar = page->findChild<units_toolbar*>();
        return root.tasks.at(i);
    }
    QTableView* values() const { return child<QTableView>(*page, "values"); }

    // Outlives the window that shows it.
    zelta7 root;
    test::host_window host;
    prog_task_editor* page = nullptr;
    units_toolbar* toolbar = nullptr;
};

TEST_F(task_page, a_look_writes_nothing_and_a_new_task_shows_two_points)
{
    // Showing and committing a task without a caption must leave the caption empty: the default
    // text on the form is not written back.
    prog_task& t = show(1);
    const prog_task before = t;
    EXPECT_EQ(child<MultiLineEdit>(*page, "caption")->text().trimmed(), QStringLiteral("Task 2"));
    EXPECT_EQ(values()->model()->rowCount(), 2);
    EXPECT_EQ(values()->model()->index(1, 0).data().toString(), QStringLiteral("00:00:00"));
    EXPECT_FALSE(toolbar->remove_action->isEnabled());
    ASSERT_TRUE(host.commit());
    EXPECT_TRUE(t == before);
    EXPECT_EQ(t.caption, "");
}

TEST_F(task_page, the_through_duration_is_edited_at_every_keystroke)
{
    prog_task& t = show(0);
    child<QSpinBox>(*page, "count")->setValue(3);
    // Point 1 is set directly on the task, so show is called again for the page to read it.
    t.point(1).time = 60;
    show(0);
    const QModelIndex cell = values()->model()->index(2, 1);
    values()->setCurrentIndex(cell);
    values()->edit(cell);
    auto* editor = values()->findChild<mtime_editor*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // Typed over the whole text, 000130 makes 00:01:30, or 90 seconds. Less point 1's 60, this
    // leaves 30, which is stored for point 2 at once and shown in row 2, column 0.
    QTest::keyClicks(editor, QStringLiteral("000130"));
    EXPECT_EQ(t.point(2).time, 30) << "before the editor closes";
    EXPECT_EQ(values()->model()->index(2, 0).data().toString(), QStringLiteral("00:00:30"));
}

TEST_F(task_page, the_cycle_adds_and_removes_its_closing_point_within_the_limits)
{
    const struct {
        std::uint32_t size;
        bool cycle_before;
        std::uint32_t size_after;
    } cases[] = { { 3, false, 4 }, { 256, false, 256 }, { 4, true, 3 }, { 2, true, 2 } };
    // Turning the cycle on adds a closing point unless the task already has 256; turning it off
    // removes one unless only 2 are left. So 3 becomes 4, 256 stays, 4 becomes 3 and 2 stays.
    for (const auto& c : cases) {
        prog_task& t = root.tasks.at(0);
        t.set_count(c.size);
        t.cycle = c.cycle_before;
        show(0);
        child<QCheckBox>(*page, "is_cycle")->click();
        EXPECT_EQ(t.count(), c.size_after) << c.size;
        EXPECT_EQ(t.cycle, !c.cycle_before) << c.size;
    }
}

TEST_F(task_page, a_caption_another_task_shows_is_refused_and_values_write_only_when_changed)
{
    prog_task& t = show(2);
    const prog_task before = t;
    auto* caption = child<MultiLineEdit>(*page, "caption");
    // "heat" differs from task 0's "Heat" only in case, and "Task 2" is the default task 1 shows,
    // so both are refused. The checkbox toggled with them must not be written either, and show
    // reloads the form before the next try.
    for (const char* typed : { "heat", "Task 2" }) {
        caption->set_text(QString::fromLatin1(typed));
        child<QCheckBox>(*page, "is_cycle")->setChecked(!t.cycle);
        EXPECT_THROW(host.commit(), exception) << typed;
        EXPECT_TRUE(t == before) << typed;
        show(2);
    }
    caption->set_text(QStringLiteral("Dry"));
    ASSERT_TRUE(host.commit());
    EXPECT_EQ(QString::fromStdString(t.caption).trimmed(), QStringLiteral("Dry"));

    t.point(0).value = 1.2345678f;
    show(2);
    QAbstractItemDelegate* d = values()->itemDelegate();
    const QModelIndex i = values()->model()->index(0, 2);
    std::unique_ptr<QWidget> editor(d->createEditor(values()->viewport(), QStyleOptionViewItem(), i));
    auto* box = qobject_cast<QDoubleSpinBox*>(editor.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->decimals(), 5);
    EXPECT_EQ(box->minimum(), -99999.0);
    // The box shows the value rounded to 5 decimals. Writing it back unchanged must leave the
    // stored 1.2345678f whole, while a real change, 2.5, is written.
    d->setEditorData(box, i);
    d->setModelData(box, values()->model(), i);
    EXPECT_EQ(t.point(0).value, 1.2345678f);
    box->setValue(2.5);
    d->setModelData(box, values()->model(), i);
    EXPECT_EQ(t.point(0).value, 2.5f);
}

} // namespace
