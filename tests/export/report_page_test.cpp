/*
 * Unit tests for the HTML report helpers: the address texts, the cell and tag writers that append
 * to a report::stream, and write_report_file, which wraps a callback's output in a page head and
 * body. The stream compares as a string, so the tests pin exact markup, newlines included. The
 * failure test needs a non-root user, since it relies on a folder without write permission.
 */
#include "export/report_page.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

std::string read_all(const boost::filesystem::path& p)
{
    std::ifstream in(p.string(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(report_page, address_texts)
{
    // A range runs from start to start+count-1, so 0xE002 with 2 ends at 0xE003; counts 0 and 1
    // give the start alone, and 0xFFFF with 3 reaches 0x10001 without wrapping.
    EXPECT_EQ(report::register_range_text(0xE002, 2), "0xE002 - 0xE003");
    EXPECT_EQ(report::register_range_text(0x0100, 0), "0x0100");
    EXPECT_EQ(report::register_range_text(0x0100, 1), "0x0100");
    EXPECT_EQ(report::register_range_text(0x12345, 0), "0x12345");
    EXPECT_EQ(report::register_range_text(0xFFFF, 3), "0xFFFF - 0x10001");
    // Expected: 0x1, then the first number in at least two hex digits, then the second in hex; 300
    // and 17 give 0x1, 12C, 11.
    EXPECT_EQ(report::coil_address_text(39, 9), "0x1279");
    EXPECT_EQ(report::coil_address_text(0, 0), "0x1000");
    EXPECT_EQ(report::coil_address_text(2, 10), "0x102A");
    EXPECT_EQ(report::coil_address_text(300, 17), "0x112C11");
    EXPECT_EQ(report::read_write_address_text("0x0010", ""), "0x0010");
    // With a write address, the read address gets Modbus function 0x3 and the write address 0x6.
    EXPECT_EQ(report::read_write_address_text("0x0010", "0x0020"), "<p>0x0010 Modbus 0x3</p>0x0020 Modbus 0x6");
}

TEST(report_page, cells_escape_text_and_closing_tags_repeat_attributes)
{
    report::stream out;
    report::open_tag(out, "tr");
    report::write_cell(out, "th ROWSPAN='2'", "a<b & \"c\" 'd'>");
    report::write_markup_cell(out, "td", report::read_write_address_text("0x1", "0x2"));
    report::write_empty_cell(out, "td ROWSPAN='9' VALIGN='TOP'");
    report::close_tag(out, "tr");
    report::write_separator_row(out);
    // Closing tags repeat the opening tag's whole attribute text, and only write_cell escapes its
    // text; write_markup_cell passes its text through.
    EXPECT_EQ(out, "<tr><th ROWSPAN='2'>a&lt;b &amp; &quot;c&quot; &#39;d&#39;&gt;</th ROWSPAN='2'>\n"
                   "<td><p>0x1 Modbus 0x3</p>0x2 Modbus 0x6</td>\n"
                   "<td ROWSPAN='9' VALIGN='TOP'></td ROWSPAN='9' VALIGN='TOP'>\n"
                   "</tr>\n"
                   "<tr></tr>\n");
}

TEST(report_page, whole_pages_in_both_layouts)
{
    test::temp_dir dir;
    const std::string path = (dir.path() / "ai.html").string();
    const bool rows = report::write_report_file(path, report::layout::current, [](report::stream& out) {
        report::open_tag(out, "table .bord COLS = '3' BORDER='2'");
        report::close_tag(out, "table");
        return false;
    });
    // write_report_file returns the callback's result; the current layout writes an empty style
    // block.
    EXPECT_FALSE(rows);
    EXPECT_EQ(read_all(path), "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">\n"
                              "<style></style>\n"
                              "</head>\n"
                              "<body><table .bord COLS = '3' BORDER='2'></table>\n"
                              "</body>\n"
                              "</html>\n");

    EXPECT_EQ(report::old_style_text.size(), 372u);
    const std::string old_path = (dir.path() / "old_ai.html").string();
    EXPECT_TRUE(report::write_report_file(old_path, report::layout::older, [](report::stream&) { return true; }));
    const std::string old = read_all(old_path);
    // The older layout's style block holds exactly old_style_text, at the page's first <style>.
    EXPECT_EQ(old.find("<style>" + std::string(report::old_style_text) + "</style>\n"), old.find("<style>"));
    EXPECT_NE(old.find("<style>table.bord { border-spacing"), std::string::npos);
}

TEST(report_page, a_page_that_cannot_be_written_names_its_path_and_leaves_the_old_file)
{
    test::temp_dir dir;
    // The parent folder does not exist, so the error message must name the full path.
    const std::string missing = (dir.path() / "no_such_folder" / "ai.html").string();
    try {
        report::write_report_file(missing, report::layout::current, [](report::stream&) { return true; });
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }

    if (::geteuid() == 0)
        return; // root writes into read-only folders
    const auto locked = dir.path() / "locked";
    boost::filesystem::create_directory(locked);
    const std::string kept = (locked / "di.html").string();
    std::ofstream(kept) << "old";
    ::chmod(locked.c_str(), 0500);
    // Mode 0500 leaves the folder unwritable, so replacing di.html must throw and keep its old
    // content.
    EXPECT_THROW(report::write_report_file(kept, report::layout::current, [](report::stream&) { return true; }),
                 std::exception);
    ::chmod(locked.c_str(), 0700);
    EXPECT_EQ(read_all(kept), "old");
}

} // namespace
