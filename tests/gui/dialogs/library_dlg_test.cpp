// zcfg7: own translation unit (the dialog tests give their file-local helpers common names).
// The image library dialog over generated pictures on panels of both limit classes: adding,
// fitting, the count and size limits, duplicates, replacing (also into scheme elements),
// removing what no banner uses, saving into a folder, picking through the prompt, and the
// thumbnail grid.
#include "gui/dialogs/library_dlg.h"

#include "device_dialog_support.h"

#include "gui/framework/stored_picture.h"
#include "gui/framework/user_input.h"
#include "gui/shell/prompt.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include "support/gui_scripted_prompt.h"
#include "support/help_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

using dialog_test::dlg_child;

namespace {

using strings = std::vector<std::string>;

const char* const count_message = "Images max elements count exceeded.";

// Builds an RGB32 picture whose red, green and blue values come from x, y and seed, each taken
// modulo 256, so pictures with different seeds differ in content. For example, with seed 1 the
// pixel at (0, 0) is (40, 90, 60).
QImage picture_of(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7 + seed * 40) % 256, (y * 5 + seed * 90) % 256, (seed * 60) % 256));
    return image;
}

// Encodes the generated picture as PNG into an in-memory QByteArray through a QBuffer. The buffer
// has to be opened for writing before save, or nothing is written. The bytes are then copied into
// the vector the library records use.
std::vector<std::uint8_t> png_bytes(int w, int h, int seed)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture_of(w, h, seed).save(&buffer, "PNG");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Builds a library record from a PNG of exactly w x h, with x and y set to those sizes. It is not
// fitted the way added files are, so tests can place records of any size (such as 1100 wide)
// straight into the library.
library_image record(const std::string& name, int w, int h, int seed = 0)
{
    library_image r;
    r.name = name;
    r.data = png_bytes(w, h, seed);
    r.x = static_cast<std::uint32_t>(w);
    r.y = static_cast<std::uint32_t>(h);
    return r;
}

// Gives the panel in the slot a version built from the device code, with verpo and modpo
// overridden. It returns a reference into root's panels, which stays valid for as long as root
// lives and the slot is not replaced.
panel& set_panel(zelta7& root, std::size_t slot, std::uint32_t code, std::uint8_t verpo, std::uint8_t modpo)
{
    panel& p = root.panels[slot];
    version v { module_modif(code) };
    v.verpo = verpo;
    v.modpo = modpo;
    p.set_version(v);
    return p;
}

// Names of the messages the prompt was asked, without the boxes' titles.
strings message_texts(const test::scripted_prompt& prompt)
{
    // Collects the texts in the order the boxes were shown, so tests can compare the whole
    // sequence of messages.
    strings texts;
    for (const prompt_box& b : prompt.boxes())
        texts.push_back(b.text.toStdString());
    return texts;
}

// Each test gets a fresh root with two panels: slot 0 a panel_1553 and slot 1 a panel_1601 at
// modpo 80. By the size-limit test below, these fall in different limit classes (65535 bytes and
// 50 images, against 390000 bytes and 200 images). files_ is the test's own temporary folder.
class library_dialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = std::make_unique<zelta7>();
        small_ = &set_panel(*root_, 0, device_code::panel_1553, 1, 75);
        large_ = &set_panel(*root_, 1, device_code::panel_1601, 2, 80);
    }

    // A picture file of w x h pixels in the test's folder (or a folder below it).
    QString file(const QString& name, int w, int h, int seed = 1, const QString& folder = QString())
    {
        // When a folder is given, it is created below the temporary folder with mkpath and then
        // entered, so the same file name can exist in two folders. A failed save is reported with
        // its path, but the path is still returned.
        QDir dir(QString::fromStdString(files_.path().string()));
        if (!folder.isEmpty()) {
            dir.mkpath(folder);
            dir.cd(folder);
        }
        const QString path = dir.filePath(name);
        EXPECT_TRUE(picture_of(w, h, seed).save(path, "PNG")) << path.toStdString();
        return path;
    }

    // The library is the images vector of the panel's msch screens. Tests fill it directly before
    // opening the dialog and read it afterwards to see what the dialog changed.
    std::vector<library_image>& library(panel& p) { return p.screens.mschs().images; }

    std::unique_ptr<library_dlg> open(panel& p, const QString& current = QString(), bool manage = false)
    {
        // current names the picture whose row starts checked. manage picks management mode (a
        // Close button) instead of selection mode (OK and Cancel). show() is needed so that
        // visibility, clicks and key presses behave as they do on screen. The caller owns the
        // dialog.
        auto dlg = std::make_unique<library_dlg>(nullptr, current, &p, manage);
        dlg->show();
        return dlg;
    }

    // small_ and large_ point into root_->panels, so they are valid only while root_ lives, which
    // is the whole test.
    std::unique_ptr<zelta7> root_;
    panel* small_ = nullptr;
    panel* large_ = nullptr;
    test::temp_dir files_;
};

// ---- form and modes --------------------------------------------------------------------------

TEST_F(library_dialog, form_and_both_modes)
{
    // Opening with "b.png" as the current name has to check the second row.
    library(*small_) = { record("a.png", 20, 20), record("b.png", 30, 10) };
    const auto pick = open(*small_, QStringLiteral("b.png"));
    EXPECT_EQ(pick->windowTitle(), QStringLiteral("Library"));
    EXPECT_TRUE(pick->isModal());
    EXPECT_FALSE(pick->isSizeGripEnabled());
    // The window type bits are masked off, so only the hint flags are compared.
    EXPECT_EQ(pick->windowFlags() & ~Qt::WindowType_Mask,
              Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    // Pairs of button object names and the captions the dialog is expected to show.
    const std::pair<const char*, const char*> buttons[] = { { "add", "Add image..." }, { "replace", "Replace..." },
        { "rem", "Remov" }, { "rem_all", "Remove all" }, { "save", "Save all..." } };
    for (const auto& b : buttons)
        EXPECT_EQ(dlg_child<QPushButton>(*pick, b.first)->text(), QLatin1String(b.second));
    EXPECT_EQ(dlg_child<QDialogButtonBox>(*pick, "box")->standardButtons(),
              QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // The current picture is checked, so it can be replaced or removed at once.
    ASSERT_EQ(pick->row_count(), 2);
    EXPECT_EQ(pick->checked_row(), 1);
    // Even with a row checked, no name is selected until the dialog is accepted.
    EXPECT_TRUE(pick->selected_name().isEmpty());
    for (const char* name : { "add", "replace", "rem", "rem_all", "save" })
        EXPECT_TRUE(dlg_child<QPushButton>(*pick, name)->isEnabled()) << name;

    // Management mode without a current name checks no row, so replace and remove, which work on
    // the checked row, start disabled.
    const auto manage = open(*small_, QString(), true);
    EXPECT_EQ(dlg_child<QDialogButtonBox>(*manage, "box")->standardButtons(), QDialogButtonBox::Close);
    EXPECT_EQ(manage->checked_row(), -1);
    EXPECT_FALSE(dlg_child<QPushButton>(*manage, "replace")->isEnabled());
    EXPECT_FALSE(dlg_child<QPushButton>(*manage, "rem")->isEnabled());
    // Close ends the dialog as rejected.
    dlg_child<QDialogButtonBox>(*manage, "box")->button(QDialogButtonBox::Close)->click();
    EXPECT_EQ(manage->result(), QDialog::Rejected);

    // With an empty library only adding makes sense; replace, remove, remove all and save are all
    // disabled.
    library(*large_).clear();
    const auto empty = open(*large_, QString(), true);
    EXPECT_EQ(empty->row_count(), 0);
    EXPECT_TRUE(dlg_child<QPushButton>(*empty, "add")->isEnabled());
    for (const char* name : { "replace", "rem", "rem_all", "save" })
        EXPECT_FALSE(dlg_child<QPushButton>(*empty, name)->isEnabled()) << name;
}

TEST_F(library_dialog, f1_opens_the_library_help_page)
{
    // help_capture records the help pages asked for, so F1 can be checked without opening a
    // browser.
    test::help_capture capture;
    const auto dlg = open(*small_);
    // Waiting for the window to become active makes sure the F1 key press reaches the dialog.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    QTest::keyClick(dlg.get(), Qt::Key_F1);
    ASSERT_EQ(capture.opened_pages().size(), 1u);
    EXPECT_EQ(capture.opened_pages()[0].url,
              test::help_capture::page_url(QStringLiteral("mwa_lib.htm"), QStringLiteral("ANCHOR1")));
    // Besides the URL, the page itself has to exist in the program's help folder.
    EXPECT_TRUE(QFile::exists(test::help_capture::program_help_folder() + QStringLiteral("/mwa_lib.htm")));
}

// ---- the grid --------------------------------------------------------------------------------

TEST_F(library_dialog, rows_show_pictures_with_data_four_to_a_grid_row)
{
    // Ten records p0 to p9, each 20 + i wide and made with its own seed.
    for (int i = 0; i < 10; ++i)
        library(*large_).push_back(record("p" + std::to_string(i) + ".png", 20 + i, 10, i));
    // A record without data has no row; the rows after it still show their own pictures.
    library(*large_)[3].data.clear();
    // Picture 5 gets a name full of markup characters and a 180 x 60 size, for the
    // thumbnail-scaling and escaping checks below.
    library(*large_)[5] = record("<i>wide</i> & tall.png", 180, 60, 5);
    const auto dlg = open(*large_, QString(), true);
    // Nine rows, because the record without data is left out.
    ASSERT_EQ(dlg->row_count(), 9);
    auto* grid = qobject_cast<QGridLayout*>(dlg_child<QWidget>(*dlg, "icons")->layout());
    ASSERT_NE(grid, nullptr);
    // Each entry maps a dialog row to its library index and to the grid cell (row, column, both
    // starting at 1) that its thumbnail, caption and radio button share. Rows from 3 on point one
    // picture further because record 3 has no row. Four rows fill a grid row, so dialog row 4
    // (picture 5) starts grid row 2 and dialog row 8 starts grid row 3.
    const struct {
        int row;
        std::size_t picture;
        int grid_row;
        int grid_column;
    } cells[] = { { 0, 0, 1, 1 }, { 2, 2, 1, 3 }, { 3, 4, 1, 4 }, { 4, 5, 2, 1 }, { 8, 9, 3, 1 } };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(dlg->picture_of(c.row), c.picture);
        for (QWidget* w : { static_cast<QWidget*>(dlg->thumbnail(c.row)), static_cast<QWidget*>(dlg->caption(c.row)),
                 static_cast<QWidget*>(dlg->radio(c.row)) }) {
            int r = -1, column = -1, rs = 0, cs = 0;
            grid->getItemPosition(grid->indexOf(w), &r, &column, &rs, &cs);
            EXPECT_EQ(r, c.grid_row);
            EXPECT_EQ(column, c.grid_column);
        }
    }
    // Thumbnails: at most 132 wide, the picture's proportions kept by its height.
    QLabel* wide = dlg->thumbnail(4);
    EXPECT_EQ(wide->minimumSize(), QSize(132, 132));
    EXPECT_EQ(wide->frameShape(), QFrame::Box);
    // A 180 x 60 picture scaled to 132 wide keeps its ratio: 60 * 132 / 180 = 44. A 20 x 10
    // picture stays 20 x 10, so small pictures are not enlarged.
    EXPECT_EQ(wide->pixmap(Qt::ReturnByValue).size(), QSize(132, 44));
    EXPECT_EQ(dlg->thumbnail(0)->pixmap(Qt::ReturnByValue).size(), QSize(20, 10));
    // Names are shown as text, never as markup.
    EXPECT_EQ(dlg->caption(4)->text(), QStringLiteral("<b>&lt;i&gt;wide&lt;/i&gt; &amp; tall.png</b>"));
    EXPECT_EQ(dlg->caption(0)->text(), QStringLiteral("<b>p0.png</b>"));
}

TEST_F(library_dialog, a_click_on_a_thumbnail_selects_its_row)
{
    // Three pictures, with a.png current, so row 0 starts checked.
    library(*small_) = { record("a.png", 20, 20), record("b.png", 30, 10), record("c.png", 10, 30) };
    const auto dlg = open(*small_, QStringLiteral("a.png"));
    // The resize and the short wait let the layout place the widgets, so that the click point
    // below lands on the thumbnail.
    dlg->resize(800, 600);
    QTest::qWait(1);
    // (60, 100) lies inside the 132 x 132 thumbnail label of row 2.
    QTest::mouseClick(dlg->thumbnail(2), Qt::LeftButton, Qt::NoModifier, QPoint(60, 100));
    EXPECT_EQ(dlg->checked_row(), 2);
    EXPECT_FALSE(dlg->radio(0)->isChecked());
    // A press on the grid between the thumbnails selects nothing new.
    QTest::mouseClick(dlg_child<QWidget>(*dlg, "icons"), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_EQ(dlg->checked_row(), 2);
    // OK accepts the dialog, and selected_name then gives the name of the checked row.
    dlg_child<QDialogButtonBox>(*dlg, "box")->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->selected_name(), QStringLiteral("c.png"));
}

TEST_F(library_dialog, an_undecodable_picture_shows_an_empty_thumbnail)
{
    library(*small_) = { record("a.png", 20, 20) };
    // A record whose few bytes do not decode as a picture. It still has data, so it gets a row.
    library_image broken;
    broken.name = "broken.png";
    broken.data = { 0x89, 'P', 'N', 'G', 1, 2, 3 };
    broken.x = broken.y = 10;
    library(*small_).push_back(broken);
    // An 1100 x 20 record, stored without fitting.
    library_image huge = record("huge.png", 1100, 20);
    library(*small_).push_back(huge);
    const auto dlg = open(*small_, QString(), true);
    // All three records have data, so all three get rows, but only the first is expected to show a
    // thumbnail.
    ASSERT_EQ(dlg->row_count(), 3);
    EXPECT_FALSE(dlg->thumbnail(0)->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(dlg->thumbnail(1)->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(dlg->thumbnail(2)->pixmap(Qt::ReturnByValue).isNull());
}

// ---- adding ----------------------------------------------------------------------------------

TEST(library_picture_size, the_longer_side_is_fitted_into_200_pixels)
{
    // When the longer side is over 200, it becomes 200 and the shorter side is scaled by the same
    // ratio and truncated. For example, 300 x 200 gives 200 x 133 (from 133.3), 201 x 10 gives 200
    // x 9 (from 9.95, so no rounding up), and 199 x 250 gives 159 x 200. Pictures with both sides
    // at most 200 keep their size.
    const struct {
        std::uint32_t w, h;
        int stored_w, stored_h;
    } cases[] = {
        { 400, 100, 200, 50 },
        { 100, 400, 50, 200 },
        { 150, 150, 150, 150 },
        { 300, 300, 200, 200 },
        { 200, 200, 200, 200 },
        { 300, 200, 200, 133 },
        { 200, 300, 133, 200 },
        { 201, 10, 200, 9 },
        { 199, 250, 159, 200 },
        { 120, 40, 120, 40 },
        { 40, 120, 40, 120 },
        // Too narrow to keep a pixel of its height by the ratio: one row stays.
        { 1000, 3, 200, 1 },
        { 3, 1000, 1, 200 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        EXPECT_EQ(library_picture_size(c.w, c.h), QSize(c.stored_w, c.stored_h));
    }
}

TEST(library_picture_bytes, the_size_limit_follows_the_panel)
{
    // One root is reused, and slot 2 is set up again for each case.
    zelta7 root;
    const struct {
        const char* name;
        std::uint32_t code;
        std::uint8_t modpo;
        std::size_t limit;
        std::size_t capacity;
    } cases[] = {
        { "1553", device_code::panel_1553, 80, 65535, 50 },
        { "1601 at 79", device_code::panel_1601, 79, 65535, 50 },
        { "1601 at 80", device_code::panel_1601, 80, 390000, 200 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const panel& p = set_panel(root, 2, c.code, 2, c.modpo);
        // The limit is exclusive: limit - 1 bytes are taken and limit bytes are refused. The
        // panel_1601 at modpo 79 falls in the smaller class; at 80 it falls in the larger one.
        EXPECT_TRUE(library_takes(c.limit - 1, &p));
        EXPECT_FALSE(library_takes(c.limit, &p));
        EXPECT_EQ(msch_screens::image_capacity(&p), c.capacity);
    }
}

TEST_F(library_dialog, added_files_are_fitted_converted_and_appended_in_order)
{
    // The scripted prompt answers file dialogs and message boxes from what was queued, in order,
    // and records what it was asked and which boxes it showed.
    test::scripted_prompt prompt;
    // Files of different shapes and sizes. The name with an inner ".jpg" checks that the whole
    // file name is kept as the record's name.
    const QStringList files { file("wide.png", 400, 100, 1), file("tall.png", 100, 400, 2), file("square.png", 150, 150, 3),
        file("big square.jpg.png", 300, 300, 4) };
    library(*small_) = { record("old.png", 20, 20) };
    const auto dlg = open(*small_, QStringLiteral("old.png"));
    // The answer has to be queued before the click, because add asks the prompt straight away.
    prompt.answer_files(files);
    dlg_child<QPushButton>(*dlg, "add")->click();
    EXPECT_EQ(prompt.asked(), strings { "open_file_names: Open Images" });
    // The existing picture stays first and new ones are appended in the order chosen, fitted by
    // library_picture_size (for example 400 x 100 becomes 200 x 50). The stored data decodes to
    // that fitted size too.
    const struct {
        const char* name;
        int w, h;
    } stored[] = { { "old.png", 20, 20 }, { "wide.png", 200, 50 }, { "tall.png", 50, 200 }, { "square.png", 150, 150 },
        { "big square.jpg.png", 200, 200 } };
    ASSERT_EQ(library(*small_).size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(stored[i].name);
        const library_image& r = library(*small_)[i];
        EXPECT_EQ(r.name, stored[i].name);
        EXPECT_EQ(r.x, static_cast<std::uint32_t>(stored[i].w));
        EXPECT_EQ(r.y, static_cast<std::uint32_t>(stored[i].h));
        EXPECT_EQ(decode_stored_picture(r.data).size(), QSize(stored[i].w, stored[i].h));
    }
    EXPECT_EQ(dlg->row_count(), 5);
    // The row checked before stays checked.
    EXPECT_EQ(dlg->checked_row(), 0);
    // When everything fits, no message box is shown.
    EXPECT_TRUE(prompt.boxes().empty());

    // A cancelled choice adds nothing.
    prompt.answer_files({});
    dlg_child<QPushButton>(*dlg, "add")->click();
    EXPECT_EQ(library(*small_).size(), 5u);
    EXPECT_EQ(dlg->checked_row(), 0);
}

TEST_F(library_dialog, the_count_limit_ends_a_selection_and_spares_replacements)
{
    // The same scenario runs on both panels, with the capacity that each one reports.
    for (panel* p : { small_, large_ }) {
        const std::size_t capacity = msch_screens::image_capacity(p);
        SCOPED_TRACE(capacity);
        library(*p).clear();
        // The library is filled to two below capacity, so of the five chosen files only n1 and n2
        // fit. n3 hits the limit, which shows a single count message and ends the selection, so n4
        // and n5 are never added. on_add still returns true.
        for (std::size_t i = 0; i + 2 < capacity; ++i)
            library(*p).push_back(record("p" + std::to_string(i) + ".png", 4, 4, static_cast<int>(i)));
        test::scripted_prompt prompt;
        const auto dlg = open(*p, QString(), true);
        prompt.answer_files({ file("n1.png", 8, 8), file("n2.png", 8, 8), file("n3.png", 8, 8), file("n4.png", 8, 8),
            file("n5.png", 8, 8) });
        EXPECT_TRUE(dlg->on_add());
        ASSERT_EQ(library(*p).size(), capacity);
        EXPECT_EQ(library(*p)[capacity - 1].name, "n2.png");
        EXPECT_EQ(message_texts(prompt), strings { count_message });
        EXPECT_EQ(dlg->row_count(), static_cast<int>(capacity));

        // Full: one more is refused, a replacement still goes in.
        prompt.answer_files({ file("n6.png", 8, 8) });
        EXPECT_TRUE(dlg->on_add());
        EXPECT_EQ(library(*p).size(), capacity);
        // The refused n6 adds a second count message.
        EXPECT_EQ(message_texts(prompt).size(), 2u);
        // on_add(0) replaces row 0: one file is chosen, then the confirmation is answered with
        // Yes. This goes through at full capacity, since the count does not change.
        prompt.answer_file(file("r1.png", 8, 8));
        prompt.answer_button(QStringLiteral("Yes"));
        EXPECT_TRUE(dlg->on_add(0));
        EXPECT_EQ(library(*p)[0].name, "r1.png");

        // A library above its capacity (from a project file) takes no replacement either.
        library(*p).push_back(record("extra.png", 4, 4));
        dlg->on_rem_all();
        EXPECT_EQ(library(*p).size(), 0u);
        // Refilled to capacity + 1 and opened in a second dialog while the first is still open.
        // The replacement is then refused with the count message, and row 0 keeps q0.png.
        for (std::size_t i = 0; i <= capacity; ++i)
            library(*p).push_back(record("q" + std::to_string(i) + ".png", 4, 4));
        const auto over = open(*p, QString(), true);
        prompt.answer_file(file("r2.png", 8, 8));
        EXPECT_TRUE(over->on_add(0));
        EXPECT_EQ(library(*p)[0].name, "q0.png");
        EXPECT_EQ(message_texts(prompt).back(), count_message);
    }
}

TEST_F(library_dialog, a_name_the_library_holds_is_refused_byte_for_byte)
{
    test::scripted_prompt prompt;
    const auto dlg = open(*small_, QString(), true);
    // a.png from folder "one" is added first, 10 x 10.
    prompt.answer_files({ file("a.png", 10, 10, 1, QStringLiteral("one")) });
    dlg->on_add();
    // a.png from folder "two" is refused by name even though its content differs. A.png, which
    // differs only in case, is accepted, and the selection goes on after the refusal, unlike at
    // the count limit.
    prompt.answer_files({ file("a.png", 12, 12, 2, QStringLiteral("two")), file("A.png", 12, 12, 3, QStringLiteral("two")) });
    dlg->on_add();
    ASSERT_EQ(library(*small_).size(), 2u);
    // The first a.png keeps its 10-pixel width; the refused file does not overwrite it.
    EXPECT_EQ(library(*small_)[0].x, 10u);
    EXPECT_EQ(library(*small_)[1].name, "A.png");
    EXPECT_EQ(message_texts(prompt), strings { "File a.png already in list." });
    // The duplicate box has only OK, no title and no parent.
    EXPECT_EQ(prompt.boxes()[0].buttons, QStringList { QStringLiteral("OK") });
    EXPECT_TRUE(prompt.boxes()[0].title.isEmpty());
    EXPECT_EQ(prompt.parents()[0], nullptr);
}

TEST_F(library_dialog, a_file_that_is_no_picture_ends_the_selection_keeping_the_earlier_ones)
{
    test::scripted_prompt prompt;
    // A file named .png whose content is plain text.
    const QString junk = QString::fromStdString((files_.path() / "junk.png").string());
    QFile out(junk);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("this is no picture");
    out.close();
    const auto dlg = open(*small_, QString(), true);
    prompt.answer_files({ file("good.png", 10, 10), junk, file("later.png", 10, 10) });
    // on_add throws at the undecodable file. good.png, chosen before it, is already in the library
    // and has a row; later.png is never added.
    EXPECT_ANY_THROW(dlg->on_add());
    ASSERT_EQ(library(*small_).size(), 1u);
    EXPECT_EQ(library(*small_)[0].name, "good.png");
    EXPECT_EQ(dlg->row_count(), 1);
}

// ---- replacing -------------------------------------------------------------------------------

class library_replacement : public library_dialog {
protected:
    void SetUp() override
    {
        // The library is keep.png and old.png. A scheme holds a button whose states show old.png
        // (except state 2, which shows keep.png), a banner whose item 1 shows old.png, an image
        // element whose state 3 holds old.png as ipath2 together with its data, and an unrelated
        // value element. A faceplate button also shows old.png.
        library_dialog::SetUp();
        library(*small_) = { record("keep.png", 10, 10, 1), record("old.png", 40, 40, 2) };
        // old refers into the library vector; it is read only before anything else changes that
        // vector.
        const library_image& old = library(*small_)[1];
        msch_screen s;
        msch_element& button = s.add_element(msch_element_definition::button);
        button.width = 50;
        button.height = 30;
        // Every button state is set first, then state 2 is overwritten, so only states 0, 1 and 3
        // use old.png.
        for (msch_button_state& st : button.button_states.items)
            st.ipath = "old.png";
        button.button_states.items[2].ipath = "keep.png";
        msch_element& banner = s.add_element(msch_element_definition::banner);
        banner.width = 100;
        banner.height = 100;
        banner.banner_items[1].ipath = "old.png";
        msch_element& image = s.add_element(msch_element_definition::image);
        image.width = 10;
        image.height = 10;
        image.image_states[3].ipath2 = "old.png";
        image.image_states[3].image2.buf = old.data;
        msch_element& value = s.add_element(msch_element_definition::value);
        value.width = 5;
        value.height = 5;
        small_->screens.mschs().push_back(s);
        msch_face f;
        msch_element& face_button = f.add_element(msch_element_definition::button);
        face_button.width = 70;
        face_button.height = 70;
        face_button.button_states.items[0].ipath = "old.png";
        small_->screens.faces().push_back(f);
    }

    // at() throws if the scheme or element is missing, so a wrong index fails the test instead of
    // reading past the end.
    const msch_element& element(std::size_t i) const { return small_->screens.mschs().at(0).at(i); }
    const msch_element& face_element() const { return small_->screens.faces().at(0).at(0); }
};

TEST_F(library_replacement, a_confirmed_replacement_reaches_every_element_that_shows_the_picture)
{
    test::scripted_prompt prompt;
    const auto dlg = open(*small_, QString(), true);
    // Management mode with row 1 (old.png) checked.
    dlg->check_row(1);
    // The file choice is answered first, then the confirmation question.
    prompt.answer_file(file("new.png", 60, 20));
    prompt.answer_button(QStringLiteral("Yes"));
    dlg_child<QPushButton>(*dlg, "replace")->click();
    // The only box shown is the confirmation.
    ASSERT_EQ(prompt.boxes().size(), 1u);
    const prompt_box& question = prompt.boxes()[0];
    EXPECT_EQ(question.icon, QMessageBox::Warning);
    EXPECT_EQ(question.title, QStringLiteral("Replacing image"));
    EXPECT_EQ(question.text, QStringLiteral("Replace images in all elements?"));
    EXPECT_EQ(question.buttons, (QStringList { QStringLiteral("Yes"), QStringLiteral("Cancel") }));
    EXPECT_EQ(prompt.asked().front(), "open_file_name: Open Images");

    // The new picture takes row 1's place, with its name and its 60 x 20 size; the other row is
    // left alone.
    const library_image& fresh = library(*small_)[1];
    EXPECT_EQ(fresh.name, "new.png");
    EXPECT_EQ(fresh.x, 60u);
    EXPECT_EQ(fresh.y, 20u);
    EXPECT_EQ(library(*small_)[0].name, "keep.png");
    // Management mode stays open with the row checked.
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->checked_row(), 1);

    // Every element that showed old.png has to hold the new record's data and size.
    const image_data expected { fresh.data, 60, 20 };
    const msch_element& button = element(0);
    for (std::size_t i : { 0u, 1u, 3u }) {
        EXPECT_EQ(button.button_states.items[i].ipath, "new.png");
        EXPECT_TRUE(button.button_states.items[i].image == expected);
    }
    // The state that used keep.png is unchanged.
    EXPECT_EQ(button.button_states.items[2].ipath, "keep.png");
    // Wider than the button: the button takes the picture's size.
    EXPECT_EQ(button.width, 60u);
    // The button's height also becomes 20, below its former 30.
    EXPECT_EQ(button.height, 20u);
    EXPECT_EQ(element(1).banner_items[1].ipath, "new.png");
    EXPECT_TRUE(element(1).banner_items[1].image == expected);
    // The 100 x 100 banner keeps its size.
    EXPECT_EQ(element(1).width, 100u);
    EXPECT_EQ(element(2).image_states[3].ipath2, "new.png");
    EXPECT_TRUE(element(2).image_states[3].image2 == expected);
    // Only ipath2 used old.png, so ipath stays empty; the image element still takes the picture's
    // 60 x 20.
    EXPECT_TRUE(element(2).image_states[3].ipath.empty());
    EXPECT_EQ(element(2).width, 60u);
    EXPECT_EQ(element(2).height, 20u);
    // The value element used no picture and keeps its size.
    EXPECT_EQ(element(3).width, 5u);
    EXPECT_EQ(face_element().button_states.items[0].ipath, "new.png");
    // The faceplate button gets the new name but keeps its 70 width.
    EXPECT_EQ(face_element().width, 70u);
}

TEST_F(library_replacement, a_declined_replacement_changes_nothing)
{
    test::scripted_prompt prompt;
    // Copies of the library and scheme are taken before the replacement, so the test can check
    // that a cancel changes nothing at all.
    const std::vector<library_image> before = library(*small_);
    const msch_screen scheme_before = small_->screens.mschs().at(0);
    const auto dlg = open(*small_, QStringLiteral("old.png"));
    prompt.answer_file(file("new.png", 60, 20));
    prompt.answer_button(QStringLiteral("Cancel"));
    // Cancel at the confirmation makes on_add return false.
    EXPECT_FALSE(dlg->on_add(1));
    EXPECT_TRUE(library(*small_) == before);
    EXPECT_TRUE(small_->screens.mschs().at(0) == scheme_before);
    EXPECT_EQ(element(0).width, 50u);

    // Replace in selection mode: a declined question leaves the dialog open.
    prompt.answer_file(file("new.png", 60, 20));
    prompt.answer_button(QStringLiteral("Cancel"));
    // Opened with old.png as current, so row 1 is checked and replace works on it.
    dlg_child<QPushButton>(*dlg, "replace")->click();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(library(*small_) == before);
}

TEST_F(library_replacement, in_selection_mode_replace_closes_the_dialog_on_the_picture)
{
    // One prompt serves both dialogs. Each dialog is destroyed at the end of its block.
    test::scripted_prompt prompt;
    {
        const auto dlg = open(*small_, QStringLiteral("old.png"));
        prompt.answer_file(file("new.png", 60, 20));
        prompt.answer_button(QStringLiteral("Yes"));
        dlg_child<QPushButton>(*dlg, "replace")->click();
        // Yes closes the selection-mode dialog as accepted, with the new name selected.
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(dlg->selected_name(), QStringLiteral("new.png"));
    }
    {
        // A file named as a picture of the library is refused; the dialog still closes on the
        // unchanged picture.
        const auto dlg = open(*small_, QStringLiteral("new.png"));
        // keep.png is already in the library, so it is refused by name.
        prompt.answer_file(file("keep.png", 8, 8));
        dlg_child<QPushButton>(*dlg, "replace")->click();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(dlg->selected_name(), QStringLiteral("new.png"));
        EXPECT_EQ(message_texts(prompt).back(), "File keep.png already in list.");
        // Row 1 keeps the 60-pixel picture from the first block.
        EXPECT_EQ(library(*small_)[1].x, 60u);
    }
}

// ---- removing --------------------------------------------------------------------------------

class library_removal : public library_dialog {
protected:
    void SetUp() override
    {
        // Five pictures. The first scheme uses buttons.png from a button and from an image
        // element. The second scheme has a value element at index 0 and banners at 1 and 2, using
        // banner1.png and banner2.png. A faceplate banner uses free.png.
        library_dialog::SetUp();
        for (const char* name : { "free.png", "banner1.png", "buttons.png", "banner2.png", "free2.png" })
            library(*small_).push_back(record(name, 10, 10));
        msch_screen first;
        first.set_caption("Boilers");
        msch_element& button = first.add_element(msch_element_definition::button);
        button.button_states.items[0].ipath = "buttons.png";
        msch_element& image = first.add_element(msch_element_definition::image);
        image.image_states[0].ipath = "buttons.png";
        small_->screens.mschs().push_back(first);
        msch_screen second;
        second.add_element(msch_element_definition::value);
        msch_element& banner = second.add_element(msch_element_definition::banner);
        banner.banner_items[3].ipath = "banner1.png";
        msch_element& other = second.add_element(msch_element_definition::banner);
        other.banner_items[0].ipath = "banner2.png";
        small_->screens.mschs().push_back(second);
        // Faceplates are not looked at.
        msch_face face;
        face.add_element(msch_element_definition::banner).banner_items[0].ipath = "free.png";
        small_->screens.faces().push_back(face);
    }

    // Builds the message expected when a picture stays because a banner uses it. It takes the
    // scheme's display name and the element's id text from the scheme itself, so the test holds
    // neither as a literal.
    std::string use_of(const char* picture, std::size_t scheme, std::size_t element) const
    {
        const msch_screen& s = small_->screens.mschs().at(scheme);
        return "Image " + std::string(picture) + " is used: " + s.display_name() + " -> " + s.at(element).id_text() + ".";
    }

    // The library's names in their current order.
    strings names() const
    {
        strings out;
        for (const library_image& i : small_->screens.mschs().images)
            out.push_back(i.name);
        return out;
    }
};

TEST_F(library_removal, a_picture_a_banner_shows_stays_and_the_use_is_named)
{
    test::scripted_prompt prompt;
    const auto dlg = open(*small_, QString(), true);
    // Row 1 is banner1.png, which the banner at scheme 1, element 1 uses.
    dlg->check_row(1);
    dlg_child<QPushButton>(*dlg, "rem")->click();
    EXPECT_EQ(names(), (strings { "free.png", "banner1.png", "buttons.png", "banner2.png", "free2.png" }));
    EXPECT_EQ(message_texts(prompt), strings { use_of("banner1.png", 1, 1) });
    // Even though nothing was removed, the checked row is cleared.
    EXPECT_EQ(dlg->checked_row(), -1);

    // Buttons and image elements do not hold a picture in the library.
    dlg->check_row(2);
    dlg_child<QPushButton>(*dlg, "rem")->click();
    EXPECT_EQ(names(), (strings { "free.png", "banner1.png", "banner2.png", "free2.png" }));
    EXPECT_EQ(message_texts(prompt).size(), 1u);
    EXPECT_EQ(dlg->row_count(), 4);
    EXPECT_EQ(dlg->checked_row(), -1);
    // With no row checked, remove is disabled again.
    EXPECT_FALSE(dlg_child<QPushButton>(*dlg, "rem")->isEnabled());
}

TEST_F(library_removal, remove_all_keeps_the_pictures_banners_show_in_their_order)
{
    test::scripted_prompt prompt;
    const auto dlg = open(*small_, QString(), true);
    // free.png, buttons.png and free2.png are removed. The banner pictures stay in their former
    // order, with one message each, given in library order.
    dlg_child<QPushButton>(*dlg, "rem_all")->click();
    EXPECT_EQ(names(), (strings { "banner1.png", "banner2.png" }));
    EXPECT_EQ(message_texts(prompt), (strings { use_of("banner1.png", 1, 1), use_of("banner2.png", 1, 2) }));
    EXPECT_EQ(dlg->row_count(), 2);
}

// ---- saving ----------------------------------------------------------------------------------

class library_saving : public library_dialog {
protected:
    // File names in the folder, sorted by name. Hidden and system entries are included so that no
    // written file escapes the check; folders are not listed.
    QStringList written(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    }
};

TEST_F(library_saving, every_picture_becomes_a_png_inside_the_folder)
{
    // The names cover a repeated base name with another extension, path parts with both
    // separators, "..", and the characters <, > and :.
    library(*small_) = { record("x.png", 10, 10, 1), record("x.bmp", 11, 11, 2), record("y.png", 12, 12, 3),
        record("../../evil.png", 13, 13, 4), record("sub/dir\\z.png", 14, 14, 5), record("..", 15, 15, 6),
        record("a<b>:c.png", 16, 16, 7) };
    // The first y.png has no data and is skipped, so the later y.png gets the plain name.
    library(*small_)[2].data.clear();
    library(*small_).push_back(record("y.png", 12, 12, 3));
    const QString folder = QString::fromStdString((files_.path() / "out" / "here").string());
    QDir().mkpath(folder);
    test::scripted_prompt prompt;
    const auto dlg = open(*small_, QString(), true);
    prompt.answer_directory(folder);
    dlg_child<QPushButton>(*dlg, "save")->click();
    EXPECT_EQ(prompt.asked(), strings { "existing_directory: Open Directory" });
    // x.bmp collides with x.png once written as PNG and becomes x_dubl_1.png. Directory parts are
    // dropped ("../../evil.png" becomes evil.png, "sub/dir\z.png" becomes z.png). ".." becomes
    // _.png, and each of <, > and : becomes an underscore.
    EXPECT_EQ(written(folder), (QStringList { QStringLiteral("_.png"), QStringLiteral("a_b__c.png"),
                                   QStringLiteral("evil.png"), QStringLiteral("x.png"), QStringLiteral("x_dubl_1.png"),
                                   QStringLiteral("y.png"), QStringLiteral("z.png") }));
    // The 11 x 11 size shows that x_dubl_1.png holds the record named x.bmp.
    EXPECT_EQ(QImage(folder + QStringLiteral("/x_dubl_1.png")).size(), QSize(11, 11));
    EXPECT_EQ(QImage(folder + QStringLiteral("/evil.png")).size(), QSize(13, 13));
    EXPECT_EQ(QImage(folder + QStringLiteral("/y.png")).size(), QSize(12, 12));
    // Nothing above the chosen folder.
    EXPECT_EQ(written(QString::fromStdString((files_.path() / "out").string())), QStringList());
    EXPECT_EQ(written(QString::fromStdString(files_.path().string())), QStringList());
    EXPECT_TRUE(prompt.boxes().empty());
}

TEST_F(library_saving, a_cancelled_folder_choice_writes_nothing)
{
    library(*small_) = { record("x.png", 10, 10) };
    // The current folder is set to the temporary folder, so a write relative to an empty path
    // would show up here.
    const QString here = QString::fromStdString(files_.path().string());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(here));
    test::scripted_prompt prompt;
    {
        const auto dlg = open(*small_, QString(), true);
        // An empty answer stands for a cancelled folder choice.
        prompt.answer_directory(QString());
        dlg_child<QPushButton>(*dlg, "save")->click();
    }
    // The dialog is closed at the end of the block before the current folder is restored.
    QDir::setCurrent(before);
    EXPECT_EQ(written(here), QStringList());
}

TEST_F(library_saving, a_link_leading_outside_and_an_undecodable_picture_are_not_written_and_told)
{
    // x.png inside out is a link to outside.png, which holds "keep me", so a write that follows
    // the link would change a file above the chosen folder.
    const QString folder = QString::fromStdString((files_.path() / "out").string());
    const QString outside = QString::fromStdString((files_.path() / "outside.png").string());
    QDir().mkpath(folder);
    QFile original(outside);
    ASSERT_TRUE(original.open(QIODevice::WriteOnly));
    original.write("keep me");
    original.close();
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/x.png")));
    library(*small_) = { record("x.png", 10, 10), record("fine.png", 10, 10) };
    // A record with three bytes that do not decode as a picture.
    library_image broken;
    broken.name = "broken.png";
    broken.data = { 1, 2, 3 };
    library(*small_).push_back(broken);
    test::scripted_prompt prompt;
    const auto dlg = open(*small_, QString(), true);
    prompt.answer_directory(folder);
    dlg_child<QPushButton>(*dlg, "save")->click();
    QFile kept(outside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
    EXPECT_EQ(QImage(folder + QStringLiteral("/fine.png")).size(), QSize(10, 10));
    // A single message lists both pictures that were not written, in library order; fine.png is
    // written.
    EXPECT_EQ(message_texts(prompt), strings { "These images were not saved: x.png, broken.png" });
}

// ---- through the prompt ----------------------------------------------------------------------

TEST_F(library_dialog, the_prompt_picks_a_picture_in_the_dialog)
{
    library(*small_) = { record("a.png", 20, 20), record("b.png", 30, 10), record("c.png", 10, 30) };
    test::scripted_prompt prompt;
    // With real_library set, prompt::current().library_image runs the library dialog, and the
    // script below drives each run.
    prompt.real_library = true;
    std::vector<int> preselected;
    // The callback runs once per dialog. It records the checked row, clicks c.png and OK on the
    // first run, and rejects on the second, returning the dialog's result each time.
    dialog_test::dialog_script script([&](QDialog& d) {
        auto* dlg = qobject_cast<library_dlg*>(&d);
        if (dlg == nullptr) {
            ADD_FAILURE() << "not the library dialog";
            return 0;
        }
        d.show();
        preselected.push_back(dlg->checked_row());
        if (preselected.size() == 2) {
            d.reject();
            return d.result();
        }
        // The row count is checked before the click so that thumbnail(2) exists.
        if (dlg->row_count() == 3)
            QTest::mouseClick(dlg->thumbnail(2), Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
        dlg->findChild<QDialogButtonBox*>(QStringLiteral("box"))->button(QDialogButtonBox::Ok)->click();
        return d.result();
    });
    // Current b.png preselects row 1, the click moves the check to c.png, and OK returns c.png.
    EXPECT_EQ(prompt::current().library_image(nullptr, QStringLiteral("b.png"), small_), QStringLiteral("c.png"));
    // Current a.png preselects row 0, and the rejected dialog returns an empty name.
    EXPECT_EQ(prompt::current().library_image(nullptr, QStringLiteral("a.png"), small_), QString());
    EXPECT_EQ(preselected, (std::vector<int> { 1, 0 }));
    // With no panel, an empty name comes back and no third dialog opens, as the two titles show.
    EXPECT_EQ(prompt::current().library_image(nullptr, QStringLiteral("a.png"), nullptr), QString());
    EXPECT_EQ(script.titles, (strings { "Library", "Library" }));
}

TEST_F(library_dialog, ok_without_a_checked_row_picks_nothing)
{
    library(*small_) = { record("a.png", 20, 20) };
    test::scripted_prompt prompt;
    prompt.real_library = true;
    // gone.png is not in the library, so no row is checked; OK then accepts but picks nothing.
    dialog_test::dialog_script script([](QDialog& d) {
        d.findChild<QDialogButtonBox*>(QStringLiteral("box"))->button(QDialogButtonBox::Ok)->click();
        return d.result();
    });
    EXPECT_EQ(prompt::current().library_image(nullptr, QStringLiteral("gone.png"), small_), QString());
}

TEST_F(library_dialog, the_prompt_manages_the_library_in_the_dialog)
{
    test::scripted_prompt prompt;
    prompt.real_library = true;
    const QString added = file("added.png", 30, 30);
    // manage_library runs the dialog in management mode. The script adds a file with the add
    // button and then closes the dialog by rejecting it.
    dialog_test::dialog_script script([&](QDialog& d) {
        EXPECT_EQ(d.findChild<QDialogButtonBox*>(QStringLiteral("box"))->standardButtons(), QDialogButtonBox::Close);
        prompt.answer_files({ added });
        d.findChild<QPushButton*>(QStringLiteral("add"))->click();
        d.reject();
        return d.result();
    });
    prompt::current().manage_library(nullptr, large_);
    // The added picture stays in large_'s library even though the dialog was rejected.
    ASSERT_EQ(library(*large_).size(), 1u);
    EXPECT_EQ(library(*large_)[0].name, "added.png");
    EXPECT_EQ(script.titles, strings { "Library" });
}

} // namespace
