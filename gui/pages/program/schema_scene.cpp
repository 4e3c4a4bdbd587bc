/*
 * Turns a schema scene into records in the subprogram and back, and keeps the routing lattice in
 * step with the blocks and their stored routes. A store judges only the lines that differ from the
 * records already held, and writes nothing if one is refused. It rewrites the records and empties
 * the subprogram's blocks when the joined record text changed. A load builds blocks either
 * straight from the records or, for older projects, from the subprogram's blocks laid out in
 * columns by reference depth. It then applies positions and routes, and marks the blocks and then
 * the routes into the lattice.
 */
#include "gui/pages/program/schema_scene.h"

#include "common/exception.h"
#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/pages/program/program_arrow.h"
#include "gui/pages/program/program_block.h"
#include "zelta7/cnumber.h"
#include "zelta7/loaded_file_version.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <QPainterPath>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

namespace {

bool valid_reference(const std::string& text)
{
    try {
        // Only an out_of_range thrown by the parse is taken as "no reference"; any other exception
        // leaves this function.
        return cnumber::parse(text).is_valid();
    } catch (const std::out_of_range&) {
        return false;
    }
}

bool ascii_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool ascii_digit(char c)
{
    return c >= '0' && c <= '9';
}

// What the program text reads as one name: a letter, then letters, digits and '_'.
bool identifier(const std::string& text)
{
    if (text.empty() || !ascii_letter(text.front()))
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return ascii_letter(c) || ascii_digit(c) || c == '_'; });
}

// What an input may hold: a number, or letters, digits, '_', '-', ',' and '.' (a name, an
// identifier, a reference), which can neither end the statement nor start another.
bool input_text(const std::string& text)
{
    bool number = false;
    // Commas are read as decimal points first, so "1,5" counts as 1.5, and a number such as "1e+5"
    // passes although '+' is not among the characters accepted below.
    to_qstring(text).replace(QLatin1Char(','), QLatin1Char('.')).toFloat(&number);
    if (number)
        return true;
    // An empty text passes, since all_of over no characters holds.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return ascii_letter(c) || ascii_digit(c) || c == '_' || c == '-' || c == ',' || c == '.';
    });
}

// A line of the program text the user changed must still say what the diagram shows.
void check_line(const program_block* b)
{
    if (!identifier(b->name))
        THROW_LOGGED(exception(tr_format("program_scene",
            "Block \"%s\": a block name begins with a letter and holds only letters, digits and \"_\"", b->name)));
    // Inputs are counted from 1 in the message: the first input is reported as input 1.
    for (std::size_t i = 0; i < b->inputs.size(); ++i)
        if (!input_text(b->inputs[i].text))
            THROW_LOGGED(exception(tr_format("program_scene",
                "Block \"%s\": input %d holds neither a number nor a name", b->name, i + 1)));
    if (b->comment.find_first_of("\r\n") != std::string::npos)
        THROW_LOGGED(exception(tr_format("program_scene", "Block \"%s\": a block comment takes one line", b->name)));
}

// A record with its links and routes in one order: the order in which the scene lists its
// arrows depends on how they were drawn, and says nothing.
schema_block in_link_order(schema_block r)
{
    // Routes with the same pin and end keep their relative order under stable_sort, so two records
    // whose routes differ only in that order still compare unequal.
    std::sort(r.arrs.begin(), r.arrs.end(), [](const schema_link& a, const schema_link& b) {
        return std::tie(a.pin, a.name, a.res) < std::tie(b.pin, b.name, b.res);
    });
    std::stable_sort(r.routes.begin(), r.routes.end(), [](const schema_route& a, const schema_route& b) {
        return std::tie(a.pin, a.end) < std::tie(b.pin, b.end);
    });
    return r;
}

} // namespace

schema_scene::schema_scene(QObject* parent) : program_scene(parent, true) {}

schema_scene::~schema_scene() = default;

std::vector<program_block*> schema_scene::sorted_blocks() const
{
    std::vector<program_block*> order = blocks();
    // Blocks at the same position keep the order blocks() gave them.
    std::stable_sort(order.begin(), order.end(), [](const program_block* a, const program_block* b) {
        if (a->pos().x() != b->pos().x())
            return a->pos().x() < b->pos().x();
        return a->pos().y() < b->pos().y();
    });
    return order;
}

// ---- storing ---------------------------------------------------------------------------------

void schema_scene::store(::subprogram& target)
{
    const std::vector<program_block*> order = sorted_blocks();
    std::set<std::string> stored_lines;
    // Lines are compared by text alone, so a changed block whose line equals any stored line, of
    // whatever block, is not checked.
    for (const schema_block& r : target.poses)
        stored_lines.insert(r.body);
    // Lines that the records hold already are the project's own: only a changed one is judged.
    for (const program_block* b : order) {
        const std::string body = block_body(b);
        // An empty body is never checked; check_line throws before target.poses is touched, so a
        // refused store leaves the records as they were.
        if (!body.empty() && !stored_lines.count(body))
            check_line(b);
    }

    std::vector<schema_block> records = save(order);
    // A record that differs from the stored one only in the order of its links stays as the
    // project holds it.
    std::map<std::string, const schema_block*> stored;
    // With duplicate names, emplace keeps the first stored record, and only that one is compared.
    for (const schema_block& r : target.poses)
        stored.emplace(r.name, &r);
    for (schema_block& r : records) {
        const auto old = stored.find(r.name);
        // Comparing sorted copies means a record equal in all but link and route order is replaced
        // by the stored one, keeping the project's own order.
        if (old != stored.end() && in_link_order(r) == in_link_order(*old->second))
            r = *old->second;
    }

    // The old text is taken before the records are replaced, so clear_blocks runs only when the
    // joined text really differs.
    const std::string old_text = join_record_texts(target.poses);
    target.poses = std::move(records);
    if (join_record_texts(target.poses) != old_text)
        target.clear_blocks();
    if (::program* prog = program_of(target))
        for (const schema_block& r : target.poses)
            if (r.is_public)
                prog->register_name(r.name, target.caption(), false);
}

void schema_scene::do_save(::subprogram& target, bool)
{
    // Unlike store, no line is checked, the blocks are never emptied and no name is registered.
    target.poses = save(sorted_blocks());
}

void schema_scene::store_with_breakpoints(::subprogram& target)
{
    // Runs the full store, so it may throw on a changed line just as a page store does.
    store(target);
}

// ---- loading ---------------------------------------------------------------------------------

void schema_scene::do_load(::subprogram& source)
{
    const load_scope quiet(*this);
    clear_items();
    grid.reset();
    // An undo restore always takes the record path, whatever file version was last loaded.
    const bool new_format = restoring || loaded_file_version >= first_unparsed_text_build;
    build_items(source, new_format);
    // The grid settings come from the scene's own subprogram when it has one, not from the
    // snapshot being loaded.
    const schema_settings& view = (subprogram() ? *subprogram() : source).scheme_settings;
    snap_to_grid(effective_grid_step(view.grid_step), view.is_magn);
    rebuild_arrows();
    renumber_blocks();
    update();
    // With no records, the blocks keep the places build_items gave them.
    if (!source.poses.empty()) {
        if (new_format)
            apply_positions(source.poses);
        else
            apply_old_positions(source, make_comment_items(source), source.poses);
    }
    // Numbered again because comment items may have been added since the first numbering.
    renumber_blocks();
    keep_all_inside();
    update();
    for (program_block* b : blocks())
        b->update_tooltip();
    update(sceneRect());
}

void schema_scene::build_items(::subprogram& source, bool new_format)
{
    if (new_format) {
        const std::vector<schema_block> records = source.poses;
        ::program* prog = program_of(source);
        // Blocks are made in record order, because apply_positions pairs the i-th block of
        // blocks() with the i-th record.
        for (std::size_t i = 0; i < records.size(); ++i) {
            const schema_block& r = records[i];
            if (r.is_public && prog)
                prog->register_name(r.name, source.caption(), false);
            auto* b = new program_block(this, block_type(r.algorithm.value()), r.name);
            addItem(b);
            b->inputs.clear();
            for (const schema_pin& pin : r.pins)
                b->inputs.push_back(block_pin {0, pin.inv, pin.name});
            b->order = static_cast<std::uint32_t>(i);
            b->update_tooltip();
        }
        return;
    }

    // The old layout: levels by how deep each block reads the others, one column per level.
    depth_visited.clear();
    std::vector<block> nodes;
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < source.size(); ++i) {
        nodes.push_back(source.at(i));
        titles.push_back(source.at(i).title_at(i));
    }
    // A record whose name parses as a valid reference adds a reference node, which sits on level
    // 0.
    for (const schema_block& r : source.poses)
        if (valid_reference(r.name)) {
            block reference(OP_NONE);
            reference.name = r.name;
            nodes.push_back(reference);
            titles.push_back(r.name);
        }
    std::vector<int> levels;
    int highest = 0;
    for (const block& node : nodes) {
        // For example, a level-2 column with 3 members reading 4 distinct references moves x by
        // 600·4/(2·2·3) = 200.
        const int level = node.algorithm.value() == OP_NONE ? 0 : reference_depth(source, node, 1);
        levels.push_back(level);
        highest = std::max(highest, level);
    }
    std::vector<QPointF> places(nodes.size());
    double x = 0;
    double previous = 0;
    for (int level = 0; level <= highest; ++level) {
        std::vector<std::size_t> members;
        for (std::size_t k = 0; k < nodes.size(); ++k)
            if (levels[k] == level)
                members.push_back(k);
        if (members.empty())
            continue;
        const double n = static_cast<double>(members.size());
        std::set<std::int32_t> references;
        for (std::size_t k : members)
            for (std::size_t j = 0; j < nodes[k].args.size(); ++j) {
                const block_arg& a = nodes[k].args[j];
                if (a.is_ref() && a.ref().is_valid())
                    references.insert(a.ref().flat_index());
            }
        // Level 0 always stays at x = 0; a level with no members adds nothing and leaves previous
        // unchanged.
        if (level != 0)
            x += 600.0 * static_cast<double>(references.size()) / (2.0 * level * n);
        // The first filled level uses 280 per row. Afterwards the height of the previous column is
        // shared out: after rows at 0, 280 and 560, a 4-member level takes 140 per row. If the
        // previous column held one block its height is 0, and 280 is used again.
        const double spacing = previous == 0 ? 280.0 : previous / n;
        for (std::size_t j = 0; j < members.size(); ++j)
            places[members[j]] = QPointF(x, static_cast<double>(j) * spacing);
        previous = places[members.back()].y();
    }
    // Arguments are resolved against the scene's subprogram root when there is one, else against
    // the source's root.
    const zelta7* root = subprogram() ? subprogram()->root() : source.root();
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const block& node = nodes[k];
        auto* b = new program_block(this, block_type(node.algorithm.value()), titles[k]);
        addItem(b);
        b->inputs.clear();
        for (std::size_t j = 0; j < node.args.size(); ++j)
            b->inputs.push_back(program_block::pin_from_argument(root, &source, &node.args[j], node.algorithm.value(),
                                                                 static_cast<int>(j)));
        b->setPos(places[k]);
        b->order = static_cast<std::uint32_t>(k);
        b->update_tooltip();
    }
}

namespace {

// A comment also takes its stored size.
void apply_schema_record(program_block* b, const schema_block& r)
{
    program_scene::apply_record(b, r);
    if (b->is_comment()) {
        // Only comments take their size from the record; other blocks keep the size they were
        // built with.
        b->set_width(program_scene::from_record(r.width));
        b->set_height(program_scene::from_record(r.height));
    }
}

} // namespace

void schema_scene::apply_positions(const std::vector<schema_block>& records)
{
    const std::vector<program_block*> all = blocks();
    // Extra blocks or extra records on either side are left unmatched.
    for (std::size_t i = 0; i < all.size() && i < records.size(); ++i) {
        program_block* b = all[i];
        apply_schema_record(b, records[i]);
        // Comments are put far behind everything else so that they never cover blocks or arrows.
        if (b->is_comment())
            b->setZValue(-5000);
        apply_routes(records[i].routes, arrows(nullptr, b));
    }
    // The lattice is rebuilt only after every block has its place and every arrow its route.
    rebuild_grid();
}

std::vector<block> schema_scene::make_comment_items(const ::subprogram& source)
{
    std::vector<block> out;
    for (const schema_block& r : source.poses)
        if (r.comment_block) {
            // The returned blocks carry the names alone; apply_old_positions uses them only as
            // titles to look for.
            auto* b = new program_block(this, block_type(OP_EXCEPTION_RUN), r.name);
            b->comment = r.comment;
            addItem(b);
            b->setZValue(-5000);
            block comment(OP_EXCEPTION_RUN);
            comment.name = r.name;
            out.push_back(comment);
        }
    return out;
}

void schema_scene::apply_old_positions(const ::subprogram& source, const std::vector<block>& comment_blocks,
                                       std::vector<schema_block> records)
{
    // Titles are visited as subprogram blocks, then comments, then references; each takes the
    // first block of that name.
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < source.size(); ++i)
        titles.push_back(source.at(i).title_at(i));
    for (const block& c : comment_blocks)
        titles.push_back(c.name);
    for (const program_block* b : blocks())
        if (valid_reference(b->name))
            titles.push_back(b->name);

    for (const std::string& title : titles) {
        program_block* found = nullptr;
        for (program_block* b : blocks())
            if (b->name == title) {
                found = b;
                break;
            }
        if (found == nullptr)
            continue;
        // records is a copy, so the erase below leaves the caller's records intact and hands a
        // repeated name on to the next record of that name.
        const auto record = std::find_if(records.begin(), records.end(),
                                         [&](const schema_block& r) { return r.name == title; });
        if (record == records.end()) {
            // A block with no record keeps its computed place and is flagged as new.
            found->is_new = true;
            continue;
        }
        apply_schema_record(found, *record);
        apply_routes(record->routes, arrows(nullptr, found));
        // Pin names are copied only as far as the record's count, its pin list and the block's
        // inputs all reach.
        const std::size_t pins = std::min({static_cast<std::size_t>(record->pin_count), found->inputs.size(),
                                           record->pins.size()});
        for (std::size_t j = 0; j < pins; ++j)
            found->inputs[j].text = record->pins[j].name;
        // A record serves one block at most.
        records.erase(record);
    }
    rebuild_grid();
}

void schema_scene::apply_routes(const std::vector<schema_route>& routes, const std::vector<program_arrow*>& out)
{
    for (const schema_route& route : routes)
        for (program_arrow* a : out) {
            // A route is matched by target name and input pin alone, so every arrow that matches
            // takes it.
            if (a->target->name != route.end || a->input != static_cast<int>(route.pin))
                continue;
            QPainterPath path;
            for (std::size_t k = 0; k < route.points.size(); ++k) {
                const QPointF p(program_scene::from_record(route.points[k].x), program_scene::from_record(route.points[k].y));
                if (k == 0)
                    path.moveTo(p);
                else
                    path.lineTo(p);
            }
            // The stored lattice numbers replace the arrow's own; rebuild_grid enters them into
            // the lattice afterwards.
            a->route_nodes.clear();
            for (const schema_path_num& node : route.path_nums)
                a->route_nodes.push_back(node.num);
            a->set_path(path);
        }
}

void schema_scene::rebuild_grid()
{
    grid.build();
    const std::vector<program_block*> all = blocks();
    // All blocks are marked before any route, so each route is entered into a lattice that already
    // holds every block.
    for (const program_block* b : all)
        if (!b->is_comment())
            grid.mark_block(b, false);
    const std::vector<program_arrow*> every = arrows();
    for (const program_block* b : all)
        for (program_arrow* a : arrows(nullptr, b)) {
            // Copied because mark_route writes the arrow's route fields while it reads the list.
            const std::vector<int> nodes = a->route_nodes;
            a->route_cells.clear();
            // Every arrow is passed so that the junctions with all other routes are found,
            // whatever order the blocks come in.
            grid.mark_route(a, nodes, every);
        }
}
