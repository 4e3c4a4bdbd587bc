#include "export/excel_report.h"

#include "common/exception.h"
#include "export/report_page_reader.h"
#include "platform/open_file.h"
#include "platform/private_temp.h"
#include "platform/replace_file.h"

#include <QString>

#include <boost/filesystem.hpp>
#include <boost/format.hpp>

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace {

[[noreturn]] void workbook_failure(const std::string& why)
{
    // The user sees "excel"; what went wrong goes into the exceptions log with the location.
    ::throw_logged(exception("excel"), boost::format("%s (%s)") % ZCFG7_LOCATION % why);
}

// Excel's own limits on a sheet name, beyond what libxlsxwriter checks: a name may not be
// empty, "History" is reserved, and two names may not differ only in case.
void check_sheet_names(lxw_workbook* book, const std::vector<report_page>& pages)
{
    std::vector<QString> folded;
    for (const report_page& page : pages) {
        const QString name = QString::fromUtf8(page.sheet.data(), static_cast<int>(page.sheet.size()));
        const QString key = name.toCaseFolded();
        if (page.sheet.empty() || key == QLatin1String("history")
            || std::find(folded.begin(), folded.end(), key) != folded.end()
            || name.toUtf8().toStdString() != page.sheet
            || workbook_validate_sheet_name(book, page.sheet.c_str()) != LXW_NO_ERROR
            || page.sheet.find('\0') != std::string::npos)
            workbook_failure("sheet name refused: " + page.sheet);
        folded.push_back(key);
    }
}

report_table read_page(const report_page& page)
{
    std::ifstream in(page.path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad())
        workbook_failure("page not readable: " + page.path);
    return read_report_page(bytes);
}

// The formats of the sheets' cells, made once per workbook: header or body, top-aligned or
// centred, wrapped (a text of several lines) or not.
class cell_formats {
public:
    explicit cell_formats(lxw_workbook* book)
        : book_(book)
    {
    }

    lxw_format* get(const report_cell& cell)
    {
        const bool wrap = cell.text.find('\n') != std::string::npos;
        const std::size_t key = (cell.header ? 4u : 0u) | (cell.top ? 2u : 0u) | (wrap ? 1u : 0u);
        lxw_format*& f = formats_[key];
        if (!f) {
            f = workbook_add_format(book_);
            if (!f)
                workbook_failure("no memory for a cell format");
            format_set_border(f, LXW_BORDER_THIN);
            if (cell.header) {
                format_set_bold(f);
                format_set_align(f, LXW_ALIGN_CENTER);
            }
            // A browser shows the page's cells vertically centred unless the tag says top.
            format_set_align(f, cell.top ? LXW_ALIGN_VERTICAL_TOP : LXW_ALIGN_VERTICAL_CENTER);
            if (wrap)
                format_set_text_wrap(f);
        }
        return f;
    }

private:
    lxw_workbook* book_;
    std::array<lxw_format*, 8> formats_{};
};

// The width, in characters, of a cell's longest line.
std::size_t text_width(const std::string& text)
{
    std::size_t widest = 0, line = 0;
    for (char ch : text) {
        if (ch == '\n') {
            widest = std::max(widest, line);
            line = 0;
        } else if ((static_cast<unsigned char>(ch) & 0xC0u) != 0x80u) {
            ++line;
        }
    }
    return std::max(widest, line);
}

void check_lxw(lxw_error error, const char* what)
{
    if (error != LXW_NO_ERROR)
        workbook_failure(std::string(what) + ": " + lxw_strerror(error));
}

void fill_sheet(lxw_worksheet* sheet, const report_table& table, cell_formats& formats)
{
    worksheet_gridlines(sheet, LXW_SHOW_SCREEN_GRIDLINES);
    // Columns as wide as their widest single-column cell, as Excel sizes an opened page.
    std::vector<std::size_t> widths(table.columns, 0);
    for (const report_cell& cell : table.cells) {
        lxw_format* format = formats.get(cell);
        const auto row = static_cast<lxw_row_t>(cell.row);
        const auto column = static_cast<lxw_col_t>(cell.column);
        if (cell.row == cell.last_row && cell.column == cell.last_column) {
            // An empty text is a blank cell that still carries its borders.
            if (cell.text.empty())
                check_lxw(worksheet_write_blank(sheet, row, column, format), "cell");
            else
                check_lxw(worksheet_write_string(sheet, row, column, cell.text.c_str(), format), "cell");
            widths[cell.column] = std::max(widths[cell.column], text_width(cell.text));
        } else {
            check_lxw(worksheet_merge_range(sheet, row, column, static_cast<lxw_row_t>(cell.last_row),
                                        static_cast<lxw_col_t>(cell.last_column), cell.text.c_str(), format),
                  "merged cell");
            if (cell.column == cell.last_column)
                widths[cell.column] = std::max(widths[cell.column], text_width(cell.text));
        }
    }
    constexpr double default_width = 8.43;
    constexpr std::size_t widest = 80;
    for (std::uint32_t c = 0; c < table.columns; ++c) {
        const double width = std::max(default_width, static_cast<double>(std::min(widths[c], widest)) + 2.0);
        check_lxw(worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, nullptr),
              "column width");
    }
}

// A file of our own in the private folder, gone when this goes.
class private_file {
public:
    private_file()
    {
        const fs::path dir = platform::private_temp_dir();
        if (dir.empty())
            workbook_failure("no private temporary folder");
        std::string pattern = (dir / "zcfg7-workbook-XXXXXX").string();
        const int fd = ::mkstemp(&pattern[0]);
        if (fd < 0)
            workbook_failure(std::string("temporary workbook: ") + std::strerror(errno));
        ::close(fd);
        path_ = pattern;
    }
    private_file(const private_file&) = delete;
    private_file& operator=(const private_file&) = delete;
    ~private_file() { ::unlink(path_.c_str()); }

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Owns the workbook until it is closed: a failure midway frees it without writing anything.
struct workbook_deleter {
    void operator()(lxw_workbook* book) const { lxw_workbook_free(book); }
};
using workbook_ptr = std::unique_ptr<lxw_workbook, workbook_deleter>;

} // namespace

void generate_xls(const std::string& path, const std::vector<report_page>& pages, bool quit)
{
    if (path.empty())
        workbook_failure("no workbook path");

    // Every page is read before anything is written: a bad one leaves no workbook behind.
    std::vector<report_table> tables;
    tables.reserve(pages.size());
    for (const report_page& page : pages)
        tables.push_back(read_page(page));

    const private_file scratch;
    const fs::path temp_dir = platform::private_temp_dir();
    std::string tmpdir = temp_dir.string();
    lxw_workbook_options options{};
    options.tmpdir = &tmpdir[0];
    workbook_ptr book(workbook_new_opt(scratch.path().c_str(), &options));
    if (!book)
        workbook_failure("no workbook");
    check_sheet_names(book.get(), pages);

    cell_formats formats(book.get());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        lxw_worksheet* sheet = workbook_add_worksheet(book.get(), pages[i].sheet.c_str());
        if (!sheet)
            workbook_failure("sheet not added: " + pages[i].sheet);
        fill_sheet(sheet, tables[i], formats);
    }
    if (pages.empty() && !workbook_add_worksheet(book.get(), nullptr))
        workbook_failure("sheet not added");
    check_lxw(workbook_close(book.release()), "workbook not written");

    std::ifstream in(scratch.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad() || bytes.empty())
        workbook_failure("workbook not readable");
    if (const int error = platform::replace_file(fs::path(path), bytes.data(), bytes.size()))
        workbook_failure(path + ": " + std::strerror(error));

    // The saved workbook is the result; a desktop without an opener only means the user opens
    // it by hand.
    if (!quit)
        platform::open_file(path);
}
