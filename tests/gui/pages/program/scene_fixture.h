// A schema scene and a flow-diagram scene on a page of the host window bound to a subprogram of
// a configuration, with helpers that place blocks, link them and show the routing lattice as
// text, one character per point.
#pragma once

#include "gui/pages/program/diagram_scene.h"
#include "gui/pages/program/program_arrow.h"
#include "gui/pages/program/program_block.h"
#include "gui/pages/program/schema_scene.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include "support/gui_host_window.h"
#include "support/gui_scripted_prompt.h"
#include "support/gui_test_page.h"

#include <gtest/gtest.h>

#include <QPainterPath>
#include <QPointF>

#include <memory>
#include <string>
#include <vector>

namespace scene_test {

// A lattice point as one character:
//   .  free                      #  a block's body (closed both ways)
//   I  an input pin reached only from the left    t  an input pin reached from any side
//   |  passable only vertically, for its owner's net (an output column, a vertical run)
//   -  passable only horizontally, for its owner's net (a horizontal run)
//   +  closed both ways but to its owners (a bend or crossing of one net)
//   ?  anything else
inline char cell_char(const route_cell& c)
{
    if (c == route_cell())
        return '.';
    if (c.terminal)
        return c.h_pass && c.v_pass ? 't' : c.h_pass ? 'I' : '?';
    if (!c.h_pass && !c.v_pass)
        return c.h_owner || c.v_owner ? '+' : '#';
    if (c.h_pass && !c.v_pass && c.v_owner)
        return '|';
    if (!c.h_pass && c.v_pass && c.h_owner)
        return '-';
    return '?';
}

// The rows of the lattice from row `top` for `rows` rows and from column `left` for `columns`.
inline std::vector<std::string> lattice(const route_grid& g, int left, int top, int columns, int rows)
{
    std::vector<std::string> out;
    for (int r = top; r < top + rows; ++r) {
        std::string line;
        for (int c = left; c < left + columns; ++c)
            line += cell_char(g.cells[static_cast<std::size_t>(r) * g.columns() + static_cast<std::size_t>(c)]);
        out.push_back(line);
    }
    return out;
}

// The lattice number of column c, row r.
inline int cell(int c, int r)
{
    return r * 501 + c;
}

// A path as its points, "x,y" each.
inline std::vector<std::string> points(const QPainterPath& path)
{
    std::vector<std::string> out;
    for (int i = 0; i < path.elementCount(); ++i)
        out.push_back(std::to_string(static_cast<int>(path.elementAt(i).x)) + ","
                      + std::to_string(static_cast<int>(path.elementAt(i).y)));
    return out;
}

class scene_fixture : public ::testing::Test {
protected:
    scene_fixture()
    {
        root->prog.push_back(subprogram());
        root->prog.push_back(subprogram());
        shown().set_caption("Pumps");
        shown().view = subprogram_view(SUBPROGRAM_SCHEMA);
        page = new test::page<>(&window);
        window.show_page(*page, shown());
        scene = new schema_scene(page);
        diagram = new diagram_scene(page);
    }

    // The second subprogram, shown by the page.
    subprogram& shown() { return root->prog.at(1); }

    program_block* add(std::uint32_t type, const std::string& name, QPointF at, program_scene* on = nullptr)
    {
        program_scene* s = on ? on : scene;
        auto* b = new program_block(s, block_type(type), name);
        s->addItem(b);
        b->setPos(at);
        return b;
    }

    // A flow node of a shape with statements (program text), at a point.
    program_block* node(std::uint32_t shape, const std::string& name, QPointF at, const std::string& code = "")
    {
        program_block* b = add(OP_NONE, name, at, diagram);
        b->set_diagram_type(block_diagram_type(shape));
        b->name = name;
        if (!code.empty())
            b->code.at(0).set_text(code, true, true);
        return b;
    }

    // Output `exit` of from leads to `to` (input 0), with an arrow as the mouse would draw it.
    program_arrow* lead(program_block* from, program_block* to, int exit = 0)
    {
        return diagram->add_arrow(to, from, 0, exit, true);
    }

    // Input `in` of to reads from, with an arrow as the mouse would draw it.
    program_arrow* link(program_block* from, program_block* to, int in, program_scene* on = nullptr)
    {
        return (on ? on : scene)->add_arrow(to, from, in, 0, true);
    }

    std::unique_ptr<zelta7> root = std::make_unique<zelta7>();
    test::host_window window;
    test::page<>* page = nullptr;
    schema_scene* scene = nullptr;
    diagram_scene* diagram = nullptr;
};

} // namespace scene_test
