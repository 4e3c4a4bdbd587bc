// The bar, info and state screen pages in the host window: load, edit and store of each kind,
// the caption at every keystroke, the layout choice taking effect at once but announced at
// the commit, copy and paste, the cell a validator message names, one current cell among the
// state tables, the overwrite question of a dropped group, the cell pickers, and what the bar
// cells take from their pickers and from drops.
#include "gui/pages/panels/bar_screen_editor.h"
#include "gui/pages/panels/info_screen_editor.h"
#include "gui/pages/panels/screen_cell_delegates.h"
#include "gui/pages/panels/state_screen_editor.h"

#include "common/validator.h"
#include "gui/framework/mime_data.h"
#include "gui/framework/tree_box.h"
#include "gui/models/proxy_model.h"
#include "gui/models/screen_cell_models.h"
#include "zelta7/channels/channel.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel_screens.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"

#include "support/gui_host_window.h"
#include "support/gui_scripted_prompt.h"

#include "panel_pages_support.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using panel_test::child;
using panel_test::set_panel;
using names = std::vector<std::string>;

// Each test starts from a fresh root whose panel 0 is set up through set_panel, has rigs enabled,
// and holds two screens of each kind and four regulators. A shown host window takes every page.
class screen_pages : public panel_test::fixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, so the root and host built below exist only while it
        // is active.
        panel_test::fixture::SetUp();
        root_ = std::make_unique<zelta7>();
        host_ = std::make_unique<test::host_window>();
        host_->resize(900, 800);
        host_->show();
        panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 75);
        p.rigs.enabled = true;
        // Two screens of each kind exist, so tests can reach both at(0) and at(1), and a paste can
        // target a second screen of the same kind.
        p.screens.bars().resize(2);
        p.screens.infos().resize(2);
        p.screens.states().resize(2);
        // With four regulators, REG1 to REG4 resolve in the bar test and REG9 does not.
        root_->regs.resize(4);
    }
    void TearDown() override
    {
        // The host goes before the root because the pages are its Qt children and show units owned
        // by the root. No page is left pointing at a destroyed unit.
        host_.reset();
        root_.reset();
        panel_test::fixture::TearDown();
    }

    template <class Page>
    Page* page()
    {
        // The page is parented to the host, so Qt deletes it with the host and no test deletes a
        // page itself.
        auto* p = new Page(host_.get());
        p->make_emitter(p);
        return p;
    }
    void show(view_editor& page, unit& u)
    {
        host_->show_page(page, u);
        // Calls are cleared after the load, so showing a unit never counts as a change, and
        // changes() sees only what the test does afterwards.
        host_->clear_calls();
    }
    panel_screens& screens() { return root_->panels[0].screens; }
    int changes() const
    {
        int n = 0;
        for (const auto& c : host_->calls())
            n += c.name == "unit_changed";
        return n;
    }

    std::unique_ptr<zelta7> root_;
    std::unique_ptr<test::host_window> host_;
    // The scripted prompt answers message boxes with the button set by answer_button and keeps
    // every box in boxes(), so tests can check both title and text.
    test::scripted_prompt prompt_;
};

} // namespace

TEST_F(screen_pages, an_info_screen_is_loaded_edited_and_stored)
{
    info_screen& s = screens().infos().at(1);
    s.set_caption("Boilers");
    s.kind = info_screen_kind_definition::large;
    // Cell 13 is the one this test later expects at row 5, column 1, both in this layout and after
    // the kind change.
    s.items[13] = cnumber::parse("AI2.6");
    auto* p = page<info_screen_editor>();
    show(*p, s);
    auto* caption = child<QLineEdit>(*p, "caption");
    auto* kind = child<QComboBox>(*p, "kind");
    auto* data = child<QTableView>(*p, "data");
    EXPECT_EQ(caption->text(), QStringLiteral("Boilers"));
    // The field takes at most 19 characters. A longer stored caption is still kept until it is
    // edited, as the paste test shows.
    EXPECT_EQ(caption->maxLength(), 19);
    // The large kind reads "24" in the combo and gives the 6-row, 4-column table checked below.
    EXPECT_EQ(kind->currentText(), QStringLiteral("24"));
    EXPECT_EQ(data->model()->rowCount(), 6);
    EXPECT_EQ(data->model()->columnCount(), 4);
    EXPECT_EQ(data->model()->index(5, 1).data().toString(), QStringLiteral("AI2.6"));
    EXPECT_EQ(child<QLabel>(*p, "rigs")->text(),
              QString::fromStdString(rig_list::rights_text(75, root_->panels[0], rig_area_infos, 1)));
    // This second check makes sure the label was filled from the rights text and does not still
    // show the placeholder "TextLabel".
    EXPECT_NE(child<QLabel>(*p, "rigs")->text(), QStringLiteral("TextLabel"));
    EXPECT_TRUE(dynamic_cast<QStyledItemDelegate*>(data->itemDelegate()) != nullptr);
    EXPECT_TRUE(data->acceptDrops());

    // Each keystroke of the caption reaches the screen and is announced.
    caption->setFocus();
    // end(false) moves the cursor to the end without selecting, so the typed text appends to
    // "Boilers" instead of replacing it.
    caption->end(false);
    QTest::keyClicks(caption, QStringLiteral(" 2"));
    EXPECT_EQ(s.caption, "Boilers 2");
    // Two typed characters give two notices, one per keystroke.
    EXPECT_EQ(changes(), 2);
    // The kind takes effect at once, announced only at the commit.
    host_->clear_calls();
    kind->setCurrentIndex(0);
    // setCurrentIndex alone does not emit activated, which Qt sends only on a user choice, so the
    // test emits it to stand in for the user.
    emit kind->activated(0);
    EXPECT_EQ(s.kind.value(), info_screen_kind_definition::normal);
    // The normal kind shows 8 rows, so the table is rebuilt before any commit.
    EXPECT_EQ(data->model()->rowCount(), 8);
    EXPECT_EQ(changes(), 0);
    ASSERT_TRUE(host_->commit());
    EXPECT_EQ(changes(), 1);
    EXPECT_EQ(s.caption, "Boilers 2");
    EXPECT_EQ(s.kind.value(), info_screen_kind_definition::normal);
    // Cell 13 survives the layout change even though the table shape changed twice.
    EXPECT_EQ(s.items[13], cnumber::parse("AI2.6"));

    // A validator message naming cell 13 makes row 5, column 1 current.
    validator_message m;
    m.field = 13;
    // Under the normal layout, field 13 still maps to row 5, column 1.
    p->focus_field(m);
    EXPECT_EQ(data->currentIndex().row(), 5);
    EXPECT_EQ(data->currentIndex().column(), 1);
}

TEST_F(screen_pages, a_pasted_caption_is_cut_to_the_field_and_a_long_one_kept_until_edited)
{
    bar_screen& s = screens().bars().at(0);
    // The caption is longer than the 19-character field. The field shows a cut copy, but
    // committing without an edit keeps the full caption.
    s.set_caption("A caption of 25 letters!");
    auto* p = page<bar_screen_editor>();
    show(*p, s);
    auto* caption = child<QLineEdit>(*p, "caption");
    EXPECT_EQ(caption->text().size(), 19);
    ASSERT_TRUE(host_->commit());
    EXPECT_EQ(s.caption, "A caption of 25 letters!");

    caption->clear();
    QApplication::clipboard()->setText(QStringLiteral("Twenty-five characters!!!"));
    // The pasted text is cut by the field limit, and the cut text reaches the screen at once,
    // before any commit.
    caption->paste();
    EXPECT_EQ(caption->text(), QStringLiteral("Twenty-five charact"));
    EXPECT_EQ(s.caption, "Twenty-five charact");
    ASSERT_TRUE(host_->commit());
    EXPECT_EQ(s.caption, "Twenty-five charact");
}

TEST_F(screen_pages, a_bar_screen_is_loaded_edited_copied_and_pasted)
{
    bar_screen& s = screens().bars().at(0);
    s.set_caption("Levels");
    // vert8 shows 8 rows. Index 2 of the combo is horz12, as the copy check below confirms.
    s.orientation = bar_orientation_definition::vert8;
    s.items[10] = cnumber::parse("AO1.1");
    auto* p = page<bar_screen_editor>();
    show(*p, s);
    auto* orientation = child<QComboBox>(*p, "orientation");
    auto* data = child<QTableView>(*p, "data");
    EXPECT_EQ(orientation->currentText(), QStringLiteral("Vertical 8"));
    EXPECT_EQ(data->model()->rowCount(), 8);
    orientation->setCurrentIndex(2);
    emit orientation->activated(2);
    EXPECT_EQ(data->model()->rowCount(), 12);
    // Cell 10 had no row under vert8 but was kept, and it appears once 12 rows exist. UserRole
    // returns the reference text.
    EXPECT_EQ(data->model()->index(10, 0).data(Qt::UserRole).toString(), QStringLiteral("AO1.1"));
    EXPECT_EQ(changes(), 0);
    // A direct setData on row 3 stands in for a typed cell edit.
    ASSERT_TRUE(data->model()->setData(data->model()->index(3, 0), QStringLiteral("AI1.4")));

    // A copy holds what the page shows; the target of a paste takes caption, cells and
    // orientation and keeps its place.
    std::unique_ptr<unit> copied(p->copy());
    const auto& copy = dynamic_cast<const bar_screen&>(*copied);
    EXPECT_EQ(copy.orientation.value(), bar_orientation_definition::horz12);
    EXPECT_EQ(copy.items[3], cnumber::parse("AI1.4"));
    bar_screen& target = screens().bars().at(1);
    show(*p, target);
    ASSERT_TRUE(p->can_paste(copy));
    // A bar page refuses to paste an info screen.
    EXPECT_FALSE(p->can_paste(screens().infos().at(0)));
    p->paste(copy);
    EXPECT_EQ(target.caption, "Levels");
    EXPECT_EQ(target.items[10], cnumber::parse("AO1.1"));
    EXPECT_EQ(target.orientation.value(), bar_orientation_definition::horz12);
    // After the paste the target is still in the bar list, because only its contents were
    // replaced.
    EXPECT_EQ(target.parent(), &screens().bars());
    EXPECT_EQ(child<QLineEdit>(*p, "caption")->text(), QStringLiteral("Levels"));
    EXPECT_EQ(data->model()->rowCount(), 12);
    // The paste gives exactly one notice, and it names the target, not the copied screen.
    EXPECT_EQ(host_->call_names(), (names { "unit_changed" }));
    EXPECT_EQ(host_->calls()[0].u, &target);

    validator_message m;
    m.field = 7;
    p->focus_field(m);
    EXPECT_EQ(data->currentIndex().row(), 7);
    // A field on a bar page selects the whole row, here row 7 for field 7.
    EXPECT_TRUE(data->selectionModel()->isRowSelected(7, QModelIndex()));
}

TEST_F(screen_pages, a_state_screen_with_its_group_captions_and_one_current_cell)
{
    state_screen& s = screens().states().at(1);
    s.set_caption("Alarms");
    // This caption has 23 characters and the group field shows its first 20. group_captions is
    // indexed from 0, while the fields cp1 to cp4 are numbered from 1.
    s.set_group_caption(2, "Valves and drives 25 ch");
    s.items[274] = cnumber::parse("DO1.5");
    auto* p = page<state_screen_editor>();
    show(*p, s);
    auto* cp3 = child<QLineEdit>(*p, "cp3");
    // The first group's caption was never set here and reads "Group 1".
    EXPECT_EQ(child<QLineEdit>(*p, "cp1")->text(), QStringLiteral("Group 1"));
    EXPECT_EQ(cp3->text(), QStringLiteral("Valves and drives 25"));
    QTableView* tables[4] = { child<QTableView>(*p, "gr1"), child<QTableView>(*p, "gr2"), child<QTableView>(*p, "gr3"),
        child<QTableView>(*p, "gr4") };
    // Cell 274 is shown in the third group table at row 4, column 7.
    EXPECT_EQ(tables[2]->model()->index(4, 7).data().toString(), QStringLiteral("DO1.5"));

    // The long group caption stays until edited; then it is what the field holds.
    ASSERT_TRUE(host_->commit());
    EXPECT_EQ(s.group_captions[2], "Valves and drives 25 ch");
    // Editing cp4 changes group_captions[3]. The untouched long caption of cp3 stays whole through
    // the commit.
    child<QLineEdit>(*p, "cp4")->setText(QStringLiteral("Pumps"));
    ASSERT_TRUE(host_->commit());
    EXPECT_EQ(s.group_captions[3], "Pumps");
    EXPECT_EQ(s.group_captions[2], "Valves and drives 25 ch");

    for (int g : { 0, 1, 3 })
        tables[g]->setCurrentIndex(tables[g]->model()->index(1, 1));
    // Opening an editor in one table clears the current cell of all the other tables on the page.
    tables[2]->edit(tables[2]->model()->index(2, 2));
    for (int g : { 0, 1, 3 })
        EXPECT_FALSE(tables[g]->currentIndex().isValid()) << g;

    // A state page focuses no cell of its own.
    validator_message m;
    m.field = 5;
    // The state page leaves every table without a current cell. tables[0] lost its own current
    // cell at the edit above.
    p->focus_field(m);
    EXPECT_FALSE(tables[0]->currentIndex().isValid());
    EXPECT_FALSE(p->can_paste(screens().bars().at(0)));
    EXPECT_TRUE(p->can_paste(screens().states().at(0)));
}

TEST_F(screen_pages, a_dropped_group_asks_before_it_overwrites)
{
    // Each case pairs a prompt answer with the expected texts of cells 0 and 1 after the group DI1
    // is dropped onto cell 0.
    const struct {
        const char* answer;
        // Cells 0 (held AO5.5 before) and 1 (empty) afterwards.
        const char* occupied;
        const char* empty;
    } cases[] = {
        { "Yes", "DI1.1", "DI1.2" }, { "No", "AO5.5", "DI1.2" }, { "Cancel", "AO5.5", "" }, { "", "AO5.5", "" },
    };
    // Both pages are built once and reused for every case, and show() reloads the screen each
    // time.
    auto* infos = page<info_screen_editor>();
    auto* states = page<state_screen_editor>();
    for (const auto& c : cases) {
        for (int kind = 0; kind < 2; ++kind) {
            SCOPED_TRACE(std::string(c.answer) + (kind ? " state" : " info"));
            view_editor& p = kind ? static_cast<view_editor&>(*states) : *infos;
            unit& screen = kind ? static_cast<unit&>(screens().states().at(0)) : screens().infos().at(0);
            // A raw pointer to the cells lets one loop treat both screen kinds alike. Clearing the
            // first 16 cells keeps an earlier case from leaking into this one.
            cnumber* cells = kind ? screens().states().at(0).items.data() : screens().infos().at(0).items.data();
            for (int i = 0; i < 16; ++i)
                cells[i] = cnumber();
            cells[0] = cnumber::parse("AO5.5");
            show(p, screen);
            auto* table = child<QTableView>(*p.widget(), kind ? "gr1" : "data");
            // A current cell is set before the drop, so the check below proves that the drop
            // clears it.
            table->setCurrentIndex(table->model()->index(3, 3));
            prompt_.answer_button(QString::fromLatin1(c.answer));
            unit_mime_data data(cnumber::parse("DI1"));
            // Row and column -1 with a valid parent index mean a drop onto that item, here cell
            // (0,0).
            table->model()->dropMimeData(&data, Qt::CopyAction, -1, -1, table->model()->index(0, 0));
            EXPECT_EQ(cells[0].to_text(), c.occupied);
            EXPECT_EQ(cells[1].to_text(), c.empty);
            EXPECT_FALSE(table->currentIndex().isValid());
            // Cell 0 is occupied in every case, so each drop shows the question, and back() is the
            // box from this drop.
            const prompt_box& box = prompt_.boxes().back();
            EXPECT_EQ(box.title, QStringLiteral("Inserting group"));
            EXPECT_EQ(box.text, QStringLiteral("There are old data. Replace it?"));
            EXPECT_EQ(box.buttons, (QStringList { QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel") }));
        }
    }
}

TEST_F(screen_pages, a_cell_picker_writes_its_choice_into_the_cell)
{
    info_screen& s = screens().infos().at(0);
    s.items[9] = cnumber::parse("DI1.1");
    auto* p = page<info_screen_editor>();
    show(*p, s);
    auto* data = child<QTableView>(*p, "data");
    // On the info page, row 1, column 1 holds cell 9.
    const QModelIndex cell = data->model()->index(1, 1);
    data->setCurrentIndex(cell);
    data->edit(cell);
    // The cell editor is a TreeBox created inside the viewport, so it is looked up there and not
    // among the page's children.
    auto* box = data->viewport()->findChild<TreeBox*>();
    ASSERT_NE(box, nullptr);
    // The popup is at least 400 wide and grows to the cell width when the cell is wider.
    EXPECT_EQ(box->popup_width(), std::max(400, data->visualRect(cell).width()));
    EXPECT_EQ(box->current_text(), QStringLiteral("DI1.1"));
    // The popup offers inputs, analog outputs and the plain discrete outputs.
    const auto* offered = dynamic_cast<const proxy_model*>(box->tree()->model());
    ASSERT_NE(offered, nullptr);
    EXPECT_TRUE(offered->index_of(root_->chans.find_channel(cnumber::parse("AO3.1"))).isValid());

    const struct {
        const char* text;
        const char* after;
    } cases[] = { { "DO2.3", "DO2.3" }, { "DI4", "DO2.3" }, { "", "" } };
    for (const auto& c : cases) {
        box->set_value(QString::fromLatin1(c.text), Qt::DisplayRole);
        host_->clear_calls();
        emit box->activated();
        EXPECT_EQ(s.items[9].to_text(), c.after) << c.text;
        // Each activation gives one notice, even for the refused DI4.
        EXPECT_EQ(changes(), 1) << c.text;
    }
}

// What a bar cell's picker offers and what a drop onto it stores, from one table.
TEST_F(screen_pages, a_bar_cell_takes_from_a_drop_what_its_picker_offers)
{
    // REG1 heads a cascade with REG2; REG3 and REG4 are plain.
    root_->regs.at(0).casc = true;
    // Only REG1 has casc set. All four regulators are enabled, so an enable state never hides a
    // regulator in these cases.
    for (std::size_t i = 0; i < 4; ++i)
        root_->regs.at(i).enabled = true;
    set_panel(*root_, 1, device_code::panel_1585, 1, 75);
    root_->panels[1].screens.bars().resize(1);
    // shown means the reference has a row in the popup, and taken means that row is enabled. The
    // drop must store exactly the taken ones.
    const struct {
        const char* name;
        bool on_1585;
        std::uint32_t orientation;
        int row;
        const char* next; // the cell after the row
        const char* ref;
        bool shown;
        // Picked in the popup, and stored by a drop.
        bool taken;
    } cases[] = {
        { "a cascade head with the next bar free", false, 0, 0, "", "REG1", true, true },
        { "a cascade head on the last bar", false, 0, 5, "", "REG1", true, false },
        { "a cascade head before a taken bar", false, 0, 0, "AI1.1", "REG1", true, false },
        { "its slave", false, 0, 0, "", "REG2", false, false },
        { "a plain regulator before a taken bar", false, 0, 0, "AI1.1", "REG3", true, true },
        { "a regulator that does not exist", false, 0, 0, "", "REG9", false, false },
        { "a regulator on horizontal bars", false, 2, 0, "", "REG3", false, false },
        { "a regulator on a 1585 panel", true, 1, 0, "", "REG3", false, false },
        { "an analog input on horizontal bars", false, 2, 11, "", "AI2.2", true, true },
        { "an analog output on a 1585 panel", true, 1, 0, "", "AO1.8", true, true },
        { "a discrete input", false, 0, 0, "", "DI1.1", false, false },
    };
    auto* p = page<bar_screen_editor>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bar_screen& s = root_->panels[c.on_1585 ? 1 : 0].screens.bars().at(0);
        // The screen is reset each case, so no cell from an earlier case affects the cell that
        // follows.
        s = bar_screen();
        s.orientation = bar_orientation(c.orientation);
        // The next cell is written only when the row has a follower among 12 items. For row 11
        // there is none.
        if (c.row + 1 < 12)
            s.items[static_cast<std::size_t>(c.row) + 1] = cnumber::parse(c.next);
        show(*p, s);
        auto* data = child<QTableView>(*p, "data");
        const QModelIndex cell = data->model()->index(c.row, 0);
        ASSERT_TRUE(cell.isValid());
        QAbstractItemDelegate* d = data->itemDelegate(cell);
        // The editor is built straight from the cell's delegate with a default style option and is
        // deleted at the end of each case.
        std::unique_ptr<QWidget> editor(d->createEditor(data->viewport(), QStyleOptionViewItem(), cell));
        auto* box = qobject_cast<TreeBox*>(editor.get());
        ASSERT_NE(box, nullptr);
        const auto* popup = dynamic_cast<const proxy_model*>(box->tree()->model());
        ASSERT_NE(popup, nullptr);
        const cnumber ref = cnumber::parse(c.ref);
        const unit* object = ref.resolve(root_.get());
        // A reference that does not resolve, such as REG9, can have no popup row.
        const QModelIndex row = object != nullptr ? popup->index_of(object) : QModelIndex();
        EXPECT_EQ(row.isValid(), c.shown);
        EXPECT_EQ(row.isValid() && (popup->flags(row) & Qt::ItemIsEnabled), c.taken);

        unit_mime_data dragged(ref);
        // The model's drop answer must agree with the popup's enabled flag for the same reference
        // and cell.
        const bool can = data->model()->canDropMimeData(&dragged, Qt::CopyAction, -1, -1, cell);
        data->model()->dropMimeData(&dragged, Qt::CopyAction, -1, -1, cell);
        EXPECT_EQ(can, c.taken);
        EXPECT_EQ(s.items[static_cast<std::size_t>(c.row)] == ref, c.taken);
    }

    // The bar after an enabled cascade head is reserved: no input, no drop.
    bar_screen& s = screens().bars().at(0);
    s = bar_screen();
    // REG1 is enabled and has casc set, which reserves row 1 on the default bar layout.
    s.items[0] = cnumber::parse("REG1");
    show(*p, s);
    QAbstractItemModel* model = child<QTableView>(*p, "data")->model();
    EXPECT_FALSE(model->flags(model->index(1, 0)) & Qt::ItemIsEnabled);
    EXPECT_FALSE(model->flags(model->index(1, 0)) & Qt::ItemIsDropEnabled);
    unit_mime_data input(cnumber::parse("AI1.1"));
    model->dropMimeData(&input, Qt::CopyAction, -1, -1, model->index(1, 0));
    // The drop onto the reserved row is refused and stores nothing.
    EXPECT_TRUE(s.items[1].is_empty());
    // Disabling REG1 frees row 1 without the screen being shown again, so the flags are read from
    // the current regulator state.
    root_->regs.at(0).enabled = false;
    EXPECT_TRUE(model->flags(model->index(1, 0)) & Qt::ItemIsEnabled);
}
