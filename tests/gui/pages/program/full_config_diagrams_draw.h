// The schema and the flow diagram of the most complete configuration, drawn on the scenes as a
// user draws them: the configuration keeps what the scenes store, and a test checks that the
// scenes still store exactly that.
#pragma once

#include "gui/pages/program/diagram_scene.h"
#include "gui/pages/program/program_arrow.h"
#include "gui/pages/program/program_block.h"
#include "gui/pages/program/schema_scene.h"
#include "zelta7/program/subprogram.h"

#include <QPointF>

#include <string>

namespace full_config_draw {

inline program_block* place(program_scene& s, std::uint32_t type, const std::string& name, QPointF at)
{
    auto* b = new program_block(&s, block_type(type), name);
    s.addItem(b);
    b->setPos(at);
    return b;
}

// Blocks of every kind a schema holds (reference blocks in and out, a public block with a
// comment, a colour and a conditional break point, inverted and numeric inputs, a comment
// box), linked by their inputs and routed, stored into the scene's subprogram.
inline void draw_schema(schema_scene& s)
{
    program_block* x = place(s, OP_NOT, "x", QPointF(400, 400));
    x->inputs[0].text = "DI1.1";
    place(s, OP_NONE, "AI1.2", QPointF(400, 640));
    program_block* note = place(s, OP_EXCEPTION_RUN, "Comment1", QPointF(400, 1000));
    note->comment = "The pump runs while the level is low";
    note->comment2 = "and stops at the high level";
    note->color = 0xFFFC;
    note->set_width(480);
    note->set_height(80);
    note->setZValue(-5000);
    program_block* pump = place(s, OP_AND, "pump", QPointF(800, 400));
    pump->inputs = {block_pin {0, false, "AI1.2"}, block_pin {0, true, "x"}};
    pump->is_public = true;
    pump->comment = "starts the pump";
    pump->color = 0x07E0;
    pump->has_point = true;
    pump->bpoint = break_point(break_point::at_block, break_point::none, 0, "pump", "pump");
    dbg_condition c;
    c.left = "AI1.1";
    c.right = "5";
    pump->bpoint.add_condition(c);
    program_block* sel = place(s, OP_OR, "sel", QPointF(1200, 520));
    sel->inputs = {block_pin {0, false, "pump"}, block_pin {0, false, "x"}};
    program_block* level = place(s, OP_GT, "level_high", QPointF(1200, 880));
    level->inputs.resize(2);
    program_block::set_pin_text(level->inputs[0], "AI3.4");
    program_block::set_pin_text(level->inputs[1], "50,5");
    program_block* out = place(s, OP_MUL, "out", QPointF(1600, 600));
    out->inputs = {block_pin {0, false, "sel"}, block_pin {0, true, "level_high"}};
    program_block* valve = place(s, OP_NONE, "DO1.1", QPointF(2000, 600));
    valve->inputs = {block_pin {0, false, "out"}};
    s.rebuild_arrows();
    s.on_route();
    s.store(*s.subprogram());
}

// A start, a condition whose true exit runs a step and whose false exit waits, the wait
// leading back to the condition; stored, shown (routed) and stored again.
inline void draw_flow(diagram_scene& s)
{
    const auto node = [&](std::uint32_t shape, const std::string& name, QPointF at, const std::string& code) {
        program_block* b = place(s, OP_NONE, name, at);
        b->set_diagram_type(block_diagram_type(shape));
        b->name = name;
        if (!code.empty())
            b->code.at(0).set_text(code, true, true);
        return b;
    };
    program_block* start = node(1, "_init", QPointF(400, 200), "");
    program_block* check = node(4, "check", QPointF(400, 600), "check = gt(AI1.1; 5)");
    program_block* run = node(2, "run", QPointF(1000, 1000), "run = and(DI1.1; 1)\nrun_on = not(run)");
    program_block* wait = node(6, "wait", QPointF(120, 1000), "wait = not(DI1.2)");
    s.add_arrow(check, start, 0, 0, true);
    s.add_arrow(run, check, 0, 1, true);
    s.add_arrow(wait, check, 0, 0, true);
    s.add_arrow(check, wait, 0, 0, true);
    ::subprogram& sub = *s.subprogram();
    s.do_save(sub, false);
    s.load_subprogram(&sub);
    s.do_save(sub, false);
}

} // namespace full_config_draw
