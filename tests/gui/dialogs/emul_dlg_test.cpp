// The emulator settings dialog: its form, the settings it keeps per user, "Run" enabling, the
// panel selector and what it hands to the emulator start.
#include "gui/dialogs/emul_dlg.h"

#include "support/gui_scripted_prompt.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <map>
#include <memory>
#include <string>

namespace {

class emul_dlg_test : public ::testing::Test {
protected:
    // Each test builds its own root and hands the dialog a raw pointer to it. Its panels fill the
    // panel list.
    std::unique_ptr<zelta7> root = std::make_unique<zelta7>();

    // The fixture clears the whole settings group before and after every test. An empty key passed
    // to remove() drops every key in the current group, so no test sees values another one stored.
    void SetUp() override { emul_settings().remove(QString()); }
    void TearDown() override { emul_settings().remove(QString()); }

    // The dialog's settings group as the program stores it.
    static std::unique_ptr<QSettings> emul_settings_ptr()
    {
        // The settings object is opened with only an organisation name and an empty application
        // name. It then enters the dialog's group, so every read and write below uses the same
        // keys the dialog uses.
        auto s = std::make_unique<QSettings>(QStringLiteral("zcfg7"), QString());
        s->beginGroup(QStringLiteral("EmulSettings"));
        return s;
    }
    // group_scope owns one QSettings object, so its writes are flushed when it is destroyed. A
    // one-line emul_settings().set(...) is therefore stored by the end of that statement, before
    // the next dialog reads it.
    struct group_scope {
        std::unique_ptr<QSettings> s = emul_settings_ptr();
        void remove(const QString& key) { s->remove(key); }
        void set(const char* key, const QVariant& v) { s->setValue(QLatin1String(key), v); }
    };
    static group_scope emul_settings() { return group_scope(); }

    // This reads every key in the group back as text, so an int comes back as "3" and a bool as
    // "true". The std::map sorts the keys, so comparing against an expected map does not depend on
    // the order in which the keys were written.
    static std::map<std::string, std::string> emul_stored()
    {
        std::map<std::string, std::string> out;
        auto s = emul_settings_ptr();
        for (const QString& key : s->childKeys())
            out[key.toStdString()] = s->value(key).toString().toStdString();
        return out;
    }

    // findChild looks the widget up by object name. On a miss, the test failure names the widget
    // that was looked for.
    template <class W>
    static W* emul_child(emul_dlg& dlg, const char* name)
    {
        W* w = dlg.findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Each accessor looks its widget up again on every call. The "Don't show" box goes by the
    // object name "show".
    static QLineEdit* path(emul_dlg& d) { return emul_child<QLineEdit>(d, "path"); }
    static QLineEdit* settings(emul_dlg& d) { return emul_child<QLineEdit>(d, "settings"); }
    static QComboBox* panels(emul_dlg& d) { return emul_child<QComboBox>(d, "panels"); }
    static QCheckBox* stop(emul_dlg& d) { return emul_child<QCheckBox>(d, "init_stop"); }
    static QCheckBox* dont_show(emul_dlg& d) { return emul_child<QCheckBox>(d, "show"); }
    static QPushButton* run(emul_dlg& d) { return emul_child<QPushButton>(d, "run"); }
    static QPushButton* cancel(emul_dlg& d) { return emul_child<QPushButton>(d, "cancel"); }
};

TEST_F(emul_dlg_test, form_names_texts_and_window)
{
    emul_dlg dlg(nullptr, root.get());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Emulator settings"));
    EXPECT_EQ(dlg.size(), QSize(496, 179));
    EXPECT_TRUE(dlg.isModal());
    EXPECT_FALSE(dlg.isSizeGripEnabled());
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowTitleHint);
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowContextHelpButtonHint);

    const std::pair<const char*, const char*> labels[] = {
        {"path_label", "&Path"}, {"sett_label", "&Settings"}, {"label", "Panels"}};
    for (const auto& [name, text] : labels)
        EXPECT_EQ(emul_child<QLabel>(dlg, name)->text(), QString::fromUtf8(text)) << name;
    EXPECT_EQ(emul_child<QLabel>(dlg, "path_label")->buddy(), path(dlg));
    EXPECT_EQ(emul_child<QLabel>(dlg, "sett_label")->buddy(), settings(dlg));
    EXPECT_EQ(emul_child<QPushButton>(dlg, "browse_path")->text(), QStringLiteral("..."));
    EXPECT_EQ(emul_child<QPushButton>(dlg, "browse_sett")->text(), QStringLiteral("..."));
    EXPECT_EQ(stop(dlg)->text(), QStringLiteral("Stop"));
    EXPECT_EQ(dont_show(dlg)->text(), QStringLiteral("Don't show"));
    EXPECT_FALSE(dont_show(dlg)->isVisibleTo(&dlg));
    EXPECT_EQ(run(dlg)->text(), QStringLiteral("Run"));
    EXPECT_EQ(cancel(dlg)->text(), QStringLiteral("Cancel"));
    // "Run" takes the focus when it can: once an emulator was chosen.
    emul_settings().set("emulfolder", QStringLiteral("/opt/emu/zsim"));
    emul_dlg again(nullptr, root.get());
    EXPECT_EQ(again.focusWidget(), run(again));
}

// The first entry is always "None", followed by one entry per root panel in child order. The
// default root has eight panels, which gives nine items.
TEST_F(emul_dlg_test, panel_list_is_none_then_the_panels_in_list_order)
{
    emul_dlg dlg(nullptr, root.get());
    QStringList items;
    for (int i = 0; i < panels(dlg)->count(); ++i)
        items << panels(dlg)->itemText(i);
    QStringList expected {QStringLiteral("None")};
    for (std::size_t i = 0; i < root->panels.child_count(); ++i)
        expected << QString::fromStdString(root->panels[i].display_name());
    EXPECT_EQ(items, expected);
    EXPECT_EQ(items.size(), 9);
    EXPECT_EQ(items.at(1), QStringLiteral("Panel 1"));
    EXPECT_EQ(items.at(8), QStringLiteral("Panel 8"));

    // With no root, only "None" is listed, and panel_index() reports 0.
    emul_dlg without_root(nullptr, nullptr);
    EXPECT_EQ(panels(without_root)->count(), 1);
    EXPECT_EQ(without_root.panel_index(), 0);
}

// SetUp has emptied the group, so this shows what a first opening looks like. Opening and showing
// the defaults writes no keys.
TEST_F(emul_dlg_test, first_opening_shows_the_defaults_with_run_disabled)
{
    emul_dlg dlg(nullptr, root.get());
    EXPECT_TRUE(path(dlg)->text().isEmpty());
    EXPECT_TRUE(settings(dlg)->text().isEmpty());
    EXPECT_EQ(panels(dlg)->currentIndex(), 0);
    EXPECT_FALSE(stop(dlg)->isChecked());
    EXPECT_FALSE(run(dlg)->isEnabled());
    EXPECT_TRUE(emul_stored().empty());
}

TEST_F(emul_dlg_test, run_saves_the_four_settings_and_the_next_opening_shows_them)
{
    {
        emul_dlg dlg(nullptr, root.get());
        path(dlg)->setText(QStringLiteral("/opt/emu/zsim"));
        settings(dlg)->setText(QStringLiteral("emul.ini"));
        panels(dlg)->setCurrentIndex(3);
        stop(dlg)->setChecked(true);
        // Clicking "Run" both accepts the dialog and writes the four keys. The getters and
        // chosen() then report what was in the form.
        QTest::mouseClick(run(dlg), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.path(), QStringLiteral("/opt/emu/zsim"));
        EXPECT_EQ(dlg.settings_path(), QStringLiteral("emul.ini"));
        EXPECT_EQ(dlg.panel_index(), 3);
        EXPECT_TRUE(dlg.init_stop());
        const emulator_settings chosen = dlg.chosen();
        EXPECT_EQ(chosen.emulfolder, "/opt/emu/zsim");
        EXPECT_EQ(chosen.settfolder, "emul.ini");
        EXPECT_EQ(chosen.pan, 3);
        EXPECT_TRUE(chosen.init_stop);
    }
    // The panel index is stored as "3" and the checkbox as "true" (see emul_stored).
    const std::map<std::string, std::string> expected {
        {"emulfolder", "/opt/emu/zsim"}, {"settfolder", "emul.ini"}, {"pan", "3"}, {"init_stop", "true"}};
    EXPECT_EQ(emul_stored(), expected);
    // The emulator start reads what the dialog wrote.
    const emulator_settings loaded = emulator_settings::load();
    EXPECT_EQ(loaded.emulfolder, "/opt/emu/zsim");
    EXPECT_EQ(loaded.pan, 3);

    emul_dlg again(nullptr, root.get());
    EXPECT_EQ(path(again)->text(), QStringLiteral("/opt/emu/zsim"));
    EXPECT_EQ(settings(again)->text(), QStringLiteral("emul.ini"));
    EXPECT_EQ(panels(again)->currentIndex(), 3);
    EXPECT_TRUE(stop(again)->isChecked());
    // "Run" is enabled here only because the loaded path is not empty.
    EXPECT_TRUE(run(again)->isEnabled());
}

TEST_F(emul_dlg_test, cancel_rejects_and_saves_nothing)
{
    {
        auto s = emul_settings();
        s.set("emulfolder", QStringLiteral("/usr/bin/emu"));
        s.set("pan", 2);
    }
    emul_dlg dlg(nullptr, root.get());
    EXPECT_EQ(path(dlg)->text(), QStringLiteral("/usr/bin/emu"));
    EXPECT_EQ(panels(dlg)->currentIndex(), 2);
    path(dlg)->setText(QStringLiteral("/elsewhere/emu"));
    panels(dlg)->setCurrentIndex(5);
    stop(dlg)->setChecked(true);
    QTest::mouseClick(cancel(dlg), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    // The edits made before Cancel leave no trace: no key is changed and no init_stop key is
    // added.
    const std::map<std::string, std::string> expected {{"emulfolder", "/usr/bin/emu"}, {"pan", "2"}};
    EXPECT_EQ(emul_stored(), expected);
}

TEST_F(emul_dlg_test, a_stored_panel_index_outside_the_list_selects_none)
{
    // With nine items the valid indexes are 0 to 8. The values 9 and 42 lie above that range and
    // -1 below it, and each one falls back to "None".
    for (const int pan : {9, 42, -1}) {
        SCOPED_TRACE(pan);
        emul_settings().set("pan", pan);
        emul_dlg dlg(nullptr, root.get());
        EXPECT_EQ(panels(dlg)->currentIndex(), 0);
        EXPECT_EQ(dlg.panel_index(), 0);
    }
}

TEST_F(emul_dlg_test, browsing_replaces_the_fields_and_run_follows_the_path)
{
    // The scripted prompt stands in for the file chooser. answer_file() queues the next answer,
    // and an empty string plays a cancelled choice.
    test::scripted_prompt prompt;
    emul_dlg dlg(nullptr, root.get());
    ASSERT_FALSE(run(dlg)->isEnabled());

    // A settings file alone does not make a start possible.
    prompt.answer_file(QStringLiteral("/home/u/emul.cfg"));
    QTest::mouseClick(emul_child<QPushButton>(dlg, "browse_sett"), Qt::LeftButton);
    EXPECT_EQ(settings(dlg)->text(), QStringLiteral("/home/u/emul.cfg"));
    EXPECT_FALSE(run(dlg)->isEnabled());

    prompt.answer_file(QStringLiteral("/opt/emu/zsim"));
    QTest::mouseClick(emul_child<QPushButton>(dlg, "browse_path"), Qt::LeftButton);
    EXPECT_EQ(path(dlg)->text(), QStringLiteral("/opt/emu/zsim"));
    EXPECT_TRUE(run(dlg)->isEnabled());

    // A cancelled choice keeps the field.
    prompt.answer_file(QString());
    QTest::mouseClick(emul_child<QPushButton>(dlg, "browse_path"), Qt::LeftButton);
    EXPECT_EQ(path(dlg)->text(), QStringLiteral("/opt/emu/zsim"));
    EXPECT_TRUE(run(dlg)->isEnabled());

    // Each browse opens exactly one chooser, with its title. The "Select emulator" chooser appears
    // twice because it was opened twice, once answered and once cancelled.
    const std::vector<std::string> asked {"open_file_name: Select settings file", "open_file_name: Select emulator",
                                          "open_file_name: Select emulator"};
    EXPECT_EQ(prompt.asked(), asked);

    // Emptied by hand, the path disables "Run" again; typed, it enables it.
    path(dlg)->clear();
    EXPECT_FALSE(run(dlg)->isEnabled());
    QTest::keyClicks(path(dlg), QStringLiteral("/x"));
    EXPECT_TRUE(run(dlg)->isEnabled());
}

TEST_F(emul_dlg_test, the_hidden_box_is_kept_between_openings_by_run_only)
{
    // The box starts in whatever state the dialog gives it. Flipping that state shows the kept
    // value is the user's choice, not a default.
    bool state = false;
    {
        emul_dlg dlg(nullptr, root.get());
        state = !dont_show(dlg)->isChecked();
        dont_show(dlg)->setChecked(state);
        path(dlg)->setText(QStringLiteral("/opt/emu/zsim"));
        // on_ok() and on_cancel() are called directly instead of clicking the buttons. After OK
        // the flipped state carries over; after Cancel the second flip is dropped.
        dlg.on_ok();
    }
    {
        emul_dlg dlg(nullptr, root.get());
        EXPECT_EQ(dont_show(dlg)->isChecked(), state);
        dont_show(dlg)->setChecked(!state);
        dlg.on_cancel();
    }
    emul_dlg dlg(nullptr, root.get());
    EXPECT_EQ(dont_show(dlg)->isChecked(), state);
    // It is never saved.
    EXPECT_EQ(emul_stored().count("show"), 0u);
}

} // namespace
