// What the trend pages and the image library leave in a project file: edits made only through
// them survive saving and loading, and a look at every trend list, trend and trend screen of
// the most complete configuration in the main window leaves the project unmodified and its
// file byte for byte the same.
#include "gui/framework/multi_line_edit.h"
#include "gui/framework/tree_box.h"
#include "gui/models/proxy_model.h"
#include "gui/pages/panels/trend_editor.h"
#include "gui/pages/panels/trend_screen_editor.h"
#include "gui/pages/panels/trends_editor.h"
#include "gui/shell/editor_registry.h"
#include "gui/shell/main_window.h"
#include "gui/shell/prompt.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/image/program_impl.h"

#include "support/full_config.h"
#include "support/gui_host_window.h"
#include "support/gui_scripted_prompt.h"
#include "support/temp_dir.h"

#include "panel_pages_support.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <memory>
#include <string>
#include <typeindex>

namespace {

using panel_test::child;
using panel_test::set_panel;

// Two round trips through the project file. The first test drives the trend list, trend and trend
// screen pages and the image library dialog in a host window, committing each page. It then writes
// the configuration to text, loads that text into a fresh configuration and checks every edited
// field. The second test registers the three trend pages as editors and opens a saved full
// configuration in the main window. It selects every trend list, trend and trend screen in the
// project tree, then checks that nothing was asked, nothing is marked modified and a second save
// gives the same bytes.
class trend_pages_file : public panel_test::fixture {};

// setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so the
// signal is emitted by hand for pages that listen to it.
void choose(QComboBox* box, int item)
{
    box->setCurrentIndex(item);
    emit box->activated(item);
}

TEST_F(trend_pages_file, edits_through_the_pages_and_the_library_survive_the_project_file)
{
    zelta7 root;
    // Two panels of different types: the first takes the trend edits, the second the library
    // image.
    panel& small = set_panel(root, 0, device_code::panel_1553, 1, 75);
    panel& big = set_panel(root, 1, device_code::panel_1601, 2, 80);
    // The small panel gets one trend screen so the screen page has something to show.
    small.screens.trends().push_back(trend_screen());
    test::host_window host;
    host.resize(900, 800);
    // The host keeps only the page it shows: the others are the test's, each gone before the
    // configuration it showed.
    const std::unique_ptr<trends_editor> list_page = std::make_unique<trends_editor>(&host);
    const std::unique_ptr<trend_editor> trend_page = std::make_unique<trend_editor>(&host);
    const std::unique_ptr<trend_screen_editor> screen_page = std::make_unique<trend_screen_editor>(&host);
    host.show();

    // Item 1 of the count box gives 48 trends, as checked after loading; that count is what makes
    // trends[30] below exist.
    host.show_page(*list_page, small.trends);
    choose(child<QComboBox>(*list_page, "max_trends_count"), 1);
    ASSERT_TRUE(host.commit());

    host.show_page(*trend_page, small.trends[30]);
    child<QGroupBox>(*trend_page, "enabled")->setChecked(true);
    // setChecked does not emit clicked, so the page's click handler is reached only through this
    // emit.
    emit child<QGroupBox>(*trend_page, "enabled")->clicked(true);
    QLineEdit* first_line = child<MultiLineEdit>(*trend_page, "caption")->line(0);
    first_line->setFocus();
    // Selecting all first makes the typed text replace the line instead of joining it.
    first_line->selectAll();
    QTest::keyClicks(first_line, QStringLiteral("Steam"));
    // The channel is found by the text held under Qt::UserRole.
    child<TreeBox>(*trend_page, "channel")->select(QStringLiteral("AI2.3"), Qt::UserRole);
    child<QLineEdit>(*trend_page, "scale_low")->setText(QStringLiteral("-20"));
    child<QLineEdit>(*trend_page, "scale_hi")->setText(QStringLiteral("180.5"));
    choose(child<QComboBox>(*trend_page, "period"), trend_period_definition::p5s);
    choose(child<QComboBox>(*trend_page, "length"), 3);
    choose(child<QComboBox>(*trend_page, "store"), 1);
    choose(child<QComboBox>(*trend_page, "sample"), 3);
    ASSERT_TRUE(host.commit());

    trend_screen& screen = small.screens.trends().at(0);
    host.show_page(*screen_page, screen);
    auto* caption = child<QLineEdit>(*screen_page, "caption");
    caption->setFocus();
    caption->selectAll();
    QTest::keyClicks(caption, QStringLiteral("Boilers"));
    auto* scale = child<QSlider>(*screen_page, "vertical_scale");
    scale->setFocus();
    // The scale starts at 100 and moves one step of 10, so 90 is expected after loading.
    QTest::keyClick(scale, Qt::Key_Left);
    auto* table = child<QTableView>(*screen_page, "trends");
    const QModelIndex slot = table->model()->index(2, 0);
    table->setCurrentIndex(slot);
    table->edit(slot);
    // Item 31 names trend 31, which is trends[30] with its p5s period, so the screen's period is
    // raised to p5s as checked after loading.
    choose(qobject_cast<QComboBox*>(table->indexWidget(slot)), 31);
    ASSERT_TRUE(host.commit());

    {
        // The folder and the PNG in it are gone when this block ends, so the loaded image can only
        // come from the data the library took in.
        test::temp_dir folder;
        const QString picture = QString::fromStdString((folder.path() / "valve open.png").string());
        QImage image(64, 32, QImage::Format_RGB32);
        image.fill(qRgb(200, 30, 30));
        ASSERT_TRUE(image.save(picture, "PNG"));
        test::scripted_prompt prompt;
        prompt.real_library = true;
        // Run when the library dialog opens: the prompt answers the file question with the
        // picture, Add takes it in, and reject closes the dialog.
        panel_test::dialog_script script([&](QDialog& d) {
            prompt.answer_files({ picture });
            d.findChild<QPushButton*>(QStringLiteral("add"))->click();
            d.reject();
            return d.result();
        });
        // The library is opened for the second panel only, so its image list is the one checked
        // below.
        prompt::current().manage_library(nullptr, &big);
    }

    const std::string text = test::project_text(root);
    zelta7 loaded;
    test::load_project_text(loaded, text);
    EXPECT_TRUE(loaded == root);
    // Writing the loaded configuration again must give the same text as the first write.
    EXPECT_TRUE(test::same_project_text(test::project_text(loaded), text));
    const panel& back = loaded.panels[0];
    EXPECT_EQ(back.trends.get_count(), 48u);
    const trend& t = back.trends[30];
    EXPECT_TRUE(t.enabled);
    EXPECT_EQ(t.caption, "Steam");
    EXPECT_EQ(t.channel, cnumber::parse("AI2.3"));
    EXPECT_EQ(t.scale.low, -20.0f);
    EXPECT_EQ(t.scale.high, 180.5f);
    EXPECT_EQ(t.period.value(), trend_period_definition::p5s);
    EXPECT_EQ(t.length.value(), 3u);
    EXPECT_EQ(t.store.value(), 1u);
    EXPECT_EQ(t.sample.value(), 3u);
    const trend_screen& s = back.screens.trends().at(0);
    EXPECT_EQ(s.caption, "Boilers");
    EXPECT_EQ(s.vertical_scale, 90u);
    EXPECT_EQ(s.items[2].num, 31u);
    EXPECT_EQ(s.period.value(), trend_period_definition::p5s);
    const auto& library = loaded.panels[1].screens.mschs().images;
    ASSERT_EQ(library.size(), 1u);
    EXPECT_EQ(library[0].name, "valve open.png");
    EXPECT_EQ(library[0].x, 64u);
    EXPECT_EQ(library[0].y, 32u);
    // The pixels are compared with the in-memory image, not with the PNG, because the library
    // stores its own form of the image.
    EXPECT_EQ(library[0].data, big.screens.mschs().images[0].data);
}

TEST_F(trend_pages_file, a_look_at_every_trend_page_leaves_the_project_and_its_file_as_they_were)
{
    // The registry is global: its size is kept so the three rows added below can be removed at the
    // end.
    const std::size_t rows_before = editor_registry().size();
    editor_registry().push_back(
        { [](QWidget* parent) { return new trends_editor(parent); }, { std::type_index(typeid(trend_list)) } });
    editor_registry().push_back(
        { [](QWidget* parent) { return new trend_editor(parent); }, { std::type_index(typeid(trend)) } });
    editor_registry().push_back(
        { [](QWidget* parent) { return new trend_screen_editor(parent); }, { std::type_index(typeid(trend_screen)) } });
    const QString path = QString::fromStdString((base_ / "trends.zlt7").string());
    test::save_full_config(base_ / "trends.zlt7");
    // The scripted prompt records any question; the list must stay empty while pages are only
    // looked at.
    test::scripted_prompt prompt;
    {
        main_window window;
        window.show();
        ASSERT_TRUE(window.open_file(path));
        // The baseline is a save by the window itself, so the later byte comparison measures only
        // what the visits changed.
        ASSERT_TRUE(window.save_config(path));
        QFile first(path);
        ASSERT_TRUE(first.open(QIODevice::ReadOnly));
        const QByteArray before = first.readAll();
        first.close();

        const auto visit = [&window](const unit& u, const std::type_info& type) {
            const QModelIndex row = window.project_proxy()->index_of(&u);
            // A unit with no row in the proxy is not counted; otherwise it is selected and must
            // bring up the page registered for its type.
            if (!row.isValid())
                return 0;
            window.project_tree()->setCurrentIndex(row);
            EXPECT_EQ(window.current_page(), window.page_for(type)) << u.display_name();
            return 1;
        };
        int lists = 0, trends = 0, screens = 0;
        for (const panel& p : window.root()->panels) {
            lists += visit(p.trends, typeid(trend_list));
            for (std::size_t i = 0; i < p.trends.get_count(); ++i)
                trends += visit(p.trends[i], typeid(trend));
            for (const trend_screen& s : p.screens.trends())
                screens += visit(s, typeid(trend_screen));
        }
        // Lower bounds make sure the visits covered a real share of the configuration rather than
        // passing on an empty tree.
        EXPECT_GE(lists, 7);
        EXPECT_GE(trends, 100);
        EXPECT_GE(screens, 30);
        // Selecting a non-trend unit leaves the last trend page, so whatever it would store on
        // leaving is done before the checks.
        window.project_tree()->setCurrentIndex(window.project_proxy()->index_of(&window.root()->tables));
        EXPECT_FALSE(window.is_modified());
        EXPECT_TRUE(prompt.asked().empty());
        ASSERT_TRUE(window.save_config(path));
        QFile second(path);
        ASSERT_TRUE(second.open(QIODevice::ReadOnly));
        EXPECT_TRUE(second.readAll() == before);
    }
    // Removes the editors added here and empties packed_blocks() so later tests start without
    // them.
    editor_registry().resize(rows_before);
    packed_blocks().clear();
}

} // namespace
