// Flow diagrams: the text a save writes (depth first, the false exit first, one jump per
// branching shape, statements named after their node), the refusals that leave the
// subprogram as it was, drawing a diagram again from its records (reopened, undone), and the
// node the debugger stands at.
#include "scene_fixture.h"

#include "common/exception.h"
#include "zelta7/program/program.h"

#include "support/project_text.h"
#include "support/through_xml.h"

#include <functional>
#include <string>
#include <vector>

using namespace scene_test;

namespace {

class diagram_test : public scene_fixture {
protected:
    diagram_test() : saved_names_(subprogram_names()), saved_version_(loaded_file_version)
    {
        shown().view = subprogram_view(SUBPROGRAM_TEXT);
    }
    ~diagram_test() override
    {
        subprogram_names() = saved_names_;
        loaded_file_version = saved_version_;
    }

    std::string save_message()
    {
        try {
            diagram->do_save(shown(), false);
        } catch (const exception& e) {
            return e.what();
        }
        return std::string();
    }

    std::string text() { return shown().get_text(); }

    // The Part's example: an init node leads to a condition t1 whose true exit leads to a and
    // whose false exit leads to b.
    void example()
    {
        program_block* start = node(1, "_init", QPointF(400, 200));
        program_block* t1 = node(4, "t1", QPointF(400, 600), "t1 = gt(AI1.1; 5)");
        program_block* a = node(2, "a", QPointF(800, 1000), "a = not(0)");
        program_block* b = node(2, "b", QPointF(80, 1000), "b = not(1)");
        lead(start, t1);
        lead(t1, a, 1);
        lead(t1, b, 0);
    }

private:
    std::vector<std::string> saved_names_;
    std::uint32_t saved_version_;
};

// As the subprogram keeps it: the blank lines the diagram writes before its first node go,
// as reading a project file would drop them.
const char* const example_text = "//Block - _init\n_init = add(1)"
                                 "\n\n//Block - t1\nt1 = gt(AI1.1; 5)\nt1_if_goto = if_goto(t1; a; b)"
                                 "\n\n//Block - b\nb = not(1)"
                                 "\n\n//Block - a\na = not(0)";

} // namespace

TEST_F(diagram_test, the_example_is_written_depth_first_with_the_false_exit_first)
{
    example();
    EXPECT_EQ(save_message(), "");
    EXPECT_EQ(text(), example_text);
    EXPECT_TRUE(shown().valid);
    // The text's statements, and the jump.
    ASSERT_EQ(shown().size(), 5u);
    EXPECT_EQ(shown().at(2).title_at(2), "t1_if_goto");
    EXPECT_EQ(shown().at(2).algorithm.value(), static_cast<std::uint32_t>(OP_IF_GOTO));
    // One record per node in scene order, each with its first statement's line.
    ASSERT_EQ(shown().poses.size(), 4u);
    EXPECT_EQ(shown().poses[0].name, "_init");
    EXPECT_EQ(shown().poses[0].body, "_init = add(1)");
    EXPECT_EQ(shown().poses[1].body, "t1 = gt(AI1.1; 5)");
    EXPECT_EQ(shown().poses[1].dtype.value(), 4u);
    EXPECT_EQ(shown().poses[1].prog, "t1 = gt(AI1.1; 5)");
    EXPECT_EQ(shown().poses[3].body, "b = not(1)");
    // The node without statements got its default one.
    program_block* start = diagram->find_block("_init");
    ASSERT_EQ(start->code.at(0).size(), 1u);
    EXPECT_EQ(start->code.at(0).at(0).algorithm.value(), static_cast<std::uint32_t>(OP_ADD));
}

TEST_F(diagram_test, jumps_by_shape_and_the_names_of_their_statements)
{
    struct jump_case {
        const char* what;
        std::function<void()> draw;
        const char* text;
    };
    const jump_case cases[] = {
        // A condition of several statements reads the last one's value: the node's name.
        {"condition of two statements",
         [this] {
             program_block* start = node(1, "_init", QPointF(400, 200));
             program_block* t = node(4, "t", QPointF(400, 600), "t = gt(AI1.1; 5)\ny = not(t)");
             program_block* a = node(2, "a", QPointF(800, 1000), "a = not(0)");
             lead(start, t);
             lead(t, a, 1);
         },
         "\n\n//Block - _init\n_init = add(1)\n\n//Block - t\nt_t = gt(AI1.1; 5)\nt = not(t_t)\nt_if_goto = if_goto(t; a)"
         "\n\n//Block - a\na = not(0)"},
        {"dynamic condition",
         [this] {
             program_block* start = node(1, "_init", QPointF(400, 200));
             program_block* t = node(5, "t", QPointF(400, 600), "t = gt(AI1.1; 5)");
             program_block* a = node(2, "a", QPointF(800, 1000), "a = not(0)");
             program_block* b = node(2, "b", QPointF(80, 1000), "b = not(1)");
             lead(start, t);
             lead(t, a, 1);
             lead(t, b, 0);
         },
         "\n\n//Block - _init\n_init = add(1)\n\n//Block - t\nt = gt(AI1.1; 5)\nt_dyn_if_goto = dyn_if_goto(t; a; b)"
         "\n\n//Block - b\nb = not(1)\n\n//Block - a\na = not(0)"},
        {"time-out",
         [this] {
             program_block* start = node(1, "_init", QPointF(400, 200));
             program_block* t = node(6, "t", QPointF(400, 600), "t = gt(AI1.1; 5)");
             program_block* a = node(2, "a", QPointF(800, 1000), "a = not(0)");
             lead(start, t);
             lead(t, a, 0);
         },
         "\n\n//Block - _init\n_init = add(1)\n\n//Block - t\nt = gt(AI1.1; 5)\nt_timeout = timeout(1000; t; a)"
         "\n\n//Block - a\na = not(0)"},
        {"jump",
         [this] {
             program_block* start = node(1, "_init", QPointF(400, 200));
             program_block* g = node(3, "g", QPointF(400, 600), "g = add(1)");
             program_block* a = node(2, "a", QPointF(800, 1000), "a = not(0)");
             lead(start, g);
             lead(g, a, 0);
         },
         "\n\n//Block - _init\n_init = add(1)\n\n//Block - g\ng = add(1)\ng_dyn_goto = dyn_goto(a)"
         "\n\n//Block - a\na = not(0)"},
        // Two ways into one node, and a loop back: each node once.
        {"joins and loops",
         [this] {
             program_block* start = node(1, "_init", QPointF(400, 200));
             program_block* t = node(4, "t", QPointF(400, 600), "t = gt(AI1.1; 5)");
             program_block* a = node(2, "a", QPointF(800, 1000), "a = not(0)");
             program_block* b = node(2, "b", QPointF(80, 1000), "b = not(1)");
             program_block* end = node(2, "e", QPointF(400, 1400), "e = add(2)");
             lead(start, t);
             lead(t, a, 1);
             lead(t, b, 0);
             lead(a, end);
             lead(b, end);
             lead(end, t);
         },
         "\n\n//Block - _init\n_init = add(1)\n\n//Block - t\nt = gt(AI1.1; 5)\nt_if_goto = if_goto(t; a; b)"
         "\n\n//Block - b\nb = not(1)\n\n//Block - e\ne = add(2)\n\n//Block - a\na = not(0)"},
    };
    for (const jump_case& c : cases) {
        SCOPED_TRACE(c.what);
        for (QGraphicsItem* item : diagram->items())
            delete item;
        c.draw();
        EXPECT_EQ(save_message(), "");
        // The diagram writes two blank lines before its first node; the subprogram keeps its
        // text without them.
        EXPECT_EQ(text(), std::string(c.text).substr(2));
    }
}

TEST_F(diagram_test, a_refused_save_leaves_the_subprogram_as_it_was_and_adds_no_item)
{
    example();
    ASSERT_EQ(save_message(), "");
    const subprogram before = shown();
    struct refusal {
        const char* what;
        std::function<void()> edit;
        const char* message;
    };
    const refusal refusals[] = {
        {"no init", [this] { diagram->find_block("_init")->set_diagram_type(block_diagram_type(2)); },
         "There are no Init blocks"},
        {"two inits", [this] { node(1, "_init2", QPointF(1200, 200)); }, "There are too many Init blocks"},
        {"condition without a true exit", [this] { diagram->find_block("t1")->outputs[1].text = "0"; },
         "Invalid block format - t1: true condition is empty"},
        {"condition with an empty true exit", [this] { diagram->find_block("t1")->outputs[1].text.clear(); },
         "Invalid block format - t1: true condition is empty"},
        {"dynamic condition without a true exit",
         [this] {
             program_block* t = diagram->find_block("t1");
             t->dtype = block_diagram_type(5);
             t->outputs[1].text = "0";
         },
         "Invalid block format - t1: true condition is empty"},
        {"jump nowhere",
         [this] {
             program_block* t = diagram->find_block("t1");
             t->dtype = block_diagram_type(3);
             t->outputs[0].text = "0";
         },
         "Invalid block format - t1: true condition is empty"},
        {"time-out nowhere",
         [this] {
             program_block* t = diagram->find_block("t1");
             t->dtype = block_diagram_type(6);
             t->outputs.resize(1);
             t->outputs[0].text = "0";
         },
         "Invalid block format - t1: true condition is empty"},
        {"first statement named otherwise", [this] { diagram->find_block("a")->code.at(0).set_text("z = not(0)", true, true); },
         "Invalid program format: first block name"},
        {"two nodes of one name", [this] { node(2, "a", QPointF(1600, 1000), "a = not(1)"); },
         "Block: name a duplication"},
        // A jump to a node that is not there: the text does not parse.
        {"true exit to nothing", [this] { diagram->find_block("t1")->outputs[1].text = "nowhere"; },
         "Block t1_if_goto: Argument name not found: \"nowhere\""},
    };
    for (const refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        for (QGraphicsItem* item : diagram->items())
            delete item;
        example();
        r.edit();
        const std::size_t items = diagram->blocks().size();
        const std::string message = save_message();
        EXPECT_NE(message.find(r.message), std::string::npos) << message;
        EXPECT_TRUE(shown() == before);
        EXPECT_EQ(diagram->blocks().size(), items);
    }
}

TEST_F(diagram_test, a_diagram_without_nodes_leaves_no_blocks_and_the_rest_as_it_was)
{
    example();
    ASSERT_EQ(save_message(), "");
    const std::vector<schema_block> records = shown().poses;
    for (QGraphicsItem* item : diagram->items())
        delete item;
    EXPECT_EQ(save_message(), "");
    EXPECT_EQ(shown().size(), 0u);
    EXPECT_EQ(text(), example_text);
    EXPECT_TRUE(shown().poses == records);
}

TEST_F(diagram_test, a_diagram_is_drawn_again_from_its_records)
{
    example();
    ASSERT_EQ(save_message(), "");
    // Shown, the diagram is routed; saved, its routes go into the records.
    diagram->load_subprogram(&shown());
    ASSERT_EQ(save_message(), "");
    ASSERT_FALSE(shown().poses[0].routes[0].points.empty());
    const std::string file = test::project_text(*root);

    zelta7 back;
    test::load_project_text(back, file);
    auto* other = new test::page<>(&window);
    other->bind(&back.prog.at(1));
    auto* again = new diagram_scene(other);
    again->load_subprogram(&back.prog.at(1));
    ASSERT_EQ(again->blocks().size(), 4u);
    for (program_block* b : diagram->blocks()) {
        program_block* copy = again->find_block(b->name);
        ASSERT_NE(copy, nullptr) << b->name;
        EXPECT_EQ(copy->dtype.value(), b->dtype.value()) << b->name;
        EXPECT_EQ(copy->pos(), b->pos()) << b->name;
        EXPECT_EQ(copy->code.at(0).get_text(), b->code.at(0).get_text()) << b->name;
        ASSERT_EQ(copy->outputs.size(), b->outputs.size()) << b->name;
        for (std::size_t i = 0; i < b->outputs.size(); ++i)
            EXPECT_EQ(copy->outputs[i].text, b->outputs[i].text) << b->name << " " << i;
    }
    EXPECT_EQ(again->arrows().size(), diagram->arrows().size());
    // Saved again, the same text and records.
    subprogram& sub = back.prog.at(1);
    const std::vector<schema_block> records = sub.poses;
    // The file kept the text without the line breaks it began with: saved again, the text
    // stays as the file gave it, records alike.
    const std::string from_file = sub.get_text();
    EXPECT_EQ(from_file, example_text);
    const std::string loaded = test::project_text(back);
    again->do_save(sub, false);
    EXPECT_EQ(sub.get_text(), from_file);
    EXPECT_EQ(sub.size(), 5u);
    EXPECT_TRUE(sub.poses == records);
    EXPECT_EQ(test::text_difference(test::project_text(back), loaded), "");
}

TEST_F(diagram_test, undo_and_redo_give_the_diagram_back_without_checking_it)
{
    example();
    ASSERT_EQ(save_message(), "");
    diagram->load_subprogram(&shown());
    // An edit that leaves the diagram without an init node still takes its snapshot.
    // The node goes as the scene deletes a block: its links first.
    program_block* init = diagram->find_block("_init");
    ASSERT_NE(init, nullptr);
    diagram->remove_block_arrows(init, false, true);
    delete init;
    diagram->push_undo();
    ASSERT_EQ(diagram->history.entries.size(), 2u);
    diagram->undo();
    ASSERT_EQ(diagram->blocks().size(), 4u);
    program_block* t1 = diagram->find_block("t1");
    EXPECT_EQ(t1->outputs[0].text, "b");
    EXPECT_EQ(t1->outputs[1].text, "a");
    EXPECT_EQ(save_message(), "");
    EXPECT_EQ(text(), example_text);
    diagram->redo();
    EXPECT_EQ(diagram->blocks().size(), 3u);
    EXPECT_EQ(diagram->find_block("_init"), nullptr);
}

TEST_F(diagram_test, the_active_block_is_the_node_the_debugger_stands_at)
{
    example();
    diagram->find_block("t1")->code.at(0).set_text("t1 = gt(AI1.1; 5)\ny = not(t1)", true, true);
    struct stop_case {
        std::uint32_t state;
        const char* bname;
        const char* active;
    };
    const stop_case cases[] = {
        {debug_data::stopped, "a", "a"},
        // A node's first statement carries the node's name and its own after "_".
        {debug_data::stopped, "t1_t1", "t1"},
        {debug_data::stopped, "t1_y", "t1"},
        // A name no node produces keeps the previous one.
        {debug_data::stopped, "nothing", "t1"},
        // Running, or standing at no name: none.
        {debug_data::running, "a", ""},
        {debug_data::stopped, "", ""},
    };
    for (const stop_case& c : cases) {
        root->debug.run_state = c.state;
        root->debug.stop_point = break_point(break_point::at_block, 1, 0, "", c.bname);
        diagram->load_items();
        EXPECT_EQ(diagram->active_block, c.active) << c.bname;
    }
    root->debug.run_state = debug_data::not_running;
}
