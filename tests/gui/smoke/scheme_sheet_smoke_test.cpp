// zcfg7: own translation unit (its helpers would meet the other smoke tests' in one batch).
// The scheme page's property sheet in the real program over the most complete configuration:
// the scheme chosen in the project tree shows its own rows with its background colour, grabbed
// to build/smoke/msch_sheet_scheme.png; a trend picked in "Current element" shows the trend's
// rows instead, grabbed to build/smoke/msch_sheet_element.png.
#include "smoke_window.h"

#include "support/full_config.h"
#include "zelta7/panels/panel.h"
#include "zelta7/schemes/msch_screen.h"

#include <QColor>
#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace smoke;

namespace {

class scheme_sheet_smoke : public program_test {
};

// The sheet: the largest white area in the editor area that starts in its right half or, once
// known, ends at the sheet's right edge (the splitter moves only its left one); the sheet may
// reach a little past the area's edge. Its rows alternate between white and a light grey, so
// the white bands of equal left and width above and below join it.
QRect sheet_area(const QImage& image, const QRect& editor, int right = -1)
{
    const std::vector<white_area> areas = white_areas(image);
    const white_area* best = largest_white_area(areas, [&](const white_area& a) {
        const bool placed = right < 0 ? a.box.left() > editor.center().x() : std::abs(a.box.right() - right) <= 2;
        return editor.contains(a.box.center()) && placed;
    });
    if (best == nullptr)
        return QRect();
    QRect box = best->box;
    for (const white_area& a : areas)
        if (a.box.left() == best->box.left() && a.box.width() == best->box.width())
            box |= a.box;
    return box;
}

// The page's caption field: the white line edit just above the editor area's top.
QRect caption_field(const QImage& image, const QRect& editor)
{
    for (const white_area& a : white_areas(image))
        if (a.box.left() > editor.left() && a.box.right() < editor.right() && a.box.top() >= editor.top() - 40
            && a.box.bottom() <= editor.top() + 30 && a.box.width() >= 60 && a.box.height() >= 12 && a.box.height() <= 30)
            return a.box;
    return QRect();
}

// The rows of text in the sheet's caption column (values may draw icons taller than a line),
// greyed captions of disabled rows included.
int caption_rows(const QImage& image, const QRect& sheet)
{
    return ink_rows(image, QRect(sheet.left(), sheet.top(), std::min(sheet.width(), 90), sheet.height()), 220);
}

} // namespace

TEST_F(scheme_sheet_smoke, the_sheet_shows_the_schemes_rows_and_values_then_those_of_a_picked_element)
{
    // The first panel, a 1553 of version 71 on the bus, with a scheme the find field can take
    // and a background colour of its own that the sheet's "Background color" shows. Its last
    // element but two is the trend.
    const std::unique_ptr<zelta7> config = test::make_full_config();
    msch_screen& scheme = config->panels[0].screens.mschs().at(0);
    scheme.set_caption("Sheet smoke");
    scheme.color = 0xF81F;
    const QColor scheme_colour(255, 0, 255);
    ASSERT_GE(scheme.size(), 3u);
    ASSERT_EQ(scheme.at(scheme.size() - 3).type.value(), msch_element_definition::trend);

    ASSERT_NO_FATAL_FAILURE(open_project(QStringLiteral("smoke scheme sheet.zlt7"), *config));
    QThread::msleep(1000);
    QImage picture = grab(screen, shown.window);
    const QRect area = editor_area(picture);
    ASSERT_FALSE(area.isNull()) << "no editor area between the tree and the docks";

    // The scheme's rows: "Background color", "Show borders", "Background filename", "Offset X",
    // "Offset Y" and "Grid" opened on its five children.
    const int scheme_rows = 11;
    ASSERT_TRUE(find_with_field(program, shown.window, screen, QStringLiteral("Sheet smoke")));
    picture = wait_for_page(program, screen, shown.window, [&](const QImage& p) {
        const QRect sheet = sheet_area(p, area);
        return !sheet.isNull() && caption_rows(p, sheet) == scheme_rows;
    });
    QRect sheet = sheet_area(picture, area);
    ASSERT_FALSE(sheet.isNull()) << "no sheet beside the canvas: " << save_page(picture, "msch_sheet_scheme.png");

    // The user drags the splitter, whose handle lies just left of the sheet's frame, to the left,
    // so the sheet's values show beside the captions.
    const int handle_y = sheet.center().y();
    ASSERT_TRUE(xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), shown.window.id,
        QString::number(sheet.left() - 3), QString::number(handle_y), QStringLiteral("mousedown"), QStringLiteral("1") }));
    QThread::msleep(200);
    ASSERT_TRUE(xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), shown.window.id,
        QString::number(area.left() + area.width() / 4), QString::number(handle_y) }));
    QThread::msleep(200);
    ASSERT_TRUE(xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") }));
    const int right = sheet.right();
    picture = wait_for_page(program, screen, shown.window, [&](const QImage& p) {
        const QRect wide = sheet_area(p, area, right);
        return wide.width() > sheet.width() + 100 && pixels_of(p, wide, scheme_colour) >= 40;
    });
    QThread::msleep(500);
    picture = grab(screen, shown.window);
    std::string path = save_page(picture, "msch_sheet_scheme.png");
    sheet = sheet_area(picture, area, right);
    EXPECT_EQ(caption_rows(picture, sheet), scheme_rows) << "the sheet does not show the scheme's rows: " << path;
    EXPECT_GE(pixels_of(picture, sheet, scheme_colour), 40) << "the sheet does not show the scheme's colour: " << path;
    const QImage scheme_sheet = picture.copy(sheet);

    // "Current element" follows the caption in the tab order; its list holds "None" and then
    // the elements from the last one, so the trend is three rows down.
    const QRect caption = caption_field(picture, area);
    ASSERT_FALSE(caption.isNull()) << "no caption field above the page: " << path;
    ASSERT_TRUE(xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), shown.window.id,
        QString::number(caption.center().x()), QString::number(caption.center().y()), QStringLiteral("click"),
        QStringLiteral("1") }));
    QThread::msleep(300);
    ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Tab") }));
    QThread::msleep(200);
    ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("alt+Down") }));
    QThread::msleep(500);
    ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
        QStringLiteral("Return") }));

    // A trend's rows: "Type", "Geometry" with its four parts, "Color", "Transparent",
    // "Background color", "Period", "Has Legend", "Thick trend" and "Trends" with its eight
    // pens and colours; no "Channel".
    const int trend_rows = 21;
    picture = wait_for_page(program, screen, shown.window, [&](const QImage& p) {
        const QRect now = sheet_area(p, area, right);
        return !now.isNull() && caption_rows(p, now) == trend_rows;
    });
    QThread::msleep(500);
    picture = grab(screen, shown.window);
    path = save_page(picture, "msch_sheet_element.png");
    sheet = sheet_area(picture, area, right);
    EXPECT_EQ(caption_rows(picture, sheet), trend_rows) << "the sheet does not show the trend's rows: " << path;
    EXPECT_NE(picture.copy(sheet), scheme_sheet) << "the sheet still shows the scheme: " << path;
    const bool still_running = program.running();
    program.stop();
    EXPECT_TRUE(still_running);
}
