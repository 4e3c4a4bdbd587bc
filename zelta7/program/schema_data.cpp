/*
 * Reads and writes the records that sit beside a subprogram's blocks as storage keys, and compares
 * them field by field. Each record's save writes its keys in a fixed order. Its load reads back
 * the keys that are present and leaves a field alone when its key is missing. Colours use the
 * hexadecimal colour form, and coordinates and sizes use the exact float form. Lists of child
 * records are written as repeated children named after their list and read back with get_list
 * under the limits below, so a block holds routes, and each route holds its own points and path
 * numbers.
 */
#include "zelta7/program/schema_data.h"

#include "zelta7/program/program_storage.h"

namespace {

// Upper bounds on how many children of one name a load reads. Children past a limit are ignored,
// so a file cannot make one record grow beyond these counts.
const std::size_t max_names = 10000;
const std::size_t max_arrs = 10000;
const std::size_t max_routes = 100;
const std::size_t max_pins = 32;
const std::size_t max_points = 10000;
const std::size_t max_path_nums = 10000;

// A subprogram stores two settings sets in the same node, one with the prefix and one without. The
// prefix, as in "sch_bg_color", keeps their keys apart.
std::string key_of(const char* key, bool with_prefix)
{
    return with_prefix ? std::string("sch_") + key : std::string(key);
}

} // namespace

// ---- schema_settings ------------------------------------------------------------------------

void schema_settings::save(s11n::storage& node, bool with_prefix) const
{
    // Colours go through the hexadecimal form, e.g. 0xF800 is written as "f800". The other fields
    // use the storage's own forms.
    s11n::put_color565(node, key_of("bg_color", with_prefix), bg_color);
    node.put(key_of("has_grid", with_prefix), has_grid);
    node.put(key_of("grid_step", with_prefix), grid_step);
    node.put(key_of("off_x", with_prefix), off_x);
    node.put(key_of("off_y", with_prefix), off_y);
    node.put(key_of("is_magn", with_prefix), is_magn);
    node.put(key_of("grid_scale", with_prefix), grid_scale);
    node.put(key_of("has_order", with_prefix), has_order);
    node.put(key_of("show_dbg_values", with_prefix), show_dbg_values);
    s11n::put_color565(node, key_of("trace_0_color", with_prefix), trace_0_color);
    s11n::put_color565(node, key_of("trace_1_color", with_prefix), trace_1_color);
}

// get_color565 can throw on a colour text without a hex digit. Fields read before that point keep
// their new values, and the ones after keep their old values.
void schema_settings::load(const s11n::storage& node, bool with_prefix)
{
    s11n::get_color565(node, key_of("bg_color", with_prefix), bg_color);
    node.get(key_of("has_grid", with_prefix), has_grid);
    node.get(key_of("grid_step", with_prefix), grid_step);
    node.get(key_of("off_x", with_prefix), off_x);
    node.get(key_of("off_y", with_prefix), off_y);
    node.get(key_of("is_magn", with_prefix), is_magn);
    node.get(key_of("grid_scale", with_prefix), grid_scale);
    node.get(key_of("has_order", with_prefix), has_order);
    node.get(key_of("show_dbg_values", with_prefix), show_dbg_values);
    s11n::get_color565(node, key_of("trace_0_color", with_prefix), trace_0_color);
    s11n::get_color565(node, key_of("trace_1_color", with_prefix), trace_1_color);
}

bool operator==(const schema_settings& a, const schema_settings& b)
{
    return a.bg_color == b.bg_color && a.has_grid == b.has_grid && a.grid_step == b.grid_step
        && a.off_x == b.off_x && a.off_y == b.off_y && a.is_magn == b.is_magn
        && a.grid_scale == b.grid_scale && a.has_order == b.has_order
        && a.show_dbg_values == b.show_dbg_values && a.trace_0_color == b.trace_0_color
        && a.trace_1_color == b.trace_1_color;
}

// ---- small records --------------------------------------------------------------------------

void schema_link::save(s11n::storage& node) const
{
    node.put("name", name, true);
    node.put("res", res);
    node.put("pin", pin);
}

void schema_link::load(const s11n::storage& node)
{
    // Missing keys leave the fields as they were, so a fresh record keeps an empty name and zero
    // res and pin.
    node.get("name", name);
    node.get("res", res);
    node.get("pin", pin);
}

bool operator==(const schema_link& a, const schema_link& b)
{
    return a.name == b.name && a.res == b.res && a.pin == b.pin;
}

void schema_point::save(s11n::storage& node) const
{
    // Coordinates are written with enough digits to read back the same float, so saving and
    // loading keeps operator== true for them.
    s11n::put_exact(node, "x", x);
    s11n::put_exact(node, "y", y);
}

void schema_point::load(const s11n::storage& node)
{
    node.get("x", x);
    node.get("y", y);
}

bool operator==(const schema_point& a, const schema_point& b)
{
    return a.x == b.x && a.y == b.y;
}

void schema_path_num::save(s11n::storage& node) const
{
    // The field is widened to int for writing and read back straight into the int32 field.
    node.put("num", static_cast<int>(num));
}

void schema_path_num::load(const s11n::storage& node)
{
    node.get("num", num);
}

bool operator==(const schema_path_num& a, const schema_path_num& b)
{
    return a.num == b.num;
}

void schema_route::save(s11n::storage& node) const
{
    node.put("end", end, true);
    node.put("pin", pin);
    // Each point and path number becomes one child named after its list, in list order, and
    // get_list reads them back in that order.
    node.put_items("points", points.begin(), points.end());
    node.put_items("path_nums", path_nums.begin(), path_nums.end());
}

void schema_route::load(const s11n::storage& node)
{
    node.get("end", end);
    node.get("pin", pin);
    // get_list appends to the lists as they stand and does not clear them. It takes at most
    // max_points points and max_path_nums path numbers.
    s11n::get_list(node, "points", points, max_points);
    s11n::get_list(node, "path_nums", path_nums, max_path_nums);
}

bool operator==(const schema_route& a, const schema_route& b)
{
    return a.points == b.points && a.path_nums == b.path_nums && a.end == b.end && a.pin == b.pin;
}

void schema_pin::save(s11n::storage& node) const
{
    node.put("name", name, true);
    node.put("inv", inv);
}

void schema_pin::load(const s11n::storage& node)
{
    node.get("name", name);
    node.get("inv", inv);
}

bool operator==(const schema_pin& a, const schema_pin& b)
{
    return a.name == b.name && a.inv == b.inv;
}

// ---- schema_block ---------------------------------------------------------------------------

schema_block::schema_block() = default;

void schema_block::save(s11n::storage& node) const
{
    // The comment flag is written first. Load also reads it before "type", because the flag
    // decides the algorithm.
    node.put("comment_block", comment_block);
    s11n::put_exact(node, "width", width);
    s11n::put_exact(node, "height", height);
    algorithm.put(node, "type");
    node.put("name", name, true);
    node.put("body", body, true);
    s11n::put_color565(node, "color", color);
    node.put("public", is_public);
    s11n::put_exact(node, "x", x);
    s11n::put_exact(node, "y", y);
    dtype.put(node, "dtype");
    node.put("pin_count", pin_count);
    node.put("is_new", is_new);
    node.put("is_small", is_small);
    node.put("has_point", has_point);
    // The break point is saved as a child node of its own. Load finds it as the first child named
    // "bpoint".
    bpoint.save(node.add_child("bpoint"));
    node.put("prog", prog, true);
    node.put("comment", comment, true);
    node.put("comment2", comment2, true);
    node.put("comment3", comment3, true);
    // Each name becomes its own "block_names" child holding a "name" key, so the names keep their
    // order.
    for (const std::string& n : block_names)
        node.add_child("block_names").put("name", n, true);
    node.put_items("arrs", arrs.begin(), arrs.end());
    node.put_items("routes", routes.begin(), routes.end());
    node.put_items("pins", pins.begin(), pins.end());
}

void schema_block::load(const s11n::storage& node)
{
    node.get("comment_block", comment_block);
    node.get("width", width);
    node.get("height", height);

    // Reset before reading, so a record without "type" ends with NONE instead of the algorithm it
    // held before.
    algorithm = tagged_enum<block_type_definition>(OP_NONE);
    node.get("type", algorithm);
    // A comment record gets comment_algorithm (112) whatever "type" said, e.g. a record with
    // comment_block true and type AND loads with 112.
    if (comment_block)
        algorithm = tagged_enum<block_type_definition>(comment_algorithm);

    node.get("name", name);
    node.get("body", body);
    s11n::get_color565(node, "color", color);
    node.get("public", is_public);
    node.get("x", x);
    node.get("y", y);
    node.get("is_new", is_new);
    node.get("dtype", dtype);
    node.get("pin_count", pin_count);
    node.get("is_small", is_small);
    node.get("has_point", has_point);
    s11n::storage::const_iterator it;
    // Without a "bpoint" child, the break point keeps its current value.
    if (node.find("bpoint", false, it))
        bpoint.load(*it);
    node.get("prog", prog);
    node.get("comment", comment);
    node.get("comment2", comment2);
    node.get("comment3", comment3);

    std::size_t names_left = max_names;
    // Scans every child of the node and takes at most max_names of them. A "block_names" child
    // without a "name" key adds an empty string.
    for (const s11n::storage& child : node) {
        if (names_left == 0)
            break;
        if (child.name() != "block_names")
            continue;
        std::string n;
        child.get("name", n);
        block_names.push_back(n);
        --names_left;
    }
    s11n::get_list(node, "arrs", arrs, max_arrs);
    // Emptied because get_list appends, so the routes read from the node replace the ones the
    // record held.
    routes.clear();
    s11n::get_list(node, "routes", routes, max_routes);
    s11n::get_list(node, "pins", pins, max_pins);
}

bool operator==(const schema_block& a, const schema_block& b)
{
    // The break point is compared whole, and its conditions are compared again on their own.
    return a.algorithm == b.algorithm && a.x == b.x && a.y == b.y && a.is_new == b.is_new
        && a.color == b.color && a.dtype == b.dtype && a.is_small == b.is_small
        && a.has_point == b.has_point && a.bpoint == b.bpoint
        && a.bpoint.conds == b.bpoint.conds
        && a.comment_block == b.comment_block && a.width == b.width && a.height == b.height
        && a.name == b.name && a.body == b.body && a.pin_count == b.pin_count
        && a.is_public == b.is_public && a.comment == b.comment && a.comment2 == b.comment2
        && a.comment3 == b.comment3 && a.prog == b.prog && a.block_names == b.block_names
        && a.arrs == b.arrs && a.routes == b.routes && a.pins == b.pins;
}

// ---- subprogram_wrap ------------------------------------------------------------------------

void subprogram_wrap::save(s11n::storage& node) const
{
    node.put("txt", txt, true);
    node.put("last", last, true);
    node.put("is_plus", is_plus);
}

void subprogram_wrap::load(const s11n::storage& node)
{
    node.get("txt", txt);
    node.get("last", last);
    node.get("is_plus", is_plus);
}

bool operator==(const subprogram_wrap& a, const subprogram_wrap& b)
{
    return a.txt == b.txt && a.last == b.last && a.is_plus == b.is_plus;
}

// ---- helpers --------------------------------------------------------------------------------

std::string join_record_texts(const std::vector<schema_block>& records)
{
    // An empty list gives an empty text. Bodies "A" and "B" give "A\nB\n", with a line feed after
    // the last body as well.
    std::string text;
    for (const schema_block& r : records) {
        text += r.body;
        text += '\n';
    }
    return text;
}

bool same_tree(const s11n::storage& a, const s11n::storage& b)
{
    // Compares the node's own value and hands the comparison of its children to same_children.
    return a.value() == b.value() && a.same_children(b);
}
