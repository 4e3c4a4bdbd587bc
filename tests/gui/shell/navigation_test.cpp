// Moving through the project tree from the main window: the jumps, going to an object with
// its history, Back, going to a point, a reference text or a program symbol, and the filters.
#include "called_subprogram.h"
#include "navigation_fixture.h"

#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/cnumber.h"
#include "zelta7/debugger/break_point.h"
#include "zelta7/devices/modules.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/program_records.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QPointer>

#include <string>
#include <vector>

namespace {

using test::navigation_window;

class nav_window : public navigation_window {
protected:
    void SetUp() override
    {
        navigation_window::SetUp();
        // Three regulators are made and enabled, then the models are rebuilt so the tree has rows
        // for them.
        root().regs.resize(3);
        // Enabled, so that the Active filter keeps their rows.
        for (std::size_t i = 0; i < 3; ++i)
            reg(i).enabled = true;
        w().rebuild_models();
    }

    regulator& reg(std::size_t i) { return root().regs.at(i); }

    channel& chan(const char* name)
    {
        // The channel is looked up from its parsed text. A missing channel is reported with its
        // name.
        channel* c = root().chans.find_channel(cnumber::parse(name));
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }

    // Matches the action's full text, mnemonic ampersand included. A miss adds a non-fatal failure
    // and returns nullptr.
    QAction* action(const char* text)
    {
        for (QAction* a : w().findChildren<QAction*>())
            if (a->text() == QLatin1String(text))
                return a;
        ADD_FAILURE() << "no action " << text;
        return nullptr;
    }

    // The elements tree's proxy. If that view holds another kind of model, the result is nullptr.
    proxy_model* elements() { return qobject_cast<proxy_model*>(w().elements_tree()->model()); }

    // A subprogram called from a group, which has no row of its own, and the group's call
    // block; the program's subprograms are: 0 the callee, 1 the group, 2 a plain one.
    void add_called_subprogram()
    {
        program& p = root().prog;
        ::add_called_subprogram(p);
        subprogram plain;
        plain.set_caption("Plain");
        plain.set_text("public level = NOT(1)\n", false, true);
        p.push_back(plain);
        update_subprogram_names(p);
        for (std::size_t i = 0; i < p.size(); ++i)
            p.at(i).rebuild_blocks();
        // The group holds exactly one block, its call to subprogram 0.
        ASSERT_EQ(p.at(1).size(), 1u);
        w().rebuild_models();
        // The callee has no row of its own, while the group's call block and the plain subprogram
        // do. The later navigation cases depend on this.
        ASSERT_FALSE(row(p.at(0)).isValid());
        ASSERT_TRUE(row(p.at(1).at(0)).isValid());
        ASSERT_TRUE(row(p.at(2)).isValid());
    }
};

TEST_F(nav_window, jumps_move_one_step_and_stop_at_the_edges)
{
    using jump = void (main_window::*)();
    struct jump_case {
        const char* name;
        unit* from;
        jump slot;
        unit* to;
    };
    unit* list = &root().regs;
    // Each case selects from, runs one jump and expects to. At the edges (last sibling, first
    // sibling, a leaf, a top-level row) the selection stays where it was.
    const jump_case cases[] = {
        { "first child", list, &main_window::jump_to_first_child, &reg(0) },
        { "next sibling", &reg(0), &main_window::jump_to_next_sibling, &reg(1) },
        { "previous sibling", &reg(2), &main_window::jump_to_prev_sibling, &reg(1) },
        { "parent", &reg(1), &main_window::jump_to_parent, list },
        { "next after the last", &reg(2), &main_window::jump_to_next_sibling, &reg(2) },
        { "previous before the first", &reg(0), &main_window::jump_to_prev_sibling, &reg(0) },
        { "child of a leaf", &reg(1), &main_window::jump_to_first_child, &reg(1) },
        { "parent of a top-level row", list, &main_window::jump_to_parent, list },
    };
    for (const jump_case& c : cases) {
        SCOPED_TRACE(c.name);
        select(*c.from);
        (w().*c.slot)();
        EXPECT_EQ(current(), c.to);
    }
    // Jumps never write to the navigation history.
    EXPECT_TRUE(w().navigation_history().empty());
}

TEST_F(nav_window, jumps_need_exactly_one_selected_row)
{
    select(reg(1));
    // A second row is added to the selection. With two rows selected, every jump leaves the
    // current row on reg(1).
    tree().selectionModel()->select(row(reg(2)), QItemSelectionModel::Select);
    for (auto slot : { &main_window::jump_to_parent, &main_window::jump_to_first_child,
             &main_window::jump_to_next_sibling, &main_window::jump_to_prev_sibling }) {
        (w().*slot)();
        EXPECT_EQ(current(), &reg(1));
    }
    tree().selectionModel()->clearSelection();
    // After clearing the selection the jump still does nothing, and the current index remains on
    // reg(1).
    w().jump_to_next_sibling();
    EXPECT_EQ(current(), &reg(1));
}

TEST_F(nav_window, going_to_an_object_remembers_the_previous_one_once)
{
    select(reg(0));
    // The page for the target receives one request: the object, the symbol, kind 1, field -1 and
    // an empty text.
    w().on_navigate(reg(1), "pump");
    EXPECT_EQ(current(), &reg(1));
    EXPECT_EQ(history_objects(), std::vector<unit*> { &reg(0) });
    ASSERT_EQ(page(typeid(regulator)).requests.size(), 1u);
    const validator_message& request = page(typeid(regulator)).requests[0];
    EXPECT_EQ(request.object, &reg(1));
    EXPECT_EQ(request.symbol, "pump");
    EXPECT_EQ(request.kind, 1u);
    EXPECT_EQ(request.field, -1);
    EXPECT_TRUE(request.text.empty());

    // Back on the first object, then elsewhere: the last entry already holds it.
    select(reg(0));
    // reg(0) is left again, but the last entry already holds it, so nothing is appended.
    w().on_navigate(reg(2), "");
    EXPECT_EQ(current(), &reg(2));
    EXPECT_EQ(history_objects(), std::vector<unit*> { &reg(0) });

    // Without remembering nothing is appended.
    w().on_navigate(reg(1), "", false);
    EXPECT_EQ(current(), &reg(1));
    EXPECT_EQ(history_objects(), std::vector<unit*> { &reg(0) });

    // Leaving reg(1), which the last entry does not hold, appends it.
    w().on_navigate(reg(0), "");
    EXPECT_EQ(history_objects(), (std::vector<unit*> { &reg(0), &reg(1) }));
}

TEST_F(nav_window, go_back_walks_the_history_without_adding_to_it)
{
    // On an empty history, Back changes nothing.
    w().on_go_back();
    EXPECT_TRUE(w().navigation_history().empty());

    select(reg(0));
    w().on_navigate(reg(1), "");
    w().on_navigate(reg(2), "");
    ASSERT_EQ(history_objects(), (std::vector<unit*> { &reg(0), &reg(1) }));

    // Each Back goes to the last entry and removes it, so the list shrinks by one without growing.
    w().on_go_back();
    EXPECT_EQ(current(), &reg(1));
    EXPECT_EQ(history_objects(), std::vector<unit*> { &reg(0) });
    w().on_go_back();
    EXPECT_EQ(current(), &reg(0));
    EXPECT_TRUE(w().navigation_history().empty());
    w().on_go_back();
    EXPECT_EQ(current(), &reg(0));
}

TEST_F(nav_window, an_object_without_a_row_is_left_alone_unless_a_group_calls_it)
{
    // Disabling DI1.2 under the Active filter removes its row. Navigating to it then leaves the
    // selection, the history and its page untouched.
    chan("DI1.2").enabled = false;
    action("&Active")->trigger();
    ASSERT_FALSE(row(chan("DI1.2")).isValid());
    select(reg(0));
    w().on_navigate(chan("DI1.2"), "x");
    EXPECT_EQ(current(), &reg(0));
    EXPECT_TRUE(w().navigation_history().empty());
    EXPECT_TRUE(page(typeid(discrete_input)).requests.empty());

    add_called_subprogram();
    program& p = root().prog;
    select(reg(0));
    // The callee has no row, so the group's call block becomes current. The block page's request
    // still names the callee itself and the symbol.
    w().on_navigate(p.at(0), "out");
    EXPECT_EQ(current(), &p.at(1).at(0));
    ASSERT_EQ(page(typeid(block)).requests.size(), 1u);
    EXPECT_EQ(page(typeid(block)).requests[0].object, &p.at(0));
    EXPECT_EQ(page(typeid(block)).requests[0].symbol, "out");
    EXPECT_EQ(history_objects(), std::vector<unit*> { &reg(0) });
}

TEST_F(nav_window, a_reference_text_sets_the_back_target)
{
    select(reg(0));
    // Going by a reference text sets back_target to the object left. The history stays empty.
    w().navigate(QStringLiteral("DI1.2"));
    EXPECT_EQ(current(), &chan("DI1.2"));
    EXPECT_EQ(w().back_target(), &reg(0));
    EXPECT_TRUE(w().navigation_history().empty());

    // back() returns to back_target and clears it. A second back() does nothing.
    w().back();
    EXPECT_EQ(current(), &reg(0));
    EXPECT_EQ(w().back_target(), nullptr);
    w().back();
    EXPECT_EQ(current(), &reg(0));

    // A regulator by its number when no channel has the text.
    select(chan("DI1.2"));
    // "REG2" is the second regulator, reg(1). Regulator numbers count from one.
    w().navigate(QStringLiteral("REG2"));
    EXPECT_EQ(current(), &reg(1));
    EXPECT_EQ(w().back_target(), &chan("DI1.2"));

    // Texts that name nothing here leave everything as it was.
    for (const char* text : { "REG9", "no such thing", "DI99999999999999.1", "" }) {
        SCOPED_TRACE(text);
        w().navigate(QString::fromLatin1(text));
        EXPECT_EQ(current(), &reg(1));
        EXPECT_EQ(w().back_target(), &chan("DI1.2"));
    }
}

TEST_F(nav_window, a_new_root_forgets_the_history_and_the_back_target)
{
    select(reg(0));
    w().on_navigate(reg(1), "");
    w().navigate(QStringLiteral("DI1.2"));
    ASSERT_FALSE(w().navigation_history().empty());
    ASSERT_NE(w().back_target(), nullptr);

    QPointer<proxy_model> old_model = w().project_proxy();
    // Nothing to save, so no question.
    w().remember_saved();
    // With the project marked saved, new_config replaces the root without a prompt. The history
    // and back_target must both be emptied.
    w().new_config();
    // The replaced root's tree model goes with it (the view deletes the model it drops).
    delete old_model.data();
    EXPECT_TRUE(w().navigation_history().empty());
    EXPECT_EQ(w().back_target(), nullptr);
    w().back();
    w().on_go_back();
    EXPECT_TRUE(w().navigation_history().empty());

    // Rebuilding the models for the same root forgets them as well.
    root().regs.resize(2);
    w().rebuild_models();
    select(root().regs.at(0));
    w().navigate(QStringLiteral("DI1.1"));
    ASSERT_NE(w().back_target(), nullptr);
    old_model = w().project_proxy();
    // Rebuilding the models even for the same root clears back_target.
    w().rebuild_models();
    delete old_model.data();
    EXPECT_EQ(w().back_target(), nullptr);
}

TEST_F(nav_window, a_point_goes_to_its_subprogram_or_its_call_block)
{
    add_called_subprogram();
    program& p = root().prog;
    struct point_case {
        const char* name;
        break_point point;
        unit* to;
    };
    const std::uint32_t none = break_point::none;
    // Points whose first field is 0 resolve through the subprogram number. A called subprogram
    // gives its call block, a plain one gives itself, and no number but a value in the third field
    // gives the generated subprogram. A first field of 1, or a number past the end, leaves reg(0)
    // selected.
    const point_case cases[] = {
        { "called subprogram: its call block", { 0, 0, 1, "", "" }, &p.at(1).at(0) },
        { "plain subprogram: itself", { 0, 2, 1, "", "" }, &p.at(2) },
        { "another kind of point", { 1, 2, 1, "", "" }, &reg(0) },
        { "subprogram number past the end", { 0, 3, 1, "", "" }, &reg(0) },
        { "no subprogram and no hash", { 0, none, none, "", "" }, &reg(0) },
        { "generated subprogram", { 0, none, 5, "", "" }, &p.generated() },
    };
    for (const point_case& c : cases) {
        SCOPED_TRACE(c.name);
        select(reg(0));
        w().navigate(c.point);
        EXPECT_EQ(current(), c.to);
    }
    // Going to a point touches neither the history nor back_target.
    EXPECT_TRUE(w().navigation_history().empty());
    EXPECT_EQ(w().back_target(), nullptr);
}

TEST_F(nav_window, a_symbol_is_looked_up_as_identifier_then_reference_then_public_name)
{
    add_called_subprogram();
    program& p = root().prog;
    // DI1.5 gets the identifier "REG1". The lookup below has to prefer it over the regulator that
    // the same text would name.
    p.set_prog_id(cnumber::parse("DI1.2"), "pump_on");
    p.set_prog_id(cnumber::parse("DI1.5"), "REG1");
    w().rebuild_models();
    subprogram& source = p.at(2);

    struct symbol_case {
        const char* symbol;
        unit* to;
    };
    // Identifiers match without regard to case. Reference texts such as "REG3" and "DI2.1" come
    // next, and public names such as "level" in the plain subprogram come last.
    const symbol_case cases[] = {
        { "pump_on", &chan("DI1.2") },
        { "PUMP_ON", &chan("DI1.2") },
        // An identifier comes before the reference its text would make.
        { "REG1", &chan("DI1.5") },
        { "REG3", &reg(2) },
        { "DI2.1", &chan("DI2.1") },
        { "level", &p.at(2) },
    };
    for (const symbol_case& c : cases) {
        SCOPED_TRACE(c.symbol);
        select(reg(0));
        w().on_go_to(source, c.symbol, "body line");
        EXPECT_EQ(current(), c.to);
        ASSERT_FALSE(w().navigation_history().empty());
        // Each successful lookup appends the source subprogram together with the text passed in,
        // so Back returns to that line.
        EXPECT_EQ(w().navigation_history().back().first, &source);
        EXPECT_EQ(w().navigation_history().back().second, QStringLiteral("body line"));
    }

    // Unknown symbols move nothing and add nothing.
    const std::size_t entries = w().navigation_history().size();
    // An unknown identifier, an out-of-range regulator and an out-of-range channel all leave the
    // selection and the history length unchanged.
    for (const char* symbol : { "nothing_here", "REG200", "DI99999999999999.1" }) {
        SCOPED_TRACE(symbol);
        select(reg(0));
        w().on_go_to(source, symbol, "x");
        EXPECT_EQ(current(), &reg(0));
        EXPECT_EQ(w().navigation_history().size(), entries);
    }
}

TEST_F(nav_window, going_to_a_symbol_records_the_source_once_and_the_page_gets_the_symbol)
{
    add_called_subprogram();
    program& p = root().prog;
    subprogram& source = p.at(2);
    select(source);
    w().on_go_to(source, "REG2", "line 3");
    EXPECT_EQ(current(), &reg(1));
    // The object left and the source are the same: one entry, with the text to return to.
    ASSERT_EQ(w().navigation_history().size(), 1u);
    EXPECT_EQ(w().navigation_history()[0].first, &source);
    ASSERT_EQ(page(typeid(regulator)).requests.size(), 1u);
    EXPECT_EQ(page(typeid(regulator)).requests[0].symbol, "REG2");

    select(reg(0));
    // From reg(0), the object left is recorded and then the source, giving source, reg(0), source.
    w().on_go_to(source, "REG3", "line 4");
    EXPECT_EQ(history_objects(), (std::vector<unit*> { &source, &reg(0), &source }));
    EXPECT_EQ(w().navigation_history().back().second, QStringLiteral("line 4"));
}

TEST_F(nav_window, filters_refilter_both_trees_and_follow_their_actions)
{
    root().modules.make_module(273, true).set_group(channel_type_definition::di, "DI1");
    chan("DI1.1").enabled = true;
    chan("DI2.1").enabled = true;
    w().rebuild_models();
    QAction* active = action("&Active");
    QAction* assigned = action("&Assigned");
    ASSERT_TRUE(active && assigned);
    ASSERT_TRUE(active->isCheckable() && assigned->isCheckable());

    struct shown {
        bool di11, di12, di21;
    };
    auto rows_in = [&](proxy_model* proxy) {
        return shown { proxy->index_of(&chan("DI1.1")).isValid(), proxy->index_of(&chan("DI1.2")).isValid(),
            proxy->index_of(&chan("DI2.1")).isValid() };
    };
    auto expect_rows = [&](bool di11, bool di12, bool di21) {
        // Each check covers both the project tree and the elements tree, so one filter change has
        // to refilter both.
        for (proxy_model* proxy : { w().project_proxy(), elements() }) {
            const shown s = rows_in(proxy);
            EXPECT_EQ(s.di11, di11);
            EXPECT_EQ(s.di12, di12);
            EXPECT_EQ(s.di21, di21);
        }
    };

    expect_rows(true, true, true);
    // Active alone hides the disabled DI1.2.
    active->trigger();
    EXPECT_TRUE(active->isChecked());
    EXPECT_TRUE(proxy_model::active);
    expect_rows(true, false, true);
    // With both filters on, all three rows show again. With Assigned alone, only DI2.1 is hidden.
    assigned->trigger();
    EXPECT_TRUE(proxy_model::assigned);
    expect_rows(true, true, true);
    active->trigger();
    EXPECT_FALSE(proxy_model::active);
    expect_rows(true, true, false);
    assigned->trigger();
    EXPECT_FALSE(proxy_model::assigned);
    expect_rows(true, true, true);

    // The slots read the actions' states.
    assigned->setChecked(true);
    w().on_assigned_clicked();
    EXPECT_TRUE(proxy_model::assigned);
    expect_rows(true, true, false);
}

} // namespace
