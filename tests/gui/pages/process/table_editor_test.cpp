// The table page in a host window: pasted numbers, the fields loaded and stored (only what the
// user changed, every check first), the size and its hidden values, the value cells, the
// limits bound to a cell, and a table pasted over another.
#include "gui/pages/process/table_editor.h"

#include "common/exception.h"
#include "gui/framework/units_toolbar.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/zelta7.h"

#include "support/gui_host_window.h"
#include "support/gui_scripted_prompt.h"
#include "support/gui_widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <memory>
#include <string>
#include <vector>

namespace {

using test::child;

// Fixture with three tables of eight values, table i holding 10*i+k at index k, so table 1 holds
// 10 to 17. The page sits in a host window, and the tests read back from the project's own tables.
class table_page : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each table is built locally and copied into the project, so later edits go through
        // root.tables.
        for (int i = 0; i < 3; ++i) {
            table t;
            t.set_count(8);
            for (std::size_t k = 0; k < 8; ++k)
                t.set_value(k, static_cast<float>(10 * i + k));
            root.tables.push_back(t);
        }
        root.tables.at(0).caption = "Air";
        root.tables.at(1).caption = "Water";
        // The third table's caption is left empty; the first test expects the page to show "Table
        // 3" for it without storing that text.
        root.tables.at(2).caption.clear();
        // The host is the page's parent, so the fixture keeps only a raw pointer and never deletes
        // the page.
        page = new table_editor(&host);
        page->make_emitter(page);
        host.show();
    }

    // Loads table i into the page through the host, looks up the units toolbar, and returns the
    // project's table rather than a copy, so a test sees what the page writes.
    table& show(std::size_t i)
    {
        host.show_page(*page, root.tables.at(i));
        toolbar = page->findChild<units_toolbar*>();
        return root.tables.at(i);
    }
    QTableView* values() const { return child<QTableView>(*page, "values"); }
    QSpinBox* count() const { return child<QSpinBox>(*page, "count"); }
    QLineEdit* caption() const { return child<QLineEdit>(*page, "caption"); }

    // Outlives the window that shows it.
    zelta7 root;
    test::host_window host;
    // Collects the message boxes the page raises; the paste test reads its single refusal here.
    test::scripted_prompt prompt;
    table_editor* page = nullptr;
    units_toolbar* toolbar = nullptr;
};

TEST_F(table_page, a_look_writes_nothing_and_the_size_keeps_hidden_values)
{
    table& t = show(2);
    // A whole copy, so any stray write shows up in the equality check after a commit.
    const table before = t;
    EXPECT_EQ(caption()->text(), QStringLiteral("Table 3"));
    ASSERT_TRUE(host.commit());
    EXPECT_TRUE(t == before);
    // The shown "Table 3" is not stored: the caption stays empty.
    EXPECT_EQ(t.caption, "");

    count()->setValue(5);
    // A size change reaches the table at once, with no commit.
    EXPECT_EQ(t.count(), 5u);
    count()->setValue(8);
    EXPECT_TRUE(t == before) << "the three values reappear";

    // Each states string is insert then remove, '1' for enabled: at size 1 only insert works, and
    // at 256 only remove.
    const struct {
        int size;
        const char* states;
    } cases[] = { { 1, "10" }, { 2, "11" }, { 256, "01" } };
    for (const auto& c : cases) {
        count()->setValue(c.size);
        std::string s;
        s += toolbar->insert_action->isEnabled() ? '1' : '0';
        s += toolbar->remove_action->isEnabled() ? '1' : '0';
        EXPECT_EQ(s, c.states) << c.size;
    }
    // Remove is triggered even while disabled at size 1, with a current row set; the size must
    // stay 1.
    count()->setValue(1);
    values()->setCurrentIndex(values()->model()->index(0, 0));
    toolbar->remove_action->trigger();
    EXPECT_EQ(t.count(), 1u);
}

// Table 1 ("Water") is shown afresh for each case. A caption clashes with another table's caption
// regardless of case or surrounding spaces, and also with the default caption of the uncaptioned
// third table. "WATER" is accepted because it is this table's own caption.
TEST_F(table_page, captions_and_identifiers_are_checked_before_anything_is_written)
{
    const struct {
        const char* typed;
        bool refused;
    } cases[] = { { "AIR", true }, { " air ", true }, { "Table 3", true }, { "WATER", false }, { "Oil", false } };
    for (const auto& c : cases) {
        table& t = show(1);
        const table before = t;
        caption()->setText(QString::fromLatin1(c.typed));
        // The box is set to the opposite of is_load, so a store that went through would flip the
        // flag.
        child<QCheckBox>(*page, "is_cold")->setChecked(!t.is_load);
        if (c.refused) {
            try {
                host.commit();
                // Reached only if the commit accepted the caption.
                ADD_FAILURE() << c.typed;
            } catch (const exception& e) {
                EXPECT_STREQ(e.what(), "Same caption already exist");
            }
            // The flag is unchanged as well, which shows the check runs before any field is
            // written.
            EXPECT_TRUE(t == before) << c.typed;
        } else {
            EXPECT_TRUE(host.commit());
            EXPECT_EQ(t.caption, c.typed);
            EXPECT_NE(t.is_load, before.is_load);
        }
    }
    // A bad identifier refuses too, with the flag unchanged.
    table& t = show(0);
    const bool flag = t.is_load;
    child<QLineEdit>(*page, "prog_id")->setText(QStringLiteral("1abc"));
    child<QCheckBox>(*page, "is_cold")->setChecked(!flag);
    EXPECT_THROW(host.commit(), exception);
    EXPECT_EQ(t.is_load, flag);
    // Table 0's code has no identifier recorded, so the refused commit also left the registry
    // untouched.
    EXPECT_EQ(root.prog.get_prog_id(cnumber(cnumber::table_code, 0), false).id, "");
}

// The editor shows 5 decimals with a maximum of 100000. Loading a value into it and storing it
// back must not overwrite a value it cannot represent exactly.
TEST_F(table_page, value_cells_write_only_a_changed_value)
{
    table& t = show(0);
    t.set_value(0, 1.2345678f);
    t.set_value(1, 250000.0f);
    // Shown again so the page and its model pick up the two values set directly.
    show(0);
    QAbstractItemDelegate* d = values()->itemDelegate();
    for (int row : { 0, 1 }) {
        const QModelIndex i = values()->model()->index(row, 0);
        std::unique_ptr<QWidget> editor(d->createEditor(values()->viewport(), QStyleOptionViewItem(), i));
        auto* box = qobject_cast<QDoubleSpinBox*>(editor.get());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->decimals(), 5);
        EXPECT_EQ(box->maximum(), 100000.0);
        // A round trip with the box left untouched: load the cell, then store it.
        d->setEditorData(box, i);
        d->setModelData(box, values()->model(), i);
    }
    // The box would round 1.2345678 to 1.23457 and clamp 250000 to 100000; the exact floats prove
    // that nothing was written.
    EXPECT_EQ(t.value(0), 1.2345678f);
    EXPECT_EQ(t.value(1), 250000.0f);
    const QModelIndex i = values()->model()->index(0, 0);
    std::unique_ptr<QWidget> editor(d->createEditor(values()->viewport(), QStyleOptionViewItem(), i));
    auto* box = qobject_cast<QDoubleSpinBox*>(editor.get());
    box->setValue(-7.5);
    d->setModelData(box, values()->model(), i);
    EXPECT_EQ(t.value(0), -7.5f);
}

// A bound limit names a table and cell counting from 1: tbl_num 2 is root.tables[1], and cell_num
// n is value n-1. Cell 0 and cell 9 (past a size of 8) match no value.
TEST_F(table_page, bound_limits_follow_the_values_after_a_store_that_changed_them)
{
    analog_input& in = dynamic_cast<analog_input&>(*root.chans.find_channel(cnumber(40, 0)));
    analog_output& out = dynamic_cast<analog_output&>(*root.chans.find_channel(cnumber(120, 0)));
    in.enabled = out.enabled = true;
    // Every limit starts at -1, so any write is visible. Only limits that are enabled, set by
    // hand, and in the shown table and a cell within its size should follow.
    const auto bind = [](limit_param& l, std::uint32_t tbl, std::uint32_t cell, bool hand) {
        l.enabled = l.editable = true;
        l.is_hand = hand;
        l.tbl_num = tbl;
        l.cell_num = cell;
        l.value = -1.0f;
    };
    bind(in.limits[0], 2, 2, true);  // follows
    bind(in.limits[1], 2, 0, true);  // no cell
    bind(in.limits[2], 2, 9, true);  // beyond the size
    bind(in.limits[3], 1, 2, true);  // another table
    bind(in.limits[4], 2, 3, false); // not by hand
    bind(out.limits[5], 2, 8, true); // follows

    table& t = show(1);
    ASSERT_TRUE(host.commit());
    EXPECT_EQ(in.limits[0].value, -1.0f) << "a look changes no limit";

    // Model row 1 is value index 1, which is cell_num 2.
    values()->model()->setData(values()->model()->index(1, 0), 11.5, Qt::EditRole);
    ASSERT_TRUE(host.commit());
    const std::vector<float> got { in.limits[0].value, in.limits[1].value, in.limits[2].value, in.limits[3].value,
        in.limits[4].value, out.limits[5].value };
    // Only the two following limits change. The output's cell 8 is value 7, which is 17 (10*1+7).
    EXPECT_EQ(got, (std::vector<float> { 11.5f, -1.0f, -1.0f, -1.0f, -1.0f, t.value(7) }));
}

// Size 3 gives values 0, 1, 2, and pasting starts at row 1. Spaces and line breaks separate
// numbers. The pasted values fill rows 1 and 2; 3.5 and 9 are dropped because pasting never grows
// the size.
TEST_F(table_page, numbers_paste_from_the_current_row_and_a_bad_part_refuses_the_whole_text)
{
    table& t = show(0);
    count()->setValue(3);
    values()->setCurrentIndex(values()->model()->index(1, 0));
    // Either decimal point, whatever the application's locale.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QApplication::clipboard()->setText(QStringLiteral("1 2,5\n3.5 9"));
    page->paste(t);
    QLocale::setDefault(saved);
    EXPECT_EQ(t.count(), 3u);
    EXPECT_EQ(t.value(0), 0.0f);
    EXPECT_EQ(t.value(1), 1.0f);
    EXPECT_EQ(t.value(2), 2.5f);

    // A paste containing one bad token writes nothing, and the token is quoted in one message box.
    const table before = t;
    values()->setCurrentIndex(values()->model()->index(0, 0));
    QApplication::clipboard()->setText(QStringLiteral("4 five 6"));
    page->paste(t);
    EXPECT_TRUE(t == before);
    ASSERT_EQ(prompt.boxes().size(), 1u);
    EXPECT_EQ(prompt.boxes()[0].text, QStringLiteral("\"five\" is not a number"));

    // Without a current row a copied table is pasted over the bound one.
    QApplication::clipboard()->clear();
    table other = root.tables.at(1);
    show(0);
    values()->setCurrentIndex(QModelIndex());
    page->paste(other);
    EXPECT_EQ(t.caption, "Water");
    // Table 1's value 3, which is 10*1+3, now in table 0.
    EXPECT_EQ(t.value(3), 13.0f);
}

} // namespace
