// The channel tree page and the channel group page: the model shown for each object, the
// panel users' rights under the analog lists, a group's caption written while typing, its
// channels switched in the table, rows that show their objects when activated, and copies and
// pastes of whole groups.
#include "gui/pages/channels/channels_editor.h"
#include "gui/pages/channels/channels_group_editor.h"

#include "gui/models/channels_model.h"
#include "zelta7/devices/modules.h"
#include "zelta7/panels/panel.h"

#include "channel_pages_support.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

#include <memory>
#include <string>
#include <typeinfo>

namespace {

// The fixture shows the tree page in a host window over an 801 configuration, under the C locale.
class channels_page : public test::page_test<channels_editor> {};

TEST_F(channels_page, a_model_for_each_object)
{
    channels& chans = root_->chans;
    // Each case gives the object shown, the model class expected for it (null for none) and its
    // row count.
    const struct {
        const char* what;
        unit* shown;
        const std::type_info* model;
        int rows;
    } cases[] = {
        {"the channels", &chans, &typeid(channels_model), 4},
        {"the discrete inputs", &chans.discrete_inputs(), &typeid(channel_groups_model), 40},
        {"the analog outputs", &chans.analog_outputs(), &typeid(channel_groups_model), 40},
        {"a group", &chans.discrete_outputs().item(3), &typeid(channel_group_model), 10},
        {"anything else", &root_->cpu, nullptr, 0},
    };
    for (const auto& c : cases) {
        page_.show(*c.shown);
        QAbstractItemModel* model = page_.page().model();
        // For an object the page has no model for, it must show none at all.
        if (!c.model) {
            EXPECT_EQ(model, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(model, nullptr) << c.what;
        // typeid on *model compares the dynamic class, so even a class derived from the expected
        // one fails.
        EXPECT_EQ(typeid(*model), *c.model) << c.what;
        EXPECT_EQ(model->rowCount(), c.rows) << c.what;
        // The page owns its model as the model's QObject parent.
        EXPECT_EQ(model->parent(), &page_.page()) << c.what;
        EXPECT_EQ(page_.page().header()->sectionResizeMode(0), QHeaderView::Stretch) << c.what;
    }
    // The whole tree shows names, not identifiers.
    page_.show(chans);
    // Row 0 of the whole tree is the discrete input list, and row 0 under it is that list's first
    // group.
    const QModelIndex list = page_.page().model()->index(0, 0);
    EXPECT_EQ(page_.page().model()->index(0, 0, list).data().toString(), QString::fromStdString(chans.discrete_inputs().item(0).display_name()));
    EXPECT_TRUE(page_.page().uniformRowHeights());
    // The tree page neither copies nor pastes, even when offered the channels themselves.
    EXPECT_FALSE(page_.page().can_copy());
    EXPECT_FALSE(page_.page().can_paste(chans));
}

TEST_F(channels_page, the_analog_lists_tell_the_panel_users_rights)
{
    // Panel 1 on the bus with its users' rights switched on.
    root_->modules.make_module(1553, false).address = 41;
    root_->panels[0].rigs.enabled = true;
    channels& chans = root_->chans;
    // The label text is expected to start with this name, a colon, a blank and a line break.
    const std::string panel_name = root_->panels[0].display_name();
    const struct {
        unit* shown;
        bool label;
    } cases[] = {
        {&chans.analog_inputs(), true},  {&chans.discrete_inputs(), false}, {&chans.analog_outputs(), true},
        {&chans.discrete_outputs(), false}, {&chans, false}, {&chans.analog_inputs().item(0), false},
    };
    // Only the analog input and output lists show the label; the discrete lists, the whole
    // channels and a single group hide it.
    for (const auto& c : cases) {
        page_.show(*c.shown);
        EXPECT_EQ(page_.page().rights_label()->isVisibleTo(&page_.page()), c.label) << c.shown->display_name();
        if (c.label) {
            EXPECT_TRUE(page_.page().rights_label()->text().startsWith(QString::fromStdString(panel_name + ": \n")))
                << page_.page().rights_label()->text().toStdString();
        }
    }
    // Without a panel that shows rights the label stays, empty.
    root_->panels[0].rigs.enabled = false;
    page_.show(chans.analog_inputs());
    // With the rights switched off, the label stays visible on the analog list but with empty
    // text.
    EXPECT_TRUE(page_.page().rights_label()->isVisibleTo(&page_.page()));
    EXPECT_TRUE(page_.page().rights_label()->text().isEmpty());
}

TEST_F(channels_page, an_activated_row_shows_its_object)
{
    page_.show(root_->chans.discrete_inputs());
    // The host records each call the page makes; clearing after show keeps only those caused by
    // the activation.
    page_.host().clear_calls();
    const QModelIndex row = page_.page().model()->index(5, 0);
    // Activating row 5 of the discrete input list must ask the host, in one call, to show the
    // group at index 5.
    emit page_.page().activated(row);
    ASSERT_EQ(page_.host().calls().size(), 1u);
    EXPECT_EQ(page_.host().calls()[0].name, "activate");
    EXPECT_EQ(page_.host().calls()[0].u, &root_->chans.discrete_inputs().item(5));
}

class group_page : public test::page_test<channels_group_editor> {
protected:
    channel_group& group(std::uint32_t code)
    {
        // The result is dereferenced unchecked, so only codes of existing groups may be passed.
        return *root_->chans.find_group(cnumber::from_group(code));
    }
};

TEST_F(group_page, the_caption_is_written_while_typing)
{
    channel_group& g = group(2);
    g.caption = "Pump station building A1";
    page_.show(g);
    auto* caption = w<QLineEdit>("caption");
    // A length limit of 19 cuts what is shown: the 24-character caption appears as its first 19
    // characters.
    EXPECT_EQ(caption->maxLength(), 19);
    EXPECT_EQ(caption->text(), QStringLiteral("Pump station buildi")) << "shown cut";
    // Storing without an edit keeps the full caption; the cut text is not written back.
    page_.page().store(g);
    EXPECT_EQ(g.caption, "Pump station building A1") << "a visit keeps the whole caption";

    page_.host().clear_calls();
    caption->selectAll();
    // selectAll makes the typed text replace the caption, and each key writes it to the group at
    // once, so typing " Boiler house no 12345 " leaves its first 19 characters, the leading blank
    // included.
    QTest::keyClicks(caption, QStringLiteral(" Boiler house no 12345 "));
    EXPECT_EQ(g.caption, " Boiler house no 12") << "at most 19 characters, blanks kept";
    ASSERT_FALSE(page_.host().calls().empty());
    // The last call reports the group, not one of its channels, as changed.
    EXPECT_EQ(page_.host().calls().back().name, "unit_changed");
    EXPECT_EQ(page_.host().calls().back().u, &g);
    page_.page().store(g);
    EXPECT_EQ(g.caption, " Boiler house no 12");

    // Shown cut and edited, the cut caption is stored.
    g.caption = "Pump station building A1";
    page_.show(g);
    // end(false) puts the cursor after the 19 shown characters; one Backspace leaves 18, and
    // those, not the stored 24, become the caption.
    caption->end(false);
    QTest::keyClick(caption, Qt::Key_Backspace);
    EXPECT_EQ(g.caption, "Pump station build");
}

TEST_F(group_page, the_table_switches_channels_and_shows_them)
{
    channel_group& g = group(41);
    page_.show(g);
    auto* table = w<QTableView>("chans");
    ASSERT_NE(table->model(), nullptr);
    EXPECT_EQ(table->model()->rowCount(), 8);
    EXPECT_FALSE(table->verticalHeader()->isVisibleTo(table));
    EXPECT_FALSE(table->showGrid());
    EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::SingleSelection);

    page_.host().clear_calls();
    // Checking column 1 of row 3 enables AI2.4, and exactly that channel is reported as changed.
    ASSERT_TRUE(table->model()->setData(table->model()->index(3, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(test::ai(*root_, "AI2.4").enabled);
    ASSERT_EQ(page_.host().calls().size(), 1u);
    EXPECT_EQ(page_.host().calls()[0].name, "unit_changed");
    EXPECT_EQ(page_.host().calls()[0].u, &g.child(3));

    page_.host().clear_calls();
    // Activating row 6 must ask the host to show the group's seventh channel.
    emit table->activated(table->model()->index(6, 0));
    ASSERT_EQ(page_.host().calls().size(), 1u);
    EXPECT_EQ(page_.host().calls()[0].name, "activate");
    EXPECT_EQ(page_.host().calls()[0].u, &g.child(6));

    // A new load replaces the model.
    QPointer<QAbstractItemModel> before = table->model();
    page_.show(group(42));
    EXPECT_TRUE(before.isNull());
    EXPECT_EQ(table->model()->rowCount(), 8);
}

TEST_F(group_page, the_rows_are_twenty_pixels_high)
{
    // The header's own minimum (the style's, from the font) lies above twenty: the page's
    // lower one must be in force before the default asks for twenty.
    auto* table = w<QTableView>("chans");
    EXPECT_EQ(table->verticalHeader()->minimumSectionSize(), 6);
    EXPECT_EQ(table->verticalHeader()->defaultSectionSize(), 20);
    // Every row of each of these groups must measure 20, and each must have at least one row for
    // the check to mean anything.
    for (const std::uint32_t code : {0u, 41u, 83u, 121u}) {
        page_.show(group(code));
        ASSERT_GT(table->model()->rowCount(), 0) << code;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            EXPECT_EQ(table->rowHeight(row), 20) << "group " << code << ", row " << row;
    }
}

TEST_F(group_page, copies_and_pastes_whole_groups_of_its_kind)
{
    // DI8.3 is the group's child at index 2, which is how the clone is checked below.
    channel_group& g = group(7);
    g.caption = "Inputs";
    test::di(*root_, "DI8.3").bounce = 0.5f;
    page_.show(g);
    EXPECT_TRUE(page_.page().can_copy());
    // copy returns a new group the caller owns, outside any list, hence no parent.
    const std::unique_ptr<unit> copied(page_.page().copy());
    const auto* clone = dynamic_cast<discrete_input_group*>(copied.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->caption, "Inputs");
    EXPECT_FLOAT_EQ(clone->item(2).bounce, 0.5f) << "with its channels";
    EXPECT_EQ(copied->parent(), nullptr);

    // The checks expect a copy and group 30 to be accepted, and groups 80 and 40 and a single
    // input to be refused.
    EXPECT_TRUE(page_.page().can_paste(*copied)) << "a copy sits in no list";
    EXPECT_TRUE(page_.page().can_paste(group(30)));
    EXPECT_FALSE(page_.page().can_paste(group(80)));
    EXPECT_FALSE(page_.page().can_paste(group(40)));
    EXPECT_FALSE(page_.page().can_paste(test::di(*root_, "DI1.1")));
    // With group 85 shown, group 119 is accepted but the discrete input copy is not, so acceptance
    // follows the class of the shown group.
    page_.show(group(85));
    EXPECT_TRUE(page_.page().can_paste(group(119)));
    EXPECT_FALSE(page_.page().can_paste(*copied));

    // The page's own paste changes nothing.
    const std::string before = test::file_text(group(85));
    page_.page().paste(group(119));
    EXPECT_EQ(test::file_text(group(85)), before);
}

} // namespace
