// The reference pickers the factories make: which objects their popups offer, what their lines
// complete, which texts they take, the initial text, and the cascade heads a bar screen's
// picker shows without letting them be picked.
#include "gui/framework/tree_box_factories.h"

#include "gui/framework/gui_helpers.h"
#include "gui/framework/tree_box.h"
#include "gui/models/proxy_model.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/zelta7.h"

#include "support/gui_host_window.h"

#include <gtest/gtest.h>

#include <QCompleter>
#include <QStringListModel>
#include <QTreeView>

#include <functional>
#include <memory>

namespace {

// Converts a unit's display name to a QString, so the expected top rows are spelled exactly as the
// popup's model shows the same units.
QString name_of(const unit& u)
{
    return to_qstring(u.display_name());
}

// The display texts of the popup's rows under parent.
QStringList rows_under(const QAbstractItemModel& m, const QModelIndex& parent = QModelIndex())
{
    // Only column 0 and only the direct children of parent are read; the default invalid parent
    // gives the model's top-level rows.
    QStringList out;
    for (int i = 0; i < m.rowCount(parent); ++i)
        out << m.index(i, 0, parent).data().toString();
    return out;
}

// Gives an empty list when the line has no completer or its model is not a QStringListModel, so a
// box without completions matches an empty expected list.
QStringList completions(const TreeBox& box)
{
    const QCompleter* c = box.line()->completer();
    const auto* list = c ? qobject_cast<const QStringListModel*>(c->model()) : nullptr;
    return list ? list->stringList() : QStringList();
}

class tree_box_factories : public ::testing::Test {
protected:
    tree_box_factories()
    {
        // Five regulators and two tasks give the pickers REG1 to REG5 and TSK1, TSK2. The statics
        // proxy_model::active and assigned are reset so that every test starts from the same
        // filter state.
        for (int i = 0; i < 5; ++i)
            root.regs.push_back(regulator());
        root.tasks.push_back(prog_task());
        root.tasks.push_back(prog_task());
        root.prog.set_prog_id(cnumber::parse("DI1.2"), "pump_on");
        root.prog.set_prog_id(cnumber::parse("AI2.1"), "level");
        root.prog.set_prog_id(cnumber::parse("DO1.1"), "valve");
        // Only these three channels get a program identifier and are enabled. They are the only
        // source of the expected completions, such as "DI1.2(pump_on)".
        for (const char* ref : {"DI1.2", "AI2.1", "DO1.1"})
            root.chans.find_channel(cnumber::parse(ref))->enabled = true;
        proxy_model::active = false;
        proxy_model::assigned = false;
    }

    zelta7 root;
    test::host_window window;
};

TEST_F(tree_box_factories, each_factory_offers_its_objects_and_takes_its_texts)
{
    channels& chans = root.chans;
    // top_rows are the popup's top-level rows. initial goes to the factory, and initial_taken says
    // whether the box shows it. taken and refused are passed to validate. completed is the
    // completer's word list, in order.
    const struct {
        const char* name;
        std::function<TreeBox*(const QString&)> make;
        QStringList top_rows;
        const char* initial;
        bool initial_taken;
        QStringList taken, refused, completed;
    } cases[] = {
        {"unit tree box", [&](const QString& t) { return create_unit_tree_box(&window, &chans, t, proxy_model::discrete_inputs); },
         {name_of(chans.discrete_inputs())}, "DI1.2", true, {"DI1.2", "ao40.8"}, {"DI1", "TSK1", "REG1", "DI1.2x"},
         {"DI1.2(pump_on)"}},
        {"unit tree box, a task given", [&](const QString& t) { return create_unit_tree_box(&window, &chans, t, proxy_model::discrete_inputs); },
         {name_of(chans.discrete_inputs())}, "TSK1", false, {}, {}, {"DI1.2(pump_on)"}},
        {"channels tree box", [&](const QString& t) {
             // The last argument becomes the proxy's mode, as the group-picker test checks. This
             // box takes group references such as DI3 but refuses the channel DI3.1, REG1 and the
             // empty text.
             return create_channels_tree_box(&window, &chans, t, proxy_model::di_groups | proxy_model::do_groups, 0); },
         {name_of(chans.discrete_inputs()), name_of(chans.discrete_outputs())}, "DI3", true, {"DI3", "ai40"},
         {"DI3.1", "REG1", ""}, {}},
        {"channels tree box, a channel given", [&](const QString& t) {
             return create_channels_tree_box(&window, &chans, t, proxy_model::di_groups, 2); },
         {name_of(chans.discrete_inputs())}, "DI3.1", false, {}, {}, {}},
        {"bar cell tree box", [&](const QString& t) {
             // The final false leaves cascade heads enabled. With regulators and analog inputs
             // asked for, the top rows are the channel list and the regulator list.
             return create_bar_cell_tree_box(&window, &root, t, proxy_model::regulators | proxy_model::analog_inputs, false); },
         {name_of(root.chans), name_of(root.regs)}, "REG3", true, {"REG3", "reg100", "AI1.2", "DO3.4"}, {"TSK1", "AI1", "REG"},
         {"AI2.1(level)"}},
        {"task tree box", [&](const QString& t) { return create_task_tree_box(&window, &root, t); },
         {name_of(root.chans), name_of(root.tasks)}, "TSK2", true, {"TSK2", "AI1.1", "DI4.2"}, {"REG1", "DI4", "TSK"},
         {"AI2.1(level)"}},
    };
    for (const auto& c : cases) {
        // The unique_ptr deletes the box at the end of each case, and the QObject destructor
        // removes it from the window's children.
        std::unique_ptr<TreeBox> box(c.make(QString::fromLatin1(c.initial)));
        ASSERT_NE(box->tree()->model(), nullptr) << c.name;
        EXPECT_EQ(rows_under(*box->tree()->model()), c.top_rows) << c.name;
        // A refused initial text, such as TSK1 in a discrete-input picker, leaves the line empty.
        // The completions are still built.
        if (c.initial_taken) {
            EXPECT_EQ(box->current_text(), QLatin1String(c.initial)) << c.name;
            EXPECT_FALSE(box->line()->text().isEmpty()) << c.name;
        } else {
            EXPECT_TRUE(box->line()->text().isEmpty()) << c.name;
        }
        for (const QString& t : c.taken)
            EXPECT_TRUE(box->validate(t)) << c.name << ": " << t.toStdString();
        for (const QString& t : c.refused)
            EXPECT_FALSE(box->validate(t)) << c.name << ": " << t.toStdString();
        // The lists are joined into one string, so both order and content are compared and a
        // mismatch prints as one readable line.
        EXPECT_EQ(completions(*box).join(QLatin1Char(' ')).toStdString(), c.completed.join(QLatin1Char(' ')).toStdString())
            << c.name;
    }
}

TEST_F(tree_box_factories, a_group_picker_ends_at_the_groups_of_its_kinds)
{
    // A discrete-output group picker in mode 0, starting at DO7.
    std::unique_ptr<TreeBox> box(create_channels_tree_box(&window, &root.chans, QStringLiteral("DO7"), proxy_model::do_groups, 0));
    const QAbstractItemModel& m = *box->tree()->model();
    EXPECT_EQ(dynamic_cast<const proxy_model&>(m).mode(), 0);
    EXPECT_EQ(dynamic_cast<const proxy_model&>(m).kind_mask(), proxy_model::do_groups);
    ASSERT_EQ(m.rowCount(), 1);
    const QModelIndex list = m.index(0, 0);
    const QStringList groups = rows_under(m, list);
    // The one top row holds 40 groups, DO1 first, and each group row is a leaf.
    ASSERT_EQ(groups.size(), 40);
    EXPECT_EQ(groups.front(), QStringLiteral("DO1"));
    EXPECT_EQ(m.rowCount(m.index(0, 0, list)), 0) << "a group has no channel rows";
    EXPECT_EQ(box->current_text(), QStringLiteral("DO7"));
    // treebox_get_signal parses the current text back into the same reference.
    EXPECT_EQ(treebox_get_signal(*box), cnumber::parse("DO7"));

    // The module group delegate's mode reaches the proxy.
    std::unique_ptr<TreeBox> delegate_box(create_channels_tree_box(&window, &root.chans, QString(), proxy_model::ai_groups, 2));
    EXPECT_EQ(dynamic_cast<const proxy_model&>(*delegate_box->tree()->model()).mode(), 2);
    EXPECT_TRUE(delegate_box->line()->text().isEmpty());
}

TEST_F(tree_box_factories, cascade_heads_are_shown_but_not_picked)
{
    // Regulators 0 and 1, and 2 and 3, are cascade pairs; the last one, 4, has the flag but no
    // partner.
    root.regs.at(0).casc = true;
    root.regs.at(2).casc = true;
    root.regs.at(4).casc = true;
    // Each query builds a new box with the given disable flag. It returns whether the regulator's
    // row carries ItemIsEnabled.
    const auto enabled = [&](bool disable, std::size_t reg) {
        std::unique_ptr<TreeBox> box(create_bar_cell_tree_box(&window, &root, QString(), proxy_model::regulators, disable));
        auto& proxy = dynamic_cast<proxy_model&>(*box->tree()->model());
        const QModelIndex row = proxy.index_of(&root.regs.at(reg));
        EXPECT_TRUE(row.isValid()) << reg;
        return bool(proxy.flags(row) & Qt::ItemIsEnabled);
    };
    const struct {
        std::size_t reg;
        bool on;
    } rows[] = {{0, false}, {2, false}, {4, true}};
    for (const auto& r : rows) {
        // With disabling on, heads 0 and 2 are disabled while 4, which has no partner, stays
        // enabled. With disabling off, every row is enabled.
        EXPECT_EQ(enabled(true, r.reg), r.on) << r.reg;
        EXPECT_TRUE(enabled(false, r.reg)) << r.reg;
    }
    // A head's partner follows it: the proxy leaves it out of the popup.
    std::unique_ptr<TreeBox> box(create_bar_cell_tree_box(&window, &root, QString(), proxy_model::regulators, true));
    auto& proxy = dynamic_cast<proxy_model&>(*box->tree()->model());
    EXPECT_FALSE(proxy.index_of(&root.regs.at(1)).isValid());
    EXPECT_FALSE(proxy.index_of(&root.regs.at(3)).isValid());

    // A cell model built directly on regulator 0 with disabling on. The flags of its root index
    // lack ItemIsEnabled. After switching the disabling off they equal the plain unit_model flags.
    bar_screen_cell_model model(nullptr, &root.regs.at(0), true);
    EXPECT_FALSE(model.flags(QModelIndex()) & Qt::ItemIsEnabled) << "an invalid index stands for the model's root";
    model.set_disable_cascade_masters(false);
    EXPECT_EQ(model.flags(QModelIndex()), model.unit_model::flags(QModelIndex()));
}

} // namespace
