// The discrete input page: the sensor and the modules that fix it, the limit types the
// processor's version offers, the widgets of a channel read over a network, what it stores and
// writes at once, the identifier, and that a visit without edits changes nothing.
#include "gui/pages/channels/di_editor.h"

#include "common/exception.h"
#include "gui/framework/multi_line_edit.h"

#include "channel_pages_support.h"
#include "zelta7/devices/node.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QStandardItemModel>

#include <memory>
#include <string>

namespace {

using test::di;

// Fixture for the discrete input page; each helper works on the configuration in root_ and the
// page wrapper page_ that test::page_test supplies, so a test that reassigns root_ must show an
// input again before reading widgets.
class di_page : public test::page_test<di_editor> {
protected:
    // The input of the group, in use, on a module of the type (0: none).
    discrete_input& show(const char* ref, std::uint32_t module = 0)
    {
        // The module is served under the group part of the reference, the text before the first
        // dot: for "DI2.3" it is served as "DI2". Serving comes before the lookup and the show, so
        // the page already sees the module when it sets up its widgets.
        if (module != 0)
            test::serve(*root_, module, std::string(ref).substr(0, std::string(ref).find('.')));
        discrete_input& in = di(*root_, ref);
        // The input is put in use before the show because the page's enabling rules read enabled;
        // the delays test shows that an input out of use keeps the delays disabled.
        in.enabled = true;
        page_.show(in);
        return in;
    }
    // Finds the combo entry whose item data equals value and reports that item's enabled flag,
    // which relies on the combo's model being a QStandardItemModel.
    bool item_enabled(const char* combo, int value)
    {
        auto* c = w<QComboBox>(combo);
        auto* items = qobject_cast<QStandardItemModel*>(c->model());
        return items->item(c->findData(value))->isEnabled();
    }
};

// Each case rebuilds the configuration, so a module served in one case does not carry into the
// next.
TEST_F(di_page, the_sensor_follows_the_module_and_the_break_flag)
{
    // One row: the module type to serve (0 serves none), the stored break flag, the text the
    // sensor combo must show and whether the sensor and its label are enabled.
    const struct {
        std::uint32_t module;
        bool break_;
        const char* shown;
        bool enabled;
    } cases[] = {
        {0, true, "Namur", true},     {0, false, "Electro", true},  {273, true, "Namur", true},
        {274, true, "Electro", false}, {275, true, "Electro", false}, {275, false, "Electro", false},
    };
    for (const auto& c : cases) {
        root_ = test::page_config();
        discrete_input& in = di(*root_, "DI2.3");
        // break_ is set on the input before show looks it up again by the same reference and shows
        // it.
        in.break_ = c.break_;
        show("DI2.3", c.module);
        // Labels a failure, for example "273 break" or "0".
        const std::string what = std::to_string(c.module) + (c.break_ ? " break" : "");
        EXPECT_EQ(w<QComboBox>("sensor")->currentText(), QLatin1String(c.shown)) << what;
        EXPECT_EQ(page_.enabled("sensor"), c.enabled) << what;
        EXPECT_EQ(page_.enabled("sensor_label"), c.enabled) << what;
        // A contact module's input shows Electro whatever it holds; a visit keeps what it holds.
        page_.page().store(in);
        EXPECT_EQ(in.break_, c.break_) << what;
    }
    // Namur is index 0 and Electro index 1; the edits below and the store test rely on that order.
    EXPECT_EQ(test::combo_texts(w<QComboBox>("sensor")), (QStringList {"Namur", "Electro"}));

    // With no module the sensor is editable: index 0 (Namur) stores break_ true and index 1
    // (Electro) stores it false.
    root_ = test::page_config();
    discrete_input& in = show("DI1.1");
    w<QComboBox>("sensor")->setCurrentIndex(0);
    page_.page().store(in);
    EXPECT_TRUE(in.break_);
    w<QComboBox>("sensor")->setCurrentIndex(1);
    page_.page().store(in);
    EXPECT_FALSE(in.break_);
}

TEST_F(di_page, limit_types_by_the_version_letter)
{
    // Each version letter gets its own configuration, with 785 kept the same so only the letter
    // varies.
    for (char letter : {'A', 'B', 'C', 'S'}) {
        root_ = test::page_config(785, letter);
        discrete_input& in = di(*root_, "DI1.1");
        // A stored HT limit is set before the show, so the loop can check that a type the letter
        // disables is still the current one.
        in.limit.enabled = true;
        in.limit.type = limit_code(limit_definition::HT);
        show("DI1.1");
        // Letters compare as chars: 'C' and 'S' are at or after 'C', so LT and HT are enabled for
        // them and disabled for 'A' and 'B'.
        const bool tendencies = letter >= 'C';
        EXPECT_EQ(item_enabled("limit_type", limit_definition::LT), tendencies) << letter;
        EXPECT_EQ(item_enabled("limit_type", limit_definition::HT), tendencies) << letter;
        // LL, L, H and HH stay enabled for every letter.
        for (std::uint32_t code : {limit_definition::LL, limit_definition::L, limit_definition::H, limit_definition::HH})
            EXPECT_TRUE(item_enabled("limit_type", static_cast<int>(code))) << letter << code;
        EXPECT_EQ(w<QComboBox>("limit_type")->currentText(), QStringLiteral("HT")) << "a stored type is still shown";
    }
    // After the loop the page holds the 'S' configuration; the order of the limit types is checked
    // once there.
    EXPECT_EQ(test::combo_texts(w<QComboBox>("limit_type")), (QStringList {"LL", "L", "LT", "HT", "H", "HH"}));
    EXPECT_EQ(test::combo_texts(w<QComboBox>("contact")), (QStringList {"Opened", "Closed"}));
}

TEST_F(di_page, delays_follow_the_limit_and_a_network_input_is_digital)
{
    // Delays at limits need the input in use and its limit on.
    const struct {
        // One row: whether the input is in use, whether its limit is on, and whether the delays
        // must be enabled.
        bool enabled, limit, delays;
    } delays[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const auto& d : delays) {
        // All rows reuse DI1.1 of the fixture's configuration and show it twice, after the limit
        // flag and after the enabled flag, so the check reads the state of the latest show.
        discrete_input& in = di(*root_, "DI1.1");
        in.limit.enabled = d.limit;
        page_.show(in);
        in.enabled = d.enabled;
        page_.show(in);
        EXPECT_EQ(page_.enabled("delays"), d.delays) << d.enabled << d.limit;
    }
    // The last row left the limit off, so after show puts the input in use the delays start
    // disabled.
    discrete_input& in = show("DI1.1");
    EXPECT_FALSE(page_.enabled("delays"));
    // The limit click turns the delays on at once; the enabled click turns them off and writes
    // enabled straight into the input.
    page_.click_group("limit");
    EXPECT_TRUE(page_.enabled("delays"));
    page_.click_group("enabled");
    EXPECT_FALSE(page_.enabled("delays"));
    EXPECT_FALSE(in.enabled);

    // Read over a network: a link port in mode 1 or 2, an Ethernet module's port, a node.
    test::serve_qx310(*root_, "DI5", 1, 1);
    test::serve_qx310(*root_, "DI6", 2, 0);
    // DI8 is served like DI5 but with 0 as the last argument, and the table below expects it not
    // to count as a network input.
    test::serve_qx310(*root_, "DI8", 1, 0);
    // The module's first name entry ties it to group DI9.
    auto& qx410 = dynamic_cast<qxc_module&>(root_->modules.make_module(1089, false));
    qx410.qx410.names[0] = "DI9";
    // A node whose entry pairs DI7 with DI1 makes DI7 an input read over the network.
    node n;
    n.push_back({cnumber::parse("DI7"), cnumber::parse("DI1")});
    root_->nodes.push_back(n);
    const struct {
        const char* ref;
        bool digital;
    } inputs[] = {{"DI5.1", true}, {"DI6.1", true}, {"DI7.1", true}, {"DI9.1", true}, {"DI8.1", false}, {"DI1.1", false}};
    // show is called without a module, so only the modules served above are in root_.
    for (const auto& i : inputs) {
        show(i.ref);
        // A network input hides its sensor, bounce and contact widgets with their labels and shows
        // dig_label and ltype_label; DI8.1 and DI1.1 show it the other way round.
        for (const char* name : {"sensor", "sensor_label", "bounce", "bounce_label", "contact", "contact_label"})
            EXPECT_EQ(page_.shown(name), !i.digital) << i.ref << " " << name;
        EXPECT_EQ(page_.shown("dig_label"), i.digital) << i.ref;
        EXPECT_EQ(page_.shown("ltype_label"), i.digital) << i.ref;
    }
}

TEST_F(di_page, stores_what_the_user_edits)
{
    // The identifier is set before the show so the page takes it in; the final check proves the
    // store leaves it as it was.
    root_->prog.set_prog_id(cnumber::parse("DI3.4"), "Door");
    discrete_input& in = show("DI3.4");
    // expected starts as a copy of the shown input and takes each edit below, so comparing the
    // file texts checks every stored field at once.
    discrete_input expected = in;

    // Index 0 is Namur, stored as break_ true.
    w<QComboBox>("sensor")->setCurrentIndex(0);
    expected.break_ = true;
    page_.choose("contact", contact_type_definition::nz);
    expected.contact = tagged_enum<contact_type_definition>(contact_type_definition::nz);
    w<QDoubleSpinBox>("bounce")->setValue(0.7);
    expected.bounce = 0.7f;
    w<QCheckBox>("arch")->setChecked(true);
    expected.arch = true;
    w<MultiLineEdit>("prog_id_descr")->set_text(QStringLiteral("Door open"));
    // The description is stored padded with spaces to 200 characters: "Door open" is 9 characters
    // and 191 spaces follow.
    expected.set_descr("Door open" + std::string(191, ' '));
    page_.click_group("limit");
    expected.limit.enabled = true;
    page_.choose("limit_type", limit_definition::HH);
    expected.limit.type = limit_code(limit_definition::HH);
    auto* value = w<QLineEdit>("limit_str");
    value->clear();
    // Six characters are typed into a field limited to five, so the last '!' is dropped.
    QTest::keyClicks(value, QStringLiteral("OPEN!!"));
    EXPECT_EQ(value->text(), QStringLiteral("OPEN!")) << "five characters at most";
    expected.limit.value = "OPEN!";
    w<QDoubleSpinBox>("delay_on")->setValue(100.0);
    expected.del_on = 100.0f;
    w<QDoubleSpinBox>("delay_off")->setValue(2.5);
    expected.del_off = 2.5f;

    page_.page().store(in);
    EXPECT_EQ(test::file_text(in), test::file_text(expected));
    // bounce is also compared directly as a float.
    EXPECT_FLOAT_EQ(in.bounce, 0.7f);
    EXPECT_EQ(root_->prog.get_prog_id(cnumber::parse("DI3.4"), false).id, "Door");
}

TEST_F(di_page, a_visit_changes_nothing)
{
    // Values the widgets cannot show exactly.
    test::serve(*root_, 274, "DI4");
    for (const char* ref : {"DI4.2", "DI1.3"}) {
        discrete_input& in = di(*root_, ref);
        in.enabled = true;
        in.break_ = true;
        // Each value must come back unchanged through show and store, so the page has to keep what
        // its widgets do not display rather than write back what they hold.
        in.bounce = 0.1234f;
        in.del_on = 0.25f;
        in.del_off = 250.0f;
        in.contact = tagged_enum<contact_type_definition>(contact_type_definition::nz);
        in.limit.enabled = true;
        in.limit.type = limit_code(limit_definition::LT);
        in.limit.value = "ALARM 7";
        in.descr = std::string(230, 'd');
        in.psettings.items[0].enabled = true;
        in.psettings.items[0].caption = "A caption longer than twenty characters";
        in.net_par.dev_addr = 200;
        const std::string before = test::file_text(in);
        page_.show(in);
        // The five-character field shows only the first five of the seven characters, and the
        // store still keeps all seven.
        EXPECT_EQ(w<QLineEdit>("limit_str")->text(), QStringLiteral("ALARM")) << ref;
        page_.page().store(in);
        EXPECT_EQ(test::file_text(in), before) << ref;
        EXPECT_FLOAT_EQ(in.bounce, 0.1234f) << ref;
    }
}

TEST_F(di_page, the_enabled_flag_and_the_limit_are_written_at_once)
{
    discrete_input& in = show("DI2.1");
    // Drops the host calls made by the show, so only the click's calls are counted.
    page_.host().clear_calls();
    page_.click_group("enabled");
    EXPECT_FALSE(in.enabled);
    // One click gives two host calls: first for the input, then for its parent group.
    ASSERT_EQ(page_.host().calls().size(), 2u);
    EXPECT_EQ(page_.host().calls()[0].u, &in);
    EXPECT_EQ(page_.host().calls()[1].u, in.parent());

    page_.click_group("enabled");
    // After the second enabled click the bounce edit is not yet written; the limit click then
    // stores it with the rest of the page.
    w<QDoubleSpinBox>("bounce")->setValue(0.4);
    page_.click_group("limit");
    EXPECT_TRUE(in.enabled);
    EXPECT_TRUE(in.limit.enabled);
    EXPECT_FLOAT_EQ(in.bounce, 0.4f) << "switching the limit stores the whole page";
    // What was stored is what the page starts from: switching back is stored again.
    page_.click_group("limit");
    page_.page().store(in);
    EXPECT_FALSE(in.limit.enabled);
}

TEST_F(di_page, a_refused_identifier_stores_nothing)
{
    // Pump belongs to DI1.2, which is put in use and the page shown again before the checks.
    root_->prog.set_prog_id(cnumber::parse("DI1.2"), "Pump");
    discrete_input& in = show("DI1.1");
    di(*root_, "DI1.2").enabled = true;
    page_.show(in);
    // Snapshots of the input and of the identifier list; every refused store below must leave both
    // equal.
    const std::string before = test::file_text(in);
    const std::vector<prog_id> ids = root_->prog.ids;
    // This bounce edit waits in the widget for the whole loop.
    w<QDoubleSpinBox>("bounce")->setValue(0.9);
    // Each identifier must raise exactly its message: "pump" differs from the existing "Pump" only
    // by case, "1pump" starts with a digit, "DI_pump" starts with the channel prefix, and "pu-mp"
    // holds a hyphen.
    const struct {
        const char* id;
        const char* message;
    } cases[] = {
        {"pump", "Id dublicated"},
        {"1pump", "Latin letter must be first letter"},
        {"DI_pump", "Match service ids"},
        {"pu-mp", "Invalid id name. Name must be latin."},
    };
    for (const auto& c : cases) {
        w<QLineEdit>("prog_id")->setText(QLatin1String(c.id));
        try {
            page_.page().store(in);
            // Reached only when the store did not throw.
            ADD_FAILURE() << c.id;
        } catch (const exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // The limit's switch stores the page too, and reports the same.
        EXPECT_THROW(page_.page().on_limit(), exception) << c.id;
        // A copy takes the page's fields and writes nothing.
        const std::unique_ptr<unit> copied(page_.page().copy());
        EXPECT_FLOAT_EQ(dynamic_cast<discrete_input&>(*copied).bounce, 0.9f);
        EXPECT_EQ(test::file_text(in), before) << c.id;
        EXPECT_EQ(root_->prog.ids, ids) << c.id;
    }
    // An empty identifier is accepted: the pending bounce 0.9 is written and DI1.1 is left with an
    // empty id.
    w<QLineEdit>("prog_id")->setText(QString());
    page_.page().store(in);
    EXPECT_FLOAT_EQ(in.bounce, 0.9f);
    EXPECT_EQ(root_->prog.get_prog_id(cnumber::parse("DI1.1"), false).id, "");
}

TEST_F(di_page, copy_paste_and_ranges)
{
    root_->prog.set_prog_id(cnumber::parse("DI1.1"), "Target");
    discrete_input& in = show("DI1.1");
    EXPECT_TRUE(page_.page().can_copy());
    // The input page has no widget at field index 0, unlike the output page with seven.
    EXPECT_EQ(page_.page().field_widget(0), nullptr);
    // Pasting is offered only from another discrete input, not from an output.
    EXPECT_FALSE(page_.page().can_paste(test::dout(*root_, "DO1.1")));
    EXPECT_TRUE(page_.page().can_paste(di(*root_, "DI2.2")));
    EXPECT_EQ(w<QLineEdit>("prog_id")->maxLength(), 20);
    EXPECT_TRUE(w<QLineEdit>("prog_id")->isReadOnly());
    EXPECT_EQ(w<QLineEdit>("limit_str")->maxLength(), 5);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>("delay_on")->maximum(), 100.0);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>("delay_off")->maximum(), 100.0);
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>("bounce")->maximum(), 1.0);
    EXPECT_EQ(w<QDoubleSpinBox>("bounce")->suffix(), QStringLiteral(" s"));

    // source is a copy of DI2.2 edited outside the configuration and pasted into the shown DI1.1.
    discrete_input source = di(*root_, "DI2.2");
    source.bounce = 0.3f;
    source.limit.value = "HI";
    source.enabled = true;
    page_.host().clear_calls();
    // Paste writes into the shown input, refreshes the limit field and keeps the target's
    // identifier; it notifies the host twice, input then parent, as an enabled click does.
    page_.page().paste(source);
    EXPECT_FLOAT_EQ(in.bounce, 0.3f);
    EXPECT_EQ(in.limit.value, "HI");
    EXPECT_EQ(w<QLineEdit>("limit_str")->text(), QStringLiteral("HI"));
    EXPECT_EQ(root_->prog.get_prog_id(cnumber::parse("DI1.1"), false).id, "Target");
    ASSERT_EQ(page_.host().calls().size(), 2u);
    EXPECT_EQ(page_.host().calls()[0].u, &in);
    EXPECT_EQ(page_.host().calls()[1].u, in.parent());
}

} // namespace
