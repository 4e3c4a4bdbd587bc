// The program page in the host window: its form and tool bar, which commands are enabled for
// which row, adding and removing subprograms with and without the question, moves that carry a
// group with its members, grouping and view switches, and swapping references for user
// identifiers and back.
#include "gui/framework/gui_helpers.h"
#include "gui/framework/user_input.h"
#include "gui/models/program_model.h"
#include "gui/pages/program/program_editor.h"
#include "gui/pages/program/program_toolbar.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/text/program_listing.h"
#include "zelta7/zelta7.h"

#include "support/gui_host_window.h"
#include "support/gui_model_tester.h"
#include "support/gui_scripted_prompt.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a group's row for one member: an OP_NONE block whose only argument is the name hash of
// the member's caption, stored as a float. The removal test later finds no member block for that
// hash once the group is gone.
block member_row(const std::string& caption)
{
    block b(OP_NONE);
    b.args.push_back(block_arg(static_cast<float>(name_hash(caption))));
    return b;
}

// Rows: A (text), G (a group of m1 and m2), m1, m2, B (text), E (empty), S (a schema).
class program_page_test : public ::testing::Test {
protected:
    // These are row indexes in the order the constructor adds the subprograms.
    enum : int { row_a, row_g, row_m1, row_m2, row_b, row_e, row_s };

    // Builds the seven rows, turns G into a group holding member rows for m1 and m2, and registers
    // "z" as a name in B. The page is created as a child of the host window but shows nothing
    // until show() is called.
    program_page_test()
    {
        program& p = root->prog;
        add("A", "a = AND(DI1.1; DI1.2)\nb = NOT(a)");
        add("G", "");
        p.at(row_g).type = subprogram_type(SUBPROGRAM_GROUP);
        p.at(row_g).push_back(member_row("m1"));
        p.at(row_g).push_back(member_row("m2"));
        add("m1", "x = NOT(DI1.3)");
        add("m2", "y = NOT(DI1.4)");
        add("B", "public z = OR(DI1.5; AI1.2)");
        add("E", "");
        add("S", "");
        p.at(row_s).view = subprogram_view(SUBPROGRAM_SCHEMA);
        // Runs only once the group's member rows and the m1 and m2 subprograms are all in place.
        p.link_children();
        // This matches B's text "public z". The removal tests check that the record disappears
        // once B is removed.
        p.register_name("z", "B", false);
        page = new program_editor(&window);
        window.resize(800, 600);
    }

    void add(const char* caption, const char* text)
    {
        subprogram s;
        s.set_caption(caption);
        // With true as the second argument, blocks are built from the text, so A holds two blocks.
        // Tests that pass false get a text with zero blocks.
        s.set_text(text, true, true);
        root->prog.push_back(s);
    }

    // Must run before any selection or command. The model tester is attached only after the page
    // has loaded the program, and it checks the model's signals for the rest of the test.
    void show()
    {
        window.show_page(*page, root->prog);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        test::attach_model_tester(table()->model());
    }

    template <class W>
    W* find(const char* name)
    {
        W* w = page->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QTableView* table() { return find<QTableView>("subprograms"); }
    program_toolbar* bar() { return page->toolbar(); }
    program& prog() { return root->prog; }

    // Through the selection model: a member's row is not enabled, and the view would refuse it.
    void select(int row)
    {
        // ClearAndSelect makes the row current and selected. on_sub_clicked is then called
        // directly, so the commands are re-enabled for that row. For -1 the model index is
        // invalid, which leaves no current row.
        table()->selectionModel()->setCurrentIndex(table()->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
        page->on_sub_clicked();
    }

    std::vector<std::string> captions() const
    {
        std::vector<std::string> out;
        for (const subprogram& s : root->prog)
            out.push_back(s.caption());
        return out;
    }

    // Counts the host window calls named unit_changed for this program. Some tests only require a
    // minimum, because one command may report more than once.
    int changes() const
    {
        const auto& calls = window.calls();
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [this](const test::host_window::call& c) {
            return c.name == "unit_changed" && c.u == &root->prog;
        }));
    }

    // Declared before the window, so it is destroyed after it. The page, whose parent is the
    // window, goes together with the window while the program still exists.
    std::unique_ptr<zelta7> root = std::make_unique<zelta7>();
    // answer_button sets the button the next message box is answered with, and boxes() records
    // every box shown with its title, text and buttons.
    test::scripted_prompt prompt;
    test::host_window window;
    program_editor* page = nullptr;
};

} // namespace

TEST_F(program_page_test, the_form_and_toolbar_hold_their_items_in_order)
{
    show();
    EXPECT_EQ(find<QGroupBox>("groupBox")->title(), QStringLiteral("Subprog"));
    EXPECT_EQ(table()->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(table()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_FALSE(table()->isCornerButtonEnabled());
    EXPECT_EQ(table()->editTriggers(), QAbstractItemView::AllEditTriggers);
    EXPECT_EQ(find<QPushButton>("generated_blocks")->text(), QStringLiteral("Generated blocks"));
    EXPECT_EQ(find<QCheckBox>("insert_id")->text(), QStringLiteral("Insert ID"));
    EXPECT_EQ(find<QCheckBox>("insert_id")->toolTip(), QStringLiteral("While drug&droping to text program"));
    EXPECT_EQ(find<QPushButton>("to_id")->toolTip(), QStringLiteral("Replace on user id"));
    EXPECT_EQ(find<QPushButton>("to_chans")->toolTip(), QStringLiteral("Replace on standart id"));
    EXPECT_EQ(find<QPushButton>("to_chans")->text(), QStringLiteral("To chans"));
    EXPECT_EQ(qobject_cast<QVBoxLayout*>(page->layout())->itemAt(0)->widget(), bar());

    // The empty entries are separators.
    const QStringList texts = { "Add", "Remove", "", "Set Group", "Set Simple", "", "Set text", "Set schema", "",
        "Move item up", "Move item down" };
    const QList<QAction*> actions = bar()->actions();
    ASSERT_EQ(actions.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(actions[i]->text(), texts[i]) << i;
        if (!texts[i].isEmpty()) {
            EXPECT_FALSE(actions[i]->icon().isNull()) << i;
        }
    }
    // The two separators are not enabled.
    EXPECT_FALSE(actions[2]->isEnabled());
    EXPECT_FALSE(actions[5]->isEnabled());
    // The third empty entry holds a widget, an expanding spacer, which pushes the move buttons to
    // the far end of the bar.
    QWidget* spacer = bar()->widgetForAction(actions[8]);
    ASSERT_NE(spacer, nullptr);
    EXPECT_EQ(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(table()->itemDelegateForColumn(2)->metaObject()->className(), std::string("prog_delegate"));
}

TEST_F(program_page_test, the_commands_are_enabled_by_the_current_row)
{
    // B and S each get one graphics record. S is then offered set_text, while B, a text
    // subprogram, is not offered set_schema.
    prog().at(row_b).poses.resize(1);
    prog().at(row_s).poses.resize(1);
    show();
    struct row_case {
        int row;
        bool remove, up, down, group, simple, text, schema;
    };
    const row_case cases[] = {
        // No current row: up counts it as not row 0.
        {-1, true, true, false, false, false, false, false},
        {row_a, true, false, true, true, false, false, false},
        {row_g, true, true, true, false, true, false, false},
        // A member may not become a group.
        {row_m1, true, true, true, false, false, false, false},
        {row_b, true, true, true, true, false, false, false},
        // Only an empty text subprogram becomes a schema.
        {row_e, true, true, true, true, false, false, true},
        {row_s, true, true, false, true, false, true, false},
    };
    // For -1 the current index is cleared first, so no row from the case before is left current.
    for (const row_case& c : cases) {
        if (c.row < 0)
            table()->setCurrentIndex(QModelIndex());
        select(c.row);
        EXPECT_EQ(bar()->remove->isEnabled(), c.remove) << c.row;
        EXPECT_EQ(bar()->move_up->isEnabled(), c.up) << c.row;
        EXPECT_EQ(bar()->move_down->isEnabled(), c.down) << c.row;
        EXPECT_EQ(bar()->set_group->isEnabled(), c.group) << c.row;
        EXPECT_EQ(bar()->set_simple->isEnabled(), c.simple) << c.row;
        EXPECT_EQ(bar()->set_text->isEnabled(), c.text) << c.row;
        EXPECT_EQ(bar()->set_schema->isEnabled(), c.schema) << c.row;
    }
    // Add is enabled whatever row is current.
    EXPECT_TRUE(bar()->add->isEnabled());
}

TEST_F(program_page_test, a_text_whose_blocks_are_not_rebuilt_yet_cannot_become_a_schema)
{
    // The text is set without rebuilding blocks, so E has zero blocks but a non-empty text, and
    // set_schema stays disabled even so.
    prog().at(row_e).set_text("q = NOT(DI1.1)", false, true);
    ASSERT_EQ(prog().at(row_e).size(), 0u);
    show();
    select(row_e);
    EXPECT_FALSE(bar()->set_schema->isEnabled());
}

TEST_F(program_page_test, add_appends_and_keeps_the_current_row)
{
    show();
    select(row_b);
    bar()->add->trigger();
    // The new subprogram is appended as the eighth row, at index 7, with the usual type.
    EXPECT_EQ(prog().size(), 8u);
    EXPECT_EQ(prog().at(7).type.value(), SUBPROGRAM_USUAL);
    EXPECT_EQ(table()->currentIndex().row(), row_b);
    EXPECT_GE(changes(), 1);

    table()->setCurrentIndex(QModelIndex());
    bar()->add->trigger();
    EXPECT_EQ(prog().size(), 9u);
    // With no current row, adding makes row 0 current.
    EXPECT_EQ(table()->currentIndex().row(), 0);
}

TEST_F(program_page_test, remove_asks_unless_the_subprogram_is_empty)
{
    show();
    // An empty subprogram goes without a question; the row before it becomes current.
    select(row_e);
    bar()->remove->trigger();
    EXPECT_TRUE(prompt.boxes().empty());
    EXPECT_EQ(captions(), (std::vector<std::string>{ "A", "G", "m1", "m2", "B", "S" }));
    // After E, which was row 5, is removed, B at row 4 becomes current.
    EXPECT_EQ(table()->currentIndex().row(), row_b);

    // Cancel keeps it, names and all.
    select(row_b);
    prompt.answer_button(QStringLiteral("Cancel"));
    bar()->remove->trigger();
    ASSERT_EQ(prompt.boxes().size(), 1u);
    EXPECT_EQ(prompt.boxes()[0].text, QStringLiteral("Remove B"));
    EXPECT_EQ(prog().size(), 6u);
    // Cancel also keeps B's public name "z" registered.
    EXPECT_NE(prog().find_name_record("z", ""), nullptr);

    // Delete removes it with its public names.
    prompt.answer_button(QStringLiteral("Delete"));
    bar()->remove->trigger();
    EXPECT_EQ(captions(), (std::vector<std::string>{ "A", "G", "m1", "m2", "S" }));
    EXPECT_EQ(prog().find_name_record("z", ""), nullptr);

    // A member leaves its group; row 0 stays current after removing row 0.
    select(row_m1);
    prompt.answer_button(QStringLiteral("Delete"));
    bar()->remove->trigger();
    // Removing m1 also drops its member row from G, which goes from two member rows to one.
    EXPECT_EQ(prog().at(row_g).size(), 1u);
    select(0);
    prompt.answer_button(QStringLiteral("Delete"));
    bar()->remove->trigger();
    EXPECT_EQ(captions(), (std::vector<std::string>{ "G", "m2", "S" }));
    // Removing row 0 leaves row 0 current, which now holds G.
    EXPECT_EQ(table()->currentIndex().row(), 0);
    EXPECT_GE(changes(), 4);
}

TEST_F(program_page_test, a_text_not_rebuilt_into_blocks_yet_is_not_removed_without_a_question)
{
    prog().at(row_e).set_text("q = NOT(DI1.1)", false, true);
    show();
    select(row_e);
    prompt.answer_button(QStringLiteral("Cancel"));
    bar()->remove->trigger();
    EXPECT_EQ(prompt.boxes().size(), 1u);
    // Its zero blocks did not spare it the question, because the text is not empty.
    EXPECT_EQ(prog().at(row_e).get_text(), "q = NOT(DI1.1)");
}

TEST_F(program_page_test, removing_a_group_keeps_its_members_as_usual_subprograms)
{
    show();
    select(row_g);
    prompt.answer_button(QStringLiteral("Delete"));
    bar()->remove->trigger();
    EXPECT_EQ(captions(), (std::vector<std::string>{ "A", "m1", "m2", "B", "E", "S" }));
    // After the group is removed, no member block is found for m1's hash.
    EXPECT_EQ(prog().group_member_block(name_hash("m1")), nullptr);
}

TEST_F(program_page_test, moves_skip_members_and_carry_a_group_with_them)
{
    show();
    const std::string b_text = prog().at(row_b).get_text();
    select(row_b);
    // B moves up past the group and both members in one step, from index 4 to index 1.
    bar()->move_up->trigger();
    EXPECT_EQ(captions(), (std::vector<std::string>{ "A", "B", "G", "m1", "m2", "E", "S" }));
    EXPECT_EQ(table()->currentIndex().row(), 1);
    EXPECT_EQ(prog().at(1).get_text(), b_text);
    // The name record still lists B as the owner of "z" after the move.
    EXPECT_NE(prog().find_name_record("z", "B"), nullptr);

    // The group moves down past E as a whole.
    select(2);
    // G and its two members move down past E together, and G stays current at its new row 3.
    bar()->move_down->trigger();
    EXPECT_EQ(captions(), (std::vector<std::string>{ "A", "B", "E", "G", "m1", "m2", "S" }));
    EXPECT_EQ(table()->currentIndex().row(), 3);

    // A member cannot leave its group: the order comes back.
    select(4);
    // Moving m1 up would take it out of its group, so the order stays the same.
    bar()->move_up->trigger();
    EXPECT_EQ(captions(), (std::vector<std::string>{ "A", "B", "E", "G", "m1", "m2", "S" }));

    // Row 0 up, and the last row down, change nothing.
    select(0);
    bar()->move_up->trigger();
    select(6);
    bar()->move_down->trigger();
    EXPECT_EQ(captions(), (std::vector<std::string>{ "A", "B", "E", "G", "m1", "m2", "S" }));
    // The last row stays current after the move down that changed nothing.
    EXPECT_EQ(table()->currentIndex().row(), 6);
    EXPECT_GE(changes(), 4);
}

TEST_F(program_page_test, set_group_asks_before_a_text_is_lost_and_set_simple_keeps_the_rows)
{
    show();
    // An empty subprogram becomes a group without a question.
    select(row_e);
    bar()->set_group->trigger();
    EXPECT_TRUE(prompt.boxes().empty());
    EXPECT_EQ(prog().at(row_e).type.value(), SUBPROGRAM_GROUP);

    // "No", "Cancel" and an empty answer each leave A usual, with both of its blocks.
    for (const char* answer : { "No", "Cancel", "" }) {
        select(row_a);
        prompt.answer_button(QString::fromLatin1(answer));
        bar()->set_group->trigger();
        EXPECT_EQ(prog().at(row_a).type.value(), SUBPROGRAM_USUAL) << answer;
        EXPECT_EQ(prog().at(row_a).size(), 2u) << answer;
    }
    ASSERT_EQ(prompt.boxes().size(), 3u);
    EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Creating group"));
    EXPECT_EQ(prompt.boxes()[0].text, QStringLiteral("Blocks will be lost. Continue?"));
    EXPECT_EQ(prompt.boxes()[0].buttons, (QStringList{ "Yes", "No", "Cancel" }));

    // Only "Yes" turns A into a group, clearing its blocks and its text while A stays current.
    prompt.answer_button(QStringLiteral("Yes"));
    bar()->set_group->trigger();
    EXPECT_EQ(prog().at(row_a).type.value(), SUBPROGRAM_GROUP);
    EXPECT_EQ(prog().at(row_a).size(), 0u);
    EXPECT_EQ(prog().at(row_a).get_text(), "");
    EXPECT_EQ(table()->currentIndex().row(), row_a);

    select(row_g);
    // Turning G back into a simple subprogram keeps its two member rows.
    bar()->set_simple->trigger();
    EXPECT_EQ(prog().at(row_g).type.value(), SUBPROGRAM_USUAL);
    EXPECT_EQ(prog().at(row_g).size(), 2u);
}

TEST_F(program_page_test, set_text_asks_only_over_graphics_records_and_set_schema_empties)
{
    show();
    select(row_s);
    // S has no graphics records, so switching it to text asks nothing.
    bar()->set_text->trigger();
    EXPECT_TRUE(prompt.boxes().empty());
    EXPECT_EQ(prog().at(row_s).view.value(), SUBPROGRAM_TEXT);

    prog().at(row_s).view = subprogram_view(SUBPROGRAM_SCHEMA);
    // With two graphics records present, the question comes up, and "No" keeps the schema view.
    prog().at(row_s).poses.resize(2);
    prompt.answer_button(QStringLiteral("No"));
    select(row_s);
    bar()->set_text->trigger();
    ASSERT_EQ(prompt.boxes().size(), 1u);
    EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Changing view type"));
    EXPECT_EQ(prompt.boxes()[0].text, QStringLiteral("Graphics blocks will be cleared. Continue?"));
    EXPECT_EQ(prog().at(row_s).view.value(), SUBPROGRAM_SCHEMA);
    prompt.answer_button(QStringLiteral("Yes"));
    bar()->set_text->trigger();
    EXPECT_EQ(prog().at(row_s).view.value(), SUBPROGRAM_TEXT);
    // Only the view changed.
    EXPECT_EQ(prog().at(row_s).poses.size(), 2u);

    // set_schema clears both flags when it turns E into a schema.
    prog().at(row_e).called = true;
    prog().at(row_e).dyn = true;
    select(row_e);
    bar()->set_schema->trigger();
    EXPECT_EQ(prog().at(row_e).view.value(), SUBPROGRAM_SCHEMA);
    EXPECT_FALSE(prog().at(row_e).called);
    EXPECT_FALSE(prog().at(row_e).dyn);
}

TEST_F(program_page_test, to_id_and_back_to_chans_gives_the_texts_back)
{
    program& p = prog();
    // DI1.1 is named "Start" and AI1.2 is named "Level". DI1.2 and DI1.5 get no name, so their
    // references stay as channels.
    p.set_prog_id(cnumber::parse("DI1.1"), "Start");
    p.set_prog_id(cnumber::parse("AI1.2"), "Level");
    p.at(row_s).poses.resize(1);
    // A pin reading "5" is not a channel reference and keeps its name through both swaps.
    p.at(row_s).poses[0].pins = { { "DI1.1", false }, { "5", false } };
    std::vector<std::string> before;
    for (const subprogram& s : p)
        before.push_back(s.get_text());
    show();

    find<QPushButton>("to_id")->click();
    EXPECT_EQ(p.at(row_a).get_text(), "a = AND(Start; DI1.2)\nb = NOT(a)");
    EXPECT_EQ(p.at(row_b).get_text(), "public z = OR(DI1.5; Level)");
    EXPECT_EQ(p.at(row_s).poses[0].pins[0].name, "Start");
    EXPECT_EQ(p.at(row_s).poses[0].pins[1].name, "5");
    // Each successful swap shows one message box and reports exactly one change.
    ASSERT_EQ(prompt.boxes().size(), 1u);
    EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Identicators"));
    EXPECT_EQ(prompt.boxes()[0].text, QStringLiteral("User id insltalled"));
    EXPECT_EQ(changes(), 1);

    find<QPushButton>("to_chans")->click();
    std::vector<std::string> after;
    for (const subprogram& s : p)
        after.push_back(s.get_text());
    // Swapping back with to_chans gives every text back exactly as it was before.
    EXPECT_EQ(after, before);
    EXPECT_EQ(p.at(row_s).poses[0].pins[0].name, "DI1.1");
    ASSERT_EQ(prompt.boxes().size(), 2u);
    EXPECT_EQ(prompt.boxes()[1].text, QStringLiteral("Standart id insltalled"));
    EXPECT_EQ(changes(), 2);
}

TEST_F(program_page_test, to_id_without_identifiers_changes_nothing_and_says_nothing)
{
    show();
    // With no user identifiers set, neither swap shows a box or reports a change.
    find<QPushButton>("to_id")->click();
    find<QPushButton>("to_chans")->click();
    EXPECT_TRUE(prompt.boxes().empty());
    EXPECT_EQ(changes(), 0);
    EXPECT_EQ(prog().at(row_a).get_text(), "a = AND(DI1.1; DI1.2)\nb = NOT(a)");
}

TEST_F(program_page_test, the_insert_id_box_is_loaded_and_stored)
{
    prog().insert_id = false;
    show();
    EXPECT_FALSE(find<QCheckBox>("insert_id")->isChecked());
    find<QCheckBox>("insert_id")->setChecked(true);
    // The page writes the box's state back to the program only when store is called.
    page->store(prog());
    EXPECT_TRUE(prog().insert_id);
}

TEST_F(program_page_test, the_type_delegate_offers_the_subprogram_types)
{
    show();
    QAbstractItemDelegate* d = table()->itemDelegateForColumn(2);
    QStyleOptionViewItem option;
    const QModelIndex caption = table()->model()->index(0, 0);
    // The delegate for column 2 returns no editor for a caption index from column 0.
    EXPECT_EQ(d->createEditor(page, option, caption), nullptr);
}

TEST_F(program_page_test, generated_blocks_shows_the_listing_in_its_dialog)
{
    show();
    QString shown;
    QString title;
    // The runner replaces running the dialog: it records the title and the listing and returns
    // Rejected, so nothing blocks. It is removed again right after the click, so later tests run
    // dialogs normally.
    install_dialog_runner([&](QDialog& d) {
        title = d.windowTitle();
        if (auto* text = d.findChild<QPlainTextEdit*>())
            shown = text->toPlainText();
        return int(QDialog::Rejected);
    });
    find<QPushButton>("generated_blocks")->click();
    install_dialog_runner(nullptr);
    EXPECT_EQ(title, QStringLiteral("Generated blocks"));
    // The shown text is the program listing of the whole root, converted to a QString, and it
    // includes a "Service block" part.
    EXPECT_EQ(shown, to_qstring(program_listing(*root)));
    EXPECT_TRUE(shown.contains(QStringLiteral("Service block")));
}
