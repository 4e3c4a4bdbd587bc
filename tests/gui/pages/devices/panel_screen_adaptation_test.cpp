// Fitting a panel's schemes to the other family's canvas: the check of what versions below 80
// cannot show, the move and clamping of elements, and the adaptation with its choices.
#include "gui/pages/devices/panel_screen_adaptation.h"
#include "gui/pages/schemes/temp_png.h"

#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/schemes/converter.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include "gui/dialogs/radio_dlg.h"
#include "gui/framework/stored_picture.h"
#include "platform/private_temp.h"

#include "support/full_config_pictures.h"
#include "support/gui_dialog_script.h"
#include "support/gui_scripted_prompt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>

#include <string>

namespace {

using K = msch_element_definition;

class screen_adaptation : public testing::Test {
protected:
    msch_screen& scheme(std::size_t i)
    {
        auto& list = root_.panels[0].screens.mschs();
        while (list.size() <= i)
            list.push_back(msch_screen());
        return list.at(i);
    }
    static msch_element& element(msch_screen& s, std::uint32_t kind, std::int32_t left, std::int32_t top,
        std::uint32_t width, std::uint32_t height)
    {
        msch_element& e = s.add_element(kind);
        e.left = left;
        e.top = top;
        e.width = width;
        e.height = height;
        return e;
    }

    // Answers the choice dialog: the choices of each group as listed, the one taken by its
    // position (-1 cancels the dialog).
    struct answer {
        int canvas = 0;
        int elements = 0;
        bool ok = true;
        QStringList canvas_choices;
        QStringList element_choices;
        QString text;
        int runs = 0;
    };
    std::unique_ptr<test::dialog_script> answer_with(answer& a)
    {
        return std::make_unique<test::dialog_script>([&a](QDialog& d) {
            auto& dialog = dynamic_cast<radio_dlg&>(d);
            ++a.runs;
            a.text = dialog.findChild<QLabel*>(QStringLiteral("text_label"))->text();
            const auto pick = [](QGroupBox* group, int i, QStringList& texts) {
                texts.clear();
                if (group->isHidden())
                    return;
                for (int k = 0; k < group->layout()->count(); ++k)
                    if (auto* b = qobject_cast<QRadioButton*>(group->layout()->itemAt(k)->widget()))
                        texts << b->text();
                if (auto* b = qobject_cast<QRadioButton*>(group->layout()->itemAt(i)->widget()))
                    b->setChecked(true);
            };
            pick(dialog.radio_group(), a.canvas, a.canvas_choices);
            pick(dialog.radio_group_2(), a.elements, a.element_choices);
            dialog.findChild<QPushButton*>(QLatin1String(a.ok ? "ok" : "cancel"))->click();
            return dialog.result();
        });
    }
    // A small panel's scheme with a background of its canvas and one element.
    msch_screen& small_scheme(std::size_t i)
    {
        msch_screen& s = scheme(i);
        s.bg_image = test::png_picture(msch_canvas_size::width, msch_canvas_size::height, static_cast<std::uint8_t>(i + 3));
        element(s, K::bar, 0, 0, 100, 50);
        return s;
    }

    test::scripted_prompt prompt_;
    zelta7 root_;
};

bool white(const QImage& image, int x, int y)
{
    return (image.pixel(x, y) & 0xffffffu) == 0xffffffu;
}

TEST_F(screen_adaptation, elements_move_by_the_offsets_and_stay_on_the_canvas)
{
    const converter::offsets up = converter::center_offsets(1, 773, 591, 1024, 718);
    const converter::offsets down = converter::center_offsets(1, 1024, 718, 773, 591);
    const converter::offsets plain;
    const struct {
        const char* what;
        converter::offsets offsets;
        std::uint32_t width, height;
        std::int32_t left, top;
        std::uint32_t w, h;
        std::int32_t new_left, new_top;
    } cases[] = {
        { "up, centred", up, 1024, 718, 0, 0, 100, 50, 125, 63 },
        { "down, centred and clamped", down, 773, 591, 1000, 100, 20, 20, 753, 37 },
        { "down, top left and clamped", plain, 773, 591, 900, 700, 20, 20, 753, 571 },
        { "wider than the canvas, from the left", plain, 773, 591, 10, 0, 800, 20, 0, 0 },
        { "wider than the canvas, from the right", plain, 773, 591, -100, 0, 800, 20, -27, 0 },
        { "taller than the canvas", plain, 773, 591, 0, -5, 20, 600, 0, -5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        msch_screen s;
        element(s, K::bar, c.left, c.top, c.w, c.h);
        shift_scheme_elements(s, c.offsets, c.width, c.height);
        EXPECT_EQ(s.at(0).left, c.new_left);
        EXPECT_EQ(s.at(0).top, c.new_top);
    }
}

TEST_F(screen_adaptation, a_version_below_80_is_refused_with_every_reason)
{
    // With no scheme at all there is nothing the old version could lack, so the check passes
    // without raising a box.
    panel& p = root_.panels[0];
    EXPECT_TRUE(check_old_panel_version(p));

    // Exactly 100 elements give no reason; the value element with 8 names neither.
    msch_screen& first = scheme(0);
    // 99 bars plus the value element below make exactly 100 elements on scheme 0. The value
    // element's 8 names are still accepted, so the first check passes.
    for (int i = 0; i < 99; ++i)
        element(first, K::bar, 0, 0, 10, 10);
    element(first, K::value, 0, 0, 10, 10).value_items.count = 8;
    EXPECT_TRUE(check_old_panel_version(p));
    EXPECT_TRUE(prompt_.boxes().empty());

    // The 101st element, two mnemo buttons on scheme 1 and a value element with 9 names on scheme
    // 2 give three reasons in one box. They are listed in that order, and only the first mnemo
    // button of scheme 1 is named.
    element(first, K::bar, 0, 0, 10, 10);
    msch_element& button = element(scheme(1), K::button, 0, 0, 10, 10);
    button.mnemo_button = true;
    element(scheme(1), K::button, 0, 0, 10, 10).mnemo_button = true;
    element(scheme(2), K::value, 0, 0, 10, 10).value_items.count = 9;
    EXPECT_FALSE(check_old_panel_version(p));
    ASSERT_EQ(prompt_.boxes().size(), 1u);
    // adapt and check were given no parent widget, so the recorded box has none either.
    EXPECT_EQ(prompt_.parents()[0], nullptr);
    const std::string text = prompt_.boxes()[0].text.toStdString();
    EXPECT_EQ(text, "Can't to change to old panel version:\n - Mnemo max elements count 100 exceeded. \n - "
            + scheme(1).number_title() + ": Eleement " + button.id_text() + " Mnemo button there is. \n - "
            + scheme(2).number_title() + ": Value element " + scheme(2).at(0).id_text() + " has too much args. \n");

    // A faceplate is the one reason then.
    p.screens.faces().push_back(msch_face());
    // The earlier reasons still hold on the other schemes, yet with a faceplate present the box
    // lists the faceplate alone.
    EXPECT_FALSE(check_old_panel_version(p));
    EXPECT_EQ(prompt_.boxes().back().text, QStringLiteral("Can't to change to old panel version:\n - Faces there is. \n"));
}

TEST_F(screen_adaptation, the_lists_tell_images_and_elements)
{
    msch_screens& list = root_.panels[0].screens.mschs();
    // Both checks look across every scheme in the list. An added scheme without elements does not
    // count as having elements. Any non-empty bg_image counts as an image, even bytes that are no
    // picture.
    EXPECT_FALSE(any_scheme_has_image(list));
    EXPECT_FALSE(any_scheme_has_elements(list));
    scheme(1);
    EXPECT_FALSE(any_scheme_has_elements(list));
    element(scheme(1), K::bar, 0, 0, 5, 5);
    EXPECT_TRUE(any_scheme_has_elements(list));
    scheme(0).bg_image = { 1, 2, 3 };
    EXPECT_TRUE(any_scheme_has_image(list));
}

TEST_F(screen_adaptation, nothing_to_adapt_or_no_change_of_family_asks_nothing)
{
    panel& p = root_.panels[0];
    answer a;
    const auto script = answer_with(a);
    // An empty panel returns true without raising the dialog.
    EXPECT_TRUE(adapt_panel_screens(nullptr, p, device_code::panel_1553, device_code::panel_1601, -1));
    small_scheme(0);
    // 1553 to 1585 and 1601 to 1601 are taken as no change of family, so even a scheme with a bar
    // is left as it was. runs stays 0 and the bar stays at 0.
    EXPECT_TRUE(adapt_panel_screens(nullptr, p, device_code::panel_1553, device_code::panel_1585, -1));
    EXPECT_TRUE(adapt_panel_screens(nullptr, p, device_code::panel_1601, device_code::panel_1601, -1));
    EXPECT_EQ(a.runs, 0);
    EXPECT_EQ(scheme(0).at(0).left, 0);
}

TEST_F(screen_adaptation, going_up_takes_each_canvas_and_element_choice)
{
    const struct {
        int canvas;
        int elements;
        // Whether the new canvas's top left corner and a point 60 pixels in, halfway down, are
        // the white of padding or the old picture.
        bool corner_white;
        bool side_white;
        std::int32_t left, top;
    } cases[] = {
        { 0, 0, true, true, 125, 63 },
        { 1, 1, false, false, 0, 0 },
        { 2, 0, true, false, 125, 63 },
    };
    // Canvas 0 centres the old picture, so both sampled points fall in white padding. Canvas 1
    // puts it at 0,0, covering both points. Canvas 2 scales it, leaving white at the corner but
    // picture at x 60. Element choice 0 centres the bar at 125,63 even with a scaled canvas;
    // choice 1 leaves it at 0,0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.canvas);
        // Each case starts from a fresh configuration, so the scheme adapted by the previous case
        // does not carry over.
        root_ = zelta7();
        panel& p = root_.panels[0];
        small_scheme(0);
        answer a;
        a.canvas = c.canvas;
        a.elements = c.elements;
        const auto script = answer_with(a);
        ASSERT_TRUE(adapt_panel_screens(nullptr, p, device_code::panel_1553, device_code::panel_1601, -1));
        // The script records the dialog's title on each run; one entry proves it was asked once
        // for the whole panel.
        EXPECT_EQ(script->titles, (std::vector<std::string> { "Image opening" }));
        EXPECT_EQ(a.text, QStringLiteral("Panel size goes UP"));
        EXPECT_EQ(a.canvas_choices, (QStringList { "Move to center", "Move to (0, 0)", "Scale" }));
        EXPECT_EQ(a.element_choices, (QStringList { "Move to center", "Move to (0, 0)" }));
        // The stored background is decoded back to prove it was rewritten at the large size,
        // 1024x718, for every canvas choice.
        const QImage background = decode_stored_picture(scheme(0).bg_image);
        ASSERT_FALSE(background.isNull());
        EXPECT_EQ(background.size(), QSize(1024, 718));
        EXPECT_EQ(white(background, 2, 2), c.corner_white);
        EXPECT_EQ(white(background, 60, 359), c.side_white);
        EXPECT_EQ(scheme(0).at(0).left, c.left);
        EXPECT_EQ(scheme(0).at(0).top, c.top);
    }
}

TEST_F(screen_adaptation, going_down_cuts_or_scales_and_moves_the_elements_inside)
{
    // Scaling pads the odd rows left over equally on both sides, so the picture comes out one
    // row short of the small canvas, as the converter does for every scaled picture.
    const QSize sizes[] = { QSize(773, 591), QSize(773, 591), QSize(773, 590) };
    for (int canvas : { 0, 1, 2 }) {
        SCOPED_TRACE(canvas);
        root_ = zelta7();
        panel& p = root_.panels[0];
        msch_screen& s = scheme(0);
        s.bg_image = test::png_picture(msch_canvas_size::large_width, msch_canvas_size::large_height, 9);
        // The bar at 1000,700 sized 20x10 lies off the small canvas whatever the choice. Centred
        // it would go to 875,637, and at 0,0 it stays. Either way it is clamped to 773-20=753 and
        // 591-10=581.
        element(s, K::bar, 1000, 700, 20, 10);
        answer a;
        a.canvas = canvas;
        // The element choice goes with the canvas choice: 0,0 with canvas 1, the centre otherwise.
        a.elements = canvas == 1 ? 1 : 0;
        const auto script = answer_with(a);
        ASSERT_TRUE(adapt_panel_screens(nullptr, p, device_code::panel_1601, device_code::panel_1553, -1));
        EXPECT_EQ(a.text, QStringLiteral("Panel size goes DOWN"));
        EXPECT_EQ(a.canvas_choices, (QStringList { "Move to center and cut", "Move to (0, 0) and cut", "Scale" }));
        EXPECT_EQ(a.element_choices, (QStringList { "Move to center and move elems", "Move to (0, 0) and move elems" }));
        EXPECT_EQ(decode_stored_picture(scheme(0).bg_image).size(), sizes[canvas]);
        EXPECT_EQ(scheme(0).at(0).left, 753);
        EXPECT_EQ(scheme(0).at(0).top, 581);
    }
}

TEST_F(screen_adaptation, a_cancelled_choice_or_an_old_version_refusal_changes_no_scheme)
{
    panel& p = root_.panels[0];
    small_scheme(0);
    // A copy taken before the attempt, compared whole afterwards to prove a cancel writes nothing.
    const msch_screen before(scheme(0));
    answer a;
    a.ok = false;
    {
        // The inner block destroys this script before the second half installs its own for answer
        // b.
        const auto script = answer_with(a);
        EXPECT_FALSE(adapt_panel_screens(nullptr, p, device_code::panel_1553, device_code::panel_1601, -1));
    }
    EXPECT_EQ(a.runs, 1);
    EXPECT_TRUE(scheme(0) == before);
    EXPECT_EQ(scheme(0).at(0).left, 0);

    // Going down, a faceplate refuses before anything is asked.
    p.screens.faces().push_back(msch_face());
    answer b;
    const auto script = answer_with(b);
    EXPECT_FALSE(adapt_panel_screens(nullptr, p, device_code::panel_1601, device_code::panel_1553, -1));
    EXPECT_EQ(b.runs, 0);
    EXPECT_EQ(prompt_.boxes().back().text, QStringLiteral("Can't to change to old panel version:\n - Faces there is. \n"));
    // Going up, faceplates alone are asked about, with two empty groups.
    root_.panels[0].screens.mschs().resize(0);
    EXPECT_TRUE(adapt_panel_screens(nullptr, p, device_code::panel_1553, device_code::panel_1601, -1));
    EXPECT_EQ(b.runs, 1);
    EXPECT_TRUE(b.canvas_choices.isEmpty());
    EXPECT_TRUE(b.element_choices.isEmpty());
}

TEST_F(screen_adaptation, an_undecodable_background_is_told_and_kept_while_the_elements_move)
{
    panel& p = root_.panels[0];
    msch_screen& broken = scheme(0);
    // Bytes that begin like a PNG but are cut short, so decoding them fails.
    broken.bg_image = { 0x89, 'P', 'N', 'G', 1, 2, 3 };
    element(broken, K::bar, 0, 0, 10, 10);
    small_scheme(1);
    answer a;
    const auto script = answer_with(a);
    // One failing scheme does not stop the run. The result is true and one "Can't load image" box
    // is raised. Its bytes are kept as they were, its bar still moves to 125, and scheme 1 is
    // adapted fully.
    ASSERT_TRUE(adapt_panel_screens(nullptr, p, device_code::panel_1553, device_code::panel_1601, -1));
    ASSERT_EQ(prompt_.boxes().size(), 1u);
    EXPECT_EQ(prompt_.boxes()[0].title, QStringLiteral("Message"));
    EXPECT_EQ(prompt_.boxes()[0].text, QStringLiteral("Can't load image"));
    EXPECT_EQ(prompt_.parents()[0], nullptr);
    EXPECT_EQ(scheme(0).bg_image, (std::vector<std::uint8_t> { 0x89, 'P', 'N', 'G', 1, 2, 3 }));
    EXPECT_EQ(scheme(0).at(0).left, 125);
    EXPECT_EQ(decode_stored_picture(scheme(1).bg_image).size(), QSize(1024, 718));
    // The converter's input files are gone.
    const QDir folder(QString::fromStdString(platform::private_temp_dir().string()));
    EXPECT_TRUE(folder.entryList({ QStringLiteral("scheme_*.png") }).isEmpty());
}

TEST_F(screen_adaptation, one_scheme_by_its_index_changes_alone)
{
    panel& p = root_.panels[0];
    small_scheme(0);
    small_scheme(1);
    const msch_screen first(scheme(0));
    answer a;
    const auto script = answer_with(a);
    // Index 1 adapts scheme 1 alone, leaving scheme 0 equal to its copy. The -1 used by the other
    // tests adapts every scheme.
    ASSERT_TRUE(adapt_panel_screens(nullptr, p, device_code::panel_1553, device_code::panel_1601, 1));
    EXPECT_TRUE(scheme(0) == first);
    EXPECT_EQ(scheme(1).at(0).left, 125);
    EXPECT_EQ(decode_stored_picture(scheme(1).bg_image).size(), QSize(1024, 718));
}

TEST_F(screen_adaptation, the_temporary_picture_is_a_private_file_and_bad_bytes_give_none)
{
    // The saved file lands in the private temp folder under a name of its own, not a fixed
    // tmp.png, and holds the picture at 40x30. The test removes it itself.
    const std::string path = save_image_to_temp_png(test::png_picture(40, 30, 1));
    ASSERT_FALSE(path.empty());
    const QFileInfo file(QString::fromStdString(path));
    EXPECT_EQ(file.absolutePath(), QDir(QString::fromStdString(platform::private_temp_dir().string())).absolutePath());
    EXPECT_NE(file.fileName(), QStringLiteral("tmp.png"));
    EXPECT_EQ(QImage(file.filePath()).size(), QSize(40, 30));
    QFile::remove(file.filePath());

    // Bytes that are no picture give an empty path and raise a message box.
    EXPECT_EQ(save_image_to_temp_png({ 1, 2, 3 }), "");
    EXPECT_EQ(prompt_.boxes().size(), 1u);
    // A picture larger than any canvas is not decoded.
    EXPECT_EQ(save_image_to_temp_png(test::png_picture(2000, 10, 2)), "");
    EXPECT_EQ(prompt_.boxes().size(), 2u);
}

} // namespace
