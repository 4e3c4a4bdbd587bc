// The real program says nothing on standard error while all is well: Qt's warnings go there
// (a form's slot that matches no signal, a bad connection, a painter on a null device), and so
// do the program's own complaints. A start on the most complete configuration, a visit of
// every page through the project tree and a close by the Quit shortcut leave it empty.
#include "support/full_config.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>
#include <string>

#include "smoke_window.h"

using namespace smoke;

namespace {

class quiet_run_smoke : public program_test {
};

// What the program wrote on standard error, line by line, without empty lines.
QStringList error_lines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return { QStringLiteral("(no standard error file: ") + file + QLatin1Char(')') };
    QStringList lines = QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}

// The keys from a row to its first child, and from a row back to its parent, closing the
// parent's list so that the next row down is the parent's sibling.
const QStringList into { QStringLiteral("Right"), QStringLiteral("Down") };
const QStringList out { QStringLiteral("Left"), QStringLiteral("Left") };
const QStringList down { QStringLiteral("Down") };

QStringList repeated(const QStringList& keys, int times)
{
    QStringList all;
    for (int i = 0; i < times; ++i)
        all << keys;
    return all;
}

TEST_F(quiet_run_smoke, a_start_a_visit_of_every_page_and_a_close_print_nothing_on_standard_error)
{
    const std::unique_ptr<zelta7> config = test::make_full_config();
    // The program's rows are its subprograms in order, but for the members of a group, which
    // are the group's rows: group counts the rows from the first subprogram's to the first
    // group's.
    int group = 0;
    std::size_t at = 0;
    for (; at < config->prog.size() && config->prog.at(at).type.value() != SUBPROGRAM_GROUP; ++at)
        if (config->prog.group_member_block(name_hash(config->prog.at(at).caption())) == nullptr)
            ++group;
    ASSERT_LT(at, config->prog.size()) << "the configuration has no subprogram group";
    ASSERT_GT(group, 0) << "the first subprogram is the group";
    const QString errors = QDir(QDir::tempPath()).filePath(QStringLiteral("quiet run errors.txt"));
    ASSERT_NO_FATAL_FAILURE(open_project(QStringLiteral("smoke quiet run.zlt7"), *config, errors));
    QThread::msleep(1000);
    QImage last = grab(screen, shown.window);
    const QRect area = editor_area(last);
    ASSERT_FALSE(area.isNull()) << "no editor area between the tree and the docks";

    // The project opens on its first row, the module list. A click there gives the tree the
    // keyboard; the letters are the debugger's shortcuts, so the tree is walked by the arrows.
    ASSERT_TRUE(xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), shown.window.id,
        QString::number(area.left() - 100), QString::number(area.top() + 8), QStringLiteral("click"),
        QStringLiteral("1") }));
    QThread::msleep(300);

    // The closed tree's rows, each opened down to its first object of each kind: every page
    // of the window shows once, each row ending on another page than the one before.
    const struct {
        QStringList keys;
        const char* page;
        // The row shows the page of the row before as it was (the screens page opens on the
        // trend screens).
        bool same_picture = false;
    } visits[] = {
        { down, "channels" },
        { into, "discrete input groups" },
        { into, "discrete input group" },
        { into, "discrete input" },
        { out + out + down, "analog input groups" },
        { into, "analog input group" },
        { into, "analog input" },
        { out + out + down, "discrete output groups" },
        { into, "discrete output group" },
        { into, "discrete output" },
        { out + out + down, "analog output groups" },
        { into, "analog output group" },
        { into, "analog output" },
        { repeated(out, 3) + down, "program" },
        { into, "subprogram" },
        { repeated(down, group), "subprogram group" },
        { into, "group member" },
        { out + out + down, "regulators" },
        { into, "regulator" },
        { out + down, "cyclogram" },
        { into, "stage" },
        { out + down, "programmed tasks" },
        { into, "programmed task" },
        { out + down, "tables" },
        { into, "table" },
        { out + down, "panels" },
        { into, "panel" },
        { into, "trends" },
        { into, "trend" },
        { out + down, "statistics" },
        { down, "screens" },
        { into, "trend screens", true },
        { into, "trend screen" },
        { out + down, "bar screens" },
        { into, "bar screen" },
        { out + down, "info screens" },
        { into, "info screen" },
        { out + down, "state screens" },
        { into, "state screen" },
        { out + down, "schemes" },
        { into, "scheme" },
        { repeated(out, 4) + down, "nodes" },
        { into, "node" },
        { out + down, "links" },
        { into, "link" },
        { out + down, "generated subprogram" },
        { down, "valves" },
        { into, "valve" },
    };
    for (const auto& visit : visits) {
        SCOPED_TRACE(visit.page);
        xdotool({ QStringLiteral("windowfocus"), shown.window.id });
        ASSERT_TRUE(xdotool(QStringList { QStringLiteral("key") } + visit.keys));
        // The page counts once it differs from the last one and two grabs in a row agree.
        QImage previous;
        const QImage picture = wait_for_page(program, screen, shown.window, [&](const QImage& p) {
            const bool settled = p.copy(area) == previous.copy(area);
            previous = p;
            return settled && (visit.same_picture || p.copy(area) != last.copy(area));
        });
        if (!visit.same_picture && picture.copy(area) == last.copy(area)) {
            const std::string path = save_page(picture, "quiet_run_stuck.png");
            FAIL() << "the page did not change: " << path;
        }
        last = picture;
    }

    xdotool({ QStringLiteral("windowfocus"), shown.window.id });
    ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+q") }));
    const bool ended = program.ended_well(60000);
    if (!ended)
        save_page(grab(screen, shown.window), "quiet_run_not_closed.png");
    ASSERT_TRUE(ended) << "Quit did not end the program well";

    // Nothing is allowed: each line there is a fault of the program's.
    const QStringList lines = error_lines(errors);
    EXPECT_TRUE(lines.isEmpty()) << "standard error:\n" << lines.join(QLatin1Char('\n')).toStdString();
}

} // namespace
