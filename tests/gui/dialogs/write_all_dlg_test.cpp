/*
 * Tests write_all_dlg, the dialog that picks the processor and panel devices to read or write,
 * built from a mode (1 gives "Write", 0 gives "Read"), the zelta7 root and the list of present
 * panels. Each test makes a dialog over a fresh root, reaches its widgets by object name through
 * the helpers below and checks rows, texts, stored ticks, the order of checked_panels, the refusal
 * of a shared TCP host and the per-row parameter button. Row 0 is the processor, and row n stands
 * for root->panels[n-1]. Ticks persist in the "write_all_dlg" group of the "zcfg7" settings, which
 * SetUp clears so every test starts unticked.
 */
#include "gui/dialogs/write_all_dlg.h"

#include "gui/dialogs/exch_params_dlg.h"
#include "gui/framework/user_input.h"
#include "support/gui_scripted_prompt.h"
#include "support/temp_registry.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class write_all_dlg_test : public test::temp_registry {
protected:
    // A new root per test, because gtest builds a new fixture for each test; the dialogs get only
    // the raw pointer, so the root must outlive every dialog made in a test.
    std::unique_ptr<zelta7> root = std::make_unique<zelta7>();

    void SetUp() override
    {
        test::temp_registry::SetUp();
        // Removes the whole group so ticks saved by an earlier test cannot pre-tick boxes here; it
        // runs after the base SetUp so it acts on that setup's settings.
        QSettings(QStringLiteral("zcfg7"), QString()).remove(QStringLiteral("write_all_dlg"));
    }
    void TearDown() override
    {
        // The runners below capture test locals by reference, so the runner is dropped before
        // those locals are gone and before the registry is restored.
        install_dialog_runner(nullptr);
        test::temp_registry::TearDown();
    }

    // The present panels by their positions, in the order given.
    std::vector<panel*> present(std::initializer_list<int> positions)
    {
        // Positions index root->panels; a position p shows up as row p+1, so present({5, 1}) shows
        // rows 6 and 2. The pointers stay valid as long as root is not replaced.
        std::vector<panel*> out;
        for (int p : positions)
            out.push_back(&root->panels[static_cast<std::size_t>(p)]);
        return out;
    }

    template <class W>
    static W* child(write_all_dlg& dlg, const QString& name)
    {
        // On a missing widget the failure names the object and the test goes on with the null
        // result.
        W* w = dlg.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    static QCheckBox* box(write_all_dlg& dlg, int row)
    {
        // Row 0 uses the processor's names and any other row the suffixed ones, e.g. row 4 gives
        // "is_panel_4".
        return child<QCheckBox>(dlg, row == 0 ? QStringLiteral("is_proc") : QStringLiteral("is_panel_%1").arg(row));
    }
    static QLineEdit* params(write_all_dlg& dlg, int row)
    {
        return child<QLineEdit>(dlg, row == 0 ? QStringLiteral("proc_params") : QStringLiteral("panel_params_%1").arg(row));
    }
    static QPushButton* change(write_all_dlg& dlg, int row)
    {
        return child<QPushButton>(dlg, row == 0 ? QStringLiteral("change_proc_params")
                                                : QStringLiteral("change_panel_params_%1").arg(row));
    }
    static QPushButton* button(write_all_dlg& dlg, const char* name) { return child<QPushButton>(dlg, QLatin1String(name)); }

    // Every key in the group is read back as a bool; with nothing stored the map is empty, so at()
    // on a key throws.
    static std::map<std::string, bool> stored()
    {
        std::map<std::string, bool> out;
        QSettings s(QStringLiteral("zcfg7"), QString());
        s.beginGroup(QStringLiteral("write_all_dlg"));
        for (const QString& key : s.childKeys())
            out[key.toStdString()] = s.value(key).toBool();
        return out;
    }

    // The duplicate-host check needs both the flag and the host:
    // two_ticked_devices_on_one_host_are_refused clears the flag on one device to take it out of
    // the check.
    void use_tcp(module_unit& device, const std::string& host)
    {
        device.comm.use_tcp = true;
        device.comm.tcp_host = host;
    }
};

TEST_F(write_all_dlg_test, form_names_texts_and_titles)
{
    write_all_dlg dlg(nullptr, 1, root.get(), present({0}));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Write"));
    EXPECT_EQ(button(dlg, "ok")->text(), QStringLiteral("Write"));
    EXPECT_TRUE(button(dlg, "ok")->isDefault());
    EXPECT_EQ(button(dlg, "cancel")->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(box(dlg, 0)->text(), QStringLiteral("Processor"));
    // Fixed widths the layout relies on: 200 for the parameter lines, 430 for the restart box and
    // at most 25 for the "..." buttons below.
    EXPECT_EQ(params(dlg, 0)->minimumWidth(), 200);
    auto* restart = child<QCheckBox>(dlg, QStringLiteral("proc_restart"));
    EXPECT_EQ(restart->text(), QStringLiteral("&Soft restart after module write"));
    EXPECT_EQ(restart->minimumWidth(), 430);
    // Rows 0 to 8: the processor and eight panels; only panel rows have a "Panel n" caption.
    for (int row = 0; row < 9; ++row) {
        SCOPED_TRACE(row);
        if (row > 0) {
            EXPECT_EQ(box(dlg, row)->text(), QStringLiteral("Panel %1").arg(row));
        }
        EXPECT_TRUE(params(dlg, row)->isReadOnly());
        EXPECT_EQ(change(dlg, row)->text(), QStringLiteral("..."));
        EXPECT_EQ(change(dlg, row)->maximumWidth(), 25);
    }
    EXPECT_TRUE(dlg.isModal());
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(params(dlg, 0)->nextInFocusChain(), change(dlg, 0));
    EXPECT_EQ(button(dlg, "ok")->nextInFocusChain(), button(dlg, "cancel"));

    write_all_dlg read(nullptr, 0, root.get(), present({0}));
    EXPECT_EQ(read.windowTitle(), QStringLiteral("Read"));
    EXPECT_EQ(read.mode(), 0);
    EXPECT_EQ(button(read, "ok")->text(), QStringLiteral("Read"));
    // In read mode the restart box is hidden but still built, so soft_restart() keeps returning a
    // value (false) rather than none.
    EXPECT_FALSE(child<QCheckBox>(read, QStringLiteral("proc_restart"))->isVisibleTo(&read));
    EXPECT_TRUE(child<QCheckBox>(dlg, QStringLiteral("proc_restart"))->isVisibleTo(&dlg));
    // Hidden, never disabled: the choice is always there.
    ASSERT_TRUE(read.soft_restart().has_value());
    EXPECT_FALSE(*read.soft_restart());
}

TEST_F(write_all_dlg_test, rows_of_the_present_panels_only_all_lines_filled)
{
    root->panels[5].comm.tcp_host = "10.1.1.6";
    root->panels[5].comm.use_tcp = true;
    write_all_dlg dlg(nullptr, 1, root.get(), present({5, 1}));
    for (int row = 1; row < 9; ++row) {
        SCOPED_TRACE(row);
        // Positions 5 and 1 give rows 6 and 2; every other panel row is hidden.
        const bool shown = row == 2 || row == 6;
        EXPECT_EQ(box(dlg, row)->isVisibleTo(&dlg), shown);
        EXPECT_EQ(params(dlg, row)->isVisibleTo(&dlg), shown);
        EXPECT_EQ(change(dlg, row)->isVisibleTo(&dlg), shown);
        // The line of a hidden row is filled too: each row shows its device's description whether
        // or not the panel is present.
        EXPECT_EQ(params(dlg, row)->text(),
                  QString::fromStdString(root->panels[static_cast<std::size_t>(row - 1)].comm.description()));
    }
    EXPECT_TRUE(box(dlg, 0)->isVisibleTo(&dlg));
    EXPECT_EQ(params(dlg, 0)->text(), QString::fromStdString(root->cpu.comm.description()));

    // Without panels only the processor's row is left, and the dialog shrinks to it.
    write_all_dlg alone(nullptr, 1, root.get(), {});
    for (int row = 1; row < 9; ++row)
        EXPECT_FALSE(box(alone, row)->isVisibleTo(&alone));
    // With no panels the hidden rows give up their space, so the dialog is shorter than one with
    // two panels.
    EXPECT_LT(alone.height(), dlg.height());
}

TEST_F(write_all_dlg_test, chosen_devices_come_processor_first_then_in_the_callers_order)
{
    // Present order is 4, 0, 2; row 3 (panels[2]) stays unticked and is left out.
    write_all_dlg dlg(nullptr, 1, root.get(), present({4, 0, 2}));
    EXPECT_TRUE(dlg.checked_panels().empty());
    box(dlg, 1)->setChecked(true);
    box(dlg, 5)->setChecked(true);
    box(dlg, 0)->setChecked(true);
    // A ticked row that is not present is never returned.
    box(dlg, 8)->setChecked(true);
    // Ticked rows 1, 5, 0 and 8 give the processor first, then panels[4] and panels[0] in the
    // order they were passed to the dialog, not in the order they were ticked; row 8 (panels[7])
    // is not present.
    const std::vector<module_unit*> expected {&root->cpu, &root->panels[4], &root->panels[0]};
    EXPECT_EQ(dlg.checked_panels(), expected);

    QTest::mouseClick(button(dlg, "ok"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(write_all_dlg_test, ticks_come_back_after_ok_and_cancel_but_not_after_escape)
{
    {
        // The dialog is shown so the mouse clicks reach its widgets.
        write_all_dlg dlg(nullptr, 1, root.get(), present({0, 1}));
        dlg.show();
        QTest::mouseClick(box(dlg, 0), Qt::LeftButton);
        QTest::mouseClick(box(dlg, 2), Qt::LeftButton);
        QTest::mouseClick(button(dlg, "ok"), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    // Box 0 wrote both "proc" and "panel1", box 2 wrote "panel3"; all ten keys are written on OK,
    // unticked ones as false.
    const std::map<std::string, bool> after_ok {{"proc", true}, {"panel1", true}, {"panel2", false},
        {"panel3", true}, {"panel4", false}, {"panel5", false}, {"panel6", false}, {"panel7", false},
        {"panel8", false}, {"panel9", false}};
    EXPECT_EQ(stored(), after_ok);
    {
        write_all_dlg dlg(nullptr, 0, root.get(), present({0, 1}));
        // Box n is restored from key "panel" n+1: "panel1" ticks row 0 and "panel3" ticks row 2,
        // whatever the mode.
        EXPECT_TRUE(box(dlg, 0)->isChecked());
        EXPECT_FALSE(box(dlg, 1)->isChecked());
        EXPECT_TRUE(box(dlg, 2)->isChecked());
        dlg.show();
        QTest::mouseClick(box(dlg, 0), Qt::LeftButton);
        QTest::mouseClick(button(dlg, "cancel"), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    // Cancel also saves: unticking row 0 cleared "proc" and "panel1", and "panel3" is left as it
    // was.
    EXPECT_FALSE(stored().at("proc"));
    EXPECT_FALSE(stored().at("panel1"));
    EXPECT_TRUE(stored().at("panel3"));
    {
        write_all_dlg dlg(nullptr, 0, root.get(), present({0, 1}));
        EXPECT_FALSE(box(dlg, 0)->isChecked());
        dlg.show();
        QTest::mouseClick(box(dlg, 1), Qt::LeftButton);
        // Ticking row 1 and then pressing Escape stores nothing, so "panel2" is still false below.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_FALSE(dlg.isVisible());
    }
    EXPECT_FALSE(stored().at("panel2"));
}

TEST_F(write_all_dlg_test, the_nine_panel_keys_alone_decide_the_ticks)
{
    {
        // The scope closes the QSettings before the dialog reads the group.
        QSettings s(QStringLiteral("zcfg7"), QString());
        s.beginGroup(QStringLiteral("write_all_dlg"));
        s.setValue(QStringLiteral("proc"), true);
        s.setValue(QStringLiteral("panel3"), true);
        // A panel that is no longer present keeps its tick in the settings only.
        s.setValue(QStringLiteral("panel8"), true);
    }
    write_all_dlg dlg(nullptr, 1, root.get(), present({1}));
    // "proc" alone does not tick the processor row; row 0 follows "panel1", which is absent here.
    EXPECT_FALSE(box(dlg, 0)->isChecked());
    EXPECT_TRUE(box(dlg, 2)->isChecked());
    // Row 7 is ticked from "panel8" though panels[6] is not present; checked_panels still returns
    // only present rows.
    EXPECT_TRUE(box(dlg, 7)->isChecked());
    EXPECT_EQ(dlg.checked_panels(), std::vector<module_unit*> {&root->panels[1]});
}

TEST_F(write_all_dlg_test, two_ticked_devices_on_one_host_are_refused)
{
    test::scripted_prompt prompt;
    // The processor, panels[1] and panels[2] share one host, but panels[2] then stops using TCP.
    use_tcp(root->cpu, "10.0.0.5");
    use_tcp(root->panels[1], "10.0.0.5");
    use_tcp(root->panels[2], "10.0.0.5");
    root->panels[2].comm.use_tcp = false;
    write_all_dlg dlg(nullptr, 1, root.get(), present({1, 2, 3}));
    dlg.show();
    // Ticked rows 0, 2 and 3 are the processor, panels[1] and panels[2]; the processor and
    // panels[1] clash on the host.
    box(dlg, 0)->setChecked(true);
    box(dlg, 2)->setChecked(true);
    box(dlg, 3)->setChecked(true);
    QTest::mouseClick(button(dlg, "ok"), Qt::LeftButton);

    // One critical box with a single Close button and no parent, while the dialog stays open with
    // result 0.
    ASSERT_EQ(prompt.boxes().size(), 1u);
    const prompt_box& shown = prompt.boxes()[0];
    EXPECT_EQ(shown.icon, QMessageBox::Critical);
    EXPECT_EQ(shown.title, QStringLiteral("Save settings"));
    EXPECT_EQ(shown.text, QStringLiteral("IP dublication 10.0.0.5"));
    EXPECT_EQ(shown.buttons, QStringList {QStringLiteral("Close")});
    EXPECT_EQ(prompt.parents()[0], nullptr);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);
    // The ticks were saved before the refusal.
    EXPECT_TRUE(stored().at("panel3"));

    // The same host on an unticked device, or on one that does not use TCP, is no duplicate.
    box(dlg, 2)->setChecked(false);
    // With row 2 unticked the processor shares the host only with panels[2], which does not use
    // TCP, so OK accepts and no further box is shown.
    QTest::mouseClick(button(dlg, "ok"), Qt::LeftButton);
    EXPECT_EQ(prompt.boxes().size(), 1u);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(write_all_dlg_test, a_rows_button_edits_that_device_and_refills_the_lines)
{
    // Set before the dialog is built; the runner only checks that the edit dialog receives
    // panels[3]'s parameters.
    root->panels[3].ver.modpo = 'G';
    int runs = 0;
    // The runner takes the place of running the modal dialog: it switches to Ethernet, types an
    // address, presses OK and returns the dialog's result as the exec result.
    install_dialog_runner([&](QDialog& d) {
        ++runs;
        auto* dialog = qobject_cast<exch_params_dlg*>(&d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return 0;
        EXPECT_EQ(dialog->params(), root->panels[3].comm);
        dialog->findChild<QRadioButton*>(QStringLiteral("ethernet"))->setChecked(true);
        dialog->findChild<QLineEdit*>(QStringLiteral("ip_address"))->setText(QStringLiteral("10.2.2.4"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
        return dialog->result();
    });
    write_all_dlg dlg(nullptr, 1, root.get(), present({3}));
    dlg.show();
    const exch_params processor_before = root->cpu.comm;
    // Row 4 belongs to panels[3]; the accepted edit goes straight into the model and the row's
    // line is refilled from the new description, while the processor is untouched.
    QTest::mouseClick(change(dlg, 4), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(root->panels[3].comm.use_tcp);
    EXPECT_EQ(root->panels[3].comm.tcp_host, "10.2.2.4");
    EXPECT_EQ(params(dlg, 4)->text(), QString::fromStdString(root->panels[3].comm.description()));
    EXPECT_EQ(root->cpu.comm, processor_before);

    // Kept after the dialog is cancelled.
    QTest::mouseClick(button(dlg, "cancel"), Qt::LeftButton);
    // The change is not undone when the write dialog is cancelled.
    EXPECT_EQ(root->panels[3].comm.tcp_host, "10.2.2.4");

    // The processor's button opens the processor's parameters.
    bool ethernet_enabled = false;
    // This runner returns 0 without pressing OK, so the processor's parameters must come back
    // unchanged.
    install_dialog_runner([&](QDialog& d) {
        EXPECT_EQ(qobject_cast<exch_params_dlg*>(&d)->params(), root->cpu.comm);
        ethernet_enabled = d.findChild<QRadioButton*>(QStringLiteral("ethernet"))->isEnabled();
        return 0;
    });
    write_all_dlg again(nullptr, 1, root.get(), present({3}));
    again.show();
    QTest::mouseClick(change(again, 0), Qt::LeftButton);
    // The Ethernet choice is enabled for the processor's parameters.
    EXPECT_TRUE(ethernet_enabled);
    EXPECT_EQ(root->cpu.comm, processor_before);
}

} // namespace
