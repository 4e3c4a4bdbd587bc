// The scheme page in the host window: the tools each panel offers, the element list, the
// caption, Clear with its undo, the validator's element, the window's copy and paste, the
// background picture saved, the view state, and what visiting and editing leave in the file.
#include "scheme_page_support.h"

#include "common/validator.h"
#include "gui/framework/eater.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/process/cyclogram.h"

#include "support/full_config.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QFileInfo>

#include <vector>

namespace {

using namespace scheme_test;

// Builds the expected-string form of the tool row: the data value of each action whose object name
// starts with "tool_", in toolbar order, separated by single spaces. With enabled_only, disabled
// tools are dropped, so tools 1 (enabled) and 3 (disabled) give "1 3", or just "1"; a row with no
// tools gives an empty string.
std::string kinds_text(const QToolBar& bar, bool enabled_only)
{
    std::string s;
    for (const QAction* a : bar.actions()) {
        // Separators and any other toolbar actions carry no kind number and are left out of the
        // string.
        if (!a->objectName().startsWith(QLatin1String("tool_")))
            continue;
        if (enabled_only && !a->isEnabled())
            continue;
        // The space goes only between entries, so the result has no leading or trailing blank and
        // compares exactly with the table's strings.
        if (!s.empty())
            s += ' ';
        s += std::to_string(a->data().toUInt());
    }
    return s;
}

class scheme_page : public page_fixture {};

// One row of the gating table: panel type and version, how many regulators and stages the root
// holds, then the kinds_text strings expected with and without the enabled filter.
struct gating_case {
    std::uint32_t type;
    std::uint8_t version;
    std::size_t regulators;
    std::size_t stages;
    const char* shown;
    const char* enabled;
};

TEST_F(scheme_page, the_tool_row_shows_and_enables_the_kinds_the_panel_offers)
{
    // Reading the rows together: panel_1601 at version 78 with one regulator and one stage enables
    // all sixteen kinds, while version 80 with neither leaves 8 and 16 shown but disabled. The
    // 1553 row at version 78 with no stage shows 16 and leaves it disabled.
    const gating_case cases[] = {
        { device_code::panel_1601, 73, 1, 1, "1 2 3 4 5 6 7 8 9 11", "1 2 3 4 5 6 7 8 9 11" },
        { device_code::panel_1601, 74, 1, 1, "1 2 3 4 5 6 7 8 9 10 11 12 13", "1 2 3 4 5 6 7 8 9 10 11 12 13" },
        { device_code::panel_1601, 78, 1, 1, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16",
            "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16" },
        { device_code::panel_1601, 80, 0, 0, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16",
            "1 2 3 4 5 6 7 9 10 11 12 13 14 15" },
        { device_code::panel_1553, 67, 1, 1, "1 2 3 4 5 6 7 8 9", "1 2 3 4 5 6" },
        { device_code::panel_1553, 70, 1, 1, "1 2 3 4 5 6 7 8 9", "1 2 3 4 5 6 7 8" },
        { device_code::panel_1553, 78, 1, 0, "1 2 3 4 5 6 7 8 9 14 15 16", "1 2 3 4 5 6 7 8 9 14 15" },
        { device_code::panel_1585, 80, 1, 1, "1 2 3 4 5 6 7 8 9 14 15 16", "1 2 3 4 5 6 7 9 14 15 16" },
    };
    for (const gating_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " version " + std::to_string(c.version));
        // A fresh root per case keeps panels, regulators and stages from earlier rows out of this
        // one.
        root_ = std::make_unique<zelta7>();
        panel& p = make_panel(c.type, c.version);
        // The counts are set before show(), because the tool row is built when the scheme is
        // shown.
        root_->regs.resize(c.regulators);
        root_->stages.resize(c.stages);
        show(p.screens.mschs().at(0));
        EXPECT_EQ(kinds_text(*page_->toolbar(), false), c.shown);
        EXPECT_EQ(kinds_text(*page_->toolbar(), true), c.enabled);
        // Disabling single tools never disables the toolbar itself.
        EXPECT_TRUE(page_->toolbar()->isEnabled());
    }
}

TEST_F(scheme_page, each_load_builds_the_tools_anew_without_keeping_the_old_ones)
{
    make_panel(device_code::panel_1601, 80);
    show(scheme());
    // The count after the first load is the reference that the two later loads must match.
    const int actions = page_->toolbar()->actions().size();
    show(scheme());
    show(scheme());
    // Objects scheduled with deleteLater only go away when deferred-delete events are processed,
    // so they are flushed before children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page_->toolbar()->actions().size(), actions);
    // Sixteen direct Eater children remain, the same number as the kinds this panel and version
    // show in the gating table.
    EXPECT_EQ(canvas()->findChildren<Eater*>(QString(), Qt::FindDirectChildrenOnly).size(), 16);
    EXPECT_EQ(page_->findChildren<QAction*>(QStringLiteral("tool_value")).size(), 1);
}

TEST_F(scheme_page, the_element_list_names_the_elements_from_the_top_of_the_drawing_order)
{
    make_panel();
    // One regulator exists so that REG1 resolves to a display name in the Control row.
    root_->regs.resize(1);
    msch_screen& s = scheme();
    add(s, 1, 10, 10, 70, 17).channel = cnumber::parse("AI1.3");
    add(s, 7, 100, 10, 140, 60);
    msch_element& control = add(s, 8, 10, 200, 70, 17);
    control.channel = cnumber::parse("REG1");
    msch_element& button = add(s, 9, 200, 200, 70, 30);
    button.move_button = true;
    show(s);
    auto* list = page_->element_list();
    std::vector<std::string> rows;
    for (int i = 0; i < list->count(); ++i)
        rows.push_back(list->itemText(i).toStdString() + "=" + std::to_string(list->itemData(i).toUInt()));
    // The list opens with None=0, then runs from the last added element to the first. Each row
    // shows its kind name and position, plus the channel or regulator name if it has one. Its data
    // is the element's index plus one, so the fourth element added is "Button [4]" with data 4.
    const std::vector<std::string> expected = { "None=0", "Button [4]=4",
        "Control [3]: " + root_->regs.at(0).display_name() + "=3", "Trend [2]=2", "Value [1]: AI1.3=1" };
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(list->isEnabled());
}

TEST_F(scheme_page, choosing_a_row_of_the_list_makes_its_element_current_with_an_empty_selection)
{
    msch_screen& s = show_with({ { 4, 10, 10, 30, 80 }, { 4, 100, 10, 30, 80 } });
    auto* list = page_->element_list();
    // Row 2 is the third row: None, then the second element, then the first, so it stands for
    // s.at(0).
    list->setCurrentIndex(2);
    page_->on_list_index_changed(2);
    EXPECT_EQ(canvas()->current(), &s.at(0));
    EXPECT_TRUE(canvas()->selection().empty());
    // Row 0 is None and leaves no element current.
    page_->on_list_index_changed(0);
    EXPECT_EQ(canvas()->current(), nullptr);
}

TEST_F(scheme_page, the_caption_reaches_the_scheme_at_every_keystroke_and_stops_at_19_characters)
{
    make_panel();
    show(scheme());
    auto* edit = test::child<QLineEdit>(*page_, "caption_edit");
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("Boiler"));
    EXPECT_EQ(scheme().caption, "Boiler");
    // Six keystrokes must give at least six change notifications, so every key reaches the scheme.
    EXPECT_GE(changes(), 6u);
    QTest::keyClicks(edit, QStringLiteral(" house number twenty"));
    // "Boiler" plus the twenty typed characters would make 26, but the caption stops at 19.
    EXPECT_EQ(scheme().caption.size(), 19u);
}

TEST_F(scheme_page, clear_asks_and_one_undo_brings_the_elements_back)
{
    msch_screen& s = show_with({ { 4, 10, 10, 30, 80 }, { 5, 100, 10, 60, 60 } });
    auto* clear = test::child<QPushButton>(*page_, "clear_button");
    ASSERT_TRUE(clear->isEnabled());
    {
        // Each prompt lives in its own block, so its scripted answer and its recorded boxes cover
        // only that one click.
        test::scripted_prompt prompt;
        prompt.answer_button(QStringLiteral("No"));
        clear->click();
        ASSERT_EQ(prompt.boxes().size(), 1u);
        EXPECT_EQ(prompt.boxes()[0].text.toStdString(), "Delete all elements?");
        EXPECT_EQ(prompt.boxes()[0].title, clear->text());
        EXPECT_EQ(prompt.boxes()[0].default_button, 1);
    }
    EXPECT_EQ(s.size(), 2u);
    {
        test::scripted_prompt prompt;
        prompt.answer_button(QStringLiteral("Yes"));
        clear->click();
    }
    EXPECT_EQ(s.size(), 0u);
    EXPECT_GE(changes(), 1u);
    // With no elements left, both Clear and the element list are disabled.
    EXPECT_FALSE(clear->isEnabled());
    EXPECT_FALSE(page_->element_list()->isEnabled());
    // A single Ctrl+Z on the canvas brings back both elements in their order, so the second is
    // again of kind 5.
    key(canvas(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s.at(1).type.value(), 5u);
}

TEST_F(scheme_page, clear_of_a_scheme_with_only_a_background_keeps_the_picture)
{
    make_panel();
    msch_screen& s = scheme();
    s.bg_image = png_bytes(773, 591, Qt::green);
    show(s);
    // Clear is disabled because there are no elements, while Save is enabled because a background
    // picture exists.
    EXPECT_FALSE(test::child<QPushButton>(*page_, "clear_button")->isEnabled());
    EXPECT_TRUE(test::child<QPushButton>(*page_, "save_button")->isEnabled());
    test::scripted_prompt prompt;
    prompt.answer_button(QStringLiteral("Yes"));
    // on_clear is called directly, past the disabled button. It still asks once, and answering Yes
    // leaves the picture in place.
    page_->on_clear();
    EXPECT_EQ(prompt.boxes().size(), 1u);
    EXPECT_FALSE(s.bg_image.empty());
}

TEST_F(scheme_page, focus_field_reaches_the_last_element_of_a_large_scheme)
{
    make_panel(device_code::panel_1601, 80);
    msch_screen& s = scheme();
    for (int i = 0; i < 300; ++i)
        add(s, 4, i % 900, 50, 20, 60);
    show(s);
    validator_message m;
    m.object = &s;
    // The message's field is an element index; 299 is the last element.
    m.field = 299;
    page_->focus_field(m);
    EXPECT_EQ(canvas()->current(), &s.at(299));
    ASSERT_EQ(canvas()->selection().size(), 1u);
    EXPECT_EQ(canvas()->selection()[0], &s.at(299));
    // Index 300 lies past the end, and the current element stays as it was.
    m.field = 300;
    page_->focus_field(m);
    EXPECT_EQ(canvas()->current(), &s.at(299));
}

TEST_F(scheme_page, the_windows_copy_and_paste_work_on_the_selected_elements)
{
    msch_screen& s = show_with({ { 4, 10, 10, 30, 80 }, { 4, 200, 10, 30, 80 } });
    // (20, 40) falls inside the first element, which spans x 10 to 40 and y 10 to 90.
    click(canvas(), QPoint(20, 40));
    std::unique_ptr<unit> copied(page_->copy());
    ASSERT_NE(dynamic_cast<msch_screen*>(copied.get()), nullptr);
    // The page's copy gives back a scheme that holds both elements, not only the clicked one.
    EXPECT_EQ(dynamic_cast<msch_screen&>(*copied).size(), 2u);
    // Calls recorded earlier are cleared so that changes() counts only the paste.
    host_->clear_calls();
    page_->paste(s);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s.at(2).left, 10);
    EXPECT_EQ(changes(), 1u);
    EXPECT_TRUE(page_->can_paste(s));
    msch_screen empty;
    EXPECT_FALSE(page_->can_paste(empty));
}

TEST_F(scheme_page, the_background_picture_is_saved_to_the_chosen_file_and_a_failure_is_reported)
{
    make_panel();
    msch_screen& s = scheme();
    s.caption = "Hall";
    s.bg_image = png_bytes(773, 591, Qt::blue);
    show(s);
    test::temp_dir dir;
    const QString target = QString::fromStdString(dir.path().string()) + QStringLiteral("/hall.png");
    test::scripted_prompt prompt;
    // Two file answers are queued in order. The first is a writable path; the second sits in a
    // folder that does not exist, so the second save fails.
    prompt.answer_save_file(target);
    prompt.answer_save_file(QString::fromStdString(dir.path().string()) + QStringLiteral("/missing/hall.png"));
    page_->on_mnemo_image_save();
    // Reading the written file back gives the picture's own size, 773 x 591.
    EXPECT_EQ(QImage(target).size(), QSize(773, 591));
    EXPECT_TRUE(prompt.boxes().empty());
    page_->on_mnemo_image_save();
    ASSERT_EQ(prompt.boxes().size(), 1u);
    EXPECT_EQ(prompt.boxes()[0].icon, QMessageBox::Critical);
}

TEST_F(scheme_page, the_lock_button_toggles_the_schemes_lock)
{
    make_panel();
    show(scheme());
    auto* lock = test::child<QPushButton>(*page_, "lock_button");
    // The unlocked icon is kept so the locked one can be compared against it.
    const QImage open = lock->icon().pixmap(16, 16).toImage();
    EXPECT_FALSE(open.isNull());
    lock->click();
    EXPECT_TRUE(scheme().locked);
    EXPECT_NE(lock->icon().pixmap(16, 16).toImage(), open);
    lock->click();
    EXPECT_FALSE(scheme().locked);
}

TEST_F(scheme_page, the_splitter_state_is_kept_under_its_key)
{
    make_panel();
    show(scheme());
    QSettings settings(QStringLiteral("zcfg7"), QString());
    page_->save_state(settings);
    EXPECT_TRUE(settings.contains(QStringLiteral("MschEditor/splitter")));
    // Restoring from the state just written is only exercised; nothing is asserted afterwards.
    page_->restore_state(settings);
}

TEST_F(scheme_page, a_scheme_edited_only_through_the_page_survives_the_project_file)
{
    make_panel(device_code::panel_1601, 80);
    root_->regs.resize(1);
    show(scheme());
    // Dropping "4" adds an element of kind 4, and dropping "AI1.2" adds an element bound to that
    // channel, in the order the reload checks.
    ASSERT_TRUE(drop(canvas(), QStringLiteral("4"), QPoint(100, 100)));
    ASSERT_TRUE(drop(canvas(), QStringLiteral("AI1.2"), QPoint(300, 200)));
    // Whatever distance Alt+Right moves the current element, the reloaded left must equal the
    // edited one.
    key(canvas(), Qt::Key_Right, Qt::AltModifier);
    auto* edit = test::child<QLineEdit>(*page_, "caption_edit");
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("Pumps"));
    host_->commit();
    const std::string text = test::project_text(*root_);
    zelta7 loaded;
    test::load_project_text(loaded, text);
    const msch_screen& back = loaded.panels[0].screens.mschs().at(0);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back.caption, "Pumps");
    EXPECT_EQ(back.at(0).type.value(), 4u);
    EXPECT_EQ(back.at(1).channel, cnumber::parse("AI1.2"));
    EXPECT_EQ(back.at(1).left, scheme().at(1).left);
    // Writing the reloaded project gives the same text, so the round trip is stable.
    EXPECT_TRUE(test::same_project_text(test::project_text(loaded), text));
}

TEST_F(scheme_page, visiting_every_scheme_and_faceplate_of_the_full_configuration_changes_nothing)
{
    root_ = test::make_full_config();
    test::scripted_prompt prompt;
    const std::string before = test::project_text(*root_);
    std::size_t shown = 0;
    // Every scheme and faceplate of every panel is shown and committed in turn. Any message box or
    // change to the project text fails the test.
    for (std::size_t i = 0; i < panel_list::panel_count; ++i) {
        panel& p = root_->panels[i];
        for (msch_screen& s : p.screens.mschs()) {
            host_->show_page(*page_, s);
            host_->commit();
            ++shown;
        }
        for (msch_face& f : p.screens.faces()) {
            host_->show_page(*page_, f);
            host_->commit();
            ++shown;
        }
    }
    // Checks that the loops really visited more than two pages.
    EXPECT_GT(shown, 2u);
    EXPECT_TRUE(prompt.boxes().empty());
    EXPECT_TRUE(test::same_project_text(test::project_text(*root_), before));
}

TEST_F(scheme_page, schemes_moved_and_removed_after_one_was_shown_leave_the_page_sound)
{
    panel& p = make_panel();
    // Three schemes each get one kind-4 element, at lefts 10, 11 and 12.
    p.screens.mschs().resize(3);
    for (std::size_t i = 0; i < 3; ++i)
        add(p.screens.mschs().at(i), 4, 10 + static_cast<int>(i), 10, 30, 80);
    show(p.screens.mschs().at(0));
    click(canvas(), QPoint(20, 40));
    // The copy takes the element at left 10 from the first scheme.
    ASSERT_TRUE(shortcut(canvas(), Qt::Key_C, Qt::ControlModifier));
    // Once the first scheme is removed, index 1 is the former third scheme, the one with left 12.
    p.screens.mschs().remove(0);
    show(p.screens.mschs().at(1));
    // Showing another scheme clears the current element and the selection, so nothing points into
    // the removed scheme.
    EXPECT_EQ(canvas()->current(), nullptr);
    EXPECT_TRUE(canvas()->selection().empty());
    (void)canvas()->grab();
    // The clipboard outlives the scheme it came from.
    ASSERT_TRUE(shortcut(canvas(), Qt::Key_V, Qt::ControlModifier));
    ASSERT_EQ(p.screens.mschs().at(1).size(), 2u);
    // The pasted element keeps left 10, copied from the scheme that no longer exists.
    EXPECT_EQ(p.screens.mschs().at(1).at(1).left, 10);
}

TEST_F(scheme_page, the_rights_label_names_the_panel_users_rights_on_the_scheme)
{
    panel& p = make_panel(device_code::panel_1553, 75);
    p.rigs.enabled = true;
    show(scheme());
    auto* label = test::child<QLabel>(*page_, "rights_label");
    // The label must read exactly what rig_list::rights_text gives for this panel's modpo version,
    // the panel, and 0, 0.
    EXPECT_EQ(label->text().toStdString(), rig_list::rights_text(p.ver.modpo, p, 0, 0));
}

} // namespace
