// The current layout of the Modbus address map, read back through libxml2's HTML parser
// (xmllint) rather than through our own writer's idea of the markup, plus a few pages and row
// groups compared byte for byte.
#include "export/address_map.h"

#include "support/full_config.h"
#include "support/table_translator.h"
#include "support/temp_dir.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/zelta7.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The process environment, handed unchanged to the spawned xmllint so it runs with the test's own
// settings.
extern char** environ;

namespace address_map_test {

using texts = std::vector<std::vector<std::string>>;

// Reads the whole file in binary mode, so line ends and bytes are compared exactly as written.
std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// xmllint's standard output for the arguments; its parser complaints (the closing tags that
// repeat their attributes) are dropped.
std::string xmllint(const std::vector<std::string>& args)
{
    // argv[0] is the program name. argv points into the strings of all, so they must stay alive
    // until the spawn; &a[0] gives the mutable char* that the argument array takes.
    std::vector<std::string> all {"xmllint"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    // fds[0] is the read end the test keeps; fds[1] is the write end that becomes the child's
    // standard output.
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the write end is copied onto descriptor 1 and descriptor 2 is opened on
    // /dev/null. Both original pipe descriptors are then closed, so the child holds only its
    // stdout copy.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, "xmllint", &actions, nullptr, argv.data(), environ);
    // Once spawned, the file actions are freed, and the parent closes its write end. Read then
    // sees end of file when the child exits, which it never would while the parent kept a writer
    // open.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buffer[65536];
    // Reads until end of file, retrying calls interrupted by a signal; any other error ends the
    // loop with what was read so far.
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            out.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fds[0]);
    // A failed spawn is reported only after both pipe ends are closed, so no descriptor is left
    // open. A failed spawn leaves an empty pipe, and the loop ends at once.
    if (spawned != 0)
        throw std::runtime_error("xmllint could not be started");
    // The child is waited for so it does not linger; only its output is returned.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return out;
}

// The result of an XPath expression on the page; a number or string without its line end.
std::string xpath(const std::string& path, const std::string& expression)
{
    std::string out = xmllint({"--html", "--xpath", expression, path});
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// One cell as the HTML parser serialized it; an attribute absent from the markup reads as an empty
// string.
struct cell {
    std::string name; // th or td
    std::string text;
    std::string rowspan;
    std::string colspan;
    std::string valign;
};
using row = std::vector<cell>;

// Every row of the page as the HTML parser sees it.
std::vector<row> page_rows(const std::string& path)
{
    // The table element itself is left out: its bare ".bord" attribute is no XML name.
    const std::string rows = "<rows>" + xpath(path, "//tr") + "</rows>";
    // The XPath result is the tr elements one after another; it only becomes a single XML document
    // once wrapped in the rows element.
    QXmlStreamReader xml(QByteArray::fromStdString(rows));
    std::vector<row> result;
    // current points at the cell whose text is being gathered and is null outside cells, so the
    // line ends between cells are dropped.
    cell* current = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const std::string name = xml.name().toString().toStdString();
            // Cells outside any row are ignored, and every tr opens a row even when it stays
            // empty, as the separator rows do.
            if (name == "tr") {
                result.emplace_back();
            } else if ((name == "td" || name == "th") && !result.empty()) {
                // Attribute keys are looked up in lower case, as the parser's output gives them,
                // though the expected raw bytes carry ROWSPAN and VALIGN in capitals.
                const auto attr = [&](const char* key) {
                    return xml.attributes().value(QLatin1String(key)).toString().toStdString();
                };
                result.back().push_back({name, {}, attr("rowspan"), attr("colspan"), attr("valign")});
                // The pointer is renewed after every push_back, which may move the row's cells.
                current = &result.back().back();
            }
        } else if (xml.isCharacters() && current != nullptr) {
            // Text may arrive in several pieces with entities already resolved, so it is appended;
            // the translation test relies on reading escaped characters back plain.
            current->text += xml.text().toString().toStdString();
        } else if (xml.isEndElement()) {
            // Any end tag closes the current cell, so only text before a cell's first inner end
            // tag is gathered.
            current = nullptr;
        }
    }
    // A parse error fails the test, but the rows read before it are still returned.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return result;
}

// The cell texts of count rows from first on.
texts row_texts(const std::vector<row>& rows, std::size_t first, std::size_t count)
{
    // Stops at the end of rows, so a range past it gives fewer rows rather than failing. A
    // separator row gives an empty list, which is how separators appear in the expectations.
    texts out;
    for (std::size_t r = first; r < first + count && r < rows.size(); ++r) {
        out.emplace_back();
        for (const cell& c : rows[r])
            out.back().push_back(c.text);
    }
    return out;
}

// The first row of the group whose spanning cell holds ident; rows.size() when none does.
std::size_t group_start(const std::vector<row>& rows, const std::string& ident)
{
    // A group opens with a td carrying a rowspan as its first cell; the name check excludes the
    // header's spanning th cells. Returning rows.size() makes row_texts yield nothing for a
    // missing ident.
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (!rows[r].empty() && !rows[r][0].rowspan.empty() && rows[r][0].name == "td" && rows[r][0].text == ident)
            return r;
    return rows.size();
}

// The identifiers that open row groups, in page order.
std::vector<std::string> group_idents(const std::vector<row>& rows)
{
    // Uses the same test as group_start to collect every opener in order; the table page's first
    // group has an empty ident and would appear as an empty string.
    std::vector<std::string> out;
    for (const row& r : rows)
        if (!r.empty() && r[0].name == "td" && !r[0].rowspan.empty())
            out.push_back(r[0].text);
    return out;
}

// Every written page must begin with these bytes; the table follows directly after body.
const std::string page_head = "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">\n"
                              "<style></style>\n"
                              "</head>\n"
                              "<body>";
// Every written page ends with these bytes, so the table's closing tag comes right before the
// body's.
const std::string page_tail = "</table>\n</body>\n</html>\n";

// Markup characters and closing tags for descriptions. Finding "<&" or its escaped form in a page
// would show a description reached it.
const char* const hostile = "<&\"'> </td></table>";

// ---- addresses ------------------------------------------------------------------------------------

TEST(address_map, channel_addresses_by_kind_and_position)
{
    channels chans;
    // none marks an address kind that a channel does not have.
    constexpr std::uint32_t none = report::modbus_addresses::none;
    struct expected {
        const channel* ch;
        report::modbus_addresses a;
    };
    // The expected values fit strides over zero-based positions. Status bits sit at base + group *
    // 0x100 + channel * 8, with bases 0 (DI), 0x4000 (AI), 0x8000 (DO) and 0xC000 (AO); DI group 2
    // channel 5 gives 0x200 + 0x28 = 0x228. Register pairs sit at base + group * 16 + channel * 2:
    // AI input registers at 0x0000 (1,2 gives 0x14), AO holding at 0xD000 and AO input at 0x1000.
    // DO coils sit at 0x1000 + group * 16 + channel, so 3,5 gives 0x1035. Only DO channels carry
    // their positions.
    const expected cases[] = {
        {&chans.discrete_inputs().item(0).item(0), {none, 0x0000, none, none, none, none}},
        {&chans.discrete_inputs().item(2).item(5), {none, 0x0228, none, none, none, none}},
        {&chans.discrete_inputs().item(39).item(15), {none, 0x2778, none, none, none, none}},
        {&chans.analog_inputs().item(0).item(0), {none, 0x4000, none, 0x0000, none, none}},
        {&chans.analog_inputs().item(1).item(2), {none, 0x4110, none, 0x0014, none, none}},
        {&chans.analog_inputs().item(39).item(7), {none, 0x6738, none, 0x027E, none, none}},
        {&chans.discrete_outputs().item(0).item(0), {0x1000, 0x8000, none, none, 0, 0}},
        {&chans.discrete_outputs().item(3).item(5), {0x1035, 0x8328, none, none, 3, 5}},
        {&chans.discrete_outputs().item(39).item(9), {0x1279, 0xA748, none, none, 39, 9}},
        {&chans.analog_outputs().item(0).item(0), {none, 0xC000, 0xD000, 0x1000, none, none}},
        {&chans.analog_outputs().item(39).item(7), {none, 0xE738, 0xD27E, 0x127E, none, none}},
    };
    for (const expected& e : cases) {
        const report::modbus_addresses a = report::channel_modbus_addresses(*e.ch);
        // The channel's ident names the failing case in the output.
        SCOPED_TRACE(e.ch->id_text());
        EXPECT_EQ(a.coil_address, e.a.coil_address);
        EXPECT_EQ(a.status_bits, e.a.status_bits);
        EXPECT_EQ(a.holding_register, e.a.holding_register);
        EXPECT_EQ(a.input_register, e.a.input_register);
        EXPECT_EQ(a.group_index, e.a.group_index);
        EXPECT_EQ(a.channel_index, e.a.channel_index);
    }

    // A channel outside a group list has no position, so no address.
    const analog_input loose;
    const report::modbus_addresses a = report::channel_modbus_addresses(loose);
    EXPECT_EQ(a.status_bits, none);
    EXPECT_EQ(a.input_register, none);
    EXPECT_EQ(a.coil_address, none);
}

// ---- channel pages, byte for byte ---------------------------------------------------------------

TEST(address_map, discrete_input_page_byte_exact)
{
    test::temp_dir dir;
    channels chans;
    chans.discrete_inputs().item(39).item(15).enabled = true;
    chans.discrete_inputs().item(39).item(14).set_descr(hostile); // disabled: no trace
    const std::string path = (dir.path() / "di.html").string();
    EXPECT_TRUE(report::write_di_html(chans.discrete_inputs(), path));
    // With one address column, the third header spans two rows and the second header row stays
    // empty. The group spans its eight status bits, 0x2778 to 0x277F in order, and a bare
    // separator row comes before the tail.
    EXPECT_EQ(file_bytes(path), page_head
                  + "<table .bord COLS = '3' BORDER='2'><tr><th ROWSPAN='2'>Channel</th ROWSPAN='2'>\n"
                    "<th ROWSPAN='2'>Param</th ROWSPAN='2'>\n"
                    "<th ROWSPAN='2'>Addr (func 0x2 read)</th ROWSPAN='2'>\n"
                    "</tr>\n"
                    "<tr></tr>\n"
                    "<tr><td ROWSPAN='8' VALIGN='TOP'>DI40.16</td ROWSPAN='8' VALIGN='TOP'>\n"
                    "<td>Lim HH</td>\n<td>0x2778</td>\n</tr>\n"
                    "<tr><td>Lim H</td>\n<td>0x2779</td>\n</tr>\n"
                    "<tr><td>Lim LL</td>\n<td>0x277A</td>\n</tr>\n"
                    "<tr><td>Lim L</td>\n<td>0x277B</td>\n</tr>\n"
                    "<tr><td>Lim LT</td>\n<td>0x277C</td>\n</tr>\n"
                    "<tr><td>Invalid/Uninited value</td>\n<td>0x277D</td>\n</tr>\n"
                    "<tr><td>Chan active</td>\n<td>0x277E</td>\n</tr>\n"
                    "<tr><td>Lim HT</td>\n<td>0x277F</td>\n</tr>\n"
                    "<tr></tr>\n"
                  + page_tail);
}

TEST(address_map, discrete_output_page_byte_exact)
{
    test::temp_dir dir;
    channels chans;
    chans.discrete_outputs().item(39).item(9).enabled = true;
    const std::string path = (dir.path() / "do.html").string();
    EXPECT_TRUE(report::write_do_html(chans.discrete_outputs(), path));
    // DO40.10 is group 39, channel 9. Only its first row has coil cells, the same coil 0x1279 for
    // reading with function 0x01 and writing with 0x05; the other rows give only a status bit.
    EXPECT_EQ(file_bytes(path), page_head
                  + "<table .bord COLS = '5' BORDER='2'><tr><th ROWSPAN='2'>Channel</th ROWSPAN='2'>\n"
                    "<th ROWSPAN='2'>Param</th ROWSPAN='2'>\n"
                    "<th COLSPAN='3'>Addr</th COLSPAN='3'>\n"
                    "</tr>\n"
                    "<tr><th>Func 0x01 read</th>\n<th>Func 0x02 read</th>\n<th>Func 0x05 write</th>\n</tr>\n"
                    "<tr><td ROWSPAN='4' VALIGN='TOP'>DO40.10</td ROWSPAN='4' VALIGN='TOP'>\n"
                    "<td>Logic state</td>\n<td>0x1279</td>\n<td>0xA748</td>\n<td>0x1279</td>\n</tr>\n"
                    "<tr><td>Phys state</td>\n<td></td>\n<td>0xA749</td>\n<td></td>\n</tr>\n"
                    "<tr><td>Invalid/Uninited value</td>\n<td></td>\n<td>0xA74A</td>\n<td></td>\n</tr>\n"
                    "<tr><td>Chan active</td>\n<td></td>\n<td>0xA74B</td>\n<td></td>\n</tr>\n"
                    "<tr></tr>\n"
                  + page_tail);
}

TEST(address_map, analog_row_groups_byte_exact)
{
    channels chans;
    chans.analog_inputs().item(0).item(0).enabled = true;
    chans.analog_outputs().item(0).item(0).enabled = true;

    // write_ai_table writes the table alone, without page head and tail, into a stream compared
    // directly with the expected text.
    report::stream ai;
    EXPECT_TRUE(report::write_ai_table(ai, chans.analog_inputs()));
    // The analog group has nine rows: the current value as a register pair read with function
    // 0x04, then the eight status bits read with 0x02.
    EXPECT_EQ(ai, "<table .bord COLS = '4' BORDER='2'><tr><th ROWSPAN='2'>Channel</th ROWSPAN='2'>\n"
                  "<th ROWSPAN='2'>Param</th ROWSPAN='2'>\n"
                  "<th COLSPAN='2'>Addr</th COLSPAN='2'>\n"
                  "</tr>\n"
                  "<tr><th>Func 0x02 read</th>\n<th>Func 0x04 read</th>\n</tr>\n"
                  "<tr><td ROWSPAN='9' VALIGN='TOP'>AI1.1</td ROWSPAN='9' VALIGN='TOP'>\n"
                  "<td>Current value</td>\n<td></td>\n<td>0x0000 - 0x0001</td>\n</tr>\n"
                  "<tr><td>Lim HH</td>\n<td>0x4000</td>\n<td></td>\n</tr>\n"
                  "<tr><td>Lim H</td>\n<td>0x4001</td>\n<td></td>\n</tr>\n"
                  "<tr><td>Lim LL</td>\n<td>0x4002</td>\n<td></td>\n</tr>\n"
                  "<tr><td>Lim L</td>\n<td>0x4003</td>\n<td></td>\n</tr>\n"
                  "<tr><td>Lim LT</td>\n<td>0x4004</td>\n<td></td>\n</tr>\n"
                  "<tr><td>Invalid/Uninited value</td>\n<td>0x4005</td>\n<td></td>\n</tr>\n"
                  "<tr><td>Chan active</td>\n<td>0x4006</td>\n<td></td>\n</tr>\n"
                  "<tr><td>Lim HT</td>\n<td>0x4007</td>\n<td></td>\n</tr>\n"
                  "<tr></tr>\n"
                  "</table>\n");

    report::stream ao;
    EXPECT_TRUE(report::write_ao_table(ao, chans.analog_outputs()));
    // The output's current value is read as holding registers at 0xD000 and as input registers at
    // 0x1000. It is written at the holding address with function 0x10, which the heading prints as
    // 0x010.
    EXPECT_EQ(ao, "<table .bord COLS = '6' BORDER='2'><tr><th ROWSPAN='2'>Channel</th ROWSPAN='2'>\n"
                  "<th ROWSPAN='2'>Param</th ROWSPAN='2'>\n"
                  "<th COLSPAN='4'>Addr</th COLSPAN='4'>\n"
                  "</tr>\n"
                  "<tr><th>Func 0x02 read</th>\n<th>Func 0x03 read</th>\n<th>Func 0x04 read</th>\n"
                  "<th>Func 0x010 write</th>\n</tr>\n"
                  "<tr><td ROWSPAN='9' VALIGN='TOP'>AO1.1</td ROWSPAN='9' VALIGN='TOP'>\n"
                  "<td>Current value</td>\n<td></td>\n<td>0xD000 - 0xD001</td>\n<td>0x1000 - 0x1001</td>\n"
                  "<td>0xD000 - 0xD001</td>\n</tr>\n"
                  "<tr><td>Lim HH</td>\n<td>0xC000</td>\n<td></td>\n<td></td>\n<td></td>\n</tr>\n"
                  "<tr><td>Lim H</td>\n<td>0xC001</td>\n<td></td>\n<td></td>\n<td></td>\n</tr>\n"
                  "<tr><td>Lim LL</td>\n<td>0xC002</td>\n<td></td>\n<td></td>\n<td></td>\n</tr>\n"
                  "<tr><td>Lim L</td>\n<td>0xC003</td>\n<td></td>\n<td></td>\n<td></td>\n</tr>\n"
                  "<tr><td>Lim LT</td>\n<td>0xC004</td>\n<td></td>\n<td></td>\n<td></td>\n</tr>\n"
                  "<tr><td>Invalid/Uninited value</td>\n<td>0xC005</td>\n<td></td>\n<td></td>\n<td></td>\n</tr>\n"
                  "<tr><td>Chan active</td>\n<td>0xC006</td>\n<td></td>\n<td></td>\n<td></td>\n</tr>\n"
                  "<tr><td>Lim HT</td>\n<td>0xC007</td>\n<td></td>\n<td></td>\n<td></td>\n</tr>\n"
                  "<tr></tr>\n"
                  "</table>\n");
}

// ---- channel pages through the HTML parser --------------------------------------------------------

// One seeded page per kind: the first channel of the first group, one inside, the last of the
// last group enabled; their neighbours disabled, one of them with a description full of markup.
struct channel_page_case {
    // The page file name, which also selects the list and the writer in write_seeded.
    const char* file;
    std::size_t head_cells;   // cells of the first header row
    std::size_t head2_cells;  // of the second (none for discrete inputs)
    std::size_t group_rows;   // rows of one channel's group
    // idents lists the group openers expected on the page in order; rows holds the cell texts of
    // the checked channel's group.
    std::vector<std::string> idents;
    std::string checked;      // a channel whose rows are compared whole
    texts rows;
};

// Enables three channels of the list the file name selects and gives hostile descriptions to the
// enabled first channel and to two disabled neighbours. It then writes that page and parses it
// back. The writer's answer goes out through result, since the rows are the return value. The last
// group must have at least two channels.
std::vector<row> write_seeded(channels& chans, const channel_page_case& c, const std::string& path, bool& result)
{
    const std::string name = c.file;
    // Any file name other than the first three selects the discrete outputs.
    channel_groups* list = name == "ai.html"   ? static_cast<channel_groups*>(&chans.analog_inputs())
                           : name == "di.html" ? static_cast<channel_groups*>(&chans.discrete_inputs())
                           : name == "ao.html" ? static_cast<channel_groups*>(&chans.analog_outputs())
                                               : static_cast<channel_groups*>(&chans.discrete_outputs());
    // Positions of the last group and its last channel come from the list's own counts, so each
    // kind's sizes are not written here.
    const std::size_t last_group = list->item_count() - 1;
    const std::size_t last = list->item(last_group).item_count() - 1;
    list->item(0).item(0).enabled = true;
    list->item(0).item(0).set_descr(hostile);
    list->item(0).item(1).set_descr(hostile);
    list->item(1).item(2).enabled = true;
    list->item(last_group).item(last).enabled = true;
    list->item(last_group).item(last - 1).set_descr(hostile);

    if (name == "ai.html")
        result = report::write_ai_html(chans.analog_inputs(), path);
    else if (name == "di.html")
        result = report::write_di_html(chans.discrete_inputs(), path);
    else if (name == "ao.html")
        result = report::write_ao_html(chans.analog_outputs(), path);
    else
        result = report::write_do_html(chans.discrete_outputs(), path);
    return page_rows(path);
}

TEST(address_map, seeded_channel_pages_through_an_html_parser)
{
    // The checked rows follow each kind's stride. AI40.8's status bits start at 0x6738, and its
    // value is at input register 0x027E. DI2.3, group 1 channel 2, starts at 0x100 + 0x10 =
    // 0x0110. DO2.3's coil is 0x1000 + 16 + 2 = 0x1012, with status bits from 0x8110.
    const channel_page_case cases[] = {
        {"ai.html", 3, 2, 9, {"AI1.1", "AI2.3", "AI40.8"}, "AI40.8",
         {{"AI40.8", "Current value", "", "0x027E - 0x027F"},
          {"Lim HH", "0x6738", ""},
          {"Lim H", "0x6739", ""},
          {"Lim LL", "0x673A", ""},
          {"Lim L", "0x673B", ""},
          {"Lim LT", "0x673C", ""},
          {"Invalid/Uninited value", "0x673D", ""},
          {"Chan active", "0x673E", ""},
          {"Lim HT", "0x673F", ""}}},
        {"di.html", 3, 0, 8, {"DI1.1", "DI2.3", "DI40.16"}, "DI2.3",
         {{"DI2.3", "Lim HH", "0x0110"},
          {"Lim H", "0x0111"},
          {"Lim LL", "0x0112"},
          {"Lim L", "0x0113"},
          {"Lim LT", "0x0114"},
          {"Invalid/Uninited value", "0x0115"},
          {"Chan active", "0x0116"},
          {"Lim HT", "0x0117"}}},
        {"ao.html", 3, 4, 9, {"AO1.1", "AO2.3", "AO40.8"}, "AO40.8",
         {{"AO40.8", "Current value", "", "0xD27E - 0xD27F", "0x127E - 0x127F", "0xD27E - 0xD27F"},
          {"Lim HH", "0xE738", "", "", ""},
          {"Lim H", "0xE739", "", "", ""},
          {"Lim LL", "0xE73A", "", "", ""},
          {"Lim L", "0xE73B", "", "", ""},
          {"Lim LT", "0xE73C", "", "", ""},
          {"Invalid/Uninited value", "0xE73D", "", "", ""},
          {"Chan active", "0xE73E", "", "", ""},
          {"Lim HT", "0xE73F", "", "", ""}}},
        {"do.html", 3, 3, 4, {"DO1.1", "DO2.3", "DO40.10"}, "DO2.3",
         {{"DO2.3", "Logic state", "0x1012", "0x8110", "0x1012"},
          {"Phys state", "", "0x8111", ""},
          {"Invalid/Uninited value", "", "0x8112", ""},
          {"Chan active", "", "0x8113", ""}}},
    };
    for (const channel_page_case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case gets its own directory and fresh channels, so one kind's seeding never reaches
        // another page.
        test::temp_dir dir;
        channels chans;
        const std::string path = (dir.path() / c.file).string();
        bool result = false;
        const std::vector<row> rows = write_seeded(chans, c, path, result);
        EXPECT_TRUE(result);

        // Two header rows, then per channel its group and an empty separator row.
        ASSERT_EQ(rows.size(), 2 + c.idents.size() * (c.group_rows + 1));
        // The first header row always has three cells: Channel, Param and the address heading.
        ASSERT_EQ(rows[0].size(), c.head_cells);
        EXPECT_EQ(rows[0][0].text, "Channel");
        EXPECT_EQ(rows[0][0].rowspan, "2");
        EXPECT_EQ(rows[0][1].text, "Param");
        EXPECT_EQ(rows[0][1].rowspan, "2");
        EXPECT_EQ(rows[1].size(), c.head2_cells);
        // The address header spans the address columns; with one column it spans the rows.
        if (c.head2_cells > 0) {
            EXPECT_EQ(rows[0][2].colspan, std::to_string(c.head2_cells));
        } else {
            EXPECT_EQ(rows[0][2].rowspan, "2");
        }
        // Disabled channels, including those with hostile descriptions, open no group, so only the
        // three enabled idents appear.
        EXPECT_EQ(group_idents(rows), c.idents);
        for (const std::string& ident : c.idents) {
            const std::size_t start = group_start(rows, ident);
            ASSERT_LT(start + c.group_rows, rows.size());
            // Each group's first cell spans exactly its rows and is aligned to the top, and the
            // row after the group is an empty separator.
            EXPECT_EQ(rows[start][0].rowspan, std::to_string(c.group_rows));
            EXPECT_EQ(rows[start][0].valign, "TOP");
            EXPECT_TRUE(rows[start + c.group_rows].empty()) << ident;
        }
        EXPECT_EQ(row_texts(rows, group_start(rows, c.checked), c.group_rows), c.rows);
        // The cols attribute counts two label columns plus the address columns, at least one: 3
        // for DI, 4 for AI, 5 for DO and 6 for AO.
        EXPECT_EQ(xpath(path, "string(//table/@cols)"), std::to_string(2 + std::max<std::size_t>(c.head2_cells, 1)));

        // Descriptions are no part of this layout: no markup of theirs reaches the page.
        const std::string bytes = file_bytes(path);
        EXPECT_EQ(bytes.find("<&"), std::string::npos);
        // The escaped form is searched too, so a description that was escaped into the page would
        // not pass for one left out.
        EXPECT_EQ(bytes.find("&lt;&amp;"), std::string::npos);
        EXPECT_EQ(bytes.substr(bytes.size() - page_tail.size()), page_tail);
    }
}

TEST(address_map, channel_pages_without_enabled_channels_are_written_and_answer_false)
{
    test::temp_dir dir;
    channels chans;
    // A disabled channel with a hostile description shows it still adds no rows to a page with
    // nothing enabled.
    chans.analog_inputs().item(3).item(3).set_descr(hostile);
    const std::string ai = (dir.path() / "ai.html").string();
    const std::string di = (dir.path() / "di.html").string();
    const std::string ao = (dir.path() / "ao.html").string();
    const std::string dout = (dir.path() / "do.html").string();
    EXPECT_FALSE(report::write_ai_html(chans.analog_inputs(), ai));
    EXPECT_FALSE(report::write_di_html(chans.discrete_inputs(), di));
    EXPECT_FALSE(report::write_ao_html(chans.analog_outputs(), ao));
    EXPECT_FALSE(report::write_do_html(chans.discrete_outputs(), dout));
    for (const std::string& path : {ai, di, ao, dout}) {
        SCOPED_TRACE(path);
        const std::vector<row> rows = page_rows(path);
        // Only the two header rows remain. The bytes just before the tail close the second header
        // row, so neither group nor separator follows.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].size(), 3u);
        const std::string bytes = file_bytes(path);
        EXPECT_EQ(bytes.compare(0, page_head.size(), page_head), 0);
        EXPECT_EQ(bytes.substr(bytes.size() - page_tail.size() - 6), "</tr>\n" + page_tail);
    }
    // For discrete inputs, that second header row has no cells, since their single address column
    // spans both header rows.
    EXPECT_EQ(page_rows(di)[1].size(), 0u);
}

TEST(address_map, full_configuration_lists_every_enabled_channel_and_regulator)
{
    test::temp_dir dir;
    const std::unique_ptr<zelta7> root = test::make_full_config();
    const ::channels& chans = root->chans;
    // The full configuration enables nearly every channel; the one analog output it leaves
    // disabled must leave no group.
    const auto enabled_idents = [](const channel_groups& list) {
        std::vector<std::string> out;
        for (std::size_t g = 0; g < list.item_count(); ++g)
            for (std::size_t c = 0; c < list.item(g).item_count(); ++c)
                if (list.item(g).item(c).enabled)
                    out.push_back(list.item(g).item(c).id_text());
        return out;
    };
    // rows is the size of one channel's group on that page; first and last are the expected first
    // and last openers.
    struct page {
        const char* file;
        const channel_groups& list;
        std::size_t rows;
        const char* first;
        const char* last;
    };
    const page pages[] = {
        {"ai.html", chans.analog_inputs(), 9, "AI1.1", "AI40.8"},
        {"di.html", chans.discrete_inputs(), 8, "DI1.1", "DI40.16"},
        {"ao.html", chans.analog_outputs(), 9, "AO1.1", "AO40.8"},
        {"do.html", chans.discrete_outputs(), 4, "DO1.1", "DO40.10"},
    };
    EXPECT_LT(enabled_idents(chans.analog_outputs()).size(), 320u);
    for (const page& p : pages) {
        SCOPED_TRACE(p.file);
        const std::string path = (dir.path() / p.file).string();
        const std::string name = p.file;
        // The writer is chosen by file name, as in write_seeded.
        const bool written = name == "ai.html" ? report::write_ai_html(chans.analog_inputs(), path)
                             : name == "di.html" ? report::write_di_html(chans.discrete_inputs(), path)
                             : name == "ao.html" ? report::write_ao_html(chans.analog_outputs(), path)
                                                 : report::write_do_html(chans.discrete_outputs(), path);
        EXPECT_TRUE(written);
        const std::vector<row> rows = page_rows(path);
        const std::vector<std::string> expected = enabled_idents(p.list);
        // Two header rows, plus a group and a separator for each enabled channel.
        EXPECT_EQ(rows.size(), 2 + expected.size() * (p.rows + 1));
        const std::vector<std::string> idents = group_idents(rows);
        EXPECT_EQ(idents, expected);
        ASSERT_FALSE(idents.empty());
        EXPECT_EQ(idents.front(), p.first);
        EXPECT_EQ(idents.back(), p.last);
        // Counting the td cells whose rowspan equals the group size checks the group count through
        // XPath as well as through the row parser.
        EXPECT_EQ(xpath(path, "count(//td[@rowspan='" + std::to_string(p.rows) + "'])"),
                  std::to_string(expected.size()));
    }

    // Every fourth regulator is disabled; the blocks still follow the list positions.
    const std::string regs = (dir.path() / "regs.html").string();
    EXPECT_TRUE(report::write_regs_html(root->regs, regs));
    const std::vector<row> rows = page_rows(regs);
    const std::vector<std::string> idents = group_idents(rows);
    // 75 regulators are enabled. With REG4 disabled, REG5 is the fourth opener; with REG100
    // disabled, REG99 is the last.
    ASSERT_EQ(idents.size(), 75u);
    EXPECT_EQ(idents[0], "REG1");
    EXPECT_EQ(idents[3], "REG5");
    EXPECT_EQ(idents.back(), "REG99");
    const std::size_t last = group_start(rows, "REG99");
    // REG99 is list position 98, so its block starts at 98 * 0x200 = 0xC400, counted by position,
    // not by its rank among enabled regulators.
    EXPECT_EQ(row_texts(rows, last, 1), (texts {{"REG99", "Mode", "0xC400", "0xC400", ""}}));
}

// ---- regulators -----------------------------------------------------------------------------------

TEST(address_map, regulator_blocks_follow_list_positions)
{
    test::temp_dir dir;
    regulator_list regs;
    // The list is filled to capacity with default regulators; only the two enabled below open
    // groups, so the defaults start disabled.
    for (std::size_t i = 0; i < regulator_list::capacity; ++i)
        regs.push_back(regulator());
    regs.at(1).enabled = true;  // REG2, after a disabled REG1
    regs.at(99).enabled = true; // REG100
    regs.at(0).set_descr(hostile);
    const std::string path = (dir.path() / "regs.html").string();
    EXPECT_TRUE(report::write_regs_html(regs, path));

    const std::vector<row> rows = page_rows(path);
    // Two header rows, plus two groups of 17 parameter rows and a separator each.
    ASSERT_EQ(rows.size(), 2u + 2 * 18);
    EXPECT_EQ(row_texts(rows, 0, 2), (texts {{"Regulator", "Param", "Addr"},
                                             {"Func 0x03 read", "Func 0x06 write", "Func 0x010 write"}}));
    EXPECT_EQ(rows[0][2].colspan, "3");
    EXPECT_EQ(group_idents(rows), (std::vector<std::string> {"REG2", "REG100"}));
    EXPECT_EQ(rows[2][0].rowspan, "17");
    // A block starts at position * 0x200 with four single registers: Mode, Conf, Active group and
    // Spec alg. Conf has no write cell, while the others are written with function 0x06. Thirteen
    // register pairs follow from start + 0x100, each written with function 0x10. REG2, position 1,
    // thus starts at 0x0200 with Task at 0x0300.
    EXPECT_EQ(row_texts(rows, 2, 18), (texts {
                                          {"REG2", "Mode", "0x0200", "0x0200", ""},
                                          {"Conf", "0x0201", "", ""},
                                          {"Active group", "0x0202", "0x0202", ""},
                                          {"Spec alg", "0x0203", "0x0203", ""},
                                          {"Task", "0x0300 - 0x0301", "", "0x0300 - 0x0301"},
                                          {"Valve open", "0x0302 - 0x0303", "", "0x0302 - 0x0303"},
                                          {"K0", "0x0304 - 0x0305", "", "0x0304 - 0x0305"},
                                          {"Kp", "0x0306 - 0x0307", "", "0x0306 - 0x0307"},
                                          {"Ti", "0x0308 - 0x0309", "", "0x0308 - 0x0309"},
                                          {"Td", "0x030A - 0x030B", "", "0x030A - 0x030B"},
                                          {"Filter time", "0x030C - 0x030D", "", "0x030C - 0x030D"},
                                          {"Spec K0", "0x030E - 0x030F", "", "0x030E - 0x030F"},
                                          {"Spec Kp", "0x0310 - 0x0311", "", "0x0310 - 0x0311"},
                                          {"Spec Ti", "0x0312 - 0x0313", "", "0x0312 - 0x0313"},
                                          {"D1", "0x0314 - 0x0315", "", "0x0314 - 0x0315"},
                                          {"D2", "0x0316 - 0x0317", "", "0x0316 - 0x0317"},
                                          {"Valve close", "0x0318 - 0x0319", "", "0x0318 - 0x0319"},
                                          {},
                                      }));
    const std::size_t last = group_start(rows, "REG100");
    // REG100 is position 99: 99 * 0x200 = 0xC600, and its last value sits at 0xC600 + 0x118 =
    // 0xC718.
    EXPECT_EQ(row_texts(rows, last, 1), (texts {{"REG100", "Mode", "0xC600", "0xC600", ""}}));
    // last + 16 is the group's seventeenth row, followed by the empty separator.
    EXPECT_EQ(row_texts(rows, last + 16, 2), (texts {{"Valve close", "0xC718 - 0xC719", "", "0xC718 - 0xC719"}, {}}));

    const std::string bytes = file_bytes(path);
    // The hostile description on disabled REG1 leaves no trace in the bytes.
    EXPECT_EQ(bytes.find("<&"), std::string::npos);
    const std::string start = page_head
        + "<table .bord COLS = '5' BORDER='2'><tr><th ROWSPAN='2'>Regulator</th ROWSPAN='2'>\n"
          "<th ROWSPAN='2'>Param</th ROWSPAN='2'>\n"
          "<th COLSPAN='3'>Addr</th COLSPAN='3'>\n"
          "</tr>\n"
          "<tr><th>Func 0x03 read</th>\n<th>Func 0x06 write</th>\n<th>Func 0x010 write</th>\n</tr>\n"
          "<tr><td ROWSPAN='17' VALIGN='TOP'>REG2</td ROWSPAN='17' VALIGN='TOP'>\n"
          "<td>Mode</td>\n<td>0x0200</td>\n<td>0x0200</td>\n<td></td>\n</tr>\n"
          "<tr><td>Conf</td>\n<td>0x0201</td>\n<td></td>\n<td></td>\n</tr>\n"
          "<tr><td>Active group</td>\n<td>0x0202</td>\n<td>0x0202</td>\n<td></td>\n</tr>\n"
          "<tr><td>Spec alg</td>\n<td>0x0203</td>\n<td>0x0203</td>\n<td></td>\n</tr>\n"
          "<tr><td>Task</td>\n<td>0x0300 - 0x0301</td>\n<td></td>\n<td>0x0300 - 0x0301</td>\n</tr>\n";
    EXPECT_EQ(bytes.substr(0, start.size()), start);
    const std::string end = "<tr><td>Valve close</td>\n<td>0xC718 - 0xC719</td>\n<td></td>\n<td>0xC718 - 0xC719</td>\n"
                            "</tr>\n<tr></tr>\n"
        + page_tail;
    ASSERT_GE(bytes.size(), end.size());
    EXPECT_EQ(bytes.substr(bytes.size() - end.size()), end);
}

TEST(address_map, regulator_page_without_enabled_regulators_is_written_and_answers_false)
{
    test::temp_dir dir;
    // Each count writes to its own file, so both pages are read back separately.
    for (const std::size_t count : {std::size_t {0}, std::size_t {3}}) {
        regulator_list regs;
        for (std::size_t i = 0; i < count; ++i)
            regs.push_back(regulator());
        const std::string path = (dir.path() / ("regs" + std::to_string(count) + ".html")).string();
        EXPECT_FALSE(report::write_regs_html(regs, path));
        EXPECT_EQ(page_rows(path).size(), 2u);
    }
}

// ---- tables ---------------------------------------------------------------------------------------

TEST(address_map, tables_page_is_the_fixed_register_window)
{
    test::temp_dir dir;
    const std::string path = (dir.path() / "tbls.html").string();
    // The page takes no configuration, so its rows are the same every time.
    EXPECT_TRUE(report::write_tbls_html(path));

    const std::vector<row> rows = page_rows(path);
    // Two header rows, a three-row selector group, one separator and a 256-row value group with no
    // separator after it.
    ASSERT_EQ(rows.size(), 2u + 3 + 1 + 256);
    // The selector group's ident cell is empty. Table and cell numbers are single registers at
    // 0xE000 and 0xE001, and the cell value is the pair at 0xE002.
    EXPECT_EQ(row_texts(rows, 0, 7), (texts {
                                         {"Table", "Param", "Addr"},
                                         {"Func 0x03 read", "Func 0x06 write", "Func 0x010 write"},
                                         {"", "Tbl num (0-214), (215-255)", "0xE000", "0xE000", ""},
                                         {"Cell num in tbl(0-255)", "0xE001", "0xE001", ""},
                                         {"Cell num value (0xE000 - 0xE001)", "0xE002 - 0xE003", "", "0xE002 - 0xE003"},
                                         {},
                                         {"Tbl num E000", "Value 1", "0xEE00 - 0xEE01", "", "0xEE00 - 0xEE01"},
                                     }));
    EXPECT_EQ(rows[2][0].rowspan, "3");
    EXPECT_EQ(rows[6][0].rowspan, "256");
    EXPECT_EQ(row_texts(rows, 7, 1), (texts {{"Value 2", "0xEE02 - 0xEE03", "", "0xEE02 - 0xEE03"}}));
    // Value n sits at 0xEE00 + 2 * (n - 1): Value 256 is at 0xEE00 + 0x1FE = 0xEFFE.
    EXPECT_EQ(row_texts(rows, rows.size() - 1, 1), (texts {{"Value 256", "0xEFFE - 0xEFFF", "", "0xEFFE - 0xEFFF"}}));

    const std::string bytes = file_bytes(path);
    const std::string start = page_head
        + "<table .bord COLS = '5' BORDER='2'><tr><th ROWSPAN='2'>Table</th ROWSPAN='2'>\n"
          "<th ROWSPAN='2'>Param</th ROWSPAN='2'>\n"
          "<th COLSPAN='3'>Addr</th COLSPAN='3'>\n"
          "</tr>\n"
          "<tr><th>Func 0x03 read</th>\n<th>Func 0x06 write</th>\n<th>Func 0x010 write</th>\n</tr>\n"
          "<tr><td ROWSPAN='3' VALIGN='TOP'></td ROWSPAN='3' VALIGN='TOP'>\n"
          "<td>Tbl num (0-214), (215-255)</td>\n<td>0xE000</td>\n<td>0xE000</td>\n<td></td>\n</tr>\n"
          "<tr><td>Cell num in tbl(0-255)</td>\n<td>0xE001</td>\n<td>0xE001</td>\n<td></td>\n</tr>\n"
          "<tr><td>Cell num value (0xE000 - 0xE001)</td>\n<td>0xE002 - 0xE003</td>\n<td></td>\n"
          "<td>0xE002 - 0xE003</td>\n</tr>\n"
          "<tr></tr>\n"
          "<tr><td ROWSPAN='256' VALIGN='TOP'>Tbl num E000</td ROWSPAN='256' VALIGN='TOP'>\n"
          "<td>Value 1</td>\n<td>0xEE00 - 0xEE01</td>\n<td></td>\n<td>0xEE00 - 0xEE01</td>\n</tr>\n"
          "<tr><td>Value 2</td>\n";
    EXPECT_EQ(bytes.substr(0, start.size()), start);
    // No separator row after the value group.
    const std::string end = "<tr><td>Value 256</td>\n<td>0xEFFE - 0xEFFF</td>\n<td></td>\n<td>0xEFFE - 0xEFFF</td>\n</tr>\n"
        + page_tail;
    ASSERT_GE(bytes.size(), end.size());
    EXPECT_EQ(bytes.substr(bytes.size() - end.size()), end);
}

// ---- translations ---------------------------------------------------------------------------------

TEST(address_map, translated_texts_are_escaped_and_a_value_format_that_does_not_fit_falls_back)
{
    // QCoreApplication keeps references to argc and argv, so they are declared before app and
    // outlive it. An application is made only when none exists, since installing a translator
    // needs an instance.
    int argc = 1;
    char name[] = "address_map_test";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (QCoreApplication::instance() == nullptr)
        app = std::make_unique<QCoreApplication>(argc, argv);
    test::table_translator tr;
    // The translated headers carry markup characters and closing tags. "Value %d" gets a
    // translation without the number, and the table ident label gets one that holds %d.
    tr.texts[{"exporter", "Current value"}] = QStringLiteral("Valeur <courante> & \"x\" 'y'");
    tr.texts[{"exporter", "Regulator"}] = QString::fromUtf8("Régulateur </th></table>");
    tr.texts[{"exporter", "Value %d"}] = QStringLiteral("Wert");
    tr.texts[{"exporter", "Tbl num E000"}] = QStringLiteral("Tabelle %d");
    QCoreApplication::installTranslator(&tr);

    test::temp_dir dir;
    channels chans;
    chans.analog_inputs().item(0).item(0).enabled = true;
    regulator_list regs;
    regs.push_back(regulator());
    regs.at(0).enabled = true;
    const std::string ai = (dir.path() / "ai.html").string();
    const std::string rp = (dir.path() / "regs.html").string();
    const std::string tp = (dir.path() / "tbls.html").string();
    EXPECT_TRUE(report::write_ai_html(chans.analog_inputs(), ai));
    EXPECT_TRUE(report::write_regs_html(regs, rp));
    EXPECT_TRUE(report::write_tbls_html(tp));
    // The translator is removed before it goes out of scope, so later tests do not see it and the
    // application keeps no pointer to it.
    QCoreApplication::removeTranslator(&tr);

    const std::vector<row> ai_rows = page_rows(ai);
    ASSERT_EQ(ai_rows.size(), 12u);
    // The parser reads the translated label back verbatim, while the file holds it escaped, with
    // &#39; for the apostrophe.
    EXPECT_EQ(row_texts(ai_rows, 2, 1), (texts {{"AI1.1", "Valeur <courante> & \"x\" 'y'", "", "0x0000 - 0x0001"}}));
    EXPECT_NE(file_bytes(ai).find("<td>Valeur &lt;courante&gt; &amp; &quot;x&quot; &#39;y&#39;</td>\n"),
              std::string::npos);

    const std::vector<row> reg_rows = page_rows(rp);
    ASSERT_EQ(reg_rows.size(), 2u + 18);
    // The closing tags in the translated header stay cell text: the row still has exactly three
    // cells.
    EXPECT_EQ(reg_rows[0][0].text, "Régulateur </th></table>");
    EXPECT_EQ(reg_rows[0].size(), 3u);

    const std::vector<row> tbl_rows = page_rows(tp);
    ASSERT_EQ(tbl_rows.size(), 2u + 3 + 1 + 256);
    // The table label is printed as translated, %d included. The value labels, given a translation
    // without the number, fall back to "Value 1" through "Value 256".
    EXPECT_EQ(tbl_rows[6][0].text, "Tabelle %d");
    EXPECT_EQ(tbl_rows[6][1].text, "Value 1");
    EXPECT_EQ(tbl_rows.back()[0].text, "Value 256");
}

// ---- failures -------------------------------------------------------------------------------------

TEST(address_map, a_page_that_cannot_be_written_names_its_path)
{
    test::temp_dir dir;
    // The directory does not exist, so opening the file fails; the exception's message must
    // contain the full path.
    const std::string path = (dir.path() / "missing" / "regs.html").string();
    regulator_list regs;
    try {
        // An empty list still makes the writer open the file, so it throws rather than answering
        // false.
        report::write_regs_html(regs, path);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    channels chans;
    // The DO and table writers throw for the same path as well.
    EXPECT_THROW(report::write_do_html(chans.discrete_outputs(), path), std::exception);
    EXPECT_THROW(report::write_tbls_html(path), std::exception);
}

} // namespace address_map_test
