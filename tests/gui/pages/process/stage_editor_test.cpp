// The stage page in a host window: the time texts, the header fields loaded and stored (only
// what the user changed), the caption check, the gates of the archive box and the rights
// label, the parameters and points with their delegate and clipboard, and the panel settings.
#include "gui/pages/process/stage_editor.h"

#include "common/exception.h"
#include "gui/framework/tree_box.h"
#include "gui/models/cyclogram_model.h"
#include "gui/pages/process/pstage_editor.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/version.h"
#include "zelta7/zelta7.h"

#include "support/gui_host_window.h"
#include "support/gui_scripted_prompt.h"
#include "support/gui_widgets.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QValidator>

#include <memory>
#include <string>
#include <vector>

namespace {

using test::child;
using boost::posix_time::hours;
using boost::posix_time::minutes;
using boost::posix_time::seconds;

// Short names for the two cnumber codes used to build regulator and stage targets.
constexpr std::uint32_t reg_code = cnumber::regulator_code;
constexpr std::uint32_t stage_group = cnumber::stage_code;

// The version is built from the type first and modpo overwritten after, so the letter survives.
void set_processor_letter(zelta7& root, char letter, std::uint32_t type = 785)
{
    root.cpu.ver = version(module_modif(type));
    root.cpu.ver.modpo = static_cast<std::uint8_t>(letter);
}

// A point with only its action and value set; the other fields keep their defaults.
stage_point time_point(std::uint32_t action, float value = 0.0f)
{
    stage_point p;
    // The action is wrapped in tagged_enum even for values a given target does not offer, which
    // the tests use to check resets.
    p.action = tagged_enum<stage_point_action_definition>(action);
    p.value = value;
    return p;
}

// Every test starts with three stages, the third without a caption, and two regulators to target;
// root is declared before host, so it outlives the window that shows it.
class stage_page : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(900, 1100);
        // Letter S is the default; tests that need another call set_processor_letter again before
        // show.
        set_processor_letter(root, 'S');
        for (int i = 0; i < 3; ++i)
            root.stages.push_back(stage());
        // The third stage's caption is emptied so its default "Stage 3" is in use.
        root.stages.at(2).caption.clear();
        // Two regulators give reg_code targets at indexes 0 and 1.
        for (int i = 0; i < 2; ++i)
            root.regs.push_back(regulator());
        page = new stage_editor(&host);
        page->make_emitter(page);
        host.show();
    }

    // Shows stage i through the host and returns it so tests can check what the page wrote.
    stage& show(std::size_t i = 0)
    {
        host.show_page(*page, root.stages.at(i));
        return root.stages.at(i);
    }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(*page, name); }
    QCheckBox* check(const char* name) const { return child<QCheckBox>(*page, name); }
    QGroupBox* group(const char* name) const { return child<QGroupBox>(*page, name); }
    QListView* params() const { return child<QListView>(*page, "params"); }
    QTableView* points() const { return child<QTableView>(*page, "points"); }
    TreeBox* param_chan() const { return child<TreeBox>(*page, "param_chan"); }
    // Making a row current makes the page show that parameter's points.
    void select_param(int row) { params()->setCurrentIndex(params()->model()->index(row, 0)); }
    // The actions of the parameter tool bar (0) or the point tool bar (1), in order.
    std::vector<QAction*> actions(int bar) const
    {
        QGroupBox* g = group(bar == 0 ? "parameters" : "param_points");
        const QList<QAction*> all = g->findChild<QToolBar*>()->actions();
        return std::vector<QAction*>(all.begin(), all.end());
    }
    // One character per action with text, '1' when enabled, '0' otherwise; actions without text
    // are skipped, so "1100" means the first two of four are on.
    std::string states(int bar) const
    {
        std::string s;
        for (QAction* a : actions(bar))
            if (!a->text().isEmpty())
                s += a->isEnabled() ? '1' : '0';
        return s;
    }
    // Sets the parameter's target picker and emits activated by hand, since that is when the page
    // applies a target.
    void pick_target(const cnumber& c)
    {
        treebox_set_signal(*param_chan(), c);
        emit param_chan()->activated();
    }

    // Outlives the window that shows it.
    zelta7 root;
    test::host_window host;
    test::scripted_prompt prompt;
    stage_editor* page = nullptr;
};

// hms_text does not wrap at 24 hours: 123 hours and 1 second give "123:00:01". parse_hms finds
// two-digit fields inside other text, and gives zero for "1:2:3" and for an empty text.
TEST(stage_time_texts, durations_and_their_texts)
{
    const struct {
        boost::posix_time::time_duration d;
        const char* text;
    } shown[] = { { seconds(0), "00:00:00" }, { hours(1) + minutes(2) + seconds(5), "01:02:05" },
        { hours(23) + minutes(59) + seconds(59), "23:59:59" }, { hours(123) + seconds(1), "123:00:01" } };
    for (const auto& c : shown)
        EXPECT_EQ(hms_text(c.d), QString::fromLatin1(c.text));

    const struct {
        const char* text;
        boost::posix_time::time_duration d;
    } parsed[] = { { "01:02:05", hours(1) + minutes(2) + seconds(5) }, { "99:59:59", hours(99) + minutes(59) + seconds(59) },
        { "x 12:34:56 y", hours(12) + minutes(34) + seconds(56) }, { "1:2:3", seconds(0) }, { "", seconds(0) } };
    for (const auto& c : parsed)
        EXPECT_EQ(parse_hms(QString::fromLatin1(c.text)), c.d) << c.text;
}

// length takes up to 99 hours while start_time stops at 23:59:59; both use the same input mask.
TEST_F(stage_page, the_time_fields_take_what_their_validators_allow)
{
    show();
    const struct {
        const char* field;
        const char* text;
        bool ok;
    } cases[] = {
        { "length", "99:59:59", true }, { "length", "00:60:00", false }, { "length", "24:00:00", true },
        { "start_time", "23:59:59", true }, { "start_time", "24:00:00", false }, { "start_time", "00:00:60", false },
    };
    for (const auto& c : cases) {
        QString text = QString::fromLatin1(c.text);
        int pos = 0;
        EXPECT_EQ(edit(c.field)->validator()->validate(text, pos) == QValidator::Acceptable, c.ok) << c.field << c.text;
        // The mask "99:99:99;0" allows digits only and uses no blank placeholder character.
        EXPECT_EQ(edit(c.field)->inputMask(), QStringLiteral("99:99:99;0"));
    }
    // loop_count is limited to 1 through 99.
    EXPECT_EQ(child<QSpinBox>(*page, "loop_count")->minimum(), 1);
    EXPECT_EQ(child<QSpinBox>(*page, "loop_count")->maximum(), 99);
}

// Values the widgets cannot show are loaded and committed without being changed; only fields the
// user edited are written.
TEST_F(stage_page, the_header_loads_and_stores_only_what_was_edited)
{
    stage& s = root.stages.at(1);
    s.is_enabled = true;
    s.caption = "Fill";
    s.description = "tank";
    s.start = cnumber(80, 1);
    s.stop = cnumber(81, 2);
    // 120 hours does not fit two hour digits, 0 is below the box's 1 and 9 is past the combo's
    // items; all three must survive the commit.
    s.length = hours(120) + seconds(3); // beyond the field's two hour digits
    s.loop_count = 0;                   // below the box's range
    s.next = 9;                         // beyond the combo's items
    s.is_timed = true;
    s.start_time = hours(7) + minutes(30);
    // Bit 0 is the rightmost character, so "1000001" sets bits 0 and 6, shown as monday and
    // sunday.
    s.days = std::bitset<7>("1000001");
    const stage before = s;
    show(1);

    EXPECT_TRUE(group("is_enabled")->isChecked());
    EXPECT_EQ(edit("caption")->text(), QStringLiteral("Fill"));
    EXPECT_EQ(treebox_get_signal(*child<TreeBox>(*page, "start_channel")), cnumber(80, 1));
    EXPECT_EQ(edit("start_time")->displayText(), QStringLiteral("07:30:00"));
    EXPECT_TRUE(check("monday")->isChecked());
    EXPECT_TRUE(check("sunday")->isChecked());
    EXPECT_FALSE(check("tuesday")->isChecked());
    auto* next = child<QComboBox>(*page, "next");
    // "None" followed by the three stages; item 2 is stage index 1, the one shown.
    ASSERT_EQ(next->count(), 4);
    EXPECT_EQ(next->itemText(0), QStringLiteral("None"));
    EXPECT_EQ(next->itemText(2).toStdString(), s.display_name());
    // next 9 has no item, so nothing is current.
    EXPECT_EQ(next->currentIndex(), -1);

    // Committing with no edits must leave the stage equal to its copy.
    ASSERT_TRUE(host.commit());
    EXPECT_TRUE(s.compare(nullptr, before));
    EXPECT_EQ(s.length, before.length);
    EXPECT_EQ(s.loop_count, 0u);
    EXPECT_EQ(s.next, 9u);
    EXPECT_EQ(s.description, "tank");

    // Edited fields are written; the stage can name itself.
    next->setCurrentIndex(2);
    child<QSpinBox>(*page, "loop_count")->setValue(7);
    edit("length")->setText(QStringLiteral("01:00:00"));
    // Unchecking the group named is_infinite is expected to set the field is_infinite.
    group("is_infinite")->setChecked(false);
    // Tuesday is bit 1, one past monday's bit 0.
    check("tuesday")->setChecked(true);
    check("autorun")->setChecked(true);
    ASSERT_TRUE(host.commit());
    stage expected = before;
    expected.next = 2;
    expected.loop_count = 7;
    expected.length = hours(1);
    expected.is_infinite = true;
    expected.days.set(1);
    expected.is_auto = true;
    EXPECT_TRUE(s.compare(nullptr, expected));
    EXPECT_EQ(s.length, hours(1));
}

// Each case types a caption and also toggles autorun; a refused caption throws on commit and
// neither the caption nor autorun is written.
TEST_F(stage_page, a_caption_another_stage_shows_is_refused_before_anything_is_written)
{
    root.stages.at(0).caption = "Heat";
    stage& s = root.stages.at(1);
    s.caption = "Cool";
    // Refused: another stage's caption, the same with outer blanks, and the unnamed stage's
    // default; accepted: other case, the stage's own caption and a new one.
    const struct {
        const char* typed;
        bool refused;
    } cases[] = {
        { "Heat", true }, { " Heat ", true }, { "Stage 3", true }, // the unnamed stage's default
        { "heat", false }, { "Cool", false }, { "Dry", false },
    };
    for (const auto& c : cases) {
        show(1);
        const std::string kept = s.caption;
        edit("caption")->setText(QString::fromLatin1(c.typed));
        // A second edit in the same commit, to show a refused caption stops it too.
        check("autorun")->setChecked(!s.is_auto);
        // The flag as it stands before the commit; a refused commit must leave it so.
        const bool autorun = s.is_auto;
        if (c.refused) {
            EXPECT_THROW(host.commit(), exception) << c.typed;
            EXPECT_EQ(s.caption, kept) << c.typed;
            EXPECT_EQ(s.is_auto, autorun) << c.typed;
        } else {
            EXPECT_TRUE(host.commit()) << c.typed;
            EXPECT_EQ(s.caption, c.typed);
        }
    }
    // The exception text is fixed: "Stage same caption already exist".
    try {
        show(1);
        edit("caption")->setText(QStringLiteral("Heat"));
        host.commit();
        FAIL();
    } catch (const exception& e) {
        EXPECT_STREQ(e.what(), "Stage same caption already exist");
    }

    // Typing writes at once, but never a refused caption.
    s.is_enabled = true;
    show(1);
    edit("caption")->clear();
    // "Hea" is unique and is written; the "t" that makes "Heat" is refused, so "Hea" stays.
    QTest::keyClicks(edit("caption"), QStringLiteral("Hea"));
    EXPECT_EQ(s.caption, "Hea");
    QTest::keyClicks(edit("caption"), QStringLiteral("t"));
    EXPECT_EQ(s.caption, "Hea");
}

// The archive box takes input with letter C and not with B, nor with S on a disabled stage; the
// rights label follows the enabled flag.
TEST_F(stage_page, the_archive_box_and_the_rights_label_follow_the_enabled_group_and_the_letter)
{
    const struct {
        char letter;
        bool enabled;
        bool archive;
    } cases[] = { { 'B', true, false }, { 'C', true, true }, { 'S', false, false } };
    for (const auto& c : cases) {
        set_processor_letter(root, c.letter);
        root.stages.at(0).is_enabled = c.enabled;
        show();
        // The letter is printed so a failing row names its case.
        EXPECT_EQ(check("arch")->isEnabled(), c.archive) << c.letter;
        EXPECT_EQ(child<QLabel>(*page, "rigs")->isEnabled(), c.enabled) << c.letter;
    }
    // The group's click is written at once.
    group("is_enabled")->setChecked(true);
    emit group("is_enabled")->clicked(true);
    EXPECT_TRUE(root.stages.at(0).is_enabled);
}

// Adds a parameter and a point and checks their defaults, then how actions reset when a target is
// applied.
TEST_F(stage_page, parameters_and_points_with_their_defaults_and_tool_bars)
{
    stage& s = show();
    // Only the add action is on with no parameter.
    EXPECT_EQ(states(0), "1000");
    EXPECT_FALSE(param_chan()->isEnabled());
    // Adding makes a parameter with target cnumber(0, 0) and no points.
    actions(0)[0]->trigger();
    ASSERT_EQ(s.size(), 1u);
    select_param(0);
    // The target picker starts disabled; selecting the new row enables the second parameter
    // action.
    EXPECT_EQ(s.at(0).chan, cnumber(0, 0));
    EXPECT_TRUE(s.at(0).empty());
    EXPECT_EQ(states(0), "1100");
    EXPECT_EQ(states(1), "1000");
    // A new point is a time point at zero seconds with event cnumber(80, 0), action 0 and value 0.
    actions(1)[0]->trigger();
    ASSERT_EQ(s.at(0).size(), 1u);
    const stage_point& p = s.at(0).at(0);
    EXPECT_EQ(p.type.value(), stage_point_type_definition::time);
    EXPECT_EQ(p.time, seconds(0));
    EXPECT_EQ(p.event, cnumber(80, 0));
    EXPECT_EQ(p.action.value(), 0u);
    EXPECT_EQ(p.value, 0.0f);
    // Four point columns for this target.
    EXPECT_EQ(points()->model()->columnCount(), 4);

    // A regulator's actions above 3 are reset when a discrete output takes its place.
    s.at(0).chan = cnumber(reg_code, 0);
    s.at(0).remove(0);
    for (std::uint32_t a : { 1u, 3u, 7u, 9u, 13u })
        s.at(0).push_back(time_point(a));
    show();
    EXPECT_EQ(points()->model()->columnCount(), 5);
    // Applying a discrete output resets every action above 3 to 0: {1, 3, 7, 9, 13} becomes {1, 3,
    // 0, 0, 0}.
    pick_target(cnumber(80, 3));
    EXPECT_EQ(s.at(0).chan, cnumber(80, 3));
    std::vector<std::uint32_t> actions_left;
    for (const stage_point& q : s.at(0))
        actions_left.push_back(q.action.value());
    EXPECT_EQ(actions_left, (std::vector<std::uint32_t> { 1, 3, 0, 0, 0 }));
    EXPECT_EQ(states(1), "1111");

    // Letters below S of a 785 offer no actions 10 to 13: they go when the target is applied again.
    set_processor_letter(root, 'R');
    s.at(0).chan = cnumber(reg_code, 0);
    s.at(0).at(0).action = tagged_enum<stage_point_action_definition>(12);
    show();
    EXPECT_EQ(s.at(0).at(0).action.value(), 12u) << "showing resets nothing";
    pick_target(cnumber(reg_code, 0));
    EXPECT_EQ(s.at(0).at(0).action.value(), 0u);
}

// Selecting another parameter and back must not change a parameter that targets a table.
TEST_F(stage_page, viewing_a_table_parameter_keeps_its_reference)
{
    root.tables.push_back(table());
    stage& s = root.stages.at(0);
    stage_param p;
    p.chan = cnumber(cnumber::table_code, 0);
    // Action 2 on a table target must still be 2 after the commit.
    p.push_back(time_point(2));
    s.push_back(p);
    stage_param q;
    q.chan = cnumber(40, 1);
    s.push_back(q);
    const stage before = s;
    show();
    EXPECT_EQ(points()->model()->columnCount(), 4);
    EXPECT_EQ(points()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Value"));
    // Moving to row 1 and back to row 0 reloads the table parameter's points.
    select_param(1);
    select_param(0);
    // The whole stage must equal its copy after the commit.
    ASSERT_TRUE(host.commit());
    EXPECT_TRUE(s.compare(nullptr, before));
    EXPECT_EQ(s.at(0).at(0).action.value(), 2u);
}

// The delegate picks an editor per column and, for the value column, by action: a number box
// limited to the output's scale, a channel picker, or none.
TEST_F(stage_page, the_point_editors_by_column_and_kind)
{
    auto& out = dynamic_cast<analog_output&>(*root.chans.find_channel(cnumber(120, 0)));
    // The output's scale sets the value box's range: minimum -5 and a maximum within 1e-4 of
    // 250.12346.
    out.scale.low = -5.0f;
    out.scale.high = 250.123456f;
    stage& s = root.stages.at(0);
    stage_param ao;
    ao.chan = cnumber(120, 0);
    // Row 0 holds action 3 with value 1.234567, row 1 action 1.
    ao.push_back(time_point(3, 1.234567f));
    ao.push_back(time_point(1));
    s.push_back(ao);
    stage_param r;
    r.chan = cnumber(reg_code, 1);
    r.push_back(time_point(7, 2.0f));
    r.push_back(time_point(9));
    r.push_back(time_point(2));
    s.push_back(r);
    show();

    QAbstractItemDelegate* d = points()->itemDelegate();
    const auto editor = [&](int row, int column) {
        return std::unique_ptr<QWidget>(
            d->createEditor(points()->viewport(), QStyleOptionViewItem(), points()->model()->index(row, column)));
    };
    // Column 4 of row 0 is the value cell of the analog output parameter.
    auto box = editor(0, 4);
    auto* number = qobject_cast<QDoubleSpinBox*>(box.get());
    ASSERT_NE(number, nullptr);
    EXPECT_DOUBLE_EQ(number->minimum(), -5.0);
    // Loading and writing back unchanged is expected to keep 1.234567; a new value of 100.5 is
    // written.
    EXPECT_NEAR(number->maximum(), 250.12346, 1e-4);
    // Written back only when changed: the stored digits stay.
    d->setEditorData(number, points()->model()->index(0, 4));
    d->setModelData(number, points()->model(), points()->model()->index(0, 4));
    EXPECT_EQ(s.at(0).at(0).value, 1.234567f);
    number->setValue(100.5);
    d->setModelData(number, points()->model(), points()->model()->index(0, 4));
    EXPECT_EQ(s.at(0).at(0).value, 100.5f);
    // Column 0 takes a combo, column 1 a line edit, column 2 a channel picker.
    EXPECT_NE(qobject_cast<QComboBox*>(editor(0, 0).get()), nullptr);
    EXPECT_NE(qobject_cast<QLineEdit*>(editor(0, 1).get()), nullptr);
    EXPECT_NE(qobject_cast<TreeBox*>(editor(0, 2).get()), nullptr);
    // The action combo for an analog output has four items, and the point's action 3 is current
    // after loading.
    auto actions_box = editor(0, 3);
    auto* combo = qobject_cast<QComboBox*>(actions_box.get());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 4);
    d->setEditorData(combo, points()->model()->index(0, 3));
    EXPECT_EQ(combo->currentData().toInt(), 3);

    // The time cell takes hh:mm:ss.
    auto time_box = editor(1, 1);
    // The time cell parses hh:mm:ss: "01:02:03" is written as 1 hour, 2 minutes and 3 seconds.
    auto* time = qobject_cast<QLineEdit*>(time_box.get());
    time->setText(QStringLiteral("01:02:03"));
    d->setModelData(time, points()->model(), points()->model()->index(1, 1));
    EXPECT_EQ(s.at(0).at(1).time, hours(1) + minutes(2) + seconds(3));

    // The regulator parameter: action 7 gets a number box, 9 a channel picker and 2 no editor.
    select_param(1);
    EXPECT_NE(qobject_cast<QDoubleSpinBox*>(editor(0, 4).get()), nullptr);
    EXPECT_NE(qobject_cast<TreeBox*>(editor(1, 4).get()), nullptr);
    EXPECT_EQ(editor(2, 4), nullptr);
    EXPECT_EQ(static_cast<int>(s.at(1).at(2).action.value()), 2);
}

// A stored value past the output's scale opens clamped in the box but is not written back unless
// changed.
TEST_F(stage_page, an_untouched_value_cell_keeps_a_value_beyond_the_outputs_scale)
{
    auto& out = dynamic_cast<analog_output&>(*root.chans.find_channel(cnumber(120, 0)));
    out.scale.low = 0.0f;
    out.scale.high = 100.0f;
    stage& s = root.stages.at(0);
    stage_param ao;
    ao.chan = cnumber(120, 0);
    // 300.5 is past the scale's 0 to 100.
    ao.push_back(time_point(3, 300.5f));
    s.push_back(ao);
    show();

    QAbstractItemDelegate* d = points()->itemDelegate();
    const QModelIndex cell = points()->model()->index(0, 4);
    std::unique_ptr<QWidget> box(d->createEditor(points()->viewport(), QStyleOptionViewItem(), cell));
    auto* number = qobject_cast<QDoubleSpinBox*>(box.get());
    ASSERT_NE(number, nullptr);
    d->setEditorData(number, cell);
    // The box shows 100, the top of its range.
    EXPECT_DOUBLE_EQ(number->value(), 100.0);
    // Writing back the untouched box keeps 300.5.
    d->setModelData(number, points()->model(), cell);
    EXPECT_EQ(s.at(0).at(0).value, 300.5f);
    // A changed value, 99, is written.
    number->setValue(99.0);
    d->setModelData(number, points()->model(), cell);
    EXPECT_EQ(s.at(0).at(0).value, 99.0f);
}

// Ctrl+C on the parameter list copies the current parameter and Ctrl+V writes it over the current
// one; the list claims both keys.
TEST_F(stage_page, ctrl_c_and_ctrl_v_copy_a_parameter_into_another)
{
    stage& s = root.stages.at(0);
    stage_param a;
    a.chan = cnumber(reg_code, 0);
    a.push_back(time_point(8, 4.5f));
    a.push_back(time_point(1));
    s.push_back(a);
    stage_param b;
    b.chan = cnumber(40, 0);
    s.push_back(b);
    show();
    // What a key with a shortcut does first: the focused list is asked, then its parents.
    const auto key = [this](Qt::Key k) {
        // The event starts ignored, so it ends accepted only if the list or a parent takes the
        // shortcut.
        QKeyEvent e(QEvent::ShortcutOverride, k, Qt::ControlModifier);
        e.ignore();
        QApplication::sendEvent(params(), &e);
        return e.isAccepted();
    };

    // Nothing copied yet: nothing changes.
    select_param(1);
    // With nothing copied the key is still claimed, and parameter 1 keeps its target and stays
    // empty.
    EXPECT_TRUE(key(Qt::Key_V)) << "the main window's paste never sees the key";
    EXPECT_TRUE(s.at(1).empty());
    EXPECT_EQ(s.at(1).chan, cnumber(40, 0));

    // Copying parameter 0 leaves a copy the page holds.
    select_param(0);
    EXPECT_TRUE(key(Qt::Key_C));
    ASSERT_NE(page->copied_param(), nullptr);
    select_param(1);
    // Pasting onto parameter 1 gives it parameter 0's target and points.
    EXPECT_TRUE(key(Qt::Key_V));
    EXPECT_EQ(s.at(1).chan, cnumber(reg_code, 0));
    EXPECT_TRUE(s.at(1).compare(nullptr, s.at(0)));
    // The paste overwrites and adds no parameter: there are still two.
    EXPECT_EQ(s.size(), 2u);
}

// A field number selects its widget and, for parameter and point fields, the matching rows.
TEST_F(stage_page, field_numbers_select_their_widgets)
{
    stage& s = root.stages.at(0);
    for (int i = 0; i < 3; ++i) {
        stage_param p;
        p.chan = cnumber(40, 0);
        p.push_back(stage_point());
        p.push_back(stage_point());
        s.push_back(p);
    }
    show();
    // 0 is start_channel and 4 is next.
    EXPECT_EQ(page->field_widget(0), child<QWidget>(*page, "start_channel"));
    EXPECT_EQ(page->field_widget(4), child<QWidget>(*page, "next"));
    // Field 7 returns the target picker and is expected to select parameter row 2, the last of
    // three.
    EXPECT_EQ(page->field_widget(7), param_chan());
    EXPECT_EQ(params()->currentIndex().row(), 2);
    // 45 + 64 * 1 + 1, that is 110, is expected to return the points table and select parameter
    // row 1 and point row 1.
    EXPECT_EQ(page->field_widget(45 + 64 * 1 + 1), points());
    EXPECT_EQ(params()->currentIndex().row(), 1);
    EXPECT_EQ(points()->currentIndex().row(), 1);
    // 45 + 64 * 40 gives no widget: there is no parameter at that row.
    EXPECT_EQ(page->field_widget(45 + 64 * 40), nullptr);
}

// ---- panel settings ------------------------------------------------------------------------

class panel_settings : public stage_page {
protected:
    // Panel modules at 41 and 43 with panels 0 and 2 at software 80 and 79; every stage enabled.
    void SetUp() override
    {
        stage_page::SetUp();
        // The items for these two addresses are expected to be selectable, the others not.
        root.modules.make_module(1553, false).address = 41;
        root.modules.make_module(1553, false).address = 43;
        // Panel 0 at 80 shows the confirm box; panel 2 at 79 hides it.
        root.panels[0].ver.modpo = 80;
        root.panels[2].ver.modpo = 79;
        for (stage& s : root.stages)
            s.is_enabled = true;
    }
    pstage_editor* ps() const { return page->panel_page(); }
    QListWidget* list() const { return child<QListWidget>(*ps(), "panels"); }
    QLineEdit* caption() const { return child<QLineEdit>(*ps(), "caption"); }
    QCheckBox* box(const char* name) const { return child<QCheckBox>(*ps(), name); }
    QGroupBox* enabled() const { return child<QGroupBox>(*ps(), "enabled"); }
    // Clears and types key by key, so the page writes the caption at each keystroke.
    void type_caption(const QString& text)
    {
        caption()->clear();
        QTest::keyClicks(caption(), text);
    }
};

// Eight items, one per panel; an item is selectable when its panel is on the bus and bold when its
// setting is on.
TEST_F(panel_settings, items_show_bus_and_enabled_panels_and_the_confirm_box_follows_the_version)
{
    stage& s = root.stages.at(0);
    s.psettings[2].enabled = true;
    show();
    // Panels 1 and 7 have no module and are expected not to be selectable.
    ASSERT_EQ(list()->count(), 8);
    const struct {
        int row;
        bool selectable;
        bool bold;
    } items[] = { { 0, true, false }, { 1, false, false }, { 2, true, true }, { 7, false, false } };
    for (const auto& c : items) {
        EXPECT_EQ(list()->item(c.row)->flags().testFlag(Qt::ItemIsEnabled), c.selectable) << c.row;
        EXPECT_EQ(list()->item(c.row)->font().bold(), c.bold) << c.row;
    }
    // The panel caption takes at most 18 characters.
    EXPECT_EQ(caption()->maxLength(), 18);
    list()->setCurrentRow(0);
    // The confirm box follows the current panel's software.
    EXPECT_FALSE(box("confirm")->isHidden());
    list()->setCurrentRow(2);
    EXPECT_TRUE(box("confirm")->isHidden());
    EXPECT_TRUE(enabled()->isEnabled());
}

// With no panel module, neither the enabled group nor the copy box takes input.
TEST_F(stage_page, without_a_panel_module_no_panel_setting_can_be_switched)
{
    show();
    EXPECT_FALSE(child<QGroupBox>(*page->panel_page(), "enabled")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(*page->panel_page(), "copy")->isEnabled());
}

// With copy on, only the first enabled panel's caption is editable and typing writes it to every
// panel; switching copy off writes the shown caption to every panel.
TEST_F(panel_settings, copy_caption_rules)
{
    stage& s = root.stages.at(0);
    s.psettings[0].enabled = true;
    s.psettings[0].set_caption("First");
    s.psettings[2].enabled = true;
    s.psettings[2].set_caption("Third");
    s.copy = true;
    const stage before = s;
    show();
    // Moving between rows and committing without edits must change no panel setting.
    list()->setCurrentRow(0);
    list()->setCurrentRow(2);
    ASSERT_TRUE(host.commit());
    EXPECT_TRUE(s.compare_panel_settings(nullptr, before)) << "an unapplied copy rule changes nothing";
    EXPECT_EQ(s.psettings[2].caption(), "Third");

    // With the copy box checked only the first enabled panel's caption is editable.
    EXPECT_FALSE(caption()->isEnabled());
    // Row 0, the first enabled panel, takes the caption while copy is on.
    list()->setCurrentRow(0);
    EXPECT_TRUE(caption()->isEnabled());
    // Each keystroke is written to all eight panels.
    type_caption(QStringLiteral("Shared"));
    for (const stage_panel_settings& r : s.psettings)
        EXPECT_EQ(r.caption(), "Shared");

    // Switching the box off copies the shown caption as well.
    list()->setCurrentRow(2);
    // Set in the data and reshown, so the caption field shows "Own" for row 2.
    s.psettings[2].set_caption("Own");
    show();
    list()->setCurrentRow(2);
    // Clicking copy off is expected to copy "Own" to every panel on commit.
    box("copy")->click();
    ASSERT_TRUE(host.commit());
    EXPECT_FALSE(s.copy);
    for (const stage_panel_settings& r : s.psettings)
        EXPECT_EQ(r.caption(), "Own");
}

// The enabled group writes the panel flag at once, makes the item bold and opens the caption; a
// box edit is written when the current row changes and is committed.
TEST_F(panel_settings, the_enabled_group_writes_through_the_stage_page)
{
    stage& s = show();
    list()->setCurrentRow(0);
    EXPECT_FALSE(caption()->isEnabled());
    // setChecked alone emits no clicked, so the signal is sent by hand.
    enabled()->setChecked(true);
    emit enabled()->clicked(true);
    EXPECT_TRUE(s.psettings[0].enabled);
    EXPECT_TRUE(list()->item(0)->font().bold());
    EXPECT_TRUE(caption()->isEnabled());
    // Typing writes the caption at once.
    type_caption(QStringLiteral("Panel text"));
    EXPECT_EQ(s.psettings[0].caption(), "Panel text");
    // The start box is expected to be written on the commit after the row changes.
    box("start")->setChecked(true);
    list()->setCurrentRow(2);
    ASSERT_TRUE(host.commit());
    EXPECT_TRUE(s.psettings[0].start_enabled);
}

} // namespace

namespace {

// A copied stage can be pasted only over a stage; pasting writes it, reloads the widgets and
// announces both the stage and the stage list.
TEST_F(stage_page, a_copied_stage_pastes_over_another_and_both_are_announced)
{
    stage& source = root.stages.at(0);
    source.loop_count = 9;
    source.is_enabled = true;
    stage_param p;
    p.chan = cnumber(40, 2);
    source.push_back(p);
    show(0);
    // Copying is offered for a shown stage; a regulator cannot be pasted here.
    EXPECT_TRUE(page->can_copy());
    const std::unique_ptr<unit> copied(page->copy());
    ASSERT_NE(dynamic_cast<stage*>(copied.get()), nullptr);
    EXPECT_FALSE(page->can_paste(root.regs.at(0)));

    stage& target = show(1);
    // The copy is pasted over stage 1.
    ASSERT_TRUE(page->can_paste(*copied));
    // Cleared so only the paste's calls are checked.
    host.clear_calls();
    page->paste(*copied);
    EXPECT_TRUE(target.compare(nullptr, source));
    EXPECT_EQ(target.size(), 1u);
    EXPECT_TRUE(group("is_enabled")->isChecked());
    EXPECT_EQ(child<QSpinBox>(*page, "loop_count")->value(), 9);
    // Only unit_changed calls are gathered, in the order the host saw them.
    std::vector<const unit*> announced;
    for (const auto& c : host.calls())
        if (c.name == "unit_changed")
            announced.push_back(c.u);
    // First the pasted stage, then the list of stages.
    EXPECT_EQ(announced, (std::vector<const unit*> { &target, &root.stages }));
}

} // namespace

namespace {

// The point columns and action count follow the kind of target the parameter has.
TEST_F(stage_page, columns_and_actions_follow_the_parameters_target)
{
    const struct {
        cnumber target;
        int columns;
        int actions;
    } cases[] = {
        { cnumber(0, 1), 4, 3 },    // a discrete input
        { cnumber(40, 1), 4, 3 },   // an analog input
        { cnumber(80, 1), 4, 4 },   // a discrete output
        { cnumber(120, 1), 5, 4 },  // an analog output
        { cnumber(reg_code, 1), 5, 14 },
        { cnumber(cnumber::stage_code, 2), 4, 5 },
    };
    stage& s = root.stages.at(0);
    // One parameter per case, each with one point so row 0 has an action cell.
    for (const auto& c : cases) {
        stage_param p;
        p.chan = c.target;
        p.push_back(stage_point());
        s.push_back(p);
    }
    show(0);
    // Each row is selected in turn and its action combo opened at column 3.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        select_param(static_cast<int>(i));
        ASSERT_NE(points()->model(), nullptr) << i;
        EXPECT_EQ(points()->model()->columnCount(), cases[i].columns) << i;
        std::unique_ptr<QWidget> editor(points()->itemDelegate()->createEditor(
            points()->viewport(), QStyleOptionViewItem(), points()->model()->index(0, 3)));
        auto* combo = qobject_cast<QComboBox*>(editor.get());
        ASSERT_NE(combo, nullptr) << i;
        // The row index is printed so a failure names its case.
        EXPECT_EQ(combo->count(), cases[i].actions) << i;
    }
}

} // namespace

namespace {

// A new length of other digits and a new description are both written on commit.
TEST_F(stage_page, a_length_of_other_digits_and_a_description_are_written)
{
    stage& s = root.stages.at(0);
    // 10 hours becomes 01:00:00 in the field below.
    s.length = hours(10);
    s.description = "old";
    show(0);
    // The description is a plain text edit, set with setPlainText.
    edit("length")->setText(QStringLiteral("01:00:00"));
    child<QPlainTextEdit>(*page, "description")->setPlainText(QStringLiteral("new"));
    ASSERT_TRUE(host.commit());
    // The length is expected to be 1 hour and the description "new".
    EXPECT_EQ(s.length, hours(1));
    EXPECT_EQ(s.description, "new");
}

} // namespace
