// The screen pages in the real main window: a visit of every screen list and every bar, info
// and state screen of the most complete configuration changes nothing; a configuration edited
// only through them survives its file; and after schemes are moved and removed on the
// screens page, the page of another scheme shows that very scheme.
#include "gui/pages/panels/bar_screen_editor.h"
#include "gui/pages/panels/info_screen_editor.h"
#include "gui/pages/panels/screens_editor.h"
#include "gui/pages/panels/state_screen_editor.h"

#include "common/s11n_xml.h"
#include "gui/framework/mime_data.h"
#include "gui/framework/user_input.h"
#include "gui/models/proxy_model.h"
#include "gui/pages/editor_pages.h"
#include "gui/shell/editor_registry.h"
#include "gui/shell/main_window.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/panels/panel_screens.h"

#include "support/full_config.h"
#include "support/gui_scripted_prompt.h"
#include "support/gui_test_page.h"

#include "panel_pages_support.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace {

using panel_test::child;
using panel_test::set_panel;

// Records the scheme each load shows, as the scheme page would read it.
class scheme_reader : public test::page<> {
public:
    using page::page;
    // The reference cast throws std::bad_cast for any unit that is not an msch_screen; the
    // registry row added in SetUp binds this page to msch_screen alone.
    void load(unit& u) override { shown.push_back(dynamic_cast<msch_screen&>(u).caption); }
    // One caption per load, in load order; the tests read back() to see what the latest selection
    // put on the page.
    std::vector<std::string> shown;
};

// Writes a configuration to screens.zlt7 under base_, opens it in a real main_window, and drives
// its project tree and editor pages as a user would.
class screen_pages_window : public panel_test::fixture {
protected:
    void SetUp() override
    {
        // The base fixture runs first, so base_ and its other state exist before the window is
        // built.
        panel_test::fixture::SetUp();
        proxy_model::active = false;
        proxy_model::assigned = false;
        // The registry size is taken before any rows are added, so TearDown can cut back exactly
        // the rows this fixture pushed.
        rows_before_ = editor_registry().size();
        register_editor_pages();
        // Pushed after the standard pages, so the page the third test looks up for msch_screen is
        // this reader.
        editor_registry().push_back({ [](QWidget* parent) { return new scheme_reader(parent); },
            { std::type_index(typeid(msch_screen)) } });
    }
    void TearDown() override
    {
        // The runner is cleared and the window destroyed before the registry rows go, so the
        // window never outlives the rows its pages were made from.
        install_dialog_runner(nullptr);
        window_.reset();
        editor_registry().resize(rows_before_);
        // Packed blocks are shared state, emptied here so the next test starts without them.
        packed_blocks().clear();
        panel_test::fixture::TearDown();
    }

    QString path() const { return QString::fromStdString((base_ / "screens.zlt7").string()); }
    // Serializes the configuration to XML, then lets a fresh window open that file, as a user
    // opening it would. ASSERT_TRUE in a void helper ends only the helper, not the calling test.
    void open(const zelta7& config)
    {
        s11n::storage tree;
        config.save(tree);
        s11n::xml::write_file(base_ / "screens.zlt7", tree);
        window_ = std::make_unique<main_window>();
        window_->resize(1280, 900);
        window_->show();
        ASSERT_TRUE(window_->open_file(path()));
    }
    main_window& w() { return *window_; }
    // Finds the unit's row through the proxy, makes it current in the tree, and checks that the
    // current page is now bound to that unit. A unit without a row fails with its display name.
    void select(const unit& u)
    {
        const QModelIndex row = w().project_proxy()->index_of(&u);
        ASSERT_TRUE(row.isValid()) << u.display_name();
        w().project_tree()->setCurrentIndex(row);
        ASSERT_EQ(w().current_page()->bound(), &u);
    }
    QByteArray file_bytes()
    {
        QFile f(path());
        // An unreadable file gives an empty array rather than an error.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    template <class W>
    W* field(const char* name)
    {
        // Looks up a named child widget in whatever editor the stack currently shows.
        return child<W>(*w().editor_stack()->currentWidget(), name);
    }
    // Throws std::bad_cast if the current page is not the screens page.
    screens_editor& screens_page() { return dynamic_cast<screens_editor&>(*w().current_page()); }

    test::scripted_prompt prompt_;
    std::size_t rows_before_ = 0;
    std::unique_ptr<main_window> window_;
};

} // namespace

TEST_F(screen_pages_window, a_visit_of_every_screen_page_changes_nothing)
{
    open(*test::make_full_config());
    // Saving right after opening gives the bytes the window itself writes, so the final comparison
    // measures only what the visits changed.
    ASSERT_TRUE(w().save_config(path()));
    const QByteArray before = file_bytes();
    int visited = 0;
    for (const panel& p : w().root()->panels) {
        // Panels without a row in the tree are skipped, since select() would fail on them.
        if (!w().project_proxy()->index_of(&p).isValid())
            continue;
        const panel_screens& s = p.screens;
        // Groups are visited only when the tree shows them.
        for (std::size_t g = 0; g < s.child_count(); ++g)
            if (w().project_proxy()->index_of(&s.child(g)).isValid())
                select(s.child(g));
        select(s);
        for (const bar_screen& b : s.bars())
            select(b);
        for (const info_screen& i : s.infos())
            select(i);
        for (const state_screen& st : s.states())
            select(st);
        ++visited;
    }
    // At least six panels must have been visited, so the loop cannot pass by doing nothing.
    EXPECT_GE(visited, 6);
    // Moving to the tables leaves the last screen page before the modified flag is read.
    select(w().root()->tables);
    EXPECT_FALSE(w().is_modified());
    ASSERT_TRUE(w().save_config(path()));
    // Byte equality: any field a page rewrote on a visit, even to an equal value in another form,
    // shows up here.
    EXPECT_TRUE(file_bytes() == before);
}

TEST_F(screen_pages_window, edits_made_only_through_the_screen_pages_survive_the_file)
{
    zelta7 config;
    panel& p = set_panel(config, 0, device_code::panel_1601, 2, 80);
    p.screens.mschs().resize(1);
    // add_element returns the new element, so the chained assignment marks it as a move button.
    p.screens.mschs().at(0).add_element(msch_element_definition::button).move_button = true;
    p.screens.mschs().at(0).at(0).butt_move_mode = 2;
    // Per the comment below, the button opens the second bar screen; removing the first bar must
    // make this 0 (checked at 161 and, after reload, at 206).
    p.screens.mschs().at(0).at(0).butt_move_num = 1;
    open(config);
    panel& shown = w().root()->panels[0];

    // Three bar screens, the first removed: the button that opened the second follows it.
    select(shown.screens.bars());
    // The panel starts with no bar screens (two remain at 197 after one of three is removed).
    for (int i = 0; i < 3; ++i)
        screens_page().insert_unit_clicked();
    // View 1 is the bar list; row 0 is the first bar screen.
    screens_page().view(1)->setCurrentIndex(screens_page().view(1)->model()->index(0, 0));
    // The answer is queued before the click because the removal question is asked inside
    // remove_unit_clicked.
    prompt_.answer_button(QStringLiteral("Yes"));
    screens_page().remove_unit_clicked();
    EXPECT_EQ(shown.screens.mschs().at(0).at(0).butt_move_num, 0u);
    select(shown.screens.infos());
    screens_page().insert_unit_clicked();
    select(shown.screens.states());
    screens_page().insert_unit_clicked();

    select(shown.screens.bars().at(1));
    // The keys are appended to the existing caption; 198 expects "Bargraphes 3 levels" for the bar
    // now at index 1.
    QTest::keyClicks(field<QLineEdit>("caption"), QStringLiteral(" levels"));
    field<QComboBox>("orientation")->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated; the page acts on the user's choice, so the
    // signal is emitted by hand. Item 1 is vert8 (checked at 199).
    emit field<QComboBox>("orientation")->activated(1);
    QAbstractItemModel* bars = field<QTableView>("data")->model();
    unit_mime_data input(cnumber::parse("AI4.2"));
    // Row and column -1 with a parent index make the drop land on that cell, here item 7 (checked
    // at 200).
    bars->dropMimeData(&input, Qt::CopyAction, -1, -1, bars->index(7, 0));

    select(shown.screens.infos().at(0));
    field<QLineEdit>("caption")->setText(QStringLiteral("Heat"));
    emit field<QLineEdit>("caption")->textEdited(QStringLiteral("Heat"));
    QAbstractItemModel* infos = field<QTableView>("data")->model();
    unit_mime_data group(cnumber::parse("DO3"));
    // Dropping group DO3 on row 2, column 4 puts DO3.1 at item 34 and DO3.10 at item 43, as 202
    // and 203 check.
    infos->dropMimeData(&group, Qt::CopyAction, -1, -1, infos->index(2, 4));

    select(shown.screens.states().at(0));
    // Field cp2 holds the caption of the second group, group_captions[1] (checked at 204).
    field<QLineEdit>("cp2")->setText(QStringLiteral("Drives"));
    QAbstractItemModel* states = field<QTableView>("gr4")->model();
    // Cell (9, 9) of the gr4 table is item 399 of the state screen (checked at 205).
    states->setData(states->index(9, 9), QStringLiteral("AO40.8"));
    // Moving to another page before saving.
    select(shown.screens);
    ASSERT_TRUE(w().save_config(path()));

    zelta7 loaded;
    {
        s11n::storage tree;
        s11n::xml::read_file(base_ / "screens.zlt7", tree);
        loaded.load(tree);
    }
    // The reloaded configuration must equal the window's whole root, not only the fields checked
    // after it.
    EXPECT_TRUE(loaded == *w().root());
    const panel_screens& back = loaded.panels[0].screens;
    ASSERT_EQ(back.bars().size(), 2u);
    EXPECT_EQ(back.bars().at(1).caption, "Bargraphes 3 levels");
    EXPECT_EQ(back.bars().at(1).orientation.value(), bar_orientation_definition::vert8);
    EXPECT_EQ(back.bars().at(1).items[7], cnumber::parse("AI4.2"));
    EXPECT_EQ(back.infos().at(0).caption, "Heat");
    EXPECT_EQ(back.infos().at(0).items[34], cnumber::parse("DO3.1"));
    EXPECT_EQ(back.infos().at(0).items[43], cnumber::parse("DO3.10"));
    EXPECT_EQ(back.states().at(0).group_captions[1], "Drives");
    EXPECT_EQ(back.states().at(0).items[399], cnumber::parse("AO40.8"));
    EXPECT_EQ(back.mschs().at(0).at(0).butt_move_num, 0u);
}

TEST_F(screen_pages_window, after_schemes_move_and_go_another_shows_itself)
{
    zelta7 config;
    panel& p = set_panel(config, 0, device_code::panel_1601, 2, 80);
    p.screens.mschs().resize(3);
    for (std::size_t i = 0; i < 3; ++i)
        p.screens.mschs().at(i).set_caption("Scheme " + std::string(1, static_cast<char>('A' + i)));
    open(config);
    // The window's page for msch_screen is the scheme_reader registered in SetUp.
    auto& reader = dynamic_cast<scheme_reader&>(*w().page_for(typeid(msch_screen)));
    msch_screens& schemes = w().root()->panels[0].screens.mschs();
    select(schemes.at(1));
    EXPECT_EQ(reader.shown.back(), "Scheme B");

    // B moves up, then the first (now B) goes: A and C remain, in that order.
    select(schemes);
    // View 4 is the scheme list.
    QTableView* list = screens_page().view(4);
    list->setCurrentIndex(list->model()->index(1, 0));
    // Moving row 1 up gives B, A, C; row 0, now B, is then removed.
    screens_page().move_up_unit_clicked();
    list->setCurrentIndex(list->model()->index(0, 0));
    prompt_.answer_button(QStringLiteral("Yes"));
    screens_page().remove_unit_clicked();
    ASSERT_EQ(schemes.size(), 2u);

    // For each scheme that remains, both the page content and the tree's current row must be that
    // scheme, so neither still points at an old position.
    for (std::size_t i = 0; i < 2; ++i) {
        select(schemes.at(i));
        EXPECT_EQ(reader.shown.back(), i == 0 ? "Scheme A" : "Scheme C");
        EXPECT_EQ(w().project_tree()->currentIndex().data().toString(),
                  QString::fromStdString(schemes.at(i).display_name()));
    }
}
