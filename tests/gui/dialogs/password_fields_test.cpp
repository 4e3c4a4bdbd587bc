// The password field forms by device kind, both ways, and the helpers that keep the bytes
// out of sight: the prefix comparison and the empty-password rule.
#include "gui/dialogs/password_fields.h"

#include "comm/panel_text_codec.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/version.h"

#include "device_dialog_support.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <cstring>
#include <string>

using dialog_test::device_version;

namespace {

// Value-initialises the field to zeros, then copies at most the field's size. A short string keeps
// a zero tail and a long one is cut. The expected values below make the field sixteen bytes, so
// "secret" gives six bytes and ten zeros.
password_field field_of(const std::string& bytes)
{
    password_field f {};
    std::memcpy(f.data(), bytes.data(), std::min(bytes.size(), f.size()));
    return f;
}

// Keeps every byte, zeros included, so each comparison checks the padding as well as the text.
std::string text_of(const password_field& f)
{
    return std::string(f.begin(), f.end());
}

// One whole field of zero bytes; zeros.substr(n) is the padding that follows an n-byte text.
const std::string zeros(16, '\0');

// The device code and version letter pick the field's form; typed goes into the edit, and field is
// the sixteen bytes expected back from it.
struct form_case {
    const char* name;
    std::uint32_t code;
    char letter;
    QString typed;
    std::string field;
};

class password_form : public ::testing::TestWithParam<form_case> {};

} // namespace

TEST_P(password_form, from_edit)
{
    const form_case& c = GetParam();
    QLineEdit edit;
    edit.setText(c.typed);
    // Each case types into a fresh edit, so nothing carries over from one device kind to the next.
    EXPECT_EQ(text_of(password_from_edit(device_version(c.code, c.letter), edit)), c.field);
}

// panel_1553 'L', panel_1585 'H' and panel_1601 'M' lay the typed digits over a fixed
// sixteen-digit filler. For example, "1234" keeps the filler's last twelve digits, giving "1234" +
// "497265318429", and an empty edit gives the filler itself. panel_1601 at 'N' and 'P' takes text
// padded with zeros, and empty gives all zeros, as the processors do. Anything past sixteen
// characters is cut. The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    kinds, password_form,
    ::testing::Values(
        form_case {"processor", device_code::processor_785, 'S', QStringLiteral("1234"), "1234" + zeros.substr(4)},
        form_case {"processor_801", device_code::processor_801, 'S', QStringLiteral("pass"), "pass" + zeros.substr(4)},
        form_case {"processor_empty", device_code::processor_785, 'S', QString(), zeros},
        form_case {"processor_cut", device_code::processor_785, 'S', QStringLiteral("0123456789abcdefXYZ"), "0123456789abcdef"},
        form_case {"panel_1553", device_code::panel_1553, 'L', QStringLiteral("1234"), "1234497265318429"},
        form_case {"panel_1585", device_code::panel_1585, 'H', QStringLiteral("87654321"), "8765432165318429"},
        form_case {"panel_1553_empty", device_code::panel_1553, 'L', QString(), "5831497265318429"},
        form_case {"panel_1601_below_n", device_code::panel_1601, 'M', QStringLiteral("42"), "4231497265318429"},
        form_case {"panel_1601_text", device_code::panel_1601, 'N', QStringLiteral("Secret"), "Secret" + zeros.substr(6)},
        form_case {"panel_1601_empty", device_code::panel_1601, 'P', QString(), zeros},
        // Windows-1251, one byte per character.
        form_case {"panel_1601_cyrillic", device_code::panel_1601, 'P', QString::fromUtf8("Пароль"),
                   "\xCF\xE0\xF0\xEE\xEB\xFC" + zeros.substr(6)},
        form_case {"panel_1601_cut", device_code::panel_1601, 'P', QStringLiteral("ABCDEFGHIJKLMNOPQRS"), "ABCDEFGHIJKLMNOP"}),
    [](const ::testing::TestParamInfo<form_case>& info) { return std::string(info.param.name); });

// The edit's maximum length of eight bounds what both numeric kinds show, even though the field
// holds sixteen bytes.
TEST(password_to_edit, numeric_kinds_show_every_byte_up_to_the_edit_length)
{
    QLineEdit edit;
    edit.setMaxLength(8);
    // Four digits over the filler read back with the filler's fifth to eighth characters.
    QLineEdit typed;
    typed.setText(QStringLiteral("1234"));
    const version panel = device_version(device_code::panel_1553, 'L');
    password_to_edit(panel, edit, password_from_edit(panel, typed));
    EXPECT_EQ(edit.text(), QStringLiteral("12344972"));

    // The processor's zero bytes pad the text and are not shown.
    const version cpu = device_version(device_code::processor_785, 'S');
    password_to_edit(cpu, edit, field_of("4321"));
    EXPECT_EQ(edit.text(), QStringLiteral("4321"));
    EXPECT_EQ(text_of(password_from_edit(cpu, edit)), "4321" + zeros.substr(4));
    // Twelve bytes with no zero among the first eight, so the edit takes only its eight
    // characters.
    password_to_edit(cpu, edit, field_of("abcdefghijkl"));
    EXPECT_EQ(edit.text(), QStringLiteral("abcdefgh"));
}

TEST(password_to_edit, text_kind_decodes_up_to_the_first_zero)
{
    QLineEdit edit;
    const version v = device_version(device_code::panel_1601, 'P');
    password_to_edit(v, edit, field_of("\xCF\xE0\xF0\xEE\xEB\xFC"));
    EXPECT_EQ(edit.text(), QString::fromUtf8("Пароль"));
    // Sixteen characters without a zero byte are all shown.
    password_to_edit(v, edit, field_of("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(edit.text(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    // An all-zero field has no text before its first zero, so the edit is cleared.
    password_to_edit(v, edit, password_field {});
    EXPECT_EQ(edit.text(), QString());
}

// The split by letter matches the form cases: panel_1553 'L' and panel_1601 'M' get the filler,
// and panel_1601 'N' gets zeros.
TEST(password_helpers, empty_panel_password_by_letter)
{
    EXPECT_EQ(text_of(empty_panel_password(device_version(device_code::panel_1553, 'L'))), "5831497265318429");
    EXPECT_EQ(text_of(empty_panel_password(device_version(device_code::panel_1601, 'M'))), "5831497265318429");
    EXPECT_EQ(text_of(empty_panel_password(device_version(device_code::panel_1601, 'N'))), zeros);
}

// Only the first n bytes count. At 8 the fields differ only in the case of bytes nine to sixteen
// and match; at 16 they do not. A difference in the first or the eighth byte fails at 8. At 0
// nothing is compared, so any two fields match.
TEST(password_helpers, same_password_compares_the_prefix_only)
{
    const password_field a = field_of("12345678abcdefgh");
    EXPECT_TRUE(same_password(a, field_of("12345678ABCDEFGH"), 8));
    EXPECT_FALSE(same_password(a, field_of("12345678ABCDEFGH"), 16));
    EXPECT_FALSE(same_password(a, field_of("02345678abcdefgh"), 8));
    EXPECT_FALSE(same_password(a, field_of("12345670abcdefgh"), 8));
    EXPECT_TRUE(same_password(a, field_of("x"), 0));
    // A length beyond the field is the whole field.
    EXPECT_TRUE(same_password(a, a, 40));
}

TEST(password_helpers, wiped_field_leaves_zeros)
{
    // Six text bytes and ten zeros beforehand; afterwards all sixteen must be zero.
    password_field f = field_of("secret");
    wipe(f);
    EXPECT_EQ(text_of(f), zeros);
}
