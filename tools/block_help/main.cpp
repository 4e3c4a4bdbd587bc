// Writes "block_<key>.htm" for every algorithm of the block catalogue into the folder named
// by its one argument: the page that Ctrl+F1 in a program text opens at its anchor "ANCHOR1".
#include "zelta7/program/block_type.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <iostream>
#include <string>

namespace {

// Replaces the four characters that would break HTML text or a quoted attribute with entities. All
// other bytes pass unchanged, so UTF-8 text survives.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Goes through unsigned char because toupper is undefined for negative char values. Bytes that
// toupper does not map stay as they are.
std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Builds one page. The upper-cased key is the title and the heading carrying the ANCHOR1 id,
// followed by the group, the argument count, the argument captions and the statement form.
std::string page(const block_info& row)
{
    const std::string key = escaped(upper(row.key));
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + key
        + " - zcfg7 help</title>\n"
          "<style>body { font-family: sans-serif; max-width: 46em; margin: 1.5em; line-height: 1.4; }</style>\n"
          "</head>\n<body>\n<h1 id=\"ANCHOR1\">"
        + key + "</h1>\n";
    html += "<p>Block group: " + escaped(row.group.caption()) + ".</p>\n";
    // Equal bounds print one count, singular only for one: 1 gives "1 argument", 3 gives "3
    // arguments". Unequal bounds print a range.
    if (row.max_args == 0)
        html += "<p>The block takes no arguments.</p>\n";
    else if (row.min_args == row.max_args)
        html += "<p>The block takes " + std::to_string(row.max_args) + " argument"
            + (row.max_args == 1 ? "" : "s") + ".</p>\n";
    else
        html += "<p>The block takes " + std::to_string(row.min_args) + " to " + std::to_string(row.max_args)
            + " arguments.</p>\n";
    std::string listed;
    // Empty captions are skipped, so the list may be shorter than the argument count. It is left
    // out entirely when every caption is empty.
    for (const std::string& caption : row.arg_captions)
        if (!caption.empty())
            listed += "<li>" + escaped(caption) + "</li>\n";
    if (!listed.empty())
        html += "<p>Arguments:</p>\n<ol>\n" + listed + "</ol>\n";
    // The statement form shows the key as the catalogue has it, not upper-cased, with "..." only
    // when the block takes arguments.
    html += "<p>In program text: <code>name = " + escaped(row.key) + "(" + (row.max_args ? "..." : "")
        + ")</code></p>\n<p><a href=\"logic_edit.htm\">Subprogram in text</a> | <a href=\"index.htm\">Contents</a></p>\n"
          "</body>\n</html>\n";
    return html;
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 means a wrong call and 1 a failed write.
    if (argc != 2) {
        std::cerr << "usage: zcfg7_block_help <folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    for (const block_info& row : block_type_definition::values()) {
        // The file name uses the key as it is, without escaping.
        const std::string path = folder + "/block_" + row.key + ".htm";
        const std::string text = page(row);
        // An unchanged page keeps its file, and with it its time.
        {
            std::ifstream old(path, std::ios::binary);
            const std::string current((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
            // old is false when the file could not be opened, so a missing page is always written.
            if (old && current == text)
                continue;
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        // A failed open or write leaves the stream bad, and the tool stops at the first such page.
        if (!out) {
            std::cerr << "cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
