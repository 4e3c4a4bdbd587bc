// The choice dialog and the image library dialog as the X server shows them, grabbed beside
// the main window's pictures: the library of the most complete configuration's first panel
// that has one, and the two-group question of a scheme that changes its panel size.
#include "gui/dialogs/library_dlg.h"
#include "gui/dialogs/radio_dlg.h"
#include "gui/framework/stored_picture.h"
#include "zelta7/panels/panel.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include "support/build_paths.h"
#include "support/full_config.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <memory>

namespace {

// Creates the smoke folder under the build directory on every call, so the save below never fails
// for a missing folder.
QString dialog_picture_path(const char* name)
{
    const QString output = QString::fromStdString(test::build_dir() + "/smoke");
    QDir().mkpath(output);
    return QDir(output).filePath(QLatin1String(name));
}

TEST(dialogs_smoke, the_library_dialog_shows_the_projects_pictures)
{
    // The grabs need a real X window, so the test stops at once on any other Qt platform.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const std::unique_ptr<zelta7> config = test::make_full_config();
    panel* owner = nullptr;
    // The owner check keeps the first panel with pictures, not the last.
    for (panel& p : config->panels)
        if (owner == nullptr && !p.screens.mschs().images.empty())
            owner = &p;
    ASSERT_NE(owner, nullptr) << "no panel of the full configuration has pictures";
    const std::vector<library_image>& pictures = owner->screens.mschs().images;
    // Two pictures are needed so that preselecting index 1 is distinguishable from the default
    // first row.
    ASSERT_GE(pictures.size(), 2u);

    // The name passed here preselects that picture, which checked_row later confirms as row 1.
    library_dlg dlg(nullptr, QString::fromStdString(pictures[1].name), owner, false);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // A short pause after exposure gives the dialog time to paint before it is grabbed.
    QTest::qWait(200);
    const QString path = dialog_picture_path("library_dlg.png");
    EXPECT_TRUE(dlg.grab().save(path, "PNG")) << path.toStdString();
    ASSERT_EQ(dlg.row_count(), static_cast<int>(pictures.size()));
    EXPECT_EQ(dlg.checked_row(), 1);
    // The configuration's pictures are real ones: every thumbnail shows its picture.
    for (int row = 0; row < dlg.row_count(); ++row) {
        // Rows are mapped back through picture_of rather than assumed to match pictures by
        // position.
        const library_image& picture = pictures[dlg.picture_of(row)];
        // The stored data must decode to exactly the recorded width and height.
        EXPECT_EQ(decode_stored_picture(picture.data).size(), QSize(static_cast<int>(picture.x), static_cast<int>(picture.y)))
            << row;
        EXPECT_FALSE(dlg.thumbnail(row)->pixmap(Qt::ReturnByValue).isNull()) << row << ": " << path.toStdString();
        // Each caption is the picture's name, HTML-escaped and set in bold.
        EXPECT_EQ(dlg.caption(row)->text(),
                  QStringLiteral("<b>%1</b>").arg(QString::fromStdString(pictures[dlg.picture_of(row)].name).toHtmlEscaped()));
    }
}

TEST(dialogs_smoke, the_choice_dialog_shows_two_groups)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    radio_dlg dlg(nullptr, QMessageBox::Question, QStringLiteral("Image opening"), QStringLiteral("Panel size goes UP"),
                  QStringLiteral("Choose canvas action:"),
                  { QStringLiteral("Move to center"), QStringLiteral("Move to (0, 0)"), QStringLiteral("Scale") },
                  QStringLiteral("Choose elements action:"),
                  { QStringLiteral("Move to center"), QStringLiteral("Move to (0, 0)") });
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QTest::qWait(200);
    const QString path = dialog_picture_path("radio_dlg.png");
    EXPECT_TRUE(dlg.grab().save(path, "PNG")) << path.toStdString();
    EXPECT_TRUE(dlg.radio_group()->isVisible());
    EXPECT_TRUE(dlg.radio_group_2()->isVisible());
    // Each group starts with its first choice checked.
    EXPECT_EQ(dlg.checked_index(dlg.radio_group()), 0);
    EXPECT_EQ(dlg.checked_index(dlg.radio_group_2()), 0);
}

} // namespace
