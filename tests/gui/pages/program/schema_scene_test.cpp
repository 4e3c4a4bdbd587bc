// The schema's records: what an item's record holds, the program line it writes, storing
// (blocks kept or emptied, refused lines, public names, a visit that changes nothing), the
// project file round trip, and the old layout by reference depth.
#include "scene_fixture.h"

#include "common/exception.h"
#include "zelta7/loaded_file_version.h"
#include "zelta7/program/program.h"

#include "support/project_text.h"
#include "support/through_xml.h"

#include <QGraphicsView>

#include <functional>
#include <string>
#include <vector>

using namespace scene_test;

namespace {

class schema_scene_test : public scene_fixture {
protected:
    schema_scene_test() : saved_version_(loaded_file_version), saved_names_(subprogram_names()) {}
    ~schema_scene_test() override
    {
        loaded_file_version = saved_version_;
        subprogram_names() = saved_names_;
    }

    // x = NOT(DI1.1); pump = AND(AI1.2; ~x), public, commented, with a break point; an AI1.2
    // reference block; sel = OR(pump; x); a comment; every arrow routed.
    void draw_pumps()
    {
        program_block* x = add(OP_NOT, "x", QPointF(400, 400));
        x->inputs[0].text = "DI1.1";
        program_block* ai = add(OP_NONE, "AI1.2", QPointF(400, 640));
        program_block* pump = add(OP_AND, "pump", QPointF(800, 400));
        pump->inputs = {block_pin {0, false, "AI1.2"}, block_pin {0, true, "x"}};
        pump->is_public = true;
        pump->comment = "starts the pump";
        pump->color = 0x07E0;
        pump->has_point = true;
        pump->bpoint = break_point(break_point::at_block, 1, 0, "pump", "pump");
        dbg_condition c;
        c.left = "AI1.1";
        c.right = "5";
        pump->bpoint.add_condition(c);
        program_block* sel = add(OP_OR, "sel", QPointF(1200, 520));
        sel->inputs = {block_pin {0, false, "pump"}, block_pin {0, false, "x"}};
        program_block* note = add(OP_EXCEPTION_RUN, "Comment1", QPointF(400, 1000));
        note->comment = "the pump runs";
        note->comment2 = "while the level is low";
        note->set_width(320);
        note->set_height(80);
        note->setZValue(-5000);
        (void)ai;
        scene->rebuild_arrows();
        scene->on_route();
    }

    // A second page and schema scene showing sub, loaded as the subprogram page loads it.
    schema_scene* show_elsewhere(subprogram& sub)
    {
        auto* other = new test::page<>(&window);
        other->bind(&sub);
        auto* s = new schema_scene(other);
        s->load_subprogram(&sub);
        return s;
    }

private:
    std::uint32_t saved_version_;
    std::vector<std::string> saved_names_;
};

std::string message_of(const std::function<void()>& f)
{
    try {
        f();
    } catch (const exception& e) {
        return e.what();
    }
    return std::string();
}

} // namespace

TEST_F(schema_scene_test, a_record_holds_every_field_of_its_item_and_its_arrows)
{
    draw_pumps();
    program_block* pump = scene->find_block("pump");
    const schema_block r = scene->item_to_block(pump);
    EXPECT_EQ(r.algorithm.value(), static_cast<std::uint32_t>(OP_AND));
    EXPECT_EQ(r.x, 800.0f);
    EXPECT_EQ(r.y, 400.0f);
    EXPECT_EQ(r.color, 0x07E0);
    EXPECT_TRUE(r.has_point);
    EXPECT_EQ(r.bpoint, pump->bpoint);
    EXPECT_EQ(r.bpoint.conds.size(), 1u);
    EXPECT_FALSE(r.comment_block);
    EXPECT_EQ(r.width, 80.0f);
    EXPECT_EQ(r.height, 120.0f);
    EXPECT_EQ(r.name, "pump");
    EXPECT_EQ(r.body, "//starts the pump\npublic pump = and(AI1.2; ~x)");
    EXPECT_EQ(r.pin_count, 2u);
    EXPECT_TRUE(r.is_public);
    EXPECT_EQ(r.comment, "starts the pump");
    EXPECT_EQ(r.pins, (std::vector<schema_pin> {{"AI1.2", false}, {"x", true}}));
    // The arrows into it, by source and pins; the routes of those out of it.
    EXPECT_EQ(r.arrs, (std::vector<schema_link> {{"AI1.2", 0, 0}, {"x", 0, 1}}));
    ASSERT_EQ(r.routes.size(), 1u);
    EXPECT_EQ(r.routes[0].end, "sel");
    EXPECT_EQ(r.routes[0].pin, 0u);
    const program_arrow* out = scene->find_arrow(scene->find_block("sel"), pump, 0);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(r.routes[0].points.size(), static_cast<std::size_t>(out->route_path.elementCount()));
    EXPECT_EQ(r.routes[0].points.front().x, 920.0f);
    EXPECT_EQ(r.routes[0].path_nums.size(), out->route_nodes.size());

    const schema_block note = scene->item_to_block(scene->find_block("Comment1"));
    EXPECT_TRUE(note.comment_block);
    EXPECT_EQ(note.body, "");
    EXPECT_EQ(note.width, 320.0f);
    EXPECT_EQ(note.comment2, "while the level is low");
    EXPECT_EQ(scene->item_to_block(scene->find_block("AI1.2")).body, "");
}

TEST_F(schema_scene_test, program_lines_by_kind_of_item)
{
    struct line_case {
        const char* what;
        std::function<void(program_block*)> edit;
        const char* body;
    };
    const line_case cases[] = {
        {"plain", [](program_block* b) { b->inputs = {block_pin {0, false, "1.5"}, block_pin {0, false, "DI1.2"}}; },
         "a = and(1.5; DI1.2)"},
        {"no pins", [](program_block* b) { b->inputs.clear(); }, "a = and()"},
        {"inverted", [](program_block* b) { b->inputs = {block_pin {0, true, "x"}}; }, "a = and(~x)"},
        // A one-letter comment, then the public word, then the statement.
        {"public with a comment",
         [](program_block* b) {
             b->is_public = true;
             b->comment = "c";
         },
         "//c\npublic a = and(0)"},
        {"comment item", [](program_block* b) { b->type = block_type(OP_EXCEPTION_RUN); }, ""},
        {"reference block", [](program_block* b) { b->type = block_type(OP_NONE); }, ""},
    };
    for (const line_case& c : cases) {
        program_block* b = add(OP_AND, "a", QPointF(400, 400));
        c.edit(b);
        EXPECT_EQ(program_scene::block_body(b), c.body) << c.what;
        EXPECT_EQ(scene->item_to_block(b).body, c.body) << c.what;
        delete b;
    }
}

TEST_F(schema_scene_test, a_move_keeps_the_blocks_and_a_changed_line_empties_them)
{
    draw_pumps();
    scene->store(shown());
    shown().rebuild_blocks();
    ASSERT_EQ(shown().size(), 3u);
    const std::string text = join_record_texts(shown().poses);
    // By x, then y: the reference block and the comment write empty lines.
    EXPECT_EQ(text, "x = not(DI1.1)\n\n\n//starts the pump\npublic pump = and(AI1.2; ~x)\nsel = or(pump; x)\n");

    // Positions, colours and routes alone.
    scene->find_block("sel")->setPos(1600, 520);
    scene->find_block("pump")->color = 0x001F;
    scene->on_route();
    scene->store(shown());
    EXPECT_EQ(shown().size(), 3u);
    EXPECT_EQ(shown().poses.back().x, 1600.0f);

    // A pin's text: the blocks go, to be rebuilt from the new text.
    scene->find_block("sel")->inputs[1].text = "DI1.3";
    scene->store(shown());
    EXPECT_EQ(shown().size(), 0u);
    EXPECT_EQ(join_record_texts(shown().poses),
              "x = not(DI1.1)\n\n\n//starts the pump\npublic pump = and(AI1.2; ~x)\nsel = or(pump; DI1.3)\n");
}

TEST_F(schema_scene_test, a_changed_line_that_would_change_the_program_is_refused_and_nothing_written)
{
    draw_pumps();
    scene->store(shown());
    shown().rebuild_blocks();
    const std::vector<schema_block> stored = shown().poses;
    struct refusal {
        const char* what;
        std::function<void(program_block*)> edit;
        const char* message;
    };
    const refusal refusals[] = {
        {"name with a blank", [](program_block* b) { b->name = "sel 2"; },
         "Block \"sel 2\": a block name begins with a letter and holds only letters, digits and \"_\""},
        {"name from a digit", [](program_block* b) { b->name = "2sel"; },
         "Block \"2sel\": a block name begins with a letter and holds only letters, digits and \"_\""},
        {"input closing the statement", [](program_block* b) { b->inputs[1].text = "x); y = not(1"; },
         "Block \"sel\": input 2 holds neither a number nor a name"},
        {"input with an operator", [](program_block* b) { b->inputs[0].text = "a=b"; },
         "Block \"sel\": input 1 holds neither a number nor a name"},
        {"comment of two lines", [](program_block* b) { b->comment = "one\nsel2 = not(1)"; },
         "Block \"sel\": a block comment takes one line"},
    };
    for (const refusal& r : refusals) {
        program_block* sel = scene->find_block("sel");
        const program_block before(*sel);
        r.edit(sel);
        EXPECT_EQ(message_of([&] { scene->store(shown()); }), r.message) << r.what;
        EXPECT_TRUE(shown().poses == stored) << r.what;
        EXPECT_EQ(shown().size(), 3u) << r.what;
        sel->assign_properties(before);
    }
    // Numbers of every form, names, identifiers and references pass.
    program_block* sel = scene->find_block("sel");
    for (const char* text : {"1e+06", "-0,25", "arg1_speed", "AO1.2", "0"}) {
        sel->inputs[1].text = text;
        EXPECT_EQ(message_of([&] { scene->store(shown()); }), "") << text;
    }
}

TEST_F(schema_scene_test, a_line_the_project_holds_already_is_stored_as_it_is)
{
    // A record from a file whose block name is no identifier: visiting the schema judges
    // only what the user changes.
    program_block* odd = add(OP_NOT, "odd", QPointF(400, 400));
    odd->inputs[0].text = "1";
    scene->store(shown());
    shown().poses[0].name = "odd name";
    shown().poses[0].body = "odd name = not(1)";
    scene->load_subprogram(&shown());
    const std::vector<schema_block> before = shown().poses;
    EXPECT_EQ(message_of([&] { scene->store(shown()); }), "");
    EXPECT_TRUE(shown().poses == before);
}

TEST_F(schema_scene_test, storing_registers_the_public_names_with_the_caption_again)
{
    draw_pumps();
    root->prog.remove_subprogram_names("Pumps");
    ASSERT_EQ(root->prog.find_name_record("pump", "Pumps"), nullptr);
    scene->store(shown());
    EXPECT_NE(root->prog.find_name_record("pump", "Pumps"), nullptr);
    EXPECT_EQ(root->prog.find_name_record("x", "Pumps"), nullptr);
}

TEST_F(schema_scene_test, a_schema_comes_back_from_the_project_file_as_it_was_drawn)
{
    draw_pumps();
    scene->store(shown());
    const std::string file = test::project_text(*root);

    zelta7 back;
    test::load_project_text(back, file);
    subprogram& sub = back.prog.at(1);
    schema_scene* again = show_elsewhere(sub);
    // Every item as it was, its arrows and routes with it.
    EXPECT_EQ(again->blocks().size(), scene->blocks().size());
    EXPECT_EQ(again->arrows().size(), scene->arrows().size());
    for (program_block* b : scene->blocks()) {
        program_block* other = again->find_block(b->name);
        ASSERT_NE(other, nullptr) << b->name;
        EXPECT_TRUE(again->item_to_block(other) == scene->item_to_block(b)) << b->name;
        EXPECT_EQ(other->zValue(), b->zValue()) << b->name;
    }
    for (program_arrow* a : scene->arrows()) {
        program_arrow* other = again->find_arrow(again->find_block(a->target->name), again->find_block(a->source->name),
                                                 a->input);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->route_cells, a->route_cells);
        EXPECT_EQ(other->route_nodes, a->route_nodes);
    }
    // A visit that changes nothing stores what the file holds.
    again->store(sub);
    EXPECT_EQ(test::text_difference(test::project_text(back), file), "");
}

TEST_F(schema_scene_test, the_links_of_a_record_keep_the_order_the_project_holds)
{
    draw_pumps();
    scene->store(shown());
    // The file lists the arrows into pump the other way round: a visit keeps that order.
    for (schema_block& r : shown().poses)
        if (r.name == "pump")
            std::reverse(r.arrs.begin(), r.arrs.end());
    const std::vector<schema_block> stored = shown().poses;
    scene->load_subprogram(&shown());
    scene->store(shown());
    EXPECT_TRUE(shown().poses == stored);
}

TEST_F(schema_scene_test, files_before_the_complete_records_are_laid_out_by_reference_depth)
{
    // a, b, c: a chain, each reading the one before; d reads c. No record names any of them.
    shown().set_text("a = not(DI1.1)\nb = not(a)\nc = not(b)\nd = and(c; DI1.2)", true, true);
    ASSERT_EQ(shown().size(), 4u);
    shown().poses.clear();
    struct version_case {
        std::uint32_t version;
        bool old_layout;
    };
    for (const version_case& v : {version_case {0, true}, version_case {first_unparsed_text_build - 1, true},
                                  version_case {first_unparsed_text_build, false},
                                  version_case {0xFFFFFFFFu, false}}) {
        loaded_file_version = v.version;
        scene->load_subprogram(&shown());
        EXPECT_EQ(scene->blocks().size(), v.old_layout ? 4u : 0u) << v.version;
    }

    // The chain takes one column per level, its last block (level 3) in the last column. The
    // walk's visited list serves the whole load: d, walked after the chain, stops at b and
    // stands at level 2. Each level moves right by 600 times the references its blocks read
    // over twice the level and its count; its rows are 280 apart, then the previous level's
    // last row over the count.
    loaded_file_version = 0;
    shown().scheme_settings.is_magn = false;
    scene->load_subprogram(&shown());
    const auto at = [&](const char* name) { return scene->find_block(name)->pos(); };
    EXPECT_EQ(at("a"), QPointF(300, 0));
    EXPECT_EQ(at("b"), QPointF(525, 0));
    EXPECT_EQ(at("d"), QPointF(525, 280));
    EXPECT_EQ(at("c"), QPointF(625, 0));
    EXPECT_EQ(scene->arrows().size(), 3u);
    EXPECT_EQ(scene->find_block("d")->inputs[1].text, "DI1.2");

    // With the magnet on the layout snaps to the grid; a step below 1 from the file stands for
    // the default 40.
    shown().scheme_settings.is_magn = true;
    shown().scheme_settings.grid_step = 0;
    scene->load_subprogram(&shown());
    EXPECT_EQ(at("a"), QPointF(280, 0));
    EXPECT_EQ(at("b"), QPointF(520, 0));
    EXPECT_EQ(at("d"), QPointF(520, 280));
    EXPECT_EQ(at("c"), QPointF(640, 0));
}

TEST_F(schema_scene_test, old_layout_records_are_matched_by_name_once_each)
{
    shown().set_text("a = not(DI1.1)\nb = not(a)", true, true);
    schema_block placed;
    placed.name = "b";
    placed.x = 1200;
    placed.y = 800;
    placed.color = 0xF800;
    placed.pin_count = 1;
    placed.pins = {{"a", false}};
    schema_block reference;
    reference.algorithm = block_type(OP_NONE);
    reference.name = "DI1.1";
    reference.x = 80;
    reference.y = 80;
    schema_block note;
    note.algorithm = block_type(OP_EXCEPTION_RUN);
    note.comment_block = true;
    note.name = "Comment0";
    note.comment = "old note";
    note.x = 2000;
    note.y = 40;
    note.width = 240;
    note.height = 80;
    shown().poses = {placed, reference, note};
    loaded_file_version = 0;
    scene->load_subprogram(&shown());

    program_block* b = scene->find_block("b");
    EXPECT_EQ(b->pos(), QPointF(1200, 800));
    EXPECT_EQ(b->color, 0xF800);
    EXPECT_FALSE(b->is_new);
    // A block no record names is new.
    EXPECT_TRUE(scene->find_block("a")->is_new);
    // The reference record made a reference block, placed by its record.
    ASSERT_NE(scene->find_block("DI1.1"), nullptr);
    EXPECT_EQ(scene->find_block("DI1.1")->pos(), QPointF(80, 80));
    EXPECT_EQ(scene->find_block("DI1.1")->type.value(), static_cast<std::uint32_t>(OP_NONE));
    // The comment record made a comment item behind everything.
    program_block* c = scene->find_block("Comment0");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->is_comment());
    EXPECT_EQ(c->comment, "old note");
    EXPECT_EQ(c->pos(), QPointF(2000, 40));
    EXPECT_EQ(c->width(), 240);
    EXPECT_EQ(c->zValue(), -5000);

    // Undoing to the first snapshot loads the records as stored, whatever the file's age.
    b->setPos(1600, 800);
    scene->push_undo();
    scene->undo();
    ASSERT_NE(scene->find_block("b"), nullptr);
    EXPECT_EQ(scene->find_block("b")->pos(), QPointF(1200, 800));
    EXPECT_NE(scene->find_block("a"), nullptr);
}
