
#include "comm/debugger/emulator_settings.h"
#include "comm/zelbus.h"
#include "common/validator.h"
#include "gui/framework/gui_helpers.h"
#include "gui/shell/search.h"
#include "platform/private_temp.h"
#include "support/full_config.h"
#include "support/full_config_diagrams.h"
#include "support/full_config_schemes.h"
#include "support/zsim_support.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/cnumber.h"
#include "zelta7/debugger/watch.h"
#include "zelta7/devices/modules.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/trend.h"
#include "zelta7/panels/trend_screen.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/process/table.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <csignal>
#include <sys/types.h>

#include "smoke_window.h"

using namespace smoke;

namespace {

class main_window_smoke : public program_test {
};

// The "Search results" dock's table: the lowest large white area in the right part of the
// window (the docks there stand one above the other, the search results last).
QRect search_results_area(const QImage& image)
{
    QRect found;
    for (const white_area& a : white_areas(image))
        if (a.box.left() > image.width() / 2 && a.box.width() >= 100 && a.box.height() >= 60
            && (found.isNull() || a.box.top() > found.top()))
            found = a.box;
    return found;
}

TEST_F(main_window_smoke, the_program_opens_the_project_named_on_its_command_line)
{
    project = save_project(QStringLiteral("smoke project.zlt7"), *test::make_full_config());
    program.start(project);
    ASSERT_TRUE(program.started());

    const QString expected_title = QDir::toNativeSeparators(project) + title_tail;
    shown = wait_for_project(program, screen, expected_title);
    const bool still_running = program.running();
    program.stop();

    const QString picture = picture_path(QStringLiteral("main_window.png"));
    EXPECT_TRUE(still_running) << "the program ended before its window was grabbed";
    ASSERT_FALSE(shown.window.id.isEmpty()) << "no window titled \"..." << title_tail.toStdString() << "\" appeared";
    ASSERT_FALSE(shown.picture.isNull());
    EXPECT_TRUE(shown.picture.save(picture, "PNG")) << picture.toStdString();
    EXPECT_GE(shown.picture.width(), 1000) << picture.toStdString();
    EXPECT_GE(shown.picture.height(), 650) << picture.toStdString();
    EXPECT_GT(shown.rows, 0) << "the project tree shows no rows: " << picture.toStdString();
    EXPECT_EQ(shown.window.title, expected_title);
}

TEST_F(main_window_smoke, a_query_typed_into_the_find_field_fills_the_search_results)
{
    // Two tables whose descriptions hold the query, in a different case than typed.
    const std::unique_ptr<zelta7> config = test::make_full_config();
    ASSERT_GE(config->tables.size(), 2u);
    config->tables.at(0).set_descr("Feed water curve, boiler 1");
    config->tables.at(1).set_descr("FEED WATER curve, boiler 2");
    const QString query = QStringLiteral("feed water");
    const std::size_t hits = collect_search_hits(*config, query.toStdString()).size();
    ASSERT_GE(hits, 2u);
    // More hits than the dock has room for would hide the count in a scrolled table.
    ASSERT_LE(hits, 5u);

    ASSERT_NO_FATAL_FAILURE(open_project(QStringLiteral("smoke search project.zlt7"), *config));

    // The docks may settle after the tree shows: wait for the find field and an empty
    // search results table.
    QImage picture = shown.picture;
    QRect field;
    QRect results;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        field = find_field_area(picture);
        results = search_results_area(picture);
        if ((!field.isNull() && !results.isNull() && ink_rows(picture, results) == 0) || clock.elapsed() > 30000
            || !program.running())
            break;
        QThread::msleep(300);
        picture = grab(screen, shown.window);
    }
    const QString before = picture_path(QStringLiteral("main_window_before_search.png"));
    picture.save(before, "PNG");
    ASSERT_FALSE(field.isNull()) << "no find field among the toolbars: " << before.toStdString();
    ASSERT_FALSE(results.isNull()) << "no search results table in the right docks: " << before.toStdString();
    ASSERT_EQ(ink_rows(picture, results), 0) << "the search results are not empty before the search: " << before.toStdString();
    // The dock's title bar: the strip just above its table, as wide as the table.
    const QRect title_bar(results.left(), std::max(0, results.top() - 24), results.width(), 20);
    const int title_before = ink_columns(picture, title_bar, 128);

    // Click into the field, replace whatever it holds with the query, and see the typed text
    // (black, where the placeholder is grey) before pressing Return. A click that came before
    // the window took input is repeated.
    const QString id = shown.window.id;
    const QPoint centre = field.center();
    bool typed = false;
    clock.restart();
    while (!typed && clock.elapsed() < 60000 && program.running()) {
        ASSERT_TRUE(xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(centre.x()),
            QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1") }));
        ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+a") }));
        ASSERT_TRUE(xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("--"), query }));
        QElapsedTimer wait;
        wait.start();
        while (!typed && wait.elapsed() < 10000 && program.running()) {
            QThread::msleep(200);
            picture = grab(screen, shown.window);
            // More dark columns than the text cursor alone makes.
            typed = ink_columns(picture, field, 80) >= 8;
        }
    }
    ASSERT_TRUE(typed) << "the find field never showed the typed query";
    ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Return") }));

    int rows = 0;
    int title_after = 0;
    clock.restart();
    while (clock.elapsed() < 60000 && program.running()) {
        QThread::msleep(300);
        picture = grab(screen, shown.window);
        rows = ink_rows(picture, results);
        title_after = ink_columns(picture, title_bar, 128);
        if (rows >= static_cast<int>(hits) && title_after > title_before)
            break;
    }
    const bool still_running = program.running();
    program.stop();

    const QString after = picture_path(QStringLiteral("main_window_search.png"));
    EXPECT_TRUE(still_running) << "the program ended during the search";
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(after, "PNG")) << after.toStdString();
    // One row a hit; a horizontal scroll bar under a long object name reads as one more.
    EXPECT_GE(rows, static_cast<int>(hits)) << "the search results show too few rows: " << after.toStdString();
    EXPECT_LE(rows, static_cast<int>(hits) + 1) << after.toStdString();
    // "Search results for 'feed water'" is longer than "Search results".
    EXPECT_GT(title_after, title_before) << "the dock's title did not name the query: " << after.toStdString();
}

// True while the window is mapped and shown on the screen.
bool viewable(const QString& id)
{
    return x_tool(QStringLiteral("xwininfo"), { QStringLiteral("-id"), id }).contains(QStringLiteral("IsViewable"));
}

// The shown top-level windows with their titles.
std::vector<x_window> shown_windows()
{
    std::vector<x_window> out;
    const QString tree = x_tool(QStringLiteral("xwininfo"), { QStringLiteral("-root"), QStringLiteral("-children") });
    const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-fA-F]+) \""));
    for (const QString& l : tree.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(l);
        if (m.hasMatch() && viewable(m.captured(1)))
            out.push_back({ m.captured(1), title_of(m.captured(1)) });
    }
    return out;
}

// The shown window titled title; empty id when there is none.
x_window find_shown_window(const QString& title)
{
    for (const x_window& w : shown_windows())
        if (w.title == title)
            return w;
    return {};
}

// The shown windows beside the main window (dialogs, message boxes), by title.
QStringList other_titles()
{
    QStringList out;
    for (const x_window& w : shown_windows())
        if (!w.title.endsWith(title_tail) && !w.title.isEmpty())
            out << w.title;
    return out;
}

// Does act until a dialog titled title shows, again each five seconds: a key or click that
// came before the window took input is repeated. Empty id when none showed within a minute or
// act failed.
template <class Act>
x_window repeat_until_shown(const running_program& program, const QString& title, Act act)
{
    x_window dialog;
    QElapsedTimer clock;
    clock.start();
    while (dialog.id.isEmpty() && clock.elapsed() < 60000 && program.running()) {
        if (!act())
            return {};
        QElapsedTimer wait;
        wait.start();
        while (dialog.id.isEmpty() && wait.elapsed() < 5000 && program.running()) {
            QThread::msleep(200);
            dialog = find_shown_window(title);
        }
    }
    return dialog;
}

// Presses key in window until a dialog titled title shows.
x_window press_until_shown(const running_program& program, const x_window& window, const QString& key,
                           const QString& title)
{
    return repeat_until_shown(program, title, [&] {
        xdotool({ QStringLiteral("windowfocus"), window.id });
        return xdotool({ QStringLiteral("key"), key });
    });
}

// The memory status: the right half of the status bar, the window's lowest 20 pixel rows.
QRect memory_status_area(const QImage& window)
{
    return QRect(window.width() / 2, window.height() - 20, window.width() - window.width() / 2, 20);
}

// The simulator's device: the processor's identification at zelbus address 1.
std::vector<std::string> processor_device(const processor& cpu)
{
    const std::vector<std::uint8_t> id = cpu.ver.pack();
    return { "--device",
        "1:" + std::to_string(cpu.ver.modif.value()) + ":" + std::to_string(id[2]) + ":" + std::to_string(id[3]) };
}

TEST_F(main_window_smoke, the_read_shortcut_reads_the_processor_into_the_project)
{
    // The project reaches its processor over zelbus TCP on the simulator's host, as any
    // installation would: the program builds its protocol from these settings alone.
    const std::unique_ptr<zelta7> config = test::make_full_config();
    test::zsim_process sim(processor_device(config->cpu));
    config->cpu.comm.type = protocol_type_definition::zelbus;
    config->cpu.comm.use_tcp = true;
    config->cpu.comm.tcp_host = sim.host();
    config->cpu.comm.addr = 1;

    // The device holds the same configuration with a longer first subprogram: what the
    // program reads is not what it opened.
    {
        zelta7 device(*config);
        device.set_cold_restart(true);
        device.prog.at(0).set_text(device.prog.at(0).get_text() + "\nextra = MUL(AI1.1; 7)", true, true);
        const std::unique_ptr<comm::zelbus> link
            = test::connect_zelbus(test::wire::tcp, sim, nullptr, 1, std::chrono::milliseconds(2000));
        link->root = &device;
        ASSERT_NO_THROW(device.cpu.write(*link));
    }
    const unsigned long written = sim.count();

    ASSERT_NO_FATAL_FAILURE(open_project(QStringLiteral("smoke read project.zlt7"), *config));
    // The status bar fills in once the window settled: the picture to compare with is taken
    // after that.
    QThread::msleep(1000);
    const QImage reference = grab(screen, shown.window);
    const int rows_before = tree_rows(reference);
    ASSERT_GT(rows_before, 0) << "the project tree shows no rows";
    const QString before = picture_path(QStringLiteral("main_window_before_read.png"));
    reference.save(before, "PNG");

    // F9 opens the device dialog. A key pressed before the window took the keyboard is
    // pressed again.
    const QString read_title = QStringLiteral("Read");
    const x_window dialog = press_until_shown(program, shown.window, QStringLiteral("F9"), read_title);
    ASSERT_FALSE(dialog.id.isEmpty()) << "no dialog titled \"Read\" appeared; shown: "
                                      << other_titles().join(QStringLiteral(", ")).toStdString();
    // The dialog may still be laying itself out: grab it once it has settled.
    QThread::msleep(500);
    const QImage dialog_picture = grab(screen, dialog);
    const QString dialog_path = picture_path(QStringLiteral("read_dialog.png"));
    ASSERT_FALSE(dialog_picture.isNull());
    EXPECT_TRUE(dialog_picture.save(dialog_path, "PNG")) << dialog_path.toStdString();
    EXPECT_EQ(dialog.title, read_title);
    // A dialog of a few rows, not a second main window.
    EXPECT_LT(dialog_picture.height(), 300) << dialog_path.toStdString();
    EXPECT_EQ(sim.count(), written) << "the program spoke to the device before the dialog was accepted";

    // Enter presses the dialog's default button, which reads.
    xdotool({ QStringLiteral("windowfocus"), dialog.id });
    ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Return") }));

    // The read is over when the device was spoken to, no dialog or box is left, the tree shows
    // the project's parts again and the memory status counts the blocks of the program read
    // from the device (its generated blocks among them, which the opened project leaves to
    // the next write).
    QImage picture;
    int rows = 0;
    QStringList left;
    unsigned long spoken = 0;
    bool status_changed = false;
    const QRect status = memory_status_area(reference);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 120000 && program.running()) {
        QThread::msleep(300);
        spoken = sim.count() - written;
        left = other_titles();
        picture = grab(screen, shown.window);
        rows = tree_rows(picture);
        status_changed = picture.size() == reference.size() && picture.copy(status) != reference.copy(status);
        if (spoken > 0 && left.isEmpty() && rows == rows_before && status_changed)
            break;
        // An error box stays until answered: nothing more will change.
        if (left.contains(QStringLiteral("An error occurred")) || left.contains(QStringLiteral("An unexpected error occurred")))
            break;
    }
    const bool still_running = program.running();
    program.stop();

    const QString after = picture_path(QStringLiteral("main_window_after_read.png"));
    EXPECT_TRUE(still_running) << "the program ended during the read";
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(after, "PNG")) << after.toStdString();
    EXPECT_GT(spoken, 0u) << "the program never reached the simulator";
    EXPECT_TRUE(left.isEmpty()) << "still shown after the read: " << left.join(QStringLiteral(", ")).toStdString();
    // Read into a working root and put in place: the tree shows the same parts as before.
    EXPECT_EQ(rows, rows_before) << "the tree lost or gained rows in the read: " << before.toStdString() << " against "
                                << after.toStdString();
    EXPECT_TRUE(status_changed) << "the memory status does not tell the program read from the device: "
                                << before.toStdString() << " against " << after.toStdString();
}

// The pixels of the watch table's value cells that take hand values while debugging.
QRect hand_value_cells(const QImage& image)
{
    const QRgb colour = qRgb(205, 240, 238);
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffffu) == (colour & 0xffffffu))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The emulators the program under test started: processes whose arguments name the data
// file it writes into this test's own private folder.
std::vector<pid_t> emulators_of(const std::string& cpu_file)
{
    std::vector<pid_t> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t pid = static_cast<pid_t>(entry.toInt(&number));
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        if (arguments.contains(QByteArray::fromStdString(cpu_file)) && arguments.contains(QByteArrayLiteral("--auto")))
            found.push_back(pid);
    }
    return found;
}

TEST_F(main_window_smoke, the_emulator_shortcut_starts_debugging_and_the_watch_dock_shows_values)
{
    // A small project that validates cleanly, watching an analog output that takes hand
    // values: while debugging its value cell is tinted and shows the value read.
    auto config = std::make_unique<zelta7>();
    config->prog.resize(1);
    config->prog.at(0).set_text("x = NOT(1)\n", false, true);
    const cnumber watched(cnumber::group_code(0, channel_type_definition::ao), 0);
    auto* output = dynamic_cast<analog_output*>(config->chans.find_channel(watched));
    ASSERT_NE(output, nullptr);
    output->enabled = true;
    output->is_hand = true;
    // The first row is left empty: debugging makes its value cell the current one, which
    // draws as selected instead of tinted.
    config->debug.watches.clear();
    config->debug.watches.push_back(watch());
    watch w;
    w.str_f = watched.to_text();
    config->debug.watches.push_back(w);
    {
        validator check(config.get());
        config->validate(check);
        ASSERT_TRUE(check.empty()) << (check.messages.empty() ? std::string() : check.messages.front().text);
    }
    // The user's emulator setting names the simulator (the program reads the same per-user
    // settings as this test).
    emulator_settings emulator;
    emulator.emulfolder = test::zsim_path();
    emulator.save();
    const std::string cpu_file = (platform::private_temp_dir() / "EEPR0001.DAT").string();

    ASSERT_NO_FATAL_FAILURE(open_project(QStringLiteral("smoke debug project.zlt7"), *config));
    QThread::msleep(1000);
    const QImage before = grab(screen, shown.window);
    before.save(picture_path(QStringLiteral("main_window_before_debug.png")), "PNG");
    ASSERT_TRUE(hand_value_cells(before).isNull()) << "a value cell is tinted before debugging";

    // "E" opens the emulator settings, which remember the simulator; Enter presses "Run".
    const QString settings_title = QStringLiteral("Emulator settings");
    const x_window dialog = press_until_shown(program, shown.window, QStringLiteral("e"), settings_title);
    ASSERT_FALSE(dialog.id.isEmpty()) << "no dialog titled \"Emulator settings\" appeared; shown: "
                                      << other_titles().join(QStringLiteral(", ")).toStdString();
    QThread::msleep(500);
    xdotool({ QStringLiteral("windowfocus"), dialog.id });
    ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Return") }));

    // Debugging runs once the tinted value cell shows a value: ink in the cell, narrower than
    // the question marks of a watch that was never read.
    QImage picture;
    QRect cell;
    int ink = 0;
    QStringList left;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000 && program.running()) {
        QThread::msleep(300);
        picture = grab(screen, shown.window);
        left = other_titles();
        cell = hand_value_cells(picture);
        ink = cell.isNull() ? 0 : ink_columns(picture, cell, 128);
        if (ink > 0 && ink < 2 * cell.height())
            break;
        if (left.contains(QStringLiteral("An error occurred")) || left.contains(QStringLiteral("Starting emulator")))
            break;
    }
    const int unread_ink = cell.isNull() ? 0 : ink_columns(before, cell, 128);
    const std::vector<pid_t> emulators = emulators_of(cpu_file);
    const bool still_running = program.running();
    program.stop();
    // The program was stopped by a signal, not closed: the emulator it started is ended here.
    for (pid_t pid : emulators)
        ::kill(pid, SIGTERM);

    const QString after = picture_path(QStringLiteral("main_window_debug.png"));
    EXPECT_TRUE(still_running) << "the program ended while debugging";
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(after, "PNG")) << after.toStdString();
    EXPECT_EQ(emulators.size(), 1u) << "the emulator did not run";
    EXPECT_TRUE(left.isEmpty()) << "shown beside the window: " << left.join(QStringLiteral(", ")).toStdString();
    ASSERT_FALSE(cell.isNull()) << "no tinted value cell in the watch dock: " << after.toStdString();
    EXPECT_GT(ink, 0) << "the value cell is empty: " << after.toStdString();
    EXPECT_LT(ink, unread_ink) << "the value cell still shows no value read: " << after.toStdString();
}

// The configuration's spare module at address 1 becomes the module record of the panel at
// position i, so that the panel is on the bus with its own type; false without the spare.
bool put_panel_on_bus(zelta7& config, std::size_t i)
{
    module* spare = config.modules.find_by_address(1);
    if (spare == nullptr)
        return false;
    spare->address = static_cast<std::uint32_t>(41 + i);
    spare->modif = config.panels[i].type_code();
    spare->status_modif = spare->modif;
    config.modules.sort_by_address();
    return true;
}

// The fields a page draws inside the editor area: white boxes of at least a short line edit's
// size. The empty page has none.
int page_fields(const QImage& image, const QRect& area)
{
    int fields = 0;
    for (const white_area& a : white_areas(image.copy(area)))
        if (a.box.width() >= 20 && a.box.height() >= 10)
            ++fields;
    return fields;
}

TEST_F(main_window_smoke, a_panel_of_each_family_shows_its_page)
{
    // The full configuration's second panel, a 1601, is put on the bus, so that the tree
    // shows a panel of each family first: "Panel 1" a 1553, "Panel 2" a 1601.
    const std::unique_ptr<zelta7> config = test::make_full_config();
    ASSERT_TRUE(put_panel_on_bus(*config, 1));
    ASSERT_EQ(config->panels[0].type_code(), 1553u);
    ASSERT_EQ(config->panels[1].type_code(), 1601u);

    ASSERT_NO_FATAL_FAILURE(open_project(QStringLiteral("smoke panel project.zlt7"), *config));
    QThread::msleep(1000);
    QImage picture = grab(screen, shown.window);
    const QRect area = editor_area(picture);
    ASSERT_FALSE(area.isNull()) << "no editor area between the tree and the docks";

    // A click on the tree's first row gives it the keyboard. Letters are the debugger's
    // shortcuts, so the tree is walked by the arrows: "Panels" is the fifth row from the end
    // of the closed tree, Right opens it, Down walks on.
    const QString id = shown.window.id;
    const QPoint first_row(area.left() - 100, area.top() + 8);
    ASSERT_TRUE(xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(first_row.x()),
        QString::number(first_row.y()), QStringLiteral("click"), QStringLiteral("1") }));
    QThread::msleep(300);
    ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("End"), QStringLiteral("Up"), QStringLiteral("Up"),
        QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Right") }));

    QImage pages[2];
    const char* names[2] = { "panel_editor_1553.png", "panel_editor_1601.png" };
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Down") }));
        picture = wait_for_page(program, screen, shown.window, [&](const QImage& p) {
            return page_fields(p, area) >= 4 && (i == 0 || p.copy(area) != pages[0].copy(area));
        });
        const int fields = page_fields(picture, area);
        pages[i] = picture;
        const QString path = picture_path(QLatin1String(names[i]));
        EXPECT_TRUE(picture.save(path, "PNG")) << path.toStdString();
        EXPECT_GE(fields, 4) << "the panel page does not show: " << path.toStdString();
    }
    const bool still_running = program.running();
    program.stop();
    EXPECT_TRUE(still_running) << "the program ended while showing the panels";
    // The two families' pages show different fields and values.
    EXPECT_NE(pages[0].copy(area), pages[1].copy(area)) << "both panels show the same page";
}

} // namespace

namespace {

// Where a page's fields lie: between the project dock on the left and the docks on the right,
// from the dock titles down (a page's first line stands above the tree's white area).
QRect page_area(const QImage& window)
{
    return QRect(window.width() * 28 / 100, 62, window.width() * 46 / 100, window.height() - 62 - 24);
}

// The fields of the page in the area that show a value: white boxes of a line's height with
// text in them. The empty page has none.
int filled_fields(const QImage& image, const QRect& area)
{
    int n = 0;
    for (const white_area& a : white_areas(image))
        if (area.contains(a.box) && a.box.width() >= 16 && a.box.height() >= 12 && a.box.height() <= 40
            && ink_rows(image, a.box) > 0)
            ++n;
    return n;
}

TEST_F(main_window_smoke, the_analog_channel_pages_show_the_projects_values)
{
    // An analog input found by its identifier, an analog output by its description.
    const std::unique_ptr<zelta7> config = test::make_full_config();
    ASSERT_EQ(collect_search_hits(*config, "pressure_after_pump").front().object,
              config->chans.find_channel(cnumber::parse("AI3.4")));
    ASSERT_EQ(collect_search_hits(*config, "Channel 12000:").front().object,
              config->chans.find_channel(cnumber::parse("AO1.1")));
    ASSERT_NO_FATAL_FAILURE(open_project(QStringLiteral("smoke channel pages.zlt7"), *config));
    const QRect area = page_area(shown.picture);
    // The project opens on its module list, whose page shows the processor: a page counts once
    // the area shows something else.
    const QImage start = shown.picture.copy(area);

    const struct {
        const char* query;
        const char* picture;
    } pages[] = {
        {"pressure_after_pump", "ai_editor.png"},
        {"Channel 12000:", "ao_editor.png"},
    };
    for (const auto& page : pages) {
        ASSERT_TRUE(find_with_field(program, shown.window, screen, QString::fromUtf8(page.query))) << page.query;
        const QImage picture = wait_for_page(program, screen, shown.window,
            [&](const QImage& p) { return filled_fields(p, area) >= 4 && p.copy(area) != start; });
        const int filled = filled_fields(picture, area);
        const QString path = picture_path(QLatin1String(page.picture));
        ASSERT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.save(path, "PNG")) << path.toStdString();
        // The page's number and text fields show the channel's values (scale, limits,
        // identifier, description).
        EXPECT_GE(filled, 4) << "the page shows too few values: " << path.toStdString();
    }
    EXPECT_TRUE(program.running());
    program.stop();
}

// The rows of text the page's own view shows: the largest white area whose centre lies in the
// editor area (a tree or a table filling the page; the project tree and the docks lie
// outside).
int page_view_rows(const QImage& image, const QRect& area)
{
    const std::vector<white_area> areas = white_areas(image);
    const white_area* best = largest_white_area(areas, [&](const white_area& a) { return area.contains(a.box.center()); });
    return best != nullptr ? ink_rows(image, best->box) : 0;
}

// The white areas of the page that hold text: line edits, multi-line fields, lists and tables
// showing values, whatever their height. The empty page has none.
int inked_areas(const QImage& image, const QRect& area)
{
    int n = 0;
    for (const white_area& a : white_areas(image))
        if (area.contains(a.box.center()) && a.box.width() >= 16 && a.box.height() >= 12 && ink_rows(image, a.box) > 0)
            ++n;
    return n;
}

// "To parent" in the window: the page of the object above the current one.
bool to_parent(const x_window& window)
{
    xdotool({ QStringLiteral("windowfocus"), window.id });
    return xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+shift+Up") });
}

// A click on the project tree's first row, which gives the tree the keyboard: letters are the
// debugger's shortcuts, so the tree is walked by the arrows. False without an editor area.
bool focus_project_tree(const shown_window& shown)
{
    const QRect tree_area = editor_area(shown.picture);
    if (tree_area.isNull())
        return false;
    const bool clicked = xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), shown.window.id,
        QString::number(tree_area.left() - 100), QString::number(tree_area.top() + 8), QStringLiteral("click"),
        QStringLiteral("1") });
    QThread::msleep(300);
    return clicked;
}

// The keys pressed in the window, which has the keyboard first.
bool tree_keys(const x_window& window, const QStringList& names)
{
    xdotool({ QStringLiteral("windowfocus"), window.id });
    return xdotool(QStringList { QStringLiteral("key") } + names);
}

TEST_F(main_window_smoke, the_discrete_channel_and_group_pages_show_the_projects_values)
{
    // A discrete input found by its identifier, a discrete output by its description; the
    // input's group, its list and the channels above it by "To parent".
    const std::unique_ptr<zelta7> config = test::make_full_config();
    ASSERT_EQ(collect_search_hits(*config, "pump_on").front().object, config->chans.find_channel(cnumber::parse("DI1.2")));
    ASSERT_EQ(collect_search_hits(*config, "Channel 8000:").front().object,
              config->chans.find_channel(cnumber::parse("DO1.1")));
    ASSERT_NO_FATAL_FAILURE(open_project(QStringLiteral("smoke discrete pages.zlt7"), *config));
    const QRect area = page_area(shown.picture);
    // The project opens on its module list, whose page shows the processor: a page counts once
    // the area shows something else.
    const QImage start = shown.picture.copy(area);


    // The input's identifier, description, panel list and panel caption.
    ASSERT_TRUE(find_with_field(program, shown.window, screen, QStringLiteral("pump_on")));
    QImage picture = wait_for_page(program, screen, shown.window,
        [&](const QImage& p) { return inked_areas(p, area) >= 4 && p.copy(area) != start; });
    std::string path = save_page(picture, "di_editor.png");
    EXPECT_GE(inked_areas(picture, area), 4) << "the input page shows too few values: " << path;

    // The group: its caption and its sixteen inputs in the table.
    ASSERT_TRUE(to_parent(shown.window));
    picture = wait_for_page(program, screen, shown.window, [&](const QImage& p) {
        return page_view_rows(p, area) >= 12 && filled_fields(p, area) >= 1;
    });
    path = save_page(picture, "channels_group_editor.png");
    EXPECT_GE(page_view_rows(picture, area), 12) << "the group's table shows too few inputs: " << path;
    EXPECT_GE(filled_fields(picture, area), 1) << "no caption: " << path;

    // The forty groups of the list, then the four kinds of the channels.
    ASSERT_TRUE(to_parent(shown.window));
    picture = wait_for_page(program, screen, shown.window, [&](const QImage& p) { return page_view_rows(p, area) >= 20; });
    save_page(picture, "channels_editor_list.png");
    ASSERT_TRUE(to_parent(shown.window));
    picture = wait_for_page(program, screen, shown.window, [&](const QImage& p) {
        const int rows = page_view_rows(p, area);
        return rows >= 4 && rows <= 6;
    });
    path = save_page(picture, "channels_editor.png");
    EXPECT_GE(page_view_rows(picture, area), 4) << "the channel tree shows too few kinds: " << path;
    EXPECT_LE(page_view_rows(picture, area), 6) << "not the channels: " << path;

    // The output's description and the lengths of its break signal.
    ASSERT_TRUE(find_with_field(program, shown.window, screen, QStringLiteral("Channel 8000:")));
    picture = wait_for_page(program, screen, shown.window, [&](const QImage& p) {
        return inked_areas(p, area) >= 3 && page_view_rows(p, area) < 12;
    });
    path = save_page(picture, "do_editor.png");
    EXPECT_GE(inked_areas(picture, area), 3) << "the output page shows too few values: " << path;
    EXPECT_TRUE(program.running());
    program.stop();
}

} // namespace

namespace {

TEST_F(main_window_smoke, the_screen_pages_show_the_projects_values)
{
    // A bar, an info and a state screen of the first panel, each found by its caption (the
    // state screen by a group caption); the bar's list and the panel's screens by "To parent".
    const std::unique_ptr<zelta7> config = test::make_full_config();
    const panel_screens& screens = config->panels[0].screens;
    const struct {
        const char* query;
        const unit* object;
    } finds[] = {
        { "Bars 2 of panel 1", &screens.bars().at(2) },
        { "Information 1", &screens.infos().at(0) },
        { "<valves> 1", &screens.states().at(0) },
    };
    for (const auto& f : finds)
        ASSERT_EQ(collect_search_hits(*config, f.query).front().object, f.object) << f.query;
    ASSERT_NO_FATAL_FAILURE(open_project(QStringLiteral("smoke screen pages.zlt7"), *config));
    const QRect area = page_area(shown.picture);
    // The project opens on its module list, whose page shows the processor.

    // The next page is the one that shows, in the page's area, something else than the last.
    QImage last = shown.picture;
    const auto next_page = [&](auto shows) {
        last = wait_for_page(program, screen, shown.window,
                             [&](const QImage& p) { return p.copy(area) != last.copy(area) && shows(p); });
        return last;
    };

    // Each table cell is a white area of its own between the grid lines: a page's values are
    // counted as the white areas with text in them.
    // The bar screen: its caption and its bars (the first, a horizontal one, shows twelve).
    ASSERT_TRUE(find_with_field(program, shown.window, screen, QString::fromLatin1(finds[0].query)));
    QImage picture = next_page([&](const QImage& p) { return filled_fields(p, area) >= 1 && inked_areas(p, area) >= 8; });
    std::string path = save_page(picture, "bar_screen_editor.png");
    EXPECT_GE(filled_fields(picture, area), 1) << "no caption: " << path;
    EXPECT_GE(inked_areas(picture, area), 8) << "the bars show too few channels: " << path;

    // The panel's bar screens in their list (two columns a row), then the panel's screens
    // with its two trend screens.
    ASSERT_TRUE(to_parent(shown.window));
    picture = next_page([&](const QImage& p) { return inked_areas(p, area) >= 20; });
    path = save_page(picture, "screens_editor.png");
    EXPECT_GE(inked_areas(picture, area), 20) << "the list shows too few bar screens: " << path;
    ASSERT_TRUE(to_parent(shown.window));
    picture = next_page([&](const QImage& p) {
        const int values = inked_areas(p, area);
        return values >= 8 && values < 20;
    });
    path = save_page(picture, "screens_editor_trends.png");
    EXPECT_LT(inked_areas(picture, area), 20) << "not the trend screens: " << path;

    // The info screen's caption and its cells, several of them filled.
    ASSERT_TRUE(find_with_field(program, shown.window, screen, QString::fromLatin1(finds[1].query)));
    picture = next_page([&](const QImage& p) { return inked_areas(p, area) >= 8; });
    path = save_page(picture, "info_screen_editor.png");
    EXPECT_GE(inked_areas(picture, area), 8) << "the info cells show too few channels: " << path;

    // The state screen: its caption, its four group captions and their tables.
    ASSERT_TRUE(find_with_field(program, shown.window, screen, QString::fromLatin1(finds[2].query)));
    picture = next_page([&](const QImage& p) { return inked_areas(p, area) >= 6; });
    path = save_page(picture, "state_screen_editor.png");
    EXPECT_GE(inked_areas(picture, area), 6) << "the state page shows too few values: " << path;
    EXPECT_TRUE(program.running());
    program.stop();
}

} // namespace


namespace {


// The scheme page over the most complete configuration: a scheme found by its caption and a
// faceplate reached from it through the project tree, each grabbed to build/smoke. The page (not
// the empty one) shows the caption in its field and the canvas at the panel's size with the
// fixture's elements.
TEST_F(main_window_smoke, the_scheme_page_shows_a_faceplate_and_a_scheme_with_their_elements)
{
    // The second panel, a 1601 of version 80 with faceplates, is put on the bus as in the panel
    // test; its first scheme gets a caption the find field can take.
    const std::unique_ptr<zelta7> config = test::make_full_config();
    ASSERT_TRUE(put_panel_on_bus(*config, 1));
    panel& large = config->panels[1];
    ASSERT_GE(large.screens.faces().size(), 2u);
    large.screens.mschs().at(0).set_caption("Smoke scheme");
    // The colour an element of each fills itself with: the canvas shows it where it put
    // the element.
    const auto fill_colour = [&](const msch_screen& s) {
        for (const msch_element& e : s)
            if (!e.transparent_for(large.ver.modpo) && e.type.value() != msch_element_definition::button)
                return color565_to_qcolor(e.bgcolor_for(large.ver.modpo));
        return QColor();
    };
    const QColor face_fill = fill_colour(large.screens.faces().at(1));
    const QColor scheme_fill = fill_colour(large.screens.mschs().at(0));
    ASSERT_TRUE(face_fill.isValid());
    ASSERT_TRUE(scheme_fill.isValid());

    ASSERT_NO_FATAL_FAILURE(open_project(QStringLiteral("smoke scheme pages.zlt7"), *config));
    QThread::msleep(1000);
    QImage picture = grab(screen, shown.window);
    const QRect area = editor_area(picture);
    ASSERT_FALSE(area.isNull()) << "no editor area between the tree and the docks";
    const QImage start = picture.copy(area);

    const auto page_shown = [&](const QImage& p, const QColor& fill) {
        return p.copy(area) != start && pixels_of(p, area, fill) >= 100;
    };

    // The scheme found by its caption.
    ASSERT_TRUE(find_with_field(program, shown.window, screen, QStringLiteral("Smoke scheme")));
    picture = wait_for_page(program, screen, shown.window, [&](const QImage& p) { return page_shown(p, scheme_fill); });
    QThread::msleep(500);
    picture = grab(screen, shown.window);
    std::string path = save_page(picture, "msch_screen_editor.png");
    EXPECT_TRUE(page_shown(picture, scheme_fill)) << "the scheme page does not show: " << path;
    const QImage scheme_page = picture.copy(area);

    // The tree's highlighted row is the scheme's: a click on it gives the tree the keyboard, and
    // the arrows walk past the three other schemes to the faceplates and their second one.
    int selected_row = -1;
    for (int y = area.top(); y < picture.height() - 30 && selected_row < 0; ++y) {
        int blue = 0;
        for (int x = 10; x < area.left() - 20; ++x) {
            const QColor c = picture.pixelColor(x, y);
            blue += c.blue() > 150 && c.red() < 100 && c.green() > 100 && c.green() < 180 ? 1 : 0;
        }
        if (blue >= 60)
            selected_row = y;
    }
    ASSERT_GE(selected_row, 0) << "no highlighted row in the tree: " << path;
    ASSERT_TRUE(xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), shown.window.id,
        QString::number(area.left() - 60), QString::number(selected_row + 6), QStringLiteral("click"), QStringLiteral("1") }));
    QThread::msleep(300);
    ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
        QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Down") }));
    picture = wait_for_page(program, screen, shown.window,
        [&](const QImage& p) { return page_shown(p, face_fill) && p.copy(area) != scheme_page; });
    QThread::msleep(500);
    picture = grab(screen, shown.window);
    path = save_page(picture, "msch_face_editor.png");
    EXPECT_TRUE(page_shown(picture, face_fill)) << "the faceplate page does not show: " << path;
    EXPECT_NE(picture.copy(area), scheme_page) << "the faceplate shows as the scheme did: " << path;
    const bool still_running = program.running();
    program.stop();
    EXPECT_TRUE(still_running);
}

// The schemes of every kind of a 1601 panel and of a five-size one, each chosen in the project
// tree through the find field and grabbed to build/smoke. The page shows the scheme's ground
// and, on it, the fills of its value elements, bars, banner and buttons as the fixture sets them.
TEST_F(main_window_smoke, the_scheme_page_shows_every_kind_on_a_1601_and_a_five_size_panel)
{
    // The fourth panel, a 1601 whose channels carry captions for it, goes on the bus; the first
    // is a 1553 there already. Each scheme of every kind gets a caption of its own.
    const std::unique_ptr<zelta7> config = test::make_full_config();
    ASSERT_TRUE(put_panel_on_bus(*config, 3));
    const struct {
        std::size_t panel;
        const char* caption;
        const char* picture;
    } shots[] = {
        { 3, "Every kind 1601", "msch_screen_editor_every_kind_1601.png" },
        { 0, "Every kind 1553", "msch_screen_editor_every_kind_1553.png" },
    };
    for (const auto& shot : shots) {
        panel& p = config->panels[shot.panel];
        msch_screen& s = p.screens.mschs().at(p.screens.mschs().size() - 1);
        ASSERT_EQ(s.caption, test::every_kind_caption);
        s.set_caption(shot.caption);
        ASSERT_EQ(collect_search_hits(*config, shot.caption).front().object, &s) << shot.caption;
    }
    ASSERT_TRUE(config->panels[3].is_device_type_1601());
    ASSERT_FALSE(config->panels[0].is_device_type_1601());
    // What the fixture fills: the scheme's ground, the value elements' ground, the bars, the
    // first state of the banner and the buttons' ground.
    const struct {
        const char* what;
        std::uint16_t colour;
        int at_least;
    } fills[] = {
        { "the scheme", 0xE73C, 20000 },
        { "the value elements", 0xFFDF, 2000 },
        { "the bars", 0x07E0, 800 },
        { "the banner", 0xFFE0, 300 },
        { "the buttons", 0xC618, 500 },
    };

    ASSERT_NO_FATAL_FAILURE(open_project(QStringLiteral("smoke every kind.zlt7"), *config));
    // The whole screen for the window, so that the canvas shows as much as it can.
    ASSERT_TRUE(xdotool({ QStringLiteral("windowsize"), shown.window.id, QString::number(screen->size().width()),
        QString::number(screen->size().height()) }));
    QThread::msleep(1500);
    shown.picture = grab(screen, shown.window);
    const QRect area = editor_area(shown.picture);
    ASSERT_FALSE(area.isNull()) << "no editor area between the tree and the docks";
    // Where the canvas's scroll area lies: the mouse turns its wheel there, then leaves for the
    // caption's label, so that no element's tip shows.
    const QPoint over_canvas(area.left() + area.width() / 4, area.top() + area.height() / 2);
    const QPoint away(area.left() + 20, area.top() - 10);
    const auto wheel = [&](const QString& button) {
        xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), shown.window.id,
            QString::number(over_canvas.x()), QString::number(over_canvas.y()), QStringLiteral("click"),
            QStringLiteral("--repeat"), QStringLiteral("30"), QStringLiteral("--delay"), QStringLiteral("20"), button });
        xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), shown.window.id, QString::number(away.x()),
            QString::number(away.y()) });
        QThread::msleep(800);
    };
    const auto fills_in = [&](const std::vector<QImage>& pictures, std::uint16_t colour) {
        int n = 0;
        for (const QImage& p : pictures)
            n += pixels_of(p, area, color565_to_qcolor(colour));
        return n;
    };

    QImage pages[2];
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(find_with_field(program, shown.window, screen, QString::fromLatin1(shots[i].caption)));
        QImage picture = wait_for_page(program, screen, shown.window, [&](const QImage& p) {
            return pixels_of(p, area, color565_to_qcolor(fills[0].colour)) >= fills[0].at_least
                && (i == 0 || p.copy(area) != pages[0].copy(area));
        });
        QThread::msleep(500);
        // The canvas's top left, then scrolled right to its top right and down to its bottom
        // right.
        std::vector<QImage> pictures { grab(screen, shown.window) };
        pages[i] = pictures[0];
        std::string path = save_page(pictures[0], shots[i].picture);
        const char* const corners[][2] = { { "7", "_top_right.png" }, { "5", "_bottom_right.png" } };
        for (const auto& corner : corners) {
            wheel(QLatin1String(corner[0]));
            pictures.push_back(grab(screen, shown.window));
            QString name = QString::fromLatin1(shots[i].picture);
            name.replace(QStringLiteral(".png"), QLatin1String(corner[1]));
            path += ", " + save_page(pictures.back(), name.toLatin1().constData());
            EXPECT_NE(pictures.back().copy(area), pictures[pictures.size() - 2].copy(area))
                << "the canvas did not scroll: " << path;
        }
        wheel(QStringLiteral("6"));
        wheel(QStringLiteral("4"));
        for (const auto& f : fills)
            EXPECT_GE(fills_in(pictures, f.colour), f.at_least) << f.what << ": " << path;
    }
    EXPECT_NE(pages[0].copy(area), pages[1].copy(area)) << "both schemes show alike";
    const bool still_running = program.running();
    program.stop();
    EXPECT_TRUE(still_running);
}

TEST_F(main_window_smoke, the_link_node_and_panel_list_pages_show_the_projects_values)
{
    // The most complete configuration has link modules on the bus (so the links show), eight
    // nodes with lines and project file paths, and eight panels.
    const std::unique_ptr<zelta7> config = test::make_full_config();
    ASSERT_GT(config->modules.count_of_kind(module_type_definition::link), 0u);
    ASSERT_EQ(config->nodes.size(), 8u);
    ASSERT_EQ(config->nodes.at(0).size(), 2u);
    ASSERT_NO_FATAL_FAILURE(open_project(QStringLiteral("smoke device pages.zlt7"), *config));
    const QRect area = page_area(shown.picture);
    // The project opens on its module list, whose page shows the processor: a page counts once
    // the area shows something else.
    const QImage start = shown.picture.copy(area);

    // The closed tree ends with the panels, the nodes, the links, the generated subprogram and
    // the valves, walked by the arrows.
    ASSERT_TRUE(focus_project_tree(shown));
    const auto keys = [&](const QStringList& names) { return tree_keys(shown.window, names); };

    // The links: a table of the 32 links, each name in a cell of its own.
    ASSERT_TRUE(keys({ QStringLiteral("End"), QStringLiteral("Up"), QStringLiteral("Up") }));
    QImage picture = wait_for_page(program, screen, shown.window,
        [&](const QImage& p) { return inked_areas(p, area) >= 12 && p.copy(area) != start; });
    std::string path = save_page(picture, "links_editor.png");
    EXPECT_GE(inked_areas(picture, area), 12) << "the links table shows too few links: " << path;

    // The first link: its address and device address.
    ASSERT_TRUE(keys({ QStringLiteral("Right"), QStringLiteral("Down") }));
    picture = wait_for_page(program, screen, shown.window, [&](const QImage& p) {
        const int filled = inked_areas(p, area);
        return filled >= 2 && filled <= 3;
    });
    path = save_page(picture, "link_editor.png");
    EXPECT_GE(filled_fields(picture, area), 2) << "the link page shows too few values: " << path;
    EXPECT_LE(inked_areas(picture, area), 3) << "not the link page: " << path;

    // The nodes: the eight nodes with their names, addresses and interfaces, a cell each.
    ASSERT_TRUE(keys({ QStringLiteral("Left"), QStringLiteral("Left"), QStringLiteral("Up") }));
    picture = wait_for_page(program, screen, shown.window, [&](const QImage& p) { return inked_areas(p, area) == 24; });
    path = save_page(picture, "node_list_editor.png");
    EXPECT_EQ(inked_areas(picture, area), 24) << "the node table: " << path;

    // The first node: its address and its two lines of two groups.
    ASSERT_TRUE(keys({ QStringLiteral("Right"), QStringLiteral("Down") }));
    picture = wait_for_page(program, screen, shown.window, [&](const QImage& p) { return inked_areas(p, area) == 5; });
    path = save_page(picture, "node_editor.png");
    EXPECT_EQ(inked_areas(picture, area), 5) << "the node's address and lines: " << path;

    // The panels: the eight panels by caption.
    ASSERT_TRUE(keys({ QStringLiteral("Left"), QStringLiteral("Left"), QStringLiteral("Up") }));
    picture = wait_for_page(program, screen, shown.window, [&](const QImage& p) { return page_view_rows(p, area) == 8; });
    path = save_page(picture, "panels_editor.png");
    EXPECT_EQ(page_view_rows(picture, area), 8) << "the panel list: " << path;

    EXPECT_TRUE(program.running());
    program.stop();
}


// The modules page's tree: the largest white area in the upper half of the editor area.
QRect module_tree_area(const QImage& image, const QRect& area)
{
    const std::vector<white_area> areas = white_areas(image);
    const white_area* best = largest_white_area(areas, [&](const white_area& a) {
        return area.contains(a.box.center()) && a.box.center().y() < area.center().y();
    });
    return best != nullptr ? best->box : QRect();
}

TEST_F(main_window_smoke, the_modules_page_shows_each_detail_kind_with_the_projects_values)
{
    // The full configuration's modules start with the processor, four plain modules and a
    // plain link module, then a qx310, a qx320, a qx410 and a 1169.
    const std::unique_ptr<zelta7> config = test::make_full_config();
    const std::uint32_t expected[] = { 801, 273, 401, 530, 641, 1041, 1073, 1074, 1089, 1169 };
    for (std::size_t i = 0; i < std::size(expected); ++i)
        ASSERT_EQ(config->modules.at(i).modif.value(), expected[i]) << i;
    ASSERT_NO_FATAL_FAILURE(open_project(QStringLiteral("smoke modules page.zlt7"), *config));
    const QRect area = page_area(shown.picture);

    const auto save = [](const QImage& picture, const QString& name) {
        const QString path = picture_path(QStringLiteral("modules_editor_") + name + QStringLiteral(".png"));
        EXPECT_FALSE(picture.isNull()) << name.toStdString();
        EXPECT_TRUE(picture.save(path, "PNG")) << path.toStdString();
        return path.toStdString();
    };

    // The project opens on its first row, the module list, whose page shows the processor
    // first: the labels and values of its version, serial and protocol fields under the tree.
    const auto detail_of = [&](const QImage& p) {
        const QRect modules = module_tree_area(p, area);
        return modules.isNull() ? QRect() : QRect(area.left(), modules.bottom() + 1, area.width(), area.bottom() - modules.bottom());
    };
    QImage picture = wait_for_page(program, screen, shown.window, [&](const QImage& p) {
        const QRect detail = detail_of(p);
        return !detail.isNull() && ink_rows(p, detail) >= 10;
    });
    std::string path = save(picture, QStringLiteral("processor"));
    const QRect modules = module_tree_area(picture, area);
    ASSERT_FALSE(modules.isNull()) << "no module tree: " << path;
    EXPECT_GE(ink_rows(picture, modules), 4) << "the tree shows too few modules: " << path;
    EXPECT_GE(ink_rows(picture, detail_of(picture)), 10) << "the processor page does not show: " << path;

    // The rows are walked in the Type column, where no editor opens and takes the keys. The
    // current processor row stands highlighted just above the tree's white rows.
    ASSERT_TRUE(xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), shown.window.id,
        QString::number(modules.left() + 150), QString::number(modules.top() - 8), QStringLiteral("click"),
        QStringLiteral("1") }));
    QThread::msleep(300);

    // The white fields and tables of the detail pane that hold the fixture's values.
    const struct {
        int downs;
        const char* name;
        int fields;
    } details[] = {
        // The groups table with DI3.
        { 1, "module", 1 },
        // The two ports' group tables with DI10 and AI11.
        { 5, "qx310", 2 },
        // Port 2's group table with DO20 and the ports' time-outs.
        { 1, "qx320", 3 },
        // The port's table with AO30, its address, mask, gateway and MAC.
        { 1, "qx410", 4 },
        // The sub-module table with the slots and AI20, AI21.
        { 1, "1169", 1 },
    };
    QImage last = picture;
    for (const auto& d : details) {
        SCOPED_TRACE(d.name);
        for (int i = 0; i < d.downs; ++i)
            ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Down") }));
        picture = wait_for_page(program, screen, shown.window, [&](const QImage& p) {
            const QRect detail = detail_of(p);
            return p.copy(area) != last.copy(area) && !detail.isNull() && inked_areas(p, detail) >= d.fields;
        });
        path = save(picture, QLatin1String(d.name));
        EXPECT_NE(picture.copy(area), last.copy(area)) << "the detail did not change: " << path;
        const QRect detail = detail_of(picture);
        EXPECT_FALSE(detail.isNull()) << path;
        if (!detail.isNull()) {
            EXPECT_GE(inked_areas(picture, detail), d.fields) << "too few values: " << path;
        }
        last = picture;
    }
    EXPECT_TRUE(program.running());
    program.stop();
}

} // namespace

namespace {

TEST_F(main_window_smoke, the_trend_pages_show_the_projects_values)
{
    // A trend found by its caption ("контура" typed as the Latin letters it folds to), its
    // trend list by "To parent", and a trend screen by its caption.
    const std::unique_ptr<zelta7> config = test::make_full_config();
    const std::vector<search_hit> trends = collect_search_hits(*config, "kohtypa 15");
    ASSERT_FALSE(trends.empty());
    ASSERT_NE(dynamic_cast<const trend*>(trends.front().object), nullptr) << "the first hit is no trend";
    const std::vector<search_hit> screens = collect_search_hits(*config, "2 of panel 1");
    ASSERT_FALSE(screens.empty());
    ASSERT_NE(dynamic_cast<const trend_screen*>(screens.front().object), nullptr) << "the first hit is no trend screen";
    ASSERT_NO_FATAL_FAILURE(open_project(QStringLiteral("smoke trend pages.zlt7"), *config));
    const QRect area = page_area(shown.picture);
    EXPECT_EQ(filled_fields(shown.picture, area), 0) << "the empty page shows no fields";

    // The trend's caption, its channel and the two ends of its scale.
    ASSERT_TRUE(find_with_field(program, shown.window, screen, QStringLiteral("kohtypa 15")));
    QImage picture = wait_for_page(program, screen, shown.window, [&](const QImage& p) { return inked_areas(p, area) >= 4; });
    std::string path = save_page(picture, "trend_editor.png");
    EXPECT_GE(inked_areas(picture, area), 4) << "the trend page shows too few values: " << path;

    // The panel's trends in use, a row each: the table's cells hold their values.
    ASSERT_TRUE(to_parent(shown.window));
    picture = wait_for_page(program, screen, shown.window, [&](const QImage& p) { return inked_areas(p, area) >= 30; });
    path = save_page(picture, "trends_editor.png");
    EXPECT_GE(inked_areas(picture, area), 30) << "the trend list shows too few trends: " << path;

    // The screen's caption and its slots' trends and text colours, where the trend list stood.
    ASSERT_TRUE(find_with_field(program, shown.window, screen, QStringLiteral("2 of panel 1")));
    const QImage list_picture = picture;
    picture = wait_for_page(program, screen, shown.window, [&](const QImage& p) {
        return filled_fields(p, area) >= 1 && inked_areas(p, area) >= 15 && p.copy(area) != list_picture.copy(area);
    });
    path = save_page(picture, "trend_screen_editor.png");
    EXPECT_GE(filled_fields(picture, area), 1) << "no caption: " << path;
    EXPECT_GE(inked_areas(picture, area), 15) << "the slot table shows too few slots: " << path;
    EXPECT_TRUE(program.running());
    program.stop();
}

} // namespace

namespace {

// The page's multi-line field that shows a formula: the tallest white area with text whose
// centre lies in the page.
QRect formula_field(const QImage& image, const QRect& area)
{
    QRect best;
    for (const white_area& a : white_areas(image))
        if (area.contains(a.box.center()) && a.box.width() >= 100 && ink_rows(image, a.box) > 0
            && a.box.height() > best.height())
            best = a.box;
    return best;
}

// Opens the formula dialog of the output page shown as the user does: the page scrolled to
// its end by the wheel, a click into the formula field, which opens the dialog; closed with
// Escape, the field keeps the focus, Tab goes on to "Edit" and Space presses it. The dialog
// opened by "Edit"; empty id when none showed.
x_window press_formula_edit(const running_program& program, QScreen* screen, const x_window& window, const QRect& area,
                            const char* scrolled_picture)
{
    xdotool({ QStringLiteral("windowfocus"), window.id });
    xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QString::number(area.left() + 12),
              QString::number(area.center().y()), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("40"),
              QStringLiteral("5") });
    // Scrolled when two pictures in a row agree.
    QImage last;
    const QImage picture = wait_for_page(program, screen, window, [&](const QImage& p) {
        const bool still = p == last;
        last = p;
        return still && formula_field(p, area).height() >= 40;
    });
    save_page(picture, scrolled_picture);
    const QRect field = formula_field(picture, area);
    if (field.isNull())
        return {};
    x_window dialog;
    QElapsedTimer clock;
    clock.start();
    while (dialog.id.isEmpty() && clock.elapsed() < 30000 && program.running()) {
        xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QString::number(field.center().x()),
                  QString::number(field.center().y()), QStringLiteral("click"), QStringLiteral("1") });
        QThread::msleep(500);
        dialog = find_shown_window(QStringLiteral("Formula"));
    }
    if (dialog.id.isEmpty())
        return {};
    xdotool({ QStringLiteral("windowfocus"), dialog.id });
    xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
    for (clock.restart(); viewable(dialog.id) && clock.elapsed() < 10000;)
        QThread::msleep(200);
    xdotool({ QStringLiteral("windowfocus"), window.id });
    xdotool({ QStringLiteral("key"), QStringLiteral("Tab") });
    xdotool({ QStringLiteral("key"), QStringLiteral("space") });
    dialog = {};
    for (clock.restart(); dialog.id.isEmpty() && clock.elapsed() < 10000 && program.running();) {
        QThread::msleep(200);
        dialog = find_shown_window(QStringLiteral("Formula"));
    }
    return dialog;
}

TEST_F(main_window_smoke, the_output_pages_open_their_formula_dialogs)
{
    // AO1.2 and DO1.1, found by their descriptions, with the formulas of the configuration
    // (AO1.1 is assigned by hand: its formula cannot be edited).
    const std::unique_ptr<zelta7> config = test::make_full_config();
    ASSERT_EQ(collect_search_hits(*config, "Channel 12001:").front().object,
              config->chans.find_channel(cnumber::parse("AO1.2")));
    ASSERT_EQ(collect_search_hits(*config, "Channel 8000:").front().object,
              config->chans.find_channel(cnumber::parse("DO1.1")));
    const auto* ao = dynamic_cast<const analog_output*>(config->chans.find_channel(cnumber::parse("AO1.2")));
    const auto* dout = dynamic_cast<const discrete_output*>(config->chans.find_channel(cnumber::parse("DO1.1")));
    ASSERT_FALSE(ao->formula.text.empty());
    ASSERT_TRUE(ao->enabled && !ao->is_hand);
    ASSERT_EQ(dout->fml.size(), 3u);
    ASSERT_NO_FATAL_FAILURE(open_project(QStringLiteral("smoke formula dialogs.zlt7"), *config));
    const QRect area = page_area(shown.picture);

    const struct {
        const char* query;
        const char* scrolled;
        const char* picture;
        // What shows the formula: the text lines of the dialog's largest white area (the
        // formula's editor), or the cells with text (the table of the arguments: a channel
        // and a limit each, a discrete output's limit greyed).
        int lines;
        int cells;
    } pages[] = {
        {"Channel 12001:", "ao_editor_formula.png", "aout_formula_dlg.png", 1, 0},
        {"Channel 8000:", "do_editor_formula.png", "dout_formula_dlg.png", 0, 5},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.picture);
        const QImage before = grab(screen, shown.window).copy(area);
        ASSERT_TRUE(find_with_field(program, shown.window, screen, QString::fromUtf8(page.query)));
        wait_for_page(program, screen, shown.window, [&](const QImage& p) { return p.copy(area) != before; });
        const x_window dialog = press_formula_edit(program, screen, shown.window, area, page.scrolled);
        ASSERT_FALSE(dialog.id.isEmpty()) << "no formula dialog showed";
        const auto formula_lines = [](const QImage& p) {
            const std::vector<white_area> areas = white_areas(p);
            const white_area* largest = largest_white_area(areas, [](const white_area&) { return true; });
            return largest != nullptr ? ink_rows(p, largest->box) : 0;
        };
        const QImage picture = wait_for_page(program, screen, dialog, [&](const QImage& p) {
            return formula_lines(p) >= page.lines && inked_areas(p, p.rect()) >= page.cells;
        });
        const int lines = formula_lines(picture);
        const int cells = inked_areas(picture, picture.rect());
        const std::string path = save_page(picture, page.picture);
        EXPECT_GE(lines, page.lines) << "the dialog does not show the formula: " << path;
        EXPECT_GE(cells, page.cells) << "the dialog does not show the arguments: " << path;
        xdotool({ QStringLiteral("windowfocus"), dialog.id });
        xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
        QElapsedTimer clock;
        for (clock.start(); viewable(dialog.id) && clock.elapsed() < 10000;)
            QThread::msleep(200);
        EXPECT_FALSE(viewable(dialog.id)) << "Escape left the dialog open";
    }
    EXPECT_TRUE(program.running());
    program.stop();
}

} // namespace

namespace {

TEST_F(main_window_smoke, the_process_list_pages_and_a_cascade_master_show_the_projects_values)
{
    // The most complete configuration fills the lists (the first regulator a cascade master).
    const std::unique_ptr<zelta7> config = test::make_full_config();
    ASSERT_GE(config->regs.size(), 4u);
    ASSERT_TRUE(config->regs.at(0).casc);
    ASSERT_GE(config->tables.size(), 3u);
    ASSERT_GE(config->tasks.size(), 3u);
    ASSERT_GE(config->valves.size(), 3u);
    ASSERT_NO_FATAL_FAILURE(open_project(QStringLiteral("smoke process pages.zlt7"), *config));
    const QRect area = page_area(shown.picture);
    EXPECT_EQ(filled_fields(shown.picture, area), 0) << "the empty page shows no fields";

    ASSERT_TRUE(focus_project_tree(shown));
    const auto keys = [&](const QStringList& names) { return tree_keys(shown.window, names); };
    QImage last = shown.picture;
    const auto next_page = [&](auto shows) {
        last = wait_for_page(program, screen, shown.window,
                             [&](const QImage& p) { return p.copy(area) != last.copy(area) && shows(p); });
        return last;
    };

    // The closed tree ends with the valves; the tables are five rows above them, the tasks
    // and the regulators above the tables.
    ASSERT_TRUE(keys({ QStringLiteral("End") }));
    QImage picture = next_page([&](const QImage& p) { return inked_areas(p, area) >= 3; });
    std::string path = save_page(picture, "valves_editor.png");
    EXPECT_GE(inked_areas(picture, area), 3) << "the valves table shows too few valves: " << path;

    ASSERT_TRUE(keys({ QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up"),
        QStringLiteral("Up") }));
    picture = next_page([&](const QImage& p) { return inked_areas(p, area) >= 6; });
    path = save_page(picture, "tables_editor.png");
    EXPECT_GE(inked_areas(picture, area), 6) << "the tables with their sizes: " << path;

    ASSERT_TRUE(keys({ QStringLiteral("Up") }));
    picture = next_page([&](const QImage& p) { return inked_areas(p, area) >= 6; });
    path = save_page(picture, "prog_tasks_editor.png");
    EXPECT_GE(inked_areas(picture, area), 6) << "the tasks with their sizes: " << path;

    ASSERT_TRUE(keys({ QStringLiteral("Up"), QStringLiteral("Up") }));
    picture = next_page([&](const QImage& p) { return inked_areas(p, area) >= 8; });
    path = save_page(picture, "regulators_editor.png");
    EXPECT_GE(inked_areas(picture, area), 8) << "the regulators with their states: " << path;

    // The first regulator, a cascade master: its caption, identifier description, pickers,
    // numbers and its partner's outer loop.
    ASSERT_TRUE(keys({ QStringLiteral("Right"), QStringLiteral("Down") }));
    picture = next_page([&](const QImage& p) { return filled_fields(p, area) >= 6; });
    path = save_page(picture, "regulator_editor.png");
    EXPECT_GE(filled_fields(picture, area), 6) << "the regulator page shows too few values: " << path;

    EXPECT_TRUE(program.running());
    program.stop();
}

} // namespace

namespace {

TEST_F(main_window_smoke, the_subprogram_pages_show_a_text_a_schema_and_a_group_member)
{
    // A text subprogram, the schema and the member of the group, each found by its caption; the
    // member is shown on the group's page.
    const std::unique_ptr<zelta7> config = test::make_full_config();
    // The schema's blocks lie beyond the small view of the virtual screen at the usual scale.
    subprogram* schema = config->prog.find_subprogram_by_hash(name_hash(test::full_config::schema_caption));
    ASSERT_NE(schema, nullptr);
    schema->scheme_settings.grid_scale = 30;
    const struct {
        const char* query;
        const char* picture;
        bool member;
    } pages[] = {
        { "Every_operation_of_the_catalogue", "subprogram_text.png", false },
        { test::full_config::schema_caption, "subprogram_schema.png", false },
        { "Called_subprogram_with_a_long", "subprogram_group_member.png", true },
    };
    for (const auto& page : pages) {
        const std::vector<search_hit> hits = collect_search_hits(*config, page.query);
        ASSERT_FALSE(hits.empty()) << page.query;
        const auto* s = dynamic_cast<const subprogram*>(hits.front().object);
        ASSERT_NE(s, nullptr) << page.query;
        EXPECT_EQ(config->prog.group_member_block(name_hash(s->caption())) != nullptr, page.member) << page.query;
    }
    ASSERT_NO_FATAL_FAILURE(open_project(QStringLiteral("smoke subprogram pages.zlt7"), *config));
    const QRect area = page_area(shown.picture);

    QImage before = shown.picture;
    for (const auto& page : pages) {
        ASSERT_TRUE(find_with_field(program, shown.window, screen, QString::fromUtf8(page.query))) << page.query;
        const bool text = std::string(page.picture) == "subprogram_text.png";
        const QImage picture = wait_for_page(program, screen, shown.window, [&](const QImage& p) {
            return p.copy(area) != before.copy(area) && filled_fields(p, area) >= 1
                && page_view_rows(p, area) >= (text ? 10 : 1);
        });
        const std::string path = save_page(picture, page.picture);
        EXPECT_NE(picture.copy(area), before.copy(area)) << "the page did not change: " << path;
        // The caption field shows the subprogram's caption.
        EXPECT_GE(filled_fields(picture, area), 1) << "no caption: " << path;
        // The text's lines, the schema's blocks, the member's statement.
        EXPECT_GE(page_view_rows(picture, area), text ? 10 : 1) << "the view shows too little: " << path;
        before = picture;
    }

    // The generated subprogram, the row above the valves at the end of the tree's top level:
    // its listing, without a caption. From the member: its group, the program, the program's
    // last sibling, one up.
    ASSERT_TRUE(to_parent(shown.window));
    ASSERT_TRUE(to_parent(shown.window));
    for (int i = 0; i < 12; ++i)
        xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+Down") });
    xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+Up") });
    const QImage listing = wait_for_page(program, screen, shown.window, [&](const QImage& p) {
        return filled_fields(p, area) == 0 && page_view_rows(p, area) >= 10;
    });
    const std::string path = save_page(listing, "subprogram_generated.png");
    EXPECT_EQ(filled_fields(listing, area), 0) << "a caption shows: " << path;
    EXPECT_GE(page_view_rows(listing, area), 10) << "the listing shows too few blocks: " << path;
    EXPECT_TRUE(program.running());
    program.stop();
}

} // namespace

namespace {

TEST_F(main_window_smoke, the_program_page_lists_the_subprograms_and_the_generated_blocks)
{
    const std::unique_ptr<zelta7> config = test::make_full_config();
    ASSERT_GE(config->prog.size(), 8u);
    ASSERT_NO_FATAL_FAILURE(open_project(QStringLiteral("smoke program page.zlt7"), *config));
    const QRect area = page_area(shown.picture);

    // A subprogram found by its caption, then the page of the program above it.
    const char* query = "Every_operation_of_the_catalogue";
    ASSERT_TRUE(dynamic_cast<const subprogram*>(collect_search_hits(*config, query).front().object) != nullptr);
    ASSERT_TRUE(find_with_field(program, shown.window, screen, QString::fromUtf8(query)));
    QThread::msleep(500);
    ASSERT_TRUE(to_parent(shown.window));
    const QString id = shown.window.id;
    // Each row's caption and block count in cells of their own.
    const int cells = 2 * static_cast<int>(std::min<std::size_t>(config->prog.size(), 12));
    const QImage picture
        = wait_for_page(program, screen, shown.window, [&](const QImage& p) { return inked_areas(p, area) >= cells; });
    const std::string path = save_page(picture, "program.png");
    EXPECT_GE(inked_areas(picture, area), cells) << "the subprogram list shows too few captions: " << path;

    // "Generated blocks" stands below the list, at its left end.
    QRect list;
    // The list's cells: wide white boxes (the check box beside the button is a small one).
    for (const white_area& a : white_areas(picture))
        if (area.contains(a.box.center()) && a.box.width() >= 100)
            list |= a.box;
    ASSERT_FALSE(list.isNull());
    const x_window dialog = repeat_until_shown(program, QStringLiteral("Generated blocks"), [&] {
        xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(list.left() + 50),
            QString::number(list.bottom() + 20), QStringLiteral("click"), QStringLiteral("1") });
        return true;
    });
    ASSERT_FALSE(dialog.id.isEmpty()) << "no listing appeared; shown: " << other_titles().join(QStringLiteral(", ")).toStdString();
    QThread::msleep(500);
    const QImage listing = grab(screen, dialog);
    const std::string listing_path = save_page(listing, "generated_blocks.png");
    const std::vector<white_area> text_areas = white_areas(listing);
    const white_area* text = largest_white_area(text_areas, [](const white_area&) { return true; });
    ASSERT_NE(text, nullptr);
    EXPECT_GE(ink_rows(listing, text->box), 10) << "the listing shows too few lines: " << listing_path;
    xdotool({ QStringLiteral("windowfocus"), dialog.id });
    xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
    EXPECT_TRUE(program.running());
    program.stop();
}

} // namespace

namespace {

TEST_F(main_window_smoke, the_cyclogram_a_stage_a_table_a_valve_a_task_and_statistics_show_the_projects_values)
{
    const std::unique_ptr<zelta7> config = test::make_full_config();
    ASSERT_GE(config->stages.size(), 3u);
    ASSERT_GE(config->tables.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(open_project(QStringLiteral("smoke process pages II.zlt7"), *config));
    const QRect area = page_area(shown.picture);

    const QRect tree_area = editor_area(shown.picture);
    ASSERT_FALSE(tree_area.isNull());
    const QString id = shown.window.id;
    ASSERT_TRUE(xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), id,
        QString::number(tree_area.left() - 100), QString::number(tree_area.top() + 8), QStringLiteral("click"),
        QStringLiteral("1") }));
    QThread::msleep(300);
    const auto keys = [&](const QStringList& names) {
        xdotool({ QStringLiteral("windowfocus"), id });
        return xdotool(QStringList { QStringLiteral("key") } + names);
    };
    QImage last = shown.picture;
    const auto next_page = [&](auto shows) {
        last = wait_for_page(program, screen, shown.window,
                             [&](const QImage& p) { return p.copy(area) != last.copy(area) && shows(p); });
        return last;
    };
    // The closed tree ends with the valves: the keys to the row that many rows above them
    // (after closing the list of the row shown before, when there is one), then into its
    // first element.
    const auto to_first_of = [](int above_valves, bool close_first) {
        QStringList names;
        if (close_first)
            names << QStringLiteral("Left") << QStringLiteral("Left");
        names << QStringLiteral("End");
        for (int i = 0; i < above_valves; ++i)
            names << QStringLiteral("Up");
        return names;
    };
    const QStringList into { QStringLiteral("Right"), QStringLiteral("Down") };

    // The cyclogram, seven rows above the valves between the regulators and the tasks.
    ASSERT_TRUE(keys(to_first_of(7, false)));
    QImage picture = next_page([&](const QImage& p) { return inked_areas(p, area) >= 3; });
    std::string path = save_page(picture, "cyclogram_editor.png");
    EXPECT_GE(inked_areas(picture, area), 3) << "the cyclogram shows too few stages: " << path;

    // Its first stage: caption, description, outputs, times, the parameters and the panel settings.
    ASSERT_TRUE(keys(into));
    picture = next_page([&](const QImage& p) { return filled_fields(p, area) >= 5; });
    path = save_page(picture, "stage_editor.png");
    EXPECT_GE(filled_fields(picture, area), 5) << "the stage page shows too few values: " << path;

    // The first table, five rows above the valves: identifier, description, caption, size and values.
    ASSERT_TRUE(keys(to_first_of(5, true) + into));
    picture = next_page([&](const QImage& p) { return filled_fields(p, area) >= 3 && inked_areas(p, area) >= 4; });
    path = save_page(picture, "table_editor.png");
    EXPECT_GE(filled_fields(picture, area), 3) << "the table page shows too few values: " << path;

    // The first valve: its fifteen pickers, each showing its channel.
    ASSERT_TRUE(keys(to_first_of(0, true) + into));
    picture = next_page([&](const QImage& p) { return filled_fields(p, area) >= 10; });
    path = save_page(picture, "valve_editor.png");
    EXPECT_GE(filled_fields(picture, area), 10) << "the valve page shows too few channels: " << path;

    // The first programmed task, six rows above the valves: caption, size and points.
    ASSERT_TRUE(keys(to_first_of(6, true) + into));
    picture = next_page([&](const QImage& p) { return filled_fields(p, area) >= 2 && inked_areas(p, area) >= 4; });
    path = save_page(picture, "prog_task_editor.png");
    EXPECT_GE(inked_areas(picture, area), 4) << "the task page shows too few points: " << path;

    // The first panel's statistics, under its trends: the panels are four rows above the valves.
    ASSERT_TRUE(keys(to_first_of(4, true) + into + QStringList { QStringLiteral("Right"), QStringLiteral("Down"),
        QStringLiteral("Down") }));
    picture = next_page([&](const QImage& p) { return inked_areas(p, area) >= 3; });
    path = save_page(picture, "stat_editor.png");
    EXPECT_GE(inked_areas(picture, area), 3) << "the statistics show too few items: " << path;

    EXPECT_TRUE(program.running());
    program.stop();
}

} // namespace
