// The sub-forms every channel page embeds: the network parameters, the per-panel settings and
// the pulse settings of pulse inputs.
#include "gui/framework/edited_fields.h"
#include "gui/framework/hex_spin.h"
#include "gui/framework/multi_line_edit.h"
#include "gui/framework/tree_box.h"
#include "gui/pages/channels/net_par_editor.h"
#include "gui/pages/channels/pchannels_editor.h"
#include "gui/pages/channels/pulse_editor.h"

#include "channel_pages_support.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/node.h"
#include "zelta7/panels/bar_screen.h"
#include "zelta7/panels/info_screen.h"
#include "zelta7/panels/state_screen.h"
#include "zelta7/panels/trend_screen.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/panels/panel_screens.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>

namespace {

// Finds a descendant widget by object name (Qt searches recursively by default). A missing widget
// is recorded as a non-fatal failure that carries the name, and null is returned, so the test
// keeps running.
template <class W = QWidget>
W* part(QWidget& form, const char* name)
{
    W* w = form.findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// setCurrentIndex alone never emits activated, which Qt sends only for a user's pick. Emitting it
// by hand makes the form react as it would to a real choice.
void choose_index(QComboBox* c, int i)
{
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// Picks the item by its item data rather than its row. ASSERT_GE in a void helper returns from
// this helper only, so a value missing from the box leaves the selection unchanged and the calling
// test carries on.
void choose(QComboBox* c, int value)
{
    const int i = c->findData(value);
    ASSERT_GE(i, 0) << value;
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// ---- network parameters -----------------------------------------------------------------

struct net_case {
    // Label streamed into each failure message so the failing case can be told apart.
    const char* what;
    // Under Modbus (protocol 2) the form shows Modbus fields; 1 is the zelbus protocol in the
    // cases below.
    std::uint32_t protocol; // of the port, or of the link chosen on a qx410
    std::uint32_t kind;     // bus devices of the port
    // Expected ranges of the device-address spin box and of the parameter-address boxes.
    int addr_min, addr_max, par_min, par_max;
};

// One case per protocol and bus-device kind; each checks the ranges, the group and label texts,
// and which fields are shown or enabled.
TEST(net_par_editor, ranges_follow_the_protocol_and_the_bus_devices)
{
    // Worked ranges: zelbus to controllers allows devices 1..31 and parameters 1..999, zelbus to
    // converters allows devices 8..23, and Modbus allows devices 1..255 and parameters 0..65535.
    const net_case cases[] = {
        {"zelbus to controllers", 1, 1, 1, 31, 1, 999},
        {"zelbus to converters", 1, 0, 8, 23, 1, 999},
        {"Modbus", 2, 0, 1, 255, 0, 65535},
    };
    for (const net_case& c : cases) {
        // A fresh configuration per case keeps one case's port protocol from leaking into the
        // next.
        auto root = test::page_config();
        test::serve_qx310(*root, "AI3", c.protocol, c.kind);
        analog_input& ch = test::ai(*root, "AI3.1");
        // A new form per case, so ranges set by an earlier load cannot carry over.
        net_par_editor form;
        form.set_params(&ch);
        auto* addr = part<QSpinBox>(form, "dev_addr");
        EXPECT_EQ(addr->minimum(), c.addr_min) << c.what;
        EXPECT_EQ(addr->maximum(), c.addr_max) << c.what;
        EXPECT_EQ(part<QSpinBox>(form, "par_addr")->minimum(), c.par_min) << c.what;
        // The low end is checked on the decimal box and the high end on the hexadecimal box, so
        // one check on each box covers both ends of the range.
        EXPECT_EQ(part<QSpinBox>(form, "par_addr_hex")->maximum(), c.par_max) << c.what;
        const bool modbus = c.protocol == 2;
        // The group title and the parameter label follow the protocol, while the device-address
        // label reads the same under both protocols.
        EXPECT_EQ(part<QGroupBox>(form, "groupBox")->title(), modbus ? "Modbus params" : "Zelbus params");
        EXPECT_EQ(part<QLabel>(form, "param_addr_label")->text(), modbus ? "MParametr address" : "Extern device channel");
        EXPECT_EQ(part<QLabel>(form, "dev_addr_label")->text(), QStringLiteral("MDevice address"));
        EXPECT_FALSE(form.isHidden()) << c.what;
        EXPECT_FALSE(part(form, "dev_addr")->isHidden());
        // A qx310 port picks no IP link, so the link chooser stays hidden and the device address
        // is typed instead.
        EXPECT_TRUE(part(form, "ip_link")->isHidden());
        // Data size, single poll and address space appear only under Modbus; under zelbus they are
        // hidden.
        EXPECT_EQ(!part(form, "data_size")->isHidden(), modbus);
        EXPECT_EQ(!part(form, "single_poll")->isHidden(), modbus);
        EXPECT_EQ(!part(form, "addr_space")->isHidden(), modbus);
        // The hexadecimal box is only editable under Modbus.
        EXPECT_EQ(part(form, "par_addr_hex")->isEnabled(), modbus);
    }
}

// One Modbus port whose groups are named so that it carries one channel of each kind: analog and
// discrete, input and output.
TEST(net_par_editor, fields_by_the_kind_of_channel_under_modbus)
{
    auto root = test::page_config();
    qxc_module& qx = test::serve_qx310(*root, "AI3", 2, 0);
    // Naming further groups of the same qx310 places DI4, AO5 and DO6 on the Modbus port served
    // above.
    qx.qx310.names[1] = "DI4";
    qx.qx310.names[2] = "AO5";
    qx.qx310.names[3] = "DO6";
    const struct {
        const char* channel;
        // Visibility of each Modbus field, then whether data size and single poll are enabled.
        bool addr_space, data_size, single_poll, data_size_on, single_poll_on;
        QStringList spaces;
    } cases[] = {
        {"AI3.1", true, true, true, true, true, {"0x3", "0x4"}},
        {"DI4.1", true, false, false, false, false, {"0x1", "0x2"}},
        {"AO5.1", false, true, false, true, false, {"0x1", "0x2", "0x3", "0x4"}},
        {"DO6.1", false, false, false, false, false, {"0x1", "0x2", "0x3", "0x4"}},
    };
    // Example AO5.1: the address space is hidden, the data size is shown and enabled, single poll
    // is hidden, and the box still lists all four spaces.
    for (const auto& c : cases) {
        channel& ch = *root->chans.find_channel(cnumber::parse(c.channel));
        net_par_editor form;
        form.set_params(&ch);
        EXPECT_EQ(!part(form, "addr_space")->isHidden(), c.addr_space) << c.channel;
        EXPECT_EQ(!part(form, "data_size")->isHidden(), c.data_size) << c.channel;
        // The byte-order choice shares its visibility with the data size.
        EXPECT_EQ(!part(form, "reverse_analog")->isHidden(), c.data_size) << c.channel;
        EXPECT_EQ(!part(form, "single_poll")->isHidden(), c.single_poll) << c.channel;
        EXPECT_EQ(part(form, "data_size")->isEnabled(), c.data_size_on) << c.channel;
        EXPECT_EQ(part(form, "single_poll")->isEnabled(), c.single_poll_on) << c.channel;
        // Only inputs may change the address space; for outputs the box is disabled even though it
        // lists every space.
        EXPECT_EQ(part(form, "addr_space")->isEnabled(), ch.type() == channel_type_definition::di
                                                              || ch.type() == channel_type_definition::ai);
        // Analog inputs offer 0x3 and 0x4, discrete inputs 0x1 and 0x2, and outputs all four.
        EXPECT_EQ(test::combo_texts(part<QComboBox>(form, "addr_space")), c.spaces) << c.channel;
    }
}

TEST(net_par_editor, an_address_space_the_protocol_lacks_stays_as_stored)
{
    auto root = test::page_config();
    test::serve_qx310(*root, "DI4", 2, 0);
    channel& ch = *root->chans.find_channel(cnumber::parse("DI4.2"));
    // A value that the DI box's item data does not hold.
    ch.net_par.data_space = tagged_enum<qx_addr_space_definition>(2);
    net_par_editor form;
    form.set_params(&ch);
    // A stored value absent from the item data leaves no item current instead of showing a wrong
    // one.
    EXPECT_EQ(part<QComboBox>(form, "addr_space")->currentIndex(), -1);
    // Loading only shows values; it must not write the unmatched space back into the channel.
    EXPECT_EQ(ch.net_par.data_space.value(), 2u) << "loading writes nothing";
    net_par taken = ch.net_par;
    edited_fields fields;
    // take_edited copies only the fields the user touched and marks them in fields; with nothing
    // touched, taken keeps the stored 2.
    form.take_edited(fields, taken);
    EXPECT_FALSE(fields.any());
    EXPECT_EQ(taken.data_space.value(), 2u);
    // A user pick of the item with data 1 marks the space as edited, so the next take copies it.
    choose(part<QComboBox>(form, "addr_space"), 1);
    form.take_edited(fields, taken);
    EXPECT_TRUE(fields.any());
    EXPECT_EQ(taken.data_space.value(), 1u);
}

TEST(net_par_editor, only_edited_fields_are_taken)
{
    auto root = test::page_config();
    qxc_module& qx = test::serve_qx310(*root, "AI3", 1, 1);
    analog_input& ch = test::ai(*root, "AI3.1");
    // Outside the zelbus ranges: shown clamped, kept as stored.
    ch.net_par.dev_addr = 200;
    ch.net_par.par_addr = 4000;
    ch.net_par.single_poll = true;
    net_par_editor form;
    form.set_params(&ch);
    // The spin boxes can only show values inside their ranges, so they show the clamped maxima
    // while the record keeps 200 and 4000.
    EXPECT_EQ(part<QSpinBox>(form, "dev_addr")->value(), 31);
    EXPECT_EQ(part<QSpinBox>(form, "par_addr")->value(), 999);
    net_par taken = ch.net_par;
    edited_fields fields;
    // Nothing was typed, so the clamped display values must not replace the stored ones.
    form.take_edited(fields, taken);
    EXPECT_FALSE(fields.any());
    EXPECT_EQ(taken.dev_addr, 200u);
    EXPECT_EQ(taken.par_addr, 4000u);

    // Under Modbus the hexadecimal box is open.
    qx.qx310.protocol_types[0] = protocol_type(2);
    // 300 is above the Modbus device maximum of 255, so the box will show 255.
    ch.net_par.dev_addr = 300;
    form.set_params(&ch);
    // taken is restarted from the stored record, while fields keeps whatever the earlier take left
    // in it.
    taken = ch.net_par;

    // Typing 1f into the hexadecimal box sets both boxes; only the address is taken.
    auto* hex = part<hex_spin>(form, "par_addr_hex");
    // Typing through the hex_spin's own line edit makes the input pass through its hexadecimal
    // parsing, just as a user's typing would.
    QLineEdit* line = hex->findChild<QLineEdit*>();
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("1f"));
    // Hexadecimal 1f is 31, and the decimal box follows the hexadecimal one.
    EXPECT_EQ(part<QSpinBox>(form, "par_addr")->value(), 31);
    form.take_edited(fields, taken);
    EXPECT_EQ(taken.par_addr, 31u);
    // Only the parameter address was edited, so the clamped device address (shown as 255) and the
    // stored single-poll flag both pass through unchanged.
    EXPECT_EQ(taken.dev_addr, 300u) << "past the Modbus range, kept";
    EXPECT_TRUE(taken.single_poll);
}

TEST(net_par_editor, int_data_leaves_no_byte_order_to_choose)
{
    auto root = test::page_config();
    test::serve_qx310(*root, "AI3", 2, 0);
    analog_input& ch = test::ai(*root, "AI3.1");
    net_par_editor form;
    form.set_params(&ch);
    // Under the data size loaded by default, the byte-order choice is open.
    EXPECT_TRUE(part(form, "reverse_analog")->isEnabled());
    // Integer data leaves no byte order to pick, so the choice is disabled; choosing real opens it
    // again.
    choose(part<QComboBox>(form, "data_size"), qx_data_size_definition::int_);
    EXPECT_FALSE(part(form, "reverse_analog")->isEnabled());
    choose(part<QComboBox>(form, "data_size"), qx_data_size_definition::real);
    EXPECT_TRUE(part(form, "reverse_analog")->isEnabled());
}

TEST(net_par_editor, ip_links_of_an_ethernet_module)
{
    auto root = test::page_config();
    // make_module with code 1089 must yield a qxc_module; a reference dynamic_cast throws
    // std::bad_cast otherwise.
    auto& qx = dynamic_cast<qxc_module&>(root->modules.make_module(1089, false));
    qx.qx410.names[0] = "AI3";
    // Only link 1 is set to Modbus; the item for that link is the one picked below.
    root->links.at(1).ptype = protocol_type(protocol_type_definition::modbus);
    analog_input& ch = test::ai(*root, "AI3.1");
    // Device address 0 here means no link is chosen: the box shows None and the parameter group
    // stays hidden.
    ch.net_par.dev_addr = 0;
    net_par_editor form;
    form.set_params(&ch);
    auto* links = part<QComboBox>(form, "ip_link");
    // One item for each link plus None at index 0, so link i sits at item i + 1.
    ASSERT_EQ(links->count(), 1 + static_cast<int>(root->links.size()));
    EXPECT_EQ(links->itemText(0), QStringLiteral("None"));
    EXPECT_EQ(links->itemText(2), QString::fromStdString(root->links.at(1).display_name()));
    EXPECT_FALSE(links->isHidden());
    EXPECT_TRUE(part(form, "dev_addr")->isHidden());
    EXPECT_TRUE(part(form, "groupBox")->isHidden()) << "no link chosen";

    // Choosing the Modbus link writes it at once and shows the Modbus fields.
    choose_index(links, 2);
    // Item 2 is links.at(1), the Modbus link. Its index is written into the channel's device
    // address the moment it is picked, with no take_edited step.
    EXPECT_EQ(ch.net_par.dev_addr, 2u);
    EXPECT_FALSE(part(form, "groupBox")->isHidden());
    EXPECT_EQ(part<QGroupBox>(form, "groupBox")->title(), QStringLiteral("Modbus params"));
    EXPECT_FALSE(part(form, "data_size")->isHidden());
    // get_params reports the same value the pick wrote.
    EXPECT_EQ(form.get_params().dev_addr, 2u);
}

TEST(net_par_editor, hidden_for_channels_of_other_modules)
{
    auto root = test::page_config();
    // AI2 is served by a module of another code, and AI1 comes from the base configuration; the
    // form has nothing to edit for either.
    test::serve(*root, 401, "AI2");
    for (const char* ref : {"AI1.1", "AI2.1"}) {
        net_par_editor form;
        form.set_params(&test::ai(*root, ref));
        EXPECT_TRUE(form.isHidden()) << ref;
    }
}

// ---- pulse settings -----------------------------------------------------------------------

TEST(pulse_editor, kinds_and_thresholds_by_module)
{
    // Stored values: voltage pulses, threshold 7, frequency 500.
    pulse_par stored;
    stored.freq = 500;
    stored.type = pulse_type(pulse_type_definition::volt);
    stored.lim = pulse_lim(7);
    // For each module code: whether the form is shown, whether the type and the threshold are
    // editable, and the type the form reports.
    const struct {
        std::uint32_t module;
        bool shown, type_on, lim_on;
        std::uint32_t type_shown;
    } cases[] = {
        {353, true, true, true, pulse_type_definition::volt},
        {355, true, true, true, pulse_type_definition::volt},
        {354, true, false, false, pulse_type_definition::contact},
        {401, false, false, false, pulse_type_definition::contact},
        {0, false, false, false, pulse_type_definition::contact},
    };
    // The module is given before the values are loaded, because the type the form shows depends on
    // the module.
    for (const auto& c : cases) {
        pulse_editor form;
        form.update_visibility(c.module);
        form.set_params(stored);
        EXPECT_EQ(!form.isHidden(), c.shown) << c.module;
        EXPECT_EQ(part(form, "type")->isEnabled(), c.type_on) << c.module;
        EXPECT_EQ(part(form, "type_lab")->isEnabled(), c.type_on) << c.module;
        EXPECT_EQ(part(form, "lim")->isEnabled(), c.lim_on) << c.module;
        // Module 354 (and the modules that hide the form) report contact pulses even though volt
        // is stored.
        EXPECT_EQ(form.get_params().type.value(), c.type_shown) << c.module;
        EXPECT_EQ(part<QSpinBox>(form, "freq")->value(), 500);
        // What the module cannot show stays as stored.
        pulse_par taken = stored;
        edited_fields fields;
        form.take_edited(fields, taken);
        EXPECT_FALSE(fields.any()) << c.module;
        EXPECT_EQ(taken.type.value(), pulse_type_definition::volt) << c.module;
    }
}

TEST(pulse_editor, contact_pulses_take_no_threshold)
{
    pulse_par stored;
    stored.type = pulse_type(pulse_type_definition::volt);
    stored.lim = pulse_lim(4);
    pulse_editor form;
    form.update_visibility(355);
    form.set_params(stored);
    // Contact pulses have no threshold, so the threshold and its label are disabled.
    choose(part<QComboBox>(form, "type"), pulse_type_definition::contact);
    EXPECT_FALSE(part(form, "lim")->isEnabled());
    EXPECT_FALSE(part(form, "lim_lab")->isEnabled());
    // The disabled threshold keeps the loaded 4 and still reads back through get_params.
    EXPECT_EQ(form.get_params().lim.value(), 4u) << "the threshold stays and reads back";
    auto* freq = part<QSpinBox>(form, "freq");
    // The frequency takes 1..10000 Hz whatever the pulse type.
    EXPECT_EQ(freq->minimum(), 1);
    EXPECT_EQ(freq->maximum(), 10000);
    EXPECT_EQ(freq->suffix(), QStringLiteral(" Hz"));
}

// ---- per-panel settings -----------------------------------------------------------------

// The per-panel sub-form in a group box with a form layout, over a configuration with panel
// modules at the given bus addresses.
class panel_settings_form : public ::testing::Test {
protected:
    // Rebuilds the configuration and the form, so a test may call it again to start over.
    void make(std::initializer_list<std::uint32_t> addresses, bool with_eu = true)
    {
        root_ = test::page_config();
        // Each address gets a panel module of code 1553; panel n needs a module at address 40 + n.
        for (std::uint32_t a : addresses)
            root_->modules.make_module(1553, false).address = a;
        group_ = std::make_unique<QGroupBox>();
        // The group gets a form layout first, because the sub-form places itself in its parent's
        // layout as one spanning row.
        new QFormLayout(group_.get());
        // The form is a Qt child of group_ and is deleted with it, so form_ does not own it.
        form_ = new pchannels_editor(group_.get(), with_eu);
        // Shown, so that isHidden, item rectangles and mouse clicks behave as they do on screen.
        group_->show();
    }
    template <class W = QWidget>
    W* w(const char* name)
    {
        return part<W>(*form_, name);
    }
    QGroupBox* enabled() { return w<QGroupBox>("enabled"); }
    MultiLineEdit* caption() { return w<MultiLineEdit>("caption"); }
    QListWidget* panels() { return w<QListWidget>("panels"); }
    // Selecting all of the first caption line first makes the typed text replace it rather than
    // append to it.
    void type_caption(const QString& text)
    {
        QLineEdit* line = caption()->line(0);
        line->selectAll();
        QTest::keyClicks(line, text);
    }

    // Members are destroyed in reverse order, so the form (through group_) goes before the
    // configuration it was given.
    std::unique_ptr<zelta7> root_;
    std::unique_ptr<QGroupBox> group_;
    pchannels_editor* form_ = nullptr;
};

TEST_F(panel_settings_form, builds_its_row_and_lists_the_panels)
{
    make({41, 42, 44});
    auto* layout = qobject_cast<QFormLayout*>(group_->layout());
    ASSERT_EQ(layout->rowCount(), 1);
    EXPECT_EQ(layout->itemAt(0, QFormLayout::SpanningRole)->widget(), form_);
    // Eight panel rows always, however many panel modules exist.
    ASSERT_EQ(panels()->count(), 8);
    EXPECT_EQ(panels()->item(0)->text(), QStringLiteral("Panel 1"));
    EXPECT_EQ(panels()->item(7)->text(), QStringLiteral("Panel 8"));
    EXPECT_EQ(w<QCheckBox>("is_name_eq")->text(), QStringLiteral("Copy name and eu"));
    // The caption is two lines of ten characters.
    EXPECT_EQ(caption()->lines(), 2);
    EXPECT_EQ(caption()->line_size(), 10);

    analog_input& ch = test::ai(*root_, "AI1.1");
    form_->set_channel(&ch, root_.get());
    // Loading a channel selects the first panel.
    EXPECT_EQ(panels()->currentRow(), 0);
    EXPECT_TRUE(panels()->item(1)->flags() & Qt::ItemIsEnabled);
    // With modules at 41, 42 and 44, panels 1, 2 and 4 are enabled and panel 3 is not.
    EXPECT_FALSE(panels()->item(2)->flags() & Qt::ItemIsEnabled) << "no module at 43";
    EXPECT_TRUE(panels()->item(3)->flags() & Qt::ItemIsEnabled);

    // Without a unit the sub-form says "Copy name".
    make({41}, false);
    // Built without a unit, the checkbox drops "and eu" and the unit box is hidden.
    EXPECT_EQ(w<QCheckBox>("is_name_eq")->text(), QStringLiteral("Copy name"));
    EXPECT_TRUE(w("eu")->isHidden());
}

TEST_F(panel_settings_form, a_panel_without_its_module_cannot_be_edited)
{
    make({41});
    analog_input& ch = test::ai(*root_, "AI1.1");
    // Panel 3 is switched on in the record even though no module sits at 43.
    ch.psettings.items[2].enabled = true;
    form_->set_channel(&ch, root_.get());
    // The third panel cannot be chosen.
    panels()->scrollToItem(panels()->item(2));
    // A click on a disabled item does not change the current row.
    QTest::mouseClick(panels()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      panels()->visualItemRect(panels()->item(2)).center());
    EXPECT_EQ(panels()->currentRow(), 0);
    // A configuration without the panel modules, whose channel has the same settings.
    make({});
    analog_input& alone = test::ai(*root_, "AI1.1");
    alone.psettings.items[2].enabled = true;
    form_->set_channel(&alone, root_.get());
    // With no panel modules at all, nothing on the form can be edited, and a take copies nothing,
    // so panel 3 stays switched on.
    EXPECT_FALSE(enabled()->isEnabled());
    EXPECT_FALSE(w("is_name_eq")->isEnabled());
    edited_fields fields;
    panels_settings taken = alone.psettings;
    form_->take_edited(fields, taken);
    EXPECT_FALSE(fields.any());
}

TEST_F(panel_settings_form, copy_name_gives_every_panel_the_first_shown_caption)
{
    make({41, 42, 43, 44, 45, 46, 47, 48});
    analog_input& ch = test::ai(*root_, "AI1.1");
    // Copy-name on, panel 2 shown with unit kg, and panel 6 holding a different caption.
    ch.psettings.name_eq = true;
    ch.psettings.items[1].enabled = true;
    ch.psettings.items[1].set_eu("kg");
    ch.psettings.items[5].set_caption("Other");
    form_->set_channel(&ch, root_.get());

    // On another panel the names cannot be edited.
    panels()->setCurrentRow(0);
    // While copy-name is on, only the first shown panel (row 1) edits the names; on other rows the
    // caption and unit are disabled.
    EXPECT_FALSE(caption()->isEnabled());
    EXPECT_FALSE(w("eu")->isEnabled());
    panels()->setCurrentRow(1);
    EXPECT_TRUE(caption()->isEnabled());

    // Counts nameChanged emissions while the caption is typed.
    QSignalSpy names(form_, &pchannels_editor::nameChanged);
    type_caption(QStringLiteral("Pump"));
    EXPECT_GE(names.count(), 1);
    // Written at once, for every panel, as the panel shows it.
    for (const panel_settings& r : ch.psettings.items) {
        // The typed caption and the first shown panel's unit reach every panel directly in the
        // channel, overwriting "Other" on panel 6.
        EXPECT_EQ(r.caption, "Pump");
        EXPECT_EQ(r.eu, "kg");
    }
}

TEST_F(panel_settings_form, unchecking_copy_name_copies_once)
{
    make({41, 42});
    analog_input& ch = test::ai(*root_, "AI1.1");
    ch.psettings.name_eq = true;
    // Each panel gets its own caption, so any copy is visible in the results.
    for (std::size_t i = 0; i < 8; ++i)
        ch.psettings.items[i].set_caption("Cap " + std::to_string(i));
    form_->set_channel(&ch, root_.get());
    // Nothing shown anywhere: nothing to copy from.
    w<QCheckBox>("is_name_eq")->click();
    edited_fields fields;
    panels_settings taken = ch.psettings;
    form_->take_edited(fields, taken);
    // With no panel shown there is no source, so unchecking copies nothing and only clears
    // name_eq.
    EXPECT_EQ(taken.items[3].caption, "Cap 3");
    EXPECT_FALSE(taken.name_eq);

    // Now panel 2 is shown, so unchecking copy-name copies its caption "Cap 1" once to all eight
    // panels.
    ch.psettings.items[1].enabled = true;
    ch.psettings.name_eq = true;
    form_->set_channel(&ch, root_.get());
    w<QCheckBox>("is_name_eq")->click();
    taken = ch.psettings;
    form_->take_edited(fields, taken);
    for (const panel_settings& r : taken.items)
        EXPECT_EQ(r.caption, "Cap 1");
}

TEST_F(panel_settings_form, visiting_changes_no_record)
{
    make({41, 42, 43});
    analog_input& ch = test::ai(*root_, "AI1.1");
    // A caption longer than the two lines, texts the copy rule would overwrite, a unit the
    // list lacks, a screen that is no screen.
    ch.psettings.name_eq = true;
    // Each value set here is something that visiting a panel might otherwise rewrite: a caption
    // longer than the 20 characters the two lines hold, captions the copy rule would replace, a
    // unit missing from the list, and a screen that names no screen.
    ch.psettings.items[0].enabled = true;
    ch.psettings.items[0].caption = "A caption much longer than twenty";
    ch.psettings.items[1].caption = "Second";
    ch.psettings.items[2].eu = "bar";
    ch.psettings.items[2].alarm = true;
    ch.psettings.items[2].screen = "nothing";
    const panels_settings before = ch.psettings;
    form_->set_channel(&ch, root_.get());
    // Row 0 is visited twice, so leaving a panel and returning must save nothing either.
    for (int row : {0, 1, 2, 0})
        panels()->setCurrentRow(row);
    panels_settings taken = ch.psettings;
    edited_fields fields;
    form_->take_edited(fields, taken);
    EXPECT_FALSE(fields.any());
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(taken.items[i].caption, before.items[i].caption) << i;
        EXPECT_EQ(taken.items[i].eu, before.items[i].eu) << i;
        EXPECT_EQ(taken.items[i].screen, before.items[i].screen) << i;
    }

    // A unit typed on one panel joins the list when the user moves on.
    panels()->setCurrentRow(0);
    // Going back to panel 1 before typing a unit there.
    auto* eu = w<QComboBox>("eu");
    // setEditText changes only the edit text; moving to another panel is what commits it.
    eu->setEditText(QStringLiteral("kPa"));
    panels()->setCurrentRow(1);
    EXPECT_GE(eu->findText(QStringLiteral("kPa")), 0);
    // fields is still empty here, and the unit typed on panel 1 is taken.
    form_->take_edited(fields, taken);
    EXPECT_EQ(taken.items[0].eu, "kPa");
}

TEST_F(panel_settings_form, the_alarm_screen_is_one_of_the_panels_screens)
{
    make({41, 42});
    // Two bar screens on the second panel; their ids are what the channel stores.
    root_->panels[1].screens.bars().push_back(bar_screen());
    root_->panels[1].screens.bars().push_back(bar_screen());
    const std::string second = root_->panels[1].screens.bars().at(1).id_text();
    analog_input& ch = test::ai(*root_, "AI1.1");
    ch.psettings.items[1].enabled = true;
    ch.psettings.items[1].alarm = true;
    ch.psettings.items[1].screen = second;
    form_->set_channel(&ch, root_.get());
    panels()->setCurrentRow(1);
    auto* screen = w<TreeBox>("screen");
    // The box accepts any of the five screen kinds, joined as alternatives of their id patterns.
    EXPECT_EQ(screen->pattern(),
              QString::fromStdString("(" + bar_screen::id_pattern() + ")|(" + info_screen::id_pattern() + ")|("
                                     + state_screen::id_pattern() + ")|(" + msch_screen::id_pattern() + ")|("
                                     + trend_screen::id_pattern() + ")"));
    // The box lists the panel's own screens and shows the chosen one.
    ASSERT_NE(screen->tree()->model(), nullptr);
    // One row per screen of that panel.
    EXPECT_EQ(screen->tree()->model()->rowCount(), static_cast<int>(root_->panels[1].screens.child_count()));
    EXPECT_EQ(screen->current_text(), QString::fromStdString(second));

    const std::string first = root_->panels[1].screens.bars().at(0).id_text();
    // Choosing by the user-role data (the id) records the first screen as edited.
    screen->set_value(QString::fromStdString(first), Qt::UserRole);
    panels_settings taken = ch.psettings;
    edited_fields fields;
    form_->take_edited(fields, taken);
    EXPECT_EQ(taken.items[1].screen, first);
}

TEST_F(panel_settings_form, pulse_outputs_are_neither_archived_nor_alarmed)
{
    make({41});
    // DO1.1 must be a discrete_output; the reference cast throws otherwise.
    auto& out = dynamic_cast<discrete_output&>(*root_->chans.find_channel(cnumber::parse("DO1.1")));
    out.psettings.items[0].enabled = true;
    for (std::uint32_t type : {out_type_definition::signal, out_type_definition::pwm, out_type_definition::rim}) {
        out.type = tagged_enum<out_type_definition>(type);
        form_->set_channel(&out, root_.get());
        // PWM and the rim type count as pulse outputs, and they can neither be archived nor raise
        // alarms.
        const bool pulses = type != out_type_definition::signal;
        EXPECT_EQ(w("arch")->isEnabled(), !pulses) << type;
        EXPECT_EQ(w("alarm")->isEnabled(), !pulses) << type;
    }
}

} // namespace
