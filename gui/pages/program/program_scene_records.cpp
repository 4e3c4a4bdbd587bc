// Block items as the records a subprogram keeps of its diagram.
#include "gui/pages/program/program_scene.h"

#include "gui/pages/program/program_arrow.h"
#include "gui/pages/program/program_block.h"
#include "zelta7/program/subprogram.h"

#include <cmath>

// Rounds to the nearest 100000th, halves going up. The float 0.1f holds 0.10000000149..., which
// scales to 10000.00015, floors after the added half to 10000, and comes back as the double 0.1.
double program_scene::from_record(float v)
{
    // Scaled up rather than multiplied by the step, which has no exact binary form: whole
    // numbers stay whole.
    return std::floor(static_cast<double>(v) * 100000.0 + 0.5) / 100000.0;
}

// Copies a record's position, through from_record, and its display flags and comments onto an
// existing block. Type, name, pins and size are left as the block has them. A nonzero is_new reads
// as true.
void program_scene::apply_record(program_block* b, const schema_block& r)
{
    b->setPos(from_record(r.x), from_record(r.y));
    b->is_new = r.is_new != 0;
    b->color = r.color;
    b->is_public = r.is_public;
    b->is_small = r.is_small;
    b->has_point = r.has_point;
    b->bpoint = r.bpoint;
    b->comment = r.comment;
    b->comment2 = r.comment2;
    b->comment3 = r.comment3;
}

// Gives the text form of an operation block, empty for comment blocks and for OP_NONE. A public
// block y whose key is AND, with comment c and inputs a and inverted b, gives "//c\npublic y =
// AND(a; ~b)".
std::string program_scene::block_body(const program_block* item)
{
    if (item->is_comment() || item->type.value() == OP_NONE)
        return std::string();
    std::string text;
    if (!item->comment.empty())
        text += "//" + item->comment + "\n";
    if (item->is_public)
        text += "public ";
    text += item->name + " = " + item->type.key() + "(";
    for (std::size_t i = 0; i < item->inputs.size(); ++i) {
        if (i)
            text += "; ";
        const block_pin& pin = item->inputs[i];
        text += (pin.inv ? "~" : "") + pin.text;
    }
    return text + ")";
}

// Builds the record of one block for saving, the counterpart of apply_record. Coordinates are
// narrowed to float, which from_record rounds back on load. The block's links are gathered by
// scanning every arrow of the scene twice.
schema_block program_scene::item_to_block(const program_block* item) const
{
    schema_block r;
    r.algorithm = item->type;
    r.x = static_cast<float>(item->scenePos().x());
    r.y = static_cast<float>(item->scenePos().y());
    r.is_new = item->is_new ? 1u : 0u;
    r.color = item->color;
    r.dtype = item->dtype;
    r.is_small = item->is_small;
    r.has_point = item->has_point;
    r.bpoint = item->bpoint;
    r.comment_block = item->is_comment();
    r.width = static_cast<float>(item->width());
    r.height = static_cast<float>(item->height());
    r.name = item->name;
    r.body = block_body(item);
    r.pin_count = static_cast<std::uint32_t>(item->inputs.size());
    r.is_public = item->is_public;
    r.comment = item->comment;
    r.comment2 = item->comment2;
    r.comment3 = item->comment3;
    // Only the first subprogram of the block's code is kept: its text and one title per element.
    if (!item->code.empty()) {
        const ::subprogram& first = item->code.at(0);
        r.prog = first.get_text();
        for (std::size_t i = 0; i < first.size(); ++i)
            r.block_names.push_back(first.at(i).title_at(i));
    }
    // Incoming links: each link arrow ending at this block gives its source's name and the output
    // and input pin numbers; arrows that are not links are skipped.
    for (const program_arrow* a : arrows()) {
        if (!a->is_link)
            continue;
        if (a->target == item)
            r.arrs.push_back({a->source->name, static_cast<std::uint32_t>(a->output), static_cast<std::uint32_t>(a->input)});
    }
    // Outgoing links keep their drawn route: the path's element points, its corner nodes, the
    // target's name and its input pin.
    for (const program_arrow* a : arrows()) {
        if (!a->is_link || a->source != item)
            continue;
        schema_route route;
        for (int i = 0; i < a->route_path.elementCount(); ++i) {
            const QPainterPath::Element e = a->route_path.elementAt(i);
            route.points.push_back({static_cast<float>(e.x), static_cast<float>(e.y)});
        }
        for (int node : a->route_nodes)
            route.path_nums.push_back({node});
        route.end = a->target->name;
        route.pin = static_cast<std::uint32_t>(a->input);
        r.routes.push_back(route);
    }
    for (const block_pin& pin : item->inputs)
        r.pins.push_back({pin.text, pin.inv});
    return r;
}

// Gives one record per item, in the given order; each record scans all arrows, so the cost grows
// with items times arrows.
std::vector<schema_block> program_scene::save(const std::vector<program_block*>& items) const
{
    std::vector<schema_block> out;
    out.reserve(items.size());
    for (const program_block* item : items)
        out.push_back(item_to_block(item));
    return out;
}
