/*
 * Checks the model of a regulator's task sources, a single-column list of references to analog
 * channels or tasks. References enter either as typed text through setData or by dropping the
 * program's own drag data or another program's text. Unlike the statistics model, a drop with a
 * move action, or one beside the rows, still returns true but stores nothing. The test ends by
 * saving and loading the configuration to see the list survive unchanged.
 */
#include "gui/framework/mime_data.h"
#include "gui/models/task_comp_model.h"

#include "process_models_support.h"
#include "support/gui_model_tester.h"

#include "zelta7/channels/channel.h"
#include "zelta7/channels/channels.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/process/regulator.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QSignalSpy>

#include <memory>

TEST(task_comp_model, takes_channels_and_tasks_by_text_and_drop)
{
    zelta7 root;
    root.tasks.push_back(prog_task());
    root.regs.push_back(regulator());
    // The list belongs to the first regulator's panel; the model also gets the root to resolve
    // references to names.
    task_comp_list& list = root.regs.at(0).panel.task_chans;
    task_comp_model model(nullptr, &list, &root);
    test::attach_model_tester(&model);
    EXPECT_EQ(test::header(model, 0), QStringLiteral("Task"));
    EXPECT_EQ(model.mimeTypes(), unit_mime_formats(mime_ai | mime_ao | mime_task));
    // Inserting at row 7 succeeds even while the list is shorter, up to 25 items; after that any
    // insertion fails.
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(model.insertRows(7, 1)) << i;
    EXPECT_FALSE(model.insertRow(0));
    EXPECT_EQ(list.size(), 25u);
    // A new item holds an empty reference and shows that reference's display text.
    EXPECT_EQ(test::cell(model, 0, 0).toStdString(), cnumber().to_display_text());

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const cnumber ai(41, 2);
    // Typed text is parsed without regard to case, and the user role gives the identifier back in
    // its canonical form.
    EXPECT_TRUE(model.setData(model.index(0, 0), QStringLiteral("ai2.3")));
    EXPECT_EQ(list.at(0).cnum, ai);
    EXPECT_EQ(test::cell(model, 0, 0).toStdString(), test::display_of(root, ai));
    EXPECT_EQ(test::cell(model, 0, 0, Qt::UserRole), QStringLiteral("AI2.3"));
    // Text that names nothing is accepted as an edit and counted as a change, but it leaves the
    // reference invalid.
    EXPECT_TRUE(model.setData(model.index(1, 0), QStringLiteral("no reference")));
    EXPECT_FALSE(list.at(1).cnum.is_valid());
    EXPECT_FALSE(model.setData(model.index(1, 0), QStringLiteral("AI1.1"), Qt::UserRole));
    EXPECT_EQ(changed.count(), 2);

    // The program's own drag of a task and another program's text alike.
    unit_mime_data own(cnumber(cnumber::task_code, 0));
    EXPECT_TRUE(model.dropMimeData(&own, Qt::CopyAction, -1, -1, model.index(2, 0)));
    EXPECT_EQ(list.at(2).cnum, cnumber(cnumber::task_code, 0));
    EXPECT_EQ(test::cell(model, 2, 0).toStdString(), cnumber(cnumber::task_code, 0).to_display_text());
    EXPECT_TRUE(model.dropMimeData(test::foreign("AO1.1").get(), Qt::CopyAction, -1, -1, model.index(3, 0)));
    EXPECT_EQ(list.at(3).cnum, cnumber(120, 0));
    // A move, or a drop beside the rows, changes nothing.
    EXPECT_TRUE(model.dropMimeData(test::foreign("AO1.2").get(), Qt::MoveAction, -1, -1, model.index(4, 0)));
    EXPECT_TRUE(model.dropMimeData(test::foreign("AO1.2").get(), Qt::CopyAction, 4, 0, QModelIndex()));
    EXPECT_FALSE(list.at(4).cnum.is_valid());

    // Removing row 0 shifts everything up, so the task dropped at row 2 now sits at row 1.
    ASSERT_TRUE(model.removeRow(0));
    EXPECT_EQ(list.at(1).cnum, cnumber(cnumber::task_code, 0));
    // After the removal 24 items remain, so row 24 does not exist.
    EXPECT_FALSE(model.removeRow(24));
    // The regulator keeps its task sources in the project file.
    const auto back = test::through_project_file(root);
    EXPECT_TRUE(back->regs.at(0).panel.task_chans == list);
}
