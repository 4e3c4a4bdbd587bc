/*
 * Checks the model behind a panel's statistics list, driving it against a real configuration root
 * so that every edit lands in the panel's statistica items. The model has two columns, a channel
 * and a statistic type. Rows are added and removed through the usual item-model calls and
 * reordered with move_up and move_down. Channels reach the channel column only by dropping analog
 * references, whether the program's own drag data or text from another program. The signal spy
 * checks that only accepted drops report a change.
 */
#include "gui/framework/mime_data.h"
#include "gui/models/statistica_model.h"

#include "process_models_support.h"
#include "support/gui_model_tester.h"

#include "zelta7/channels/channel.h"
#include "zelta7/channels/channels.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_list.h"
#include "zelta7/panels/statistica.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QSignalSpy>

#include <memory>

// One test walks the list from empty to its limit, then through drops, refusals and reordering, so
// each step builds on the items left by the steps before.
TEST(statistica_model, lists_items_and_takes_analog_channels_onto_the_channel_column)
{
    zelta7 root;
    statistica& stat = root.panels[2].stat;
    // The model gets no parent, so no host window follows its row changes; it edits the statistica
    // of the third panel directly.
    statistica_model model(nullptr, &stat);
    test::attach_model_tester(&model);
    EXPECT_EQ(test::header(model, 0), QStringLiteral("Channel"));
    EXPECT_EQ(test::header(model, 1), QStringLiteral("Stat type"));
    EXPECT_EQ(model.mimeTypes(), unit_mime_formats(mime_ai | mime_ao));
    for (int i = 0; i < 72; ++i)
        ASSERT_TRUE(model.insertRows(0, 1)) << i;
    EXPECT_FALSE(model.insertRow(0));
    EXPECT_EQ(stat.size(), 72u);
    // A fresh item's type shows as "Average" and gives 1 in the user role, while its channel is an
    // empty reference and shows that reference's text form.
    EXPECT_EQ(test::cell(model, 71, 1), QStringLiteral("Average"));
    EXPECT_EQ(model.data(model.index(71, 1), Qt::UserRole).toUInt(), 1u);
    EXPECT_EQ(test::cell(model, 71, 0).toStdString(), cnumber().to_text());
    // Only the channel column accepts drops; the type column is neither a drop target nor settable
    // with a plain value.
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsDropEnabled);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsDropEnabled);
    EXPECT_FALSE(model.setData(model.index(0, 1), 2));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    unit_mime_data own(cnumber(42, 1));
    EXPECT_TRUE(model.dropMimeData(&own, Qt::CopyAction, -1, -1, model.index(0, 0)));
    EXPECT_EQ(stat.at(0).chan, cnumber(42, 1));
    EXPECT_EQ(test::cell(model, 0, 0).toStdString(), test::display_of(root, cnumber(42, 1)));
    // The display role shows the channel's name, and the user role gives its identifier text.
    EXPECT_EQ(test::cell(model, 0, 0, Qt::UserRole), QStringLiteral("AI3.2"));
    // Foreign text is matched without regard to case, so the lowercase "ao2.8" still resolves to
    // an analog output reference.
    EXPECT_TRUE(model.dropMimeData(test::foreign("ao2.8").get(), Qt::CopyAction, -1, -1, model.index(1, 0)));
    EXPECT_EQ(stat.at(1).chan, cnumber(121, 7));
    EXPECT_EQ(changed.count(), 2);
    // Refused: the Stat type column, a move, another kind of channel (own or foreign), a text
    // that is no reference, a whole group, a row beside the items.
    struct refused_case {
        const char* name;
        std::unique_ptr<QMimeData> data;
        Qt::DropAction action;
        QModelIndex parent;
    };
    // Each case targets row 2, which no accepted drop has touched, so a refusal must leave its
    // channel invalid.
    refused_case refused[] = {
        { "type column", test::foreign("AI1.1"), Qt::CopyAction, model.index(2, 1) },
        { "move", test::foreign("AI1.1"), Qt::MoveAction, model.index(2, 0) },
        { "own discrete", std::make_unique<unit_mime_data>(cnumber(3, 3)), Qt::CopyAction, model.index(2, 0) },
        { "foreign discrete", test::foreign("DO1.1"), Qt::CopyAction, model.index(2, 0) },
        { "no reference", test::foreign("hello"), Qt::CopyAction, model.index(2, 0) },
        { "group", test::foreign("AI1"), Qt::CopyAction, model.index(2, 0) },
        { "no row", test::foreign("AI1.1"), Qt::CopyAction, QModelIndex() },
    };
    for (refused_case& c : refused) {
        EXPECT_FALSE(model.dropMimeData(c.data.get(), c.action, -1, -1, c.parent)) << c.name;
        EXPECT_FALSE(stat.at(2).chan.is_valid()) << c.name;
    }
    // Still two: refused drops emit no dataChanged.
    EXPECT_EQ(changed.count(), 2);

    // A channel that does not exist shows its text form.
    stat.at(3).chan = cnumber(79, 9);
    EXPECT_EQ(test::cell(model, 3, 0), QString::fromStdString(cnumber(79, 9).to_text()));

    // Giving row 0 a distinct type shows that moving a row carries the whole item, type included,
    // and not just its channel.
    stat.at(0).type = stat_kind(stat_definition::sumh);
    // move_down(0) swaps rows 0 and 1, and move_up(1) swaps them back, so row 0 ends with sumh
    // again.
    ASSERT_TRUE(model.move_down(0));
    EXPECT_EQ(stat.at(1).chan, cnumber(42, 1));
    EXPECT_EQ(stat.at(0).chan, cnumber(121, 7));
    ASSERT_TRUE(model.move_up(1));
    EXPECT_EQ(stat.at(0).type.value(), stat_definition::sumh);
    // Moving past either end fails: row 0 cannot go up and row 71, the last, cannot go down.
    EXPECT_FALSE(model.move_up(0));
    EXPECT_FALSE(model.move_down(71));
    // Removing the last row leaves 71 items, so row 71 no longer exists for a second removal.
    ASSERT_TRUE(model.removeRow(71));
    EXPECT_FALSE(model.removeRow(71));
    EXPECT_EQ(stat.size(), 71u);
}
