/*
 * Tests links_model and valves_model, both named_list_model over lists that hold up to 32
 * elements, through one table of list_case entries so every test runs once per list. A case fills
 * its list with elements marked 0 to count-1 in one field, makes the model, reads the marks back
 * and calls the concrete model's moves through a cast. shown_list puts a full list under a model
 * in a host window that records the model's resets and expands. The tests then compare mark
 * sequences to see which elements went, came or swapped, and the names by position. The last test
 * sends the links through the project file.
 */
#include "gui/models/links_valves_model.h"

#include "process_models_support.h"
#include "support/gui_host_window.h"
#include "support/gui_model_tester.h"

#include "zelta7/process/link_list.h"
#include "zelta7/process/valve.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using names = std::vector<std::string>;

// What the two models are checked through: each of their lists of 32 elements told apart by
// one field, and the element's display name prefix.
struct list_case {
    // Case label for failure messages, display name prefix and expected column header.
    const char* name;
    const char* prefix;
    const char* header;
    // Makes the list hold count elements, the i-th marked with i.
    std::function<void(zelta7&, std::size_t count)> fill;
    // Makes the case's concrete model over the project's list, under the given parent.
    std::function<named_list_model*(QObject* parent, zelta7&)> make;
    // Reads the field fill wrote, so marks can follow an element wherever it moves.
    std::function<std::uint32_t(const zelta7&, std::size_t)> mark;
    std::function<std::size_t(const zelta7&)> size;
    // The element as a unit, for parent() and display_name().
    std::function<const unit&(const zelta7&, std::size_t)> element;
    // Moves cast the base reference back to the concrete model type to reach its move_up and
    // move_down.
    std::function<bool(named_list_model&, int)> move_up;
    std::function<bool(named_list_model&, int)> move_down;
};

std::vector<list_case> cases()
{
    // Links are marked through net_num, valves through the index of mode, set as cnumber(0, i).
    return {
        {"links", "Link", "Name",
         [](zelta7& root, std::size_t count) {
             root.links.resize(count);
             for (std::size_t i = 0; i < count; ++i)
                 root.links.at(i).net_num = static_cast<std::uint32_t>(i);
         },
         [](QObject* parent, zelta7& root) -> named_list_model* { return new links_model(parent, &root.links); },
         [](const zelta7& root, std::size_t i) { return root.links.at(i).net_num; },
         [](const zelta7& root) { return root.links.size(); },
         [](const zelta7& root, std::size_t i) -> const unit& { return root.links.at(i); },
         [](named_list_model& m, int row) { return dynamic_cast<links_model&>(m).move_up(row); },
         [](named_list_model& m, int row) { return dynamic_cast<links_model&>(m).move_down(row); }},
        {"valves", "Valve", "Name",
         [](zelta7& root, std::size_t count) {
             root.valves.resize(count);
             for (std::size_t i = 0; i < count; ++i)
                 root.valves.at(i).mode = cnumber(0, static_cast<std::uint32_t>(i));
         },
         [](QObject* parent, zelta7& root) -> named_list_model* { return new valves_model(parent, &root.valves); },
         [](const zelta7& root, std::size_t i) { return root.valves.at(i).mode.index; },
         [](const zelta7& root) { return root.valves.size(); },
         [](const zelta7& root, std::size_t i) -> const unit& { return root.valves.at(i); },
         [](named_list_model& m, int row) { return dynamic_cast<valves_model&>(m).move_up(row); },
         [](named_list_model& m, int row) { return dynamic_cast<valves_model&>(m).move_down(row); }},
    };
}

// The marks in list order; after removing the first and last of 32 it reads 1 to 30.
std::vector<std::uint32_t> marks(const list_case& c, const zelta7& root)
{
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < c.size(root); ++i)
        out.push_back(c.mark(root, i));
    return out;
}

// A full list of a case under a model with its tester, in a host window that records what the
// model tells the main window.
struct shown_list {
    // Filling to 32 makes the list full before the model is made; the model's parent widget sits
    // in window, so its calls are recorded.
    explicit shown_list(const list_case& c)
    {
        c.fill(root, 32);
        model = c.make(new QWidget(&window), root);
        test::attach_model_tester(model);
    }

    test::host_window window;
    zelta7 root;
    named_list_model* model = nullptr;
};

} // namespace

TEST(links_valves_model, one_read_only_column_of_names_by_position)
{
    for (const list_case& c : cases()) {
        shown_list shown(c);
        test::host_window& window = shown.window;
        named_list_model* model = shown.model;
        // Names follow position alone: rows 1 and 32 read "<prefix> 1" and "<prefix> 32".
        ASSERT_EQ(model->rowCount(), 32) << c.name;
        EXPECT_EQ(model->columnCount(), 1) << c.name;
        EXPECT_EQ(model->columnCount(model->index(0, 0)), 0) << c.name;
        EXPECT_EQ(model->rowCount(model->index(0, 0)), 0) << c.name;
        EXPECT_EQ(test::header(*model, 0), QLatin1String(c.header)) << c.name;
        EXPECT_EQ(test::cell(*model, 0, 0), QLatin1String(c.prefix) + QStringLiteral(" 1")) << c.name;
        EXPECT_EQ(test::cell(*model, 31, 0), QLatin1String(c.prefix) + QStringLiteral(" 32")) << c.name;
        EXPECT_FALSE(model->data(model->index(3, 0), Qt::UserRole).isValid()) << c.name;
        EXPECT_EQ(model->flags(model->index(3, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled) << c.name;
        EXPECT_EQ(model->flags(QModelIndex()), Qt::NoItemFlags) << c.name;
        // The single column is read-only: setData is refused and the name stays.
        EXPECT_FALSE(model->setData(model->index(3, 0), QStringLiteral("Renamed"))) << c.name;
        EXPECT_EQ(test::cell(*model, 3, 0), QLatin1String(c.prefix) + QStringLiteral(" 4")) << c.name;
        // Queries alone make no calls to the window.
        EXPECT_TRUE(window.calls().empty()) << c.name;
    }
}

TEST(links_valves_model, append_only_up_to_32_and_remove_one_row)
{
    for (const list_case& c : cases()) {
        shown_list shown(c);
        test::host_window& window = shown.window;
        zelta7& root = shown.root;
        named_list_model* model = shown.model;

        // Full: refused without a signal.
        EXPECT_FALSE(model->insertRows(0, 1)) << c.name;
        EXPECT_TRUE(window.calls().empty()) << c.name;

        // Removal at both ends and refusals outside.
        const struct {
            int row;
            int count;
            bool done;
        } removals[] = { { 32, 1, false }, { -1, 1, false }, { 0, 0, false }, { 31, 1, true }, { 0, 5, true } };
        for (const auto& r : removals)
            EXPECT_EQ(model->removeRows(r.row, r.count), r.done) << c.name << " " << r.row << " " << r.count;
        // From marks 0 to 31, removing the last and then the first leaves 1 to 30.
        std::vector<std::uint32_t> expected;
        for (std::uint32_t i = 1; i < 31; ++i)
            expected.push_back(i);
        EXPECT_EQ(marks(c, root), expected) << c.name;
        EXPECT_EQ(window.call_names(),
                  (names { "begin_reset", "end_reset", "expand", "begin_reset", "end_reset", "expand" }))
            << c.name;
        // The expand after the first reset carries the list itself, which is each element's
        // parent.
        EXPECT_EQ(window.calls()[2].u, c.element(root, 0).parent()) << c.name;

        // One default element at the end, whatever row and count ask.
        window.clear_calls();
        // From 30 elements one insertion makes 31. The new element goes at the end with the same
        // parent, and mark 1 is still first.
        ASSERT_TRUE(model->insertRows(0, 5)) << c.name;
        ASSERT_EQ(c.size(root), 31u) << c.name;
        EXPECT_EQ(c.element(root, 30).parent(), c.element(root, 0).parent()) << c.name;
        EXPECT_EQ(c.mark(root, 0), 1u) << c.name;
        EXPECT_EQ(window.call_names(), (names { "begin_reset", "end_reset", "expand" })) << c.name;
        // Row 31 reaches 32; after that any insertion is refused, and so is a count of 0.
        ASSERT_TRUE(model->insertRow(31)) << c.name;
        EXPECT_FALSE(model->insertRow(0)) << c.name;
        EXPECT_FALSE(model->insertRows(0, 0)) << c.name;
        EXPECT_EQ(c.size(root), 32u) << c.name;
    }
}

TEST(links_valves_model, moves_swap_neighbours_and_names_stay_by_position)
{
    for (const list_case& c : cases()) {
        shown_list shown(c);
        test::host_window& window = shown.window;
        zelta7& root = shown.root;
        named_list_model* model = shown.model;
        const std::vector<std::uint32_t> before = marks(c, root);

        // Moves at either end or past the end are refused and leave marks and window untouched.
        EXPECT_FALSE(c.move_up(*model, 0)) << c.name;
        EXPECT_FALSE(c.move_down(*model, 31)) << c.name;
        EXPECT_FALSE(c.move_up(*model, 32)) << c.name;
        EXPECT_EQ(marks(c, root), before) << c.name;
        EXPECT_TRUE(window.calls().empty()) << c.name;

        // The first element moved down: it now stands second and is named so; two resets.
        ASSERT_TRUE(c.move_down(*model, 0)) << c.name;
        EXPECT_EQ(c.mark(root, 0), 1u) << c.name;
        EXPECT_EQ(c.mark(root, 1), 0u) << c.name;
        EXPECT_EQ(c.element(root, 1).display_name(), std::string(c.prefix) + " 2") << c.name;
        EXPECT_EQ(c.element(root, 0).parent(), c.element(root, 1).parent()) << c.name;
        EXPECT_EQ(window.call_names(), (names { "begin_reset", "end_reset", "expand", "begin_reset", "end_reset",
                                                "expand" }))
            << c.name;

        // The last element moved up.
        ASSERT_TRUE(c.move_up(*model, 31)) << c.name;
        // Moving the last row up swaps the elements marked 30 and 31.
        EXPECT_EQ(c.mark(root, 30), 31u) << c.name;
        EXPECT_EQ(c.mark(root, 31), 30u) << c.name;
        EXPECT_EQ(c.size(root), 32u) << c.name;
    }
}

TEST(links_valves_model, the_links_follow_their_file)
{
    zelta7 root;
    // No parent here, so the model has no host window to call.
    links_model model(nullptr, &root.links);
    root.links.at(0).net_num = 9;
    root.links.at(1).ptype = protocol_type_definition::modbus;
    // Swaps the link with net_num 9 and the Modbus link, so the saved file must hold them in the
    // new order.
    ASSERT_TRUE(model.move_down(0));
    const auto back = test::through_project_file(root);
    EXPECT_EQ(back->links.at(0).ptype.value(), protocol_type_definition::modbus);
    EXPECT_EQ(back->links.at(1).net_num, 9u);
    EXPECT_TRUE(back->links == root.links);
}
