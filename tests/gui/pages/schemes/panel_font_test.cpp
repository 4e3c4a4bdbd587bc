// The schemes' texts are painted in the font the program ships, whatever fonts the desktop has
// (a desktop's own font of the same family included), and its licence ships with it.
#include "gui/pages/schemes/panel_font.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QFontInfo>
#include <QRawFont>
#include <QString>

namespace {

QByteArray resource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(panel_font, the_painters_font_is_the_shipped_one_in_both_weights)
{
    const struct {
        bool bold;
        const char* file;
    } weights[] = {
        { false, ":/fonts/LiberationMono-Regular.ttf" },
        { true, ":/fonts/LiberationMono-Bold.ttf" },
    };
    for (const auto& w : weights) {
        SCOPED_TRACE(w.file);
        const QByteArray data = resource(QString::fromLatin1(w.file));
        ASSERT_FALSE(data.isEmpty());
        const QRawFont shipped(data, 16);
        ASSERT_TRUE(shipped.isValid());

        const QFont font = msch_paint::panel_font(16, w.bold);
        EXPECT_EQ(QFontInfo(font).pixelSize(), 16);
        EXPECT_EQ(QFontInfo(font).bold(), w.bold);
        const QRawFont used = QRawFont::fromFont(font);
        EXPECT_EQ(used.familyName(), shipped.familyName());
        EXPECT_EQ(used.styleName(), shipped.styleName());
        // The font header holds the file's revision and checksum: the very file, not another
        // version of the family.
        EXPECT_EQ(used.fontTable("head"), shipped.fontTable("head"));
    }
    EXPECT_EQ(msch_paint::panel_font(0, false).pixelSize(), -1) << "a size of 0 leaves the default size";
}

TEST(panel_font, its_licence_ships_with_it)
{
    const QString licence = QString::fromUtf8(resource(QStringLiteral(":/fonts/OFL.txt")));
    EXPECT_TRUE(licence.contains(QStringLiteral("SIL OPEN FONT LICENSE Version 1.1")));
    EXPECT_TRUE(licence.contains(QStringLiteral("Reserved Font Name Liberation")));
}

} // namespace
