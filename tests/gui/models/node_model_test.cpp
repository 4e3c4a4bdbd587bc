/*
 * Checks the two-column model over one node's pairs of own and external groups: its headers, the
 * four group formats it accepts, the 160-row cap, typed and dropped group entry, and row removal.
 * Edits go straight into the node, so each step is checked on both the model and the node.
 */
#include "gui/framework/mime_data.h"
#include "gui/models/nodes_model.h"

#include "process_models_support.h"
#include "support/gui_model_tester.h"

#include "zelta7/devices/node.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QSignalSpy>

#include <memory>

TEST(node_model, pairs_groups_typed_or_dropped)
{
    node n;
    node_model model(nullptr, &n);
    test::attach_model_tester(&model);
    EXPECT_EQ(test::header(model, 0), QStringLiteral("Own Group"));
    EXPECT_EQ(test::header(model, 1), QStringLiteral("External Group"));
    EXPECT_EQ(model.mimeTypes(), unit_mime_formats(mime_di_gr | mime_ai_gr | mime_do_gr | mime_ao_gr));
    // Row 3 lies past the count on the first passes and is still accepted; after 160 rows even row
    // 0 is refused.
    for (int i = 0; i < 160; ++i)
        ASSERT_TRUE(model.insertRows(3, 1)) << i;
    EXPECT_FALSE(model.insertRow(0));
    EXPECT_EQ(n.size(), 160u);
    EXPECT_EQ(test::cell(model, 0, 0).toStdString(), cnumber().to_text());
    EXPECT_EQ(model.flags(model.index(0, 1)),
        Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    unit_mime_data own(cnumber::from_group(3));
    EXPECT_TRUE(model.dropMimeData(&own, Qt::CopyAction, -1, -1, model.index(0, 1)));
    EXPECT_EQ(n.at(0).ext, cnumber::from_group(3));
    EXPECT_EQ(test::cell(model, 0, 1), QStringLiteral("DI4"));
    EXPECT_EQ(test::cell(model, 0, 1, Qt::UserRole), QStringLiteral("DI4"));
    // Foreign drops carry plain text only; lowercase "ao3" is still read and lands in the own
    // group of the dropped-on row.
    EXPECT_TRUE(model.dropMimeData(test::foreign("ao3").get(), Qt::CopyAction, -1, -1, model.index(0, 0)));
    EXPECT_EQ(n.at(0).own, cnumber::from_group(122));
    EXPECT_TRUE(model.dropMimeData(test::foreign("AI1").get(), Qt::MoveAction, -1, -1, model.index(1, 0)));
    EXPECT_TRUE(model.dropMimeData(test::foreign("AI1").get(), Qt::CopyAction, 1, 0, QModelIndex()));
    EXPECT_FALSE(n.at(1).own.is_valid());
    EXPECT_TRUE(model.setData(model.index(1, 0), QStringLiteral("nonsense")));
    EXPECT_EQ(n.at(1).own, cnumber());
    EXPECT_FALSE(model.setData(model.index(1, 0), QStringLiteral("DI1"), Qt::UserRole));
    // Only the group drop, the "ao3" drop and the "nonsense" edit emitted dataChanged; the two
    // "AI1" drops and the UserRole edit emitted nothing.
    EXPECT_EQ(changed.count(), 3);
    ASSERT_TRUE(model.removeRow(0));
    // Row 0 is now the former row 1, whose own group the "nonsense" edit left as an empty
    // reference.
    EXPECT_FALSE(n.at(0).own.is_valid());
    EXPECT_FALSE(model.removeRow(159));
}
