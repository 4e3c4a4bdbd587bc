/*
 * Tests the channel models over the default channel tree of a fresh zelta7. The models covered are
 * a tree of four kinds of groups and channels that can stop at groups, and a variant whose
 * channels and groups drag as references. Also covered are a list of one kind's groups with an
 * Enabled column, and one group's channels with an Enabled column plus a column per panel module.
 * The fixture parents each model to a page inside a host window, which records the calls that
 * reach it. Group and channel names count from 1, while the fixture's indexes count from 0.
 */
#include "gui/framework/mime_data.h"
#include "gui/models/channels_model.h"

#include "support/gui_host_window.h"
#include "support/gui_model_tester.h"

#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channel_groups.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QIcon>
#include <QSignalSpy>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

// Reaches into root.chans by position: kind, then group, then channel, each counted from 0.
class channels_model_test : public ::testing::Test {
protected:
    channel_group& group(std::size_t kind, std::size_t i)
    {
        // The cast is unchecked, so the tests rely on the second level of the tree holding groups.
        return static_cast<channel_group&>(root.chans.child(kind).child(i));
    }
    channel& chan(std::size_t kind, std::size_t g, std::size_t i)
    {
        return static_cast<channel&>(group(kind, g).child(i));
    }
    // A panel module of the bus at address.
    void add_panel(std::uint32_t address) { root.modules.make_module(1553, true).address = address; }

    // root is declared first, so it outlives window and page at teardown. The models in each test
    // are locals of the test body and are destroyed before both.
    zelta7 root;
    test::host_window window;
    // Owned by window through its QObject parent, so it needs no delete. Each model in the tests
    // takes it as parent.
    QWidget* page = new QWidget(&window);
};

TEST_F(channels_model_test, the_tree_shows_names_and_icons_and_groups_only_makes_groups_leaves)
{
    channels_model full(page, &root.chans, false);
    channels_model groups(page, &root.chans, true);
    test::attach_model_tester(&full);
    test::attach_model_tester(&groups);
    // Both modes agree down to the groups: four kinds, 40 groups under kind 1, one column, and an
    // icon on the kind row.
    for (channels_model* model : { &full, &groups }) {
        EXPECT_EQ(model->rowCount(), 4);
        EXPECT_EQ(model->columnCount(), 1);
        EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
        const QModelIndex list = model->index(1, 0);
        EXPECT_EQ(model->rowCount(list), 40);
        EXPECT_FALSE(model->data(list, Qt::DecorationRole).value<QIcon>().isNull());
    }
    // Kind 1, group 2 is named AI3, and its channel 4 is named AI3.5 below, because names count
    // from 1.
    const channel_group& ai3 = group(1, 2);
    const QModelIndex full_group = full.index_of(&ai3);
    const QModelIndex leaf_group = groups.index_of(&ai3);
    ASSERT_TRUE(full_group.isValid());
    ASSERT_TRUE(leaf_group.isValid());
    EXPECT_EQ(full.rowCount(full_group), 8);
    // The same group has 8 channel rows in the full tree and none when groups are leaves.
    EXPECT_EQ(groups.rowCount(leaf_group), 0);
    // The full tree shows the group's display_name and the groups-only tree its short name.
    // UserRole carries the short name in both.
    EXPECT_EQ(full.data(full_group).toString().toStdString(), ai3.display_name());
    EXPECT_EQ(groups.data(leaf_group).toString(), QStringLiteral("AI3"));
    EXPECT_EQ(groups.data(leaf_group, Qt::UserRole).toString(), QStringLiteral("AI3"));
    EXPECT_FALSE(groups.data(leaf_group, Qt::DecorationRole).value<QIcon>().isNull());

    const channel& ch = chan(1, 2, 4);
    const QModelIndex ch_index = full.index_of(&ch);
    ASSERT_TRUE(ch_index.isValid());
    EXPECT_EQ(full.data(ch_index).toString().toStdString(), ch.display_name());
    EXPECT_EQ(full.data(ch_index, Qt::UserRole).toString(), QStringLiteral("AI3.5"));
    // Unlike a group, a channel row has no icon and no font; both come back as an invalid
    // QVariant.
    EXPECT_FALSE(full.data(ch_index, Qt::DecorationRole).isValid());
    EXPECT_FALSE(full.data(ch_index, Qt::FontRole).isValid());
    // A channel has no row where its group is a leaf.
    EXPECT_FALSE(groups.index_of(&ch).isValid());
}

TEST_F(channels_model_test, channels_and_groups_drag_as_their_references)
{
    draggable_channels_model model(page, &root.chans);
    test::attach_model_tester(&model);
    const channel& ch = chan(2, 5, 9);
    const QModelIndex ch_index = model.index_of(&ch);
    const QModelIndex group_index = model.index_of(&group(3, 0));
    const QModelIndex list_index = model.index(0, 0);
    // Channels and groups can be dragged, but the kind row at index(0, 0) cannot.
    EXPECT_TRUE(model.flags(ch_index) & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(model.flags(group_index) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(model.flags(list_index) & Qt::ItemIsDragEnabled);
    EXPECT_EQ(model.mimeTypes(), unit_mime_formats(0x00f));

    // With the channel first and the group second, the data carries the channel's reference and
    // name: channel 9 of group 5 of kind 2 becomes DO6.10.
    std::unique_ptr<QMimeData> data(model.mimeData({ ch_index, group_index }));
    auto* refs = qobject_cast<unit_mime_data*>(data.get());
    ASSERT_NE(refs, nullptr);
    EXPECT_EQ(refs->ref(), cnumber::from_channel(ch));
    EXPECT_EQ(refs->text(), QStringLiteral("DO6.10"));

    // A group alone gives a reference whose index is cnumber::none. It also has one more format,
    // built from unit_mime_prefix.
    data.reset(model.mimeData({ group_index }));
    refs = qobject_cast<unit_mime_data*>(data.get());
    ASSERT_NE(refs, nullptr);
    EXPECT_EQ(refs->ref(), cnumber::parse("AO1"));
    EXPECT_EQ(refs->ref().index, cnumber::none);
    EXPECT_TRUE(refs->hasFormat(unit_mime_prefix() + QStringLiteral("ao_gr")));

    // Kind rows and an empty list give no data at all, so nothing has to be deleted.
    EXPECT_EQ(model.mimeData({ list_index }), nullptr);
    EXPECT_EQ(model.mimeData({}), nullptr);
}

TEST_F(channels_model_test, the_groups_of_a_kind_show_which_have_enabled_channels)
{
    // Set before the model is built. This makes group 3 of kind 0, named DI4, the one with an
    // enabled channel.
    chan(0, 3, 15).enabled = true;
    channel_groups_model model(page, &static_cast<channel_groups&>(root.chans.child(0)));
    test::attach_model_tester(&model);
    EXPECT_EQ(model.rowCount(), 40);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Enabled"));
    EXPECT_EQ(model.data(model.index(3, 0)).toString(), QStringLiteral("DI4"));
    EXPECT_FALSE(model.data(model.index(3, 0), Qt::DecorationRole).value<QIcon>().isNull());
    // Only the group with an enabled channel is bold; the others have no font at all.
    EXPECT_TRUE(model.data(model.index(3, 0), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(model.data(model.index(2, 0), Qt::FontRole).isValid());
    // 1 is Qt::PartiallyChecked, because one channel of DI4 is enabled. 0 is Qt::Unchecked for
    // DI3, where none is.
    EXPECT_EQ(model.data(model.index(3, 1), Qt::CheckStateRole).toInt(), 1);
    EXPECT_EQ(model.data(model.index(2, 1), Qt::CheckStateRole).toInt(), 0);
    // The Enabled column has only a check state, and the Name column has none.
    EXPECT_FALSE(model.data(model.index(3, 1)).isValid());
    EXPECT_FALSE(model.data(model.index(3, 0), Qt::CheckStateRole).isValid());
}

TEST_F(channels_model_test, a_group_without_panels_on_the_bus_has_two_columns)
{
    // No modules are added, so there are only the Name and Enabled columns. The Enabled cell's
    // expected flags hold no ItemIsEditable or ItemIsUserCheckable, yet a later test sets data on
    // it.
    channel_group_model model(page, &group(1, 0));
    test::attach_model_tester(&model);
    EXPECT_EQ(model.rowCount(), 8);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Enabled"));
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_EQ(model.flags(model.index(0, 1)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

TEST_F(channels_model_test, panel_columns_follow_the_panel_modules_in_list_order)
{
    // Three panel modules are added in the order 48, 41, 50, plus one module made with 530 that
    // brings no column. The expected panels are 7, 0 and 9, in that same order and not sorted.
    add_panel(48);
    add_panel(41);
    add_panel(50);
    root.modules.make_module(530, true).address = 3;
    channel& ch = chan(0, 1, 2);
    // Panel 0 reads items[0] and panel 7 reads items[7] of each channel's psettings. Row 2 is this
    // channel and row 3 the next one.
    ch.psettings.items[0].enabled = true;
    ch.psettings.items[7].enabled = false;
    chan(0, 1, 3).psettings.items[7].enabled = true;
    channel_group_model model(page, &group(0, 1));
    test::attach_model_tester(&model);
    // Two fixed columns plus one per panel, 2 + 3 = 5: column 2 is panel 7, column 3 is panel 0
    // and column 4 is panel 9.
    ASSERT_EQ(model.panels(), (std::vector<int> { 7, 0, 9 }));
    ASSERT_EQ(model.columnCount(), 5);

    struct cell {
        int section;
        const char* header;
        int row;
        int state;
    };
    // Headers number panels from 1. An enabled panel item reads as 1 here, not as the 2 of the
    // Enabled column.
    const cell cells[] = {
        { 2, "Panel 8", 2, 0 },
        { 2, "Panel 8", 3, 1 },
        { 3, "Panel 1", 2, 1 },
        { 3, "Panel 1", 3, 0 },
        { 4, "Panel 10", 2, 0 }, // no panel record past the eighth
    };
    for (const cell& c : cells) {
        EXPECT_EQ(model.headerData(c.section, Qt::Horizontal).toString(), QString::fromLatin1(c.header));
        EXPECT_EQ(model.data(model.index(c.row, c.section), Qt::CheckStateRole).toInt(), c.state)
            << c.header << " row " << c.row;
    }
    // Panel cells carry a check state only, with no display text.
    EXPECT_FALSE(model.data(model.index(2, 3)).isValid());
}

TEST_F(channels_model_test, the_enabled_column_takes_only_the_checked_state)
{
    channel_group_model model(page, &group(2, 0));
    test::attach_model_tester(&model);
    std::vector<const unit*> changed;
    // Collects every unit the model reports through changed.
    QObject::connect(&model, &channel_group_model::changed, [&](const unit& u) { changed.push_back(&u); });
    QSignalSpy cells(&model, &QAbstractItemModel::dataChanged);
    channel& ch = chan(2, 0, 4);
    const QModelIndex enabled = model.index(4, 1);

    struct step {
        QVariant value;
        bool after;
    };
    // Only Qt::Checked enables the channel; PartiallyChecked disables it just as Unchecked does.
    // The stored state reads back as 2 or 0, never 1.
    const step steps[] = {
        { int(Qt::Checked), true },
        { int(Qt::PartiallyChecked), false },
        { int(Qt::Checked), true },
        { int(Qt::Unchecked), false },
    };
    for (const step& s : steps) {
        ASSERT_TRUE(model.setData(enabled, s.value, Qt::CheckStateRole));
        EXPECT_EQ(ch.enabled, s.after);
        EXPECT_EQ(model.data(enabled, Qt::CheckStateRole).toInt(), s.after ? 2 : 0);
        // The Name cell turns bold along with the channel, which is why each dataChanged spans
        // both columns.
        EXPECT_EQ(model.data(model.index(4, 0), Qt::FontRole).value<QFont>().bold(), s.after);
    }
    // One changed per step, each naming the same channel: four steps give four entries.
    EXPECT_EQ(changed, (std::vector<const unit*>(4, &ch)));
    ASSERT_EQ(cells.count(), 4);
    EXPECT_EQ(cells[0][0].toModelIndex(), model.index(4, 0));
    EXPECT_EQ(cells[0][1].toModelIndex(), model.index(4, 1));

    // Set to true directly, so any refused call that went through would show as false.
    ch.enabled = true;
    // The refused calls are the Name column, EditRole on the Enabled cell, and an invalid index;
    // none of them emits changed.
    EXPECT_FALSE(model.setData(model.index(4, 0), int(Qt::Unchecked), Qt::CheckStateRole));
    EXPECT_FALSE(model.setData(enabled, int(Qt::Unchecked), Qt::EditRole));
    EXPECT_FALSE(model.setData(QModelIndex(), int(Qt::Unchecked), Qt::CheckStateRole));
    EXPECT_TRUE(ch.enabled);
    EXPECT_EQ(changed.size(), 4u);
    // A page's model tells the main window nothing of cell changes.
    EXPECT_TRUE(window.calls().empty());
}

TEST_F(channels_model_test, page_models_reach_the_main_window_and_the_elements_tree_does_not)
{
    // follower is a plain channels model and elements the draggable tree; both take page as
    // parent.
    channels_model follower(page, &root.chans, false);
    draggable_channels_model elements(page, &root.chans);
    // Emitting expand from the draggable tree reaches nothing. Emitting it from the plain model
    // reaches the window as one call named expand.
    emit elements.expand(root.chans);
    EXPECT_TRUE(window.calls().empty());
    emit follower.expand(root.chans);
    EXPECT_EQ(window.call_names(), (std::vector<std::string> { "expand" }));
}

} // namespace
