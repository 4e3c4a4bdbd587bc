/*
 * Tests the dialog geometry helpers against an INI file in a temporary directory. Each test writes
 * x, y, w and h into the "some_dlg" group and checks has_geometry and load_geometry, or writes
 * through save_geometry and reads the keys back. SetUp opens that group, so every key a test
 * writes or looks up lies inside it until the test switches groups. The cases show that a restored
 * rectangle keeps its left and top at 50 or more and its width and height at 100 or more.
 */
#include "gui/framework/dialog_geometry.h"

#include <gtest/gtest.h>

#include <QRect>
#include <QSettings>
#include <QTemporaryDir>

#include <climits>
#include <memory>
#include <vector>

namespace {

// The fields are qint64 so a test can store numbers beyond int's range, as a hand-edited file
// might hold.
struct stored_keys {
    qint64 x, y, w, h;
};

struct geometry_case {
    const char* name;
    stored_keys keys;
    QRect expected;
};

class dialog_geometry : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The file lies in the temporary directory, so the test's keys go only there.
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("geometry.ini")), QSettings::IniFormat);
        settings->beginGroup(QStringLiteral("some_dlg"));
    }

    // Overwrites all four keys of the current group, so each loop case fully replaces the one
    // before.
    void store(const stored_keys& k)
    {
        settings->setValue(QStringLiteral("x"), k.x);
        settings->setValue(QStringLiteral("y"), k.y);
        settings->setValue(QStringLiteral("w"), k.w);
        settings->setValue(QStringLiteral("h"), k.h);
    }
};

TEST_F(dialog_geometry, restores_within_the_screen_corner_and_the_least_size)
{
    // Worked first case: right edge 10+500-1=509 stays while left rises to 50 (width 460); bottom
    // 20+80-1=99 with top 50 gives height 50, raised to 100, so bottom 149. With x -300 and w 320
    // the right edge is 19, left of 50, so the width falls to 100.
    const geometry_case cases[] = {
        // left and top pulled to 50 keep their right and bottom edges; then the least size
        { "corner and small height", { 10, 20, 500, 80 }, QRect(QPoint(50, 50), QPoint(509, 149)) },
        { "kept as stored", { 200, 150, 450, 330 }, QRect(200, 150, 450, 330) },
        { "just inside the limits", { 51, 51, 101, 101 }, QRect(51, 51, 101, 101) },
        { "at the limits", { 50, 50, 100, 100 }, QRect(50, 50, 100, 100) },
        { "too small at a free place", { 300, 400, 20, 30 }, QRect(300, 400, 100, 100) },
        { "left edge raised past the right one", { -300, 200, 320, 400 }, QRect(50, 200, 100, 400) },
        { "top edge raised, bottom kept", { 200, 0, 400, 300 }, QRect(QPoint(200, 50), QPoint(599, 299)) },
        { "zero size", { 0, 0, 0, 0 }, QRect(50, 50, 100, 100) },
        { "negative size", { 400, 400, -50, -50 }, QRect(400, 400, 100, 100) },
    };
    for (const geometry_case& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.keys);
        ASSERT_TRUE(has_geometry(*settings));
        EXPECT_EQ(load_geometry(*settings), c.expected);
    }
}

// A hand-edited settings file must not overflow the edge arithmetic.
TEST_F(dialog_geometry, far_off_numbers_give_a_usable_rectangle)
{
    // Left plus width here passes int's range.
    store({ INT_MAX, INT_MAX, INT_MAX, INT_MAX });
    const QRect r = load_geometry(*settings);
    EXPECT_TRUE(r.isValid());
    EXPECT_GE(r.width(), 100);
    EXPECT_GE(r.height(), 100);

    // An x beyond int and a y at INT_MIN both end at the corner 50,50.
    store({ LLONG_MIN / 2, INT_MIN, 500, 400 });
    const QRect far_left = load_geometry(*settings);
    EXPECT_EQ(far_left.topLeft(), QPoint(50, 50));
    EXPECT_GE(far_left.width(), 100);
    EXPECT_GE(far_left.height(), 100);
}

TEST_F(dialog_geometry, saves_left_top_width_and_height_and_reads_them_back)
{
    // QRect's right edge is left+width-1, so these corners make 500 by 400.
    save_geometry(*settings, QRect(QPoint(120, 80), QPoint(619, 479)));
    EXPECT_EQ(settings->value(QStringLiteral("x")).toInt(), 120);
    EXPECT_EQ(settings->value(QStringLiteral("y")).toInt(), 80);
    EXPECT_EQ(settings->value(QStringLiteral("w")).toInt(), 500);
    EXPECT_EQ(settings->value(QStringLiteral("h")).toInt(), 400);
    // save_geometry adds no key beyond the four.
    EXPECT_EQ(settings->allKeys().size(), 4);
    EXPECT_TRUE(has_geometry(*settings));
    EXPECT_EQ(load_geometry(*settings), QRect(120, 80, 500, 400));
}

TEST_F(dialog_geometry, needs_all_four_keys_in_the_current_group)
{
    EXPECT_FALSE(has_geometry(*settings));
    const std::vector<const char*> keys = { "x", "y", "w", "h" };
    for (const char* missing : keys) {
        SCOPED_TRACE(missing);
        // Clears the group before each round, so only the three keys just written are present.
        settings->remove(QString());
        for (const char* key : keys)
            if (key != missing)
                settings->setValue(QLatin1String(key), 200);
        EXPECT_FALSE(has_geometry(*settings));
    }

    // Keys of another dialog's group do not count.
    settings->remove(QString());
    // A full set goes into other_dlg, then some_dlg, still empty, is opened again.
    settings->endGroup();
    settings->beginGroup(QStringLiteral("other_dlg"));
    store({ 200, 200, 300, 300 });
    settings->endGroup();
    settings->beginGroup(QStringLiteral("some_dlg"));
    EXPECT_FALSE(has_geometry(*settings));
}

} // namespace
