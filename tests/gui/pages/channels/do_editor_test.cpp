// The discrete output page: the enabling rules over the type, the formulas, the module carrying
// the output, the program and the processor's version, the types a module port allows, what a
// type change and the memory block clear, what it stores and writes at once, the identifier,
// and that a visit without edits changes nothing.
#include "gui/pages/channels/do_editor.h"

#include "common/exception.h"
#include "gui/dialogs/dout_formula_dlg.h"
#include "gui/framework/multi_line_edit.h"
#include "gui/framework/tree_box.h"
#include "zelta7/program/block.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/subprogram.h"

#include "channel_pages_support.h"
#include "support/gui_dialog_script.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using test::dout;
using t = out_type_definition;

// Fixture for the discrete output page, with the same configuration root_ and page wrapper page_
// as the input page's fixture.
class do_page : public test::page_test<do_editor> {
protected:
    // The output is put in use before the show because most enabling rules below turn widgets off
    // for an output out of use.
    discrete_output& show(const char* ref)
    {
        discrete_output& out = dout(*root_, ref);
        out.enabled = true;
        page_.show(out);
        return out;
    }
    // Same lookup as on the input page: the enabled flag of the combo item whose data equals
    // value, with the model taken as a QStandardItemModel.
    bool item_enabled(const char* combo, int value)
    {
        auto* c = w<QComboBox>(combo);
        auto* items = qobject_cast<QStandardItemModel*>(c->model());
        return items->item(c->findData(value))->isEnabled();
    }
};

// A PHY_DSC block of the program whose first argument is the output.
void drive_by_program(zelta7& root, const char* ref)
{
    // The subprogram gets one block with one argument, so ref is the block's first argument; the
    // rule cases show inv enabled only on the output so named.
    subprogram s;
    block& b = s.add_block(OP_PHY_DSC);
    b.args.push_back(block_arg(cnumber::parse(ref)));
    root.prog.push_back(s);
}

// One row of the enabling table: setup runs after enabled is set and before the show; enabled and
// shown pair widget names with the state each must have, and names not listed are not checked.
struct rule_case {
    const char* what;
    const char* ref;
    std::function<void(zelta7&, discrete_output&)> setup;
    std::vector<std::pair<const char*, bool>> enabled;
    std::vector<std::pair<const char*, bool>> shown;
};

void letter(zelta7& root, char l)
{
    // Writes the processor's version letter that the rules of letters P, Q, E and F below read.
    root.cpu.ver.modpo = static_cast<std::uint8_t>(l);
}

// A signal output with a formula driving the physical output of its module (DO1): its break
// is supervised.
void supervised(zelta7& root, discrete_output& o)
{
    test::serve(root, 530, "DO1");
    o.fml.set_str("AND(DI1.1)");
    o.use_phys = true;
    // A discontinuous break signal: the rule cases expect the break lengths enabled for it.
    o.is_continues_break = false;
}

std::vector<rule_case> rule_cases()
{
    // Builds a setup that sets only the type and the formula; an empty formula string leaves the
    // output without one.
    const auto typed = [](std::uint32_t type, const char* fml) {
        return [type, fml](zelta7&, discrete_output& o) {
            o.type = tagged_enum<t>(type);
            o.fml.set_str(fml);
        };
    };
    return {
        {"signal with a formula on an output module", "DO1.3",
         [](zelta7& r, discrete_output& o) {
             // With module 530 on DO1 and the physical output on, the break widgets, delays and
             // forced switch-off are enabled while PWM, memory block, hand and trigger widgets are
             // not.
             test::serve(r, 530, "DO1");
             o.fml.set_str("AND(DI1.1)");
             o.use_phys = true;
         },
         {{"use_phys", true}, {"inv", true}, {"break_state", true}, {"break_params", true}, {"delays", true},
          {"delay_on", true}, {"delay_off", true}, {"force_off", true}, {"arch", true}, {"pwm", false},
          {"mem_block_gr", false}, {"is_hand", false}, {"formula", true}, {"formula_edit", true},
          {"has_init_value", true}, {"is_dsc_reg", false}, {"prior_off", false}, {"formula_off", false}},
         {{"pwm", true}, {"dig_label", false}, {"ltype_label", false}, {"break_state", true}, {"break_state_lb", true}}},
        {"signal on no module", "DO2.3", typed(t::signal, "AND(DI1.1)"),
         {{"use_phys", false}, {"inv", false}, {"break_state", false}, {"break_params", false}, {"delays", true}},
         {}},
        {"a PHY_DSC block drives it", "DO2.3",
         [](zelta7& r, discrete_output&) { drive_by_program(r, "DO2.3"); },
         {{"inv", true}, {"use_phys", false}}, {}},
        {"a PHY_DSC block drives another", "DO2.3",
         [](zelta7& r, discrete_output&) { drive_by_program(r, "DO2.4"); },
         {{"inv", false}}, {}},
        {"module 529, fifth channel", "DO3.5", [](zelta7& r, discrete_output&) { test::serve(r, 529, "DO3"); },
         {{"use_phys", true}}, {}},
        {"module 529, sixth channel", "DO3.6", [](zelta7& r, discrete_output&) { test::serve(r, 529, "DO3"); },
         {{"use_phys", false}, {"inv", true}}, {}},
        {"RIM on an output module", "DO1.1",
         [](zelta7& r, discrete_output& o) {
             test::serve(r, 530, "DO1");
             // RIM turns off use_phys, archive, inversion, delays, formula and initial value, yet
             // break_state stays enabled.
             o.type = tagged_enum<t>(t::rim);
             o.fml.set_str("AND(DI1.1)");
         },
         {{"use_phys", false}, {"arch", false}, {"inv", false}, {"delays", false}, {"formula", false},
          {"has_init_value", false}, {"force_off", false}, {"break_state", true}, {"pwm", false}},
         {}},
        {"PWM on an output module", "DO1.1",
         [](zelta7& r, discrete_output& o) {
             test::serve(r, 530, "DO1");
             // PWM enables the pulse widgets and use_phys and disables break_state, archive and
             // hand assignment.
             o.type = tagged_enum<t>(t::pwm);
         },
         {{"pwm", true}, {"break_state", false}, {"arch", false}, {"use_phys", true}, {"is_hand", false}}, {}},
        {"block with a formula and the memory, letter Q", "DO2.3",
         [](zelta7& r, discrete_output& o) {
             // The same block output with memory under Q and under P: Q enables the memory group
             // and disables the off delay and forced switch-off, P disables the memory group and
             // leaves the off delay enabled.
             letter(r, 'Q');
             o.type = tagged_enum<t>(t::block);
             o.fml.set_str("OR(DI1.2)");
             o.is_mem = true;
         },
         {{"mem_block_gr", true}, {"delay_on", true}, {"delay_off", false}, {"force_off", false}}, {}},
        {"block with a formula and the memory, letter P", "DO2.3",
         [](zelta7& r, discrete_output& o) {
             letter(r, 'P');
             o.type = tagged_enum<t>(t::block);
             o.fml.set_str("OR(DI1.2)");
             o.is_mem = true;
         },
         {{"mem_block_gr", false}, {"delay_off", true}}, {}},
        {"block without a formula", "DO2.3", typed(t::block, ""),
         {{"mem_block_gr", false}, {"delays", false}}, {}},
        {"control without a formula", "DO2.3", typed(t::control, ""),
         {{"is_hand", true}, {"is_dsc_reg", true}, {"prior_off", false}, {"formula", true}, {"has_init_value", false},
          {"delays", false}, {"force_off", false}},
         {}},
        {"control by hand", "DO2.3",
         [](zelta7&, discrete_output& o) {
             // Hand assignment of a control output disables the formula, its button and the
             // trigger, and enables the forced switch-off and initial value.
             o.type = tagged_enum<t>(t::control);
             o.is_hand = true;
         },
         {{"is_hand", true}, {"formula", false}, {"formula_edit", false}, {"is_dsc_reg", false}, {"force_off", true},
          {"has_init_value", true}},
         {}},
        {"control with a formula", "DO2.3", typed(t::control, "AND(DI1.1)"),
         {{"is_hand", false}, {"is_dsc_reg", true}, {"force_off", true}}, {}},
        {"trigger with an off formula only", "DO2.3",
         [](zelta7&, discrete_output& o) {
             o.type = tagged_enum<t>(t::control);
             // A trigger with only an off formula enables the off side and the off delay but not
             // the on delay; with only the on formula, as the next row shows, it is the other way
             // round.
             o.is_dsc_reg = true;
             o.off_fml.set_str("AND(DI1.3)");
         },
         {{"prior_off", true}, {"formula_off", true}, {"formula_edit_off", true}, {"delays", true}, {"delay_on", false},
          {"delay_off", true}, {"is_hand", false}},
         {}},
        {"trigger with both formulas", "DO2.3",
         [](zelta7&, discrete_output& o) {
             o.type = tagged_enum<t>(t::control);
             o.is_dsc_reg = true;
             o.fml.set_str("AND(DI1.1)");
         },
         {{"delay_on", true}, {"delay_off", false}}, {}},
        {"trigger, letter P", "DO2.3",
         [](zelta7& r, discrete_output& o) {
             letter(r, 'P');
             // Under letter P the trigger and its off formula are disabled.
             o.type = tagged_enum<t>(t::control);
             o.is_dsc_reg = true;
             o.off_fml.set_str("AND(DI1.3)");
         },
         {{"is_dsc_reg", false}, {"prior_off", false}, {"formula_off", false}}, {}},
        {"letter E", "DO2.3", [](zelta7& r, discrete_output&) { letter(r, 'E'); }, {},
         {{"break_state", false}, {"break_state_lb", false}}},
        {"letter F", "DO2.3", [](zelta7& r, discrete_output&) { letter(r, 'F'); }, {},
         {{"break_state", true}, {"break_state_lb", true}}},
        {"continuous break signal", "DO1.2",
         [](zelta7& r, discrete_output& o) {
             supervised(r, o);
             // A continuous break signal disables both break lengths.
             o.is_continues_break = true;
         },
         {{"break_params", true}, {"break_up_len", false}, {"break_down_len", false}}, {}},
        {"discontinuous break signal", "DO1.2", [](zelta7& r, discrete_output& o) { supervised(r, o); },
         {{"break_params", true}, {"break_up_len", true}, {"break_down_len", true}}, {}},
        {"break supervision of a control output", "DO1.2",
         [](zelta7& r, discrete_output& o) {
             supervised(r, o);
             // Break supervision is off for a control output and, in the next row, without the
             // physical output.
             o.type = tagged_enum<t>(t::control);
         },
         {{"break_params", false}}, {}},
        {"break supervision without the physical output", "DO1.2",
         [](zelta7& r, discrete_output& o) {
             supervised(r, o);
             o.use_phys = false;
         },
         {{"break_params", false}}, {}},
        {"on a link port to controllers", "DO6.1", [](zelta7& r, discrete_output&) { test::serve_qx310(r, "DO6", 1, 1); },
         {{"use_phys", true}},
         {{"pwm", false}, {"dig_label", true}, {"ltype_label", true}}},
        {"on a link port to converters", "DO6.1", [](zelta7& r, discrete_output&) { test::serve_qx310(r, "DO6", 1, 0); },
         {}, {{"pwm", true}, {"dig_label", false}}},
        {"not in use", "DO2.3",
         [](zelta7& r, discrete_output& o) {
             test::serve(r, 530, "DO2");
             o.fml.set_str("AND(DI1.1)");
             // The setup turns enabled off after the test put the output in use, which disables
             // the rest of the page.
             o.enabled = false;
         },
         {{"use_phys", false}, {"inv", false}, {"delays", false}, {"arch", false}, {"formula", false},
          {"break_state", false}},
         {}},
    };
}

TEST_F(do_page, the_enabling_rules)
{
    for (const rule_case& c : rule_cases()) {
        // A fresh configuration for each row, so a module, a program block or a letter from one
        // row does not reach the next.
        root_ = test::page_config();
        discrete_output& out = dout(*root_, c.ref);
        // enabled is set before the setup so a row can turn it off again.
        out.enabled = true;
        c.setup(*root_, out);
        page_.show(out);
        for (const auto& e : c.enabled)
            EXPECT_EQ(page_.enabled(e.first), e.second) << c.what << ": " << e.first << " enabled";
        for (const auto& s : c.shown)
            EXPECT_EQ(page_.shown(s.first), s.second) << c.what << ": " << s.first << " shown";
    }
}

TEST_F(do_page, the_widgets_follow_their_switches)
{
    // The type is set on the output before show, which then looks the same output up again.
    discrete_output& out = dout(*root_, "DO2.1");
    out.type = tagged_enum<t>(t::control);
    show("DO2.1");
    // With both formulas empty, both status labels read "Formula empty".
    EXPECT_EQ(w<QLabel>("formula_status")->text(), QStringLiteral("Formula empty"));
    EXPECT_EQ(w<QLabel>("formula_status_off")->text(), QStringLiteral("Formula empty"));
    // Hand assignment: the formula and the trigger give way, the forced switch-off and the
    // initial value come.
    w<QCheckBox>("is_hand")->click();
    EXPECT_FALSE(page_.enabled("formula"));
    EXPECT_FALSE(page_.enabled("is_dsc_reg"));
    EXPECT_TRUE(page_.enabled("force_off"));
    EXPECT_TRUE(page_.enabled("has_init_value"));
    // Taking back the hand assignment and checking the trigger disables is_hand and enables the
    // off formula, all in the widgets only.
    w<QCheckBox>("is_hand")->click();
    w<QCheckBox>("is_dsc_reg")->click();
    EXPECT_FALSE(page_.enabled("is_hand"));
    EXPECT_TRUE(page_.enabled("formula_off"));
    EXPECT_EQ(out.type.value(), t::control) << "nothing written yet";
    EXPECT_FALSE(out.is_dsc_reg);

    // The break supervision comes with the physical output, the break lengths with a
    // discontinuous signal.
    discrete_output& signal = dout(*root_, "DO1.2");
    // The supervised setup serves module 530 on DO1; use_phys is then turned off so the break
    // supervision starts disabled.
    supervised(*root_, signal);
    signal.use_phys = false;
    show("DO1.2");
    EXPECT_FALSE(page_.enabled("break_params"));
    w<QCheckBox>("use_phys")->click();
    EXPECT_TRUE(page_.enabled("break_params"));
    w<QRadioButton>("break_continues")->click();
    EXPECT_FALSE(page_.enabled("break_up_len"));
    EXPECT_FALSE(page_.enabled("break_down_len"));
    w<QRadioButton>("break_discontinues")->click();
    EXPECT_TRUE(page_.enabled("break_up_len"));
    EXPECT_FALSE(signal.use_phys) << "nothing written yet";

    // A formula field shows its status.
    out.fml.set_str("OR(DI1.1; ~AI1.1H)");
    // Showing again after setting the formula directly refreshes the field and its status label.
    page_.show(out);
    EXPECT_EQ(w<QPlainTextEdit>("formula")->toPlainText(), QStringLiteral("OR(DI1.1; ~AI1.1H)"));
    EXPECT_EQ(w<QLabel>("formula_status")->text(), QStringLiteral("Formula valid"));
}

TEST_F(do_page, a_module_port_allows_no_pulse_types)
{
    // DO4 is served as a link port with arguments 2, 0, whose outputs cannot take PWM or RIM.
    test::serve_qx310(*root_, "DO4", 2, 0);
    discrete_output& on_port = dout(*root_, "DO4.2");
    // The stored PWM type stays current although its item is disabled.
    on_port.type = tagged_enum<t>(t::pwm);
    show("DO4.2");
    EXPECT_FALSE(item_enabled("type", t::pwm));
    EXPECT_FALSE(item_enabled("type", t::rim));
    EXPECT_EQ(w<QComboBox>("type")->currentText(), QStringLiteral("PWM")) << "a stored type is still shown";
    for (std::uint32_t other : {t::signal, t::control, t::block, t::start})
        EXPECT_TRUE(item_enabled("type", static_cast<int>(other)));
    // DO5 has no served module, so every type is allowed there.
    show("DO5.1");
    EXPECT_TRUE(item_enabled("type", t::pwm));
    EXPECT_TRUE(item_enabled("type", t::rim));
    // The order of the type items, then of the break type, break state and initial value combos.
    EXPECT_EQ(test::combo_texts(w<QComboBox>("type")), (QStringList {"Signal", "Control", "Block", "Start", "PWM", "RIM"}));
    EXPECT_EQ(test::combo_texts(w<QComboBox>("break_type")), (QStringList {"Light", "Sound"}));
    EXPECT_EQ(test::combo_texts(w<QComboBox>("break_state")), (QStringList {"Save", "On", "Off"}));
    EXPECT_EQ(test::combo_texts(w<QComboBox>("init_value")), (QStringList {"Off", "On"}));
}

TEST_F(do_page, a_type_change_stores_the_page_and_clears_what_the_type_forbids)
{
    // Letter Q and a control output by hand with a forced switch-off, an off delay and the memory
    // on.
    root_->cpu.ver.modpo = 'Q';
    discrete_output& out = dout(*root_, "DO2.2");
    out.type = tagged_enum<t>(t::control);
    out.is_hand = true;
    out.force_off = 3.0f;
    out.del_off = 4.0f;
    out.is_mem = true;
    show("DO2.2");
    // This mem_cell edit waits in the widget until the type change stores it.
    w<QSpinBox>("mem_cell")->setValue(17);
    // Choosing block writes the type at once with the pending mem_cell, then clears is_hand,
    // force_off and, since is_mem is on, the off delay in the widgets.
    page_.choose("type", t::block);
    EXPECT_EQ(out.type.value(), t::block) << "written at once";
    EXPECT_EQ(out.mem_cell, 17u) << "with the rest of the page";
    EXPECT_FALSE(w<QCheckBox>("is_hand")->isChecked());
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>("force_off")->value(), 0.0);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>("delay_off")->value(), 0.0) << "the memory block holds the output";
    // The next store writes the cleared widgets into the output.
    page_.page().store(out);
    EXPECT_FALSE(out.is_hand);
    EXPECT_FLOAT_EQ(out.force_off, 0.0f);
    EXPECT_FLOAT_EQ(out.del_off, 0.0f);

    // Checking the memory block of a block output clears the off delay.
    out.is_mem = false;
    out.del_off = 5.0f;
    out.fml.set_str("AND(DI1.1)");
    // The output is shown again with a formula and the memory off; clicking the memory group
    // clears the off delay in the widget only.
    page_.show(out);
    page_.click_group("mem_block_gr");
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>("delay_off")->value(), 0.0);
    EXPECT_FLOAT_EQ(out.del_off, 5.0f) << "stored later";

    // Another type keeps the off delay and the forced switch-off.
    discrete_output& start = show("DO2.3");
    w<QDoubleSpinBox>("force_off")->setValue(7.0);
    // Choosing start stores the pending forced switch-off of 7 and leaves it in the widget.
    page_.choose("type", t::start);
    EXPECT_FLOAT_EQ(start.force_off, 7.0f);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>("force_off")->value(), 7.0);
}

TEST_F(do_page, a_rim_output_never_drives_the_physical_output)
{
    test::serve(*root_, 530, "DO1");
    discrete_output& out = dout(*root_, "DO1.4");
    out.use_phys = false;
    out.type = tagged_enum<t>(t::rim);
    show("DO1.4");
    // For RIM the checkbox shows checked and disabled, yet the store keeps use_phys false: the
    // box's state is not written back.
    EXPECT_TRUE(w<QCheckBox>("use_phys")->isChecked());
    EXPECT_FALSE(page_.enabled("use_phys"));
    page_.page().store(out);
    EXPECT_FALSE(out.use_phys);

    discrete_output& signal = show("DO1.5");
    // DO1.5 starts as a signal output; use_phys is clicked on, then choosing RIM stores the page
    // with use_phys false while the box stays checked.
    w<QCheckBox>("use_phys")->click();
    page_.choose("type", t::rim);
    EXPECT_FALSE(signal.use_phys) << "turned into RIM, the output gives up the physical output";
    EXPECT_TRUE(w<QCheckBox>("use_phys")->isChecked());
}

TEST_F(do_page, stores_what_the_user_edits)
{
    // Letter Q, module 530 on DO3 and a formula enable every widget edited below.
    root_->cpu.ver.modpo = 'Q';
    test::serve(*root_, 530, "DO3");
    root_->prog.set_prog_id(cnumber::parse("DO3.2"), "Valve");
    discrete_output& out = dout(*root_, "DO3.2");
    out.fml.set_str("AND(DI1.1)");
    show("DO3.2");
    // expected starts as a copy of the shown output and takes each edit below, so the file texts
    // compare every stored field.
    discrete_output expected = out;

    w<QCheckBox>("arch")->setChecked(true);
    expected.arch = true;
    w<QCheckBox>("inv")->setChecked(true);
    expected.inv = true;
    w<MultiLineEdit>("prog_id_descr")->set_text(QStringLiteral("Valve 2"));
    // The description is padded to 200 characters: "Valve 2" is 7 characters and 193 spaces
    // follow.
    expected.set_descr("Valve 2" + std::string(193, ' '));
    // use_phys is clicked rather than set, so the page's reactions run as for a user's click.
    w<QCheckBox>("use_phys")->click();
    expected.use_phys = true;
    page_.choose("break_type", out_break_type_definition::sound);
    expected.break_type = tagged_enum<out_break_type_definition>(out_break_type_definition::sound);
    page_.choose("break_state", break_state_definition::off);
    expected.break_state = tagged_enum<break_state_definition>(break_state_definition::off);
    w<QCheckBox>("is_clear_confirm")->setChecked(false);
    expected.is_clear_confirm = false;
    w<QRadioButton>("break_continues")->click();
    expected.is_continues_break = true;
    w<QDoubleSpinBox>("break_down_len")->setValue(1.5);
    expected.break_down_len = 1.5f;
    w<QDoubleSpinBox>("delay_on")->setValue(2.5);
    expected.del_on = 2.5f;
    w<QDoubleSpinBox>("delay_off")->setValue(100.0);
    expected.del_off = 100.0f;
    // 10000 and 65534 are the force_off and freq maximums, and 199 the mem_cell maximum, as
    // copy_paste_and_fields checks.
    w<QDoubleSpinBox>("force_off")->setValue(10000.0);
    expected.force_off = 10000.0f;
    w<QSpinBox>("pvmin")->setValue(10);
    expected.pvmin = 10;
    w<QSpinBox>("pvmax")->setValue(90);
    expected.pvmax = 90;
    w<QSpinBox>("freq")->setValue(65534);
    expected.freq = 65534;
    // has_init_value is a checkable group switched by click_group; init_value index 1 is On.
    page_.click_group("has_init_value");
    expected.has_init_value = true;
    w<QComboBox>("init_value")->setCurrentIndex(1);
    expected.init_value = true;
    w<QSpinBox>("mem_cell")->setValue(199);
    expected.mem_cell = 199;
    auto* reset = w<TreeBox>("mem_reset");
    // TreeBox::select picks the entry whose UserRole data is "DO7.3"; break_chan is picked the
    // same way.
    reset->select(QStringLiteral("DO7.3"), Qt::UserRole);
    expected.mem_reset = cnumber::parse("DO7.3");
    w<TreeBox>("break_chan")->select(QStringLiteral("DO5.10"), Qt::UserRole);
    expected.break_chan = cnumber::parse("DO5.10");

    page_.page().store(out);
    EXPECT_EQ(test::file_text(out), test::file_text(expected));
    EXPECT_EQ(out.mem_cell, 199u);
    EXPECT_EQ(out.mem_reset, cnumber::parse("DO7.3"));
    EXPECT_EQ(root_->prog.get_prog_id(cnumber::parse("DO3.2"), false).id, "Valve");
}

TEST_F(do_page, the_pickers_take_whole_output_names_of_their_types)
{
    // DO4.1 and DO4.2 are made RIM and PWM to see which picker offers them.
    dout(*root_, "DO4.1").type = tagged_enum<t>(t::rim);
    dout(*root_, "DO4.2").type = tagged_enum<t>(t::pwm);
    show("DO2.1");
    auto* reset = w<TreeBox>("mem_reset");
    auto* brk = w<TreeBox>("break_chan");
    // Both pickers take a full output reference in any case, as "do40.10" shows, and refuse a
    // group only, another channel kind or trailing characters.
    for (TreeBox* box : {reset, brk}) {
        EXPECT_TRUE(box->validate(QStringLiteral("DO1.1")));
        EXPECT_TRUE(box->validate(QStringLiteral("do40.10")));
        for (const char* refused : {"DO1", "DI1.1", "AO1.1", "DO1.1x"})
            EXPECT_FALSE(box->validate(QLatin1String(refused))) << refused;
    }
    // Searches the box's tree model recursively under UserRole for one match of ref, compared as a
    // fixed string without regard to case.
    const auto offered = [](TreeBox* box, const char* ref) {
        const QModelIndexList hits = box->tree()->model()->match(box->tree()->model()->index(0, 0), Qt::UserRole,
            QLatin1String(ref), 1, Qt::MatchRecursive | Qt::MatchFixedString);
        return !hits.isEmpty();
    };
    EXPECT_TRUE(offered(reset, "DO4.3"));
    // The memory reset offers neither RIM nor PWM outputs; the break signal refuses RIM but offers
    // PWM.
    EXPECT_FALSE(offered(reset, "DO4.1")) << "no RIM memory reset";
    EXPECT_FALSE(offered(reset, "DO4.2")) << "no PWM memory reset";
    EXPECT_FALSE(offered(brk, "DO4.1")) << "no RIM break signal";
    EXPECT_TRUE(offered(brk, "DO4.2"));
    EXPECT_FALSE(offered(brk, "DI1.1"));
}

TEST_F(do_page, a_visit_changes_nothing)
{
    // Values the widgets cannot show exactly.
    test::serve(*root_, 530, "DO3");
    // DO3.2 lies on module 530, DO2.7 on none.
    for (const char* ref : {"DO3.2", "DO2.7"}) {
        discrete_output& out = dout(*root_, ref);
        out.enabled = true;
        out.type = tagged_enum<t>(t::rim);
        out.use_phys = true;
        // pvmin 300 is above pvmax 255, freq 70000 is past the 65534 maximum, force_off 20000 past
        // 10000 and mem_cell 250 past 199; mem_reset is a group only and break_chan an input, both
        // of which the pickers refuse.
        out.pvmin = 300;
        out.pvmax = 255;
        out.freq = 70000;
        out.force_off = 20000.0f;
        out.del_on = 0.123f;
        out.del_off = 250.0f;
        out.break_up_len = 0.05f;
        out.break_down_len = 0.1234f;
        out.mem_cell = 250;
        out.mem_reset = cnumber::parse("DO1");
        out.break_chan = cnumber::parse("DI1.6");
        out.fml.set_str("AND(DI1.1; ~AI1.1H)");
        out.off_fml.set_str("OR(DI2.2)");
        out.descr = std::string(230, 'd');
        out.psettings.items[0].enabled = true;
        out.psettings.items[0].caption = "A caption longer than twenty characters";
        const std::string before = test::file_text(out);
        page_.show(out);
        page_.page().store(out);
        EXPECT_EQ(test::file_text(out), before) << ref;
        // use_phys must stay true although the RIM page shows its box disabled.
        EXPECT_TRUE(out.use_phys) << ref;
        EXPECT_EQ(out.mem_cell, 250u) << ref;
    }
}

TEST_F(do_page, the_enabled_flag_is_written_at_once_and_formulas_edit_copies)
{
    discrete_output& out = show("DO2.1");
    // Drops the show's host calls so only the click's two are counted, the output first and its
    // parent second.
    page_.host().clear_calls();
    page_.click_group("enabled");
    EXPECT_FALSE(out.enabled);
    ASSERT_EQ(page_.host().calls().size(), 2u);
    EXPECT_EQ(page_.host().calls()[0].u, &out);
    EXPECT_EQ(page_.host().calls()[1].u, out.parent());
    // The second click puts the output back in use for the formula checks.
    page_.click_group("enabled");

    // The formula dialog edits a copy of the field's formula: Cancel leaves the field, OK
    // writes the edited formula into it. A formula there ends the hand assignment, accepted
    // or not.
    out.type = tagged_enum<t>(t::control);
    // A control output with a formula is shown again; the hand assignment is checked in the widget
    // only.
    out.fml.set_str("AND(DI1.1)");
    page_.show(out);
    w<QCheckBox>("is_hand")->setChecked(true);
    auto* field = w<QPlainTextEdit>("formula");
    // The formula field is read-only, so it is edited only through the dialog.
    EXPECT_TRUE(field->isReadOnly());
    // Collects the argument table's row count at each dialog's opening.
    std::vector<std::string> opened_on;
    // Adds an argument, makes the operation OR and presses the button.
    const auto answer = [&opened_on](const char* button) {
        return [&opened_on, button](QDialog& d) {
            auto& dlg = dynamic_cast<dout_formula_dlg&>(d);
            auto* table = dlg.findChild<QTableView*>(QStringLiteral("arguments"));
            opened_on.push_back(std::to_string(table->model()->rowCount()));
            dlg.add_action()->trigger();
            dlg.findChild<QComboBox*>(QStringLiteral("operation"))->setCurrentIndex(1);
            dlg.findChild<QPushButton*>(QLatin1String(button))->click();
            return dlg.result();
        };
    };
    {
        // The script answers every dialog opened while it lives and gathers their titles; a click
        // on the read-only field's viewport opens the formula dialog too.
        test::dialog_script script(answer("cancel"));
        QTest::mouseClick(field->viewport(), Qt::LeftButton);
        EXPECT_EQ(script.titles, std::vector<std::string>{"Formula"});
    }
    EXPECT_EQ(field->toPlainText(), QStringLiteral("AND(DI1.1)"));
    EXPECT_EQ(out.fml.str(), "AND(DI1.1)");
    EXPECT_FALSE(w<QCheckBox>("is_hand")->isChecked());
    w<QCheckBox>("is_hand")->setChecked(true);
    {
        // Not a trigger: the off formula's button is off.
        test::dialog_script script(answer("cancel"));
        w<QPushButton>("formula_edit_off")->click();
        EXPECT_TRUE(script.titles.empty());
    }
    EXPECT_TRUE(w<QCheckBox>("is_hand")->isChecked()) << "the off formula is empty";
    {
        test::dialog_script script(answer("ok"));
        w<QPushButton>("formula_edit")->click();
    }
    // One argument added to the copy of AND(DI1.1) with OR chosen gives OR(DI1.1; AI1.1LL): the
    // added argument comes as AI1.1 with LL.
    EXPECT_EQ(field->toPlainText(), QStringLiteral("OR(DI1.1; AI1.1LL)"));
    EXPECT_FALSE(w<QCheckBox>("is_hand")->isChecked());
    EXPECT_EQ(w<QLabel>("formula_status")->text(), QStringLiteral("Formula valid"));
    page_.page().store(out);
    // The accepted formula reaches the output only with this store.
    EXPECT_EQ(out.fml.str(), "OR(DI1.1; AI1.1LL)");

    // A trigger's off formula, edited the same way.
    out.is_dsc_reg = true;
    // Showing the output as a trigger enables the off formula's button.
    page_.show(out);
    {
        test::dialog_script script(answer("ok"));
        w<QPushButton>("formula_edit_off")->click();
    }
    // Row counts at opening: 1 for the Cancel and the OK runs on the one-argument formula, 0 for
    // the empty off formula.
    EXPECT_EQ(opened_on, (std::vector<std::string>{"1", "1", "0"}));
    EXPECT_EQ(w<QPlainTextEdit>("formula_off")->toPlainText(), QStringLiteral("OR(AI1.1LL)"));
    page_.page().store(out);
    EXPECT_EQ(out.fml.str(), "OR(DI1.1; AI1.1LL)");
    EXPECT_EQ(out.off_fml.str(), "OR(AI1.1LL)");
}

TEST_F(do_page, a_refused_identifier_stores_nothing)
{
    // Pump belongs to DO1.2, which is in use before DO1.1 is shown.
    root_->prog.set_prog_id(cnumber::parse("DO1.2"), "Pump");
    dout(*root_, "DO1.2").enabled = true;
    discrete_output& out = show("DO1.1");
    const std::string before = test::file_text(out);
    const std::vector<prog_id> ids = root_->prog.ids;
    // This mem_cell edit waits in the widget for the whole loop.
    w<QSpinBox>("mem_cell")->setValue(9);
    // Each identifier must raise exactly its message: "PUMP" differs from "Pump" only by case,
    // "_pump" starts with an underscore, "DO_pump" starts with the channel prefix and "pump!" ends
    // with a mark.
    const struct {
        const char* id;
        const char* message;
    } cases[] = {
        {"PUMP", "Id dublicated"},
        {"_pump", "Latin letter must be first letter"},
        {"DO_pump", "Match service ids"},
        {"pump!", "Invalid id name. Name must be latin."},
    };
    for (const auto& c : cases) {
        w<QLineEdit>("prog_id")->setText(QLatin1String(c.id));
        try {
            page_.page().store(out);
            ADD_FAILURE() << c.id;
        } catch (const exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // A type change stores the page too, and reports the same.
        auto* type = w<QComboBox>("type");
        type->setCurrentIndex(type->findData(t::start));
        // set_type is called directly with start chosen in the combo; it throws like store and
        // writes neither the type nor mem_cell.
        EXPECT_THROW(page_.page().set_type(type->currentIndex()), exception) << c.id;
        EXPECT_EQ(test::file_text(out), before) << c.id;
        EXPECT_EQ(root_->prog.ids, ids) << c.id;
    }
    // A valid identifier lets the store through: the pending mem_cell 9, the start type left in
    // the combo by the loop and the new identifier are written together.
    w<QLineEdit>("prog_id")->setText(QStringLiteral("Heater"));
    page_.page().store(out);
    EXPECT_EQ(out.mem_cell, 9u);
    EXPECT_EQ(out.type.value(), t::start);
    EXPECT_EQ(root_->prog.get_prog_id(cnumber::parse("DO1.1"), false).id, "Heater");
}

TEST_F(do_page, copy_paste_and_fields)
{
    root_->prog.set_prog_id(cnumber::parse("DO1.1"), "Target");
    discrete_output& out = show("DO1.1");
    EXPECT_TRUE(page_.page().can_copy());
    // field_widget maps indexes 0 to 6 to these widgets in this order; 7 and -1 give nullptr.
    const char* fields[] = {"formula", "formula_off", "break_chan", "use_phys", "mem_reset", "is_dsc_reg", "mem_block_gr"};
    for (int n = 0; n < 7; ++n)
        EXPECT_EQ(page_.page().field_widget(n), w(fields[n])) << n;
    EXPECT_EQ(page_.page().field_widget(7), nullptr);
    EXPECT_EQ(page_.page().field_widget(-1), nullptr);
    // Pasting is offered only from another discrete output, not from an input.
    EXPECT_FALSE(page_.page().can_paste(test::di(*root_, "DI1.1")));
    EXPECT_TRUE(page_.page().can_paste(dout(*root_, "DO2.2")));
    EXPECT_EQ(w<QLineEdit>("prog_id")->maxLength(), 20);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>("force_off")->maximum(), 10000.0);
    EXPECT_EQ(w<QSpinBox>("mem_cell")->maximum(), 199);
    EXPECT_EQ(w<QSpinBox>("freq")->maximum(), 65534);

    // A copy is the output as last stored, not the widgets.
    w<QSpinBox>("mem_cell")->setValue(42);
    const std::unique_ptr<unit> copied(page_.page().copy());
    EXPECT_EQ(dynamic_cast<discrete_output&>(*copied).mem_cell, out.mem_cell);
    // The copy is detached from the configuration tree.
    EXPECT_EQ(copied->parent(), nullptr);

    // source is a copy of DO2.2 edited outside the configuration and pasted into the shown DO1.1.
    discrete_output source = dout(*root_, "DO2.2");
    source.mem_cell = 33;
    source.fml.set_str("OR(DI4.4)");
    page_.host().clear_calls();
    // Paste writes into the output, refreshes mem_cell and the formula field, keeps the target's
    // identifier and notifies the host for the output and then its parent.
    page_.page().paste(source);
    EXPECT_EQ(out.mem_cell, 33u);
    EXPECT_EQ(w<QSpinBox>("mem_cell")->value(), 33);
    EXPECT_EQ(w<QPlainTextEdit>("formula")->toPlainText(), QStringLiteral("OR(DI4.4)"));
    EXPECT_EQ(root_->prog.get_prog_id(cnumber::parse("DO1.1"), false).id, "Target");
    ASSERT_EQ(page_.host().calls().size(), 2u);
    EXPECT_EQ(page_.host().calls()[0].u, &out);
    EXPECT_EQ(page_.host().calls()[1].u, out.parent());
}

} // namespace
