// The report's workbook, read back as Excel would: the .xlsx unpacked with libzip and its
// parts parsed with Expat. The pages are written here by hand in the report's own frame (head,
// one table, tail; closing tags repeating their attributes), for both layouts.
#include "common/exception.h"
#include "export/excel_report.h"
#include "export/report_page.h"
#include "export/report_page_reader.h"
#include "platform/open_file.h"
#include "platform/private_temp.h"
#include "support/error_text.h"
#include "support/temp_dir.h"
#include "support/zip_entries.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <boost/format.hpp>

#include <expat.h>
#include <zip.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

// ---- the pages, in the report's frame ----------------------------------------------------------

const std::string old_style
    = "table.bord { border-spacing: 0px; width: max-intrinsic; }table.bord td { border-left: 1px solid "
      "threedshadow; border-bottom: 1px solid threedshadow; }table.bord tr:nth-child(2) td { border-top: 1px "
      "solid threedshadow; }table.bord td:last-child { border-right: 1px solid threedshadow; }table.bord td { "
      "min-width: 120px; text-align: center; }table.bord { border-width: 3px;}";

// The tag text may carry attributes: open_tag("th ROWSPAN='2'") gives <th ROWSPAN='2'>.
std::string open_tag(const std::string& tag)
{
    return "<" + tag + ">";
}

// The closing tag repeats the whole tag text, attributes included, and ends the line:
// close_tag("th ROWSPAN='2'") gives </th ROWSPAN='2'> and a newline, the report's own frame.
std::string close_tag(const std::string& tag)
{
    return "</" + tag + ">\n";
}

// One table cell. The text goes in raw, so callers escape it where needed.
std::string cell(const std::string& tag, const std::string& text)
{
    return open_tag(tag) + text + close_tag(tag);
}

// A table row built from ready cell strings, opened and closed by tr.
std::string row(const std::vector<std::string>& cells)
{
    std::string out = open_tag("tr");
    for (const std::string& c : cells)
        out += c;
    return out + close_tag("tr");
}

// An empty row. The workbook keeps it as a row holding no cell, so the groups stay one row apart.
const std::string separator_row = open_tag("tr") + close_tag("tr");

// Builds the page frame in a fixed order: html, a head with the charset meta line and a style,
// then a body holding a single table. The failing cases below break this frame one piece at a
// time.
std::string page(const std::string& style, const std::string& table_tag, const std::string& rows)
{
    return open_tag("html") + open_tag("head")
        + "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">\n" + open_tag("style") + style
        + close_tag("style") + close_tag("head") + open_tag("body") + open_tag(table_tag) + rows
        + close_tag("table") + close_tag("body") + close_tag("html");
}

// Four upper-case hex digits after 0x: hex4(0x4110) gives "0x4110" and hex4(0x14) gives "0x0014".
std::string hex4(unsigned value)
{
    return (boost::format("0x%04X") % value).str();
}

// A register pair: pair_text(0x14) gives "0x0014 - 0x0015".
std::string pair_text(unsigned start)
{
    return hex4(start) + " - " + hex4(start + 1);
}

// The eight bit rows of a channel, in the order every page here lists them.
const std::vector<std::string> bit_labels
    = {"Lim HH", "Lim H", "Lim LL", "Lim L", "Lim LT", "Invalid/Uninited value", "Chan active", "Lim HT"};

// The two header rows of a current-layout table: first, "Param" and "Addr" over the functions.
std::string current_header(const std::string& first, const std::vector<std::string>& functions)
{
    // The first and Param headers span both header rows, and Addr spans one column per function.
    // With two functions this gives the merges A1:A2, B1:B2 and C1:D1.
    std::vector<std::string> top = {cell("th ROWSPAN='2'", first), cell("th ROWSPAN='2'", "Param"),
                                    cell("th COLSPAN='" + std::to_string(functions.size()) + "'", "Addr")};
    std::vector<std::string> second;
    for (const std::string& f : functions)
        second.push_back(cell("th", f));
    return row(top) + row(second);
}

// One row group: the spanning first cell, then each row's label and address cells.
std::string row_group(const std::string& id, const std::vector<std::vector<std::string>>& rows)
{
    std::string out;
    // The first cell spans all the group's rows and is top-aligned. Later rows hold no first cell,
    // so their cells start in the second column. Only the id is escaped; the other texts go in as
    // given.
    const std::string span = "td ROWSPAN='" + std::to_string(rows.size()) + "' VALIGN='TOP'";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::vector<std::string> cells;
        if (i == 0)
            cells.push_back(cell(span, report::html_escape(id)));
        for (const std::string& text : rows[i])
            cells.push_back(cell("td", text));
        out += row(cells);
    }
    return out;
}

// "ai.html" for analog inputs at (group, channel) positions.
std::string ai_page(const std::vector<std::pair<unsigned, unsigned>>& channels)
{
    // Two header rows come first. Each channel then adds a group of nine rows (the value and eight
    // bits) and a separator, so the first group takes rows 3 to 11, the separator row 12 and the
    // second group rows 13 to 21.
    std::string rows = current_header("Channel", {"Func 0x02 read", "Func 0x04 read"});
    for (const auto& [g, c] : channels) {
        // The value pair starts at 2*(8g+c): g=1, c=2 gives 20, shown as "0x0014 - 0x0015" in the
        // 0x04 column.
        std::vector<std::vector<std::string>> group = {{"Current value", "", pair_text(2 * (8 * g + c))}};
        // Bits sit at 0x4000+256g+8c+bit: g=1, c=2, bit 0 gives 0x4110 in the 0x02 column.
        for (unsigned bit = 0; bit < 8; ++bit)
            group.push_back({bit_labels[bit], hex4(0x4000 + 256 * g + 8 * c + bit), ""});
        rows += row_group("ai" + std::to_string(g + 1) + "." + std::to_string(c + 1), group) + separator_row;
    }
    return page("", "table .bord COLS = '4' BORDER='2'", rows);
}

// "di.html": three headers over both header rows, the second row empty.
std::string di_page(unsigned g, unsigned c)
{
    // The three headers each span both header rows and the second header row is empty, which gives
    // the merges A1:A2, B1:B2 and C1:C2.
    std::string rows = row({cell("th ROWSPAN='2'", "Channel"), cell("th ROWSPAN='2'", "Param"),
                            cell("th ROWSPAN='2'", "Addr (func 0x2 read)")})
        + separator_row;
    std::vector<std::vector<std::string>> group;
    // Each address is 256g+8c+bit: g=2, c=5 gives 0x228 for bit 0 and 0x22F for bit 7.
    for (unsigned bit = 0; bit < 8; ++bit)
        group.push_back({bit_labels[bit], hex4(256 * g + 8 * c + bit)});
    rows += row_group("di" + std::to_string(g + 1) + "." + std::to_string(c + 1), group) + separator_row;
    return page("", "table .bord COLS = '3' BORDER='2'", rows);
}

std::string ao_page()
{
    // With four functions, Addr merges over C1:F1.
    std::string rows
        = current_header("Channel", {"Func 0x02 read", "Func 0x03 read", "Func 0x04 read", "Func 0x010 write"});
    std::vector<std::vector<std::string>> group
        = {{"Current value", "", pair_text(0xD000), pair_text(0x1000), pair_text(0xD000)}};
    for (unsigned bit = 0; bit < 8; ++bit)
        group.push_back({bit_labels[bit], hex4(0xC000 + bit), "", "", ""});
    return page("", "table .bord COLS = '6' BORDER='2'", rows + row_group("ao1.1", group) + separator_row);
}

std::string do_page()
{
    std::string rows = current_header("Channel", {"Func 0x01 read", "Func 0x02 read", "Func 0x05 write"});
    // Only the first row of this group fills the 0x01 and 0x05 columns; the other rows leave them
    // empty.
    const std::vector<std::vector<std::string>> group = {{"Logic state", "0x1279", "0xA748", "0x1279"},
                                                         {"Phys state", "", "0xA749", ""},
                                                         {"Invalid/Uninited value", "", "0xA74A", ""},
                                                         {"Chan active", "", "0xA74B", ""}};
    return page("", "table .bord COLS = '5' BORDER='2'", rows + row_group("do40.10", group) + separator_row);
}

std::string regs_page()
{
    std::string rows = current_header("Regulator", {"Func 0x03 read", "Func 0x06 write", "Func 0x010 write"});
    std::vector<std::vector<std::string>> group = {{"Mode", "0x0200", "0x0200", ""},
                                                   {"Conf", "0x0201", "", ""},
                                                   {"Active group", "0x0202", "0x0202", ""},
                                                   {"Spec alg", "0x0203", "0x0203", ""}};
    // Thirteen pair rows after the four single rows make 17 rows, merged as A3:A19. The last pair
    // starts at 0x300+2*12 = 0x318.
    const char* pairs[] = {"Task", "Valve open", "K0", "Kp", "Ti", "Td", "Filter time", "Spec K0", "Spec Kp",
                           "Spec Ti", "D1", "D2", "Valve close"};
    unsigned offset = 0x300;
    for (const char* label : pairs) {
        group.push_back({label, pair_text(offset), "", pair_text(offset)});
        offset += 2;
    }
    return page("", "table .bord COLS = '5' BORDER='2'", rows + row_group("REG2", group) + separator_row);
}

std::string tbls_page()
{
    std::string rows = current_header("Table", {"Func 0x03 read", "Func 0x06 write", "Func 0x010 write"});
    // The spanning cell of this group is empty, yet it still merges, over A3:A5.
    rows += row_group("", {{"Tbl num (0-214), (215-255)", "0xE000", "0xE000", ""},
                           {"Cell num in tbl(0-255)", "0xE001", "0xE001", ""},
                           {"Cell num value (0xE000 - 0xE001)", "0xE002 - 0xE003", "", "0xE002 - 0xE003"}})
        + separator_row;
    std::vector<std::vector<std::string>> values;
    // There are 256 value rows, at 0xEE00+2(n-1). After the separator in row 6 they take rows 7 to
    // 262, and the last one starts at 0xEFFE.
    for (unsigned n = 1; n <= 256; ++n)
        values.push_back({"Value " + std::to_string(n), pair_text(0xEE00 + 2 * (n - 1)), "",
                          pair_text(0xEE00 + 2 * (n - 1))});
    // The last group has no separator row after it.
    rows += row_group("Tbl num E000", values);
    return page("", "table .bord COLS = '5' BORDER='2'", rows);
}

// Holds every character that html_escape escapes, so the round trip to the cell text can be
// checked.
const std::string awkward_description = "a <&\"'> b";

// An older-layout page: one header row of plain "th", one plain row per channel.
std::string old_page(const std::string& name)
{
    // Eight plain th cells and no spans, so this layout gives no merged range.
    const std::string header = row({cell("th", "Name"), cell("th", "Modbus 0x2"), cell("th", "Modbus 0x3"),
                                    cell("th", "Id"), cell("th", "Descr"), cell("th", "Del_on"),
                                    cell("th", "Arch"), cell("th", "LL")});
    // The first row's texts look like an address range, a number, a date and a flag. The second
    // row's look like a paragraph pair, a comma decimal, exponent notation, a boolean and a
    // formula. All must reach the sheet as the same strings, except that the paragraph pair
    // becomes two lines.
    const std::string body
        = row({cell("td", name), cell("td", "0x4000 - 0x4007"), cell("td", "-"), cell("td", "T_1"),
               cell("td", report::html_escape(awkward_description)), cell("td", "12"), cell("td", "2026-01-02"),
               cell("td", "- Edit")})
        + row({cell("td", name + "b"), cell("td", "<p>0x0010 Modbus 0x3</p>0x0020 Modbus 0x6"), cell("td", "1,5"),
               cell("td", "-"), cell("td", ""), cell("td", "1e3"), cell("td", "TRUE"), cell("td", "=1+1")});
    // The older layout carries old_style and a table tag without COLS or BORDER.
    return page(old_style, "table .bord", header + body);
}

void write_file(const fs::path& p, const std::string& bytes)
{
    // Binary mode keeps the bytes exact, line ends included.
    std::ofstream(p.string(), std::ios::binary) << bytes;
}

std::string read_file(const fs::path& p)
{
    std::ifstream in(p.string(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::set<std::string> folder_listing(const fs::path& dir)
{
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// ---- reading the workbook back -----------------------------------------------------------------

struct xml_node {
    // A minimal element tree: the name, the attributes, the child elements in order, and all
    // character data directly inside the element.
    std::string name;
    std::map<std::string, std::string> attributes;
    std::vector<std::unique_ptr<xml_node>> children;
    std::string text;

    // Returns the first child of that name, or null when there is none.
    const xml_node* child(const std::string& n) const
    {
        for (const auto& c : children)
            if (c->name == n)
                return c.get();
        return nullptr;
    }
    std::vector<const xml_node*> all(const std::string& n) const
    {
        std::vector<const xml_node*> out;
        for (const auto& c : children)
            if (c->name == n)
                out.push_back(c.get());
        return out;
    }
    // An absent attribute reads as "", the same as an empty one.
    std::string attribute(const std::string& n) const
    {
        const auto it = attributes.find(n);
        return it == attributes.end() ? std::string() : it->second;
    }
};

struct xml_builder {
    // The root owns the whole tree. stack holds the currently open elements, deepest last, as raw
    // pointers into it.
    std::unique_ptr<xml_node> root;
    std::vector<xml_node*> stack;
};

std::unique_ptr<xml_node> parse_xml(const std::string& text)
{
    xml_builder b;
    // The parser is told that the input is UTF-8.
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &b);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            auto& b = *static_cast<xml_builder*>(data);
            auto node = std::make_unique<xml_node>();
            node->name = name;
            // Expat passes the attributes as a null-terminated array of name and value pairs.
            for (int i = 0; attributes[i]; i += 2)
                node->attributes[attributes[i]] = attributes[i + 1];
            // The raw pointer is taken before the node moves into the tree. The node itself stays
            // where it is, so the stack entry remains valid.
            xml_node* raw = node.get();
            // The first element becomes the root; each later one becomes a child of the innermost
            // open element.
            if (b.stack.empty())
                b.root = std::move(node);
            else
                b.stack.back()->children.push_back(std::move(node));
            b.stack.push_back(raw);
        },
        [](void* data, const XML_Char*) { static_cast<xml_builder*>(data)->stack.pop_back(); });
    // Character data can arrive in pieces, so it is appended. Text between child elements also
    // joins the parent's text.
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int len) {
        auto& b = *static_cast<xml_builder*>(data);
        if (!b.stack.empty())
            b.stack.back()->text.append(s, static_cast<std::size_t>(len));
    });
    // The whole text is parsed in one final call.
    const bool ok = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    // Malformed XML gives null, which part() and its callers treat like an absent entry.
    if (!ok)
        return nullptr;
    return std::move(b.root);
}

struct sheet_cell {
    std::string type; // "s" for a shared string
    std::string text;
    // Index into the cellXfs list; 0 when the cell has no s attribute.
    std::size_t style = 0;
};

struct cell_style {
    bool bold = false;
    bool bordered = false; // thin on all four sides
    std::string horizontal;
    std::string vertical;
    bool wrap = false;
};

struct sheet_data {
    std::map<std::string, sheet_cell> cells; // by reference ("A1")
    std::vector<std::string> merged;
    bool gridlines = true;
    std::map<unsigned, double> widths; // by column number counted from 1
};

// Takes the zip's entries as a map from name to content and reads the shared strings and styles
// once. It parses a worksheet anew on every sheet() call.
class workbook_reader {
public:
    explicit workbook_reader(const fs::path& file)
        : entries_(test::zip_entries(file))
    {
        // Takes each si's direct t text in order, so a shared index maps to its string. An si
        // without a direct t gives "".
        if (const auto sst = part("xl/sharedStrings.xml"))
            for (const xml_node* si : sst->all("si"))
                strings_.push_back(si->child("t") ? si->child("t")->text : std::string());
        styles_ = part("xl/styles.xml");
    }

    // A workbook counts as valid when the zip had entries and xl/workbook.xml parses.
    bool valid() const { return !entries_.empty() && part("xl/workbook.xml") != nullptr; }

    std::vector<std::string> sheet_names() const
    {
        // Sheet names come in the order that workbook.xml lists them.
        std::vector<std::string> names;
        const auto book = part("xl/workbook.xml");
        if (book && book->child("sheets"))
            for (const xml_node* s : book->child("sheets")->all("sheet"))
                names.push_back(s->attribute("name"));
        return names;
    }

    // number counts from 1, matching sheetN.xml. A missing or malformed sheet gives an empty
    // sheet_data whose gridlines stay true.
    sheet_data sheet(int number) const
    {
        sheet_data out;
        const auto ws = part("xl/worksheets/sheet" + std::to_string(number) + ".xml");
        if (!ws)
            return out;
        // Gridlines count as shown unless showGridLines is "0".
        if (const xml_node* views = ws->child("sheetViews"))
            if (const xml_node* view = views->child("sheetView"))
                out.gridlines = view->attribute("showGridLines") != "0";
        if (const xml_node* data = ws->child("sheetData"))
            for (const xml_node* r : data->all("row"))
                for (const xml_node* c : r->all("c")) {
                    sheet_cell sc;
                    sc.type = c->attribute("t");
                    sc.style = c->attribute("s").empty() ? 0 : std::stoul(c->attribute("s"));
                    const std::string v = c->child("v") ? c->child("v")->text : std::string();
                    // A shared-string cell is looked up with at(), so a bad index throws. Any
                    // other cell keeps its v text as written.
                    sc.text = sc.type == "s" && !v.empty() ? strings_.at(std::stoul(v)) : v;
                    // Cells are keyed by their r reference; if a reference repeats, the last cell
                    // wins.
                    out.cells[c->attribute("r")] = sc;
                }
        // A col entry covers columns min to max, so every column in that range gets its width.
        if (const xml_node* cols = ws->child("cols"))
            for (const xml_node* c : cols->all("col"))
                for (unsigned n = std::stoul(c->attribute("min")); n <= std::stoul(c->attribute("max")); ++n)
                    out.widths[n] = std::stod(c->attribute("width"));
        if (const xml_node* merges = ws->child("mergeCells"))
            for (const xml_node* m : merges->all("mergeCell"))
                out.merged.push_back(m->attribute("ref"));
        return out;
    }

    // An index outside cellXfs, or a workbook without styles, gives the default all-false style.
    cell_style style(std::size_t index) const
    {
        cell_style s;
        const xml_node* xfs = styles_ ? styles_->child("cellXfs") : nullptr;
        if (!xfs || index >= xfs->all("xf").size())
            return s;
        const xml_node* xf = xfs->all("xf")[index];
        const auto fonts = styles_->child("fonts")->all("font");
        // The cell is bold when the xf's font has a b child.
        s.bold = fonts.at(std::stoul(xf->attribute("fontId")))->child("b") != nullptr;
        const xml_node* border = styles_->child("borders")->all("border").at(std::stoul(xf->attribute("borderId")));
        // A cell counts as bordered only when all four sides are present and thin.
        s.bordered = true;
        for (const char* side : {"left", "right", "top", "bottom"})
            s.bordered = s.bordered && border->child(side) && border->child(side)->attribute("style") == "thin";
        if (const xml_node* a = xf->child("alignment")) {
            s.horizontal = a->attribute("horizontal");
            s.vertical = a->attribute("vertical");
            s.wrap = a->attribute("wrapText") == "1";
        }
        return s;
    }

private:
    // Parses the entry anew on each call and returns null when the zip lacks it or it is
    // malformed.
    std::shared_ptr<xml_node> part(const std::string& name) const
    {
        const auto it = entries_.find(name);
        if (it == entries_.end())
            return nullptr;
        return std::shared_ptr<xml_node>(parse_xml(it->second));
    }

    std::map<std::string, std::string> entries_;
    std::vector<std::string> strings_;
    std::shared_ptr<xml_node> styles_;
};

// ---- fixture -----------------------------------------------------------------------------------

class excel_report : public ::testing::Test {
protected:
    // Replaces the file opener with one that records each path and reports success, so no workbook
    // really opens. TearDown puts the previous opener back.
    void SetUp() override
    {
        previous_ = platform::install_file_opener([this](const std::string& p) {
            opened_.push_back(p);
            return true;
        });
    }
    void TearDown() override { platform::install_file_opener(previous_); }

    // Writes the page into the test's temp folder and returns it with its sheet name and an empty
    // third field.
    report_page add_page(const std::string& file, const std::string& sheet, const std::string& html)
    {
        const fs::path p = dir_.path() / file;
        write_file(p, html);
        return {p.string(), sheet, ""};
    }

    // Six current-layout pages, each on its own sheet, in the order the workbook must keep.
    std::vector<report_page> current_pages()
    {
        return {add_page("ai.html", "AI", ai_page({{0, 0}, {1, 2}})), add_page("di.html", "DI", di_page(2, 5)),
                add_page("ao.html", "AO", ao_page()), add_page("do.html", "DO", do_page()),
                add_page("regs.html", "REG", regs_page()), add_page("tbls.html", "TBLS", tbls_page())};
    }

    // Workbook files the workbook's writing left in the private folder.
    static std::size_t scratch_files()
    {
        std::size_t n = 0;
        // Counts entries whose name starts with zcfg7-workbook-. rfind from 0 matches only at the
        // start, and the bool adds as 0 or 1.
        for (const fs::directory_entry& e : fs::directory_iterator(platform::private_temp_dir()))
            n += e.path().filename().string().rfind("zcfg7-workbook-", 0) == 0;
        return n;
    }

    test::temp_dir dir_;
    std::vector<std::string> opened_;
    platform::file_opener previous_;
};

// The tests expect the text "excel" from every failed workbook.
std::string excel_error(const std::function<void()>& f)
{
    return test::error_text<exception>(f);
}

} // namespace

TEST_F(excel_report, current_layout_gives_one_sheet_per_page_in_list_order)
{
    const fs::path book = dir_.path() / "report.xlsx";
    // With true as the last argument no workbook opens, as the opener test shows.
    generate_xls(book.string(), current_pages(), true);

    const workbook_reader r(book);
    ASSERT_TRUE(r.valid());
    EXPECT_EQ((std::vector<std::string>{"AI", "DI", "AO", "DO", "REG", "TBLS"}), r.sheet_names());
    // Writing the workbook leaves no scratch file behind in the private folder.
    EXPECT_EQ(0u, scratch_files());
    for (int n = 1; n <= 6; ++n)
        EXPECT_TRUE(r.sheet(n).gridlines) << n;
}

// Spans become merged ranges where the page's rows put them; the separator rows stay empty
// rows between the groups.
TEST_F(excel_report, spans_are_merged_where_the_table_places_them)
{
    const fs::path book = dir_.path() / "report.xlsx";
    generate_xls(book.string(), current_pages(), true);
    const workbook_reader r(book);

    const sheet_data ai = r.sheet(1);
    // The ai page gives two header rows, ai1.1 in rows 3 to 11, a separator in row 12 and ai2.3 in
    // rows 13 to 21.
    EXPECT_EQ((std::vector<std::string>{"A1:A2", "B1:B2", "C1:D1", "A3:A11", "A13:A21"}), ai.merged);
    const std::map<std::string, std::string> ai_texts = {
        {"A1", "Channel"}, {"B1", "Param"}, {"C1", "Addr"}, {"C2", "Func 0x02 read"}, {"D2", "Func 0x04 read"},
        {"A3", "ai1.1"}, {"B3", "Current value"}, {"D3", "0x0000 - 0x0001"}, {"B4", "Lim HH"}, {"C4", "0x4000"},
        {"B11", "Lim HT"}, {"C11", "0x4007"}, {"A13", "ai2.3"}, {"D13", "0x0014 - 0x0015"}, {"C14", "0x4110"}};
    // A missing cell shows as "(none)" in the failure message instead of throwing.
    for (const auto& [ref, text] : ai_texts)
        EXPECT_EQ(text, ai.cells.count(ref) ? ai.cells.at(ref).text : "(none)") << ref;
    EXPECT_EQ(0u, ai.cells.count("A12")) << "the separator row holds no cell";
    EXPECT_EQ(0u, ai.cells.count("A22"));

    // The empty second header row is covered by the three spanning headers.
    const sheet_data di = r.sheet(2);
    // The di page's second header row is empty, so C1:C2 merges and the group starts at row 3 with
    // address 0x228.
    EXPECT_EQ((std::vector<std::string>{"A1:A2", "B1:B2", "C1:C2", "A3:A10"}), di.merged);
    EXPECT_EQ("0x0228", di.cells.at("C3").text);
    EXPECT_EQ("0x022F", di.cells.at("C10").text);

    const sheet_data ao = r.sheet(3);
    EXPECT_EQ((std::vector<std::string>{"A1:A2", "B1:B2", "C1:F1", "A3:A11"}), ao.merged);
    EXPECT_EQ("0xD000 - 0xD001", ao.cells.at("D3").text);
    EXPECT_EQ("0x1000 - 0x1001", ao.cells.at("E3").text);
    EXPECT_EQ("Func 0x010 write", ao.cells.at("F2").text);

    const sheet_data regs = r.sheet(5);
    // Only the last merge is checked: the 17 rows of the REG2 group.
    EXPECT_EQ("A3:A19", regs.merged.back());
    EXPECT_EQ("0x0318 - 0x0319", regs.cells.at("C19").text);

    // The selector group's spanning cell is empty yet merged; the value group spans 256 rows.
    const sheet_data tbls = r.sheet(6);
    // The selector group takes rows 3 to 5 and the separator row 6, then the 256 values start at
    // row 7.
    EXPECT_EQ((std::vector<std::string>{"A1:A2", "B1:B2", "C1:E1", "A3:A5", "A7:A262"}), tbls.merged);
    EXPECT_EQ("Tbl num E000", tbls.cells.at("A7").text);
    EXPECT_EQ("Value 1", tbls.cells.at("B7").text);
    EXPECT_EQ("0xEE00 - 0xEE01", tbls.cells.at("C7").text);
    EXPECT_EQ("Value 256", tbls.cells.at("B262").text);
    EXPECT_EQ("0xEFFE - 0xEFFF", tbls.cells.at("E262").text);
}

TEST_F(excel_report, header_cells_are_bold_centred_and_bordered_body_cells_bordered)
{
    const fs::path book = dir_.path() / "report.xlsx";
    generate_xls(book.string(), current_pages(), true);
    const workbook_reader r(book);
    const sheet_data ai = r.sheet(1);

    // A th cell comes out bold, centred and with thin borders on all sides.
    for (const char* ref : {"A1", "C1", "C2", "D2"}) {
        const cell_style s = r.style(ai.cells.at(ref).style);
        EXPECT_TRUE(s.bold) << ref;
        EXPECT_TRUE(s.bordered) << ref;
        EXPECT_EQ("center", s.horizontal) << ref;
    }
    // A merged range carries its format over every cell, so the borders close around it.
    EXPECT_TRUE(r.style(ai.cells.at("D1").style).bordered);
    // A2 lies inside the A1:A2 merge, yet it carries the header's bold format.
    EXPECT_TRUE(r.style(ai.cells.at("A2").style).bold);

    // The spanning group cell comes from VALIGN='TOP': it is bordered, not bold, and top-aligned.
    const cell_style group = r.style(ai.cells.at("A3").style);
    EXPECT_FALSE(group.bold);
    EXPECT_TRUE(group.bordered);
    EXPECT_EQ("top", group.vertical);
    EXPECT_TRUE(r.style(ai.cells.at("A11").style).bordered);

    // Plain td cells have borders but no bold and no alignment.
    for (const char* ref : {"B3", "C3", "D4"}) {
        const cell_style s = r.style(ai.cells.at(ref).style);
        EXPECT_FALSE(s.bold) << ref;
        EXPECT_TRUE(s.bordered) << ref;
        EXPECT_NE("top", s.vertical) << ref;
        EXPECT_EQ("", s.horizontal) << ref;
    }
}

// Numbers, dates, formulas and booleans stay the texts the page holds; escaped characters and
// the paragraphs of an address pair come back as the writer's texts.
TEST_F(excel_report, older_layout_cells_are_texts_as_written)
{
    std::vector<report_page> pages;
    // Five older-layout pages, one per kind; their first name cells read ai1.1, di1.1 and so on.
    const std::pair<const char*, const char*> kinds[]
        = {{"ai", "AI"}, {"di", "DI"}, {"ao", "AO"}, {"do", "DO"}, {"regs", "REG"}};
    for (const auto& [kind, sheet] : kinds)
        pages.push_back(add_page("old_" + std::string(kind) + ".html", sheet, old_page(std::string(kind) + "1.1")));
    ASSERT_EQ(372u, old_style.size());
    const fs::path book = dir_.path() / "old_report.xlsx";
    generate_xls(book.string(), pages, true);

    const workbook_reader r(book);
    ASSERT_TRUE(r.valid());
    EXPECT_EQ((std::vector<std::string>{"AI", "DI", "AO", "DO", "REG"}), r.sheet_names());

    const sheet_data di = r.sheet(2);
    // The older layout has no spans, so nothing merges.
    EXPECT_TRUE(di.merged.empty());
    EXPECT_TRUE(di.gridlines);
    const std::map<std::string, std::string> texts
        = {{"A1", "Name"}, {"H1", "LL"}, {"A2", "di1.1"}, {"E2", awkward_description}, {"F2", "12"},
           {"G2", "2026-01-02"}, {"H2", "- Edit"}, {"B3", "0x0010 Modbus 0x3\n0x0020 Modbus 0x6"},
           {"C3", "1,5"}, {"F3", "1e3"}, {"G3", "TRUE"}, {"H3", "=1+1"}};
    for (const auto& [ref, text] : texts) {
        ASSERT_EQ(1u, di.cells.count(ref)) << ref;
        // Every cell, even "12", "TRUE" and "=1+1", is a shared string, so each one stays text.
        EXPECT_EQ("s", di.cells.at(ref).type) << ref;
        EXPECT_EQ(text, di.cells.at(ref).text) << ref;
    }
    // The two-line cell wraps.
    EXPECT_TRUE(r.style(di.cells.at("B3").style).wrap);
    // Columns fit their widest line; a short one keeps the default width.
    EXPECT_GT(di.widths.at(2), di.widths.at(8));
    // Column B's widest line, "0x0010 Modbus 0x3", has 17 characters, so its width lands between
    // 17 and 25. Column H holds only short texts.
    EXPECT_GE(di.widths.at(2), 17.0);
    EXPECT_LT(di.widths.at(2), 25.0);
    EXPECT_TRUE(r.style(di.cells.at("H1").style).bold);
    // An empty cell is a blank that keeps its borders.
    ASSERT_EQ(1u, di.cells.count("E3"));
    EXPECT_TRUE(r.style(di.cells.at("E3").style).bordered);
    EXPECT_EQ("", di.cells.at("E3").text);
}

TEST_F(excel_report, an_empty_list_gives_one_empty_sheet)
{
    const fs::path book = dir_.path() / "report.xlsx";
    // An empty page list still gives a valid workbook with one empty sheet.
    generate_xls(book.string(), {}, true);
    const workbook_reader r(book);
    ASSERT_TRUE(r.valid());
    EXPECT_EQ(1u, r.sheet_names().size());
    EXPECT_TRUE(r.sheet(1).cells.empty());
}

TEST_F(excel_report, a_workbook_replaces_the_file_of_its_name_and_paths_are_utf8)
{
    // The folder name lies outside ASCII, and the path reaches generate_xls as a UTF-8 string.
    const fs::path folder = dir_.path() / "отчёт";
    fs::create_directory(folder);
    const fs::path book = folder / "report.xlsx";
    write_file(book, "an older report");
    generate_xls(book.string(), {add_page("ai.html", "Аналог", ai_page({{0, 0}}))}, true);
    const workbook_reader r(book);
    ASSERT_TRUE(r.valid());
    EXPECT_EQ((std::vector<std::string>{"Аналог"}), r.sheet_names());
    // The old file is replaced in place, and no temporary file stays beside it.
    EXPECT_EQ((std::set<std::string>{"report.xlsx"}), folder_listing(folder));
}

TEST_F(excel_report, the_workbook_opens_for_the_user_only_without_quit)
{
    const fs::path book = dir_.path() / "report.xlsx";
    // With false, the workbook's path goes to the file opener once; with true, the opener is not
    // called.
    generate_xls(book.string(), {add_page("di.html", "DI", di_page(0, 0))}, false);
    EXPECT_EQ((std::vector<std::string>{book.string()}), opened_);

    opened_.clear();
    generate_xls((dir_.path() / "old_report.xlsx").string(), {add_page("di.html", "DI", di_page(0, 0))}, true);
    EXPECT_TRUE(opened_.empty());

    // A failed workbook opens nothing.
    EXPECT_EQ("excel", excel_error([&] { generate_xls(book.string(), {{"/nonexistent/ai.html", "AI", ""}}, false); }));
    // A page that cannot be read fails with "excel" and leaves the opener uncalled.
    EXPECT_TRUE(opened_.empty());
}

// A name the format refuses fails before anything is written: no file where none was, the
// old one untouched where one was.
TEST_F(excel_report, a_refused_sheet_name_throws_and_leaves_no_file)
{
    const report_page good = add_page("ai.html", "AI", ai_page({{0, 0}}));
    const std::vector<std::string> refused = {"",
                                              "a/b",
                                              "a\\b",
                                              "[AI]",
                                              "what?",
                                              "a*b",
                                              "a:b",
                                              "'AI'",
                                              "History",
                                              "history",
                                              "ai",
                                              "a sheet name longer than 31 chars",
                                              std::string("\xff\xfe", 2)};
    const fs::path fresh = dir_.path() / "fresh.xlsx";
    const fs::path kept = dir_.path() / "kept.xlsx";
    write_file(kept, "an older report");
    const std::set<std::string> before = folder_listing(dir_.path());
    for (const std::string& name : refused) {
        report_page bad = good;
        bad.sheet = name;
        // The bad page comes second, yet refusal happens before anything is written: fresh.xlsx
        // never appears.
        EXPECT_EQ("excel", excel_error([&] { generate_xls(fresh.string(), {good, bad}, false); })) << name;
        EXPECT_EQ("excel", excel_error([&] { generate_xls(kept.string(), {good, bad}, false); })) << name;
        // The folder listing must not change, so no scratch or partial file may stay.
        EXPECT_EQ(before, folder_listing(dir_.path())) << name;
        EXPECT_EQ("an older report", read_file(kept)) << name;
    }
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(0u, scratch_files());
    // Names at the format's limits pass.
    generate_xls(fresh.string(), {add_page("x.html", std::string(31, 'x'), ai_page({})), good}, true);
    // The 31-character name and an ai page without channels, holding headers only, give a
    // two-sheet workbook.
    EXPECT_EQ(2u, workbook_reader(fresh).sheet_names().size());
}

// Anything but the report's own HTML fails the whole workbook, whichever page it is.
TEST_F(excel_report, a_page_that_is_not_the_reports_html_fails_with_excel)
{
    // Rows the reader accepts, reused by most of the cases below.
    const std::string good_rows = row({cell("th", "Name")}) + row({cell("td", "ai1.1")});
    const std::string head_and_table = page("", "table .bord", good_rows);
    const std::string tail = "</body>\n</html>\n";
    // Each case breaks the report's frame in one way; "span too wide", for example, shows that a
    // COLSPAN of 1001 is refused.
    const std::vector<std::pair<const char*, std::string>> pages = {
        {"empty file", ""},
        {"plain text", "AI DI AO"},
        {"no meta line", "<html><head><style></style>\n</head>\n<body><table .bord>" + good_rows + "</table>\n" + tail},
        {"doctype first", "<!DOCTYPE html>\n" + head_and_table},
        {"two tables", page("", "table .bord", good_rows + close_tag("table") + open_tag("table .bord") + good_rows)},
        {"text between rows", page("", "table .bord", good_rows + "stray" + good_rows)},
        {"a tag inside a cell", page("", "table .bord", row({cell("td", "a<br>b")}))},
        {"a bare ampersand", page("", "table .bord", row({cell("td", "a & b")}))},
        {"an unknown entity", page("", "table .bord", row({cell("td", "a&nbsp;b")}))},
        {"a reference to NUL", page("", "table .bord", row({cell("td", "a&#0;b")}))},
        {"unknown cell attribute", page("", "table .bord", row({cell("td class='x'", "a")}))},
        {"lower-case valign", page("", "table .bord", row({cell("td ROWSPAN='2' VALIGN='top'", "a")}))},
        {"zero span", page("", "table .bord", row({cell("td ROWSPAN='0'", "a")}))},
        {"span too wide", page("", "table .bord", row({cell("td COLSPAN='1001'", "a")}))},
        {"closing another span",
         page("", "table .bord", row({open_tag("td ROWSPAN='3'") + "a" + close_tag("td ROWSPAN='4'")}))},
        {"unclosed cell", page("", "table .bord", row({open_tag("td") + "a"}))},
        {"unclosed paragraph", page("", "table .bord", row({cell("td", "<p>a")}))},
        {"overlapping cells",
         page("", "table .bord",
              row({cell("td", "a"), cell("td ROWSPAN='2'", "b")}) + row({cell("td COLSPAN='2'", "c")}))},
        {"not UTF-8", page("", "table .bord", row({cell("td", "caf\xe9")}))},
        {"a control character", page("", "table .bord", row({cell("td", "a\x01")}))},
        {"text after the page", head_and_table + "<p>more</p>\n"},
        {"cut short", head_and_table.substr(0, head_and_table.size() / 2)},
    };
    const fs::path book = dir_.path() / "report.xlsx";
    write_file(book, "an older report");
    const report_page good = add_page("ai.html", "AI", ai_page({{0, 0}}));
    for (const auto& [what, html] : pages) {
        // The bad page follows a good one on its own sheet, so its failure must fail the whole
        // workbook.
        const report_page bad = add_page("bad.html", "DI", html);
        EXPECT_EQ("excel", excel_error([&] { generate_xls(book.string(), {good, bad}, false); })) << what;
        // The older file under the workbook's name must stay untouched.
        EXPECT_EQ("an older report", read_file(book)) << what;
    }
    // A page that cannot be read fails alike.
    EXPECT_EQ("excel", excel_error([&] {
                  // The page path names a file that is not there.
                  generate_xls(book.string(), {good, {(dir_.path() / "missing.html").string(), "DI", ""}}, false);
              }));
    EXPECT_EQ("an older report", read_file(book));
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(0u, scratch_files());
}

TEST_F(excel_report, a_workbook_that_cannot_be_written_fails_with_excel)
{
    const report_page good = add_page("ai.html", "AI", ai_page({{0, 0}}));
    // The first target lies in a folder that does not exist; the second target is itself a folder.
    EXPECT_EQ("excel", excel_error([&] {
                  generate_xls((dir_.path() / "no such folder" / "report.xlsx").string(), {good}, false);
              }));
    EXPECT_EQ("excel", excel_error([&] { generate_xls(dir_.path().string(), {good}, false); }));
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(0u, scratch_files());
}

// The reader lays cells out as a browser would: cells skip the columns a span from above
// holds, and a span reaching past the last row stops there. Closing tags may repeat their
// opening tag's attributes or be plain.
TEST(report_page_reader, places_cells_past_spans_from_above)
{
    // In row 0, a spans rows 0 to 1, b spans columns 1 to 2 and c takes column 3. In row 1, d is
    // pushed past a to column 1 and closes with a plain </td>. In row 2, g asks for five rows.
    const std::string rows = row({cell("th ROWSPAN='2'", "a"), cell("th COLSPAN='2'", "b"), cell("th", "c")})
        + row({open_tag("td") + "d" + "</td>", cell("td", "e"), cell("td", "f")})
        + row({cell("td ROWSPAN='5' VALIGN='TOP'", "g"), cell("td", "h")});
    const report_table t = read_report_page(page(old_style, "table .bord COLS = '4' BORDER='2'", rows));
    // There are three rows because g's span stops at the last row, which gives it a last_row of 2.
    EXPECT_EQ(3u, t.rows);
    EXPECT_EQ(4u, t.columns);
    struct expected {
        const char* text;
        std::uint32_t row, column, last_row, last_column;
        bool header, top;
    };
    const std::vector<expected> cells = {{"a", 0, 0, 1, 0, true, false}, {"b", 0, 1, 0, 2, true, false},
                                         {"c", 0, 3, 0, 3, true, false}, {"d", 1, 1, 1, 1, false, false},
                                         {"e", 1, 2, 1, 2, false, false}, {"f", 1, 3, 1, 3, false, false},
                                         {"g", 2, 0, 2, 0, false, true},  {"h", 2, 1, 2, 1, false, false}};
    ASSERT_EQ(cells.size(), t.cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const report_cell& c = t.cells[i];
        EXPECT_EQ(cells[i].text, c.text);
        EXPECT_EQ(cells[i].row, c.row) << c.text;
        EXPECT_EQ(cells[i].column, c.column) << c.text;
        EXPECT_EQ(cells[i].last_row, c.last_row) << c.text;
        EXPECT_EQ(cells[i].last_column, c.last_column) << c.text;
        EXPECT_EQ(cells[i].header, c.header) << c.text;
        EXPECT_EQ(cells[i].top, c.top) << c.text;
    }
}

TEST(report_page_reader, unescapes_every_reference_the_writer_may_use)
{
    // Mixes named, decimal and hex references with raw quotes and a raw >, which the reader takes
    // as text.
    const report_table t = read_report_page(
        page("", "table .bord", row({cell("td", "&amp;&lt;&gt;&quot;&apos;&#39;&#x27;&#1071;&#x1F600; \"'>")})));
    ASSERT_EQ(1u, t.cells.size());
    // &#39; and &#x27; both give an apostrophe, and the decimal and hex code points come out as
    // UTF-8.
    EXPECT_EQ("&<>\"'''Я\xF0\x9F\x98\x80 \"'>", t.cells[0].text);
}
