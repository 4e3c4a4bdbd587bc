// The analog output page: the calibration and output type its module offers, the gates of the
// processor's version, the formula and the hand mode, what it stores and writes at once, the
// identifier, and that a visit without edits changes nothing.
#include "gui/pages/channels/ao_editor.h"

#include "common/exception.h"
#include "gui/dialogs/aout_formula_dlg.h"
#include "gui/dialogs/formula_code_editor.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/user_input.h"

#include "channel_pages_support.h"
#include "support/gui_dialog_script.h"
#include "support/gui_scripted_prompt.h"
#include "zelta7/devices/node.h"
#include "zelta7/process/table.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>

#include <memory>
#include <string>
#include <vector>

namespace {

using test::ao;

// The expected combo texts in list order; whole lists are compared, so order and count matter.
const QStringList volt_ranges {"v0_10", "v2_10", "v0_5", "v1_5"};
const QStringList curr_ranges {"m4_20", "m0_20", "m1_5", "m0_5"};

// Its show helper can serve a module first, then enables the output and loads it into the page.
class ao_page : public test::page_test<ao_editor> {
protected:
    // The output of the group, in use, on a module of the type (0: none).
    analog_output& show(const char* ref, std::uint32_t module = 0)
    {
        // 0 means no module; otherwise the module serves the group named by ref up to the dot,
        // e.g. "AO2.3" gives "AO2".
        if (module != 0)
            test::serve(*root_, module, std::string(ref).substr(0, std::string(ref).find('.')));
        analog_output& out = ao(*root_, ref);
        // Enabled before show, so no widget is disabled because the output itself is off (see the
        // end of settings_written_at_once).
        out.enabled = true;
        page_.show(out);
        return out;
    }
};

TEST_F(ao_page, calibration_and_output_type_by_module_and_version)
{
    // Each row builds a fresh configuration with processor 801 and its letter, then shows AO2.3 on
    // the row's module. For example, module 641 offers the volt ranges at both 'Q' and 'R', but
    // only at 'R' is the calibration enabled.
    const struct {
        std::uint32_t module;
        char letter;
        QStringList ranges;
        bool calibr_shown, calibr_on;
        const char* type_shown;
        bool type_on, use_phys_on;
    } cases[] = {
        {0, 'S', curr_ranges, true, false, "Curr", false, false},
        {641, 'Q', volt_ranges, true, false, "Volt", false, true},
        {641, 'R', volt_ranges, true, true, "Volt", false, true},
        {657, 'S', curr_ranges, false, false, "Curr", false, true},
        {664, 'S', curr_ranges, true, true, "Curr", true, true},
    };
    for (const auto& c : cases) {
        // Replacing root_ for each row keeps modules served in earlier rows off AO2.
        root_ = test::page_config(801, c.letter);
        show("AO2.3", c.module);
        const std::string what = std::to_string(c.module) + c.letter;
        EXPECT_EQ(test::combo_texts(w<QComboBox>("calibr")), c.ranges) << what;
        EXPECT_EQ(page_.shown("calibr"), c.calibr_shown) << what;
        EXPECT_EQ(page_.shown("calibr_lb"), c.calibr_shown) << what;
        EXPECT_EQ(page_.enabled("calibr"), c.calibr_on) << what;
        EXPECT_EQ(page_.enabled("calibr_lb"), c.calibr_on) << what;
        // Only module 664 enables the type; 641 shows Volt, and no module or 657 shows Curr.
        EXPECT_EQ(w<QComboBox>("out_type")->currentText(), QLatin1String(c.type_shown)) << what;
        EXPECT_EQ(page_.enabled("out_type"), c.type_on) << what;
        EXPECT_EQ(page_.enabled("out_type_lb"), c.type_on) << what;
        // use_phys is disabled only in the row without a module.
        EXPECT_EQ(page_.enabled("use_phys"), c.use_phys_on) << what;
    }
}

TEST_F(ao_page, the_output_type_is_written_at_once_and_refills_the_ranges)
{
    // Module 664 is the one that enables out_type.
    analog_output& out = show("AO3.1", 664);
    // Both ranges are stored. The combo shows the one of the output's type, here m0_20, so the
    // output starts as a current output.
    out.volt_calibr = aout_volt_calibr(aout_volt_calibr_definition::v0_5);
    out.curr_calibr_ = curr_calibr(curr_calibr_definition::m0_20);
    page_.show(out);
    EXPECT_EQ(w<QComboBox>("calibr")->currentText(), QStringLiteral("m0_20"));

    // Choosing the type writes it at once, before any store, and refills calibr with the volt
    // list, selecting the stored v0_5.
    page_.choose("out_type", aout_out_type_definition::volt);
    EXPECT_EQ(out.out_type.value(), aout_out_type_definition::volt);
    EXPECT_EQ(test::combo_texts(w<QComboBox>("calibr")), volt_ranges);
    EXPECT_EQ(w<QComboBox>("calibr")->currentText(), QStringLiteral("v0_5"));
    page_.choose("calibr", aout_volt_calibr_definition::v1_5);
    // The store writes only the range of the present type; the current range stored earlier is
    // left alone.
    page_.page().store(out);
    EXPECT_EQ(out.volt_calibr.value(), aout_volt_calibr_definition::v1_5);
    EXPECT_EQ(out.curr_calibr_.value(), curr_calibr_definition::m0_20) << "the other range stays";

    // Back to current, the combo refills with the current list, and the store keeps v1_5 and m0_20
    // as they were.
    page_.choose("out_type", aout_out_type_definition::curr);
    EXPECT_EQ(out.out_type.value(), aout_out_type_definition::curr);
    EXPECT_EQ(test::combo_texts(w<QComboBox>("calibr")), curr_ranges);
    page_.page().store(out);
    EXPECT_EQ(out.volt_calibr.value(), aout_volt_calibr_definition::v1_5);
    EXPECT_EQ(out.curr_calibr_.value(), curr_calibr_definition::m0_20);
}

TEST_F(ao_page, gates_of_the_version_the_processor_and_the_network)
{
    // Each row builds a fresh configuration from a processor (785 or 801) and a letter, and shows
    // AO1.1 without a module. At 'E' break_value is hidden while its label stays enabled; at 'F'
    // the field appears but stays disabled.
    const struct {
        char letter;
        std::uint32_t cpu;
        const char* widget;
        bool shown, enabled;
    } cases[] = {
        {'E', 801, "break_value", false, false},
        {'E', 801, "break_value_lb", false, true},
        {'F', 801, "break_value", true, false},
        {'B', 785, "limit_lt", true, false},
        {'B', 785, "limit_ht", true, false},
        {'B', 785, "limit_hh", true, true},
        {'B', 785, "zero_value", true, false},
        {'B', 785, "zero_value_lb", true, false},
        {'S', 801, "zero_value", true, true},
        {'S', 801, "coeff", true, true},
        {'S', 801, "dig_label", false, true},
        {'S', 801, "limit_l_is_hand", true, false},
        {'N', 801, "limit_l_is_hand", false, false},
    };
    for (const auto& c : cases) {
        root_ = test::page_config(c.cpu, c.letter);
        show("AO1.1");
        EXPECT_EQ(page_.shown(c.widget), c.shown) << c.letter << ": " << c.widget;
        EXPECT_EQ(page_.enabled(c.widget), c.enabled) << c.letter << ": " << c.widget;
    }

    // An output a network node writes, or on a port of a link module: a digital type, no
    // coefficients.
    root_ = test::page_config();
    // A node holding the pair AO4, AO1 and a link module port on AO6 supply the two outputs
    // checked below.
    node n;
    n.push_back({cnumber::parse("AO4"), cnumber::parse("AO1")});
    root_->nodes.push_back(n);
    test::serve_qx310(*root_, "AO6", 1, 1);
    for (const char* ref : {"AO4.1", "AO6.2"}) {
        show(ref);
        EXPECT_FALSE(page_.shown("coeff")) << ref;
        EXPECT_TRUE(page_.shown("dig_label")) << ref;
        EXPECT_TRUE(page_.shown("ltype_label")) << ref;
    }
    // Checked for the last output shown, AO6.2 on the port.
    EXPECT_TRUE(page_.shown("net_editor"));

    // The value on break is chosen for a physical output on a module.
    root_ = test::page_config();
    analog_output& out = show("AO5.1", 641);
    EXPECT_FALSE(page_.enabled("break_value"));
    // Checking use_phys on this module output enables break_value.
    w<QCheckBox>("use_phys")->click();
    EXPECT_TRUE(page_.enabled("break_value"));
    page_.choose("break_value", break_value_definition::max);
    page_.page().store(out);
    EXPECT_TRUE(out.use_phys);
    EXPECT_EQ(out.break_value.value(), break_value_definition::max);
    EXPECT_EQ(test::combo_texts(w<QComboBox>("break_value")), (QStringList {"Save", "Max", "Min"}));
}

TEST_F(ao_page, formula_hand_mode_and_initial_value)
{
    // The rows show three rules. Formula field and button are enabled outside hand mode. Hand mode
    // is offered only while the formula is empty. The initial value is enabled in hand mode or
    // with a valid formula.
    const struct {
        const char* formula;
        bool hand;
        bool init_on, formula_on, hand_on;
        const char* status;
    } cases[] = {
        {"", true, true, false, true, "Formula is empty"},
        {"", false, false, true, true, "Formula is empty"},
        {"AI1.1 +", false, false, true, false, "Formula is invalid : expected <Operand> in end"},
        {"AI1.1 * 2", false, true, true, false, "Formula is OK"},
        {"AI1.1 * 2", true, true, false, false, "Formula is OK"},
    };
    for (const auto& c : cases) {
        // The same output serves every row, so each row overwrites the formula and hand mode
        // before show.
        analog_output& out = ao(*root_, "AO1.2");
        out.enabled = true;
        out.formula.text = c.formula;
        out.is_hand = c.hand;
        page_.show(out);
        EXPECT_EQ(page_.enabled("init_value_chk"), c.init_on) << c.formula << c.hand;
        EXPECT_EQ(page_.enabled("formula"), c.formula_on) << c.formula << c.hand;
        EXPECT_EQ(page_.enabled("edit_formula"), c.formula_on) << c.formula << c.hand;
        EXPECT_EQ(page_.enabled("is_hand"), c.hand_on) << c.formula << c.hand;
        EXPECT_EQ(w<QLabel>("status")->text(), QLatin1String(c.status)) << c.formula;
    }

    // The field takes no typing; a click or the button opens the formula dialog on the
    // field's text. Cancel keeps the formula; OK takes the dialog's text, and the status
    // follows it.
    analog_output& out = ao(*root_, "AO1.2");
    // The last row left hand mode on, which disables the formula field. It is turned off so the
    // field can be clicked, and the formula stays "AI1.1 * 2".
    out.is_hand = false;
    page_.show(out);
    auto* field = w<QTextEdit>("formula");
    EXPECT_TRUE(field->isReadOnly());
    // Keys sent to the read-only field change nothing.
    QTest::keyClicks(field->viewport(), QStringLiteral("x"));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("AI1.1 * 2"));
    std::vector<std::string> opened_on;
    // answer builds a runner that records the text the editor opened with, replaces it with typed,
    // clicks the named button and returns the dialog's result. opened_on is captured by reference,
    // the two pointers by value.
    const auto answer = [&](const char* typed, const char* button) {
        return [&opened_on, typed, button](QDialog& d) {
            auto& dlg = dynamic_cast<aout_formula_dlg&>(d);
            opened_on.push_back(to_std_string(dlg.editor()->toPlainText()));
            dlg.editor()->setPlainText(QString::fromUtf8(typed));
            dlg.findChild<QPushButton*>(QLatin1String(button))->click();
            return dlg.result();
        };
    };
    {
        // The script lives only inside these braces; its titles show that one dialog, "Formula",
        // was opened.
        test::dialog_script script(answer("AI1.1 * 3", "cancel"));
        QTest::mouseClick(field->viewport(), Qt::LeftButton);
        EXPECT_EQ(script.titles, std::vector<std::string>{"Formula"});
    }
    // After Cancel, the output, the field and the status are as before the click.
    EXPECT_EQ(out.formula.text, "AI1.1 * 2");
    EXPECT_EQ(field->toPlainText(), QStringLiteral("AI1.1 * 2"));
    EXPECT_EQ(w<QLabel>("status")->text(), QStringLiteral("Formula is OK"));
    {
        // OK with a leading newline and spaces: the stored formula is trimmed to "AI1.1 +", and
        // the status turns to invalid.
        test::dialog_script script(answer("\n  AI1.1 +", "ok"));
        w<QPushButton>("edit_formula")->click();
    }
    // Both dialogs opened on the field's text, which Cancel had left unchanged.
    EXPECT_EQ(opened_on, (std::vector<std::string>{"AI1.1 * 2", "AI1.1 * 2"}));
    EXPECT_EQ(out.formula.text, "AI1.1 +");
    EXPECT_EQ(field->toPlainText(), QStringLiteral("AI1.1 +"));
    EXPECT_EQ(w<QLabel>("status")->text(), QStringLiteral("Formula is invalid : expected <Operand> in end"));
    // The formula field is field number 2 of the page.
    EXPECT_EQ(page_.page().field_widget(2), field);
}

TEST_F(ao_page, stores_what_the_user_edits)
{
    // Module 641 offers the volt ranges, so calibr takes a volt definition.
    analog_output& out = show("AO1.1", 641);
    // expected copies the output as shown, and each edit below is paired with its expected change.
    analog_output expected = out;
    page_.choose("calibr", aout_volt_calibr_definition::v2_10);
    expected.volt_calibr = aout_volt_calibr(aout_volt_calibr_definition::v2_10);
    w<QLineEdit>("scale_low")->setText(QStringLiteral("-5"));
    expected.scale.low = -5.0f;
    w<QLineEdit>("zero_value")->setText(QStringLiteral("1.5"));
    expected.zero_value = 1.5f;
    w<QSpinBox>("m")->setValue(-7);
    expected.m = -7;
    w<QCheckBox>("is_arch")->setChecked(true);
    expected.arch = true;
    w<QDoubleSpinBox>("delay_off")->setValue(3.5);
    expected.del_off = 3.5f;
    // is_hand is clicked rather than set, so its handler runs as on a click.
    w<QCheckBox>("is_hand")->click();
    expected.is_hand = true;
    // Checking the group box sets has_init_value, and the line edit inside it holds the value.
    w<QGroupBox>("init_value_chk")->setChecked(true);
    w<QLineEdit>("init_value")->setText(QStringLiteral("42.25"));
    expected.has_init_value = true;
    expected.init_value = 42.25f;
    w<QCheckBox>("edited_load")->setChecked(false);
    expected.edited_hot = false;

    page_.page().store(out);
    EXPECT_EQ(test::file_text(out), test::file_text(expected));
    EXPECT_TRUE(page_.page().can_leave());
}

TEST_F(ao_page, a_visit_changes_nothing)
{
    // The stored type and ranges a module cannot show, numbers past the fields.
    test::serve(*root_, 641, "AO7");
    // 641 offers only the volt ranges (see the first test) while all three outputs store the
    // current type; AO9 has no module.
    test::serve(*root_, 657, "AO8");
    table t;
    t.set_count(1);
    t.set_value(0, 12.0f);
    root_->tables.push_back(t);
    // Every output gets the same values, so the three module situations are compared on equal
    // input.
    for (const char* ref : {"AO7.1", "AO8.1", "AO9.1"}) {
        analog_output& out = ao(*root_, ref);
        out.enabled = true;
        out.out_type = aout_out_type(aout_out_type_definition::curr);
        out.volt_calibr = aout_volt_calibr(aout_volt_calibr_definition::v1_5);
        out.curr_calibr_ = curr_calibr(curr_calibr_definition::m0_5);
        out.scale = {-0.000123456f, 123456.7f};
        out.init_value = 3.14159265f;
        out.del_on = 0.05f;
        out.m = -200;
        out.break_value = break_value(break_value_definition::min);
        out.limits[limit_definition::LL] = {true, -1.5f, true, true, 1, 1};
        out.limits[limit_definition::HH] = {true, 1e6f, false, false, 0, 999};
        // An unfinished formula and a 300-character description must come back unchanged too.
        out.formula.text = "AI1.1 * ";
        out.descr = std::string(300, 'x');
        out.psettings.items[4].caption = "Longer than twenty characters";
        const std::string before = test::file_text(out);
        page_.show(out);
        page_.page().store(out);
        EXPECT_EQ(test::file_text(out), before) << ref;
        // These are checked directly as well as through the file text.
        EXPECT_EQ(out.volt_calibr.value(), aout_volt_calibr_definition::v1_5) << ref;
        EXPECT_EQ(out.curr_calibr_.value(), curr_calibr_definition::m0_5) << ref;
        EXPECT_EQ(out.out_type.value(), aout_out_type_definition::curr) << ref;
    }
}

TEST_F(ao_page, settings_written_at_once)
{
    analog_output& out = show("AO1.1");
    // Each click or key below writes into out at once, without store.
    w<QCheckBox>("limit_l")->click();
    EXPECT_TRUE(out.limits[limit_definition::L].enabled);
    // Enabling a limit enables the delays.
    EXPECT_TRUE(page_.enabled("delays"));
    w<QPushButton>("limit_l_editable")->click();
    EXPECT_TRUE(out.limits[limit_definition::L].editable);
    EXPECT_EQ(w<QPushButton>("limit_l_editable")->toolTip(),
              QStringLiteral("Tag read/write in OPC Table-032-226-CV\n for modbus Table 031 cell 225\n for program Table "
                             "032 cell 225"));
    w<QCheckBox>("limit_l_is_hand")->click();
    EXPECT_TRUE(out.limits[limit_definition::L].is_hand);
    w<QLineEdit>("limit_l_cell_num")->selectAll();
    // After selectAll, the single typed key 9 becomes the cell number.
    QTest::keyClicks(w<QLineEdit>("limit_l_cell_num"), QStringLiteral("9"));
    EXPECT_EQ(out.limits[limit_definition::L].cell_num, 9u);
    w<QCheckBox>("hyster")->click();
    EXPECT_TRUE(out.hyster);

    page_.host().clear_calls();
    // With the log cleared, the first two calls are the output and then its parent, and the
    // disabled output disables scale.
    page_.click_group("enabled");
    EXPECT_FALSE(out.enabled);
    ASSERT_GE(page_.host().calls().size(), 2u);
    EXPECT_EQ(page_.host().calls()[0].u, &out);
    EXPECT_EQ(page_.host().calls()[1].u, out.parent());
    EXPECT_FALSE(page_.enabled("scale"));
}

TEST_F(ao_page, identifiers)
{
    test::scripted_prompt prompt;
    // AO1.2 holds Flow_set and is enabled below; AO1.1, the shown output, holds Damper.
    root_->prog.set_prog_id(cnumber::parse("AO1.2"), "Flow_set");
    root_->prog.set_prog_id(cnumber::parse("AO1.1"), "Damper");
    ao(*root_, "AO1.2").enabled = true;
    analog_output& out = show("AO1.1");
    const std::string before = test::file_text(out);
    // A pending edit of n, which the refused store must leave unwritten.
    w<QSpinBox>("n")->setValue(4);

    // A duplicate refuses the store and leaves one record with the text.
    w<QLineEdit>("prog_id")->setText(QStringLiteral("FLOW_SET"));
    // FLOW_SET differs from Flow_set only in case and is still refused.
    try {
        page_.page().store(out);
        ADD_FAILURE();
    } catch (const exception& e) {
        EXPECT_STREQ(e.what(), "Id dublicated");
    }
    EXPECT_EQ(test::file_text(out), before);
    EXPECT_EQ(root_->prog.get_prog_id(cnumber::parse("AO1.1"), false).id, "Damper");
    // The refusal adds no second record with the text, looked up here in lower case.
    EXPECT_EQ(root_->prog.prog_ids_with_text("flow_set").size(), 1u);

    // An emptied identifier removes the record.
    w<QLineEdit>("prog_id")->clear();
    page_.host().clear_calls();
    // Called directly with an empty text, on_id_changed removes AO1.1's record. It announces only
    // the output, in one host call, unlike the two of the enabled box.
    page_.page().on_id_changed(QString());
    EXPECT_EQ(root_->prog.get_prog_id(cnumber::parse("AO1.1"), false).id, "");
    ASSERT_EQ(page_.host().calls().size(), 1u);
    EXPECT_EQ(page_.host().calls()[0].u, &out);
}

TEST_F(ao_page, copy_paste_and_fields)
{
    root_->prog.set_prog_id(cnumber::parse("AO1.1"), "Target");
    analog_output& out = show("AO1.1");
    EXPECT_TRUE(page_.page().can_copy());
    EXPECT_EQ(page_.page().field_widget(0), w("scale_low"));
    EXPECT_EQ(page_.page().field_widget(1), w("scale_hi"));
    // Field 2 is the formula field (see the formula test), so the zero value is field 3 and field
    // 4 lies past the last.
    EXPECT_EQ(page_.page().field_widget(3), w("zero_value"));
    EXPECT_EQ(page_.page().field_widget(4), nullptr);
    // Only analog outputs can be pasted.
    EXPECT_FALSE(page_.page().can_paste(test::ai(*root_, "AI1.1")));
    EXPECT_TRUE(page_.page().can_paste(ao(*root_, "AO3.3")));

    // source keeps AO3.3's enabled flag as the configuration gives it, and the paste carries that
    // flag over.
    analog_output source = ao(*root_, "AO3.3");
    source.formula.text = "AI2.2 / 4";
    source.n = 12;
    page_.host().clear_calls();
    // Paste writes into the shown output and reloads the page. AO1.1 keeps its identifier, and the
    // host hears of the output, then its parent.
    page_.page().paste(source);
    EXPECT_EQ(out.formula.text, "AI2.2 / 4");
    EXPECT_EQ(out.n, 12);
    EXPECT_FALSE(out.enabled) << "the pasted output's flag, as the page shows it";
    EXPECT_EQ(w<QTextEdit>("formula")->toPlainText(), QStringLiteral("AI2.2 / 4"));
    EXPECT_EQ(root_->prog.get_prog_id(cnumber::parse("AO1.1"), false).id, "Target");
    ASSERT_EQ(page_.host().calls().size(), 2u);
    EXPECT_EQ(page_.host().calls()[0].u, &out);
    EXPECT_EQ(page_.host().calls()[1].u, out.parent());

    // A copy taken after the paste carries the pasted n.
    const std::unique_ptr<unit> copied(page_.page().copy());
    ASSERT_NE(dynamic_cast<analog_output*>(copied.get()), nullptr);
    EXPECT_EQ(dynamic_cast<analog_output&>(*copied).n, 12);
}

} // namespace
