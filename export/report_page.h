// The frame every Modbus address-map page shares, in both layouts: one HTML file holding one
// table, built in memory and written as a whole, and the texts in which addresses appear.
//
// A tag text is an element name with its attribute text ("td ROWSPAN='9' VALIGN='TOP'"); the
// same text opens and closes the element, so a closing tag repeats the attributes. Tag texts
// are written as they stand; cell texts are HTML-escaped, so a description holding "<" or "&"
// can't break the page. Lines end with "\n".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace report {

// The page being built.
using stream = std::string;

enum class layout { current, older };

// The older layout's style text; the current layout's is empty.
extern const std::string_view old_style_text;

// "&", "<", ">", '"' and "'" as character references; every other byte as it is.
std::string html_escape(std::string_view text);

void open_tag(stream& out, std::string_view tag);
// "</", the tag text, ">" and a line break.
void close_tag(stream& out, std::string_view tag);
// A cell holding text, escaped.
void write_cell(stream& out, std::string_view tag, std::string_view text);
// A cell holding markup this frame made (read_write_address_text): written as it stands.
void write_markup_cell(stream& out, std::string_view tag, std::string_view markup);
void write_empty_cell(stream& out, std::string_view tag);
// An empty row between row groups.
void write_separator_row(stream& out);

// The page head with the current layout's (empty) style, and its older-layout twin.
void write_html_head(stream& out);
void write_old_html_head(stream& out);
void write_html_tail(stream& out);

// "0x1" + group (at least two upper-case hex digits) + channel (as many as it needs).
std::string coil_address_text(std::uint32_t group, std::uint32_t channel);
// "0x%04X" of start for a count of 0 or 1, else "0x%04X - 0x%04X" of the first and last.
std::string register_range_text(std::uint32_t start, std::uint32_t count);
std::string paragraph_text(std::string_view text);
// The read text alone when there is no write text, else both with their Modbus functions,
// as markup (the texts themselves escaped).
std::string read_write_address_text(std::string_view read, std::string_view write);

// Builds the page (head of the layout, the table the function writes, tail) and replaces
// the file at path with it as a whole. Returns the table function's result: whether the
// table holds at least one row group. A file that can't be written throws the program's
// exception naming the path; nothing is left half-written.
bool write_report_file(const std::string& path, layout page_layout, const std::function<bool(stream&)>& table);

} // namespace report
