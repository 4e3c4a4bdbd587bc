// Copies and moves of the program's value objects: what each copy, move and assignment takes,
// what a moved-from object keeps, that parents are never copied and children always belong
// to their new owner, and the defaults of a new program and watch. One typed table over every
// class; a whole configuration copied into another root and through its project file last.
#include "common/s11n.h"
#include "zelta7/debugger/debug_data.h"
#include "zelta7/image/program_header.h"
#include "zelta7/process/table.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include "support/full_config.h"
#include "support/project_text.h"
#include "support/through_xml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace {

// A break-point condition comparing left with right; its other fields keep their defaults.
dbg_condition condition(const std::string& left, const std::string& right)
{
    dbg_condition c;
    c.left = left;
    c.right = right;
    return c;
}

// ---- one kind per class: where it lives in a root, how it is filled, what must hold ---------

// Each kind gives: the object's place in a root (`home`), a filler that sets every field the
// copies touch (`fill`, with a variant number so that source and target differ), the check
// that two objects carry the same fields (`expect_same`), the check of a moved-from object
// against what it held (`expect_moved_from`), and the check that an object's children are its
// own (`expect_owns_children`). `self_move_kept`: a move into itself is specified to keep
// everything; the others are records whose library members give no such promise.
struct watch_kind {
    static constexpr bool self_move_kept = false;
    using type = watch;
    // Relies on a new root's watch list already having an element 0; nothing is added here.
    static watch& home(zelta7& root) { return root.debug.watches[0]; }
    // v changes value, status, type_f, str_f, str_s and bname, so source (0) and target (1)
    // differ. type_s, is_readed, run_index and run_flag are the same in both, but differ from a
    // new watch's defaults.
    static void fill(watch& w, int v)
    {
        w.value = 1.5f + static_cast<float>(v);
        w.status = 0x80 + v;
        w.type_f = "Block " + std::to_string(v);
        w.type_s = 3002;
        w.str_f = "pump" + std::to_string(v);
        w.str_s = 7 + v;
        w.bname = "b" + std::to_string(v);
        w.is_readed = true;
        w.run_index = 4;
        w.run_flag = false;
    }
    static void expect_same(const watch& a, const watch& b)
    {
        EXPECT_EQ(a.value, b.value);
        EXPECT_EQ(a.status, b.status);
        EXPECT_EQ(a.type_f, b.type_f);
        EXPECT_EQ(a.type_s, b.type_s);
        EXPECT_EQ(a.str_f, b.str_f);
        EXPECT_EQ(a.str_s, b.str_s);
        EXPECT_EQ(a.bname, b.bname);
        EXPECT_EQ(a.is_readed, b.is_readed);
        EXPECT_EQ(a.run_index, b.run_index);
        EXPECT_EQ(a.run_flag, b.run_flag);
    }
    // Watches have no rule for what a move leaves behind.
    static void expect_moved_from(const watch&, const watch&) {}
    static void expect_owns_children(const watch&) {}
};

struct break_point_kind {
    static constexpr bool self_move_kept = true;
    using type = break_point;
    // A new root may hold no break point, so one is added before element 0 is returned.
    static break_point& home(zelta7& root)
    {
        if (root.debug.break_points.empty())
            root.debug.break_points.push_back(break_point());
        return root.debug.break_points[0];
    }
    static void fill(break_point& p, int v)
    {
        // Rebuilt through the constructor, then the conditions are cleared and refilled: variant 0
        // gets one condition and variant 1 gets two.
        p = break_point(0, 2 + v, 0x1234 + v, "x = add(1; 2)", "x" + std::to_string(v));
        p.join = dbg_operator(dbg_operator_definition::op_and);
        p.conds.clear();
        for (int i = 0; i <= v; ++i)
            p.add_condition(condition("AI1." + std::to_string(i + 1), std::to_string(v)));
    }
    static void expect_same(const break_point& a, const break_point& b)
    {
        EXPECT_EQ(a, b);
        EXPECT_EQ(a.join.value(), b.join.value());
        EXPECT_EQ(a.conds, b.conds);
    }
    // A moved-from break point keeps type, snum, hash and join; its strings and conditions end up
    // empty.
    static void expect_moved_from(const break_point& p, const break_point& held)
    {
        EXPECT_EQ(p.type, held.type);
        EXPECT_EQ(p.snum, held.snum);
        EXPECT_EQ(p.hash, held.hash);
        EXPECT_EQ(p.join.value(), held.join.value());
        EXPECT_EQ(p.str, "");
        EXPECT_EQ(p.bname, "");
        EXPECT_TRUE(p.conds.empty());
    }
    static void expect_owns_children(const break_point&) {}
};

struct block_kind {
    static constexpr bool self_move_kept = true;
    using type = block;
    // The block is element 1, behind an AND, so it has a parent and is not the first block.
    static block& home(zelta7& root)
    {
        if (root.prog.empty())
            root.prog.push_back(subprogram());
        subprogram& s = root.prog.at(0);
        while (s.size() < 2)
            s.push_back(block(OP_AND));
        return s.at(1);
    }
    static void fill(block& b, int v)
    {
        b.args.clear();
        b.add_ref_arg(cnumber(40, v), true);
        b.add_value_arg(2.5f + static_cast<float>(v));
        // A slot past the count: copies take all 32.
        b.args.elems[5] = block_arg(9.0f + static_cast<float>(v));
        b.name = "b" + std::to_string(v);
        b.comment = "comment " + std::to_string(v);
        // Variant 0 gets MUL and variant 1 gets ADD, so source and target also differ in
        // algorithm.
        b.algorithm = tagged_enum<block_type_definition>(v ? OP_ADD : OP_MUL);
        b.set_id(static_cast<std::uint16_t>(300 + v));
        b.set_aux_text("block" + std::to_string(v));
        b.set_object_text("DO1." + std::to_string(v + 1));
    }
    static void expect_same(const block& a, const block& b)
    {
        EXPECT_EQ(a, b);
        // Slot 5 lies past the argument count and is compared on its own, on top of operator==.
        EXPECT_EQ(a.args.elems[5], b.args.elems[5]);
    }
    static void expect_moved_from(const block& b, const block& held)
    {
        // A moved-from block keeps its arguments, slot 5 included, its algorithm and its id. Its
        // name, comment and both texts end up empty.
        EXPECT_EQ(b.args, held.args);
        EXPECT_EQ(b.args.elems[5], held.args.elems[5]);
        EXPECT_EQ(b.algorithm, held.algorithm);
        EXPECT_EQ(b.id(), held.id());
        EXPECT_EQ(b.name, "");
        EXPECT_EQ(b.comment, "");
        EXPECT_EQ(b.aux_text(), "");
        EXPECT_EQ(b.object_text(), "");
    }
    static void expect_owns_children(const block&) {}
};

struct subprogram_kind {
    static constexpr bool self_move_kept = true;
    using type = subprogram;
    static subprogram& home(zelta7& root)
    {
        while (root.prog.size() < 2)
            root.prog.push_back(subprogram());
        // Element 1, so the subprogram sits behind another one in the root's program.
        return root.prog.at(1);
    }
    static void fill(subprogram& s, int v)
    {
        s.set_caption("Sub" + std::to_string(v));
        s.description = "description " + std::to_string(v);
        s.set_text("a = add(1; " + std::to_string(v) + ")\nb = not(a)", true, false);
        s.called = true;
        s.dyn = v == 0;
        // Variant v gets v + 1 positions; only the first is named.
        s.poses.resize(static_cast<std::size_t>(v) + 1);
        s.poses[0].name = "a";
        s.comments.resize(1);
        s.comments[0].comment = "note " + std::to_string(v);
        s.scheme_settings.grid_step = 20 + static_cast<std::uint32_t>(v);
        s.view_settings.show_dbg_values = true;
        s.type = subprogram_type(SUBPROGRAM_GROUP);
        s.view = subprogram_view(SUBPROGRAM_SCHEMA);
        s.wraps.push_back(subprogram_wrap {"a", "b", true});
        s.is_lock = true;
        s.marker = 5 + v;
        s.valid = false;
    }
    static void expect_same(const subprogram& a, const subprogram& b) { EXPECT_TRUE(a == b); }
    static void expect_moved_from(const subprogram& s, const subprogram& held)
    {
        // A moved-from subprogram keeps its blocks, which still name it as parent, and its flags,
        // settings, type and view. Its caption, description, text, positions, comments and wraps
        // end up empty.
        ASSERT_EQ(s.size(), held.size());
        for (std::size_t i = 0; i < s.size(); ++i) {
            EXPECT_EQ(s.at(i), held.at(i));
            EXPECT_EQ(s.at(i).parent(), &s);
        }
        EXPECT_EQ(s.called, held.called);
        EXPECT_EQ(s.dyn, held.dyn);
        EXPECT_EQ(s.is_generated(), held.is_generated());
        EXPECT_EQ(s.scheme_settings, held.scheme_settings);
        EXPECT_EQ(s.view_settings, held.view_settings);
        EXPECT_EQ(s.type, held.type);
        EXPECT_EQ(s.view, held.view);
        EXPECT_EQ(s.is_lock, held.is_lock);
        EXPECT_EQ(s.marker, held.marker);
        EXPECT_EQ(s.valid, held.valid);
        EXPECT_EQ(s.caption(), "");
        EXPECT_EQ(s.description, "");
        EXPECT_EQ(s.get_text(), "");
        EXPECT_TRUE(s.poses.empty());
        EXPECT_TRUE(s.comments.empty());
        EXPECT_TRUE(s.wraps.empty());
    }
    static void expect_owns_children(const subprogram& s)
    {
        // The two lines of text set in fill give two blocks, and each must name this subprogram as
        // its parent.
        EXPECT_EQ(s.size(), 2u);
        for (const block& b : s)
            EXPECT_EQ(b.parent(), &s);
    }
};

struct table_kind {
    static constexpr bool self_move_kept = true;
    using type = table;
    static table& home(zelta7& root)
    {
        // Adds empty tables until element 2 exists.
        while (root.tables.size() < 3)
            root.tables.push_back(table());
        return root.tables.at(2);
    }
    static void fill(table& t, int v)
    {
        // All 256 slots are written, past the count of 200 or 201 too. The byte comparisons below
        // cover every slot and the count.
        t.set_count(200 + static_cast<std::uint32_t>(v));
        for (std::uint32_t i = 0; i < 256; ++i)
            t.container().elems[i] = static_cast<float>(i) * 0.5f + static_cast<float>(v);
        t.caption = "Table caption " + std::to_string(v);
        t.descr = "table description " + std::to_string(v);
        t.is_load = v != 0;
    }
    static void expect_same(const table& a, const table& b)
    {
        EXPECT_TRUE(a == b);
        EXPECT_EQ(a.caption, b.caption);
        EXPECT_EQ(a.is_load, b.is_load);
        EXPECT_EQ(0, std::memcmp(&a.container(), &b.container(), sizeof a.container())) << "all 256 values and the count";
    }
    // A moved-from table keeps its values, count and is_load; caption and description end up
    // empty.
    static void expect_moved_from(const table& t, const table& held)
    {
        EXPECT_EQ(0, std::memcmp(&t.container(), &held.container(), sizeof t.container()));
        EXPECT_EQ(t.is_load, held.is_load);
        EXPECT_EQ(t.caption, "");
        EXPECT_EQ(t.descr, "");
    }
    static void expect_owns_children(const table&) {}
};

struct table_list_kind {
    static constexpr bool self_move_kept = false;
    using type = table_list;
    static table_list& home(zelta7& root) { return root.tables; }
    static void fill(table_list& l, int v)
    {
        // Removes the elements one at a time, then adds v + 2 tables of count 3. The limit tables
        // are then made and cut down to v + 1.
        while (!l.empty())
            l.remove(0);
        for (int i = 0; i <= v + 1; ++i) {
            table t;
            t.set_count(3);
            t.set_value(1, static_cast<float>(i + v));
            t.caption = "T" + std::to_string(i);
            l.push_back(t);
        }
        table_list::make_limit_tables(l.limit_tables, 'L');
        l.limit_tables.resize(static_cast<std::size_t>(v) + 1);
    }
    static void expect_same(const table_list& a, const table_list& b)
    {
        EXPECT_TRUE(a == b);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(a.at(i).caption, b.at(i).caption);
        EXPECT_EQ(a.limit_tables.size(), b.limit_tables.size());
    }
    static void expect_moved_from(const table_list&, const table_list&) {}
    static void expect_owns_children(const table_list& l)
    {
        // Each table in the list must name the list as its parent.
        for (const table& t : l)
            EXPECT_EQ(t.parent(), &l);
    }
};

struct program_kind {
    static constexpr bool self_move_kept = false;
    using type = program;
    static program& home(zelta7& root) { return root.prog; }
    static void fill(program& p, int v)
    {
        // The subprograms are replaced by v + 2 new ones, and the generated subprogram is refilled
        // with two blocks.
        p.resize(0);
        for (int i = 0; i <= v + 1; ++i) {
            subprogram s;
            s.set_caption("P" + std::to_string(i));
            s.set_text("a = not(" + std::to_string(i) + ")", true, false);
            p.push_back(s);
        }
        p.generated().clear_blocks();
        p.generated().add_block(OP_AND, "DI1.1");
        p.generated().add_block(OP_OR, "DI1.2");
        p.ids.assign(1, prog_id(cnumber(40, v), "level" + std::to_string(v)));
        p.names.assign(1, name_hash_record("pub" + std::to_string(v), "P0", false));
        // One state per variant: the object a test holds aside shares it with the source.
        static const std::shared_ptr<program_header> states[] = {std::make_shared<program_header>(),
                                                                 std::make_shared<program_header>()};
        // Program copies share the header pointer, so expect_same compares pointers. held_, filled
        // with variant 0, shares states[0] with the source.
        p.header = states[v];
        p.device_tables.push_back(table());
        p.insert_id = v != 0;
    }
    static void expect_same(const program& a, const program& b)
    {
        EXPECT_TRUE(a == b);
        // Pointer equality, not equal contents: copies and moves must hand over the same header.
        EXPECT_EQ(a.header, b.header) << "the shared state is shared";
        EXPECT_EQ(a.device_tables.size(), b.device_tables.size());
    }
    static void expect_moved_from(const program&, const program&) {}
    static void expect_owns_children(const program& p)
    {
        // Ownership is checked at every level: subprograms and their blocks, the generated
        // subprogram's two blocks, and the device tables.
        for (const subprogram& s : p) {
            EXPECT_EQ(s.parent(), &p);
            for (const block& b : s)
                EXPECT_EQ(b.parent(), &s);
        }
        EXPECT_EQ(p.generated().size(), 2u);
        for (const block& b : p.generated())
            EXPECT_EQ(b.parent(), &p.generated());
        for (const table& t : p.device_tables)
            EXPECT_EQ(t.parent(), &p.device_tables);
    }
};

// Each test gets two new roots, a filled with variant 0 and b with variant 1. held_ is a separate
// variant-0 object outside any root, compared with whatever a move produced.
template <class K>
class program_object_copies : public ::testing::Test {
protected:
    using T = typename K::type;

    program_object_copies()
    {
        K::fill(source(), 0);
        K::fill(target(), 1);
        // What the source holds, for the checks after it was moved from.
        K::fill(held_, 0);
    }

    // source and target are references into the roots, so assignments to them act in place on
    // objects that have a parent.
    T& source() { return K::home(*a_); }
    T& target() { return K::home(*b_); }

    // The parent a unit had before an assignment; null for plain records.
    static const unit* parent_of(const T& object)
    {
        // if constexpr keeps the call to parent() out of the kinds whose type does not derive from
        // unit.
        if constexpr (std::is_base_of_v<unit, T>)
            return object.parent();
        else
            return nullptr;
    }

    std::unique_ptr<zelta7> a_ = std::make_unique<zelta7>();
    std::unique_ptr<zelta7> b_ = std::make_unique<zelta7>();
    T held_ = T();
};

using kinds = ::testing::Types<watch_kind, break_point_kind, block_kind, subprogram_kind, table_kind,
                               table_list_kind, program_kind>;
TYPED_TEST_SUITE(program_object_copies, kinds);

// A copy gets no parent even though its source has one. Copy and source must each own their
// children afterwards.
TYPED_TEST(program_object_copies, copy_construction_takes_every_field_and_no_parent)
{
    using T = typename TypeParam::type;
    const T copy(this->source());
    TypeParam::expect_same(copy, this->source());
    if constexpr (std::is_base_of_v<unit, T>) {
        EXPECT_EQ(copy.parent(), nullptr);
    }
    TypeParam::expect_owns_children(copy);
    TypeParam::expect_owns_children(this->source());
}

// Assigning into an object that has a parent must keep that parent and leave the source untouched.
TYPED_TEST(program_object_copies, copy_assignment_keeps_the_targets_parent)
{
    const unit* parent = this->parent_of(this->target());
    this->target() = this->source();
    TypeParam::expect_same(this->target(), this->source());
    EXPECT_EQ(this->parent_of(this->target()), parent);
    TypeParam::expect_owns_children(this->target());
    TypeParam::expect_owns_children(this->source());
}

// The new object must match held_, the source's contents before the move. The source is then
// checked against what its kind keeps after a move.
TYPED_TEST(program_object_copies, move_construction_leaves_the_moved_from_state)
{
    using T = typename TypeParam::type;
    const T moved(std::move(this->source()));
    TypeParam::expect_same(moved, this->held_);
    if constexpr (std::is_base_of_v<unit, T>) {
        EXPECT_EQ(moved.parent(), nullptr);
    }
    TypeParam::expect_owns_children(moved);
    TypeParam::expect_moved_from(this->source(), this->held_);
}

TYPED_TEST(program_object_copies, move_assignment_keeps_the_targets_parent)
{
    const unit* parent = this->parent_of(this->target());
    // The source's parent is recorded too: being moved from must not detach it either.
    const unit* source_parent = this->parent_of(this->source());
    this->target() = std::move(this->source());
    TypeParam::expect_same(this->target(), this->held_);
    EXPECT_EQ(this->parent_of(this->target()), parent);
    EXPECT_EQ(this->parent_of(this->source()), source_parent);
    TypeParam::expect_owns_children(this->target());
    TypeParam::expect_moved_from(this->source(), this->held_);
}

TYPED_TEST(program_object_copies, assignment_to_itself_changes_nothing)
{
    using T = typename TypeParam::type;
    // same aliases object. Copying into itself must keep every field; moving into itself is tried
    // only where self_move_kept is true.
    T& object = this->source();
    const unit* parent = this->parent_of(object);
    T& same = object;
    object = same;
    TypeParam::expect_same(object, this->held_);
    if constexpr (TypeParam::self_move_kept) {
        object = std::move(same);
        TypeParam::expect_same(object, this->held_);
    }
    EXPECT_EQ(this->parent_of(object), parent);
    TypeParam::expect_owns_children(object);
}

// ---- defaults and the program's shared parts ------------------------------------------------

TEST(program_object_defaults, new_program_watch_record_and_block_type)
{
    // A new program is empty and has no header, ids, names or device tables. insert_id starts
    // true, and its generated subprogram is marked generated and empty.
    const program p;
    EXPECT_TRUE(p.empty());
    EXPECT_TRUE(p.insert_id);
    EXPECT_TRUE(p.generated().is_generated());
    EXPECT_TRUE(p.generated().empty());
    EXPECT_TRUE(p.ids.empty());
    EXPECT_TRUE(p.names.empty());
    EXPECT_EQ(p.header, nullptr);
    EXPECT_TRUE(p.device_tables.empty());

    const watch w;
    std::uint32_t bits = 0;
    // The default value is checked both as raw bits through memcpy and as a float.
    std::memcpy(&bits, &w.value, sizeof bits);
    EXPECT_EQ(bits, 0x4E6B79A3u);
    EXPECT_EQ(w.value, 987654336.0f);
    EXPECT_EQ(w.status, -1);
    EXPECT_EQ(w.type_f, "");
    EXPECT_EQ(w.type_s, 0);
    EXPECT_EQ(w.str_f, "");
    EXPECT_EQ(w.str_s, 0);
    EXPECT_EQ(w.bname, "");
    EXPECT_FALSE(w.is_readed);
    EXPECT_EQ(w.run_index, -1);
    EXPECT_TRUE(w.run_flag);

    // A new prog_id holds cnumber::none as both index and group of its reference, and an empty id.
    const prog_id record;
    EXPECT_EQ(record.ref.index, cnumber::none);
    EXPECT_EQ(record.ref.group, cnumber::none);
    EXPECT_EQ(record.id, "");
}

// Program assignment shares the header. b's old header is freed, both programs then hold a's
// header with a use count of 2, and it outlives a until b resets it.
TEST(program_object_defaults, programs_assigned_from_one_another_share_one_state)
{
    auto a = std::make_unique<program>();
    // 801 is read back through processor_type() after a is destroyed.
    a->header = std::make_shared<program_header>(801);
    const std::weak_ptr<program_header> state = a->header;
    program b;
    b.header = std::make_shared<program_header>();
    const std::weak_ptr<program_header> replaced = b.header;
    b = *a;
    EXPECT_TRUE(replaced.expired()) << "the target's own state is released";
    EXPECT_EQ(b.header, a->header);
    EXPECT_EQ(state.use_count(), 2);
    a.reset();
    ASSERT_FALSE(state.expired());
    EXPECT_EQ(b.header->processor_type(), 801u);
    b.header.reset();
    EXPECT_TRUE(state.expired());
}

TEST(program_object_defaults, the_stop_point_is_handed_out_as_a_copy)
{
    debug_data d;
    d.stop_point = break_point(break_point::at_block, 3, 0x55, "", "Pump");
    d.stop_point.add_condition(condition("AI1.1", "2"));
    // current_break_point() returns a copy: renaming p leaves stop_point as it was, and a new
    // debug_data gives a default break point.
    break_point p = d.current_break_point();
    EXPECT_EQ(p, d.stop_point);
    EXPECT_EQ(p.conds, d.stop_point.conds);
    p.bname = "Other";
    EXPECT_EQ(d.stop_point.bname, "Pump");
    EXPECT_EQ(debug_data().current_break_point(), break_point());
}

TEST(program_object_defaults, a_block_named_with_its_own_name_keeps_it)
{
    block b(OP_ADD);
    b.set_name("pump");
    // The argument is the very field being set, so set_name must cope with source and target being
    // the same string.
    b.set_name(b.name);
    EXPECT_EQ(b.name, "pump");
}

// Lists shift their elements with moves when one is inserted or removed in the middle; every
// element keeps what it held.
TEST(program_object_defaults, lists_shifting_their_elements_lose_nothing)
{
    zelta7 root;
    for (int i = 0; i < 4; ++i) {
        subprogram s;
        s.set_caption("S" + std::to_string(i));
        s.set_text("a = not(" + std::to_string(i) + ")", true, false);
        s.wraps.push_back(subprogram_wrap {"a", std::to_string(i), false});
        root.prog.push_back(s);
        table t;
        t.caption = "T" + std::to_string(i);
        root.tables.push_back(t);
    }
    // Traced: S0 S1 S2 S3, then remove(1) gives S0 S2 S3, then inserting a copy of element 2 (S3)
    // at 0 gives S3 S0 S2 S3. The tables follow the same steps.
    root.prog.remove(1);
    // The value inserted is a reference into the same list whose elements the insertion shifts.
    root.prog.insert(0, root.prog.at(2));
    root.tables.remove(1);
    root.tables.insert(0, root.tables.at(2));
    const char* const subs[] = {"S3", "S0", "S2", "S3"};
    const char* const tables[] = {"T3", "T0", "T2", "T3"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(root.prog.at(i).caption(), subs[i]);
        // After the shifts each subprogram still holds its one block and one wrap, and every
        // parent pointer names the list or subprogram it now sits in.
        EXPECT_EQ(root.prog.at(i).size(), 1u);
        EXPECT_EQ(root.prog.at(i).wraps.size(), 1u);
        EXPECT_EQ(root.prog.at(i).parent(), &root.prog);
        EXPECT_EQ(root.prog.at(i).at(0).parent(), &root.prog.at(i));
        EXPECT_EQ(root.tables.at(i).caption, tables[i]);
        EXPECT_EQ(root.tables.at(i).parent(), &root.tables);
    }
}

// The most complete configuration assigned into another root, written and read back.
TEST(program_object_defaults, a_copied_root_survives_the_project_file)
{
    const std::unique_ptr<zelta7> original = test::make_full_config();
    auto copy = std::make_unique<zelta7>();
    *copy = *original;
    for (const subprogram& s : copy->prog) {
        EXPECT_EQ(s.parent(), &copy->prog);
        for (const block& b : s)
            EXPECT_EQ(b.parent(), &s);
    }

    s11n::storage saved;
    // The copy is saved, passed through test::through_xml and loaded into a third root.
    // rebuild_blocks runs on each subprogram, then the result is compared with the original both
    // as an object and as project text.
    copy->save(saved);
    zelta7 loaded;
    loaded.load(test::through_xml(saved));
    for (subprogram& s : loaded.prog)
        s.rebuild_blocks();
    EXPECT_TRUE(loaded == *original);
    EXPECT_TRUE(test::same_project_text(test::project_text(loaded), test::project_text(*original)));
}

} // namespace
