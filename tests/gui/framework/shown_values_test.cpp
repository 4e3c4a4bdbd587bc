// What a page showed right after loading, field by field: edits are told apart from what was
// shown, masked fields by what they show and plain text fields by their text.
#include "gui/framework/shown_values.h"

#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

TEST(shown_values, masked_and_plain_text_fields_tell_their_edits)
{
    QLineEdit masked;
    masked.setInputMask(QStringLiteral("99:99:99;0"));
    masked.setText(QStringLiteral("10:00:00"));
    QPlainTextEdit plain;
    plain.setPlainText(QStringLiteral("first"));
    shown_values shown;
    shown.remember({ &masked, &plain });
    EXPECT_FALSE(shown.edited(&masked));
    EXPECT_FALSE(shown.edited(&plain));

    masked.setText(QStringLiteral("01:00:00"));
    plain.setPlainText(QStringLiteral("second"));
    EXPECT_TRUE(shown.edited(&masked));
    EXPECT_TRUE(shown.edited(&plain));
}

TEST(shown_values, a_spin_box_counts_as_edited_only_when_it_holds_other_than_it_could_show)
{
    struct row {
        double shown;
        double now;
        bool edited;
    };
    // A box of two decimals from -10 to 10.
    const row rows[] = {
        { 1.25, 1.25, false },
        { 1.254, 1.25, false }, // beyond its decimals
        { 25.0, 10.0, false },  // beyond its range
        { -25.0, -10.0, false },
        { 25.0, 9.99, true },
        { 1.25, 1.26, true },
    };
    for (const row& r : rows) {
        QDoubleSpinBox box;
        box.setDecimals(2);
        box.setRange(-10.0, 10.0);
        box.setValue(r.now);
        EXPECT_EQ(spin_box_edited(box, r.shown), r.edited) << r.shown << " shown, " << r.now << " now";
    }
}

} // namespace
