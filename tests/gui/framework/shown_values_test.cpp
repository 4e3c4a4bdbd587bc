// What a page showed right after loading, field by field: edits are told apart from what was
// shown, masked fields by what they show and plain text fields by their text.
#include "gui/framework/shown_values.h"

#include <gtest/gtest.h>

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

} // namespace
