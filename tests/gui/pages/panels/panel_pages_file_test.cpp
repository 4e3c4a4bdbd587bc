// What the panel page and its dialogs leave in a project file: edits made only through them
// survive saving and loading, and a look at every panel in the main window leaves the project
// unmodified and its file byte for byte the same.
#include "gui/framework/multi_line_edit.h"
#include "gui/models/proxy_model.h"
#include "gui/pages/panels/panel_chan_copy_dlg.h"
#include "gui/pages/panels/panel_editor.h"
#include "gui/shell/editor_registry.h"
#include "gui/shell/main_window.h"
#include "zelta7/channels/channel.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/image/program_impl.h"

#include "support/full_config.h"
#include "support/gui_host_window.h"
#include "support/gui_scripted_prompt.h"

#include "panel_pages_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeView>

#include <memory>
#include <string>
#include <typeindex>

namespace {

using panel_test::child;
using panel_test::set_panel;

// Adds nothing to its base; the fixture's SetUp clears the zcfg7 per-user settings before each
// test, so what dialogs stored in earlier tests cannot reach these.
class panel_pages_file : public panel_test::fixture {};

TEST_F(panel_pages_file, edits_through_the_page_and_its_dialogs_survive_the_project_file)
{
    zelta7 root;
    // set_panel puts a 1553 at 1.75 in slot 0 with its module at bus address 41 (41 + slot), and a
    // 1601 at 2.80 in slot 1 at address 42.
    panel& small = set_panel(root, 0, device_code::panel_1553, 1, 75);
    panel& big = set_panel(root, 1, device_code::panel_1601, 2, 80);
    small.rigs.enabled = true;
    test::host_window host;
    // The page has the host as its Qt parent, so the host deletes it; no other owner is needed.
    auto* page = new panel_editor(&host);
    host.show();

    // Showing small loads it into the page's widgets. The edits below change only widgets until
    // commit hands them to the panel.
    host.show_page(*page, small);
    child<QSpinBox>(*page, "address")->setValue(17);
    child<QLineEdit>(*page, "hostname")->setText(QStringLiteral("10.1.2.3"));
    child<QCheckBox>(*page, "buttonV_enabled")->click();
    child<QCheckBox>(*page, "buttonV_tumbler")->click();
    // The end of the test reads this line back from config.buttons[2].
    child<MultiLineEdit>(*page, "buttonV_text")->line(0)->setText(QStringLiteral("Stop"));
    {
        // The script plays the user of the modal dialog that the rigs button opens. It picks row 1
        // (user 2), enables it, names it, gives it a password, picks auto-logon entry 2 and
        // presses Set all before OK.
        panel_test::dialog_script script([](QDialog& d) {
            d.findChild<QListWidget*>(QStringLiteral("users"))->setCurrentRow(1);
            d.findChild<QGroupBox*>(QStringLiteral("groupBox"))->setChecked(true);
            d.findChild<QLineEdit*>(QStringLiteral("caption"))->setText(QStringLiteral("Master"));
            d.findChild<QLineEdit*>(QStringLiteral("pass"))->setText(QStringLiteral("4321"));
            d.findChild<QComboBox*>(QStringLiteral("auto_logon"))->setCurrentIndex(2);
            // Set all gives user 2 the highest level of each shown area, which is why the loaded
            // lims level is 2.
            d.findChild<QPushButton*>(QStringLiteral("set_all"))->click();
            d.findChild<QPushButton*>(QStringLiteral("ok"))->click();
            return d.result();
        });
        // The closing block ends the script's life, so the script covers only the dialog this
        // click opens.
        child<QPushButton>(*page, "rigs")->click();
    }
    // The commit must succeed while small is still on the page; the next show_page puts another
    // panel there.
    ASSERT_TRUE(host.commit());

    host.show_page(*page, big);
    // Index 2 becomes light_delay 2, and con_type index 1 becomes z650, as the checks after
    // loading expect.
    child<QComboBox>(*page, "light_delay_big")->setCurrentIndex(2);
    child<QComboBox>(*page, "big_schema")->setCurrentIndex(1);
    child<QLineEdit>(*page, "hostname_650")->setText(QStringLiteral("192.168.7.8"));
    child<QComboBox>(*page, "con_type")->setCurrentIndex(1);
    ASSERT_TRUE(host.commit());

    // The copy dialog has no parent and works on root directly, not through the host.
    panel_chan_copy_dlg copy(nullptr, &root);
    // Only item 0 of channel 40.3 gets a caption. Copying to panel 2 (rpanels index 1) with ai
    // ticked must carry it to item 1.
    root.chans.find_channel(cnumber(40, 3))->psettings.items[0].set_caption("Flow");
    child<QComboBox>(copy, "rpanels")->setCurrentIndex(1);
    child<QCheckBox>(copy, "ai")->click();
    child<QPushButton>(copy, "copy")->click();
    EXPECT_EQ(root.chans.find_channel(cnumber(40, 3))->psettings.items[1].caption, "Flow");

    // Round trip: save root to text, load the text into a fresh project, and compare it with root
    // both as objects and as saved again.
    const std::string text = test::project_text(root);
    zelta7 loaded;
    test::load_project_text(loaded, text);
    EXPECT_TRUE(loaded == root);
    EXPECT_TRUE(test::same_project_text(test::project_text(loaded), text));
    const panel& back = loaded.panels[0];
    EXPECT_EQ(back.config.addr, 17u);
    EXPECT_EQ(back.config.buttons[2].text, "Stop");
    EXPECT_EQ(back.rigs.at(1).caption(), "Master");
    EXPECT_EQ(back.rigs.auto_logon_user, 2u);
    EXPECT_EQ(back.rigs.at(1).lims.value(), 2u);
    EXPECT_EQ(loaded.panels[1].config.light_delay, 2u);
    EXPECT_EQ(loaded.panels[1].config.con_type.value(), connection_type_definition::z650);
}

TEST_F(panel_pages_file, a_look_at_every_panel_leaves_the_project_and_its_file_as_they_were)
{
    // The registry is a global list; its size is kept so the row added next can be cut off again
    // at the end.
    const std::size_t rows_before = editor_registry().size();
    // Registers a panel_editor factory for type panel, so the main window has a page to show for
    // each panel row.
    editor_registry().push_back({ [](QWidget* parent) { return new panel_editor(parent); }, { std::type_index(typeid(panel)) } });
    const QString path = QString::fromStdString((base_ / "panels.zlt7").string());
    test::save_full_config(base_ / "panels.zlt7");
    test::scripted_prompt prompt;
    {
        main_window window;
        window.show();
        ASSERT_TRUE(window.open_file(path));
        // Saving once before reading the baseline compares the later save with the window's own
        // output, not with the file save_full_config wrote.
        ASSERT_TRUE(window.save_config(path));
        QFile first(path);
        ASSERT_TRUE(first.open(QIODevice::ReadOnly));
        const QByteArray before = first.readAll();
        first.close();

        int shown = 0;
        // All eight slots are tried, but slots without a row in the proxy are skipped; shown must
        // come to 7.
        for (std::size_t i = 0; i < 8; ++i) {
            const QModelIndex row = window.project_proxy()->index_of(&window.root()->panels[i]);
            if (!row.isValid())
                continue;
            window.project_tree()->setCurrentIndex(row);
            EXPECT_EQ(window.current_page(), window.page_for(typeid(panel)));
            ++shown;
        }
        EXPECT_EQ(shown, 7);
        // Selecting tables takes the last panel off its page before is_modified is checked.
        window.project_tree()->setCurrentIndex(window.project_proxy()->index_of(&window.root()->tables));
        EXPECT_FALSE(window.is_modified());
        ASSERT_TRUE(window.save_config(path));
        QFile second(path);
        ASSERT_TRUE(second.open(QIODevice::ReadOnly));
        EXPECT_TRUE(second.readAll() == before);
    }
    // Puts the global registry and packed_blocks back once the window is gone, so later tests
    // start as this one did.
    editor_registry().resize(rows_before);
    packed_blocks().clear();
}

} // namespace
