// The older layout of the Modbus address-map report, read back through libxml2's HTML parser
// (xmllint), so that what is checked is what a browser or the workbook sees: rows, cells and
// their texts, escaping included.
#include "export/old_report.h"

#include "export/old_channel_tables.h"
#include "export/old_regs_table.h"
#include "export/report_page.h"

#include "common/exception.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/node.h"
#include "zelta7/devices/qxc_module.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/zelta7.h"

#include "tests/support/full_config.h"
#include "tests/support/temp_dir.h"

#include <QCoreApplication>
#include <QLocale>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// Everything in a namespace of its own: the folder's tests are compiled together, and their
// file-local helpers must not meet these.
namespace old_report_test {

using ct = channel_type_definition;

// Reads the whole file as bytes, with no newline translation, so the byte-for-byte tests compare
// exactly what the writer put on disk. A file that cannot be opened gives an empty string rather
// than an error.
std::string old_page_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// QProcess wants an application object; these tests have no main of their own.
void ensure_application()
{
    // Only one application object may exist in a process. The check lets a test of the folder that
    // already made one keep it, so the tests can run in any order.
    if (!QCoreApplication::instance()) {
        // These are static so that argc and argv outlive the application object, which keeps
        // references to them. The object itself lives until the program exits.
        static int argc = 1;
        static char name[] = "test_export";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
}

// out holds the XPath answer as printed on standard output. err holds whatever the parser
// complained about on standard error; parse_rows and the full-configuration test require it to be
// empty.
struct xmllint_result {
    std::string out;
    std::string err;
};

// xmllint's HTML parser answering one XPath expression about the page at path.
xmllint_result xpath(const std::string& path, const std::string& expression)
{
    ensure_application();
    QProcess p;
    // xmllint is looked up through PATH. --html makes it use the tolerant HTML parser rather than
    // the XML one, so the page is read the way a browser would read it.
    p.start("xmllint", QStringList {"--html", "--xpath", QString::fromStdString(expression),
                                    QString::fromStdString(path)});
    // A timeout is recorded as a failure, but the function goes on and returns whatever output was
    // read. The caller's own checks on that output then fail as well.
    EXPECT_TRUE(p.waitForFinished(30000)) << expression;
    return {p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}

int count_of(const std::string& path, const std::string& expression)
{
    // Wraps the expression in XPath count(), whose answer is a bare number. std::stoi throws
    // std::invalid_argument when no number was printed, for instance when xmllint could not be
    // started.
    return std::stoi(xpath(path, "count(" + expression + ")").out);
}

std::string unescape(const std::string& text)
{
    // Decodes the text the parser serialised: the five named entities and decimal character
    // references. For example "a &lt; b &#39;c&#39;" becomes "a < b 'c'". Any other entity, and
    // every hexadecimal form, is left as it stands.
    static const std::regex entity("&(lt|gt|amp|quot|apos|#([0-9]+));");
    std::string out;
    auto begin = std::sregex_iterator(text.begin(), text.end(), entity);
    // last is the index just past the previous match, so each loop step first copies the plain
    // text between two entities.
    std::size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        out.append(text, last, static_cast<std::size_t>(it->position()) - last);
        // Group 1 is either the entity's name or "#" followed by digits. Numeric references reach
        // the final else with their digits in group 2 and become a single byte; &#39; gives byte
        // 39, the apostrophe.
        const std::string name = (*it)[1];
        if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "amp")
            out += '&';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else
            out += static_cast<char>(std::stoi((*it)[2]));
        // Advances past the whole entity, so its text is never copied through as plain text.
        last = static_cast<std::size_t>(it->position() + it->length());
    }
    // Copies the tail after the last entity. With no entity at all, this is the whole text.
    out.append(text, last, std::string::npos);
    return out;
}

// One table row as the parser sees it: each cell's element name and text.
struct parsed_row {
    // tags and texts run in parallel. Index i of each belongs to the i-th cell in document order,
    // whose tag is "th" or "td".
    std::vector<std::string> tags;
    std::vector<std::string> texts;
};

// Every row of the page's table, from the rows as the parser serialises them: element names
// and texts come from its tree, so entities are decoded and stray markup would show as elements.
std::vector<parsed_row> parse_rows(const std::string& path)
{
    // The parser serialises the matched rows one after another. It has already built its tree, so
    // broken or foreign markup in the page would show up here as elements rather than as text.
    const xmllint_result rows = xpath(path, "//table/tr");
    EXPECT_EQ(rows.err, "") << "the parser objected to " << path;
    // The pattern is non-greedy, so each match ends at the first closing tag and one match is one
    // row. [\s\S] lets a row span newlines.
    static const std::regex row_pattern("<tr>([\\s\\S]*?)</tr>");
    // Matches a th or td with optional attributes. The cell is either self-closing, which leaves
    // group 4 empty and so gives an empty text, or holds plain text only. A cell holding an
    // element would not match and would be missing from its row, which the tests' cell counts
    // would show.
    static const std::regex cell_pattern("<(t[hd])( [^>]*)?(/>|>([^<]*)</t[hd]>)");
    std::vector<parsed_row> out;
    for (auto r = std::sregex_iterator(rows.out.begin(), rows.out.end(), row_pattern); r != std::sregex_iterator();
         ++r) {
        parsed_row row;
        const std::string inner = (*r)[1];
        for (auto c = std::sregex_iterator(inner.begin(), inner.end(), cell_pattern); c != std::sregex_iterator();
             ++c) {
            row.tags.push_back((*c)[1]);
            row.texts.push_back(unescape((*c)[4]));
        }
        out.push_back(row);
    }
    // Every tr the parser counts must also have been found by the row pattern. A row serialised
    // with attributes therefore cannot drop out unnoticed.
    EXPECT_EQ(static_cast<int>(out.size()), count_of(path, "//table/tr")) << path;
    return out;
}

// A parsed table read by its header texts.
struct parsed_table {
    // Row 0 is the header row; body rows start at 1, matching the row numbers that cell takes.
    std::vector<parsed_row> rows;

    // The page is parsed at construction, so a parsed_table is a snapshot. A later rewrite of the
    // same file does not change a table already built from it.
    explicit parsed_table(const std::string& path) : rows(parse_rows(path)) {}

    // at(0) throws std::out_of_range for a page with no rows at all.
    const std::vector<std::string>& header() const { return rows.at(0).texts; }

    // The column of the n-th header cell (from 0) with that text; -1 when there is none.
    int column(const std::string& title, int n = 0) const
    {
        // n counts the matches of title, and thanks to && it is decremented only on a match. With
        // "Arch" at columns 10 and 40, column("Arch", 1) passes column 10 (n goes from 1 to 0) and
        // returns 40.
        const std::vector<std::string>& h = header();
        for (std::size_t i = 0; i < h.size(); ++i)
            if (h[i] == title && n-- == 0)
                return static_cast<int>(i);
        return -1;
    }

    // The cell of body row `row` (from 1, the header being row 0) under that header.
    std::string cell(std::size_t row, const std::string& title, int n = 0) const
    {
        const int c = column(title, n);
        // A missing column gives a text no page cell could hold. The comparison then fails, and
        // its message names the missing header.
        if (c < 0)
            return "<no column " + title + ">";
        // at() throws std::out_of_range when the row is past the end, or when the row is shorter
        // than the header.
        return rows.at(row).texts.at(static_cast<std::size_t>(c));
    }

    // The first body row whose first cell begins with the channel's identifier.
    std::size_t row_of(const std::string& id) const
    {
        // rfind(id, 0) only tries position 0, so it is a prefix test. Row 0 is skipped because it
        // is the header.
        for (std::size_t r = 1; r < rows.size(); ++r)
            if (rows[r].texts.at(0).rfind(id, 0) == 0)
                return r;
        ADD_FAILURE() << "no row for " << id;
        // After the failure is recorded, 0 points at the header row, so later lookups read header
        // text instead of crashing.
        return 0;
    }
};

module& add_module(zelta7& root, std::uint32_t type, std::uint32_t address)
{
    // The module is created through root's module list and reached through the returned reference.
    // Its address matters to the panel tests: type 1553 at addresses 41 and 43 gives the Panel1
    // and Panel3 column groups.
    module& m = root.modules.make_module(type, false);
    m.address = address;
    return m;
}

qxc_module& add_qxc(zelta7& root, std::uint32_t type, std::uint32_t address)
{
    // dynamic_cast to a reference throws std::bad_cast when the module made for that type is not a
    // qxc_module. A wrong type number therefore fails the test at once.
    return dynamic_cast<qxc_module&>(add_module(root, type, address));
}

// A network node of root that takes the channel group of code as its own.
void add_node_for(zelta7& root, std::uint32_t group_code)
{
    // The node has one item whose two ends are the same group. Codes follow chan's numbering: 41
    // is analog input group 2, 120 and 122 are analog output groups 1 and 3, and 3 is discrete
    // input group 4.
    node n;
    n.push_back(node_item {cnumber::from_group(group_code), cnumber::from_group(group_code)});
    root.nodes.push_back(n);
}

// Each test gets a fresh configuration and a fresh temporary folder. Pages are written there under
// fixed names and overwritten by every later call.
class old_report : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default locale is saved here and restored in TearDown, so other tests of the folder
        // are not left running under the C locale.
        previous_locale_ = QLocale();
        // The expected texts use a dot as decimal point and no group separators, as in "0.25" and
        // "180.5". Setting the C locale makes any formatting done through the default QLocale
        // produce them.
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override { QLocale::setDefault(previous_locale_); }

    std::string path(const std::string& name) const { return (dir_.path() / name).string(); }

    // These accessors take a zero-based group and channel and map the group into the single code
    // space chan uses. Discrete inputs start at 0, analog inputs at 40, discrete outputs at 80 and
    // analog outputs at 120. So ai(1, 2) is code 41, channel 2, shown as AI2.3.
    discrete_input& di(std::uint32_t g, std::uint32_t c) { return dynamic_cast<discrete_input&>(chan(g, c)); }
    analog_input& ai(std::uint32_t g, std::uint32_t c) { return dynamic_cast<analog_input&>(chan(40 + g, c)); }
    discrete_output& dout(std::uint32_t g, std::uint32_t c)
    {
        return dynamic_cast<discrete_output&>(chan(80 + g, c));
    }
    analog_output& ao(std::uint32_t g, std::uint32_t c) { return dynamic_cast<analog_output&>(chan(120 + g, c)); }

    channel& chan(std::uint32_t code, std::uint32_t c)
    {
        // find_channel's result is dereferenced without a check, so the code and channel must
        // exist.
        channel& ch = *root_->chans.find_channel(cnumber(code, c));
        // Enabling is a side effect: naming a channel is enough to give it a row. A test that
        // wants the channel disabled sets enabled back to false afterwards.
        ch.enabled = true;
        return ch;
    }

    parsed_table ai_page(bool expect_rows = true)
    {
        // expect_rows is what the writer must return. The first test shows it is true when at
        // least one body row was written and false for a page with the header alone.
        EXPECT_EQ(expect_rows, report::write_old_ai_html(root_->chans.analog_inputs(), path("old_ai.html")));
        return parsed_table(path("old_ai.html"));
    }
    parsed_table di_page(bool expect_rows = true)
    {
        EXPECT_EQ(expect_rows, report::write_old_di_html(root_->chans.discrete_inputs(), path("old_di.html")));
        return parsed_table(path("old_di.html"));
    }
    parsed_table ao_page(bool expect_rows = true)
    {
        EXPECT_EQ(expect_rows, report::write_old_ao_html(root_->chans.analog_outputs(), path("old_ao.html")));
        return parsed_table(path("old_ao.html"));
    }
    parsed_table do_page(bool expect_rows = true)
    {
        EXPECT_EQ(expect_rows, report::write_old_do_html(root_->chans.discrete_outputs(), path("old_do.html")));
        return parsed_table(path("old_do.html"));
    }
    parsed_table regs_page(bool expect_rows = true)
    {
        // The regulator page is written from root_->regs rather than from the channel lists.
        EXPECT_EQ(expect_rows, report::write_old_regs_html(root_->regs, path("old_regs.html")));
        return parsed_table(path("old_regs.html"));
    }

    test::temp_dir dir_;
    // The configuration is held through a pointer so the full-configuration test can swap in
    // another one.
    std::unique_ptr<zelta7> root_ = std::make_unique<zelta7>();
    QLocale previous_locale_;
};

// These are the eleven leading columns shared by all four channel pages. Columns 1 to 5 are the
// Modbus address ranges, which the address test reads by position.
const std::vector<std::string> common_headers = {"Name",       "Modbus 0x2", "Modbus 0x3", "Modbus 0x4",
                                                 "Modbus 0x5", "Modbus 0x6, 0x10", "Id", "Descr",
                                                 "Del_on",     "Del_off",    "Arch"};

// a is taken by value, so the call appends to its own copy and returns it, leaving the caller's
// vector unchanged.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- whole pages -----------------------------------------------------------------------------

TEST_F(old_report, lists_without_enabled_objects_give_complete_pages_with_the_header_alone)
{
    // false, because an empty list reports no rows. The page is still written and still parses.
    const parsed_table ai = ai_page(false);
    ASSERT_EQ(ai.rows.size(), 1u);
    EXPECT_EQ(ai.header(),
              concat(common_headers, {"Uni", "Type", "Scale low", "Scale high", "LL", "L", "LT", "HT", "H", "HH", "m",
                                      "n", "Square", "Oversize low", "Oversize high", "Adc", "Filter", "Hyster",
                                      "Hyster value", "Calibr", "Break"}));
    // The header row consists of th cells only, one per title.
    EXPECT_EQ(ai.rows[0].tags, std::vector<std::string>(ai.header().size(), "th"));

    EXPECT_EQ(di_page(false).header(), concat(common_headers, {"Contact", "Limit", "Sensor", "Bounce"}));
    EXPECT_EQ(ao_page(false).header(),
              concat(common_headers, {"Scale low", "Scale high", "LL", "L", "LT", "HT", "H", "HH", "m", "n", "Hyster",
                                      "Hyster value", "Use phys", "Fml", "Has init value", "Init value", "Hand",
                                      "Break value"}));
    EXPECT_EQ(do_page(false).header(),
              concat(common_headers, {"Type", "Inv", "PVmin", "PVmax", "Freq", "Fml", "Use phys", "Force off",
                                      "Break type", "Clear confirm", "Break chan", "Contin break", "Break up",
                                      "Break down", "Has init", "Init value", "Hand", "Break state"}));

    // The regulators' closing rows stand also without a regulator.
    const parsed_table regs = regs_page(false);
    // With no regulator at all the page still has three rows: the header, an empty th row, and the
    // row naming the function codes.
    ASSERT_EQ(regs.rows.size(), 3u);
    EXPECT_EQ(regs.header().size(), 18u);
    EXPECT_EQ(regs.rows[1].tags, std::vector<std::string> {"th"});
    EXPECT_EQ(regs.rows[1].texts, std::vector<std::string> {""});
    EXPECT_EQ(regs.rows[2].texts, std::vector<std::string> {"Modbus 0x3, 0x6, 0x10"});
}

TEST_F(old_report, a_discrete_input_page_byte_for_byte)
{
    // Discrete input 1.1 gets a description holding all five characters that HTML escaping must
    // handle.
    discrete_input& in = di(0, 0);
    in.set_descr("Pump <&\"'>");
    in.contact = contact_type_definition::nz;
    in.bounce = 0.25f;
    ASSERT_TRUE(report::write_old_di_html(root_->chans.discrete_inputs(), path("old_di.html")));

    // This is the exact page: the meta line, the style text from report::old_style_text, then the
    // table. Every cell is followed by a newline, and the table start tag carries the text ".bord"
    // as it stands.
    std::string expected = "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">\n"
                           "<style>";
    expected += report::old_style_text;
    expected += "</style>\n</head>\n<body><table .bord><tr><th>Name</th>\n";
    for (std::size_t i = 1; i < common_headers.size(); ++i)
        expected += "<th>" + common_headers[i] + "</th>\n";
    // The one input takes eight discrete addresses, 0x0000 to 0x0007. Columns that do not apply
    // read "-", and the apostrophe in the description is written as the decimal reference &#39;.
    expected += "<th>Contact</th>\n<th>Limit</th>\n<th>Sensor</th>\n<th>Bounce</th>\n</tr>\n"
                "<tr><td>"
        + report::html_escape(in.display_name())
        + "</td>\n"
          "<td>0x0000 - 0x0007</td>\n<td>-</td>\n<td>-</td>\n<td>-</td>\n<td>-</td>\n<td>-</td>\n"
          "<td>Pump &lt;&amp;&quot;&#39;&gt;</td>\n"
          "<td>-</td>\n<td>-</td>\n<td>-</td>\n"
          "<td>Closed</td>\n<td>-</td>\n<td>Electrocontact</td>\n<td>0.25</td>\n"
          "</tr>\n"
          "</table>\n</body>\n</html>\n";
    EXPECT_EQ(old_page_text(path("old_di.html")), expected);
    // Read back through the parser, the escaped description yields the original text again.
    EXPECT_EQ(parsed_table(path("old_di.html")).cell(1, "Descr"), "Pump <&\"'>");
}

TEST_F(old_report, regulator_rows_byte_for_byte)
{
    regulator r;
    r.enabled = true;
    // Only cgroup[0] is filled in. With cgroup_idx left at its default, the Values row shows these
    // four coefficients and the active group reads 1.
    r.cgroup[0] = {1.5f, 2.0f, 30.0f, 0.25f};
    r.Tf = 7;
    root_->regs.push_back(r);
    // write_old_regs_table writes to a report::stream, which the test then reads with size, substr
    // and rfind like a string.
    report::stream out;
    EXPECT_TRUE(report::write_old_regs_table(out, root_->regs));
    // The name is taken from the copy stored in regs, which is the one the writer sees.
    const std::string name = root_->regs.at(0).display_name();
    // The Address row lists a single register for each of the first four fields and a register
    // pair for every later one. The Values row pads the name with one space per byte, so " Values"
    // lines up under " Address" in plain text.
    const std::string expected_rows =
        "<tr><td>" + report::html_escape(name) + " Address</td>\n"
        + "<td>0x0000</td>\n<td>0x0001</td>\n<td>0x0002</td>\n<td>0x0003</td>\n"
          "<td>0x0100 - 0x0101</td>\n<td>0x0102 - 0x0103</td>\n<td>0x0104 - 0x0105</td>\n"
          "<td>0x0106 - 0x0107</td>\n<td>0x0108 - 0x0109</td>\n<td>0x010A - 0x010B</td>\n"
          "<td>0x010C - 0x010D</td>\n<td>0x010E - 0x010F</td>\n<td>0x0110 - 0x0111</td>\n"
          "<td>0x0112 - 0x0113</td>\n<td>0x0114 - 0x0115</td>\n<td>0x0116 - 0x0117</td>\n"
          "<td>0x0118 - 0x0119</td>\n</tr>\n"
          "<tr><td>"
        + std::string(name.size(), ' ')
        + " Values</td>\n"
          "<td>-</td>\n<td>-</td>\n<td>1</td>\n<td>-</td>\n<td>-</td>\n<td>-</td>\n"
          "<td>1.5</td>\n<td>2</td>\n<td>30</td>\n<td>0.25</td>\n<td>7</td>\n"
          "<td>-</td>\n<td>-</td>\n<td>-</td>\n<td>-</td>\n<td>-</td>\n<td>-</td>\n</tr>\n"
          "<tr><th></th>\n</tr>\n"
          "<tr><th>Modbus 0x3, 0x6, 0x10</th>\n</tr>\n"
          "</table>\n";
    ASSERT_GT(out.size(), expected_rows.size());
    // Only the tail is compared: the two regulator rows, the two closing rows and the end of the
    // table.
    EXPECT_EQ(out.substr(out.size() - expected_rows.size()), expected_rows);
    // rfind with position 0 is a starts-with test. The table must open with the Name column
    // followed by Mode.
    EXPECT_EQ(out.rfind("<table .bord><tr><th>Name</th>\n<th>Mode</th>\n", 0), 0u);
}

TEST_F(old_report, a_page_that_cannot_be_written_is_named)
{
    // The folder does not exist, so opening the file inside it must fail.
    const std::string missing = path("no_such_folder/old_regs.html");
    try {
        // The writer must throw, and the exception's message must contain the full path.
        report::write_old_regs_html(root_->regs, missing);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
}

// ---- rows and addresses ----------------------------------------------------------------------

TEST_F(old_report, enabled_channels_of_the_first_and_last_groups_and_their_addresses)
{
    // Each page gets the first and the last possible channel of groups 1 and 40.
    di(0, 0);
    di(0, 1).enabled = false; // a disabled channel leaves no row
    di(39, 15);
    ai(1, 2);
    ai(39, 7);
    dout(3, 5);
    dout(39, 9);
    ao(0, 0);
    ao(39, 7);

    struct expected_row {
        std::string id, bits, holding, input, coil, write;
    };
    // The lambda checks the row count, and that each body row has the header's cell count. It also
    // checks that the first cell starts with the identifier, that the five address columns match
    // by position, and that body cells are td only.
    const auto check = [](const parsed_table& t, const std::vector<expected_row>& rows) {
        ASSERT_EQ(t.rows.size(), rows.size() + 1);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const expected_row& e = rows[i];
            const std::vector<std::string>& r = t.rows[i + 1].texts;
            EXPECT_EQ(r.size(), t.header().size()) << e.id;
            EXPECT_EQ(r.at(0).rfind(e.id, 0), 0u) << r.at(0);
            EXPECT_EQ(r.at(1), e.bits) << e.id;
            EXPECT_EQ(r.at(2), e.holding) << e.id;
            EXPECT_EQ(r.at(3), e.input) << e.id;
            EXPECT_EQ(r.at(4), e.coil) << e.id;
            EXPECT_EQ(r.at(5), e.write) << e.id;
            EXPECT_EQ(t.rows[i + 1].tags, std::vector<std::string>(r.size(), "td")) << e.id;
        }
    };
    // Bit addresses fit 8 per channel and 32 channel slots per group. DI40.16 is group 39, channel
    // 15, so (39*32+15)*8 = 10104 = 0x2778, and its range ends seven later at 0x277F.
    check(di_page(), {{"DI1.1", "0x0000 - 0x0007", "-", "-", "-", "-"},
                      {"DI40.16", "0x2778 - 0x277F", "-", "-", "-", "-"}});
    // Analog input bits use the same layout from 0x4000. Their input registers fit 2 per channel
    // and 8 channels per group: AI2.3 gives 2*(1*8+2) = 20 = 0x0014, and AI40.8 gives 2*(39*8+7) =
    // 638 = 0x027E.
    check(ai_page(), {{"AI2.3", "0x4110 - 0x4117", "-", "0x0014 - 0x0015", "-", "-"},
                      {"AI40.8", "0x6738 - 0x673F", "-", "0x027E - 0x027F", "-", "-"}});
    // Discrete output bits start at 0x8000, and coils from 0x1000 fit 16 per group. DO4.6 gives
    // 0x1000 + 3*16 + 5 = 0x1035.
    check(do_page(), {{"DO4.6", "0x8328 - 0x832F", "-", "-", "0x1035", "-"},
                      {"DO40.10", "0xA748 - 0xA74F", "-", "-", "0x1279", "-"}});
    // Analog output bits start at 0xC000. Holding registers from 0xD000 and input registers from
    // 0x1000 take two per channel, 8 channels per group, and the write column repeats the holding
    // range.
    check(ao_page(), {{"AO1.1", "0xC000 - 0xC007", "0xD000 - 0xD001", "0x1000 - 0x1001", "-", "0xD000 - 0xD001"},
                      {"AO40.8", "0xE738 - 0xE73F", "0xD27E - 0xD27F", "0x127E - 0x127F", "-", "0xD27E - 0xD27F"}});
}

TEST_F(old_report, identifier_description_delays_and_archive)
{
    analog_input& a = ai(0, 0);
    // The program identifier is stored by channel number in root_->prog, not on the channel
    // itself.
    root_->prog.set_prog_id(cnumber::from_channel(a), "TEMP_1");
    a.set_descr("<b>hot & \"dry\"</b>");
    a.del_on = 1.5f;
    // The expected text is "0.12346", that is five significant digits.
    a.del_off = 0.123456f;
    a.arch = true;
    ai(0, 1); // no identifier, no limit
    // This is set after the second channel was named and applies to the first only. The delays and
    // hysteresis follow an enabled limit, so the second channel's delays read "-".
    a.limits[limit_definition::H].enabled = true;

    const parsed_table t = ai_page();
    EXPECT_EQ(t.cell(1, "Id"), "TEMP_1");
    EXPECT_EQ(t.cell(1, "Descr"), "<b>hot & \"dry\"</b>");
    EXPECT_EQ(t.cell(1, "Del_on"), "1.5");
    EXPECT_EQ(t.cell(1, "Del_off"), "0.12346");
    EXPECT_EQ(t.cell(1, "Arch"), "Enab");
    EXPECT_EQ(t.cell(2, "Id"), "-");
    // An empty description gives an empty cell, not "-".
    EXPECT_EQ(t.cell(2, "Descr"), "");
    EXPECT_EQ(t.cell(2, "Del_on"), "-");
    EXPECT_EQ(t.cell(2, "Arch"), "-");
    // The markup stays text: no element of the description reaches the page.
    EXPECT_EQ(count_of(path("old_ai.html"), "//b"), 0);
}

// ---- table-wide column groups ----------------------------------------------------------------

TEST_F(old_report, network_columns_appear_when_any_enabled_channel_is_bound)
{
    // Bound first, unbound last: the whole table still gets the network columns.
    qxc_module& q310 = add_qxc(*root_, 1073, 3);
    q310.qx310.names[8] = "DI1"; // port 1, Modbus
    // Protocol type 2 is what makes the port count as Modbus in these tests.
    q310.qx310.protocol_types[1] = 2u;
    // Only this input gets network parameters. The whole table nonetheless gains the network
    // column group because of it.
    discrete_input& bound = di(0, 0);
    bound.net_par.dev_addr = 17;
    bound.net_par.par_addr = 300;
    // DI6.1 comes after the bound input in the list and stays unbound.
    di(5, 0);
    const parsed_table t = di_page();
    ASSERT_EQ(t.rows.size(), 3u);
    // These are the six network columns, placed after the kind's own columns.
    const std::vector<std::string> net = {"Dev addr", "Addr space", "Data size", "Single poll", "Reverse analog",
                                          "Par addr"};
    EXPECT_EQ(t.header(), concat(concat(common_headers, {"Contact", "Limit", "Sensor", "Bounce"}), net));
    // No row may have a cell count other than the header's, so the unbound row fills the network
    // columns too.
    EXPECT_EQ(count_of(path("old_di.html"), "//tr[count(*) != " + std::to_string(t.header().size()) + "]"), 0);

    // The bound input on a Modbus port of a qx310: remote, so no contact settings; its
    // address space and parameter address, none of the analog parameters.
    EXPECT_EQ(t.cell(1, "Contact"), "-");
    EXPECT_EQ(t.cell(1, "Sensor"), "-");
    EXPECT_EQ(t.cell(1, "Bounce"), "-");
    EXPECT_EQ(t.cell(1, "Dev addr"), "17");
    // Captions come from the definition objects themselves, so the test does not depend on their
    // wording.
    EXPECT_EQ(t.cell(1, "Addr space"), bound.net_par.data_space.caption());
    EXPECT_EQ(t.cell(1, "Data size"), "-");
    EXPECT_EQ(t.cell(1, "Single poll"), "-");
    EXPECT_EQ(t.cell(1, "Reverse analog"), "-");
    EXPECT_EQ(t.cell(1, "Par addr"), "300");
    // The unbound one: local, and nothing of a network: the 1089 assumed has no Modbus link.
    EXPECT_EQ(t.cell(2, "Contact"), "Opened");
    for (const std::string& h : net)
        EXPECT_EQ(t.cell(2, h), "-") << h;

    // Only unbound channels: no network columns.
    root_->modules.erase(root_->modules.size() - 1);
    // The header is back to the eleven shared columns plus the four of discrete inputs, with no
    // network group.
    EXPECT_EQ(di_page().header().size(), common_headers.size() + 4);
}

TEST_F(old_report, network_cells_by_module_and_kind)
{
    // AI1 on a Modbus port of a qx320, AO1 through a network node (1089 assumed, Modbus link 2),
    // DO1 on a zelbus port of a qx310.
    qxc_module& q320 = add_qxc(*root_, 1074, 3);
    q320.qx320.names[16] = "AI1";
    q320.qx320.protocol_types[1] = 2u;
    qxc_module& q310 = add_qxc(*root_, 1073, 4);
    q310.qx310.names[0] = "DO1";
    // Code 120 is analog output group 1, so AO1 is named by the node.
    add_node_for(*root_, 120);
    // links.at(1) is link 2 counted from 0. Its protocol type 2 is what the output's device
    // address 2 below refers to.
    root_->links.at(1).ptype = 2u;

    analog_input& a = ai(0, 0);
    a.net_par.dev_addr = 5;
    a.net_par.single_poll = true;
    // The data size set here is read back through its caption, as is the address space.
    a.net_par.data_size = qx_data_size_definition::int_;
    const parsed_table ta = ai_page();
    EXPECT_EQ(ta.cell(1, "Dev addr"), "5");
    EXPECT_EQ(ta.cell(1, "Addr space"), a.net_par.data_space.caption());
    EXPECT_EQ(ta.cell(1, "Data size"), a.net_par.data_size.caption());
    EXPECT_EQ(ta.cell(1, "Single poll"), "Enab");
    EXPECT_EQ(ta.cell(1, "Reverse analog"), a.net_par.reverse_analog.caption());
    // The parameter address shows as "1" even though par_addr is not set in this test.
    EXPECT_EQ(ta.cell(1, "Par addr"), "1");

    analog_output& o = ao(0, 0);
    o.net_par.dev_addr = 2; // link 2 speaks Modbus
    o.net_par.single_poll = true;
    const parsed_table to = ao_page();
    EXPECT_EQ(to.cell(1, "Dev addr"), "-"); // only link modules with ports show it
    EXPECT_EQ(to.cell(1, "Addr space"), "-"); // outputs have none
    EXPECT_EQ(to.cell(1, "Data size"), o.net_par.data_size.caption());
    EXPECT_EQ(to.cell(1, "Single poll"), "-"); // nor single polls
    EXPECT_EQ(to.cell(1, "Par addr"), "1");
    // Device address 0 names no link, so the output's parameter address is no longer shown.
    o.net_par.dev_addr = 0; // no link numbered 0: not a valid device on a 1089
    EXPECT_EQ(ao_page().cell(1, "Par addr"), "-");

    // On the zelbus port the device address is the only network cell DO1 shows.
    dout(0, 0).net_par.dev_addr = 9;
    const parsed_table td = do_page();
    EXPECT_EQ(td.cell(1, "Dev addr"), "9");
    for (const char* h : {"Addr space", "Data size", "Single poll", "Reverse analog", "Par addr"})
        EXPECT_EQ(td.cell(1, h), "-") << h; // zelbus
}

TEST_F(old_report, panel_columns_only_for_present_panels)
{
    // Panel column groups are numbered by module address minus 40, so only groups 1 and 3 appear.
    add_module(*root_, 1553, 41);
    add_module(*root_, 1553, 43);
    discrete_output& d = dout(0, 0);
    d.psettings.name_eq = false;
    // items is zero-based: items[0] is panel 1 and items[2] is panel 3.
    panel_settings& p1 = d.psettings.items[0];
    p1.enabled = true;
    p1.set_caption("Pump");
    p1.set_eu("on");
    p1.alarm = true;
    p1.screen = "S1";
    panel_settings& p3 = d.psettings.items[2];
    // Panel 3 is disabled, so its cells read "-" while its column group stays in the header.
    p3.enabled = false;
    p3.set_caption("Hidden");

    const parsed_table t = do_page();
    const std::vector<std::string> panel1 = {"Panel1 Enabled", "Caption", "Eu", "Alarm", "Arch", "Screen"};
    std::vector<std::string> expected = concat(
        common_headers, {"Type", "Inv", "PVmin", "PVmax", "Freq", "Fml", "Use phys", "Force off", "Break type",
                         "Clear confirm", "Break chan", "Contin break", "Break up", "Break down", "Has init",
                         "Init value", "Hand", "Break state"});
    // Each present panel adds six columns, in panel order. Only the first title names the panel,
    // so the repeated titles are told apart by cell's n.
    expected = concat(expected, panel1);
    expected = concat(expected, {"Panel3 Enabled", "Caption", "Eu", "Alarm", "Arch", "Screen"});
    EXPECT_EQ(t.header(), expected);
    EXPECT_EQ(t.cell(1, "Panel1 Enabled"), "Enab");
    EXPECT_EQ(t.cell(1, "Caption"), "Pump");
    EXPECT_EQ(t.cell(1, "Eu"), "on");
    EXPECT_EQ(t.cell(1, "Alarm"), "Enab");
    EXPECT_EQ(t.cell(1, "Arch", 1), "-"); // the first "Arch" is the channel's own
    EXPECT_EQ(t.cell(1, "Screen"), "S1");
    EXPECT_EQ(t.cell(1, "Panel3 Enabled"), "-");
    // Here n = 1 is panel 3's group, because panel 1's titles come first.
    for (const char* h : {"Caption", "Eu", "Alarm", "Screen"})
        EXPECT_EQ(t.cell(1, h, 1), "-") << h;

    // PWM and RIM outputs have no alarm or archive on the panels.
    d.type = out_type_definition::pwm;
    d.psettings.items[0].arch = true;
    const parsed_table pwm = do_page();
    EXPECT_EQ(pwm.cell(1, "Alarm"), "-");
    EXPECT_EQ(pwm.cell(1, "Arch", 1), "-");
    EXPECT_EQ(pwm.cell(1, "Caption"), "Pump");
}

TEST_F(old_report, one_caption_for_all_panels_shows_on_the_first_enabled_panel_only)
{
    // This creates panels 1 to 3, at addresses 41 to 43.
    for (std::uint32_t n = 1; n <= 3; ++n)
        add_module(*root_, 1553, 40 + n);
    analog_input& a = ai(0, 0);
    // name_eq means one caption is shared by all panels.
    a.psettings.name_eq = true;
    // items 1 and 2 are panels 2 and 3. Panel 1 stays disabled.
    for (std::size_t i : {1u, 2u}) {
        a.psettings.items[i].enabled = true;
        a.psettings.items[i].set_caption("Level");
        a.psettings.items[i].set_eu("m");
        a.psettings.items[i].arch = true;
    }
    const parsed_table t = ai_page();
    EXPECT_EQ(t.cell(1, "Panel1 Enabled"), "-");
    // Occurrence numbers count panel 1's group as 0, so Caption 1 is panel 2. "Arch" has one more
    // occurrence, the channel's own at 0, so Arch 2 is panel 2 and Arch 3 is panel 3.
    EXPECT_EQ(t.cell(1, "Caption", 0), "-");
    EXPECT_EQ(t.cell(1, "Caption", 1), "Level");
    EXPECT_EQ(t.cell(1, "Eu", 1), "m");
    EXPECT_EQ(t.cell(1, "Arch", 2), "Enab");
    // Panel 3 is enabled too, but it gets no caption or unit, because the shared caption is shown
    // only once.
    EXPECT_EQ(t.cell(1, "Caption", 2), "-");
    EXPECT_EQ(t.cell(1, "Eu", 2), "-");
    EXPECT_EQ(t.cell(1, "Arch", 3), "Enab"); // flags are per panel
    EXPECT_EQ(t.cell(1, "Screen", 2), ""); // enabled, empty screen text
}

TEST_F(old_report, a_list_outside_a_configuration_has_neither_network_nor_panel_columns)
{
    // This list stands on its own outside any zelta7, so no modules, nodes or panels can apply to
    // it.
    analog_input_groups alone;
    // The channel is not reached through chan here, so it must be enabled by hand.
    alone.item(0).item(0).enabled = true;
    alone.item(0).item(0).filter = 3;
    report::stream out;
    // Only the table writer is called, into a stream, with no page around the table.
    EXPECT_TRUE(report::write_old_ai_table(out, alone));
    EXPECT_EQ(out.rfind("<table .bord><tr><th>Name</th>\n", 0), 0u);
    EXPECT_EQ(out.find("Dev addr"), std::string::npos);
    EXPECT_EQ(out.find("Panel"), std::string::npos);
    EXPECT_NE(out.find("<td>AI1.1"), std::string::npos);
    // AI1.1's bit range opens the analog input space at 0x4000.
    EXPECT_NE(out.find("<td>0x4000 - 0x4007</td>\n"), std::string::npos);
}

// ---- analog inputs ---------------------------------------------------------------------------

TEST_F(old_report, analog_input_columns_by_kind_and_binding)
{
    // AI1 served by a 1089 (a module port), AI2 named by a network node, AI3 local, AI4 on a
    // Modbus port of a qx310, AI5 on a qx310 port of zelbus to converters (neither mode 1 nor
    // mode 2, so still local).
    add_qxc(*root_, 1089, 3).qx410.names[0] = "AI1";
    // Code 41 is analog input group 2, so AI2 is named by the node.
    add_node_for(*root_, 41);
    qxc_module& q310 = add_qxc(*root_, 1073, 4);
    q310.qx310.names[0] = "AI4";
    // Protocol type 2 for port 0, whose name slot 0 holds AI4, makes AI4 a Modbus input.
    q310.qx310.protocol_types[0] = 2u;
    q310.qx310.names[8] = "AI5";
    // Port 1, where name slot 8 puts AI5, is set to converters. That keeps AI5 local.
    q310.qx310.bus_dev_types[1] = qx_bus_dev_type_definition::convertors;

    // group is zero-based: 0 is AI1 on the module port, 1 is AI2 on the node, 2 is AI3 local, 3 is
    // AI4 and 4 is AI5. cells lists only the columns a case checks.
    struct kind_case {
        std::uint32_t group;
        std::uint32_t kind;
        std::uint32_t curr_calibr;
        std::map<std::string, std::string> cells;
    };
    using k = analog_input_definition;
    const std::vector<kind_case> cases = {
        // local thermocouple: type, calibration, break; no square root, ADC shown
        {2, k::tp, 0, {{"Type", "thermocouple"}, {"Calibr", "K"}, {"Break", "Enab"}, {"Square", "-"},
                       {"Oversize low", "-0.5"}, {"Adc", "2"}, {"Filter", "4"}}},
        // remote thermocouple (node): no type or calibration, but its break flag
        {1, k::tp, 0, {{"Type", "-"}, {"Calibr", "-"}, {"Break", "Enab"}, {"Oversize low", "-"},
                       {"Oversize high", "-"}, {"Filter", "4"}}},
        // current on a module port with calibration 0: its oversize range, no filter
        {0, k::cur, 0, {{"Type", "-"}, {"Calibr", "-"}, {"Oversize low", "-0.5"}, {"Oversize high", "1.25"},
                        {"Square", "Enab"}, {"Filter", "-"}, {"Break", "-"}}},
        // current with another calibration, not local: no oversize
        {0, k::cur, 1, {{"Oversize low", "-"}, {"Oversize high", "-"}}},
        // local current: the calibration's caption
        {2, k::cur, 2, {{"Type", "current"}, {"Calibr", "m1_5"}, {"Oversize high", "1.25"}}},
        // frequency is never local
        {2, k::freq, 0, {{"Type", "-"}, {"Calibr", "-"}, {"Oversize low", "-"}, {"Oversize high", "-"},
                         {"Break", "-"}, {"Square", "Enab"}}},
        // pneumo: square root; its ADC only when local; no calibration of its own
        {2, k::pn, 0, {{"Type", "pneumo"}, {"Square", "Enab"}, {"Adc", "2"}, {"Calibr", "-"}, {"Break", "Enab"}}},
        {1, k::pn, 0, {{"Adc", "-"}, {"Type", "-"}}},
        // local voltage and termopr resist
        {2, k::volt, 0, {{"Calibr", "v0_10"}, {"Break", "Enab"}, {"Square", "-"}}},
        {1, k::volt, 0, {{"Calibr", "-"}, {"Break", "-"}}},
        {2, k::termopr, 0, {{"Type", "termopr resist"}, {"Calibr", "-"}}},
        {3, k::tp, 0, {{"Type", "-"}, {"Calibr", "-"}, {"Filter", "-"}, {"Break", "Enab"}}},
        {4, k::tp, 0, {{"Type", "thermocouple"}, {"Calibr", "K"}, {"Filter", "4"}, {"Oversize low", "-0.5"}}},
    };
    // Each case disables every analog input and enables one, so the page has exactly one body row,
    // row 1.
    for (const kind_case& c : cases) {
        root_->chans.analog_inputs().for_each_channel([](analog_input& ch) { ch.enabled = false; });
        analog_input& a = ai(c.group, 0);
        a.type = c.kind;
        a.curr_calibr_ = c.curr_calibr;
        // All three calibration fields are set each time, and the kind picks one. A thermocouple
        // shows tp_calibr_ as "K", voltage shows "v0_10", and current shows curr_calibr_, which
        // gives "m1_5" for 2.
        a.tp_calibr_ = 2; // K
        a.volt_calibr_ = 2; // v0_10
        a.break_ = true;
        a.square = true;
        a.oversize = {-0.5f, 1.25f};
        a.adc = 2;
        a.filter = 4;
        const parsed_table t = ai_page();
        ASSERT_EQ(t.rows.size(), 2u);
        for (const auto& [header, text] : c.cells)
            EXPECT_EQ(t.cell(1, header), text) << "group " << c.group << " kind " << c.kind << ": " << header;
    }
}

TEST_F(old_report, analog_limits_hysteresis_scale_and_corrections)
{
    analog_input& a = ai(0, 0);
    a.scale = {-20.0f, 180.5f};
    a.m = -3;
    a.n = 12;
    // A limit's third field adds " Edit" to its cell, as the expected texts show. {false, 20,
    // true} reads "- Edit", and {true, 90, true} reads "90 Edit".
    a.limits[limit_definition::LL] = {true, 12.5f, false};
    a.limits[limit_definition::L] = {false, 20.0f, true};  // disabled but editable
    a.limits[limit_definition::H] = {true, 90.0f, true};
    a.hyster = true;
    a.hyster_value = 0.75f;
    // The second channel has hysteresis on but no limit, and a filter of 0.
    analog_input& plain = ai(0, 1);
    plain.hyster = true;
    plain.filter = 0;

    const parsed_table t = ai_page();
    const std::map<std::string, std::string> limited = {
        {"Scale low", "-20"}, {"Scale high", "180.5"}, {"LL", "12.5"}, {"L", "- Edit"}, {"LT", "-"}, {"HT", "-"},
        {"H", "90 Edit"},     {"HH", "-"},             {"m", "-3"},    {"n", "12"},     {"Hyster", "Enab"},
        {"Hyster value", "0.75"}, {"Del_on", "0"},      {"Filter", "-"}};
    for (const auto& [header, text] : limited)
        EXPECT_EQ(t.cell(1, header), text) << header;
    // Without a limit: no delays, no hysteresis, but the scale of an input is always shown.
    for (const char* h : {"Del_on", "Del_off", "Hyster", "Hyster value", "LL"})
        EXPECT_EQ(t.cell(2, h), "-") << h;
    // The second channel's scale is left at its default, whose high end reads 100.
    EXPECT_EQ(t.cell(2, "Scale high"), "100");

    // With hysteresis off, the value column turns to "-".
    a.hyster = false;
    EXPECT_EQ(ai_page().cell(1, "Hyster value"), "-");
}

TEST_F(old_report, pulse_columns_by_module)
{
    // Modules of types 353, 354 and 355 carry analog input groups 1 to 3 as pulse inputs. Group 4
    // has no module.
    module& m353 = add_module(*root_, 353, 1);
    m353.set_group(ct::pi, "AI1");
    add_module(*root_, 354, 2).set_group(ct::pi, "AI2");
    add_module(*root_, 355, 3).set_group(ct::pi, "AI3");

    // Each input gets frequency 100 + g, so a cell's value shows which group it came from.
    for (std::uint32_t g = 0; g < 4; ++g) {
        analog_input& a = ai(g, 0);
        a.pulse.freq = 100 + g;
        a.pulse.type = pulse_type_definition::volt;
        a.pulse.lim = 1; // "1.5 V"
    }
    // Pulse columns come with an input of kind frequency, wherever it is in the list.
    const parsed_table none = ai_page();
    // No input is of kind frequency yet, so the page has no Freq column at all.
    EXPECT_EQ(none.column("Freq"), -1);
    ai(0, 0).type = analog_input_definition::freq;

    const parsed_table t = ai_page();
    ASSERT_EQ(t.rows.size(), 5u);
    // The pulse columns directly follow Break.
    EXPECT_EQ(t.column("Freq"), t.column("Break") + 1); // no network columns here
    struct expected {
        const char* freq;
        const char* type;
        const char* lim;
    };
    // Only the 353 module shows pulse type and limit. 354 and 355 show the frequency alone, and
    // AI4, with no module, shows nothing.
    const expected rows[] = {{"100", "pulse_volt", "1.5 V"}, {"101", "-", "-"}, {"102", "-", "-"}, {"-", "-", "-"}};
    for (std::size_t r = 0; r < 4; ++r) {
        EXPECT_EQ(t.cell(r + 1, "Freq"), rows[r].freq) << r;
        EXPECT_EQ(t.cell(r + 1, "Pulse type"), rows[r].type) << r;
        EXPECT_EQ(t.cell(r + 1, "Pulse lim"), rows[r].lim) << r;
    }
    // With a contact pulse type, the limit column reads "-".
    ai(0, 0).pulse.type = pulse_type_definition::contact;
    const parsed_table contact = ai_page();
    EXPECT_EQ(contact.cell(1, "Pulse type"), "pulse_contact");
    EXPECT_EQ(contact.cell(1, "Pulse lim"), "-");
}

// ---- discrete inputs -------------------------------------------------------------------------

TEST_F(old_report, discrete_input_limit_sensor_and_binding)
{
    discrete_input& limited = di(1, 0);
    limited.limit.enabled = true;
    limited.limit.type = limit_definition::H;
    limited.limit.value = "50";
    limited.del_on = 2.0f;
    limited.del_off = 3.5f;
    limited.break_ = true;
    // This input has delays and a limit value but no enabled limit, so its delays and limit read
    // "-".
    discrete_input& off = di(1, 1);
    off.del_on = 2.0f;
    off.limit.value = "50";
    // DI3 on a zelbus port to controllers of a qx310: remote without a network cell of Modbus.
    qxc_module& q310 = add_qxc(*root_, 1073, 3);
    q310.qx310.names[0] = "DI3";
    // Port 0's zelbus device type is set to 1, which the test's comment calls controllers.
    q310.qx310.bus_dev_types[0] = 1u;
    di(2, 0).break_ = true;
    // DI4 through a network node.
    add_node_for(*root_, 3);
    di(3, 0);

    const parsed_table t = di_page();
    ASSERT_EQ(t.rows.size(), 5u);
    EXPECT_EQ(t.cell(1, "Limit"), "H 50");
    EXPECT_EQ(t.cell(1, "Del_on"), "2");
    EXPECT_EQ(t.cell(1, "Del_off"), "3.5");
    // With break_ set the sensor reads NAMUR; without it, Electrocontact, as row 2 shows.
    EXPECT_EQ(t.cell(1, "Sensor"), "NAMUR");
    EXPECT_EQ(t.cell(2, "Limit"), "-");
    EXPECT_EQ(t.cell(2, "Del_on"), "-");
    EXPECT_EQ(t.cell(2, "Del_off"), "-");
    EXPECT_EQ(t.cell(2, "Sensor"), "Electrocontact");
    // DI3 and DI4 are remote, so contact, sensor and bounce read "-" for both.
    for (std::size_t r : {3u, 4u})
        for (const char* h : {"Contact", "Sensor", "Bounce"})
            EXPECT_EQ(t.cell(r, h), "-") << r << " " << h;
    // DI3, on the module port, shows a device address. DI4, on the node, shows none.
    EXPECT_EQ(t.cell(3, "Dev addr"), "1");
    EXPECT_EQ(t.cell(4, "Dev addr"), "-");
}

// ---- analog outputs --------------------------------------------------------------------------

TEST_F(old_report, analog_output_formula_hand_and_carrier)
{
    // AO1 carried by an output module, AO2 on a qx320 port, AO3 named by a node, AO4 alone.
    add_module(*root_, 641, 1).set_group(ct::ao, "AO1");
    qxc_module& q320 = add_qxc(*root_, 1074, 2);
    q320.qx320.names[0] = "AO2";
    // Code 122 is analog output group 3.
    add_node_for(*root_, 122);

    struct ao_case {
        std::uint32_t group;
        const char* formula;
        bool hand;
        std::map<std::string, std::string> cells;
    };
    // A formula shows only when the output is not by hand, and a hand output shows Hand only
    // without a formula. An automatic output without a formula shows an empty formula text. Has
    // init value reads "-" for "ai1.1 +" and for the empty automatic case.
    const std::vector<ao_case> cases = {
        {0, "ai1.1 * 2", false, {{"Fml", "ai1.1 * 2"}, {"Has init value", "Enab"}, {"Hand", "-"}, {"Use phys", "Enab"},
                                 {"Break value", "Max"}, {"m", "-7"}, {"n", "4"}}},
        {0, "ai1.1 +", false, {{"Fml", "ai1.1 +"}, {"Has init value", "-"}, {"Hand", "-"}}},
        {0, "ai1.1 * 2", true, {{"Fml", "-"}, {"Has init value", "Enab"}, {"Hand", "-"}}},
        {0, "", true, {{"Fml", "-"}, {"Has init value", "Enab"}, {"Hand", "Enab"}}},
        {0, "", false, {{"Fml", ""}, {"Has init value", "-"}, {"Hand", "-"}}},
        // a link module's port carries the output too
        {1, "", false, {{"m", "-"}, {"n", "-"}, {"Use phys", "Enab"}, {"Break value", "Max"}}},
        {2, "", false, {{"m", "-"}, {"n", "-"}, {"Use phys", "-"}}},
        {3, "", false, {{"m", "-7"}, {"Use phys", "-"}, {"Break value", "-"}, {"Init value", "2.5"}}},
    };
    // As with the inputs, each case leaves exactly one output enabled, so its cells are in row 1.
    for (const ao_case& c : cases) {
        root_->chans.analog_outputs().for_each_channel([](analog_output& ch) { ch.enabled = false; });
        analog_output& o = ao(c.group, 0);
        o.formula.text = c.formula;
        o.is_hand = c.hand;
        o.has_init_value = true;
        o.init_value = 2.5f;
        o.use_phys = true;
        o.break_value = break_value_definition::max;
        o.m = -7;
        o.n = 4;
        const parsed_table t = ao_page();
        ASSERT_EQ(t.rows.size(), 2u);
        for (const auto& [header, text] : c.cells)
            EXPECT_EQ(t.cell(1, header), text)
                << "AO" << c.group + 1 << " '" << c.formula << "' hand " << c.hand << ": " << header;
    }
}

TEST_F(old_report, analog_output_scale_only_with_a_limit)
{
    analog_output& o = ao(0, 0);
    o.scale = {4.0f, 20.0f};
    o.del_on = 1.0f;
    // Without an enabled limit, an output's scale and delays read "-", unlike an input's scale,
    // which always shows.
    EXPECT_EQ(ao_page().cell(1, "Scale low"), "-");
    EXPECT_EQ(ao_page().cell(1, "Del_on"), "-");
    // Enabling HH alone is enough to bring scale and delays back.
    o.limits[limit_definition::HH] = {true, 19.5f, false};
    const parsed_table t = ao_page();
    EXPECT_EQ(t.cell(1, "Scale low"), "4");
    EXPECT_EQ(t.cell(1, "Scale high"), "20");
    EXPECT_EQ(t.cell(1, "HH"), "19.5");
    EXPECT_EQ(t.cell(1, "Del_on"), "1");
}

// ---- discrete outputs ------------------------------------------------------------------------

TEST_F(old_report, discrete_output_columns_by_type)
{
    // DO1 carried by a discrete output module, DO2 by nothing.
    add_module(*root_, 530, 1).set_group(ct::do_, "DO1");

    struct do_case {
        std::uint32_t group;
        std::uint32_t type;
        const char* formula;
        bool hand;
        bool continuous;
        std::map<std::string, std::string> cells;
    };
    using t = out_type_definition;
    const std::vector<do_case> cases = {
        // signal with a formula on a carried output: every break setting
        {0, t::signal, "AND(DI1.1; DI1.2)", false, false,
         {{"Type", "Signal"}, {"Inv", "Enab"}, {"Fml", "AND(DI1.1; DI1.2)"}, {"Use phys", "Enab"},
          {"Force off", "1.5"}, {"Break type", "Sound"}, {"Clear confirm", "Enab"}, {"Break chan", "DI2.3"},
          {"Contin break", "-"}, {"Break up", "0.25"}, {"Break down", "0.75"}, {"Has init", "Enab"},
          {"Init value", "1"}, {"Hand", "-"}, {"Break state", "-"}, {"Del_on", "2"}, {"PVmin", "10"},
          {"PVmax", "90"}, {"Freq", "500"}}},
        // continuous break: no lengths
        {0, t::signal, "AND(DI1.1)", false, true, {{"Contin break", "Enab"}, {"Break up", "-"}, {"Break down", "-"}}},
        // not carried: no physical output, so no break settings
        {1, t::signal, "AND(DI1.1)", false, false,
         {{"Use phys", "-"}, {"Break type", "-"}, {"Break chan", "-"}, {"Force off", "1.5"}}},
        // control without a formula, by hand
        {0, t::control, "", true, false,
         {{"Type", "Control"}, {"Fml", "-"}, {"Hand", "Enab"}, {"Has init", "Enab"}, {"Force off", "-"},
          {"Del_on", "-"}, {"Break type", "-"}}},
        // control without a formula, automatic: the empty formula text
        {0, t::control, "", false, false, {{"Fml", ""}, {"Hand", "-"}, {"Has init", "-"}}},
        // PWM: nothing of a formula or inversion; its state on break with the physical output
        {0, t::pwm, "AND(DI1.1)", false, false,
         {{"Type", "PWM"}, {"Inv", "-"}, {"Fml", "-"}, {"Has init", "-"}, {"Use phys", "Enab"},
          {"Break state", "Off"}, {"Del_on", "-"}, {"Force off", "1.5"}}},
        {1, t::pwm, "", false, false, {{"Use phys", "-"}, {"Break state", "-"}}},
        // RIM never drives a physical output
        {0, t::rim, "", false, false, {{"Type", "RIM"}, {"Use phys", "-"}, {"Break state", "-"}, {"Inv", "-"}}},
        // block with a formula but no physical break signal
        {0, t::block, "OR(DI1.1)", false, false, {{"Break type", "-"}, {"Has init", "Enab"}, {"Fml", "OR(DI1.1)"}}},
    };
    // Every field is set in every case, so each case only shows which cells its type, group,
    // formula and flags keep.
    for (const do_case& c : cases) {
        root_->chans.discrete_outputs().for_each_channel([](discrete_output& ch) { ch.enabled = false; });
        discrete_output& d = dout(c.group, 0);
        d.type = c.type;
        d.fml.set_str(c.formula);
        d.is_hand = c.hand;
        d.is_continues_break = c.continuous;
        d.inv = true;
        d.pvmin = 10;
        d.pvmax = 90;
        d.freq = 500;
        d.use_phys = true;
        d.force_off = 1.5f;
        d.break_type = out_break_type_definition::sound;
        // cnumber(1, 2) shows as "DI2.3": the identifier counts group and channel from 1.
        d.break_chan = cnumber(1, 2);
        d.break_up_len = 0.25f;
        d.break_down_len = 0.75f;
        d.has_init_value = true;
        d.init_value = true;
        d.break_state = break_state_definition::off;
        d.del_on = 2.0f;
        const parsed_table table = do_page();
        ASSERT_EQ(table.rows.size(), 2u);
        for (const auto& [header, text] : c.cells)
            EXPECT_EQ(table.cell(1, header), text)
                << "DO" << c.group + 1 << " type " << c.type << " '" << c.formula << "': " << header;
    }
}

TEST_F(old_report, a_529_module_drives_the_first_five_channels_of_its_group)
{
    // A module of type 529 carries group DO1.
    add_module(*root_, 529, 1).set_group(ct::do_, "DO1");
    // All ten channels ask for the physical output.
    for (std::uint32_t c = 0; c < 10; ++c)
        dout(0, c).use_phys = true;
    dout(0, 0).init_value = false;
    const parsed_table t = do_page();
    ASSERT_EQ(t.rows.size(), 11u);
    for (std::size_t r = 1; r <= 10; ++r)
        EXPECT_EQ(t.cell(r, "Use phys"), r <= 5 ? "Enab" : "-") << r;
    // An init value of false is shown as "0".
    EXPECT_EQ(t.cell(1, "Init value"), "0");
}

// ---- regulators ------------------------------------------------------------------------------

TEST_F(old_report, regulators_keep_their_blocks_and_show_the_active_group)
{
    regulator first;
    first.enabled = true;
    first.set_caption("Boiler <1> & \"A\"");
    first.cgroup_idx = 1;
    first.cgroup[1] = {2.0f, 3.5f, 120.0f, 0.5f};
    first.alg = regulator_alg_definition::sa2;
    first.alg_coeff = {0.1f, 0.2f, 1.25f, 2.5f, 60.0f};
    root_->regs.push_back(first);
    // Disabled regulators give no rows, but their address blocks still count. The fourth regulator
    // starts at 0x0600, three blocks of 0x200 after the first.
    root_->regs.push_back(regulator()); // disabled: no rows, its block stays taken
    root_->regs.push_back(regulator());
    regulator fourth;
    fourth.enabled = true;
    fourth.set_caption("Котёл"); // multi-byte: more padding than characters
    root_->regs.push_back(fourth);

    const parsed_table t = regs_page();
    // Seven rows: the header, two rows each for regulators 1 and 4, and the two closing rows.
    ASSERT_EQ(t.rows.size(), 7u);
    const std::string name1 = root_->regs.at(0).display_name();
    const std::string name4 = root_->regs.at(3).display_name();
    // The display name contains the caption, and the parsed page shows its markup characters as
    // text.
    EXPECT_NE(name1.find("Boiler <1> & \"A\""), std::string::npos);
    EXPECT_EQ(t.cell(1, "Name"), name1 + " Address");
    // The padding is one space per byte of the name.
    EXPECT_EQ(t.cell(2, "Name"), std::string(name1.size(), ' ') + " Values");
    EXPECT_EQ(t.cell(1, "Mode"), "0x0000");
    EXPECT_EQ(t.cell(1, "Valve close"), "0x0118 - 0x0119");
    // cgroup_idx 1 reads "2" because the active group is shown counted from 1. The coefficients
    // shown are those of cgroup[1].
    EXPECT_EQ(t.cell(2, "Active group"), "2");
    EXPECT_EQ(t.cell(2, "K0"), "2");
    EXPECT_EQ(t.cell(2, "Kp"), "3.5");
    EXPECT_EQ(t.cell(2, "Ti"), "120");
    EXPECT_EQ(t.cell(2, "Td"), "0.5");
    EXPECT_EQ(t.cell(2, "Spec alg"), "SA-2");
    EXPECT_EQ(t.cell(2, "Spec K0"), "1.25");
    EXPECT_EQ(t.cell(2, "Spec Kp"), "2.5");
    EXPECT_EQ(t.cell(2, "Spec Ti"), "60");
    EXPECT_EQ(t.cell(2, "D1"), "0.1");
    EXPECT_EQ(t.cell(2, "D2"), "0.2");

    EXPECT_EQ(t.cell(3, "Name"), name4 + " Address");
    EXPECT_EQ(t.cell(4, "Name"), std::string(name4.size(), ' ') + " Values");
    // The UTF-8 name has more bytes than UTF-16 units, so its padding is longer than its visible
    // width.
    EXPECT_GT(name4.size(), static_cast<std::size_t>(QString::fromStdString(name4).size()));
    EXPECT_EQ(t.cell(3, "Mode"), "0x0600");
    EXPECT_EQ(t.cell(3, "Spec alg"), "0x0603");
    EXPECT_EQ(t.cell(3, "Task"), "0x0700 - 0x0701");
    EXPECT_EQ(t.cell(3, "Valve close"), "0x0718 - 0x0719");
    // The default active group reads 1.
    EXPECT_EQ(t.cell(4, "Active group"), "1");
    // With the default algorithm no special coefficients are shown, and the columns that only hold
    // addresses read "-" in the Values row.
    for (const char* h : {"Spec alg", "Spec K0", "Spec Kp", "Spec Ti", "D1", "D2", "Mode", "Task", "Valve close"})
        EXPECT_EQ(t.cell(4, h), "-") << h;
    EXPECT_EQ(t.rows[5].tags, std::vector<std::string> {"th"});
    EXPECT_EQ(t.rows[6].texts, std::vector<std::string> {"Modbus 0x3, 0x6, 0x10"});
}

TEST_F(old_report, an_active_group_index_past_the_two_groups_shows_no_coefficients)
{
    regulator r;
    r.enabled = true;
    r.cgroup_idx = 7; // as a device byte or a project file may hold it
    r.Tf = 255;
    root_->regs.push_back(r);
    const parsed_table t = regs_page();
    // 7 is shown as 8, counted from 1. With only two groups, none of K0 to Td has a value to show.
    EXPECT_EQ(t.cell(2, "Active group"), "8");
    for (const char* h : {"K0", "Kp", "Ti", "Td"})
        EXPECT_EQ(t.cell(2, h), "-") << h;
    EXPECT_EQ(t.cell(2, "Filter time"), "255");
}

// ---- a full configuration --------------------------------------------------------------------

TEST_F(old_report, every_row_of_a_full_configuration_has_the_cells_of_its_header)
{
    // This replaces the fixture's empty configuration; the old one is freed when the pointer is
    // reassigned.
    root_ = test::make_full_config();
    const channels& chans = root_->chans;
    // groups refers to the same list its lambda writes, so the page can be checked against a count
    // of that list.
    const struct {
        const char* file;
        std::function<bool(const std::string&)> write;
        const channel_groups& groups;
    } pages[] = {
        {"old_ai.html", [&](const std::string& p) { return report::write_old_ai_html(chans.analog_inputs(), p); },
         chans.analog_inputs()},
        {"old_di.html", [&](const std::string& p) { return report::write_old_di_html(chans.discrete_inputs(), p); },
         chans.discrete_inputs()},
        {"old_ao.html", [&](const std::string& p) { return report::write_old_ao_html(chans.analog_outputs(), p); },
         chans.analog_outputs()},
        {"old_do.html", [&](const std::string& p) { return report::write_old_do_html(chans.discrete_outputs(), p); },
         chans.discrete_outputs()},
    };
    for (const auto& page : pages) {
        const std::string file = path(page.file);
        EXPECT_TRUE(page.write(file)) << page.file;
        // Counts every tr, the header included.
        const xmllint_result rows = xpath(file, "count(//tr)");
        EXPECT_EQ(rows.err, "") << page.file;
        int enabled_channels = 0;
        // Walks groups and channels, counting the enabled ones. Each child is cast to channel, and
        // the reference cast throws std::bad_cast if a child is not one.
        for (std::size_t g = 0; g < page.groups.child_count(); ++g)
            for (std::size_t c = 0; c < page.groups.child(g).child_count(); ++c)
                enabled_channels += dynamic_cast<const channel&>(page.groups.child(g).child(c)).enabled ? 1 : 0;
        EXPECT_GT(enabled_channels, 300) << page.file;
        // One row per enabled channel, plus the header.
        EXPECT_EQ(std::stoi(rows.out), enabled_channels + 1) << page.file;
        EXPECT_GT(count_of(file, "//tr[1]/th"), 11) << page.file;
        // No body row may hold a th or have a td count other than the header's th count. The inner
        // //tr[1] is an absolute path, so it always names the header row.
        EXPECT_EQ(count_of(file, "//tr[position() > 1][th or count(td) != count(//tr[1]/th)]"), 0) << page.file;
        // The full configuration binds groups of every kind to link modules and has a panel.
        EXPECT_EQ(count_of(file, "//tr[1]/th[. = 'Par addr' or . = 'Panel1 Enabled']"), 2) << page.file;
    }
    std::size_t enabled = 0;
    for (const regulator& r : root_->regs)
        enabled += r.enabled ? 1 : 0;
    const std::string regs = path("old_regs.html");
    // The regulator writer returns true only when at least one regulator is enabled.
    EXPECT_EQ(report::write_old_regs_html(root_->regs, regs), enabled > 0);
    // Two rows per enabled regulator, plus the header and the two closing rows.
    EXPECT_EQ(count_of(regs, "//tr"), static_cast<int>(2 * enabled + 3));
    // Only the regulators' own rows have 18 td cells.
    EXPECT_EQ(count_of(regs, "//tr[count(td) = 18]"), static_cast<int>(2 * enabled));
}

} // namespace old_report_test
