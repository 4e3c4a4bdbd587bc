// The workbook of the Modbus address-map report: the HTML pages just written, gathered into
// one .xlsx file, one worksheet per page.
#pragma once

#include <string>
#include <vector>

// One page handed to the workbook: the HTML file's full path, its sheet name and a title that
// the workbook does not use (UTF-8).
struct report_page {
    std::string path;
    std::string sheet;
    std::string title;
};

// Builds the workbook at path (UTF-8) from the pages: one sheet per page in list order, named
// by its sheet name and holding the page's table (header cells bold, centred and bordered,
// body cells bordered, spans merged, every cell a text), gridlines shown; an empty list gives
// one empty sheet. The file at path is replaced only once the whole workbook was written.
// With quit false the saved workbook is then opened with the user's program for it
// (platform::open_file). A page that is not a report page or cannot be read, a sheet name the
// format refuses, or a workbook that cannot be written throws exception("excel") and leaves
// the file at path as it was.
void generate_xls(const std::string& path, const std::vector<report_page>& pages, bool quit);
