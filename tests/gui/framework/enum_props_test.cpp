// Enumeration properties over definition rows: the captions and icons of their entries, the
// raw values kept behind the entries, entry <-> value in both directions, a value no entry
// stands for (no entry shown, nothing announced), and the kit's rules for equal name lists and
// indexes that name no entry.
#include "gui/framework/object_props.h"

#include "support/exceptions_log.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cstdint>
#include <vector>

namespace {

// Values neither contiguous nor ascending, as the scheme tables have them.
struct shade_definition {
    TAGGED_ENUM_NAME(shade_definition);
    static std::vector<tagged_enum_row> build()
    {
        return { { 7, "red", "Red" }, { 2, "black", "Black" }, { 9, "blue", "Blue" }, { 3, "white", "White" } };
    }
};
// A shorter list that repeats chosen rows with their values.
struct shade_choices {
    TAGGED_ENUM_NAME(shade_choices);
    static std::vector<tagged_enum_row> build() { return { { 9, "blue", "Blue" }, { 3, "white", "White" } }; }
};
using shade = tagged_enum<shade_definition>;

const std::vector<tagged_enum_row>& shades() { return tagged_enum_traits<shade_definition>::definitions(); }
const std::vector<tagged_enum_row>& few_shades() { return tagged_enum_traits<shade_choices>::definitions(); }

class sample_sheet : public props_editor {
public:
    sample_sheet() : props_editor(nullptr) {}
    void load(unit&) override {}
    void store(unit&) override {}
};

QStringList names_of(QtProperty* p)
{
    return p->propertyManager()->attributeValue(p, QStringLiteral("enumNames")).toStringList();
}

int entry_of(QtProperty* p) { return p->propertyManager()->value(p).toInt(); }

class enum_props : public ::testing::Test {
protected:
    sample_sheet sheet;
    QtVariantProperty* p = sheet.add_enum_property(QStringLiteral("Shade"), shades());
};

TEST_F(enum_props, a_new_property_names_its_entries_and_keeps_their_values_in_row_order)
{
    EXPECT_EQ(sheet.propertyType(p), QtVariantPropertyManager::enumTypeId());
    EXPECT_EQ(p->propertyName(), QStringLiteral("Shade"));
    EXPECT_EQ(names_of(p), (QStringList { "Red", "Black", "Blue", "White" }));
    EXPECT_EQ(sheet.enum_values().value(p), (QList<int> { 7, 2, 9, 3 }));
    EXPECT_EQ(entry_of(p), 0);
}

TEST_F(enum_props, values_select_their_entries_and_entries_read_back_as_their_values)
{
    const struct {
        std::uint32_t raw;
        int entry;
    } cases[] = { { 7, 0 }, { 2, 1 }, { 9, 2 }, { 3, 3 } };
    for (const auto& c : cases) {
        sheet.set_enum_value(p, c.raw);
        EXPECT_EQ(entry_of(p), c.entry) << c.raw;
        EXPECT_EQ(sheet.enum_value<shade_definition>(p).value(), c.raw) << c.raw;
    }
    // A picked entry reads as the value behind it.
    sheet.setValue(p, 2);
    EXPECT_EQ(sheet.enum_value<shade_definition>(p), shade(9));
}

TEST_F(enum_props, a_value_no_entry_stands_for_shows_none_and_announces_nothing)
{
    sheet.set_enum_value(p, 9);
    QSignalSpy values(&sheet, &QtVariantPropertyManager::valueChanged);
    QSignalSpy changes(&sheet, &QtVariantPropertyManager::propertyChanged);
    // 5 is no row; 7 is a row of the table but not of the entries now offered.
    sheet.set_enum_choices(p, few_shades());
    values.clear();
    changes.clear();
    sheet.set_enum_value(p, 7);
    EXPECT_EQ(entry_of(p), -1); // never the entry shown before
    EXPECT_EQ(p->valueText(), QString());
    EXPECT_EQ(values.count(), 0); // nothing was picked, so the edited object keeps its value
    EXPECT_EQ(changes.count(), 1); // the browsers show the empty entry
    sheet.set_enum_value(p, 5);
    EXPECT_EQ(entry_of(p), -1);
    EXPECT_EQ(changes.count(), 1);
    // Until the user picks one; that is announced as usual.
    sheet.setValue(p, 1);
    EXPECT_EQ(values.count(), 1);
    EXPECT_EQ(sheet.enum_value<shade_definition>(p), shade(3));
}

TEST_F(enum_props, no_entry_or_an_entry_without_a_value_reads_as_the_whole_tables_first_row)
{
    sheet.set_enum_choices(p, few_shades());
    sheet.set_enum_value(p, 2);
    ASSERT_EQ(entry_of(p), -1);
    // The table's first row (red), not the first of the entries offered (blue).
    EXPECT_EQ(sheet.enum_value<shade_definition>(p), shade(7));
    // Names longer than the values behind them: the extra entry has none.
    set_enum_names(p, shades());
    sheet.setValue(p, 3);
    ASSERT_EQ(entry_of(p), 3);
    EXPECT_EQ(sheet.enum_value<shade_definition>(p), shade(7));
}

TEST_F(enum_props, a_value_outside_the_table_is_read_as_its_first_row_and_logged_once)
{
    const std::string before = test::read_log();
    sheet.enum_values()[p] = { 7, 42 };
    sheet.setValue(p, 1);
    EXPECT_EQ(sheet.enum_value<shade_definition>(p), shade(7));
    EXPECT_EQ(test::count(test::read_log(), "struct shade_definition: out_of_range")
            - test::count(before, "struct shade_definition: out_of_range"),
        1u);
}

TEST_F(enum_props, choices_replace_names_and_values_names_alone_leave_the_values)
{
    sheet.set_enum_choices(p, few_shades());
    EXPECT_EQ(names_of(p), (QStringList { "Blue", "White" }));
    EXPECT_EQ(sheet.enum_values().value(p), (QList<int> { 9, 3 }));
    set_enum_names(p, shades());
    EXPECT_EQ(names_of(p), (QStringList { "Red", "Black", "Blue", "White" }));
    EXPECT_EQ(sheet.enum_values().value(p), (QList<int> { 9, 3 }));
    // A property made by the manager and only named has no values behind its entries.
    QtVariantProperty* named = sheet.addProperty(QtVariantPropertyManager::enumTypeId(), QStringLiteral("Named"));
    set_enum_names(named, shades());
    EXPECT_EQ(names_of(named), names_of(p));
    EXPECT_FALSE(sheet.enum_values().contains(named));
}

TEST_F(enum_props, equal_names_keep_the_entry_other_names_select_the_first_and_none_takes_minus_one)
{
    sheet.setValue(p, 2);
    QSignalSpy values(&sheet, &QtVariantPropertyManager::valueChanged);
    sheet.set_enum_choices(p, shades());
    EXPECT_EQ(entry_of(p), 2);
    EXPECT_EQ(values.count(), 0);
    sheet.set_enum_choices(p, few_shades());
    EXPECT_EQ(entry_of(p), 0);
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.at(0).at(1).toInt(), 0);
    sheet.set_enum_choices(p, std::vector<tagged_enum_row>());
    EXPECT_EQ(entry_of(p), -1);
    EXPECT_TRUE(sheet.enum_values().value(p).isEmpty());
}

TEST_F(enum_props, indexes_that_name_no_entry_are_ignored_by_the_kit)
{
    sheet.setValue(p, 1);
    for (int index : { 4, 17, -1, -5 }) {
        sheet.setValue(p, index);
        EXPECT_EQ(entry_of(p), 1) << index;
    }
    // Only the explicit helper shows no entry for them.
    show_enum_entry(p, 4);
    EXPECT_EQ(entry_of(p), -1);
    show_enum_entry(p, 2);
    EXPECT_EQ(entry_of(p), 2);
    show_enum_entry(p, -1);
    EXPECT_EQ(entry_of(p), -1);
    // Other types have no empty entry.
    QtVariantProperty* number = sheet.addProperty(QVariant::Int, QStringLiteral("Number"));
    sheet.setValue(number, 5);
    sheet.clear_entry(number);
    EXPECT_EQ(number->value().toInt(), 5);
}

TEST_F(enum_props, names_and_icons_take_each_rows_key_in_the_icon_path)
{
    QtVariantProperty* q = sheet.addProperty(QtVariantPropertyManager::enumTypeId(), QStringLiteral("Icons"));
    sheet.setValue(q, 0);
    // The icon of an entry is the resource named after its key; a key with no image has none.
    set_enum_names_icons(q, few_shades(), QStringLiteral(":/no/such/%1.png"));
    EXPECT_EQ(names_of(q), (QStringList { "Blue", "White" }));
    const QtIconMap icons = sheet.attributeValue(q, QStringLiteral("enumIcons")).value<QtIconMap>();
    EXPECT_EQ(icons.keys(), (QList<int> { 0, 1 }));
    for (const QIcon& icon : icons)
        EXPECT_TRUE(icon.pixmap(16, 16).isNull());
    EXPECT_FALSE(sheet.enum_values().contains(q));
}

} // namespace
