// Every picture the program names is in its resources: the sources are read at test time, so
// a name added without its picture fails here rather than showing an empty button.
#include "support/build_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QMap>
#include <QPixmap>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The folders of the program's own sources.
const char* const program_folders[] = { "app", "comm", "common", "gui", "platform", "tools", "zelta7" };

// name below ":/images/" → the files that use it.
QMap<QString, QStringList> resource_names_in_sources()
{
    QMap<QString, QStringList> names;
    const QRegularExpression full(QStringLiteral(":/images/([A-Za-z0-9_]+\\.png)"));
    // A file that puts the names together from the bare prefix lists them as bare literals.
    const QRegularExpression bare(QStringLiteral("\"([A-Za-z0-9_]+\\.png)\""));
    const QDir root(QString::fromStdString(test::source_dir()));
    for (const char* folder : program_folders) {
        QDirIterator it(root.filePath(QLatin1String(folder)), { QStringLiteral("*.cpp"), QStringLiteral("*.h"),
            QStringLiteral("*.ui") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            const QString shown = root.relativeFilePath(path);
            auto m = full.globalMatch(text);
            while (m.hasNext())
                names[m.next().captured(1)] << shown;
            if (text.contains(QStringLiteral("\":/images/\""))) {
                auto b = bare.globalMatch(text);
                while (b.hasNext())
                    names[b.next().captured(1)] << shown;
            }
        }
    }
    return names;
}

TEST(icons, every_picture_the_sources_name_loads)
{
    const QMap<QString, QStringList> names = resource_names_in_sources();
    // The scan itself must see the action table and the validator's icons.
    for (const char* known : { "new.png", "deb_start.png", "loupe.png", "error.png", "warning.png" })
        EXPECT_TRUE(names.contains(QLatin1String(known))) << known;
    EXPECT_GE(names.size(), 40);

    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        const QString resource = QStringLiteral(":/images/") + it.key();
        SCOPED_TRACE(resource.toStdString() + " named in " + it.value().join(QStringLiteral(", ")).toStdString());
        EXPECT_TRUE(QFile::exists(resource));
        EXPECT_FALSE(QPixmap(resource).isNull());
        // The scheme canvas's symbols are drawn at their own size, not as icons.
        static const QStringList canvas_symbols = { QStringLiteral("msch_lamp_icn.png"),
            QStringLiteral("msch_sound_icn.png"), QStringLiteral("msch_valve_icn.png"), QStringLiteral("msch_button_icn.png") };
        if (canvas_symbols.contains(it.key()))
            continue;
        // Drawn for 16 pixels: menus and trees take them as they are, toolbars centre them.
        EXPECT_EQ(QIcon(resource).pixmap(16, 16).size(), QSize(16, 16));
        EXPECT_FALSE(QIcon(resource).pixmap(24, 24).isNull());
    }
}

} // namespace
