/*
 * Saves and loads a flow diagram. Each node block keeps its own statements in code[0], and the
 * text of each of its exits names the node that exit leads to. do_save requires exactly one Init
 * node and unique names, walks the nodes depth-first from Init to write one program text, with
 * each node's statements followed by a jump call, and parses that text into the subprogram
 * together with the nodes' positions. do_load rebuilds the nodes, their links, the arrows, the
 * grid and the numbering from the subprogram's records. load_items marks the node that holds the
 * debugger's current break point.
 */
#include "gui/pages/program/diagram_scene.h"

#include "common/exception.h"
#include "common/s11n_xml.h"
#include "common/translation.h"
#include "gui/pages/program/program_arrow.h"
#include "gui/pages/program/program_block.h"
#include "zelta7/program/program.h"
#include "zelta7/program/program_parser.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/text/program_text_writer.h"
#include "zelta7/zelta7.h"

#include <algorithm>
#include <exception>
#include <set>

namespace {

// The diagram shapes by value.
enum : std::uint32_t { node_init = 1, node_goto = 3, node_if = 4, node_dyn_if = 5, node_timeout = 6 };

// The node an exit leads to; empty for an exit that leads nowhere (none, empty or "0").
std::string exit_target(const program_block* b, std::size_t exit)
{
    // An exit index past the node's outputs counts as leading nowhere.
    if (exit >= b->outputs.size())
        return std::string();
    const std::string& text = b->outputs[exit].text;
    return text == "0" ? std::string() : text;
}

// The exit whose target the node's jump cannot do without: a jump's, a condition's true exit,
// a time-out's; -1 for the shapes that jump nowhere.
int needed_exit(std::uint32_t shape)
{
    switch (shape) {
    case node_goto:
    case node_timeout: return 0;
    case node_if:
    case node_dyn_if: return 1;
    default: return -1;
    }
}

::subprogram& statements(program_block* b)
{
    // A node without code gets two subprograms; only the first holds its statements.
    if (b->code.empty())
        b->code.resize(2);
    return b->code.at(0);
}

} // namespace

// The target is prefix plus key, so call_line("N1_", "f") writes to "N1_f".
call_line::call_line(const std::string& prefix, const std::string& key) : func(key), target(prefix + key) {}

void call_line::add_arg(const std::string& text)
{
    // Arguments are joined with "; ": add_arg("A") and then add_arg("B") give "A; B".
    if (!args.empty())
        args += "; ";
    args += text;
}

std::string format_call_line(const call_line& line)
{
    // With the line above: "\nN1_f = f(A; B)".
    return "\n" + line.target + " = " + line.func + "(" + line.args + ")";
}

diagram_scene::diagram_scene(QObject* parent) : program_scene(parent, false) {}

diagram_scene::~diagram_scene() = default;

// ---- saving ----------------------------------------------------------------------------------

void diagram_scene::check(std::vector<program_block*> items)
{
    for (program_block* b : items) {
        ::subprogram& code = statements(b);
        // A statement the writer refuses fails here, also in a node no path reaches.
        subprogram_text(code, "\n");
        // An empty node gets one OP_ADD statement, named after the node and with the value
        // argument 1.0, so that it has a value the jump can read and passes the first-name check
        // below.
        if (code.size() == 0) {
            block& s = code.add_block(OP_ADD);
            s.name = b->name;
            s.add_value_arg(1.0f);
        }
        // A condition node whose exit 1 is empty or "0" is refused, and so is a jump or time-out
        // node whose exit 0 is.
        const int exit = needed_exit(b->dtype.value());
        if (exit >= 0 && exit_target(b, static_cast<std::size_t>(exit)).empty())
            THROW_LOGGED(program::invalid_block_format(b->name + ": true condition is empty"));
        // The node's first statement must carry the node's name; the jump calls read their value
        // by that name.
        if (code.at(0).title_at(0) != b->name)
            THROW_LOGGED(program::invalid_format_first_block_name());
    }
}

std::string diagram_scene::generate_diagram_text(const program_scene& scene, std::vector<std::string>& visited,
                                                 std::string& text, const std::string& name)
{
    // An empty name or "0" ends this branch of the walk and returns the text unchanged.
    if (name.empty() || name == "0")
        return text;
    program_block* node = nullptr;
    for (program_block* b : scene.blocks())
        if (b->name == name) {
            node = b;
            break;
        }
    // A name that matches no node also ends the branch quietly.
    if (node == nullptr)
        return text;

    text += "\n\n//Block - " + name + "\n";
    const ::subprogram& code = statements(node);
    // After check, the prefix is the node's own name.
    const std::string prefix = code.size() ? code.at(0).title_at(0) : std::string();
    text += subprogram_text(code, "\n", prefix);
    // The last character is dropped, and the jump line that follows brings its own leading
    // newline.
    if (!text.empty())
        text.pop_back();

    // The condition reads the value of the node's last statement, which the text names after
    // the node.
    const std::uint32_t shape = node->dtype.value();
    // The jump is written to "<node>_<key>", so each node's jump has a distinct target.
    const auto jump = [&](std::uint32_t opcode) { return call_line(name + "_", block_type(opcode).key()); };
    switch (shape) {
    case node_goto: {
        call_line line = jump(OP_DYN_GOTO);
        line.add_arg(exit_target(node, 0));
        text += format_call_line(line);
        break;
    }
    case node_if:
    case node_dyn_if: {
        call_line line = jump(shape == node_if ? OP_IF_GOTO : OP_DYN_IF_GOTO);
        // The arguments are the node's value, the true exit, and the false exit only when it is
        // set: exits ["N3", "N2"] give "(N1; N2; N3)".
        line.add_arg(name);
        line.add_arg(exit_target(node, 1));
        if (!exit_target(node, 0).empty())
            line.add_arg(exit_target(node, 0));
        text += format_call_line(line);
        break;
    }
    case node_timeout: {
        call_line line = jump(OP_TIMEOUT);
        // The time-out call always takes the literal 1000 as its first argument.
        line.add_arg("1000");
        line.add_arg(name);
        line.add_arg(exit_target(node, 0));
        text += format_call_line(line);
        break;
    }
    default:
        break;
    }

    // Marked before recursing, so a loop back to this node stops. Nodes that no path from Init
    // reaches write no text.
    visited.push_back(name);
    for (std::size_t k = 0; k < node->outputs.size(); ++k) {
        const std::string target = node->outputs[k].text;
        // Exits are followed in index order, depth first.
        if (std::find(visited.begin(), visited.end(), target) == visited.end())
            generate_diagram_text(scene, visited, text, target);
    }
    return text;
}

void diagram_scene::do_save(::subprogram& target, bool)
{
    const std::vector<program_block*> items = blocks();
    // An empty diagram clears the subprogram's blocks and skips every check.
    if (items.empty()) {
        target.clear_blocks();
        return;
    }
    program_block* start = nullptr;
    int starts = 0;
    // The first Init node found is the start; counting goes on so that a second Init is caught.
    for (program_block* b : items)
        if (b->dtype.value() == node_init && starts++ == 0)
            start = b;
    if (starts == 0)
        THROW_LOGGED(exception(tr_utf8("program_scene", "There are no Init blocks")));
    if (starts > 1)
        THROW_LOGGED(exception(tr_utf8("program_scene", "There are too many Init blocks")));
    check(items);
    // This name check is exact, so unlike the block dialog it lets "Pump" and "PUMP" stand side by
    // side.
    std::set<std::string> names;
    for (const program_block* b : blocks())
        if (!names.insert(b->name).second)
            THROW_LOGGED(exception(tr_format("program_scene", "Block: name %s duplication", b->name)));

    std::string text;
    std::vector<std::string> visited;
    generate_diagram_text(*this, visited, text, start->name);
    // The project file keeps texts without the white space around them: a text that says
    // what the diagram writes stays as the subprogram holds it, so that storing an unchanged
    // diagram changes nothing.
    const std::string stored = target.get_text();
    if (s11n::xml::trim_text(stored) == s11n::xml::trim_text(text))
        text = stored;
    // The parse is the last step that can fail; a failure leaves the subprogram's blocks,
    // text and records as they were.
    target.set_text(text, true, true);
    // The positions follow the order of items, and each node's statements are written to the pose
    // at the same index.
    target.poses = save(items);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ::subprogram& code = statements(items[i]);
        if (code.size() > 0)
            target.poses[i].body = program_parser::str(code.at(0), true, false, false, std::string());
    }
}

void diagram_scene::take_snapshot(::subprogram& target)
{
    // Keeps only the positions: no checks, no text, no parse.
    target.poses = save(blocks());
}

// ---- loading ---------------------------------------------------------------------------------

void diagram_scene::do_load(::subprogram& source)
{
    // The scope is held for the whole load.
    const load_scope quiet(*this);
    clear_items();
    grid.reset();
    // Copied, so the loop reads the records as they were even if the subprogram changes during the
    // rebuild.
    const std::vector<schema_block> records = source.poses;
    if (blocks().empty() && !records.empty()) {
        std::vector<program_block*> nodes;
        for (const schema_block& r : records) {
            auto* b = new program_block(this, block_type(r.algorithm.value()), r.name);
            if (r.dtype.value() != 0)
                b->set_diagram_type(r.dtype);
            b->name = r.name;
            apply_record(b, r);
            // A width or height of 0 or less keeps the block's default size.
            if (r.width > 0)
                b->set_width(program_scene::from_record(r.width));
            if (r.height > 0)
                b->set_height(program_scene::from_record(r.height));
            if (b->is_comment())
                b->setZValue(-5000);
            if (!r.prog.empty()) {
                ::subprogram& code = statements(b);
                try {
                    // A strict parse is tried first; a text that fails is set again with the
                    // second argument false.
                    code.set_text(r.prog, true, true);
                } catch (const std::exception&) {
                    // A text that no longer parses is kept as it was written.
                    code.set_text(r.prog, false, true);
                }
            }
            b->inputs.clear();
            for (const schema_pin& pin : r.pins)
                b->inputs.push_back(block_pin {0, pin.inv, pin.name});
            addItem(b);
            b->update_tooltip();
            nodes.push_back(b);
        }
        // The links: which exit of which node leads into which entry.
        const auto named = [&](const std::string& name) -> program_block* {
            for (program_block* b : nodes)
                if (b->name == name)
                    return b;
            return nullptr;
        };
        for (std::size_t i = 0; i < records.size(); ++i)
            for (const schema_link& link : records[i].arrs)
                if (program_block* from = named(link.name)) {
                    // A link in node i's record, {name "N1", res 1, pin 0}, sets N1's exit 1 to
                    // node i's name and input 0's source exit of node i to 1. Indices out of range
                    // are skipped.
                    if (link.res < from->outputs.size())
                        from->outputs[link.res].text = nodes[i]->name;
                    if (link.pin < nodes[i]->inputs.size())
                        nodes[i]->inputs[link.pin].source_output = link.res;
                }
        // The grid settings of the scene's own subprogram win over those of source.
        const schema_settings& view = (subprogram() ? *subprogram() : source).scheme_settings;
        snap_to_grid(effective_grid_step(view.grid_step), view.is_magn);
        rebuild_arrows();
        // An entry several nodes lead into names one of them; the others come from the links.
        for (std::size_t i = 0; i < records.size(); ++i)
            for (const schema_link& link : records[i].arrs)
                if (program_block* from = named(link.name))
                    add_arrow(nodes[i], from, static_cast<int>(link.pin), static_cast<int>(link.res), false);
        renumber_blocks();
    }
    // These steps also run when there were no records to rebuild.
    on_route();
    renumber_blocks();
    keep_all_inside();
    update();
    load_items();
    update(sceneRect());
}

void diagram_scene::load_items()
{
    const ::subprogram* sub = subprogram();
    const zelta7* root = sub ? sub->root() : nullptr;
    if (root == nullptr) {
        active_block.clear();
        return;
    }
    const break_point where = root->debug.current_break_point();
    // A node is marked only while the debugger is stopped at a break point that names a block.
    if (root->debug.run_state != debug_data::stopped || where.bname.empty()) {
        active_block.clear();
        return;
    }
    for (program_block* b : blocks()) {
        if (b->name == where.bname) {
            active_block = b->name;
            return;
        }
        const ::subprogram& code = statements(b);
        for (std::size_t i = 0; i < code.size(); ++i)
            if (b->name + "_" + code.at(i).title_at(i) == where.bname) {
                active_block = b->name;
                return;
            }
    }
}
