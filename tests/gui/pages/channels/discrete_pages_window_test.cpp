// The discrete channel pages, the channel tree and the group pages in the real main window:
// each page for each of its classes, rows that show their objects when activated, captions
// that reach the project tree while typed, Copy and Paste of groups by kind, a configuration
// edited only through the pages that survives its file, and visits that change nothing.
#include "gui/pages/channels/channels_editor.h"
#include "gui/pages/channels/channels_group_editor.h"
#include "gui/pages/channels/di_editor.h"
#include "gui/pages/channels/do_editor.h"

#include "gui/dialogs/dout_formula_dlg.h"
#include "gui/framework/tree_box.h"
#include "gui/shell/validator_editor.h"

#include "channel_window_support.h"
#include "support/full_config.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using test::channel_pages_window;
using test::file_bytes;

// Fixture on the real main window; root() is the window's configuration, and tests select objects
// and read fields of the page that the selection brings up.
class discrete_pages_window : public channel_pages_window {
protected:
    // Searches every QAction under the window for the text "&Paste"; when none matches, it records
    // a test failure and returns nullptr.
    QAction* paste_action()
    {
        for (QAction* a : w().findChildren<QAction*>())
            if (a->text() == QLatin1String("&Paste"))
                return a;
        ADD_FAILURE() << "no Paste action";
        return nullptr;
    }
    // The group is looked up by name and dereferenced unchecked, so the name must exist in root().
    channel_group& group(const char* name) { return *root().chans.find_group(std::string(name)); }
};

TEST_F(discrete_pages_window, shows_each_page_for_each_of_its_classes)
{
    // The three edits go into the configuration directly, and rebuild_models runs after them and
    // before any select.
    root().chans.find_group(std::string("DO3"))->caption = "Valves";
    test::dout(root(), "DO3.4").force_off = 12.5f;
    test::di(root(), "DI2.2").limit.value = "HIGH";
    w().rebuild_models();
    channels& chans = root().chans;
    // One row: an object and the object name of the editor page it must bring up.
    const struct {
        const unit* object;
        const char* page;
    } cases[] = {
        {&chans, "channels_editor"},
        {&chans.discrete_inputs(), "channels_editor"},
        {&chans.analog_inputs(), "channels_editor"},
        {&chans.discrete_outputs(), "channels_editor"},
        {&chans.analog_outputs(), "channels_editor"},
        {&group("DI1"), "channels_group_editor"},
        {&group("AI40"), "channels_group_editor"},
        {&group("DO3"), "channels_group_editor"},
        {&group("AO7"), "channels_group_editor"},
        {&test::di(root(), "DI2.2"), "di_editor"},
        {&test::dout(root(), "DO3.4"), "do_editor"},
    };
    // For each object both the page found by its dynamic type and the editor stack's current
    // widget must match: the root and the four lists use channels_editor, the groups
    // channels_group_editor, and the channels their own editors.
    for (const auto& c : cases) {
        select(*c.object);
        EXPECT_EQ(w().current_page(), w().page_for(typeid(*c.object))) << c.page;
        EXPECT_EQ(w().editor_stack()->currentWidget()->objectName(), QLatin1String(c.page)) << c.object->display_name();
    }
    // Selecting an edited object then shows the value set above in its field.
    select(group("DO3"));
    EXPECT_EQ(field<QLineEdit>("caption")->text(), QStringLiteral("Valves"));
    select(test::dout(root(), "DO3.4"));
    EXPECT_DOUBLE_EQ(field<QDoubleSpinBox>("force_off")->value(), 12.5);
    select(test::di(root(), "DI2.2"));
    EXPECT_EQ(field<QLineEdit>("limit_str")->text(), QStringLiteral("HIGH"));
}

TEST_F(discrete_pages_window, activated_rows_show_their_objects_and_captions_reach_the_tree)
{
    select(root().chans);
    auto* tree = dynamic_cast<channels_editor*>(w().current_page());
    ASSERT_NE(tree, nullptr);
    // Activating row 2 of the channels tree must bind the page to the discrete outputs list.
    const QModelIndex outputs = tree->model()->index(2, 0);
    emit tree->activated(outputs);
    EXPECT_EQ(w().current_page()->bound(), &root().chans.discrete_outputs());

    select(group("DI4"));
    auto* table = field<QTableView>("chans");
    // Row 5 is zero-based, so activating it opens the sixth channel, DI4.6, on the input page.
    emit table->activated(table->model()->index(5, 0));
    EXPECT_EQ(w().current_page()->bound(), &test::di(root(), "DI4.6"));
    EXPECT_EQ(w().editor_stack()->currentWidget()->objectName(), QStringLiteral("di_editor"));

    select(group("DI4"));
    auto* caption = field<QLineEdit>("caption");
    // selectAll and then typing replaces the caption; the project tree row and the group's caption
    // change while the text is typed, with no select in between.
    caption->selectAll();
    QTest::keyClicks(caption, QStringLiteral("Dampers"));
    const QModelIndex row = w().project_proxy()->index_of(&group("DI4"));
    EXPECT_TRUE(row.data().toString().contains(QStringLiteral("Dampers"))) << row.data().toString().toStdString();
    EXPECT_EQ(group("DI4").caption, "Dampers");
}

TEST_F(discrete_pages_window, a_validation_message_focuses_the_outputs_field)
{
    // A supervised output without a break signal: "Break chan is invalid", field 2.
    test::serve(root(), 530, "DO1");
    // The output is in use and drives the physical output of module 530 with a formula, but its
    // break_chan is left empty.
    discrete_output& out = test::dout(root(), "DO1.2");
    out.enabled = true;
    out.use_phys = true;
    out.fml.set_str("AND(DI1.1)");
    out.break_chan = cnumber();
    w().rebuild_models();
    // The 2 is the field index in the message; copy_paste_and_fields lists break_chan as the
    // output page's field widget 2.
    ASSERT_TRUE(click_message(out, 2)) << "no message about the break signal";
    EXPECT_EQ(w().current_page(), w().page_for(typeid(discrete_output)));
    auto* box = field<TreeBox>("break_chan");
    QWidget* focused = QApplication::focusWidget();
    // Focus may land on a child of the TreeBox, so either the box or one of its descendants
    // counts.
    EXPECT_TRUE(focused == box || (focused && box->isAncestorOf(focused)));
}

TEST_F(discrete_pages_window, a_group_copy_pastes_onto_groups_of_its_kind)
{
    w().rebuild_models();
    // The caption and the fifth channel's bounce are set in the configuration before the group is
    // selected and copied.
    group("DI2").caption = "Copied";
    test::di(root(), "DI2.5").bounce = 0.6f;
    select(group("DI2"));
    w().copy();
    // DI1, DI2 itself and DI40 take the copied input group; an analog input group and an output
    // group do not.
    for (const char* name : {"DI1", "DI2", "DI40"}) {
        select(group(name));
        EXPECT_TRUE(paste_action()->isEnabled()) << name;
    }
    for (const char* name : {"AI1", "DO2"}) {
        select(group(name));
        EXPECT_FALSE(paste_action()->isEnabled()) << name;
    }
    select(group("DI7"));
    // Pasting onto DI7 carries the fifth channel's bounce into DI7.5 and the caption into the
    // group page that stays shown.
    w().paste();
    EXPECT_FLOAT_EQ(test::di(root(), "DI7.5").bounce, 0.6f);
    EXPECT_EQ(field<QLineEdit>("caption")->text(), QStringLiteral("Copied"));
    select(root().chans.discrete_inputs());
    EXPECT_FALSE(paste_action()->isEnabled()) << "the lists have no clipboard";
}

TEST_F(discrete_pages_window, copy_and_paste_of_channels_keep_the_targets_identifier)
{
    test::di(root(), "DI1.1").bounce = 0.7f;
    test::dout(root(), "DO1.1").mem_cell = 44;
    const struct {
        const char* source;
        const char* target;
        // The compared value is read as a double, so one lambda type serves both the float bounce
        // and the integer mem_cell.
        std::function<double(zelta7&, const char*)> field;
    } cases[] = {
        {"DI1.1", "DI5.9", [](zelta7& r, const char* ref) { return test::di(r, ref).bounce; }},
        {"DO1.1", "DO5.9", [](zelta7& r, const char* ref) { return test::dout(r, ref).mem_cell; }},
    };
    for (const auto& c : cases) {
        // The target gets an identifier first; the paste must leave it in place and show it in the
        // prog_id field.
        root().prog.set_prog_id(cnumber::parse(c.target), "Target");
        w().rebuild_models();
        select(*root().chans.find_channel(cnumber::parse(c.source)));
        w().copy();
        select(*root().chans.find_channel(cnumber::parse(c.target)));
        w().paste();
        EXPECT_DOUBLE_EQ(c.field(root(), c.target), c.field(root(), c.source)) << c.target;
        EXPECT_EQ(root().prog.get_prog_id(cnumber::parse(c.target), false).id, "Target") << c.target;
        EXPECT_EQ(field<QLineEdit>("prog_id")->text(), QStringLiteral("Target")) << c.target;
    }
}

TEST_F(discrete_pages_window, edits_made_on_the_pages_survive_the_file)
{
    // Letter Q and module 530 on DO2 are set before the models are rebuilt and the pages are
    // shown.
    root().cpu.ver.modpo = 'Q';
    test::serve(root(), 530, "DO2");
    w().rebuild_models();

    select(test::di(root(), "DI3.2"));
    // Space on a checkable group box toggles it, and these switches are written at once; sensor
    // index 0 is Namur, stored as break_ true.
    QTest::keyClick(field("enabled"), Qt::Key_Space);
    field<QComboBox>("sensor")->setCurrentIndex(0);
    QTest::keyClick(field("limit"), Qt::Key_Space);
    field<QLineEdit>("limit_str")->setText(QStringLiteral("Open"));
    field<QDoubleSpinBox>("bounce")->setValue(0.8);

    select(test::dout(root(), "DO2.4"));
    QTest::keyClick(field("enabled"), Qt::Key_Space);
    auto* type = field<QComboBox>("type");
    // setCurrentIndex does not emit activated, so the test emits it to run the page's type change
    // just as a user's choice would.
    type->setCurrentIndex(type->findData(out_type_definition::block));
    emit type->activated(type->currentIndex());
    field<QSpinBox>("pvmax")->setValue(80);
    field<QCheckBox>("use_phys")->click();

    select(group("DO2"));
    auto* caption = field<QLineEdit>("caption");
    caption->clear();
    QTest::keyClicks(caption, QStringLiteral("Heaters"));

    // Going back to the root page before saving leaves the edited pages, so the file is saved from
    // what they stored.
    select(root().chans);

    // The configuration is saved and reopened; the checks read the reloaded objects, and
    // is_modified must be false right after the open.
    const QString path = file("edited.zlt7");
    ASSERT_TRUE(w().save_config(path));
    ASSERT_TRUE(w().open_file(path));
    const discrete_input& in = test::di(root(), "DI3.2");
    EXPECT_TRUE(in.enabled);
    EXPECT_TRUE(in.break_);
    EXPECT_TRUE(in.limit.enabled);
    EXPECT_EQ(in.limit.value, "Open");
    EXPECT_FLOAT_EQ(in.bounce, 0.8f);
    const discrete_output& out = test::dout(root(), "DO2.4");
    EXPECT_TRUE(out.enabled);
    EXPECT_EQ(out.type.value(), out_type_definition::block);
    EXPECT_EQ(out.pvmax, 80u);
    EXPECT_TRUE(out.use_phys);
    EXPECT_EQ(group("DO2").caption, "Heaters");
    EXPECT_FALSE(w().is_modified());
}

TEST_F(discrete_pages_window, a_formula_made_in_the_dialog_survives_the_file)
{
    select(test::dout(root(), "DO2.4"));
    // The output is put in use before its formula dialog is opened.
    QTest::keyClick(field("enabled"), Qt::Key_Space);
    // Two arguments through the table's own editors: DI1.2 without a limit, AO1.1 with HH.
    install_dialog_runner([](QDialog& d) {
        auto& dlg = dynamic_cast<dout_formula_dlg&>(d);
        dlg.show();
        auto* table = dlg.findChild<QTableView*>(QStringLiteral("arguments"));
        // Two triggers add two empty argument rows.
        dlg.add_action()->trigger();
        dlg.add_action()->trigger();
        // Column 1 holds the argument's signal; making the cell current opens its editor, a
        // TreeBox inside the viewport.
        table->setCurrentIndex(table->model()->index(0, 1));
        auto* box = table->viewport()->findChild<TreeBox*>();
        treebox_set_signal(*box, cnumber::parse("DI1.2"));
        emit box->activated();
        table->setCurrentIndex(table->model()->index(1, 1));
        // Deferred deletions are flushed so the previous cell's editor is gone before findChild
        // looks for the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        box = table->viewport()->findChild<TreeBox*>();
        treebox_set_signal(*box, cnumber::parse("AO1.1"));
        emit box->activated();
        table->setCurrentIndex(table->model()->index(1, 2));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* limit = table->viewport()->findChild<QComboBox*>();
        // Column 2 holds the limit; HH is found by its item data for the second row.
        const int hh = limit->findData(static_cast<int>(limit_definition::HH));
        limit->setCurrentIndex(hh);
        emit limit->activated(hh);
        // The discrete input keeps the added argument's LL until "none" is chosen.
        table->setCurrentIndex(table->model()->index(0, 2));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        limit = table->viewport()->findChild<QComboBox*>();
        limit->setCurrentIndex(0);
        emit limit->activated(0);
        table->setCurrentIndex(table->model()->index(0, 0));
        // The check in column 0 of the first row gives the ~ in front of DI1.2 in the expected
        // text.
        table->model()->setData(table->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        // Operation index 1 makes the formula an OR, as the expected text shows.
        dlg.findChild<QComboBox*>(QStringLiteral("operation"))->setCurrentIndex(1);
        dlg.findChild<QPushButton*>(QStringLiteral("ok"))->click();
        return dlg.result();
    });
    field<QPushButton>("formula_edit")->click();
    // Removing the runner keeps later dialogs from being scripted.
    install_dialog_runner(nullptr);
    EXPECT_EQ(field<QPlainTextEdit>("formula")->toPlainText(), QStringLiteral("OR(~DI1.2; AO1.1HH)"));
    select(root().chans);
    // Leaving the page stores the formula, which marks the configuration modified.
    EXPECT_TRUE(w().is_modified());

    const QString path = file("formula.zlt7");
    ASSERT_TRUE(w().save_config(path));
    ASSERT_TRUE(w().open_file(path));
    EXPECT_EQ(test::dout(root(), "DO2.4").fml.str(), "OR(~DI1.2; AO1.1HH)");
    EXPECT_FALSE(w().is_modified());
}

// Copy stores the page and leaves it shown: what it stored is the base of the next store, so
// an edit taken back after it is taken back in the channel too.
TEST_F(discrete_pages_window, an_edit_taken_back_after_a_copy_is_taken_back)
{
    w().rebuild_models();
    const struct {
        const char* ref;
        const char* spin;
        // Reads the channel's stored field as a double from the configuration, not from the page.
        std::function<double(zelta7&)> stored;
    } cases[] = {
        {"DI3.3", "bounce", [](zelta7& r) { return test::di(r, "DI3.3").bounce; }},
        {"DO3.3", "mem_cell", [](zelta7& r) { return test::dout(r, "DO3.3").mem_cell; }},
        {"AI3.3", "m", [](zelta7& r) { return test::ai(r, "AI3.3").m; }},
        {"AO3.3", "m", [](zelta7& r) { return test::ao(r, "AO3.3").m; }},
    };
    for (const auto& c : cases) {
        select(*root().chans.find_channel(cnumber::parse(c.ref)));
        // The spin box is read and set through the value property, so integer and double spin
        // boxes of all four kinds are handled alike.
        auto* spin = field<QAbstractSpinBox>(c.spin);
        const double shown = spin->property("value").toDouble();
        spin->setProperty("value", shown + 1);
        w().copy();
        // Copy has already stored the page, so the configuration holds the edited value.
        EXPECT_DOUBLE_EQ(c.stored(root()), shown + 1) << c.ref;
        spin->setProperty("value", shown);
        select(root().chans);
        // Taking the edit back and leaving the page stores the original value again.
        EXPECT_DOUBLE_EQ(c.stored(root()), shown) << c.ref;
    }
}

TEST_F(discrete_pages_window, visiting_every_discrete_and_group_page_of_the_full_configuration_changes_nothing)
{
    // The full configuration is opened and saved first, giving the byte image that every visit
    // must keep.
    open(*test::make_full_config());
    const QString before = file("before.zlt7");
    ASSERT_TRUE(w().save_config(before));
    ASSERT_FALSE(w().is_modified());

    channels& chans = root().chans;
    // The list holds the root, the four lists, every group of every list, and the channels of
    // discrete input and output groups only.
    std::vector<const unit*> objects {&chans};
    for (const channel_groups* list : {static_cast<const channel_groups*>(&chans.discrete_inputs()),
                                       static_cast<const channel_groups*>(&chans.analog_inputs()),
                                       static_cast<const channel_groups*>(&chans.discrete_outputs()),
                                       static_cast<const channel_groups*>(&chans.analog_outputs())}) {
        objects.push_back(list);
        for (std::size_t g = 0; g < list->child_count(); ++g) {
            const unit& group = list->child(g);
            objects.push_back(&group);
            if (list->channel_type() == channel_type_definition::di || list->channel_type() == channel_type_definition::do_)
                for (std::size_t i = 0; i < group.child_count(); ++i)
                    objects.push_back(&group.child(i));
        }
    }
    for (const unit* u : objects) {
        select(*u);
        // ASSERT stops at the first object whose page is wrong, naming it.
        ASSERT_EQ(w().current_page(), w().page_for(typeid(*u))) << u->display_name();
    }
    // The total must match the shape of the full configuration: 1 root, 4 lists, 160 groups and
    // 640 + 400 channels.
    EXPECT_EQ(objects.size(), 1u + 4u + 160u + 640u + 400u);
    select(chans);
    EXPECT_FALSE(w().is_modified());
    const QString after = file("after.zlt7");
    ASSERT_TRUE(w().save_config(after));
    // The two saves are compared byte for byte.
    EXPECT_EQ(file_bytes(after), file_bytes(before));
}

} // namespace
