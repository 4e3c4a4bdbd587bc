#include "common/s11n_xml.h"

#include "common/recent_list.h"
#include "platform/replace_file.h"

#include <boost/filesystem/operations.hpp>
#include <boost/format.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace s11n {
namespace xml {

namespace {

const char* const declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
const char* const base64_alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The file goes to Expat piece by piece, read straight into Expat's own buffer: a piece
// this size keeps the reader's memory small beside the tree it builds, and is large enough
// that a long token (a picture's text) is seldom tokenized twice.
const std::size_t read_chunk = 256 * 1024;
// Project files nest a dozen levels; a document far deeper than any tree the program writes
// is refused, since copying and destroying trees recurse once per level.
const std::size_t max_depth = 1000;

// The white space that trim_text removes.
bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool stream_failed(const std::ostream& out)
{
    return out.fail() || out.bad();
}

// Whether every byte of the text lies in 0x20..0x7F, looked at eight bytes at a time: most
// values are such texts, and both the attribute rule and the text check pass them at once.
// False may also mean only that the text needs the closer look.
bool printable_ascii(std::string_view text)
{
    constexpr std::uint64_t blanks = 0x2020202020202020u;
    constexpr std::uint64_t high = 0x8080808080808080u;
    const char* p = text.data();
    std::size_t left = text.size();
    for (; left >= 8; p += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        // A byte below 0x20 borrows into its own high bit; a byte from 0x80 has it set.
        if (((word - blanks) | word) & high)
            return false;
    }
    for (; left != 0; ++p, --left)
        if (static_cast<unsigned char>(*p) < 0x20 || static_cast<unsigned char>(*p) >= 0x80)
            return false;
    return true;
}

// Everything of the attribute rule except the uniqueness of the name.
bool attribute_shape(const storage::child_view& child)
{
    if (child.name.empty() || child.has_children() || child.is_binary())
        return false;
    if (printable_ascii(child.value))
        return true;
    for (char c : child.value)
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

// Whether the text is well-formed UTF-8 made only of characters XML 1.0 allows.
bool is_xml_text(std::string_view text)
{
    if (printable_ascii(text))
        return true;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p < end) {
        const unsigned char b = *p;
        std::uint32_t cp;
        int extra;
        if (b < 0x80) {
            cp = b;
            extra = 0;
        } else if (b >= 0xC2 && b <= 0xDF) {
            cp = b & 0x1F;
            extra = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            cp = b & 0x0F;
            extra = 2;
        } else if (b >= 0xF0 && b <= 0xF4) {
            cp = b & 0x07;
            extra = 3;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        const bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF)
                             || (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
        if (!allowed)
            return false;
        p += extra + 1;
    }
    return true;
}

void XMLCALL note_element_name(void* data, const XML_Char* name, const XML_Char**)
{
    *static_cast<std::string*>(data) = name;
}

// Whether the reader would take the name back: Expat itself judges "<name/>", so the check
// follows exactly the name rules of the parser that reads the file.
bool is_xml_name(const std::string& name)
{
    if (name.empty() || name.find_first_of(" \t\r\n\"&'<>=/") != std::string::npos)
        return false;
    const std::string document = "<" + name + "/>";
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr)
        throw std::bad_alloc();
    std::string seen;
    XML_SetUserData(parser, &seen);
    XML_SetStartElementHandler(parser, note_element_name);
    const bool ok = XML_Parse(parser, document.data(), static_cast<int>(document.size()), XML_TRUE)
                    == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok && seen == name;
}

// Whether the name is an ASCII identifier (a letter or underscore, then letters, digits,
// underscores, hyphens and points), which every XML parser takes as a name: the names the
// objects use are such, and need no closer look.
bool is_plain_name(std::string_view name)
{
    static const auto table = [] {
        // 1: may start a name, 2: may continue one.
        std::array<unsigned char, 256> t {};
        for (int c = 0; c < 256; ++c) {
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
            const bool more = (c >= '0' && c <= '9') || c == '-' || c == '.';
            t[c] = static_cast<unsigned char>((letter ? 1 : 0) | (letter || more ? 2 : 0));
        }
        return t;
    }();
    if (name.empty() || !(table[static_cast<unsigned char>(name[0])] & 1))
        return false;
    for (char c : name)
        if (!(table[static_cast<unsigned char>(c)] & 2))
            return false;
    return true;
}

// The checks of a node that the writer makes as it goes; the text goes nowhere until the
// whole tree has passed them.
class tree_checker {
public:
    void check(const storage::child_view& node)
    {
        if (node.name.empty())
            return;
        check_node(node);
        storage::child_walk children(node);
        storage::child_view child;
        while (children.next(child))
            check(child);
    }

    // The node's own name and value, not its children.
    void check_node(const storage::child_view& node)
    {
        check_name(node.name);
        if (!node.is_binary() && !is_xml_text(node.value))
            THROW_LOGGED(write_error());
    }

private:
    void check_name(std::string_view name)
    {
        if (is_plain_name(name))
            return;
        // Siblings mostly repeat a name or follow one another in the same order.
        if (name == last_ || name == before_last_)
            return;
        before_last_ = last_;
        const std::string key(name);
        auto it = names_.find(key);
        if (it == names_.end())
            it = names_.emplace(key, is_xml_name(key)).first;
        if (!it->second)
            THROW_LOGGED(write_error());
        last_ = name;
    }

    std::unordered_map<std::string, bool> names_;
    // Names already found good.
    std::string last_, before_last_;
};

reader_context& context_of(void* parser)
{
    return *static_cast<reader_context*>(XML_GetUserData(static_cast<XML_Parser>(parser)));
}

// Keeps an exception from unwinding through Expat's C frames: it is stored, the parse is
// stopped and read throws it again once Expat has returned.
template <class F>
void guarded(void* parser, F body)
{
    reader_context& context = context_of(parser);
    if (context.failure)
        return;
    try {
        body(context);
    } catch (...) {
        context.failure = std::current_exception();
        XML_StopParser(static_cast<XML_Parser>(parser), XML_FALSE);
    }
}

// Project files never declare entities; refusing them keeps entity expansion (and any
// external entity) out of the reader altogether.
void XMLCALL on_entity_declaration(void* parser, const XML_Char*, int, const XML_Char*, int,
                                   const XML_Char*, const XML_Char*, const XML_Char*,
                                   const XML_Char*)
{
    context_of(parser).entity_declared = true;
    XML_StopParser(static_cast<XML_Parser>(parser), XML_FALSE);
}

struct parser_deleter {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// Reads the stream into a fresh tree; throws read_error (or what a callback threw).
storage parse(std::istream& in)
{
    storage tree;
    reader_context context(tree);
    std::unique_ptr<XML_ParserStruct, parser_deleter> owner(XML_ParserCreate(nullptr));
    XML_Parser parser = owner.get();
    if (parser == nullptr)
        throw std::bad_alloc();
    XML_UseParserAsHandlerArg(parser);
    XML_SetUserData(parser, &context);
    XML_SetElementHandler(parser, on_start_element, on_end_element);
    XML_SetCharacterDataHandler(parser, on_character_data);
    XML_SetCdataSectionHandler(parser, on_start_cdata, on_end_cdata);
    XML_SetEntityDeclHandler(parser, on_entity_declaration);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);

    bool failed = false;
    for (;;) {
        char* const buffer = static_cast<char*>(XML_GetBuffer(parser, static_cast<int>(read_chunk)));
        if (buffer == nullptr) {
            if (XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY)
                throw std::bad_alloc();
            failed = true;
            break;
        }
        in.read(buffer, static_cast<std::streamsize>(read_chunk));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        const bool last = got < read_chunk;
        if (XML_ParseBuffer(parser, static_cast<int>(got), last ? XML_TRUE : XML_FALSE)
            != XML_STATUS_OK) {
            failed = true;
            break;
        }
        if (last)
            break;
    }
    if (context.failure)
        std::rethrow_exception(context.failure);
    if (failed) {
        const unsigned long line = static_cast<unsigned long>(XML_GetCurrentLineNumber(parser));
        if (context.entity_declared)
            THROW_LOGGED(read_error("entity declarations are not allowed", line));
        if (context.too_deep)
            THROW_LOGGED(read_error("elements nested too deep", line));
        THROW_LOGGED(read_error(XML_ErrorString(XML_GetErrorCode(parser)), line));
    }
    return tree;
}

std::string errno_text()
{
    return std::strerror(errno);
}

} // namespace

// ---- errors ---------------------------------------------------------------------------------

write_error::write_error() : exception(std::string("xml write error")) {}

write_error::~write_error() noexcept = default;

read_error::read_error(const std::string& text, unsigned long line)
    : exception(boost::format("%s at line %d") % text % line)
{
}

read_error::read_error(const boost::format& message) : exception(message) {}

read_error::~read_error() noexcept = default;

// ---- writer ---------------------------------------------------------------------------------

std::string escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
    return out;
}

bool is_attribute(const storage& node, storage::const_iterator it)
{
    if (!attribute_shape(storage::child_view::of(*it)))
        return false;
    for (auto other = node.begin(); other != node.end(); ++other)
        if (other != it && other->name() == it->name())
            return false;
    return true;
}

void check_tree(const storage& root)
{
    if (root.name().empty())
        THROW_LOGGED(write_error());
    tree_checker().check(storage::child_view::of(root));
}

// The children of an element as the writer sees them, each marked whether it is written as
// an attribute. The list of every open depth stays in place while deeper ones are made.
// Outside the unnamed namespace, since the packer's state holds one.
class child_marker {
public:
    struct child {
        storage::child_view view;
        bool attribute;
    };

    // Lists the node's children at its depth; mixed says whether some child is written as an
    // element. Names are compared among the candidates' siblings pairwise in short lists and
    // through one reused table of names in long ones, so that neither a hash map per element
    // nor a quadratic scan of long lists is needed.
    const std::vector<child>& mark(const storage::child_view& node, std::size_t depth, bool& mixed)
    {
        if (children_.size() <= depth)
            children_.resize(depth + 1);
        std::vector<child>& children = children_[depth];
        mixed = mark(node, children);
        return children;
    }

private:
    bool mark(const storage::child_view& node, std::vector<child>& children)
    {
        children.clear();
        std::size_t candidates = 0;
        storage::child_walk walk(node);
        child c;
        while (walk.next(c.view)) {
            c.attribute = attribute_shape(c.view);
            candidates += c.attribute ? 1 : 0;
            children.push_back(c);
        }
        const std::size_t n = children.size();
        if (candidates != 0 && n > 1) {
            if (n <= 16) {
                // Each pair once: a name shared makes neither of the two an attribute.
                for (std::size_t i = 0; i + 1 < n; ++i) {
                    const std::string_view name = children[i].view.name;
                    // An unnamed child is no attribute and shares no name with one.
                    if (name.empty())
                        continue;
                    for (std::size_t j = i + 1; j < n; ++j) {
                        const std::string_view other = children[j].view.name;
                        if (other.size() == name.size() && other.front() == name.front() && other == name) {
                            children[i].attribute = false;
                            children[j].attribute = false;
                        }
                    }
                }
            } else {
                // The first child of each name, in a table of open addressing cleared for
                // each list.
                std::size_t size = 64;
                while (size < 2 * n)
                    size *= 2;
                first_of_name_.assign(size, 0);
                const std::size_t mask = size - 1;
                for (std::size_t i = 0; i < n; ++i) {
                    const std::string_view name = children[i].view.name;
                    for (std::size_t slot = std::hash<std::string_view>()(name) & mask;; slot = (slot + 1) & mask) {
                        std::uint32_t& first = first_of_name_[slot];
                        if (first == 0) {
                            first = static_cast<std::uint32_t>(i + 1);
                            break;
                        }
                        if (children[first - 1].view.name == name) {
                            children[first - 1].attribute = false;
                            children[i].attribute = false;
                            break;
                        }
                    }
                }
            }
        }
        for (const child& c : children)
            if (!c.attribute)
                return true;
        return false;
    }

    // A deque: the lists of the open elements stay in place while deeper ones are added.
    std::deque<std::vector<child>> children_;
    std::vector<std::uint32_t> first_of_name_;
};

namespace {

// The writer's output, with the appends of text it uses.
class text_buffer : public detail::byte_buffer {
public:
    text_buffer() = default;
    explicit text_buffer(std::size_t expected) { room(expected); }

    // An empty buffer has no storage yet: nothing is copied for nothing.
    void append(const char* text, std::size_t n)
    {
        if (n != 0)
            std::memcpy(extend(n), text, n);
    }
    void append(std::size_t n, char c)
    {
        if (n != 0)
            std::memset(extend(n), c, n);
    }
    text_buffer& operator+=(char c)
    {
        *extend(1) = c;
        return *this;
    }
    template <std::size_t N>
    text_buffer& operator+=(const char (&literal)[N])
    {
        append(literal, N - 1);
        return *this;
    }
};

// The writer renders the whole text into one buffer, which the caller hands to the stream
// or the file in one piece.
class text_writer {
public:
    // With a checker, every node written is checked on the way (write_error).
    // With a sink, the text goes there piece by piece as it grows (see send).
    explicit text_writer(text_buffer& out, tree_checker* checker = nullptr, platform::piece_sink* sink = nullptr)
        : out_(out), checker_(checker), sink_(sink)
    {
    }

    void element(const storage& node, std::size_t depth) { element(storage::child_view::of(node), depth); }

    void element(const storage::child_view& node, std::size_t depth)
    {
        if (node.name.empty())
            return;
        if (repeats_earlier(node, depth))
            return;
        const std::size_t start = out_.size();
        element_text(node, depth);
        remember(node, depth, start);
        if (sink_ != nullptr && out_.size() - sent_ >= piece_size)
            send();
    }

    // Hands the text not yet sent to the sink. The whole text stays in the buffer, since
    // elements that repeat copy earlier text.
    void send()
    {
        if (sink_ != nullptr && out_.size() > sent_) {
            sink_->write(out_.data() + sent_, out_.size() - sent_);
            sent_ = out_.size();
        }
    }

    // Base64 of the bytes with line_end after each 76 characters and after a shorter last
    // line.
    void base64_append(std::string_view bytes, const char* line_end)
    {
        const std::size_t size = bytes.size();
        const std::size_t end_length = std::strlen(line_end);
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        std::size_t on_line = 0;
        for (std::size_t i = 0; i < size; i += 3) {
            const std::size_t n = std::min<std::size_t>(3, size - i);
            std::uint32_t v = static_cast<std::uint32_t>(p[i]) << 16;
            if (n > 1)
                v |= static_cast<std::uint32_t>(p[i + 1]) << 8;
            if (n > 2)
                v |= p[i + 2];
            const char group[4] = {base64_alphabet[(v >> 18) & 0x3F], base64_alphabet[(v >> 12) & 0x3F],
                                   n > 1 ? base64_alphabet[(v >> 6) & 0x3F] : '=',
                                   n > 2 ? base64_alphabet[v & 0x3F] : '='};
            out_.append(group, 4);
            if (++on_line == 19) {
                out_.append(line_end, end_length);
                on_line = 0;
            }
        }
        if (on_line != 0)
            out_.append(line_end, end_length);
    }

private:
    // Large elements often repeat an earlier one whole (the block history holds thousands of
    // records, most of them alike), and equal subtrees at one depth make equal text, which
    // passed the checks when it was first written. The last few large elements of each depth
    // are remembered by where their text stands, and an element equal to one of them takes a
    // copy of that text.
    struct written {
        storage::child_view node;
        std::size_t offset;
        std::size_t length;
    };
    static constexpr std::size_t remembered_min_children = 8;
    // A packed element is compared byte for byte, which costs little next to its text.
    static constexpr std::size_t remembered_min_content = 256;

    static bool worth_remembering(const storage::child_view& node)
    {
        if (node.node == nullptr)
            return node.content.size() >= remembered_min_content;
        return node.node->size() >= remembered_min_children;
    }

    bool repeats_earlier(const storage::child_view& node, std::size_t depth)
    {
        if (!worth_remembering(node) || remembered_.size() <= depth)
            return false;
        const written* w = remembered_[depth].find(
            [&node](const written& earlier) { return storage::same_child(node, earlier.node); });
        if (w == nullptr)
            return false;
        // Making room may move the text; the copy is taken from where it stands then.
        char* to = out_.room(w->length);
        std::memcpy(to, out_.data() + w->offset, w->length);
        out_.commit(to + w->length);
        return true;
    }

    void remember(const storage::child_view& node, std::size_t depth, std::size_t start)
    {
        if (!worth_remembering(node))
            return;
        if (remembered_.size() <= depth)
            remembered_.resize(depth + 1);
        remembered_[depth].add(written {node, start, out_.size() - start});
    }

    void element_text(const storage::child_view& node, std::size_t depth)
    {
        if (checker_)
            checker_->check_node(node);
        const std::size_t indent = 2 * depth;
        out_.append(indent, ' ');
        out_ += '<';
        escaped(node.name);

        bool mixed = false;
        const std::vector<child_marker::child>& children = marker_.mark(node, depth, mixed);
        for (const child_marker::child& c : children) {
            if (c.attribute) {
                if (checker_)
                    checker_->check_node(c.view);
                out_ += ' ';
                escaped(c.view.name);
                out_ += "=\"";
                escaped(c.view.value);
                out_ += '"';
            }
        }

        if (!mixed && node.value.empty()) {
            out_ += "/>\r\n";
            return;
        }
        out_ += '>';
        if (!node.value.empty()) {
            if (mixed)
                out_.append(indent + 2, ' ');
            if (node.is_binary()) {
                out_ += "<![CDATA[";
                base64_append(node.value, "\r\n");
                out_ += "]]>";
            } else {
                escaped(node.value);
            }
            if (mixed)
                out_ += "\r\n";
        }
        if (mixed) {
            out_ += "\r\n";
            for (const child_marker::child& c : children)
                if (!c.attribute)
                    element(c.view, depth + 1);
            out_.append(indent, ' ');
        }
        out_ += "</";
        escaped(node.name);
        out_ += ">\r\n";
    }

    // The five markup characters as entity references and every line feed as CR LF; runs
    // of other bytes are copied whole.
    void escaped(std::string_view text)
    {
        // A long text goes in slices, so that the room asked for stays small.
        const std::size_t slice = 4096;
        for (std::size_t at = 0; at < text.size(); at += slice)
            escaped(text.data() + at, std::min(slice, text.size() - at));
    }

    void escaped(const char* p, std::size_t size)
    {
        static const auto special = [] {
            std::array<bool, 256> t {};
            for (unsigned char c : std::string("\"&'<>\n"))
                t[c] = true;
            return t;
        }();
        const char* const end = p + size;
        // No byte takes more than six characters.
        char* o = out_.room(6 * size);
        const auto put = [&o](const char* s, std::size_t n) {
            std::memcpy(o, s, n);
            o += n;
        };
        while (p < end) {
            const char* run = p;
            while (p < end && !special[static_cast<unsigned char>(*p)])
                ++p;
            put(run, static_cast<std::size_t>(p - run));
            if (p == end)
                break;
            switch (*p++) {
            case '"': put("&quot;", 6); break;
            case '&': put("&amp;", 5); break;
            case '\'': put("&apos;", 6); break;
            case '<': put("&lt;", 4); break;
            case '>': put("&gt;", 4); break;
            default: put("\r\n", 2); break;
            }
        }
        out_.commit(o);
    }

    // The disk gets the text in pieces of about this size, each as soon as it is there.
    static constexpr std::size_t piece_size = 1 << 20;

    text_buffer& out_;
    tree_checker* checker_;
    platform::piece_sink* sink_;
    std::size_t sent_ = 0;
    child_marker marker_;
    // Per depth, the large elements written last.
    std::vector<recent_list<written, 8>> remembered_;
};

} // namespace

// ---- the reader's packed form, from a tree ---------------------------------------------------

struct packer::state {
    // Whether an element written of the child holds no text of its own, as a packed element
    // does not: no value, nothing binary, and a name to be written under.
    static bool packs(const storage::child_view& child)
    {
        return !child.name.empty() && child.value.empty() && !child.is_binary();
    }

    child_marker marker;
    // Per depth, the content of the element being packed there.
    std::deque<storage::packed_builder> contents;

    bool pack_children(const storage::child_view& node, std::size_t depth, storage::packed_builder& out)
    {
        bool mixed = false;
        const std::vector<child_marker::child>& children = marker.mark(node, depth, mixed);
        for (const child_marker::child& c : children)
            if (c.attribute)
                out.add_attribute(c.view.name, c.view.value);
        if (!mixed)
            return true;
        if (contents.size() <= depth)
            contents.resize(depth + 1);
        storage::packed_builder& inner = contents[depth];
        for (const child_marker::child& c : children) {
            if (c.attribute)
                continue;
            if (!packs(c.view) || !pack_children(c.view, depth + 1, inner))
                return false;
            out.add_element(c.view.name, inner);
        }
        return true;
    }
};

packer::packer() : state_(new state) {}
packer::~packer() = default;

bool packer::pack(const storage& node, storage::packed_builder& content)
{
    const storage::child_view whole = storage::child_view::of(node);
    if (state::packs(whole) && state_->pack_children(whole, 0, content))
        return true;
    content.clear();
    for (storage::packed_builder& inner : state_->contents)
        inner.clear();
    return false;
}

namespace {

// Saves of one configuration follow one another (auto-save among them): a text starts with
// a little more room than the last one took, so that it is seldom grown.
std::atomic<std::size_t> last_document_size {0};

// The whole document, the declaration and the tree, into text; with a sink, the text also
// goes there piece by piece as it is made.
void document_text(const storage& root, text_buffer& text, platform::piece_sink* sink = nullptr)
{
    if (root.name().empty())
        THROW_LOGGED(write_error());
    // One walk checks and writes: the tree is far larger than the cache, and a walk of its
    // own for the checks cost as much as the writing. Nothing leaves this text before the
    // whole tree has passed, but for a file's pieces, which go to its new file: a failed
    // check removes that, and the file itself stays as it was.
    tree_checker checker;
    const std::size_t expected = last_document_size.load(std::memory_order_relaxed);
    text.room(expected + expected / 16);
    text.append(declaration, std::strlen(declaration));
    text += "\r\n";
    text_writer writer(text, &checker, sink);
    writer.element(root, 0);
    writer.send();
    last_document_size.store(text.size(), std::memory_order_relaxed);
}

void put_bytes(std::ostream& out, const text_buffer& text)
{
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

} // namespace

void write_element(std::ostream& out, const storage& node, int depth)
{
    if (node.name().empty())
        return;
    if (stream_failed(out))
        THROW_LOGGED(write_error());
    text_buffer text;
    text_writer(text).element(node, static_cast<std::size_t>(depth));
    put_bytes(out, text);
}

void write(std::ostream& out, const storage& root)
{
    text_buffer text;
    document_text(root, text);
    if (stream_failed(out))
        THROW_LOGGED(write_error());
    put_bytes(out, text);
    if (stream_failed(out))
        THROW_LOGGED(write_error());
}

void write_file(const boost::filesystem::path& path, const storage& root)
{
    if (root.name().empty())
        THROW_LOGGED(write_error());

    // Renaming over a symbolic link would replace the link; write through it instead.
    boost::filesystem::path target = path;
    boost::system::error_code ec;
    if (boost::filesystem::is_symlink(boost::filesystem::symlink_status(path, ec))) {
        const boost::filesystem::path resolved = boost::filesystem::canonical(path, ec);
        if (!ec)
            target = resolved;
    }

    // The text is made while it is written, so that the disk works alongside.
    const int failed = platform::replace_file_streamed(target, [&root](platform::piece_sink& sink) {
        text_buffer text;
        document_text(root, text, &sink);
    });
    if (failed != 0)
        THROW_LOGGED(write_error());
}

// ---- base64 ---------------------------------------------------------------------------------

std::string base64_encode(const std::string& bytes)
{
    const std::size_t groups = (bytes.size() + 2) / 3;
    text_buffer out(groups * 4 + groups / 19 + 1);
    text_writer(out).base64_append(bytes, "\n");
    return std::string(out.data(), out.size());
}

std::string base64_decode(const std::string& text)
{
    static const auto table = [] {
        std::vector<int> t(256, -1);
        for (int i = 0; i < 64; ++i)
            t[static_cast<unsigned char>(base64_alphabet[i])] = i;
        return t;
    }();
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    int count = 0;
    for (char c : text) {
        const int v = table[static_cast<unsigned char>(c)];
        if (v < 0)
            continue;
        group = (group << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            out += static_cast<char>((group >> 16) & 0xFF);
            out += static_cast<char>((group >> 8) & 0xFF);
            out += static_cast<char>(group & 0xFF);
            group = 0;
            count = 0;
        }
    }
    if (count == 2) {
        out += static_cast<char>((group >> 4) & 0xFF);
    } else if (count == 3) {
        out += static_cast<char>((group >> 10) & 0xFF);
        out += static_cast<char>((group >> 2) & 0xFF);
    }
    return out;
}

// ---- reader ---------------------------------------------------------------------------------

std::string trim_text(const std::string& text)
{
    const char* const blanks = " \t\n\v\f\r";
    const std::string::size_type first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    const std::string::size_type last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string read_back(const std::string& text)
{
    if (std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return text;
    // The writer puts every line feed as CR LF and leaves a carriage return as it is; the
    // parser reads CR LF, and a CR alone, as one line feed.
    std::string lines = text;
    std::replace(lines.begin(), lines.end(), '\r', '\n');
    return trim_text(lines);
}

namespace {

// Gives the element its packed children: nothing may stand before them.
void hand_packed(reader_context::open_element& open)
{
    if (!open.packed.hand_to(*open.node))
        throw std::bad_alloc();
}

// Makes the open element at depth, and every open element above it, a node.
storage& node_of(reader_context& context, std::size_t depth)
{
    reader_context::open_element& open = context.stack[depth];
    if (open.node == nullptr) {
        // Depth 0, the root, is a node from the start.
        reader_context::open_element& parent = context.stack[depth - 1];
        storage& parent_node = node_of(context, depth - 1);
        hand_packed(parent);
        static const std::string no_name;
        open.node = &parent_node.add_child(no_name);
        open.node->name().swap(open.name);
    }
    return *open.node;
}

} // namespace

void XMLCALL on_start_element(void* parser, const XML_Char* name, const XML_Char** attributes)
{
    guarded(parser, [&](reader_context& context) {
        if (context.depth >= max_depth) {
            context.too_deep = true;
            XML_StopParser(static_cast<XML_Parser>(parser), XML_FALSE);
            return;
        }
        // The entries of closed elements stay for the next ones, with their buffers.
        if (context.stack.size() == context.depth)
            context.stack.emplace_back();
        reader_context::open_element& open = context.stack[context.depth];
        if (context.depth == 0) {
            open.node = context.root;
            open.node->name() = name;
        } else {
            open.node = nullptr;
            open.name.assign(name);
        }
        for (const XML_Char** a = attributes; a[0] != nullptr; a += 2)
            open.packed.add_attribute(a[0], a[1]);
        ++context.depth;
    });
}

void XMLCALL on_end_element(void* parser, const XML_Char*)
{
    guarded(parser, [](reader_context& context) {
        const std::size_t depth = --context.depth;
        reader_context::open_element& open = context.stack[depth];
        std::string::size_type last = std::string::npos;
        if (open.cdata.empty())
            last = open.text.find_last_not_of(" \t\n\v\f\r");
        if (open.node == nullptr && open.cdata.empty() && last == std::string::npos) {
            // No value and no child node: the element packs into its parent, unless the
            // parent has a child node already, which it must stand after.
            reader_context::open_element& parent = context.stack[depth - 1];
            if (parent.node == nullptr || parent.node->size() == 0) {
                parent.packed.add_element(open.name, open.packed);
                open.text.clear();
                return;
            }
        }
        storage& node = node_of(context, depth);
        hand_packed(open);
        if (!open.cdata.empty())
            node.set_value(base64_decode(open.cdata));
        else if (last == std::string::npos)
            node.value().clear();
        else
            node.value().assign(open.text, 0, last + 1);
        open.text.clear();
        open.cdata.clear();
    });
}

void XMLCALL on_character_data(void* parser, const XML_Char* data, int length)
{
    guarded(parser, [&](reader_context& context) {
        if (context.depth == 0)
            return;
        reader_context::open_element& open = context.stack[context.depth - 1];
        std::size_t from = 0;
        const std::size_t size = static_cast<std::size_t>(length);
        if (context.in_cdata) {
            open.cdata.append(data, size);
            return;
        }
        // Leading white space would be trimmed at the end of the element anyway; most
        // character data is the indentation between child elements.
        if (open.text.empty())
            while (from < size && is_blank(data[from]))
                ++from;
        open.text.append(data + from, size - from);
    });
}

void XMLCALL on_start_cdata(void* parser)
{
    context_of(parser).in_cdata = true;
}

void XMLCALL on_end_cdata(void* parser)
{
    context_of(parser).in_cdata = false;
}

void read(std::istream& in, storage& root)
{
    storage tree = parse(in);
    root = std::move(tree);
}

void read_file(const boost::filesystem::path& path, storage& root)
{
    std::ifstream in(path.string(), std::ios::in | std::ios::binary);
    if (!in.is_open())
        THROW_LOGGED(read_error(boost::format("cannot open %s: %s") % path.string() % errno_text()));
    storage tree = parse(in);
    if (in.bad())
        THROW_LOGGED(read_error(boost::format("cannot read %s") % path.string()));
    root = std::move(tree);
}

} // namespace xml
} // namespace s11n
