// The analog channel pages in the real main window: the window shows them for their classes,
// a validation message focuses its field, Copy and Paste keep the target's identifier, a
// configuration edited only through the pages survives its file, and visiting every page of
// the most complete configuration changes nothing.
#include "gui/pages/channels/ai_editor.h"
#include "gui/pages/channels/ao_editor.h"
#include "gui/pages/editor_pages.h"

#include "common/s11n_xml.h"
#include "gui/dialogs/aout_formula_dlg.h"
#include "gui/dialogs/formula_code_editor.h"
#include "gui/framework/change_id_dlg.h"
#include "gui/framework/user_input.h"
#include "gui/models/proxy_model.h"
#include "gui/shell/editor_registry.h"
#include "gui/shell/validator_editor.h"
#include "channel_window_support.h"
#include "support/full_config.h"
#include "support/gui_scripted_prompt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeView>

#include <memory>
#include <string>

namespace {

using test::channel_pages_window;
using test::file_bytes;

// Selecting a channel must both bring forward the page registered for its class and load that
// channel into it, so each half checks a field the test set beforehand on the object.
TEST_F(channel_pages_window, shows_the_pages_for_their_classes)
{
    analog_input& in = test::ai(root(), "AI2.3");
    in.scale = {-20.0f, 180.0f};
    analog_output& out = test::ao(root(), "AO4.5");
    out.formula.text = "AI2.3 / 2";
    // The configuration was changed directly, not through the window, so the models are rebuilt
    // before select looks the channels up through the project proxy.
    w().rebuild_models();

    select(in);
    EXPECT_NE(dynamic_cast<ai_editor*>(w().current_page()), nullptr);
    EXPECT_EQ(w().current_page(), w().page_for(typeid(analog_input)));
    // The low scale of -20.0f is shown as "-20", with no fraction digits.
    EXPECT_EQ(field<QLineEdit>("scale_low")->text(), QStringLiteral("-20"));
    EXPECT_EQ(w().editor_stack()->currentWidget()->objectName(), QStringLiteral("ai_editor"));

    select(out);
    EXPECT_NE(dynamic_cast<ao_editor*>(w().current_page()), nullptr);
    EXPECT_EQ(field<QTextEdit>("formula")->toPlainText(), QStringLiteral("AI2.3 / 2"));
    EXPECT_EQ(w().editor_stack()->currentWidget()->objectName(), QStringLiteral("ao_editor"));
}

TEST_F(channel_pages_window, a_validation_message_focuses_its_field)
{
    analog_input& in = test::ai(root(), "AI1.4");
    in.enabled = true;
    in.type = analog_input_kind(analog_input_definition::cur);
    // A current input whose low scale (50) lies above its high one (10) is expected to draw a
    // message about field 0 of this object.
    in.scale = {50.0f, 10.0f};
    w().rebuild_models();
    // click_message returns false when the validator has no such message, and then nothing below
    // would mean anything, hence ASSERT.
    ASSERT_TRUE(click_message(in, 0)) << "no message about the scale";
    EXPECT_EQ(w().current_page()->widget(), w().page_for(typeid(analog_input))->widget());
    // Following the message must also put the keyboard focus on the scale's low bound, not just
    // show the page.
    EXPECT_EQ(QApplication::focusWidget(), field("scale_low"));
}

TEST_F(channel_pages_window, copy_and_paste_keep_the_targets_identifier)
{
    // Both inputs are enabled and named so that the paste target has an identifier of its own to
    // keep.
    for (const char* ref : {"AI1.1", "AI1.2"})
        test::ai(root(), ref).enabled = true;
    root().prog.set_prog_id(cnumber::parse("AI1.1"), "Source");
    root().prog.set_prog_id(cnumber::parse("AI1.2"), "Target");
    w().rebuild_models();

    select(test::ai(root(), "AI1.1"));
    // The value set on the source page is what the copy carries: after the paste the target holds
    // 17 both in the object and on its page.
    field<QSpinBox>("m")->setValue(17);
    w().copy();
    select(test::ai(root(), "AI1.2"));
    w().paste();
    EXPECT_EQ(test::ai(root(), "AI1.2").m, 17);
    EXPECT_EQ(field<QSpinBox>("m")->value(), 17);
    // Paste takes the settings but not the identifier, so each channel keeps the one it had.
    EXPECT_EQ(root().prog.get_prog_id(cnumber::parse("AI1.2"), false).id, "Target");
    EXPECT_EQ(root().prog.get_prog_id(cnumber::parse("AI1.1"), false).id, "Source");

    select(test::ao(root(), "AO1.1"));
    // These changes are made on the object after it was selected, so show_current_editor reloads
    // the page before the copy.
    root().prog.set_prog_id(cnumber::parse("AO1.1"), "Out_a");
    test::ao(root(), "AO1.1").formula.text = "AI1.1 * 3";
    w().show_current_editor();
    w().copy();
    select(test::ao(root(), "AO2.2"));
    w().paste();
    EXPECT_EQ(test::ao(root(), "AO2.2").formula.text, "AI1.1 * 3");
    // AO2.2 had no identifier, and the paste must not give it "Out_a", so it stays empty.
    EXPECT_EQ(root().prog.get_prog_id(cnumber::parse("AO2.2"), false).id, "");
}

TEST_F(channel_pages_window, edits_made_on_the_pages_survive_the_file)
{
    // A module of type 664 is made to serve AO2, the group of the output edited below.
    test::serve(root(), 664, "AO2");
    w().rebuild_models();
    // While installed, the runner takes the place of running any dialog: here it fills in the
    // identifier dialog, confirms it and returns its result.
    install_dialog_runner([](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("id"))->setText(QStringLiteral("Boiler_t"));
        dynamic_cast<change_id_dlg&>(d).on_ok();
        return d.result();
    });

    select(test::ai(root(), "AI3.2"));
    QTest::keyClick(field("enabled"), Qt::Key_Space);
    field<QLineEdit>("scale_hi")->setText(QStringLiteral("450.5"));
    field<QSpinBox>("m")->setValue(-4);
    // The click opens the identifier dialog, which the runner answers with "Boiler_t".
    QTest::mouseClick(field("prog_id"), Qt::LeftButton);
    field<QCheckBox>("limit_h")->click();

    select(test::ao(root(), "AO2.6"));
    QTest::keyClick(field("enabled"), Qt::Key_Space);
    auto* type = field<QComboBox>("out_type");
    type->setCurrentIndex(type->findData(aout_out_type_definition::volt));
    // setCurrentIndex alone does not emit activated, so it is emitted by hand, as the user's pick
    // would.
    emit type->activated(type->currentIndex());
    auto* calibr = field<QComboBox>("calibr");
    calibr->setCurrentIndex(calibr->findData(aout_volt_calibr_definition::v0_5));
    field<QLineEdit>("init_value")->setText(QStringLiteral("2.5"));
    // Moving to the channel list before saving leaves the output page, so the last edits typed on
    // it are in the configuration when it is written.
    select(root().chans);

    // file() creates the file, so save_config writes to it without asking for a name.
    const QString path = file("edited.zlt7");
    ASSERT_TRUE(w().save_config(path));
    // Reopening replaces the configuration, so every check below reads only what the file kept,
    // and the project must count as unchanged.
    ASSERT_TRUE(w().open_file(path));
    const analog_input& in = test::ai(root(), "AI3.2");
    EXPECT_TRUE(in.enabled);
    EXPECT_FLOAT_EQ(in.scale.high, 450.5f);
    EXPECT_EQ(in.m, -4);
    EXPECT_TRUE(in.limits[limit_definition::H].enabled);
    EXPECT_EQ(root().prog.get_prog_id(cnumber::parse("AI3.2"), false).id, "Boiler_t");
    const analog_output& out = test::ao(root(), "AO2.6");
    EXPECT_TRUE(out.enabled);
    EXPECT_EQ(out.out_type.value(), aout_out_type_definition::volt);
    EXPECT_EQ(out.volt_calibr.value(), aout_volt_calibr_definition::v0_5);
    EXPECT_FLOAT_EQ(out.init_value, 2.5f);
    EXPECT_FALSE(w().is_modified());
}

TEST_F(channel_pages_window, a_formula_typed_in_the_dialog_survives_the_file)
{
    select(test::ao(root(), "AO2.6"));
    QTest::keyClick(field("enabled"), Qt::Key_Space);
    install_dialog_runner([](QDialog& d) {
        auto& dlg = dynamic_cast<aout_formula_dlg&>(d);
        dlg.show();
        // The formula is typed into the dialog's editor key by key, and the OK button closes the
        // dialog with its result.
        QTest::keyClicks(dlg.editor(), QStringLiteral("AI1.1 * 4"));
        dlg.findChild<QPushButton*>(QStringLiteral("ok"))->click();
        return dlg.result();
    });
    field<QPushButton>("edit_formula")->click();
    // The runner is removed at once so that no later dialog is answered by it.
    install_dialog_runner(nullptr);
    // Accepting the dialog is enough to mark the project as changed.
    EXPECT_TRUE(w().is_modified());
    select(root().chans);

    const QString path = file("formula.zlt7");
    ASSERT_TRUE(w().save_config(path));
    ASSERT_TRUE(w().open_file(path));
    EXPECT_EQ(test::ao(root(), "AO2.6").formula.text, "AI1.1 * 4");
    select(test::ao(root(), "AO2.6"));
    EXPECT_EQ(field<QTextEdit>("formula")->toPlainText(), QStringLiteral("AI1.1 * 4"));
    EXPECT_FALSE(w().is_modified());
}

TEST_F(channel_pages_window, visiting_every_analog_page_of_the_full_configuration_changes_nothing)
{
    // open writes the full configuration to a file and opens it in a fresh window, so the project
    // starts unmodified.
    open(*test::make_full_config());
    const QString before = file("before.zlt7");
    ASSERT_TRUE(w().save_config(before));
    ASSERT_FALSE(w().is_modified());

    std::size_t visited = 0;
    // Both lists are walked through their common base class so that one loop serves inputs and
    // outputs.
    for (const channel_groups* list : {static_cast<const channel_groups*>(&root().chans.analog_inputs()),
                                       static_cast<const channel_groups*>(&root().chans.analog_outputs())})
        for (std::size_t g = 0; g < list->child_count(); ++g) {
            const unit& group = list->child(g);
            for (std::size_t i = 0; i < group.child_count(); ++i) {
                select(group.child(i));
                // typeid of the channel gives its dynamic class, so each channel must get the page
                // registered for its own class.
                ASSERT_TRUE(w().current_page() == w().page_for(typeid(group.child(i))));
                ++visited;
            }
        }
    // The count keeps the loops from passing with no channel visited.
    EXPECT_EQ(visited, 640u);
    select(root().chans);
    EXPECT_FALSE(w().is_modified());
    const QString after = file("after.zlt7");
    ASSERT_TRUE(w().save_config(after));
    // Equal bytes in both saves show that loading and leaving every page wrote nothing different
    // into the configuration.
    EXPECT_EQ(file_bytes(after), file_bytes(before));
}

} // namespace
