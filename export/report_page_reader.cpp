/*
 * Reads a report page back into a grid of cells and accepts only pages shaped the way the writer
 * makes them. read_report_page first checks that the whole input is well-formed UTF-8. page_parser
 * then walks the fixed frame, the single table, its rows and their cells with one cursor, decoding
 * character references and paragraph breaks into each cell's text. place lays the parsed rows onto
 * columns as a browser would, honouring row and column spans. Any deviation calls refuse_page,
 * which throws, so a caller gets either the whole table or an exception.
 */
#include "export/report_page_reader.h"

#include "common/exception.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Because this is [[noreturn]], each check below can simply fall through after calling it, knowing
// parsing has ended.
[[noreturn]] void refuse_page(const char* why)
{
    // The message stays "excel" for the user; the reason goes into the exceptions log.
    ::throw_logged(exception("excel"), boost::format("%s (not a report page: %s)") % ZCFG7_LOCATION % why);
}

constexpr const char* meta_line = "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">";
constexpr std::uint32_t max_row_span = 65534;
constexpr std::uint32_t max_column_span = 1000;

bool page_space(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Excel's strings are XML text: the page must be well-formed UTF-8 throughout.
bool valid_utf8(const std::string& s)
{
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        // Lead bytes C0, C1 and F5 to FF can only start overlong or out-of-range sequences, so
        // they fall to the final else. For "é", bytes C3 A9: extra is 1, cp starts at 3 and
        // becomes (3 << 6) | 0x29 = 0xE9.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07u;
        } else {
            return false;
        }
        // Written as n - i - 1 so the test cannot wrap around. A sequence cut off by the end of
        // the string is refused.
        if (n - i - 1 < extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0u) != 0x80u)
                return false;
            cp = (cp << 6) | (d & 0x3Fu);
        }
        // This refuses three- and four-byte forms that encode a smaller code point, surrogates,
        // values past U+10FFFF, and FFFE and FFFF. Two-byte overlong forms were already ruled out
        // by the C2 lower bound.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

// A character XML 1.0 allows in text.
bool xml_character(std::uint32_t cp)
{
    if (cp < 0x20)
        return cp == '\t' || cp == '\n' || cp == '\r';
    return !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0xFFFE && cp != 0xFFFF && cp <= 0x10FFFF;
}

void append_utf8(std::string& out, std::uint32_t cp)
{
    // Only code points that xml_character accepted reach this function, so four bytes always
    // suffice; U+00E9 becomes C3 A9.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

struct page_tag {
    bool closing = false;
    std::string name;
    std::string attributes; // everything after the name, as written
};

// A table cell before it is placed on the grid.
struct parsed_cell {
    std::string text;
    bool header = false;
    bool top = false;
    std::uint32_t row_span = 1;
    std::uint32_t column_span = 1;
};

using parsed_row = std::vector<parsed_cell>;

class page_parser {
public:
    explicit page_parser(const std::string& page)
        : s_(page)
    {
    }

    std::vector<parsed_row> parse()
    {
        // The frame must match write_head's output exactly, apart from whitespace between tags,
        // which expect skips. meta_line is the same text write_head writes, without its line
        // break.
        expect("<html>");
        expect("<head>");
        expect(meta_line);
        expect("<style>");
        // The style's text is the layout's own; the sheet does not use it.
        const std::size_t end = s_.find('<', pos_);
        if (end == std::string::npos)
            refuse_page("unterminated style");
        pos_ = end;
        expect("</style>");
        expect("</head>");
        expect("<body>");
        std::vector<parsed_row> rows = table();
        expect("</body>");
        expect("</html>");
        skip_space();
        if (pos_ != s_.size())
            refuse_page("text after the page");
        return rows;
    }

private:
    void skip_space()
    {
        while (pos_ < s_.size() && page_space(s_[pos_]))
            ++pos_;
    }

    // compare with a length past the end compares only what remains, so a literal longer than the
    // rest of the page simply fails to match.
    bool at(const char* literal) const { return s_.compare(pos_, std::strlen(literal), literal) == 0; }

    void expect(const char* literal)
    {
        skip_space();
        if (!at(literal))
            refuse_page("the page frame differs");
        pos_ += std::strlen(literal);
    }

    // The tag at pos_ ("<" name attributes ">" or "</" ...).
    page_tag read_tag()
    {
        if (pos_ >= s_.size() || s_[pos_] != '<')
            refuse_page("text where a tag belongs");
        // For "<td ROWSPAN='9' VALIGN='TOP'>" the name is "td" and the attributes are "
        // ROWSPAN='9' VALIGN='TOP'". A name ends at the first byte that is not a lower-case
        // letter, and the attributes must then start with a space.
        const std::size_t end = s_.find('>', pos_);
        if (end == std::string::npos)
            refuse_page("unterminated tag");
        page_tag t;
        std::size_t i = pos_ + 1;
        if (i < end && s_[i] == '/') {
            t.closing = true;
            ++i;
        }
        const std::size_t name_start = i;
        while (i < end && s_[i] >= 'a' && s_[i] <= 'z')
            ++i;
        t.name = s_.substr(name_start, i - name_start);
        t.attributes = s_.substr(i, end - i);
        // A '<' in the attribute text means a new tag began before this one was closed.
        if (t.name.empty() || (!t.attributes.empty() && t.attributes.front() != ' ')
            || t.attributes.find('<') != std::string::npos)
            refuse_page("malformed tag");
        pos_ = end + 1;
        return t;
    }

    // The attributes of a tag as (name, value) pairs; a bare word has no value.
    static std::vector<std::pair<std::string, std::string>> attributes_of(const std::string& text)
    {
        std::vector<std::pair<std::string, std::string>> out;
        std::size_t i = 0;
        const std::size_t n = text.size();
        const auto skip = [&] {
            while (i < n && text[i] == ' ')
                ++i;
        };
        for (;;) {
            skip();
            if (i == n)
                return out;
            const std::size_t start = i;
            while (i < n && text[i] != ' ' && text[i] != '=' && text[i] != '\'' && text[i] != '"')
                ++i;
            if (i == start)
                refuse_page("malformed attribute");
            // A word with no '=' keeps an empty value. Because a written value may never be empty,
            // an empty value always marks a bare word such as the table's ".bord".
            std::pair<std::string, std::string> attribute(text.substr(start, i - start), std::string());
            skip();
            if (i < n && text[i] == '=') {
                ++i;
                skip();
                if (i == n || (text[i] != '\'' && text[i] != '"'))
                    refuse_page("unquoted attribute value");
                const char quote = text[i++];
                const std::size_t close = text.find(quote, i);
                if (close == std::string::npos)
                    refuse_page("unterminated attribute value");
                attribute.second = text.substr(i, close - i);
                if (attribute.second.empty())
                    refuse_page("empty attribute value");
                i = close + 1;
            }
            out.push_back(std::move(attribute));
        }
    }

    static std::uint32_t span_value(const std::string& text, std::uint32_t limit)
    {
        // At most six digits keep value below 1,000,000, so the loop cannot overflow before the
        // limit check. "12" gives 12, while "0" and "012345678" are refused.
        if (text.empty() || text.size() > 6)
            refuse_page("bad span");
        std::uint32_t value = 0;
        for (char c : text) {
            if (c < '0' || c > '9')
                refuse_page("bad span");
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
        }
        if (value == 0 || value > limit)
            refuse_page("span out of range");
        return value;
    }

    // Attribute sets are compared as written: a report closes every element with its
    // opening tag's text.
    static bool closes(const page_tag& closing, const page_tag& opening)
    {
        // A bare closing tag is accepted too, so "</td>" closes "<td ROWSPAN='2'>" just as the
        // repeated "</td ROWSPAN='2'>" does.
        return closing.closing && closing.name == opening.name
            && (closing.attributes.empty() || closing.attributes == opening.attributes);
    }

    std::vector<parsed_row> table()
    {
        skip_space();
        const page_tag open = read_tag();
        if (open.closing || open.name != "table")
            refuse_page("no table");
        // Only a bare ".bord" word and all-digit COLS and BORDER values pass; any other attribute,
        // or one of these in another form, refuses the page.
        for (const auto& [name, value] : attributes_of(open.attributes)) {
            const bool known = (name == ".bord" && value.empty())
                || ((name == "COLS" || name == "BORDER") && !value.empty()
                    && value.find_first_not_of("0123456789") == std::string::npos);
            if (!known)
                refuse_page("unknown table attribute");
        }
        std::vector<parsed_row> rows;
        for (;;) {
            skip_space();
            const page_tag t = read_tag();
            if (closes(t, open))
                return rows;
            if (t.closing || t.name != "tr" || !t.attributes.empty())
                refuse_page("a table holds only rows");
            // The row count is capped at report_max_rows, checked before the next row is read.
            if (rows.size() >= report_max_rows)
                refuse_page("too many rows");
            rows.push_back(row(t));
        }
    }

    parsed_row row(const page_tag& open)
    {
        parsed_row cells;
        for (;;) {
            skip_space();
            const page_tag t = read_tag();
            if (closes(t, open))
                return cells;
            if (t.closing || (t.name != "th" && t.name != "td"))
                refuse_page("a row holds only cells");
            cells.push_back(cell(t));
        }
    }

    parsed_cell cell(const page_tag& open)
    {
        parsed_cell c;
        c.header = open.name == "th";
        bool row_span = false, column_span = false, valign = false;
        for (const auto& [name, value] : attributes_of(open.attributes)) {
            // Each of the three attributes is accepted once. A repeat, a VALIGN other than TOP, or
            // any other name falls to the refusal.
            if (name == "ROWSPAN" && !row_span) {
                row_span = true;
                c.row_span = span_value(value, max_row_span);
            } else if (name == "COLSPAN" && !column_span) {
                column_span = true;
                c.column_span = span_value(value, max_column_span);
            } else if (name == "VALIGN" && value == "TOP" && !valign) {
                valign = c.top = true;
            } else {
                refuse_page("unknown cell attribute");
            }
        }

        // A paragraph ends its line: "<p>read</p>write" is two lines.
        bool in_paragraph = false;
        bool break_pending = false;
        const auto add = [&](const char* bytes, std::size_t size) {
            if (break_pending) {
                c.text += '\n';
                break_pending = false;
            }
            c.text.append(bytes, size);
        };
        for (;;) {
            if (pos_ >= s_.size())
                refuse_page("unterminated cell");
            const char ch = s_[pos_];
            if (ch == '<') {
                if (at("<p>")) {
                    if (in_paragraph)
                        refuse_page("nested paragraph");
                    in_paragraph = true;
                    // Opening a paragraph after earlier text, or right after another paragraph,
                    // starts a new line. The pending break is consumed here, so "<p>a</p><p>b</p>"
                    // gives "a\nb" and not two breaks.
                    if (!c.text.empty() || break_pending) {
                        c.text += '\n';
                        break_pending = false;
                    }
                    pos_ += 3;
                    continue;
                }
                if (at("</p>")) {
                    if (!in_paragraph)
                        refuse_page("paragraph end without its start");
                    in_paragraph = false;
                    // The break after a paragraph is written only if more text follows, so
                    // "<p>read</p>write" gives "read\nwrite", while a cell ending in "</p>" gets
                    // no trailing newline.
                    break_pending = true;
                    pos_ += 4;
                    continue;
                }
                const page_tag t = read_tag();
                // Any other tag inside a cell, or the cell's end while a paragraph is still open,
                // refuses the page.
                if (!closes(t, open) || in_paragraph)
                    refuse_page("a cell holds only text");
                return c;
            }
            if (ch == '&') {
                std::string decoded;
                entity(decoded);
                add(decoded.data(), decoded.size());
                continue;
            }
            const auto byte = static_cast<unsigned char>(ch);
            // Tab, line feed and carriage return stay in the text, and other control bytes are
            // refused. Bytes of 0x80 and above pass as they are, since the whole page was checked
            // as UTF-8 beforehand.
            if (byte < 0x20 && !page_space(ch))
                refuse_page("control character in a cell");
            add(&ch, 1);
            ++pos_;
        }
    }

    // The escape at pos_; every "&" of a report's text starts one.
    void entity(std::string& out)
    {
        const std::size_t end = s_.find(';', pos_);
        // The ';' must come within ten bytes of the '&', which bounds the name. "&amp;" gives '&',
        // and both "&#65;" and "&#x41;" give 'A'.
        if (end == std::string::npos || end - pos_ > 10)
            refuse_page("bad character reference");
        const std::string name = s_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        static const std::pair<const char*, char> named[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& [entity_name, ch] : named) {
            if (name == entity_name) {
                out += ch;
                return;
            }
        }
        if (name.size() < 2 || name[0] != '#')
            refuse_page("unknown character reference");
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string digits = name.substr(hex ? 2 : 1);
        // Seven digits at most keep cp within 32 bits until the range check; seven hex digits
        // reach at most 0xFFFFFFF.
        if (digits.empty() || digits.size() > 7)
            refuse_page("bad character reference");
        std::uint32_t cp = 0;
        for (char d : digits) {
            std::uint32_t v;
            if (d >= '0' && d <= '9')
                v = static_cast<std::uint32_t>(d - '0');
            else if (hex && d >= 'a' && d <= 'f')
                v = static_cast<std::uint32_t>(d - 'a' + 10);
            else if (hex && d >= 'A' && d <= 'F')
                v = static_cast<std::uint32_t>(d - 'A' + 10);
            else
                refuse_page("bad character reference");
            cp = cp * (hex ? 16 : 10) + v;
        }
        // Zero and any code point XML text may not hold are refused, so every decoded character
        // can stand in the sheet's strings.
        if (cp == 0 || !xml_character(cp))
            refuse_page("character reference out of range");
        append_utf8(out, cp);
    }

    const std::string& s_;
    std::size_t pos_ = 0;
};

// Places the cells as a browser does: each row's cells from the left, past the columns that
// row spans from above still hold.
report_table place(std::vector<parsed_row>&& rows)
{
    report_table table;
    table.rows = static_cast<std::uint32_t>(rows.size());
    // busy[c]: the first row at or after which column c is free again.
    std::vector<std::uint32_t> busy;
    // Suppose row 0's first cell has ROWSPAN='2' at column 0. Then busy[0] becomes 2, so in row 1
    // the first cell skips column 0 and lands at column 1.
    for (std::uint32_t r = 0; r < table.rows; ++r) {
        std::uint32_t column = 0;
        for (parsed_cell& p : rows[r]) {
            while (column < busy.size() && busy[column] > r)
                ++column;
            // This is checked before the sum is used, so a cell may end exactly at
            // report_max_columns but not go past it.
            if (column + p.column_span > report_max_columns)
                refuse_page("too many columns");
            const std::uint32_t end_column = column + p.column_span;
            if (busy.size() < end_column)
                busy.resize(end_column, 0);
            // Cells of our pages never overlap; a page where they would is not one of ours.
            for (std::uint32_t c = column; c < end_column; ++c)
                if (busy[c] > r)
                    refuse_page("overlapping cells");
            // A span reaching past the last row is cut at the table's end, so last_row never names
            // a row that does not exist. For example, a ROWSPAN of 5 in the last of three rows
            // ends at row 2.
            const std::uint32_t last_row = std::min(r + p.row_span - 1, table.rows - 1);
            for (std::uint32_t c = column; c < end_column; ++c)
                busy[c] = last_row + 1;
            report_cell cell;
            cell.text = std::move(p.text);
            cell.header = p.header;
            cell.top = p.top;
            cell.row = r;
            cell.column = column;
            cell.last_row = last_row;
            cell.last_column = end_column - 1;
            table.cells.push_back(std::move(cell));
            column = end_column;
        }
    }
    // The column count is the furthest column any cell reached, so a shorter row simply has no
    // cells in its trailing columns.
    table.columns = static_cast<std::uint32_t>(busy.size());
    return table;
}

} // namespace

report_table read_report_page(const std::string& html)
{
    // Checking the whole page here lets the parser copy bytes into cell texts without examining
    // their encoding again.
    if (!valid_utf8(html))
        refuse_page("not UTF-8");
    return place(page_parser(html).parse());
}
