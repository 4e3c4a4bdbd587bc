// The regulator page in a host window: what it shows and lets the user change for each type,
// algorithm, valve, cascade place and processor; edits by object name stored into the
// regulator and its partner; refused captions, identifiers and numbers leaving both as they
// were; the panel settings and the task sources; copy and paste; and a look changing nothing.
#include "gui/pages/process/regulator_editor.h"

#include "common/exception.h"
#include "gui/framework/caption_check.h"
#include "gui/framework/multi_line_edit.h"
#include "gui/framework/tree_box.h"
#include "gui/pages/process/pregulators_editor.h"
#include "gui/pages/process/task_comp_editor.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/version.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/zelta7.h"

#include "support/full_config.h"
#include "support/gui_host_window.h"
#include "support/gui_scripted_prompt.h"
#include "support/gui_widgets.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using test::child;

// Builds the processor version from the module type first and only then overwrites modpo with the
// letter's character code; the whole-object assignment on the line above would replace a letter
// written earlier, so the order matters.
void set_letter(zelta7& root, char letter, std::uint32_t type = 785)
{
    root.cpu.ver = version(module_modif(type));
    root.cpu.ver.modpo = static_cast<std::uint8_t>(letter);
}

// One page per test, made with the host window as its parent; tests that show several regulators
// reuse this same page, so its widgets carry over from one show to the next.
class regulator_page : public ::testing::Test {
protected:
    // The host is sized and shown before any test body runs, so state_of and isHidden checks see
    // the layout the page gives a shown window.
    void SetUp() override
    {
        host.resize(900, 1000);
        // The page is not deleted in this fixture; it is handed the host as its parent, and the
        // raw pointer is only used while the host lives.
        page = new regulator_editor(&host);
        page->make_emitter(page);
        host.show();
    }

    // Finds a descendant of the page by object name through test::child; the template argument
    // picks the widget class the caller wants.
    template <class W>
    W* w(const char* name) const
    {
        return child<W>(*page, name);
    }
    // Puts the regulator on the page through the host, which is what loads the widgets from it;
    // tests call it again to reload the page after changing the configuration by hand.
    void show(regulator& r) { host.show_page(*page, r); }
    // Appends a default regulator and hands back the element at the last index, which is the one
    // just pushed.
    regulator& add(zelta7& root)
    {
        root.regs.push_back(regulator());
        return root.regs.at(root.regs.size() - 1);
    }
    // Selecting all first makes the typed keys replace the text instead of appending to it.
    void type_into(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        // keyClicks sends one key event per character, so handlers that react to each keystroke
        // see every prefix, e.g. "F" and then "Fa".
        QTest::keyClicks(edit, text);
    }
    // Picks the item by its data, not its text; if no item holds that data, findData gives -1 and
    // the combo is left with no current item.
    void choose(const char* combo, int data)
    {
        auto* c = w<QComboBox>(combo);
        c->setCurrentIndex(c->findData(data));
        // setCurrentIndex alone does not emit QComboBox::activated, which Qt emits only for user
        // choices, so the signal is emitted by hand to run the page's handler.
        emit c->activated(c->currentIndex());
    }

    // A configuration that outlives the page: the page's tables read their regulators until
    // the window ends.
    zelta7& fresh_root()
    {
        // Each call adds a new configuration kept until the fixture ends, so loops that make one
        // per case never share regulators between cases.
        roots_.push_back(std::make_unique<zelta7>());
        return *roots_.back();
    }

    // Declared before host, so C++ destroys these configurations after the host window and its
    // page, which still read them while being torn down.
    std::vector<std::unique_ptr<zelta7>> roots_;
    test::host_window host;
    test::scripted_prompt prompt;
    regulator_editor* page = nullptr;
};

// Pins the static form: object names, captions, combo items, spin box ranges and suffixes, label
// buddies and the mapping from field numbers to widgets.
TEST_F(regulator_page, the_form_carries_its_names_texts_and_ranges)
{
    // The page's own object name is checked as well as its children's.
    EXPECT_EQ(page->objectName(), QStringLiteral("regulator_editor"));
    auto* enabled = w<QGroupBox>("enabled");
    EXPECT_EQ(enabled->title(), QStringLiteral("&Enabled"));
    EXPECT_TRUE(enabled->isCheckable());
    EXPECT_TRUE(enabled->isFlat());
    const struct {
        const char* combo;
        QStringList items;
    } combos[] = {
        { "regulator_type", { "PI", "PID" } },
        { "regulator_type_ext", { "PI", "PID" } },
        { "valve_type", { "Open", "Close", "Differential" } },
        { "alg_type", { "None", "SA-1", "SA-2", "SA-3" } },
        { "valve_control", { "auto", "hand", "hand_off" } },
    };
    // The texts are gathered from index 0 to count - 1 and compared as whole lists, so extra,
    // missing or reordered items all fail with the combo's name.
    for (const auto& c : combos) {
        QStringList items;
        for (int i = 0; i < w<QComboBox>(c.combo)->count(); ++i)
            items << w<QComboBox>(c.combo)->itemText(i);
        EXPECT_EQ(items, c.items) << c.combo;
    }
    // Tf is an integer box with a maximum of 25 shown in seconds; tx is a double box limited to
    // 10.0 through 6553.5.
    EXPECT_EQ(w<QSpinBox>("Tf")->maximum(), 25);
    EXPECT_EQ(w<QSpinBox>("Tf")->suffix(), QStringLiteral(" s"));
    EXPECT_EQ(w<QDoubleSpinBox>("Umin")->suffix(), QStringLiteral("%"));
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>("tx")->maximum(), 6553.5);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>("tx")->minimum(), 10.0);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>("freq")->maximum(), 10000000.0);
    EXPECT_EQ(w<QLineEdit>("prog_id")->maxLength(), 20);
    EXPECT_TRUE(w<QLineEdit>("prog_id")->isReadOnly());
    // A buddy lets the label's mnemonic move focus to the named edit or combo.
    EXPECT_EQ(w<QLabel>("cap_label")->buddy(), w<QLineEdit>("caption"));
    EXPECT_EQ(w<QLabel>("label_9")->buddy(), w<QComboBox>("alg_type"));
    // signal_type exists on the form but starts hidden.
    EXPECT_TRUE(w<QComboBox>("signal_type")->isHidden());
    EXPECT_EQ(child<QGroupBox>(*page->panel_page(), "panel_sett_gr")->title(), QStringLiteral("Panel settings"));
    EXPECT_EQ(child<QGroupBox>(*page->task_components(), "groupBox")->title(), QStringLiteral("List of taskers"));
    // The fields of the configuration checks' messages.
    const char* fields[] = { "task_chan", "chan", "output", "chan_ext", "cycle_stage", "out_minus", "out_plus", "lim_up",
        "lim_down", "pos_chan", "stop_chan", "pvmin", "pvmax", "tx", "stop_time" };
    // Field numbers 0 to 14 map to the widgets in this array's order; the two checks after the
    // loop show that 15, one past the end, and -1 give no widget.
    for (int n = 0; n < static_cast<int>(std::size(fields)); ++n)
        EXPECT_EQ(page->field_widget(n)->objectName().toStdString(), fields[n]);
    EXPECT_EQ(page->field_widget(15), nullptr);
    EXPECT_EQ(page->field_widget(-1), nullptr);
}

// The state of a widget: '-' hidden, '0' shown but disabled, '1' shown and taking input.
char state_of(const QWidget* page, const QWidget* widget)
{
    // isVisibleTo measures visibility only up to the page, so a widget counts as shown even while
    // some outer window state differs, and a hidden ancestor inside the page makes it '-'.
    if (!widget->isVisibleTo(page))
        return '-';
    // isEnabled is also false when any ancestor is disabled, which is why every widget reads '0'
    // when the whole page is disabled for a cascade slave.
    return widget->isEnabled() ? '1' : '0';
}

// What shows and takes input, for regulators of each kind: each case lists the states it is
// about as "name=state".
TEST_F(regulator_page, shown_and_enabled_widgets_follow_the_regulator_and_the_processor)
{
    // set runs after both regulators exist, so it may index regs.at(0) and regs.at(1); shown picks
    // which of the two the page displays.
    const struct {
        const char* name;
        char letter;
        std::uint32_t type;
        std::function<void(zelta7&)> set;
        std::size_t shown; // the regulator shown
        std::vector<std::string> states;
    } cases[] = {
        { "PI without algorithm", 'C', 785, [](zelta7&) {}, 0,
          { "alg_type=1", "alg_Ko=0", "alg_Kp=0", "alg_D1=0", "is_casc=1", "ext_loop=-", "alg_group=1",
            "rim_settings=-", "output=1", "save_task=-", "restore_auto=-", "valve_control=-", "dead_space=0",
            "ramp=0", "caption=1", "task_chan=1", "regulator_type=1", "pregulators_editor=1" } },
        { "SA-1", 'D', 785, [](zelta7& r) { r.regs.at(0).alg = regulator_alg(regulator_alg_definition::sa1); }, 0,
          { "alg_Ko=0", "alg_Kp=1", "alg_Ti=1", "alg_D1=1", "alg_D2=1", "save_task=1", "restore_auto=1",
            "valve_control=-" } },
        { "SA-3", 'N', 785, [](zelta7& r) { r.regs.at(0).alg = regulator_alg(regulator_alg_definition::sa3); }, 0,
          { "alg_Ko=1", "alg_Kp=0", "alg_D1=0", "dead_space=0" } },
        { "PID", 'R', 785,
          [](zelta7& r) {
              // A PID regulator with SA-2 and a ramp on letter R; the expected states show
              // alg_type disabled while dead_space, ramp and has_ramp take input.
              r.regs.at(0).type = regulator_type(regulator_type_definition::pid);
              r.regs.at(0).alg = regulator_alg(regulator_alg_definition::sa2);
              r.regs.at(0).has_ramp = true;
          },
          0, { "alg_type=0", "alg_Ko=0", "alg_Kp=0", "alg_D1=0", "dead_space=1", "ramp=1", "has_ramp=1" } },
        { "type 801", 'C', 801, [](zelta7&) {}, 0, { "dead_space=1", "ramp=0", "has_ramp=1" } },
        { "cascade master", 'D', 785, [](zelta7& r) { r.regs.at(0).casc = true; }, 0,
          { "is_casc=1", "ext_loop=1", "alg_group=-", "alg_type=-", "task_chan=0", "regulator_type_ext=-",
            "chan_ext=1", "restr_auto=1" } },
        { "a task source closes the cascade", 'D', 785, [](zelta7& r) { r.regs.at(0).task_chan = cnumber(40, 0); },
          0, { "is_casc=0", "task_chan=1", "load_cold_task=1", "cycle_stage=1", "restr_auto=1" } },
        { "the last regulator", 'D', 785, [](zelta7&) {}, 1, { "is_casc=0", "caption=1", "load_cold_task=0" } },
        { "differential valve", 'D', 785,
          [](zelta7& r) { r.regs.at(0).valve = regulator_valve(regulator_valve_definition::diff); }, 0,
          { "rim_settings=1", "output=0", "stop_time=0", "valve_control=-" } },
        { "differential valve, letter M", 'M', 785,
          [](zelta7& r) { r.regs.at(0).valve = regulator_valve(regulator_valve_definition::diff); }, 0,
          { "valve_control=-", "valve_control_lb=-", "dead_space=0", "save_task=1" } },
        { "letter Q", 'Q', 785, [](zelta7&) {}, 0, { "dead_space=0", "has_ramp=0" } },
        { "letter R", 'R', 785, [](zelta7&) {}, 0, { "dead_space=1", "has_ramp=1", "ramp=0" } },
        { "differential valve, letter N", 'N', 785,
          [](zelta7& r) { r.regs.at(0).valve = regulator_valve(regulator_valve_definition::diff); }, 0,
          { "rim_settings=1", "valve_control=1", "valve_control_lb=1" } },
        { "a stop channel", 'D', 785,
          [](zelta7& r) {
              // A differential valve with a stop channel set; the expected state is stop_time
              // taking input, where the plain differential case shows it disabled.
              r.regs.at(0).valve = regulator_valve(regulator_valve_definition::diff);
              r.regs.at(0).stop_chan = cnumber(80, 1);
          },
          0, { "stop_time=1" } },
        { "cascade slave", 'D', 785, [](zelta7& r) { r.regs.at(0).casc = true; }, 1,
          { "caption=-", "prog_id=-", "is_casc=-", "tasker_groupBox=-", "cycle_stage=-", "int_loop=-",
            "alg_group=-", "pregulators_editor=-", "rim_settings=-", "load_cold_coef=-", "enabled=0" } },
        { "switched off", 'D', 785, [](zelta7& r) { r.regs.at(0).enabled = false; }, 0,
          { "caption=0", "is_casc=0", "restore_auto=0", "rigs=0" } },
    };
    // The same page is reused for every case, so each show must set every listed widget's state
    // afresh from the regulator and the processor.
    for (const auto& c : cases) {
        zelta7& root = fresh_root();
        set_letter(root, c.letter, c.type);
        // Two regulators give index 0 a partner after it, and make index 1 the last one, which the
        // "last regulator" and "cascade slave" cases rely on.
        add(root).enabled = true;
        add(root).enabled = true;
        // Applied after both adds and before show, so the page sees the changed regulator when it
        // loads.
        c.set(root);
        show(root.regs.at(c.shown));
        for (const std::string& token : c.states) {
            // A token such as "alg_type=1" has 10 characters: substr(0, 8) gives "alg_type" and
            // the last character gives '1'; states must be one character and '=' must be the
            // second to last.
            const std::string name = token.substr(0, token.size() - 2);
            // findChild searches the whole page recursively by object name; the ASSERT stops the
            // test on a misspelt name instead of dereferencing null.
            const QWidget* widget = page->findChild<QWidget*>(QString::fromStdString(name));
            ASSERT_NE(widget, nullptr) << name;
            EXPECT_EQ(std::string(1, state_of(page, widget)), token.substr(token.size() - 1)) << c.name << ": " << name;
        }
        // Only the cascade slave case expects the whole page to be disabled; every other case
        // expects it enabled.
        EXPECT_EQ(page->isEnabled(), c.name != std::string("cascade slave")) << c.name;
    }
}

// Each edit made through a named widget is mirrored into an expected copy; one commit must then
// make the regulator and its partner equal those copies.
TEST_F(regulator_page, edits_by_name_reach_the_regulator_and_its_partner)
{
    zelta7& root = fresh_root();
    set_letter(root, 'R');
    // A module at address 41 lets "AI2.3" resolve; the test expects that text to be stored as
    // cnumber(41, 2).
    root.modules.make_module(1553, false).address = 41;
    regulator& r = add(root);
    r.enabled = true;
    // With casc set on regulator 0, the outer-loop widgets (names ending in _ext and ext_gr2) edit
    // regulator 1, the partner.
    r.casc = true;
    regulator& partner = add(root);
    root.regs.at(1).caption = "Outer";
    // Two stages are added so the cycle_stage combo has an item at index 2 for the edit below.
    root.stages.push_back(stage());
    root.stages.push_back(stage());
    show(r);

    // Copies taken before any edit; since every edit also updates a copy, comparing whole
    // regulators catches any field the page changed that no edit asked for.
    regulator expected = r;
    regulator expected_partner = partner;
    type_into(w<QLineEdit>("caption"), QStringLiteral("Boiler"));
    expected.caption = "Boiler";
    w<QDoubleSpinBox>("Umin")->setValue(12.5);
    expected.Umin = 12.5f;
    // choose emits activated, so the valve combo's handler runs as for a user choice.
    choose("valve_type", regulator_valve_definition::close);
    expected.valve = regulator_valve(regulator_valve_definition::close);
    // TreeBox::set_value with Qt::UserRole selects the channel by its text; no activated signal is
    // emitted here, so it is the commit that writes chan.
    w<TreeBox>("chan")->set_value(QStringLiteral("AI2.3"), Qt::UserRole);
    expected.chan = cnumber(41, 2);
    w<QSpinBox>("Tf")->setValue(9);
    expected.Tf = 9;
    // The box named load_cold_coef is expected to land in load_hot_coef, so the expectation flips
    // that field.
    w<QCheckBox>("load_cold_coef")->click();
    expected.load_hot_coef = !expected.load_hot_coef;
    type_into(w<QLineEdit>("dead_space"), QStringLiteral("3.5"));
    expected.dead_space = 3.5f;
    w<QComboBox>("cycle_stage")->setCurrentIndex(2);
    expected.cycle_stage = 2;
    // Panel check boxes are named from 1 while panel_enabled is indexed from 0, so enabled_1 maps
    // to panel_enabled[0].
    child<QCheckBox>(*page->panel_page(), "enabled_1")->click();
    expected.panel.panel_enabled[0] = true;
    // The outer loop goes to the partner.
    w<QDoubleSpinBox>("Umax_ext")->setValue(80.0);
    expected_partner.Umax = 80.0f;
    // The second radio button of the outer loop's group maps to cgroup_idx 1 of the partner.
    w<QRadioButton>("ext_gr2")->click();
    expected_partner.cgroup_idx = 1;
    type_into(w<QLineEdit>("ramp_ext"), QStringLiteral("-2.5"));
    expected_partner.ramp = -2.5f;

    // ASSERT so the comparisons below only run when the commit succeeded.
    ASSERT_TRUE(host.commit());
    EXPECT_TRUE(r == expected);
    // The captions are checked on their own as well: the typed caption on the regulator and, on
    // the partner, the caption no widget here edited.
    EXPECT_EQ(r.caption, "Boiler");
    EXPECT_TRUE(partner == expected_partner);
    EXPECT_EQ(partner.caption, "Outer");
}

// Each case makes store throw with a fixed message; the snapshot comparison then proves neither
// regulator nor the program identifiers changed, including the Umin and Umax_ext edits made just
// before.
TEST_F(regulator_page, a_refused_caption_identifier_or_number_leaves_both_regulators_as_they_were)
{
    zelta7& root = fresh_root();
    set_letter(root, 'R');
    regulator& r = add(root);
    r.enabled = true;
    r.casc = true;
    // Regulator 1, the cascade partner of regulator 0, whose Umax_ext edit must not be written
    // when store is refused.
    add(root);
    // The third regulator's caption has outer blanks and lower case, so the first case only
    // matches if captions are compared trimmed and case-folded.
    regulator& third = add(root);
    third.caption = "  boiler ";
    third.enabled = true;
    // The identifier "PUMP" is held by regulator index 2, so typing "pump" for regulator 0 must be
    // refused as a duplicate.
    root.prog.set_prog_id(cnumber(cnumber::regulator_code, 2), "PUMP");

    // Each case makes one bad edit and names the exact exception text; "Regulator 2 " is the
    // default caption of regulator index 1, which has none of its own, with a trailing blank that
    // trimming removes.
    const struct {
        const char* name;
        std::function<void()> edit;
        const char* message;
    } cases[] = {
        { "caption of another, other case and blanks", [&] { type_into(w<QLineEdit>("caption"), "BOILER"); },
          "Same caption already exist" },
        { "the default caption of another", [&] { type_into(w<QLineEdit>("caption"), "Regulator 2 "); },
          "Same caption already exist" },
        { "an identifier another holds", [&] { w<QLineEdit>("prog_id")->setText(QStringLiteral("pump")); },
          "Id dublicated" },
        { "a coefficient beyond its range", [&] { w<QLineEdit>("alg_Ti")->setText(QStringLiteral("1200")); },
          "Ti: \"1200\" is not a number from 0 to 999.9" },
        { "no number", [&] { w<QLineEdit>("dead_space")->setText(QStringLiteral("-")); },
          "Dead space: \"-\" is not a number from 0 to 9999" },
        { "a task limit", [&] { w<QLineEdit>("ramp")->setText(QString()); child<QLineEdit>(*page->panel_page(), "max_task")->setText(QStringLiteral("10000")); },
          "Restrict task Max task: \"10000\" is not a number from -999 to 9999" },
        { "an outer-loop number", [&] { w<QLineEdit>("dead_space_ext")->setText(QStringLiteral("99999")); },
          "Dead space: \"99999\" is not a number from 0 to 9999" },
    };
    // Reshowing r at the start of each case reloads every widget from the stored regulator, so the
    // previous case's bad edit does not carry over.
    for (const auto& c : cases) {
        show(r);
        // These two edits would change r and its partner if store wrote anything before refusing.
        w<QDoubleSpinBox>("Umin")->setValue(33.0);
        w<QDoubleSpinBox>("Umax_ext")->setValue(44.0);
        c.edit();
        // A typed caption is written as typed while it is unique: what it wrote stays.
        const zelta7 before(root);
        // A case whose store returns normally reaches ADD_FAILURE; a thrown exception is compared
        // against the case's message.
        try {
            page->store(r);
            ADD_FAILURE() << c.name << ": stored";
        } catch (const exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.name;
        }
        // Whole-list comparisons, so a partial write to either regulator, or to any other, fails
        // the case.
        EXPECT_TRUE(root.regs == before.regs) << c.name;
        EXPECT_TRUE(root.prog.ids == before.prog.ids) << c.name;
    }
}

// Typing into the caption writes it at once for each keystroke whose text no other regulator
// holds; a clashing prefix leaves the last unique caption.
TEST_F(regulator_page, a_typed_caption_is_written_at_once_only_when_it_is_unique)
{
    zelta7& root = fresh_root();
    regulator& r = add(root);
    r.enabled = true;
    add(root).caption = "Fan";
    show(r);
    // Cleared so the check at the end sees only calls made by the typing.
    host.clear_calls();
    // "F" and then "Fa" are unique, so each is written and r ends with "Fa".
    type_into(w<QLineEdit>("caption"), QStringLiteral("Fa"));
    EXPECT_EQ(r.caption, "Fa");
    // "Fan" equals regulator 1's caption, so it is not written.
    QTest::keyClick(w<QLineEdit>("caption"), Qt::Key_N);
    EXPECT_EQ(r.caption, "Fa") << "the other's caption is not written";
    // "Fans" is unique again and is written, even though the step before was refused.
    QTest::keyClick(w<QLineEdit>("caption"), Qt::Key_S);
    EXPECT_EQ(r.caption, "Fans");
    // The host recorded at least one call while the captions were written.
    EXPECT_FALSE(host.calls().empty());
}

// caption_used compares captions trimmed and with Latin letters upper-cased, skips the regulator
// at index self, and counts an empty caption as its default "Regulator n" with n the index plus
// one.
TEST_F(regulator_page, captions_compare_trimmed_and_folded)
{
    // Four captions: an exact one, one with outer blanks, an empty one whose default is "Regulator
    // 3", and a Cyrillic one.
    regulator_list list;
    for (const char* c : { "Boiler", "  pump 1 ", "", "Насос" })
        list.push_back(regulator()), list.at(list.size() - 1).caption = c;
    // self is the index whose own caption is ignored; -1 ignores none, so "Boiler" with self -1
    // matches index 0.
    const struct {
        const char* text;
        int self;
        bool used;
    } cases[] = {
        { "boiler", 1, true },
        { "BOILER  ", 1, true },
        { "Boiler", 0, false },          // its own
        { "PUMP 1", 0, true },
        { "pump  1", 0, false },         // inner blanks count
        { "Regulator 3", 0, true },      // the default caption of the third
        { "regulator 3", 2, false },     // its own default
        { "Насос", 0, true },
        { "насос", 0, false },           // only Latin letters fold
        { "", 0, false },
        { "Boiler", -1, true },
    };
    // Worked example: "BOILER  " with self 1 is trimmed to "BOILER", index 0's "Boiler" folds to
    // the same, so it is used.
    for (const auto& c : cases)
        EXPECT_EQ(caption_used(list, c.self, c.text), c.used) << c.text << " " << c.self;
    // Distinct captions whose 16-bit name keys collide are not the same caption.
    ASSERT_EQ(name_hash("LoopAIZ"), name_hash("LoopBH0"));
    // Same key, different text: not used; same text in other case: used.
    list.at(0).caption = "LoopAIZ";
    EXPECT_FALSE(caption_used(list, 1, "LoopBH0"));
    EXPECT_TRUE(caption_used(list, 1, "loopaiz"));
    // Outer blanks go and letters are upper-cased, while the inner blank stays: " a b " gives "A
    // B".
    EXPECT_EQ(normalised_caption(" a b "), "A B");
}

// Unchecking the enabled group clears the regulator's flag and every panel flag, and the panel
// boxes follow.
TEST_F(regulator_page, switching_a_regulator_off_takes_it_off_every_panel)
{
    // Panel modules at addresses 41 and 43 only; the check below expects the box for address 42 to
    // be disabled.
    zelta7& root = fresh_root();
    for (std::uint32_t a : { 41u, 43u })
        root.modules.make_module(1553, false).address = a;
    regulator& r = add(root);
    r.enabled = true;
    // Panels 1, 3 and 8 start on; panel 8 has no module, yet its box is expected to show it
    // checked.
    r.panel.panel_enabled = { true, false, true, false, false, false, false, true };
    show(r);
    EXPECT_TRUE(child<QCheckBox>(*page->panel_page(), "enabled_1")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(*page->panel_page(), "enabled_2")->isEnabled()) << "no module at 42";
    EXPECT_TRUE(child<QCheckBox>(*page->panel_page(), "enabled_8")->isChecked()) << "shown without its module";
    // setChecked does not emit QGroupBox::clicked, which Qt emits only for user clicks, so the
    // signal is emitted by hand to run the page's handler.
    w<QGroupBox>("enabled")->setChecked(false);
    emit w<QGroupBox>("enabled")->clicked(false);
    EXPECT_FALSE(r.enabled);
    // All eight panel flags are expected to be off, not only those whose boxes take input.
    EXPECT_EQ(r.panel.panel_enabled, (std::array<bool, 8> {}));
    EXPECT_FALSE(child<QCheckBox>(*page->panel_page(), "enabled_1")->isChecked());
}

// Adding, editing and deleting task sources through the table; each change that writes is expected
// to emit dataChanged once, and the add action turns off at 25 sources.
TEST_F(regulator_page, the_task_sources_take_channels_and_tasks_and_announce_each_change)
{
    zelta7& root = fresh_root();
    // One task, so "tsk1" resolves to the task at index 0.
    root.tasks.push_back(prog_task());
    regulator& r = add(root);
    r.enabled = true;
    r.panel.panel_enabled[0] = true;
    show(r);
    task_comp_editor* editor = page->task_components();
    // Counts dataChanged emissions so each write below can be checked to announce itself exactly
    // once.
    QSignalSpy changes(editor, &task_comp_editor::dataChanged);
    auto* items = child<QTableView>(*editor, "items");
    EXPECT_TRUE(editor->add_action()->isEnabled());
    EXPECT_FALSE(editor->delete_action()->isEnabled());

    // The first add appends one source holding a default cnumber.
    editor->add_action()->trigger();
    EXPECT_EQ(changes.count(), 1);
    ASSERT_EQ(r.panel.task_chans.size(), 1u);
    EXPECT_EQ(r.panel.task_chans.at(0).cnum, cnumber());

    // Row 0, column 0 is the source just added; every editor below is opened on it.
    const QModelIndex cell = items->model()->index(0, 0);
    auto* delegate = items->itemDelegate(cell);
    // A refused text is marked by an invalid stored cnumber; accepted ones name the value the cell
    // must then hold.
    const struct {
        const char* text;
        cnumber stored;
    } texts[] = { { "ai2.3", cnumber(41, 2) }, { "AO1.1", cnumber(120, 0) }, { "tsk1", cnumber(cnumber::task_code, 0) },
        { "REG1", cnumber() }, { "TBL1", cnumber() }, { "DI1.1", cnumber() } };
    for (const auto& t : texts) {
        // Each text gets a new editor from the delegate; the unique_ptr deletes it at the end of
        // the iteration.
        std::unique_ptr<QWidget> box_widget(delegate->createEditor(items->viewport(), QStyleOptionViewItem(), cell));
        auto* box = qobject_cast<TreeBox*>(box_widget.get());
        ASSERT_NE(box, nullptr);
        // validate must accept exactly the texts whose expected cnumber is valid, e.g. "ai2.3" in
        // lower case, while "REG1", "TBL1" and "DI1.1" are refused.
        EXPECT_EQ(box->validate(QString::fromLatin1(t.text)), t.stored.is_valid()) << t.text;
        if (!t.stored.is_valid())
            continue;
        // The count is read before writing so each accepted text must add exactly one dataChanged.
        const int before = changes.count();
        box->set_value(QString::fromLatin1(t.text), Qt::UserRole);
        delegate->setModelData(box, items->model(), cell);
        EXPECT_EQ(r.panel.task_chans.at(0).cnum, t.stored) << t.text;
        EXPECT_EQ(changes.count(), before + 1) << t.text;
    }

    // With no current row nothing is removed.
    editor->del_item(); // no current row
    EXPECT_EQ(r.panel.task_chans.size(), 1u);
    // After a row is made current, the delete action removes it, and with the list empty the
    // action turns off.
    items->setCurrentIndex(cell);
    editor->delete_action()->trigger();
    EXPECT_TRUE(r.panel.task_chans.empty());
    EXPECT_FALSE(editor->delete_action()->isEnabled());

    // Sources are added until there are 25; the add action is then expected to be off.
    while (r.panel.task_chans.size() < 25)
        editor->add_item();
    EXPECT_FALSE(editor->add_action()->isEnabled());
    // update_controls is called directly with a count and two flags; the expectations below pin
    // the table and action states for three combinations.
    editor->update_controls(25, true, true);
    EXPECT_FALSE(items->isEnabled());
    EXPECT_FALSE(editor->delete_action()->isEnabled());
    editor->update_controls(24, false, true);
    EXPECT_TRUE(editor->add_action()->isEnabled());
    editor->update_controls(24, false, false);
    EXPECT_FALSE(editor->add_action()->isEnabled());
}

// copy returns a new regulator equal to the shown one; can_paste accepts a cascade master only on
// an even index with a regulator after it; paste writes the shown regulator and reloads the
// widgets.
TEST_F(regulator_page, copy_paste_and_leaving)
{
    zelta7& root = fresh_root();
    regulator& r = add(root);
    // Three regulators: index 0 is even with one after it, index 1 is odd, index 2 is the last.
    add(root);
    add(root);
    r.Tf = 11;
    show(r);
    // The returned unit is owned by the test and deleted by the unique_ptr.
    std::unique_ptr<unit> copied(page->copy());
    auto* c = dynamic_cast<regulator*>(copied.get());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(*c == r);
    EXPECT_TRUE(page->can_leave());

    // A cascade master with its own Tf, used to tell where a cascade may be pasted.
    regulator master;
    master.casc = true;
    master.Tf = 5;
    EXPECT_TRUE(page->can_paste(master)) << "even index with a regulator after it";
    // A whole regulator list is not something this page accepts.
    EXPECT_FALSE(page->can_paste(root.regs));
    show(root.regs.at(1));
    EXPECT_FALSE(page->can_paste(master)) << "odd index";
    // A regulator without casc may be pasted on the odd index where the master may not.
    EXPECT_TRUE(page->can_paste(regulator()));
    show(root.regs.at(2));
    EXPECT_FALSE(page->can_paste(master)) << "the last one";

    show(root.regs.at(0));
    host.clear_calls();
    // Pasting writes into the element in the list, and the widgets then show the pasted Tf and
    // cascade flag.
    page->paste(master);
    EXPECT_EQ(root.regs.at(0).Tf, 5);
    EXPECT_TRUE(root.regs.at(0).casc);
    EXPECT_EQ(w<QSpinBox>("Tf")->value(), 5);
    EXPECT_TRUE(w<QCheckBox>("is_casc")->isChecked());
    // The pasted regulator keeps its place in the list: its parent is still root.regs.
    EXPECT_EQ(root.regs.at(0).parent(), &root.regs);
}

// Showing and committing each regulator of a full configuration must leave the whole configuration
// equal to the copy, including values the widgets cannot show.
TEST_F(regulator_page, a_look_at_every_regulator_of_the_full_configuration_changes_nothing)
{
    // make_full_config returns an owned configuration; the copy made next is the reference for
    // every commit.
    const std::unique_ptr<zelta7> root = test::make_full_config();
    const zelta7 before(*root);
    // The comparison after each commit covers the whole configuration, so a write to any other
    // regulator or partner also fails, with the index shown.
    for (std::size_t i = 0; i < root->regs.size(); ++i) {
        show(root->regs.at(i));
        ASSERT_TRUE(host.commit()) << i;
        EXPECT_TRUE(*root == before) << i;
    }
    // What the widgets cannot show stays: PVmax beyond the box's 100.
    EXPECT_EQ(root->regs.at(0).PVmax, before.regs.at(0).PVmax);
}

// Each coefficient column has its own validator range; a shown value is rounded for display but
// not written back unless the text changes; switching to PID adds the Td column.
TEST_F(regulator_page, coefficient_cells_take_the_numbers_of_their_column)
{
    zelta7& root = fresh_root();
    regulator& r = add(root);
    r.enabled = true;
    // Ko 12.346 and Td 7.5 in the first group; Td is held even while a PI regulator hides its
    // column.
    r.cgroup[0] = { 12.346f, 2.0f, 30.0f, 7.5f };
    show(r);
    auto* table = w<QTableView>("cgroups");
    // A PI regulator shows three coefficient columns.
    EXPECT_EQ(table->model()->columnCount(), 3) << "PI: no Td";
    QAbstractItemDelegate* d = table->itemDelegate();
    // Column 0 takes -9999 but not -10000; column 1 takes no negative; column 2 takes 0 through
    // 999.9.
    const struct {
        int column;
        const char* text;
        bool taken;
    } cases[] = {
        { 0, "-9999", true }, { 0, "-10000", false }, { 1, "-1", false }, { 1, "9999", true },
        { 2, "999.9", true }, { 2, "1000", false }, { 2, "-5", false }, { 3, "9999", true },
    };
    for (const auto& c : cases) {
        // std::min keeps the index inside the three PI columns; for the column 3 case the editor
        // is made again just below.
        std::unique_ptr<QWidget> editor(
            d->createEditor(table->viewport(), QStyleOptionViewItem(), table->model()->index(0, std::min(c.column, 2))));
        // For column 3 the editor is made from sibling(0, 3), a column the three-column PI model
        // does not have; the case expects 9999 to be accepted there.
        if (c.column == 3)
            editor.reset(d->createEditor(table->viewport(), QStyleOptionViewItem(), table->model()->index(0, 2).sibling(0, 3)));
        auto* edit = qobject_cast<QLineEdit*>(editor.get());
        ASSERT_NE(edit, nullptr);
        QString text = QString::fromLatin1(c.text);
        int pos = 0;
        // validate needs a modifiable text and cursor position; only Acceptable counts as taken,
        // so an Intermediate result counts as refused.
        EXPECT_EQ(edit->validator()->validate(text, pos) == QValidator::Acceptable, c.taken) << c.column << " " << c.text;
    }

    // The shown value opens with four significant digits; an emptied cell keeps its value.
    const QModelIndex ko = table->model()->index(0, 0);
    // The editor for Ko, used to check what it shows and what it writes back.
    std::unique_ptr<QWidget> editor(d->createEditor(table->viewport(), QStyleOptionViewItem(), ko));
    auto* edit = qobject_cast<QLineEdit*>(editor.get());
    // 12.346 opens as "12.35", four significant digits.
    d->setEditorData(edit, ko);
    EXPECT_EQ(edit->text(), QStringLiteral("12.35"));
    // Were the shown text parsed back, Ko would become 12.35; the check below expects 12.346 to
    // stay.
    d->setModelData(edit, table->model(), ko);
    EXPECT_FLOAT_EQ(r.cgroup[0].Ko, 12.346f) << "an untouched cell writes nothing";
    // An emptied cell writes nothing, so Ko stays 12.346 after the next write.
    edit->clear();
    d->setModelData(edit, table->model(), ko);
    EXPECT_FLOAT_EQ(r.cgroup[0].Ko, 12.346f);
    // A changed text is written; column 0 takes negative numbers.
    edit->setText(QStringLiteral("-3.5"));
    d->setModelData(edit, table->model(), ko);
    EXPECT_FLOAT_EQ(r.cgroup[0].Ko, -3.5f);

    // PID: the table is rebuilt with Td, the value the regulator held.
    choose("regulator_type", regulator_type_definition::pid);
    EXPECT_EQ(r.type.value(), regulator_type_definition::pid);
    // Looked up again after the rebuild so the checks read the view now named cgroups.
    table = w<QTableView>("cgroups");
    ASSERT_EQ(table->model()->columnCount(), 4);
    // The Td column shows 7.5, the value kept while the regulator was PI.
    EXPECT_FLOAT_EQ(table->model()->index(0, 3).data().toFloat(), 7.5f);
    // Ko is already -3.5 here, so the copy holds every earlier write; the commit must change none
    // of the coefficients.
    const regulator kept = r;
    ASSERT_TRUE(host.commit());
    EXPECT_TRUE(r == kept) << "store rewrites no coefficient";
}

// The output picker's handler sets the valve combo and the type lock; the cascade box loads the
// outer loop from the partner; a last regulator never offers a cascade.
TEST_F(regulator_page, the_output_valve_and_cascade_handlers)
{
    zelta7& root = fresh_root();
    set_letter(root, 'R');
    // The reference dynamic_cast throws std::bad_cast if the channel at cnumber(80, 0) is not a
    // discrete output.
    auto& pwm = dynamic_cast<discrete_output&>(*root.chans.find_channel(cnumber(80, 0)));
    // A pwm output is expected to keep the valve on Differential and lock the regulator type.
    pwm.type = tagged_enum<out_type_definition>(out_type_definition::pwm);
    regulator& r = add(root);
    r.enabled = true;
    // The regulator starts with a differential valve, so picking the pwm output changes nothing in
    // the valve combo.
    r.valve = regulator_valve(regulator_valve_definition::diff);
    // A Tf on the partner for the cascade box to load into Tf_ext.
    regulator& partner = add(root);
    partner.Tf = 3;
    show(r);

    // A pwm output keeps "Differential" and locks the type; another output leaves it.
    auto* output = w<TreeBox>("output");
    // set_value alone does not run the handler, so activated is emitted by hand; the output is
    // expected to be written at once as cnumber(80, 0).
    output->set_value(QStringLiteral("DO1.1"), Qt::UserRole);
    emit output->activated();
    EXPECT_EQ(r.output, cnumber(80, 0));
    EXPECT_EQ(w<QComboBox>("valve_type")->currentData().toInt(), static_cast<int>(regulator_valve_definition::diff));
    EXPECT_FALSE(w<QComboBox>("regulator_type")->isEnabled());
    // A non-pwm output moves the combo to Open and unlocks the type, while the regulator keeps
    // diff until the next commit.
    output->set_value(QStringLiteral("AO1.2"), Qt::UserRole);
    emit output->activated();
    EXPECT_EQ(w<QComboBox>("valve_type")->currentData().toInt(), static_cast<int>(regulator_valve_definition::open));
    EXPECT_EQ(r.valve.value(), regulator_valve_definition::diff) << "the next store writes the combo's value";
    EXPECT_TRUE(w<QComboBox>("regulator_type")->isEnabled());

    // "Cascade" fills the outer loop from the partner; the next store writes it back there.
    w<QCheckBox>("is_casc")->click();
    EXPECT_TRUE(r.casc);
    EXPECT_EQ(w<QSpinBox>("Tf_ext")->value(), 3);
    EXPECT_FALSE(w<QWidget>("ext_loop")->isHidden());
    // The commit writes Tf_ext into the partner and the combo's Open into the regulator's valve.
    w<QSpinBox>("Tf_ext")->setValue(6);
    ASSERT_TRUE(host.commit());
    EXPECT_EQ(partner.Tf, 6);
    EXPECT_EQ(r.valve.value(), regulator_valve_definition::open);

    // A flag the last regulator carries from a file is shown and stored as no cascade.
    regulator& last = add(root);
    last.casc = true;
    last.enabled = true;
    show(last);
    // The box is shown unchecked and disabled, and the outer loop hidden, though casc is true in
    // the data.
    EXPECT_FALSE(w<QCheckBox>("is_casc")->isChecked());
    EXPECT_FALSE(w<QCheckBox>("is_casc")->isEnabled());
    EXPECT_TRUE(w<QWidget>("ext_loop")->isHidden());
    // The commit is expected to leave the last regulator equal to its copy.
    const regulator before = last;
    ASSERT_TRUE(host.commit());
    EXPECT_TRUE(last == before);
}

// Panel settings depend on the processor letter, the software of the panels, the cascade flag and
// the regulator's index.
TEST_F(regulator_page, the_panel_settings_follow_panels_cascades_and_versions)
{
    zelta7& root = fresh_root();
    // With letter B the precision combo is expected to be hidden.
    set_letter(root, 'B');
    for (std::uint32_t a : { 41u, 42u })
        root.modules.make_module(1553, false).address = a;
    // Both panels at software 71 leave valve_view disabled; raising one to 72 later enables it.
    root.panels[0].ver.modpo = 71;
    root.panels[1].ver.modpo = 71;
    // Four enabled regulators: 0 has partner 1, and 3 is odd.
    for (int i = 0; i < 4; ++i)
        add(root).enabled = true;
    // Only regulator 0 gets a panel and a precision; the partner's task limit is what min_task_ext
    // shows.
    regulator& r = root.regs.at(0);
    r.panel.panel_enabled[0] = true;
    r.panel.prec = regulator_precision(regulator_precision_definition::prec_01);
    root.regs.at(1).panel.min_task = -5.0f;
    root.regs.at(1).panel.is_restr_task = true;
    // The panel page is a child the regulator page owns; its widgets are found under it.
    pregulators_editor* p = page->panel_page();
    show(r);
    // The messages give the cause: the letter for prec and the panel software for valve_view.
    EXPECT_TRUE(child<QComboBox>(*p, "prec")->isHidden()) << "letter B";
    EXPECT_FALSE(child<QComboBox>(*p, "valve_view")->isEnabled()) << "software 71";
    // Without a cascade the partner's limits show but take no input.
    EXPECT_EQ(child<QLineEdit>(*p, "min_task_ext")->text(), QStringLiteral("-5"));
    EXPECT_FALSE(child<QGroupBox>(*p, "restr_task_ext")->isEnabled());
    // Without a cascade this edit must not reach the partner when committed.
    child<QLineEdit>(*p, "min_task_ext")->setText(QStringLiteral("7"));
    const regulator partner_before = root.regs.at(1);
    ASSERT_TRUE(host.commit());
    EXPECT_TRUE(root.regs.at(1) == partner_before) << "no partner fields without a cascade";

    // Panel 1 now at 72, letter C and a cascade: prec shows, valve_view and the partner's limits
    // take input.
    root.panels[1].ver.modpo = 72;
    set_letter(root, 'C');
    r.casc = true;
    show(r);
    EXPECT_FALSE(child<QComboBox>(*p, "prec")->isHidden());
    EXPECT_TRUE(child<QComboBox>(*p, "valve_view")->isEnabled()) << "a panel at software 72";
    EXPECT_TRUE(child<QGroupBox>(*p, "restr_task_ext")->isEnabled());
    auto* ext_prec = child<QComboBox>(*p, "ext_prec");
    // ext_prec stores into the partner, so regulator 1 gets prec10 while regulator 0 keeps
    // prec_01.
    ext_prec->setCurrentIndex(ext_prec->findData(static_cast<int>(regulator_precision_definition::prec10)));
    child<QLineEdit>(*p, "min_task_ext")->setText(QStringLiteral("7"));
    ASSERT_TRUE(host.commit());
    EXPECT_EQ(root.regs.at(1).panel.prec.value(), regulator_precision_definition::prec10);
    EXPECT_FLOAT_EQ(root.regs.at(1).panel.min_task, 7.0f);
    EXPECT_EQ(r.panel.prec.value(), regulator_precision_definition::prec_01) << "its own precision as it was";

    // An odd regulator: the partner fields take no input.
    show(root.regs.at(3));
    EXPECT_FALSE(child<QComboBox>(*p, "ext_prec")->isEnabled());
    // No panel checked: everything but the panel boxes is off.
    EXPECT_FALSE(child<QComboBox>(*p, "trend_period")->isEnabled());
    EXPECT_FALSE(child<QGroupBox>(*p, "restr_task")->isEnabled());
}

// Each channel picker accepts only some kinds of names; upper and lower case forms are both tried.
TEST_F(regulator_page, each_picker_takes_the_names_of_its_kinds)
{
    zelta7& root = fresh_root();
    // One task exists, so task names can be accepted by task_chan.
    root.tasks.push_back(prog_task());
    regulator& r = add(root);
    r.enabled = true;
    // A second regulator is the partner, so r may be a cascade master and chan_ext applies.
    add(root);
    r.casc = true;
    show(r);
    const struct {
        const char* picker;
        std::vector<const char*> taken;
        std::vector<const char*> refused;
    } cases[] = {
        { "chan", { "AI1.1", "ao2.3" }, { "DI1.1", "DO1.1", "TSK1", "REG1" } },
        { "chan_ext", { "ai1.1", "AO1.1" }, { "DO1.1", "TSK1" } },
        { "task_chan", { "AI1.1", "AO3.2", "tsk1", "TSK12" }, { "DI1.1", "REG1", "TBL1" } },
        { "output", { "AO1.1", "DO2.1" }, { "AI1.1", "DI1.1" } },
        { "out_plus", { "DO1.1" }, { "AO1.1", "DI1.1" } },
        { "out_minus", { "do3.4" }, { "AI1.1" } },
        { "stop_chan", { "DO1.2" }, { "DI1.2" } },
        { "lim_up", { "DI1.1" }, { "DO1.1", "AI1.1" } },
        { "lim_down", { "di4.16" }, { "AI1.1" } },
        { "pos_chan", { "AI1.1" }, { "AO1.1", "DI1.1" } },
    };
    // Each accepted and refused text is checked on its own, with the picker's name in the message.
    for (const auto& c : cases) {
        const TreeBox* box = w<TreeBox>(c.picker);
        for (const char* t : c.taken)
            EXPECT_TRUE(box->validate(QString::fromLatin1(t))) << c.picker << " " << t;
        for (const char* t : c.refused)
            EXPECT_FALSE(box->validate(QString::fromLatin1(t))) << c.picker << " " << t;
    }
}

// The panel boxes take input only for panel modules of the types the page supports, keep showing
// flags it cannot edit, and the rights label lists the panels that use rights.
TEST_F(regulator_page, panel_boxes_follow_the_panel_modules_and_their_types)
{
    zelta7& root = fresh_root();
    // Modules at 41, 43 and 44 of three types; there is none at 42.
    root.modules.make_module(1553, false).address = 41;
    root.modules.make_module(1585, false).address = 43;
    root.modules.make_module(1601, false).address = 44;
    // Panel 0 at software 75 with rights on supplies the rights label text.
    root.panels[0].ver.modpo = 75;
    root.panels[0].rigs.enabled = true;
    regulator& r = add(root);
    r.enabled = true;
    // Panels 1 to 4 on, 5 to 8 off.
    r.panel.panel_enabled = { true, true, true, true, false, false, false, false };
    show(r);
    const pregulators_editor* p = page->panel_page();
    const struct {
        int panel;
        bool enabled;
        bool checked;
    } boxes[] = { { 1, true, true }, { 2, false, true }, { 3, false, false }, { 4, true, true }, { 5, false, false } };
    for (const auto& b : boxes) {
        // enabled_check is zero-based, hence panel - 1.
        EXPECT_EQ(p->enabled_check(b.panel - 1)->isEnabled(), b.enabled) << b.panel;
        EXPECT_EQ(p->enabled_check(b.panel - 1)->isChecked(), b.checked) << b.panel;
    }
    // A 1601 panel on the bus shows the valve view for an opening valve.
    EXPECT_TRUE(child<QComboBox>(*p, "valve_view")->isEnabled());
    // The rights of the users of the panels that use rights, on this regulator.
    EXPECT_TRUE(w<QLabel>("rigs")->text().startsWith(QString::fromStdString(root.panels[0].display_name() + ": ")))
        << w<QLabel>("rigs")->text().toStdString();
    EXPECT_TRUE(w<QLabel>("rigs")->isEnabled());
    // A look keeps the flag of the 1585 panel, which the box cannot show.
    const regulator before = r;
    ASSERT_TRUE(host.commit());
    EXPECT_TRUE(r == before);
    EXPECT_TRUE(r.panel.panel_enabled[2]);
}

} // namespace
