// Reading a page of the Modbus address-map report back into its table.
//
// The reader knows exactly the HTML the report writes and nothing more: the head with its
// meta line and style, one table of rows ("tr") of header ("th") and body ("td") cells whose
// tags may carry ROWSPAN, COLSPAN and VALIGN='TOP', closing tags that repeat their opening
// tag's attributes, and the tail. Cell texts are escaped HTML text (the five character
// entities and numeric references) with the paragraphs of a read/write address pair. Any
// other input fails with the program's exception "excel", so a file that is not a report page
// never turns into a sheet that looks right.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One cell placed on the table's grid as a browser lays it out: row and column counted from
// 0, spanning the rows row .. last_row and the columns column .. last_column (a row span
// reaching past the last row stops there).
struct report_cell {
    std::string text; // unescaped UTF-8; a paragraph ends with a line break
    bool header = false; // "th"
    bool top = false; // VALIGN='TOP'
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    std::uint32_t last_row = 0;
    std::uint32_t last_column = 0;
};

struct report_table {
    std::uint32_t rows = 0; // every "tr", empty separator rows included
    std::uint32_t columns = 0;
    std::vector<report_cell> cells; // in document order
};

// The largest grid a worksheet holds; a page that needs more fails.
constexpr std::uint32_t report_max_rows = 1048576;
constexpr std::uint32_t report_max_columns = 16384;

// Reads the page's bytes; throws exception("excel") when they are not a report page.
report_table read_report_page(const std::string& html);
