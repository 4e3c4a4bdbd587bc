/*
 * Keeps one subprogram: its blocks, the program text or diagram records they are parsed from, its
 * view settings, and the 16-bit block identifiers stored beside them. All parsing goes through
 * parse_blocks, which either installs a new block list or restores the old one and rethrows.
 * Identifiers read from a file before any blocks exist wait in pending_ids_. set_text or
 * rebuild_blocks applies them by position after a parse. do_load reads into a copy and moves it in
 * only after load_fields succeeds, keeping the object's identity, and do_save writes the ids back
 * as hexadecimal text.
 */
#include "zelta7/program/subprogram.h"

#include "common/translation.h"
#include "zelta7/program/block_checks.h"

#include "common/string_case.h"
#include "common/validator.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/loaded_file_version.h"
#include "zelta7/program/program_parser.h"
#include "zelta7/program/program_storage.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

namespace {

} // namespace

// Writes each id in lower-case hexadecimal followed by a space, e.g. {0x1f, 0, 0xabcd} gives "1f 0
// abcd ". buf holds the four digits of the largest id plus the space.
std::string block_ids_text(const std::vector<std::uint16_t>& ids)
{
    std::string text;
    text.reserve(ids.size() * 5);
    char buf[8];
    for (std::uint16_t id : ids) {
        char* end = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned>(id), 16).ptr;
        *end++ = ' ';
        text.append(buf, end);
    }
    return text;
}

// Reads whitespace-separated hex numbers, each with an optional 0x prefix. Reading stops at the
// first item with a non-hex character or a value above 0xFFFF and keeps the ids before it, e.g.
// "1f 0x20 zz 5" gives {0x1f, 0x20}.
std::vector<std::uint16_t> parse_block_ids(const std::string& text)
{
    std::vector<std::uint16_t> ids;
    std::istringstream in(text);
    std::string item;
    while (in >> item) {
        std::size_t i = 0;
        if (item.size() > 2 && item[0] == '0' && (item[1] == 'x' || item[1] == 'X'))
            i = 2;
        if (i == item.size())
            break;
        std::uint32_t value = 0;
        bool ok = true;
        for (; i < item.size() && ok; ++i) {
            const unsigned char c = static_cast<unsigned char>(item[i]);
            if (!std::isxdigit(c)) {
                ok = false;
                break;
            }
            value = value * 16 + static_cast<std::uint32_t>(std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
            // Checked after every digit, so value is at most 0xFFFF before each multiply and the
            // 32-bit result cannot wrap.
            if (value > 0xFFFF)
                ok = false;
        }
        if (!ok)
            break;
        ids.push_back(static_cast<std::uint16_t>(value));
    }
    return ids;
}

subprogram::subprogram(bool generated) : generated_(generated) {}

// other is an lvalue here, so the base is copied from it, not moved. The vectors are moved and
// then cleared, so other is left with none of them for certain.
subprogram::subprogram(subprogram&& other)
    : unit_list(other),
      description(std::move(other.description)),
      called(other.called),
      dyn(other.dyn),
      poses(std::move(other.poses)),
      comments(std::move(other.comments)),
      scheme_settings(other.scheme_settings),
      view_settings(other.view_settings),
      type(other.type),
      view(other.view),
      wraps(std::move(other.wraps)),
      is_lock(other.is_lock),
      marker(other.marker),
      valid(other.valid),
      caption_(std::move(other.caption_)),
      text_(std::move(other.text_)),
      generated_(other.generated_),
      pending_ids_(std::move(other.pending_ids_)),
      identity_(std::move(other.identity_))
{
    other.poses.clear();
    other.comments.clear();
    other.wraps.clear();
    other.pending_ids_.clear();
}

subprogram& subprogram::operator=(subprogram&& other)
{
    // The base is copied before the self check. The moves and clears below are guarded because,
    // when assigning to itself, clearing other's vectors would clear this object's own.
    unit_list::operator=(static_cast<const unit_list&>(other));
    if (this != &other) {
        caption_ = std::move(other.caption_);
        description = std::move(other.description);
        text_ = std::move(other.text_);
        pending_ids_ = std::move(other.pending_ids_);
        other.pending_ids_.clear();
        identity_ = std::move(other.identity_);
    }
    generated_ = other.generated_;
    called = other.called;
    dyn = other.dyn;
    if (this != &other) {
        poses = std::move(other.poses);
        comments = std::move(other.comments);
        other.poses.clear();
        other.comments.clear();
    }
    scheme_settings = other.scheme_settings;
    view_settings = other.view_settings;
    type = other.type;
    view = other.view;
    if (this != &other) {
        wraps = std::move(other.wraps);
        other.wraps.clear();
    }
    is_lock = other.is_lock;
    marker = other.marker;
    valid = other.valid;
    return *this;
}

subprogram::~subprogram() = default;

void subprogram::set_caption(const std::string& text)
{
    caption_ = to_panel_text(text);
}

void subprogram::parse_blocks(const std::string& source, bool structured)
{
    // The current blocks are swapped out, so the parser fills an empty list, and they are kept for
    // restoring if it throws.
    std::deque<block> saved_blocks;
    saved_blocks.swap(items_);
    const std::string saved_text = text_;
    const bool saved_valid = valid;
    try {
        // text_ is emptied for the parse and put back afterwards, so the stored text never depends
        // on what the parser leaves in it. The callers set the text themselves.
        text_.clear();
        program_parser::parse(source, *this, structured);
        valid = true;
    } catch (...) {
        // On failure, the old blocks, their links, the text and the validity flag all return, and
        // the exception goes on to the caller.
        items_.swap(saved_blocks);
        link_children();
        text_ = saved_text;
        valid = saved_valid;
        throw;
    }
    // Only a parse that returns reaches here with valid set. The new blocks are linked to this
    // subprogram, and the old ones go away with saved_blocks.
    link_children();
    text_ = saved_text;
}

void subprogram::apply_ids(const std::vector<std::uint16_t>& ids)
{
    // Ids pair with blocks by position, and anything past the shorter list is skipped. A zero id
    // keeps the block's own, e.g. ids {5, 0, 7} on two blocks give block 0 the id 5 and leave
    // block 1 unchanged.
    const std::size_t n = std::min(ids.size(), size());
    for (std::size_t i = 0; i < n; ++i)
        if (ids[i] != 0)
            at(i).set_id(ids[i]);
}

namespace {

// A text as the project file gives it back: a many-line text is written as element text,
// which reading returns without the white space around it. Outside its statements white
// space says nothing in a program, so a subprogram keeps its text in that form whatever the
// file's choice, and what it holds is what opening the file shows.
std::string kept_text(const std::string& text)
{
    constexpr const char* white = " \t\n\v\f\r";
    const std::string::size_type first = text.find_first_not_of(white);
    if (first == std::string::npos)
        return std::string();
    // An all-white text gives an empty text. Otherwise, e.g. "  a\n b \n" gives "a\n b".
    return text.substr(first, text.find_last_not_of(white) - first + 1);
}

} // namespace

void subprogram::set_text(const std::string& given, bool reparse, bool structured)
{
    const std::string text = kept_text(given);
    // The identifiers read from the file belong to the text they came with; a text that
    // fails to parse leaves that text, and so them, in place. The text is parsed as given, so
    // that an error names its place in the text as the user sees it.
    if (reparse) {
        parse_blocks(given, structured);
        // Pending ids apply only when the new text matches the one they were read with. Either way
        // they are used at most once.
        if (text == text_)
            apply_ids(pending_ids_);
        pending_ids_.clear();
    } else if (text != text_) {
        // Without a reparse the blocks stay, but ids read for a different text are dropped.
        pending_ids_.clear();
    }
    text_ = text;
}

void subprogram::rebuild_blocks()
{
    // A diagram view builds its program from the records' bodies, and any other view uses the
    // stored text. Pending ids are applied after either.
    const std::string source = view.value() == SUBPROGRAM_SCHEMA ? join_record_texts(poses) : text_;
    parse_blocks(source, true);
    apply_ids(pending_ids_);
    pending_ids_.clear();
}

block& subprogram::add_block(std::uint32_t algorithm, const std::string& owner_text)
{
    push_back(block(algorithm, 0));
    block& b = at(size() - 1);
    if (generated_) {
        // A generated subprogram names each new block by its 1-based position, e.g. the third
        // block gets "block3", and records owner_text on it.
        b.set_aux_text("block" + std::to_string(size()));
        b.set_object_text(owner_text);
    }
    return b;
}

block* subprogram::find_block(const std::string& name)
{
    return const_cast<block*>(static_cast<const subprogram*>(this)->find_block(name));
}

const block* subprogram::find_block(const std::string& name) const
{
    // Names match without regard to case against each block's title_at(i). The first match wins,
    // and nullptr means no block matched.
    const std::string wanted = to_upper(name);
    for (std::size_t i = 0; i < size(); ++i)
        if (to_upper(at(i).title_at(i)) == wanted)
            return &at(i);
    return nullptr;
}

std::set<std::string> subprogram::used_references() const
{
    std::set<std::string> refs;
    for (const block& b : *this)
        for (const block_arg& a : b.args) {
            if (!a.is_ref())
                continue;
            const cnumber r = a.ref();
            // Only channel references and references whose group in_range places between
            // regulator_code and block_code count. The set drops repeats and keeps the texts
            // sorted.
            if (r.is_channel() || in_range(cnumber::regulator_code, r.group, cnumber::block_code))
                refs.insert(r.to_text());
        }
    return refs;
}

bool subprogram::compare(validator* store, const subprogram& other, const unit* owner) const
{
    // An analog output owns the subprogram its formula compiles into.
    const bool formula = dynamic_cast<const analog_output*>(owner) != nullptr;
    // For a formula, the checks report against the owning output, and the size check is labelled
    // as formula size.
    const unit* object = formula ? owner : this;
    const validator::scope s(store, object);
    const char* size_label = formula ? "Formula size" : "Size";

    bool ok = true;
    // An empty subprogram skips the caption check.
    if (size() > 0)
        ok = s.check(panel_text_equal(caption_, other.caption_), tr_utf8("subprogram", "Caption"));

    if (type.value() == SUBPROGRAM_GROUP)
        return s.check(size() == other.size(), tr_utf8("subprogram", "Size")) && ok;

    if (view.value() == SUBPROGRAM_TEXT) {
        // Dynamic is compared only when called matches on both sides and is set. Block-by-block
        // verification runs only if every earlier check passed.
        if (!s.check(called == other.called, tr_utf8("subprogram", "Called")))
            ok = false;
        else if (called && !s.check(dyn == other.dyn, tr_utf8("subprogram", "Dynamic")))
            ok = false;
        if (!s.check(size() == other.size(), tr_utf8("subprogram", size_label)))
            ok = false;
        if (ok)
            ok = items_type::verify(store, other, object);
        return ok;
    }

    // A diagram compares its record counts and joined bodies directly, without an s.check call, so
    // a difference here gives false without a message.
    return ok && poses.size() == other.poses.size()
        && join_record_texts(poses) == join_record_texts(other.poses);
}

std::string subprogram::display_name() const
{
    if (generated_)
        return tr_utf8("program", "Generated subprogram");
    // A subprogram without a parent has an empty name. A group shows as "Group - caption", with
    // the word translated.
    if (!parent())
        return std::string();
    if (type.value() == SUBPROGRAM_GROUP)
        return (boost::format("%s - %s") % tr_utf8("program", "Group") % caption_).str();
    return caption_;
}

unit* subprogram::clone() const
{
    return new subprogram(*this);
}

bool operator==(const subprogram& a, const subprogram& b)
{
    // Compares the blocks and every stored field, pending ids included. identity_ is not compared.
    return static_cast<const subprogram::items_type&>(a) == static_cast<const subprogram::items_type&>(b)
        && a.caption_ == b.caption_ && a.description == b.description && a.text_ == b.text_
        && a.generated_ == b.generated_ && a.called == b.called && a.dyn == b.dyn
        && a.poses == b.poses && a.comments == b.comments && a.scheme_settings == b.scheme_settings
        && a.view_settings == b.view_settings && a.type == b.type && a.view == b.view
        && a.wraps == b.wraps && a.is_lock == b.is_lock && a.marker == b.marker
        && a.valid == b.valid && a.pending_ids_ == b.pending_ids_;
}

// ---- project file ---------------------------------------------------------------------------

void subprogram::do_save(s11n::storage& node) const
{
    node.put("valid", valid);
    node.put("called", called);
    node.put("dyn", dyn);
    type.put(node, "type");
    view.put(node, "view");
    node.put("is_lock", is_lock);
    node.put_items("wraps", wraps.begin(), wraps.end());
    node.put("caption", caption_, true);
    node.put("description", description, true);
    node.put("str", text_, true);
    scheme_settings.save(node, true);
    view_settings.save(node, false);
    // poses_cnt is written before the records. load_fields reads no records when this count is
    // zero or missing.
    node.put("poses_cnt", static_cast<std::uint32_t>(poses.size()));
    node.put_items("poses", poses.begin(), poses.end());
    node.put_items("comments", comments.begin(), comments.end());

    // With no blocks, the ids still pending from the file are written back, so a save before any
    // parse keeps them. E.g. blocks with ids 3 and 0x1a write "3 1a ".
    std::vector<std::uint16_t> ids;
    if (size() > 0) {
        ids.reserve(size());
        for (const block& b : *this)
            ids.push_back(b.id());
    } else {
        ids = pending_ids_;
    }
    node.put("ids", block_ids_text(ids), true);
}

void subprogram::do_load(const s11n::storage& node)
{
    // Loading fills a copy, so if load_fields throws, this subprogram is left as it was.
    subprogram loaded(*this);
    // The parser finds the program through the parent; the copy is not among its children.
    loaded.set_parent(parent());
    loaded.load_fields(node);
    // A move leaves the source its blocks; the loaded ones are handed over whole instead.
    std::deque<block> blocks;
    blocks.swap(loaded.items_);
    // The subprogram loaded in place stays the same subprogram.
    object_identity kept = std::move(identity_);
    *this = std::move(loaded);
    identity_ = std::move(kept);
    // The loaded blocks are swapped in and linked to this subprogram rather than to the copy that
    // parsed them.
    items_.swap(blocks);
    link_children();
}

void subprogram::load_fields(const s11n::storage& node)
{
    // Blocks and pending ids are dropped first. A missing "str" key leaves the current text, which
    // is still trimmed below.
    clear_blocks();
    pending_ids_.clear();

    node.get("view", view);
    node.get("type", type);
    std::string caption;
    if (node.get("caption", caption))
        set_caption(caption);
    node.get("description", description);
    std::string text = text_;
    node.get("str", text);

    scheme_settings.load(node, true);
    view_settings.load(node, false);

    // The count comes from the file: it sizes the records only as far as the file holds them.
    poses.clear();
    std::uint32_t poses_cnt = 0;
    node.get("poses_cnt", poses_cnt);
    if (poses_cnt != 0) {
        // Takes the smaller of poses_cnt and the number of "poses" children present, e.g.
        // poses_cnt 5 with three children gives three records.
        poses.resize(s11n::count_children(node, "poses", poses_cnt));
        node.get_items("poses", poses.begin(), poses.size());
    }

    comments.clear();
    s11n::get_list(node, "comments", comments, max_comments);
    for (std::size_t i = 0; i < comments.size(); ++i)
        comments[i].name = (boost::format(comment_name_format) % i).str();

    text = kept_text(text);
    // Only files older than first_unparsed_text_build, and groups, parse their text here. Other
    // subprograms load with no blocks, which set_text or rebuild_blocks can parse later.
    if (loaded_file_version < first_unparsed_text_build || type.value() == SUBPROGRAM_GROUP)
        parse_blocks(text, true);
    text_ = text;

    node.get("valid", valid);
    node.get("called", called);
    node.get("dyn", dyn);
    node.get("is_lock", is_lock);

    // Wraps are replaced only when the file holds at least one. Otherwise the current wraps stay.
    if (s11n::count_children(node, "wraps", 1) > 0) {
        wraps.clear();
        s11n::get_list(node, "wraps", wraps, max_wraps);
    }

    std::string ids_text;
    // Ids go onto the blocks parsed above, or wait in pending_ids_ when there are none. A missing
    // "ids" key leaves nothing pending.
    if (node.get("ids", ids_text)) {
        const std::vector<std::uint16_t> ids = parse_block_ids(ids_text);
        if (size() > 0)
            apply_ids(ids);
        else
            pending_ids_ = ids;
    }
}

// Protocol writing, reading and verifying do nothing for a subprogram. Validation runs the block
// checks over its blocks.
void subprogram::do_write(protocol&) {}
void subprogram::do_read(protocol&) {}
void subprogram::do_verify(validator&, protocol&) {}
void subprogram::do_validate(validator& store) { block_checks(store, *this).run(); }
