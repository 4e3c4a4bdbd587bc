// Program identifiers on the pages: the check before an identifier is written, the "Editing
// id" dialog, renaming through it and the subprograms a rename invalidates.
#include "gui/framework/change_id_dlg.h"
#include "gui/framework/identifiers.h"
#include "gui/framework/user_input.h"

#include "common/exception.h"
#include "support/exceptions_log.h"
#include "support/gui_scripted_prompt.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channels.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>
#include <string>

namespace {

// AI1.1 carries the identifier "Pump"; AI1.2 is the object whose identifiers are checked and
// edited.
const cnumber pump_ref = cnumber::parse("AI1.1");
const cnumber other_ref = cnumber::parse("AI1.2");

// A configuration whose first two analog inputs are in use, the first named "Pump", with a
// public name "level".
class identifiers : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = std::make_unique<zelta7>();
        // All three channels are enabled. AI1.3 appears in the subprogram texts of the rename
        // test.
        for (const cnumber& ref : {pump_ref, other_ref, cnumber::parse("AI1.3")})
            root_->chans.find_channel(ref)->enabled = true;
        prog().set_prog_id(pump_ref, "Pump");
        // "level" becomes a public name, which the dialog test expects to be refused as "already
        // defined in pubs".
        prog().register_name("level", "", false);
    }
    // Clearing the runner keeps one test's scripted answer from answering the dialogs of the next
    // test.
    void TearDown() override { install_dialog_runner(nullptr); }

    program& prog() { return root_->prog; }
    // The checks take this character derived from cpu.ver.modpo as their letter argument.
    char letter() const { return static_cast<char>(root_->cpu.ver.modpo); }

    // The next "Editing id" dialog: typed goes into its field, then "ok" is pressed; the
    // dialog's result is the answer (a refused text leaves it open, then closed).
    void answer_dialog(const QString& typed)
    {
        install_dialog_runner([typed, this](QDialog& d) {
            auto& dlg = dynamic_cast<change_id_dlg&>(d);
            // This records what the dialog showed before the typed text replaced it, so a test can
            // check the field was prefilled with the current identifier.
            shown_in_dialog_ = dlg.findChild<QLineEdit*>(QStringLiteral("id"))->text();
            dlg.findChild<QLineEdit*>(QStringLiteral("id"))->setText(typed);
            dlg.findChild<QPushButton*>(QStringLiteral("ok"))->click();
            return dlg.result();
        });
    }

    std::unique_ptr<zelta7> root_;
    QString shown_in_dialog_;
};

TEST_F(identifiers, check_refuses_with_four_messages_at_fixed_places)
{
    const struct {
        const char* text;
        const char* message; // empty: accepted
        int line;
    } cases[] = {
        {"", "", 0},
        {"Heater_2", "", 0},
        {"Pump", "", 0}, // its own identifier
        {"ai12", "Match service ids", 256},
        {"Reg_5", "Match service ids", 256},
        {"TSKx", "Match service ids", 256},
        {"Valve1", "Match service ids", 256},
        {"1abc", "Latin letter must be first letter", 260},
        {"_abc", "Latin letter must be first letter", 260},
        {"ab-c", "Invalid id name. Name must be latin.", 264},
        {"ab c", "Invalid id name. Name must be latin.", 264},
        {"\xD0\xBD\xD0\xB0\xD1\x81\xD0\xBE\xD1\x81", "Latin letter must be first letter", 260},
        {"PUMP", "Id dublicated", 268},
        {"pump", "Id dublicated", 268},
    };
    for (const auto& c : cases) {
        // Only "Pump" is checked against its own object, so it matches its own record. Every other
        // text is checked for AI1.2, which makes "PUMP" and "pump" duplicates of AI1.1's
        // identifier whatever their case.
        const cnumber& ref = std::string(c.text) == "Pump" ? pump_ref : other_ref;
        const std::string before = test::read_log();
        try {
            check_ids(prog(), c.text, letter(), ref);
            // No exception is allowed only for the cases whose expected message is empty.
            EXPECT_STREQ(c.message, "") << c.text;
        } catch (const exception& e) {
            EXPECT_STREQ(e.what(), c.message) << c.text;
            // Each refusal logs one record naming check_ids and the fixed line that belongs to its
            // message, and ends with "\r\n".
            const std::string record = std::string(": ") + c.message + " -- ai_editor > check_ids > line "
                                       + std::to_string(c.line) + "\r\n";
            EXPECT_EQ(test::count(test::read_log().substr(before.size()), record), 1u) << c.text;
        }
    }
}

TEST_F(identifiers, a_refused_identifier_writes_nothing)
{
    prog().set_prog_id(other_ref, "Heater");
    // A copy of the whole identifier table, so the test can prove a refused store wrote nothing.
    const std::vector<prog_id> ids = prog().ids;
    for (const char* text : {"PUMP", "1abc", "ai3", "ab c"})
        EXPECT_THROW(store_id(prog(), other_ref, QString::fromUtf8(text), letter()), exception) << text;
    EXPECT_EQ(prog().ids, ids);

    // An unchanged identifier is neither checked nor written, even one the rules refuse now.
    prog().set_prog_id(other_ref, "ai_old");
    EXPECT_FALSE(store_id(prog(), other_ref, QStringLiteral("ai_old"), letter()));
    EXPECT_FALSE(store_id(prog(), other_ref, QStringLiteral("  ai_old"), letter())) << "leading blanks are dropped";

    // Leading blanks are dropped, so "Heater" is stored. It differs from "ai_old", so the store
    // returns true.
    EXPECT_TRUE(store_id(prog(), other_ref, QStringLiteral(" Heater"), letter()));
    EXPECT_EQ(prog().get_prog_id(other_ref, false).id, "Heater");
    // An empty text is a change and clears the identifier.
    EXPECT_TRUE(store_id(prog(), other_ref, QString(), letter()));
    EXPECT_EQ(prog().get_prog_id(other_ref, false).id, "");
}

TEST_F(identifiers, the_dialog_refuses_names_in_use_and_stays_open)
{
    test::scripted_prompt prompt;
    struct step {
        const char* current;
        const cnumber* own;
        const char* typed;
        bool accepted;
        const char* message;
    };
    const step steps[] = {
        // Unchanged: accepted at once, even when it is a public name too.
        {"level", &other_ref, "level", true, ""},
        {"", &other_ref, "LEVEL", false, "Id is already defined in pubs"},
        {"", &other_ref, "pump", false, "Id is already defined for AI1.1"},
        // The edited object's own record is no duplicate: a change of letter case passes.
        {"Pump", &pump_ref, "PUMP", true, ""},
        {"", &other_ref, "Heater", true, ""},
        {"x", &other_ref, "", true, ""},
    };
    for (const step& s : steps) {
        // The dialog opens with the current identifier in its field. The object's own reference is
        // what lets its own record count as no duplicate.
        change_id_dlg dlg(nullptr, &prog(), s.current, *s.own);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Editing id"));
        QLineEdit* id = dlg.findChild<QLineEdit*>(QStringLiteral("id"));
        ASSERT_NE(id, nullptr);
        EXPECT_EQ(id->maxLength(), 20);
        EXPECT_EQ(id->text(), QString::fromUtf8(s.current));
        id->setText(QString::fromUtf8(s.typed));
        // Boxes are counted before on_ok, so each step looks only at the message box it caused.
        const std::size_t boxes = prompt.boxes().size();
        dlg.on_ok();
        EXPECT_EQ(dlg.result() == QDialog::Accepted, s.accepted) << s.typed;
        if (s.accepted) {
            EXPECT_EQ(prompt.boxes().size(), boxes) << s.typed;
            EXPECT_EQ(dlg.id_text(), s.typed);
        } else {
            // A refusal shows exactly one critical box titled "Id dublication", and the dialog's
            // result is not Accepted.
            ASSERT_EQ(prompt.boxes().size(), boxes + 1) << s.typed;
            EXPECT_EQ(prompt.boxes().back().title, QStringLiteral("Id dublication"));
            EXPECT_EQ(prompt.boxes().back().text, QString::fromUtf8(s.message));
            EXPECT_EQ(prompt.boxes().back().icon, QMessageBox::Critical);
        }
    }
}

TEST_F(identifiers, renaming_changes_the_table_the_field_and_the_subprograms)
{
    // Each text is compiled as it is set, so a text that is still valid keeps a nonzero size.
    const char* const texts[] = {
        "x = ADD(AI1.3; 1)\npump = MUL(x; 2)", // names it
        "PUMPING2 = ADD(AI1.2; 1)",             // holds it inside a longer word, in capitals
        "b = ADD(AI1.3; 1)",                    // does not
    };
    for (const char* text : texts) {
        subprogram s;
        s.set_text(text, true, true);
        prog().push_back(s);
    }
    // The third text compiled to something, so its size after the rename proves it was left alone.
    ASSERT_GT(prog().at(2).size(), 0u);
    QLineEdit field(QStringLiteral("Pump"));

    // A change of letter case only is no rename.
    answer_dialog(QStringLiteral("PUMP"));
    // A change of letter case only returns false and touches neither the table, the field nor any
    // subprogram.
    EXPECT_FALSE(edit_id(nullptr, prog(), pump_ref, &field, letter()));
    EXPECT_EQ(shown_in_dialog_, QStringLiteral("Pump"));
    EXPECT_EQ(prog().get_prog_id(pump_ref, false).id, "Pump");
    EXPECT_EQ(field.text(), QStringLiteral("Pump"));
    for (std::size_t i = 0; i < prog().size(); ++i)
        EXPECT_TRUE(prog().at(i).valid) << i;

    // A refused rename changes nothing either.
    answer_dialog(QStringLiteral("ai_pump"));
    // "ai_pump" fails the checks, so edit_id throws and nothing changes.
    EXPECT_THROW(edit_id(nullptr, prog(), pump_ref, &field, letter()), exception);
    EXPECT_EQ(prog().get_prog_id(pump_ref, false).id, "Pump");
    EXPECT_EQ(field.text(), QStringLiteral("Pump"));
    EXPECT_TRUE(prog().at(0).valid);

    answer_dialog(QStringLiteral("Heater"));
    // A real rename updates the table and the field, and it invalidates each subprogram whose text
    // holds the old name in any case.
    EXPECT_TRUE(edit_id(nullptr, prog(), pump_ref, &field, letter()));
    EXPECT_EQ(prog().get_prog_id(pump_ref, false).id, "Heater");
    EXPECT_EQ(field.text(), QStringLiteral("Heater"));
    EXPECT_FALSE(prog().at(0).valid);
    // An invalidated subprogram is also emptied, not only flagged.
    EXPECT_EQ(prog().at(0).size(), 0u);
    // "PUMPING2" contains "PUMP", so this text is invalidated even though it never uses the
    // identifier as a word.
    EXPECT_FALSE(prog().at(1).valid);
    EXPECT_TRUE(prog().at(2).valid);
    EXPECT_GT(prog().at(2).size(), 0u);

    // Closing the dialog changes nothing.
    install_dialog_runner([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(edit_id(nullptr, prog(), pump_ref, &field, letter()));
    EXPECT_EQ(prog().get_prog_id(pump_ref, false).id, "Heater");
}

TEST(invalidate_subprograms_using_id, an_empty_identifier_invalidates_nothing)
{
    zelta7 root;
    subprogram s;
    s.set_text("a = ADD(AI1.1; 1)", true, true);
    root.prog.push_back(s);
    // Every text contains the empty string, yet an empty identifier invalidates nothing.
    invalidate_subprograms_using_id(root.prog, "");
    EXPECT_TRUE(root.prog.at(0).valid);
    EXPECT_GT(root.prog.at(0).size(), 0u);
}

} // namespace
