// A group on the subprogram page: its checks when stored, the toolbar's commands and their
// enabling, the program kept in group order, the member chooser, and the group page that edits
// one member in place.
#include "subprogram_page_fixture.h"

#include "gui/framework/mime_data.h"
#include "gui/pages/program/subprogram_group_editor.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <vector>

using namespace page_test;

namespace {

// Adds helpers for the group subprogram at group_sub: the program's captions in order, the hashes
// held by the group's rows, and the choice of a current row.
class subprogram_groups_test : public page_fixture {
protected:
    subprogram& group() { return sub(group_sub); }

    // Gives every subprogram's caption in program order. The tests use it to see where adds and
    // moves put members.
    std::vector<std::string> captions()
    {
        std::vector<std::string> out;
        for (const subprogram& s : prog())
            out.push_back(s.caption());
        return out;
    }

    // The member hashes of the group's rows.
    std::vector<std::uint32_t> rows()
    {
        std::vector<std::uint32_t> out;
        for (const block& b : *page->subprogram()) {
            // When first_arg_hash finds no hash, the row still yields no_hash. This keeps
            // rows().size() equal to the group's block count.
            std::uint32_t h = subprogram_group_model::no_hash;
            first_arg_hash(b, h);
            out.push_back(h);
        }
        return out;
    }

    // Only sets the current index on the view, which does not emit clicked. The toolbar test
    // therefore emits clicked by hand.
    void select_row(int r) { groups()->setCurrentIndex(page->group_model()->index(r, 0)); }
};

} // namespace

TEST_F(subprogram_groups_test, a_group_shows_its_members_and_toolbar_instead_of_the_views)
{
    show(group());
    ASSERT_NE(page->group_model(), nullptr);
    // The group has two rows, one for each member that the fixture made.
    EXPECT_EQ(page->group_model()->rowCount(), 2);
    EXPECT_TRUE(groups()->isVisibleTo(page));
    EXPECT_TRUE(bar()->isVisibleTo(page));
    EXPECT_FALSE(find<QWidget>("stackedWidget")->isVisibleTo(page));
    // The delegate is checked by its meta-object class name, because the test has no pointer to
    // it.
    EXPECT_EQ(groups()->itemDelegateForColumn(0)->metaObject()->className(), std::string("subprogram_group_delegate"));
}

TEST_F(subprogram_groups_test, the_group_store_checks_each_row_in_order)
{
    // Each case gives the rows to store and the expected refusal. An empty message means the store
    // must accept.
    const struct {
        std::vector<std::string> members;
        const char* message;
    } cases[] = {
        {{"MemberA", "MemberB"}, ""},
        {{"MemberA", "Gone"}, "Group element 2 doestn't exist"},
        {{"Group1"}, "Self subprogram in group"},
        // Named twice: the later row counts as a use elsewhere, before the repetition.
        {{"MemberA", "Pumps", "MemberA"}, "MemberA already used in some group"},
    };
    for (const auto& c : cases) {
        // The page is first shown with only MemberA loaded. Each case's rows then differ from what
        // the page loaded, so the store has to judge them.
        group().clear_blocks();
        group().push_back(member_row("MemberA"));
        show(group());
        // Rows other than the loaded ones are judged.
        group().clear_blocks();
        for (const std::string& m : c.members)
            group().push_back(member_row(m));
        // The text is taken after the rows are replaced but before the store. This shows whether
        // the store wrote anything.
        const std::string text_before = group().get_text();
        EXPECT_EQ(refusal(group()), c.message);
        // A refusal must leave the group's text as it was. An accepted store writes the rows'
        // text, which changes it.
        if (*c.message) {
            EXPECT_EQ(group().get_text(), text_before) << c.message;
        } else {
            EXPECT_NE(group().get_text(), text_before) << "the rows' text is written";
        }
    }
}

TEST_F(subprogram_groups_test, a_row_of_another_group_counts_as_used)
{
    // Group2 is appended after the fixture's subprograms. It is a second group already holding
    // MemberB.
    subprogram other;
    other.set_caption("Group2");
    other.type = subprogram_type(SUBPROGRAM_GROUP);
    other.push_back(member_row("MemberB"));
    prog().push_back(other);
    show(group());
    group().push_back(member_row("Pumps"));
    // The current group's rows are MemberA, MemberB and Pumps. MemberB is refused because Group2
    // holds it.
    EXPECT_EQ(refusal(group()), "MemberB already used in some group");
}

TEST_F(subprogram_groups_test, a_visit_of_a_group_with_broken_rows_changes_nothing)
{
    // A row that names a subprogram by reference, as an old file may hold it.
    group().set_text("member = CALL(Valves)", true, true);
    // The copy is taken before the visit. Showing the page and storing must then give no refusal
    // and leave the group equal to the copy.
    const subprogram before = group();
    show(group());
    EXPECT_EQ(refusal(group()), "");
    EXPECT_EQ(group(), before);
}

TEST_F(subprogram_groups_test, the_toolbar_is_enabled_by_rows_and_the_current_members_view)
{
    show(group());
    EXPECT_TRUE(bar()->add_action->isEnabled());
    EXPECT_TRUE(bar()->add_to_group_action->isEnabled()) << "Pumps and Valves are in no group";
    EXPECT_TRUE(bar()->remove_from_group_action->isEnabled());
    EXPECT_FALSE(bar()->remove_action->isEnabled()) << "no current row";
    EXPECT_TRUE(bar()->move_up_action->isEnabled()) << "no current row counts as not the first";
    EXPECT_FALSE(bar()->move_down_action->isEnabled());

    // Columns are: the row made current, that member's text, whether its view is schema, and the
    // expected enabling of set_text, set_schema, move up and move down.
    const struct {
        int row;
        const char* text;
        bool schema;
        bool set_text;
        bool set_schema;
        bool up;
        bool down;
    } cases[] = {
        {0, "m = ADD(1; 2)", false, false, false, false, true},
        {0, "", false, false, true, false, true},
        {1, "", true, true, false, true, false},
    };
    for (const auto& c : cases) {
        subprogram& member = sub(c.row == 0 ? member_a : member_b);
        // The text is set without reparsing, so the member gets no blocks from it.
        member.set_text(c.text, false, true);
        member.view = subprogram_view(c.schema ? SUBPROGRAM_SCHEMA : SUBPROGRAM_TEXT);
        // Shows the group again so the page reads the member's new text and view.
        show(group());
        select_row(c.row);
        // Emits clicked by hand, because select_row only moves the current index.
        emit groups()->clicked(groups()->currentIndex());
        EXPECT_TRUE(bar()->remove_action->isEnabled());
        EXPECT_EQ(bar()->set_text_action->isEnabled(), c.set_text) << c.row << c.text;
        EXPECT_EQ(bar()->set_schema_action->isEnabled(), c.set_schema) << c.row << '"' << c.text << '"';
        EXPECT_EQ(bar()->move_up_action->isEnabled(), c.up);
        EXPECT_EQ(bar()->move_down_action->isEnabled(), c.down);
    }
}

TEST_F(subprogram_groups_test, set_schema_clears_the_members_blocks_and_call_flags_set_text_asks_first)
{
    // MemberA is given empty text, one AND block and both call flags. set_schema must clear all
    // three.
    sub(member_a).set_text("", true, true);
    sub(member_a).push_back(block(OP_AND));
    sub(member_a).called = true;
    sub(member_a).dyn = true;
    show(group());
    select_row(0);
    bar()->set_schema_action->trigger();
    EXPECT_EQ(sub(member_a).view.value(), SUBPROGRAM_SCHEMA);
    EXPECT_EQ(sub(member_a).size(), 0u);
    EXPECT_FALSE(sub(member_a).called);
    EXPECT_FALSE(sub(member_a).dyn);

    // A member with a drawn schema: only Yes changes its view.
    sub(member_a).poses.resize(1);
    // The answers are given in order. No and Cancel leave the schema view, and Yes switches it to
    // text. Each trigger raises one box, hence the three boxes below.
    for (const char* answer : {"No", "Cancel", "Yes"}) {
        prompt.answer_button(QString::fromLatin1(answer));
        bar()->set_text_action->trigger();
        EXPECT_EQ(sub(member_a).view.value(), std::string(answer) == "Yes" ? SUBPROGRAM_TEXT : SUBPROGRAM_SCHEMA)
            << answer;
        EXPECT_EQ(sub(member_a).poses.size(), 1u) << "the records stay";
    }
    ASSERT_EQ(prompt.boxes().size(), 3u);
    EXPECT_EQ(prompt.boxes().front().title, QStringLiteral("Changing view type"));
    EXPECT_EQ(prompt.boxes().front().text, QStringLiteral("Graphics blocks will be cleared. Continue?"));
}

TEST_F(subprogram_groups_test, add_makes_a_member_after_the_groups_others)
{
    show(group());
    window.clear_calls();
    // Add appends a new member subprogram after the group's existing members, so the schema moves
    // from position 5 to 6.
    bar()->add_action->trigger();
    // The group keeps its place, followed by its three members; the others keep theirs.
    const std::vector<std::string> c = captions();
    ASSERT_EQ(c.size(), 8u);
    EXPECT_EQ(c[0], "Pumps");
    EXPECT_EQ(c[2], "Group1");
    EXPECT_EQ(c[3], "MemberA");
    EXPECT_EQ(c[4], "MemberB");
    EXPECT_EQ(c[6], test::full_config::schema_caption);
    // The pointer is compared against the current element rather than one saved earlier, because
    // adding to the program can move its elements.
    EXPECT_EQ(page->subprogram(), &prog().at(2));
    EXPECT_EQ(rows().size(), 3u);
    // The new last row holds the hash of the new member's caption, which is found at position 5.
    EXPECT_EQ(rows().back(), name_hash(c[5]));
    EXPECT_EQ(groups()->currentIndex().row(), 2);
    const std::vector<std::string> calls = window.call_names();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "set_curr_index"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "expand"), calls.end());
}

TEST_F(subprogram_groups_test, remove_asks_and_deletes_the_member_remove_from_group_keeps_it)
{
    show(group());
    select_row(0);
    // Cancel comes first, so the remove box is counted while the program keeps its seven
    // subprograms.
    prompt.answer_button(QStringLiteral("Cancel"));
    bar()->remove_action->trigger();
    EXPECT_EQ(prog().size(), 7u) << "Cancel keeps the member";
    ASSERT_EQ(prompt.boxes().size(), 1u);
    EXPECT_EQ(prompt.boxes().back().text, QStringLiteral("Remove MemberA"));

    select_row(0);
    prompt.answer_button(QStringLiteral("Delete"));
    bar()->remove_action->trigger();
    // Delete removes MemberA both from the program and from the group's rows, and the page stays
    // on Group1.
    EXPECT_EQ(prog().size(), 6u);
    EXPECT_EQ(prog().find_subprogram_by_hash(name_hash("MemberA")), nullptr);
    EXPECT_EQ(rows(), std::vector<std::uint32_t>{name_hash("MemberB")});
    EXPECT_EQ(page->subprogram()->caption(), "Group1");

    // After the delete, row 0 is MemberB. Remove from group drops that row but leaves the
    // subprogram in the program.
    select_row(0);
    bar()->remove_from_group_action->trigger();
    EXPECT_TRUE(rows().empty());
    EXPECT_NE(prog().find_subprogram_by_hash(name_hash("MemberB")), nullptr) << "still in the program";
}

TEST_F(subprogram_groups_test, moves_keep_the_member_current_and_down_stores_the_group)
{
    show(group());
    select_row(0);
    // Moving row 0 down swaps the two rows, and the current index follows the member to row 1.
    bar()->move_down_action->trigger();
    EXPECT_EQ(rows(), (std::vector<std::uint32_t>{name_hash("MemberB"), name_hash("MemberA")}));
    EXPECT_EQ(groups()->currentIndex().row(), 1);
    // The rows' text holds member hashes as decimal numbers. Finding MemberB's number shows that
    // the move also stored the group.
    EXPECT_NE(group().get_text().find(std::to_string(name_hash("MemberB"))), std::string::npos)
        << "the store wrote the rows' text: " << group().get_text();
    // The program follows the group's order.
    EXPECT_EQ(captions()[3], "MemberB");
    EXPECT_EQ(captions()[4], "MemberA");

    // Moving back up restores the order, with the current row again at 0.
    bar()->move_up_action->trigger();
    EXPECT_EQ(rows(), (std::vector<std::uint32_t>{name_hash("MemberA"), name_hash("MemberB")}));
    EXPECT_EQ(groups()->currentIndex().row(), 0);
}

TEST_F(subprogram_groups_test, the_member_chooser_offers_free_usual_subprograms)
{
    // An empty second group is added at the end. It must not appear among the choices.
    subprogram other;
    other.set_caption("Group2");
    other.type = subprogram_type(SUBPROGRAM_GROUP);
    prog().push_back(other);
    show(group());
    // Add to group appends a third, empty row, which the last part of this test edits.
    bar()->add_to_group_action->trigger();
    subprogram_group_model* model = page->group_model();
    ASSERT_EQ(model->rowCount(), 3);
    auto* chooser = groups()->itemDelegateForColumn(0);
    QWidget host;
    // Builds the chooser's editor for a row and lists each item as caption, a disabled mark and
    // its data. It then adds the index that setEditorData selects.
    const auto combo_rows = [&](int row) {
        std::unique_ptr<QWidget> editor(chooser->createEditor(&host, QStyleOptionViewItem(), model->index(row, 0)));
        auto* combo = qobject_cast<QComboBox*>(editor.get());
        std::vector<std::string> out;
        auto* items = qobject_cast<QStandardItemModel*>(combo->model());
        for (int i = 0; i < combo->count(); ++i)
            out.push_back(combo->itemText(i).toStdString() + (items->item(i)->isEnabled() ? "" : " (disabled)") + ":"
                          + std::to_string(combo->itemData(i).toUInt()));
        chooser->setEditorData(combo, model->index(row, 0));
        out.push_back("current " + std::to_string(combo->currentIndex()));
        return out;
    };
    // The row of MemberA: "Nones", then in program order the free usual subprograms and the
    // current member, which cannot be chosen again; no group, no member of one.
    const std::vector<std::string> expected {"Nones (disabled):0", "Pumps:1", "Valves:2", "MemberA (disabled):4",
        std::string(test::full_config::schema_caption) + ":6", std::string(test::full_config::flow_caption) + ":7",
        "current 3"};
    EXPECT_EQ(combo_rows(0), expected);
    // The new row opens on "Nones"; choosing Valves writes its position.
    std::unique_ptr<QWidget> editor(chooser->createEditor(&host, QStyleOptionViewItem(), model->index(2, 0)));
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    chooser->setEditorData(combo, model->index(2, 0));
    EXPECT_EQ(combo->currentIndex(), 0);
    combo->setCurrentIndex(combo->findText(QStringLiteral("Valves")));
    // The chooser's item carries Valves' position, yet the row ends up holding Valves' name hash.
    chooser->setModelData(combo, model, model->index(2, 0));
    EXPECT_EQ(rows().back(), name_hash("Valves"));
}

TEST_F(subprogram_groups_test, the_group_page_stores_its_member_in_place)
{
    // The group page edits the member named by one bound row through an inner subprogram page.
    subprogram_group_editor group_page(&window);
    block& row = group().at(0);
    group_page.bind(&row);
    group_page.load(row);
    // Loading row 0 puts MemberA on the inner page, found through the hash in the row.
    EXPECT_EQ(group_page.page.subprogram(), &sub(member_a));
    EXPECT_EQ(group_page.page.caption_text(), QStringLiteral("MemberA"));

    // Unchanged: the row keeps its number.
    const block before = row;
    // A store with no edits leaves the row equal, hash included.
    group_page.store(row);
    EXPECT_EQ(row, before);

    // Renamed: the member and the row follow, and the next load finds it by the new hash.
    auto* field = group_page.page.findChild<QLineEdit*>(QStringLiteral("caption"));
    // The caption is set directly on the inner page's field. Storing then renames the member and
    // rewrites the row's hash.
    field->setText(QStringLiteral("MemberZ"));
    group_page.store(row);
    EXPECT_EQ(sub(member_a).caption(), "MemberZ");
    std::uint32_t h = 0;
    ASSERT_TRUE(first_arg_hash(row, h));
    EXPECT_EQ(h, name_hash("MemberZ"));
    group_page.load(row);
    EXPECT_EQ(group_page.page.subprogram(), &sub(member_a));

    // A refused caption leaves the member and the row as they were.
    field->setText(QStringLiteral("Pumps"));
    EXPECT_THROW(group_page.store(row), std::exception);
    EXPECT_EQ(sub(member_a).caption(), "MemberZ");
    ASSERT_TRUE(first_arg_hash(row, h));
    EXPECT_EQ(h, name_hash("MemberZ"));

    // A row naming no subprogram, or the group itself, loads nothing and stores nothing.
    for (const char* named : {"Nobody", "Group1"}) {
        group().push_back(member_row(named));
        // The reference is taken after push_back, because appending can move the group's blocks.
        block& odd = group().at(group().size() - 1);
        const block odd_before = odd;
        group_page.load(odd);
        EXPECT_EQ(group_page.page.subprogram(), &sub(member_a)) << named;
        // A caption typed while the odd row is loaded must not reach MemberA or the row.
        field->setText(QStringLiteral("MemberY"));
        group_page.store(odd);
        EXPECT_EQ(odd, odd_before) << named;
        EXPECT_EQ(sub(member_a).caption(), "MemberZ") << named;
    }
    // A block of a usual subprogram is no member row, whatever number it holds.
    sub(text_sub).push_back(member_row("MemberB"));
    group_page.load(sub(text_sub).at(sub(text_sub).size() - 1));
    EXPECT_EQ(group_page.page.subprogram(), &sub(member_a));
    EXPECT_FALSE(group_page.can_copy());
    EXPECT_FALSE(group_page.can_paste(row));
}

TEST_F(subprogram_groups_test, a_subprogram_dropped_on_the_table_joins_the_group_and_is_announced)
{
    show(group());
    window.clear_calls();
    // The drag carries Valves' program position, its caption and the program it belongs to.
    group_mime_data dragged(static_cast<std::int32_t>(other_sub), QStringLiteral("Valves"), &prog());
    // A row and column of -1 with an invalid parent is a drop on the table itself. The dragged
    // subprogram is appended as the last row.
    ASSERT_TRUE(page->group_model()->dropMimeData(&dragged, Qt::CopyAction, -1, -1, QModelIndex()));
    EXPECT_EQ(rows().back(), name_hash("Valves"));
    const std::vector<std::string> calls = window.call_names();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "unit_changed"), calls.end());
    // The rows changed: the next store judges and writes them.
    page->store(group());
    EXPECT_NE(group().get_text().find(std::to_string(name_hash("Valves"))), std::string::npos) << group().get_text();
}
