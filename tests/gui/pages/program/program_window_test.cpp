// The program page in the real main window: registered for the program, a visit changes
// nothing, edits made through it survive the project file, swapping identifiers marks the
// project changed, and a removal leaves no undo snapshot behind.
#include "program_window_support.h"

#include "gui/models/program_model.h"
#include "gui/pages/program/program_editor.h"
#include "gui/pages/program/program_toolbar.h"
#include "gui/pages/program/subprogram_editor.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"

#include "support/full_config.h"
#include "support/full_config_diagrams.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableView>

namespace {

// Runs the program page inside the real main window; the helpers reach that page and its
// subprogram table by their object names.
class program_window : public test::program_pages_window {
protected:
    // The dynamic_cast to a reference throws std::bad_cast unless the current page is the program
    // editor, so call this only after select(prog()).
    program_editor& page() { return dynamic_cast<program_editor&>(*w().current_page()); }
    QTableView* table() { return field<QTableView>("subprograms"); }
    void select_row(int row)
    {
        // After moving the current index, this calls the page's click handler directly, the way a
        // click would reach it, so the page reacts to the row as it would to the user's click.
        table()->setCurrentIndex(table()->model()->index(row, 0));
        page().on_sub_clicked();
    }
};

} // namespace

TEST_F(program_window, the_program_shows_its_page_and_a_visit_changes_nothing)
{
    open(*test::make_full_config());
    // These bytes are the baseline: the visit passes only if the file saved afterwards is
    // identical byte for byte.
    const QByteArray before = saved_bytes();
    select(prog());
    ASSERT_NE(dynamic_cast<program_editor*>(w().current_page()), nullptr);
    EXPECT_EQ(table()->model()->rowCount(), static_cast<int>(prog().size()));
    EXPECT_EQ(table()->model()->index(0, 0).data().toString(), QString::fromStdString(prog().at(0).caption()));
    // Each row is visited in turn, so every subprogram passes through the page's handler once.
    for (int row = 0; row < table()->model()->rowCount(); ++row)
        select_row(row);
    // The test leaves for the tables page before checking, so the saved bytes include whatever the
    // program page does when it is left.
    select(root().tables);
    EXPECT_FALSE(w().is_modified());
    EXPECT_TRUE(saved_bytes() == before);
}

TEST_F(program_window, edits_made_only_through_the_page_survive_the_file)
{
    // A minimal project is enough here: three subprograms, one reference in the first one's text,
    // and an identifier for that reference.
    zelta7 config;
    config.cpu.ver.modpo = 'S';
    for (const char* caption : { "First", "Second", "Third" }) {
        subprogram s;
        s.set_caption(caption);
        config.prog.push_back(s);
    }
    config.prog.at(0).set_text("a = AND(DI1.1; DI1.2)", false, true);
    // DI1.1 gets the identifier "Start", so pressing "to_id" later should rewrite the first text
    // to "a = AND(Start; DI1.2)".
    config.prog.set_prog_id(cnumber::parse("DI1.1"), "Start");
    open(config);

    select(prog());
    // Row 2 holds "Third"; moving it up gives the order First, Third, Second, which the loaded
    // file must keep.
    select_row(2);
    page().toolbar()->move_up->trigger();
    // The moved subprogram stays current through the tree's reset.
    EXPECT_EQ(table()->currentIndex().row(), 1);
    // After the move, row 2 holds "Second", so the group type lands on it; "add" then appends a
    // fourth subprogram, which is why four come back.
    select_row(2);
    page().toolbar()->set_group->trigger();
    page().toolbar()->add->trigger();
    field<QPushButton>("to_id")->click();
    field<QCheckBox>("insert_id")->setChecked(false);
    select(root().tables);
    EXPECT_TRUE(w().is_modified());
    EXPECT_FALSE(prog().insert_id);

    zelta7 loaded;
    // save_and_load uses ASSERT in a void helper, which returns only from the helper; this wrapper
    // stops the test there as well.
    ASSERT_NO_FATAL_FAILURE(save_and_load("edited.zlt7", loaded));
    const program& back = loaded.prog;
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back.at(0).caption(), "First");
    EXPECT_EQ(back.at(0).get_text(), "a = AND(Start; DI1.2)");
    EXPECT_EQ(back.at(1).caption(), "Third");
    EXPECT_EQ(back.at(2).caption(), "Second");
    EXPECT_EQ(back.at(2).type.value(), SUBPROGRAM_GROUP);
    EXPECT_FALSE(back.insert_id);
}

TEST_F(program_window, swapping_identifiers_alone_asks_to_be_saved)
{
    // The full configuration is used so that at least one text contains AI1.1 for the swap to
    // rewrite.
    open(*test::make_full_config());
    select(prog());
    const std::string before = prog().at(0).get_text();
    // Only the identifier table changes here; the page's "to_id" button must then rewrite the text
    // and raise the modified flag on its own.
    prog().set_prog_id(cnumber::parse("AI1.1"), "flow_in");
    field<QPushButton>("to_id")->click();
    ASSERT_NE(prog().at(0).get_text(), before);
    EXPECT_TRUE(w().is_modified());
}

TEST_F(program_window, a_removed_subprogram_leaves_no_undo_snapshot)
{
    open(*test::make_full_config());
    // The schema subprogram is looked up by the hash of its caption, the same lookup that must
    // fail after the removal.
    const subprogram* schema = prog().find_subprogram_by_hash(name_hash(test::full_config::schema_caption));
    ASSERT_NE(schema, nullptr);
    // The table row is taken from the subprogram's index, which assumes the table lists the
    // subprograms in program order.
    const int row = static_cast<int>(schema->index());
    select(*schema);
    auto& sub = dynamic_cast<subprogram_editor&>(*w().current_page());
    // A snapshot is pushed so that the history is not empty, which makes its clearing observable.
    sub.schema.push_undo();
    ASSERT_GT(sub.schema.undo_history().used(), 0);
    select(prog());
    select_row(row);
    // The confirmation answer must be set before "remove" triggers, because the prompt is asked
    // during the trigger.
    prompt_.answer_button(QStringLiteral("Delete"));
    page().toolbar()->remove->trigger();
    EXPECT_EQ(prog().find_subprogram_by_hash(name_hash(test::full_config::schema_caption)), nullptr);
    // sub is the editor page opened earlier; its schema history must be empty once the subprogram
    // it showed is gone.
    EXPECT_EQ(sub.schema.undo_history().used(), 0);
}
