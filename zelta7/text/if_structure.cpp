/*
 * Reads an if/elseif/else/endif structure token by token, and lowers parsed structures to flat
 * jump statements. The parser feeds tokens first to its if-line parser, then to the main_parser of
 * the open branch, and tries the elseif, else and endif keyword parsers on tokens that completed
 * no branch statement. Each keyword that completes switches state, opens a fresh branch body and
 * resets the children. The lowering side pairs the innermost IFSTART record with the following
 * IF_STRUCT record and rewrites each pair into one block record of if_goto and goto statements
 * with generated labels, which name_allocator sets keep apart from every name the records already
 * define, case ignored.
 */
#include "zelta7/text/line_parsers.h"
#include "zelta7/text/text_scan.h"

#include "common/string_case.h"
#include "common/translation.h"
#include "zelta7/text/program_text_writer.h"

#include <boost/format.hpp>

#include <cctype>
#include <map>
#include <set>

// ---- the structure parser ---------------------------------------------------------------------

if_endif_struct_parser::if_endif_struct_parser(base_parser* parent) : base_list_parser(parent, PARSER_IF_STRUCT)
{
    // The keyword parsers exist from construction, so accepts and feed can use if_ before any
    // token arrives.
    build_keyword_parsers();
}

if_endif_struct_parser::~if_endif_struct_parser() = default;

std::string if_endif_struct_parser::state_name(std::int32_t state) const
{
    static const std::vector<tagged_enum_row> table = {
        {0, "start", tr_utf8("program_big_parser", "start")},
        {1, "if_sim", tr_utf8("program_big_parser", "if_sim")},
        {2, "if_body", tr_utf8("program_big_parser", "if_body")},
        {3, "else_body", tr_utf8("program_big_parser", "else_body")},
        {4, "elseif_body", tr_utf8("program_big_parser", "elseif_body")},
        {5, "endif", tr_utf8("program_big_parser", "endif")},
    };
    return common_state_name(state, table);
}

void if_endif_struct_parser::build_keyword_parsers()
{
    // Fresh keyword parsers replace the old ones and all branch bodies are dropped, so children_
    // is rebuilt with the four new non-owning pointers.
    if_.reset(new if_simple_parser(this));
    else_.reset(new else_simple_parser(this));
    elseif_.reset(new elseif_simple_parser(this));
    endif_.reset(new endif_simple_parser(this));
    if_body_.reset();
    elseif_body_.reset();
    else_body_.reset();
    old_bodies_.clear();
    children_ = {if_.get(), else_.get(), elseif_.get(), endif_.get()};
}

std::unique_ptr<main_parser> if_endif_struct_parser::new_body()
{
    // The caller owns the body through the returned pointer while children_ keeps a plain one, so
    // a body that is replaced must also leave children_.
    std::unique_ptr<main_parser> body(new main_parser(this));
    children_.push_back(body.get());
    return body;
}

bool if_endif_struct_parser::accepts() const
{
    // Once inside a branch the structure accepts any token; before that, only what the if-line
    // parser accepts.
    if (state_ >= 2)
        return true;
    return if_->accepts();
}

bool if_endif_struct_parser::if_accepts() const
{
    return if_->accepts();
}

bool if_endif_struct_parser::elseif_accepts() const
{
    return elseif_->accepts();
}

main_parser* if_endif_struct_parser::open_body() const
{
    // States 1, done and error have no open branch.
    switch (state_) {
    case 2: return if_body_.get();
    case 3: return else_body_.get();
    case 4: return elseif_body_.get();
    default: return nullptr;
    }
}

base_parser* if_endif_struct_parser::current()
{
    // Between the statements of a branch the structure itself reads on, so that its
    // keywords reach it whole; inside a statement the branch's parser does.
    main_parser* body = open_body();
    if (body && body->statement_in_progress())
        return body->current();
    return this;
}

bool if_endif_struct_parser::between_statements(const main_parser& body)
{
    // A body is between statements when every child is back at its start state, or is the
    // empty-line parser resting in state 2.
    for (const base_parser* c : body.children())
        if (c->state() != start_state && !(c->kind() == PARSER_EMPTY && c->state() == 2))
            return false;
    return true;
}

void if_endif_struct_parser::change_state(std::int32_t state)
{
    // Resetting every child after the switch lets the keyword and body parsers start the next line
    // from scratch.
    set_state(state);
    reset_every_child();
}

std::int32_t if_endif_struct_parser::feed(const std::string& token, bool last)
{
    // A reset asked for by the previous token happens only now, so until this token arrives the
    // children keep the states they finished in.
    if (reset_children_) {
        reset_children_ = false;
        reset_every_child();
    }
    if (is_done() || is_error())
        return state_;

    // Leading whitespace is skipped; the first other token starts a structure, clearing text_ and
    // rebuilding the keyword parsers.
    if (state_ == start_state) {
        if (is_space_token(token))
            return state_;
        set_state(1);
        text_.clear();
        build_keyword_parsers();
    }

    // Until the if line is complete only its parser sees tokens; its completion opens the if
    // branch, and its failure fails the structure.
    if (state_ == 1) {
        if_->feed(token, last);
        if (if_->is_done()) {
            if_body_ = new_body();
            change_state(2);
        } else if (if_->is_error()) {
            change_state(error_state);
        }
        return state_;
    }

    main_parser* body = open_body();
    // The token goes first to the open branch; when it completes one of the branch's statements,
    // it is consumed there and the keyword parsers never see it.
    body->feed(token, last);
    for (const base_parser* c : body->children())
        if (c->is_done()) {
            reset_children_ = true;
            return state_;
        }

    // elseif and else are tried only in the if and elseif branches, and after else only endif is.
    // A second elseif moves the previous elseif body out of children_ into old_bodies_, which
    // keeps it alive while a fresh body takes its place.
    if (state_ == 2 || state_ == 4) {
        elseif_->feed(token, last);
        if (elseif_->is_done()) {
            if (elseif_body_) {
                children_.erase(std::find(children_.begin(), children_.end(), elseif_body_.get()));
                old_bodies_.push_back(std::move(elseif_body_));
            }
            elseif_body_ = new_body();
            change_state(4);
            reset_children_ = true;
            return state_;
        }
        // else is tried only when the token did not complete an elseif.
        else_->feed(token, last);
        if (else_->is_done()) {
            else_body_ = new_body();
            change_state(3);
            reset_children_ = true;
            return state_;
        }
    }
    endif_->feed(token, last);
    if (endif_->is_done()) {
        // endif closes the structure only at a statement boundary of the open branch; inside an
        // unfinished statement it fails with ERR_ELSE in the else branch and ERR_END_IF otherwise.
        if (between_statements(*body)) {
            change_state(done_state);
        } else {
            set_error(state_ == 3 ? ERR_ELSE : ERR_END_IF, true);
        }
        return state_;
    }
    // A branch whose parser failed on a token that opened no keyword line would lose every
    // line up to "endif" unseen; the structure fails instead.
    if (body->is_error() && !elseif_->accepts())
        set_error(ERR_ALL_IN_ERRORS, true);
    return state_;
}

// ---- lowering ---------------------------------------------------------------------------------

namespace {



// The names the statements of a text define, in order.
std::vector<std::string> defined_names(const std::string& text)
{
    // Each line is trimmed; blank lines, "//" comments and lines without "=" define nothing. The
    // name is the text before the first "=", without a "public" prefix: "public total = add(a; b)"
    // gives "total".
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text_scan::trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.compare(0, 2, "//") == 0)
            continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string name = line.substr(0, eq);
        if (name.size() > 6 && name.compare(0, 6, "public") == 0 && std::isspace(static_cast<unsigned char>(name[6])))
            name.erase(0, 6);
        name = text_scan::trim(name);
        if (!name.empty())
            names.push_back(name);
    }
    return names;
}

// The first statement of a text: where a jump into it must land.
std::string entry_name(const std::string& text)
{
    // Empty when the text defines nothing, which the lowering treats as a branch with no
    // statements.
    const std::vector<std::string> names = defined_names(text);
    return names.empty() ? std::string() : names.front();
}

// Replaces whole words by the map, in one pass.
std::string rename_words(const std::string& text, const std::map<std::string, std::string>& renames)
{
    // The scan takes maximal runs of word characters, so "a" inside "ab" is untouched, and a
    // replacement is never rescanned: with a→b and b→c, "a b" becomes "b c".
    if (renames.empty())
        return text;
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t i = 0;
    while (i < text.size()) {
        if (!text_scan::is_word_char(text[i])) {
            out += text[i++];
            continue;
        }
        std::size_t e = i;
        while (e < text.size() && text_scan::is_word_char(text[e]))
            ++e;
        const std::string word = text.substr(i, e - i);
        const auto it = renames.find(word);
        out += it == renames.end() ? word : it->second;
        i = e;
    }
    return out;
}

// Generated names unique in the whole text, case ignored as the grammar's lookups ignore it.
class name_allocator {
public:
    // Names are stored upper-cased, so reserving "Endif0_0" also blocks "endif0_0".
    void reserve(const std::string& name) { used_.insert(to_upper(name)); }

    // The name itself while it is free, else with "_1", "_2" ... appended.
    std::string unique(const std::string& name)
    {
        std::string candidate = name;
        // Suffixes go onto the original name, not onto the last candidate: if "x" and "x_1" are
        // taken, the result is "x_2".
        for (int n = 1; used_.count(to_upper(candidate)) != 0; ++n)
            candidate = name + "_" + std::to_string(n);
        used_.insert(to_upper(candidate));
        return candidate;
    }

private:
    std::set<std::string> used_;
};

// Labels collect every statement name, while stems form a separate set used only to prefix
// generated condition names.
struct lowering_names {
    name_allocator labels;
    name_allocator stems;
};

void reserve_record_names(lowering_names& names, const std::vector<parser_result>& records)
{
    // Every name the records already define is reserved as a label, from both the statement text
    // and the condition formula text.
    for (const parser_result& r : records) {
        for (const std::string& n : defined_names(r.text))
            names.labels.reserve(n);
        for (const std::string& n : defined_names(r.formula_text))
            names.labels.reserve(n);
    }
}

// Gives the statements a condition formula generated for a keyword line names of their own:
// the generated names that begin with the keyword get the keyword replaced by stem.
void rename_condition(parser_result& line, const std::string& keyword, const std::string& stem,
                      name_allocator& labels)
{
    // Only conditions whose formula_name starts with the keyword, "_" and the marker were
    // generated; every other condition keeps its names.
    const std::string generated_head = keyword + "_" + inline_formula_marker();
    if (line.formula_name.compare(0, generated_head.size(), generated_head) != 0)
        return;
    std::map<std::string, std::string> renames;
    // With keyword "ifstart" and stem "ifstart_0_1", the name "ifstart_X" becomes "ifstart_0_1_X";
    // each renamed name is reserved as a label.
    for (const std::string& n : defined_names(line.formula_text))
        if (n.compare(0, keyword.size(), keyword) == 0) {
            const std::string renamed = stem + n.substr(keyword.size());
            renames[n] = renamed;
            labels.reserve(renamed);
        }
    // The renames reach every field that can name the condition statements, so the text, the
    // formula and the arguments stay consistent.
    line.text = rename_words(line.text, renames);
    line.formula_text = rename_words(line.formula_text, renames);
    line.formula_name = rename_words(line.formula_name, renames);
    for (std::string& a : line.arguments)
        a = rename_words(a, renames);
}

std::string condition_of(const parser_result& line)
{
    // The argument keeps the inversion mark of an inverted condition.
    return line.arguments.empty() ? line.formula_name : line.arguments.front();
}

// With no statements the text and name stay empty, which marks an empty branch; otherwise each
// statement's text goes on its own line after a leading line feed, and the record is named by its
// first defined name.
parser_result branch_record(const std::vector<parser_result>& lines)
{
    parser_result body;
    body.kind = PARSER_BLOCK;
    if (lines.empty())
        return body;
    body.text = "\n";
    for (const parser_result& l : lines)
        body.text += l.text + "\n";
    body.name = entry_name(body.text);
    return body;
}

parser_result lower_if_structure(int p, int s, const std::vector<parser_result>& records, std::size_t first,
                                 std::size_t last, lowering_names& names)
{
    // records[first] is the IFSTART line and records[last] is the IF_STRUCT record that closes it.
    parser_result if_line = records[first];
    parser_result if_body;
    std::vector<parser_result> elseif_lines;
    std::vector<parser_result> elseif_bodies;
    parser_result else_body;

    std::vector<parser_result> pending;
    std::uint32_t section = PARSER_IFSTART;
    // Statements collect in pending until a keyword closes the current section, and the closing
    // record's kind becomes the next section; in the else section only ENDIF or IF_STRUCT closes
    // it. Records of other kinds are skipped.
    for (std::size_t i = first + 1; i <= last; ++i) {
        const parser_result& r = records[i];
        const std::uint32_t k = r.kind;
        if (k == PARSER_BLOCK || k == PARSER_FORMULA)
            pending.push_back(r);
        else if (k == PARSER_ELSEIF)
            elseif_lines.push_back(r);
        const bool closes = ((section == PARSER_IFSTART || section == PARSER_ELSEIF)
                             && (k == PARSER_ELSEIF || k == PARSER_ELSE || k == PARSER_ENDIF || k == PARSER_IF_STRUCT))
            || (section == PARSER_ELSE && (k == PARSER_ENDIF || k == PARSER_IF_STRUCT));
        if (closes) {
            const parser_result body = branch_record(pending);
            if (section == PARSER_IFSTART)
                if_body = body;
            else if (section == PARSER_ELSEIF)
                elseif_bodies.push_back(body);
            else
                else_body = body;
            pending.clear();
            section = k;
        }
    }

    // The per-structure suffix for pass 1, structure 2 is "_1_2"; stems go through names.stems, so
    // a second elseif of the same structure gets the stem "elseif_1_2_1".
    const std::string ps = (boost::format("_%d_%d") % p % s).str();
    rename_condition(if_line, "ifstart", names.stems.unique("ifstart" + ps), names.labels);
    for (parser_result& line : elseif_lines)
        rename_condition(line, "elseif", names.stems.unique("elseif" + ps), names.labels);

    // The end label follows "endif<p>_<s>", e.g. endif1_2; an unnamed if line gets "if_<p>_<s>".
    const std::string end_label = names.labels.unique((boost::format("endif%d_%d") % p % s).str());
    const std::string if_name = text_scan::trim(if_line.name).empty()
        ? names.labels.unique((boost::format("if_%d_%d") % p % s).str())
        : text_scan::trim(if_line.name);
    // later_branch tells whether any elseif or else body has a statement; only then must the if
    // branch end with first_skip, a jump past them.
    bool later_branch = !else_body.name.empty();
    for (const parser_result& b : elseif_bodies)
        later_branch = later_branch || !b.name.empty();
    const std::string first_skip =
        later_branch ? names.labels.unique((boost::format("if_skip%d_%d") % p % s).str()) : std::string();
    std::vector<std::string> elseif_labels;
    std::vector<std::string> elseif_skips;
    std::vector<std::string> elseif_entries;
    for (std::size_t k = 0; k < elseif_lines.size(); ++k) {
        // The labels and skips of elseif k are numbered from s + k; a clash with another
        // structure's numbers is settled by unique appending a suffix.
        elseif_labels.push_back(names.labels.unique((boost::format("elseif_%d_%d") % p % (s + k)).str()));
        elseif_skips.push_back(names.labels.unique((boost::format("if_skip%d_%d") % p % (s + k + 1)).str()));
        // A jump to an elseif lands on the first statement of its condition formula, or on its
        // if_goto label when the condition needs no formula.
        const std::string entry = entry_name(elseif_lines[k].formula_text);
        elseif_entries.push_back(entry.empty() ? elseif_labels.back() : entry);
    }
    // An empty branch is entered by jumping straight to the end label.
    auto target = [&](const parser_result& body) { return body.name.empty() ? end_label : body.name; };
    const std::string after_elseifs = target(else_body);

    // With p = 0, s = 0, condition c, if statements starting at A and else statements starting at
    // B: "if_0_0 = if_goto(c; A; B)", the if statements, "if_skip0_0 = goto(endif0_0)", the else
    // statements, "endif0_0 = not(0)".
    std::string text = "\n";
    if (!if_line.formula_text.empty())
        text += if_line.formula_text + "\n";
    // The false jump goes to the first elseif only when some later branch has statements;
    // otherwise it goes straight to the else entry or the end label.
    const std::string if_false = !elseif_lines.empty() && later_branch ? elseif_entries.front() : after_elseifs;
    text += if_name + " = if_goto(" + condition_of(if_line) + "; " + target(if_body) + "; " + if_false + ")\n";
    text += if_body.text;
    if (later_branch)
        text += "\n" + first_skip + " = goto(" + end_label + ")\n";
    for (std::size_t k = 0; k < elseif_lines.size(); ++k) {
        const parser_result& line = elseif_lines[k];
        // An elseif without a recorded body counts as empty.
        const parser_result body = k < elseif_bodies.size() ? elseif_bodies[k] : parser_result();
        if (!line.formula_text.empty())
            text += line.formula_text + "\n";
        text += "\n";
        // A false elseif condition moves on to the next elseif's entry, and the last one to the
        // else entry or the end label.
        const std::string next = k + 1 < elseif_lines.size() ? elseif_entries[k + 1] : after_elseifs;
        text += elseif_labels[k] + " = if_goto(" + condition_of(line) + "; " + target(body) + "; " + next + ")";
        text += body.text;
        // Every elseif branch ends with a jump to the end label, so it never runs on into the next
        // branch.
        text += "\n" + elseif_skips[k] + " = goto(" + end_label + ")\n";
    }
    if (!else_body.name.empty())
        text += else_body.text;
    // The end-label statement is where every goto, and every jump past an empty branch, lands.
    text += "\n" + end_label + " = not(0)";

    parser_result lowered;
    lowered.kind = PARSER_BLOCK;
    lowered.text = text;
    // The lowered record is named by its first statement, either the first statement of the if
    // condition's formula or the if_goto line, so an enclosing structure can jump into it.
    lowered.name = entry_name(text);
    return lowered;
}

std::vector<parser_result> lower_pass(int pass, const std::vector<parser_result>& records, lowering_names& names)
{
    // Each IF_STRUCT pairs with the latest IFSTART before it, which is then forgotten, so only
    // innermost structures pair: in IFSTART, IFSTART, IF_STRUCT, IF_STRUCT only the second IFSTART
    // pairs, and the outer one waits for the next pass.
    std::map<std::size_t, std::size_t> pairs;
    bool remembered = false;
    std::size_t opening = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].kind == PARSER_IFSTART) {
            remembered = true;
            opening = i;
        } else if (records[i].kind == PARSER_IF_STRUCT && remembered) {
            pairs[opening] = i;
            remembered = false;
        }
    }
    std::vector<parser_result> out;
    int s = 0;
    // Unpaired records are copied unchanged; each paired range becomes one lowered record, and s
    // numbers the structures of this pass.
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto it = pairs.find(i);
        if (it == pairs.end()) {
            out.push_back(records[i]);
            continue;
        }
        out.push_back(lower_if_structure(pass, s++, records, it->first, it->second, names));
        // The loop resumes after the closing IF_STRUCT record.
        i = it->second;
    }
    return out;
}

} // namespace

std::vector<parser_result> lower_if_pass(int pass, const std::vector<parser_result>& records)
{
    // Runs a single pass, with names reserved from these records only.
    lowering_names names;
    reserve_record_names(names, records);
    return lower_pass(pass, records, names);
}

std::string join_parsed_lines()
{
    std::vector<parser_result> records = parsed_lines();
    // One lowering_names object serves every pass, so the labels made in one pass stay reserved in
    // the next.
    lowering_names names;
    reserve_record_names(names, records);
    auto has_structure = [&records] {
        for (const parser_result& r : records)
            if (r.kind == PARSER_IFSTART)
                return true;
        return false;
    };
    // Each pass lowers one nesting level; the loop stops when no IFSTART remains or after 13
    // passes.
    for (int pass = 0; pass < 13 && has_structure(); ++pass)
        records = lower_pass(pass, records, names);
    std::string text;
    // The records are joined with a line feed before each one's text.
    for (const parser_result& r : records)
        text += "\n" + r.text;
    return text;
}
