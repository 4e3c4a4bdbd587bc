// The password entry dialog and the check before a device's passwords or configuration are
// touched: against the simulator, for a panel of each password kind and the processor, with
// the password set, absent, entered wrong and the entry cancelled.
#include "gui/dialogs/input_pass_dlg.h"

#include "device_dialog_support.h"

#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/memory_map.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/zelta7.h"

#include "support/gui_scripted_prompt.h"
#include "support/zsim_support.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>
#include <string>

using dialog_test::dialog_script;
using dialog_test::device_version;
using dialog_test::dlg_child;
using dialog_test::hex_of;
using dialog_test::packed_digits;

namespace {

// Answers the entry dialog with a text, or cancels it without one.
int answer_entry(QDialog& d, const std::optional<QString>& text)
{
    // Only an input_pass_dlg is expected here; any other dialog is recorded as a failure and
    // answered with 0, the same result as a rejection.
    auto* dlg = qobject_cast<input_pass_dlg*>(&d);
    if (dlg == nullptr) {
        ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
        return 0;
    }
    // No text stands for the user cancelling, so 0 is returned without filling the field or
    // pressing Check.
    if (!text)
        return 0;
    // The field is found by its object name "pass", and on_check runs as the Check button would.
    // The dialog's result becomes the scripted answer.
    dlg->findChild<QLineEdit*>(QStringLiteral("pass"))->setText(*text);
    dlg->on_check();
    return dlg->result();
}

// Panel slot used by the check tests; its bus address is 41 + position, so 43.
constexpr std::size_t position = 2;

} // namespace

TEST(input_pass_dialog, form_and_length_by_device)
{
    // A panel_1553 at letter 'L' takes a numeric password, so the field holds at most eight
    // characters.
    const version numeric = device_version(device_code::panel_1553, 'L');
    input_pass_dlg dlg(nullptr, numeric);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Input Pass"));
    EXPECT_EQ(dlg.size(), QSize(378, 71));
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowContextHelpButtonHint);
    auto* label = dlg_child<QLabel>(dlg, "pass_lb");
    auto* pass = dlg_child<QLineEdit>(dlg, "pass");
    EXPECT_EQ(label->text(), QStringLiteral("Pa&ssword"));
    EXPECT_EQ(label->buddy(), pass);
    EXPECT_EQ(dlg_child<QPushButton>(dlg, "check")->text(), QStringLiteral("Check"));
    EXPECT_EQ(dlg_child<QPushButton>(dlg, "close")->text(), QStringLiteral("Close"));
    EXPECT_EQ(pass->maxLength(), 8);

    // Shown as dots until the user asks to see it.
    auto* show = dlg_child<QCheckBox>(dlg, "show_pass");
    EXPECT_EQ(show->text(), QStringLiteral("Show"));
    EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
    show->setChecked(true);
    EXPECT_EQ(pass->echoMode(), QLineEdit::Normal);
    show->setChecked(false);
    EXPECT_EQ(pass->echoMode(), QLineEdit::Password);

    // Typed beyond eight, cut by the field's length.
    QTest::keyClicks(pass, QStringLiteral("1234567890"));
    EXPECT_EQ(pass->text(), QStringLiteral("12345678"));
    QTest::mouseClick(dlg_child<QPushButton>(dlg, "check"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), 1);
    // entered() holds sixteen characters: the eight typed digits followed by "65318429".
    EXPECT_EQ(std::string(dlg.entered().begin(), dlg.entered().end()), "1234567865318429");

    // A panel_1601 at letter 'P' takes a text password of up to sixteen characters.
    input_pass_dlg text(nullptr, device_version(device_code::panel_1601, 'P'));
    EXPECT_EQ(dlg_child<QLineEdit>(text, "pass")->maxLength(), 16);
    QTest::mouseClick(dlg_child<QPushButton>(text, "close"), Qt::LeftButton);
    // Close leaves result 0, the value answer_entry returns for a cancelled entry.
    EXPECT_EQ(text.result(), 0);
}

namespace {

// Whether the simulator holds a password or the device's "none" bytes.
enum class stored { set, absent };
// What the scripted entry dialog answers.
enum class entry { right, wrong, cancelled };

// processor picks the cpu over the panel, and then code and letter are unused. expected is what
// check_device_password must return, and asked is whether the entry dialog must appear.
struct check_case {
    const char* name;
    bool processor;
    std::uint32_t code;
    char letter;
    stored password;
    entry typed;
    bool expected;
    bool asked;
};

// The device's stored bytes of a password and of "none", as the simulator's memory keeps them.
std::string stored_bytes(const check_case& c, const std::string& password)
{
    // The processor keeps eight bytes: the password padded with zero bytes, or all zeros when
    // absent.
    if (c.processor)
        return password.empty() ? std::string(8, '\0') : password + std::string(8 - password.size(), '\0');
    // Eight-digit panels pack two digits per byte. For example, "73915046" becomes 0x37, 0x19,
    // 0x05, 0x64. With no password, letters before 'N' store the digits "58314972" and later
    // letters store zeros.
    if (device_password_length(device_version(c.code, c.letter)) == 8) {
        // Two digits a byte, the first in the low half.
        const std::string digits = password.empty() ? std::string(c.letter < 'N' ? "58314972" : "00000000") : password;
        std::string packed;
        for (std::size_t i = 0; i < 8; i += 2)
            packed += static_cast<char>((digits[i] - '0') | ((digits[i + 1] - '0') << 4));
        return packed;
    }
    // Text panels keep sixteen bytes, zero padded; "Secret7" is followed by nine zero bytes.
    return password + std::string(16 - password.size(), '\0');
}

class device_password_check : public ::testing::TestWithParam<check_case> {};

} // namespace

// A cpu at address 1 and a panel at 43 run in one simulator. The case's stored bytes are poked at
// the target's password address before the check runs against them.
TEST_P(device_password_check, against_the_simulator)
{
    const check_case& c = GetParam();
    zelta7 root;
    root.cpu.comm.addr = 1;
    panel& pn = root.panels[position];
    pn.comm.addr = static_cast<std::uint8_t>(41 + position);
    if (!c.processor)
        pn.set_version(device_version(c.code, c.letter));
    // The target's comm.addr chooses which device the link talks to.
    module_unit& target = c.processor ? static_cast<module_unit&>(root.cpu) : pn;

    std::vector<std::string> options = dialog_test::device_option(root.cpu, 1);
    const std::vector<std::string> panel_option = dialog_test::device_option(pn, 41 + position);
    options.insert(options.end(), panel_option.begin(), panel_option.end());
    test::zsim_process sim(options);

    // The processor and eight-digit panels use a digit password; text panels use "Secret7".
    const bool eight = c.processor || device_password_length(pn.ver) == 8;
    const std::string password = eight ? "73915046" : "Secret7";
    const std::uint32_t address = c.processor ? image_area_base(image_area::password, root.cpu.type_code())
                                              : panel_password_address(pn, 1);
    // The simulator must select the device before the poke, so the bytes land in that device's
    // memory; they are sent hex-encoded.
    sim.control("device " + std::to_string(c.processor ? 1 : 41 + position));
    sim.control("poke " + std::to_string(address) + " "
                + hex_of(stored_bytes(c, c.password == stored::set ? password : std::string())));

    // A wrong entry types "1111". A cancelled entry leaves typed empty, so answer_entry returns 0.
    std::optional<QString> typed;
    if (c.typed == entry::right)
        typed = QString::fromStdString(password);
    else if (c.typed == entry::wrong)
        typed = QStringLiteral("1111");
    dialog_script script([&](QDialog& d) { return answer_entry(d, typed); });
    test::scripted_prompt prompt;

    auto link = test::connect_zelbus(test::wire::tcp, sim, nullptr, target.comm.addr);
    // root is set on the link so the check can reach the devices it belongs to.
    link->root = &root;
    EXPECT_EQ(check_device_password(nullptr, *link, target), c.expected);

    // The dialog title carries the target's display name. When no password is stored, the check
    // succeeds without asking.
    if (c.asked) {
        ASSERT_EQ(script.titles.size(), 1u);
        EXPECT_EQ(script.titles[0], "Input Pass - " + target.display_name());
    } else {
        EXPECT_TRUE(script.titles.empty());
    }
    // Only a wrong entry shows a message box, a single "Check" box with just a Close button. Right
    // and cancelled entries show none.
    if (c.typed == entry::wrong && c.asked) {
        ASSERT_EQ(prompt.boxes().size(), 1u);
        const prompt_box& box = prompt.boxes()[0];
        EXPECT_EQ(box.title, QStringLiteral("Check"));
        EXPECT_EQ(box.text.toStdString(), target.display_name() + ". Password don't match");
        EXPECT_EQ(box.buttons, QStringList {QStringLiteral("Close")});
    } else {
        EXPECT_TRUE(prompt.boxes().empty());
    }
}

// Each instance is named by its case's name field. The absent cases give entry::wrong, which
// proves the answer is never consulted.
INSTANTIATE_TEST_SUITE_P(
    cases, device_password_check,
    ::testing::Values(
        check_case {"processor_set_right", true, 0, 0, stored::set, entry::right, true, true},
        check_case {"processor_set_wrong", true, 0, 0, stored::set, entry::wrong, false, true},
        check_case {"processor_set_cancelled", true, 0, 0, stored::set, entry::cancelled, false, true},
        check_case {"processor_absent", true, 0, 0, stored::absent, entry::wrong, true, false},
        check_case {"panel_1553_set_right", false, device_code::panel_1553, 'L', stored::set, entry::right, true, true},
        check_case {"panel_1553_set_wrong", false, device_code::panel_1553, 'L', stored::set, entry::wrong, false, true},
        check_case {"panel_1553_set_cancelled", false, device_code::panel_1553, 'L', stored::set, entry::cancelled, false,
                    true},
        check_case {"panel_1553_absent", false, device_code::panel_1553, 'L', stored::absent, entry::wrong, true, false},
        check_case {"panel_1601_set_right", false, device_code::panel_1601, 'P', stored::set, entry::right, true, true},
        check_case {"panel_1601_set_wrong", false, device_code::panel_1601, 'P', stored::set, entry::wrong, false, true},
        check_case {"panel_1601_absent", false, device_code::panel_1601, 'P', stored::absent, entry::wrong, true, false}),
    [](const ::testing::TestParamInfo<check_case>& info) { return std::string(info.param.name); });
