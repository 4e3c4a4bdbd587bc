// The limit rows of the analog pages: a limit shown and read back, its value from a table
// cell, its default place in the program tables with the lock's tool tip, and which widgets
// the version letter offers.
#include "gui/pages/channels/limit_rows.h"

#include "channel_pages_support.h"
#include "zelta7/process/table.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QWidget>

namespace {

// One row of widgets named as the pages name them, in a form.
class row_form {
public:
    // Each widget gets the object name a page gives it, so find_limit_row can look the row up by
    // the suffix "h". The lock is made checkable so that setChecked takes effect. With places
    // false, the six place widgets are never made, and has_places() reports false.
    explicit row_form(bool places = true)
    {
        // Parenting to form_ makes the form own and delete every widget. It also puts the widgets
        // where find_limit_row searches.
        auto add = [this](QWidget* w, const char* name) {
            w->setParent(&form_);
            w->setObjectName(QLatin1String(name));
        };
        add(new QCheckBox, "limit_h");
        add(new QLineEdit, "limit_h_val");
        auto* lock = new QPushButton;
        lock->setCheckable(true);
        add(lock, "limit_h_editable");
        if (places) {
            add(new QCheckBox, "limit_h_is_hand");
            add(new QLineEdit, "limit_h_tbl_num");
            add(new QLineEdit, "limit_h_cell_num");
            add(new QLineEdit, "limit_h_tbl_num_label");
            add(new QLineEdit, "limit_h_cell_num_label");
            add(new QLabel, "label_th");
            add(new QLabel, "label_ch");
        }
        // The lookup runs only after every widget has been added. A widget added later would not
        // be in the row.
        row_ = find_limit_row(form_, QStringLiteral("h"));
        // The form is shown because isVisible() stays false for any child of a hidden parent. The
        // visibility checks in the last test depend on this.
        form_.show();
    }
    const limit_row& row() const { return row_; }
    QWidget& form() { return form_; }

private:
    // form_ owns the widgets that row_ refers to. Because form_ is declared first, it outlives
    // row_.
    QWidget form_;
    limit_row row_;
};

// Each vector becomes one table, and the list keeps the given order. So the first vector is table
// 1 in the 1-based numbers the tests use.
table_list tables_with(std::initializer_list<std::vector<float>> values)
{
    table_list list;
    for (const std::vector<float>& v : values) {
        table t;
        t.set_count(static_cast<std::uint32_t>(v.size()));
        for (std::size_t i = 0; i < v.size(); ++i)
            t.set_value(i, v[i]);
        list.push_back(t);
    }
    return list;
}

TEST(limit_rows, a_limit_shown_reads_back)
{
    // The default locale is switched to C so that 12.5 is written and read with a decimal point.
    // It is set back at the end of the test.
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    row_form f;
    EXPECT_TRUE(f.row().has_places());
    // The fields are enabled, value, editable, is_hand, tbl_num and cell_num, in the order the
    // checks below read them back.
    const limit_param p {true, 12.5f, true, true, 3, 250};
    show_limit_row(p, f.row());
    EXPECT_EQ(f.row().tbl_num->text(), QStringLiteral("3"));
    EXPECT_EQ(f.row().cell_num->text(), QStringLiteral("250"));
    const limit_param back = read_limit_row(f.row());
    EXPECT_EQ(back.enabled, p.enabled);
    EXPECT_FLOAT_EQ(back.value, p.value);
    EXPECT_EQ(back.editable, p.editable);
    EXPECT_EQ(back.is_hand, p.is_hand);
    EXPECT_EQ(back.tbl_num, p.tbl_num);
    EXPECT_EQ(back.cell_num, p.cell_num);

    // Text that is no number counts as 0.
    f.row().value->setText(QStringLiteral("x"));
    // An empty table number reads as 0, just like text that is not a number.
    f.row().tbl_num->clear();
    EXPECT_EQ(read_limit_row(f.row()).value, 0.0f);
    EXPECT_EQ(read_limit_row(f.row()).tbl_num, 0u);

    // A row without places reads the default place, never by hand.
    row_form bare(false);
    EXPECT_FALSE(bare.row().has_places());
    show_limit_row(p, bare.row());
    const limit_param plain = read_limit_row(bare.row());
    EXPECT_FALSE(plain.is_hand);
    EXPECT_EQ(plain.tbl_num, 1u);
    EXPECT_EQ(plain.cell_num, 1u);
    QLocale::setDefault(saved);
}

TEST(limit_rows, value_from_the_table_cell_or_zero)
{
    // The first table holds three values and the second holds 256 cells of 7. So 256 is the last
    // valid cell of table 2.
    const table_list tables = tables_with({{1.5f, 2.5f, 0.1234567f}, std::vector<float>(256, 7.0f)});
    // Table and cell are 1-based. Zero, the largest 32-bit value, and anything past the end all
    // give 0 rather than wrapping or reading out of range. The stored 0.1234567 comes back as
    // 0.12346, so the value is rounded.
    const struct {
        std::uint32_t table;
        std::uint32_t cell;
        float value;
    } cases[] = {
        {1, 1, 1.5f}, {1, 3, 0.12346f}, {2, 256, 7.0f},
        {1, 4, 0.0f},   // past the table's values
        {3, 1, 0.0f},   // past the last table
        {0, 1, 0.0f},   {1, 0, 0.0f}, {4294967295u, 1, 0.0f},
    };
    for (const auto& c : cases) {
        // The stored 99 is replaced by the cell's value. All other fields must come back
        // unchanged.
        const limit_param stored {true, 99.0f, true, true, c.table, c.cell};
        const limit_param shown = limit_from_table_cell(tables, stored);
        EXPECT_FLOAT_EQ(shown.value, c.value) << c.table << "/" << c.cell;
        EXPECT_EQ(shown.tbl_num, c.table);
        EXPECT_EQ(shown.cell_num, c.cell);
        EXPECT_TRUE(shown.editable && shown.is_hand && shown.enabled);
    }
}

TEST(limit_rows, default_places_and_the_locks_tool_tip)
{
    // Each tip repeats the default place three ways. OPC uses the table and cell as three-digit
    // numbers. Modbus uses the table minus 1 and the cell minus 1. The program uses the same table
    // with the cell minus 1. For example, place 16/1 gives OPC 016-001, modbus 015/000 and program
    // 016/000.
    const struct {
        std::size_t tables;
        char letter;
        const char* channel;
        std::uint32_t code;
        std::uint32_t table;
        std::uint32_t cell;
        const char* tip;
    } cases[] = {
        {0, 'P', "AI1.1", limit_definition::LL, 16, 1,
         "Tag read/write in OPC Table-016-001-CV\n for modbus Table 015 cell 000\n for program Table 016 cell 000"},
        // Four cells a channel before 'C'.
        {0, 'B', "AI1.1", limit_definition::HT, 11, 4,
         "Tag read/write in OPC Table-011-004-CV\n for modbus Table 010 cell 003\n for program Table 011 cell 003"},
        {0, 'C', "AI1.2", limit_definition::LL, 16, 7,
         "Tag read/write in OPC Table-016-007-CV\n for modbus Table 015 cell 006\n for program Table 016 cell 006"},
        // The places follow the configuration's own tables.
        {3, 'S', "AI1.1", limit_definition::HH, 19, 6,
         "Tag read/write in OPC Table-019-006-CV\n for modbus Table 018 cell 005\n for program Table 019 cell 005"},
        {255, 'S', "AO40.8", limit_definition::HH, 295, 96,
         "Tag read/write in OPC Table-295-096-CV\n for modbus Table 294 cell 095\n for program Table 295 cell 095"},
    };
    auto root = test::page_config();
    row_form f;
    for (const auto& c : cases) {
        // The channel must exist in the test configuration, since the result is dereferenced
        // without a check.
        const channel& ch = *root->chans.find_channel(cnumber::parse(c.channel));
        // The place depends on the table count, the letter, the channel's flat index and the limit
        // code. show_limit_table_cell must write the same numbers into the place fields.
        const limit_place place = default_limit_place(c.tables, c.letter, cnumber::parse(c.channel).flat_index(), c.code);
        EXPECT_EQ(place.table, c.table) << c.channel;
        EXPECT_EQ(place.cell, c.cell) << c.channel;
        show_limit_table_cell(c.tables, c.letter, ch, c.code, f.row().tbl_place, f.row().cell_place);
        EXPECT_EQ(f.row().tbl_place->text(), QString::number(c.table));
        EXPECT_EQ(f.row().cell_place->text(), QString::number(c.cell));

        // A tip is set only while the lock is checked. Unchecking it and calling again clears the
        // tip.
        f.row().lock->setChecked(true);
        set_limit_tooltip(c.tables, f.row().lock, c.code, ch, c.letter);
        EXPECT_EQ(f.row().lock->toolTip(), QLatin1String(c.tip)) << c.channel;
        f.row().lock->setChecked(false);
        set_limit_tooltip(c.tables, f.row().lock, c.code, ch, c.letter);
        EXPECT_TRUE(f.row().lock->toolTip().isEmpty());
    }
}

TEST(limit_rows, the_letter_and_the_row_decide_what_is_offered)
{
    // The first five fields say which widgets are enabled; typed_on covers both typed number
    // fields. The last three say which widgets are visible: hand_shown also covers both labels,
    // and place_shown covers both place fields.
    struct state {
        bool enable_on, value_on, lock_on, hand_on, typed_on;   // enabled
        bool hand_shown, typed_shown, place_shown;              // shown
    };
    // With 'S', checking "by hand" shows the typed fields and hides the default place, and
    // clearing it does the reverse. With 'N', no place widget is shown at all. With 'B', a row
    // that is not allowed has nothing enabled or shown.
    const struct {
        char letter;
        bool allowed, enabled, locked, by_hand;
        state expected;
        const char* what;
    } cases[] = {
        {'S', true, true, true, true, {true, false, true, true, true, true, true, false}, "value from the typed cell"},
        {'S', true, true, true, false, {true, true, true, true, false, true, false, true}, "default place"},
        {'S', true, true, false, true, {true, true, true, false, false, true, false, true}, "open lock"},
        {'S', true, false, true, true, {true, false, false, false, false, true, false, true}, "limit off"},
        {'S', false, true, true, true, {false, false, false, false, false, true, false, true}, "not offered"},
        {'N', true, true, true, true, {true, true, true, true, true, false, false, false}, "no places before P"},
        {'B', false, true, false, false, {false, false, false, false, false, false, false, false}, "LT before C"},
    };
    for (const auto& c : cases) {
        row_form f;
        const limit_row& r = f.row();
        r.enable->setChecked(c.enabled);
        r.lock->setChecked(c.locked);
        r.hand->setChecked(c.by_hand);
        // The row's enabled states are set first, then the table widgets for the letter, as a page
        // would call them.
        update_limit_row(c.letter, r, c.allowed);
        update_limit_table_widgets(c.letter, r);
        const state& e = c.expected;
        EXPECT_EQ(r.enable->isEnabled(), e.enable_on) << c.what;
        EXPECT_EQ(r.value->isEnabled(), e.value_on) << c.what;
        EXPECT_EQ(r.lock->isEnabled(), e.lock_on) << c.what;
        EXPECT_EQ(r.hand->isEnabled(), e.hand_on) << c.what;
        EXPECT_EQ(r.tbl_num->isEnabled(), e.typed_on) << c.what;
        EXPECT_EQ(r.cell_num->isEnabled(), e.typed_on) << c.what;
        // The default table place is disabled in every case, since it only displays the computed
        // place.
        EXPECT_FALSE(r.tbl_place->isEnabled()) << c.what;
        EXPECT_EQ(r.hand->isVisible(), e.hand_shown) << c.what;
        EXPECT_EQ(r.tbl_label->isVisible(), e.hand_shown) << c.what;
        EXPECT_EQ(r.cell_label->isVisible(), e.hand_shown) << c.what;
        EXPECT_EQ(r.tbl_num->isVisible(), e.typed_shown) << c.what;
        EXPECT_EQ(r.cell_num->isVisible(), e.typed_shown) << c.what;
        EXPECT_EQ(r.tbl_place->isVisible(), e.place_shown) << c.what;
        EXPECT_EQ(r.cell_place->isVisible(), e.place_shown) << c.what;
        // lock_in_use is true only when the lock is both enabled and checked.
        EXPECT_EQ(lock_in_use(r), e.lock_on && c.locked) << c.what;
    }
}

} // namespace
