/*
 * Builds each address-map page as one string. write_head opens html, head (with the charset meta
 * line and the layout's style) and body. The caller's table function then appends rows through the
 * cell helpers, write_html_tail closes body and html, and write_report_file hands the finished
 * buffer to platform::replace_file. Every cell passes through write_markup_cell, and write_cell
 * escapes its text before that call, so text is escaped exactly once at the cell boundary.
 */
#include "export/report_page.h"

#include "common/exception.h"
#include "common/translation.h"
#include "platform/replace_file.h"

#include <cstdio>
#include <cstring>

namespace report {

const std::string_view old_style_text =
    "table.bord { border-spacing: 0px; width: max-intrinsic; }"
    "table.bord td { border-left: 1px solid threedshadow; border-bottom: 1px solid threedshadow; }"
    "table.bord tr:nth-child(2) td { border-top: 1px solid threedshadow; }"
    "table.bord td:last-child { border-right: 1px solid threedshadow; }"
    "table.bord td { min-width: 120px; text-align: center; }"
    "table.bord { border-width: 3px;}";

// Each of the five special bytes becomes its reference, and every other byte passes through
// unchanged, including UTF-8 multibyte sequences; "a<b" becomes "a&lt;b".
std::string html_escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

void open_tag(stream& out, std::string_view tag)
{
    out += '<';
    out += tag;
    out += '>';
}

void close_tag(stream& out, std::string_view tag)
{
    out += "</";
    out += tag;
    out += ">\n";
}

void write_cell(stream& out, std::string_view tag, std::string_view text)
{
    write_markup_cell(out, tag, html_escape(text));
}

void write_markup_cell(stream& out, std::string_view tag, std::string_view markup)
{
    open_tag(out, tag);
    out += markup;
    close_tag(out, tag);
}

void write_empty_cell(stream& out, std::string_view tag)
{
    write_markup_cell(out, tag, {});
}

void write_separator_row(stream& out)
{
    open_tag(out, "tr");
    close_tag(out, "tr");
}

namespace {

void write_head(stream& out, std::string_view style)
{
    open_tag(out, "html");
    open_tag(out, "head");
    // This line must match meta_line in the page reader, which refuses any page whose frame
    // differs.
    out += "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">\n";
    open_tag(out, "style");
    out += style;
    close_tag(out, "style");
    close_tag(out, "head");
    open_tag(out, "body");
}

std::string hex(const char* format, std::uint32_t a, std::uint32_t b = 0)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

} // namespace

void write_html_head(stream& out)
{
    write_head(out, {});
}

void write_old_html_head(stream& out)
{
    write_head(out, old_style_text);
}

void write_html_tail(stream& out)
{
    close_tag(out, "body");
    close_tag(out, "html");
}

std::string coil_address_text(std::uint32_t group, std::uint32_t channel)
{
    // Group 3 and channel 10 give "0x103A": "0x1", then "03", then "A".
    return hex("0x1%02X%X", group, channel);
}

std::string register_range_text(std::uint32_t start, std::uint32_t count)
{
    if (count <= 1)
        return hex("0x%04X", start);
    // Start 0x100 with a count of 2 gives "0x0100 - 0x0101", because the last address is start +
    // count - 1.
    return hex("0x%04X - 0x%04X", start, start + count - 1);
}

std::string paragraph_text(std::string_view text)
{
    std::string out = "<p>";
    out += text;
    out += "</p>";
    return out;
}

std::string read_write_address_text(std::string_view read, std::string_view write)
{
    if (write.empty())
        return html_escape(read);
    // Read "1" and write "2" give "<p>1 Modbus 0x3</p>2 Modbus 0x6". The paragraph puts the read
    // address on a line of its own.
    return paragraph_text(html_escape(read) + " Modbus 0x3") + html_escape(write) + " Modbus 0x6";
}

bool write_report_file(const std::string& path, layout page_layout, const std::function<bool(stream&)>& table)
{
    stream out;
    out.reserve(64 * 1024);
    if (page_layout == layout::older)
        write_old_html_head(out);
    else
        write_html_head(out);
    const bool rows = table(out);
    write_html_tail(out);
    // The file is touched only after the whole page is built, so a table function that throws
    // leaves the old file as it was.
    if (const int err = platform::replace_file(path, out.data(), out.size()))
        THROW_LOGGED(exception(tr_format("exporter", "Cannot write %s: %s", path, std::strerror(err))));
    return rows;
}

} // namespace report
