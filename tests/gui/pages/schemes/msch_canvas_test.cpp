// The scheme canvas: its size by panel, what it paints (probed pixels), selection by mouse,
// moves, resizes and nudges, deletion and duplication, drops within the panel's limit, the
// geometry rules, undo and redo with the selection, and background pictures imported and
// loaded.
#include "scheme_page_support.h"

#include "gui/dialogs/radio_dlg.h"
#include "zelta7/process/regulator_list.h"

#include "support/gui_dialog_script.h"
#include "support/temp_dir.h"

#include <QBuffer>
#include <QLabel>
#include <QPushButton>
#include <QGroupBox>
#include <QImage>
#include <QRadioButton>

#include <algorithm>
#include <vector>

namespace {

using namespace scheme_test;

// Lists the index of each selected element in the order selection() yields them, so a test can
// compare the selection with a plain list of positions.
std::vector<int> positions(const msch_canvas& c)
{
    std::vector<int> p;
    for (const msch_element* e : c.selection())
        p.push_back(e->index());
    return p;
}

// Adds nothing to page_fixture; every test builds its panel and scheme through the fixture's
// helpers and drives the canvas with simulated mouse and key events.
class scheme_canvas : public page_fixture {};

TEST_F(scheme_canvas, the_canvas_takes_the_panels_screen_size_or_the_faceplates_own)
{
    panel& p = make_panel(device_code::panel_1553, 75);
    show(scheme());
    // A panel_1553 of version 75 gives a 773 by 591 canvas; x_in_canvas accepts 773 and refuses
    // 774, so the right edge itself counts as inside.
    EXPECT_EQ(canvas()->size(), QSize(773, 591));
    EXPECT_TRUE(canvas()->x_in_canvas(773));
    EXPECT_FALSE(canvas()->x_in_canvas(774));
    p.screens.faces().resize(1);
    show(p.screens.faces().at(0));
    // A faceplate with no size of its own set shows on a 512 by 359 canvas instead of the panel's
    // screen.
    EXPECT_EQ(canvas()->size(), QSize(512, 359));
    // A fresh root drops the first panel, so the panel_1601 of version 80 built next is the one
    // shown, and it gives 1024 by 718.
    root_ = std::make_unique<zelta7>();
    make_panel(device_code::panel_1601, 80);
    show(scheme());
    EXPECT_EQ(canvas()->size(), QSize(1024, 718));
}

TEST_F(scheme_canvas, the_scheme_colour_and_the_grid_are_painted)
{
    make_panel();
    msch_screen& s = scheme();
    s.color = 0x001F; // red in the panel's colours
    s.is_grid = true;
    s.grid_color = tagged_enum<msch_grid_color_definition>(9);
    s.grid_style = tagged_enum<msch_grid_style_definition>(1);
    s.step_x = 25;
    s.step_y = 25;
    show(s);
    // Grabbing renders the canvas into an image whose pixels the checks below probe.
    const QImage image = canvas()->grab().toImage();
    // The grid's thin pen tints the lines' pixels towards its colour.
    EXPECT_EQ(image.pixelColor(760, 12), QColor(255, 0, 0));
    // Columns 749 and 760 sit between grid lines and keep the pure background; column 750 and row
    // 25 are multiples of the step 25 and carry the grid's tint, while row 26 does not.
    EXPECT_EQ(image.pixelColor(749, 12), QColor(255, 0, 0));
    EXPECT_GT(image.pixelColor(750, 12).blue(), 0);
    EXPECT_GT(image.pixelColor(740, 25).blue(), 0);
    EXPECT_EQ(image.pixelColor(740, 26).blue(), 0);
}

TEST_F(scheme_canvas, a_faceplate_shows_its_frame_and_caption_bar_over_its_background)
{
    panel& p = make_panel();
    p.screens.faces().resize(1);
    msch_face& f = p.screens.faces().at(0);
    f.color = 0x07E0;
    f.bg_image = png_bytes(512, 359, Qt::blue);
    // The prompt records any message box raised while it lives; it is made before show so a
    // complaint about the picture would be caught.
    test::scripted_prompt prompt;
    show(f);
    const QImage image = canvas()->grab().toImage();
    // Column 0 is the frame, (30, 20) lies in the caption bar, and (200, 200) in the interior
    // shows the faceplate's colour 0x07E0 as green rather than the blue picture.
    EXPECT_EQ(image.pixelColor(0, 100), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(30, 20), QColor(240, 240, 240));
    EXPECT_EQ(image.pixelColor(200, 200), QColor(0, 255, 0));
    // The size handle while no element is current.
    EXPECT_EQ(image.pixelColor(512 - 6, 359 - 6), QColor(205, 20, 20));
    EXPECT_TRUE(prompt.boxes().empty());
}

TEST_F(scheme_canvas, selection_marks_frame_the_lowest_selected_element_red_and_draw_handles_by_kind)
{
    make_panel();
    msch_screen& s = scheme();
    s.color = 0xFFFF;
    add(s, 4, 100, 100, 40, 80);
    add(s, 1, 300, 100, 70, 17);
    show(s);
    // Element 1 is kind 1 at 300,100 sized 70 by 17; (298, 98) lies just outside its top-left
    // corner, where a corner square would be drawn.
    click(canvas(), QPoint(320, 108));
    QImage image = canvas()->grab().toImage();
    // A value element shows its frame but no corner squares.
    EXPECT_EQ(image.pixelColor(298, 98), QColor(Qt::white));
    // A plain click on element 0 and a Ctrl-click on element 1 select both, and the positions come
    // back in index order.
    click(canvas(), QPoint(120, 140));
    click(canvas(), QPoint(320, 108), Qt::ControlModifier);
    EXPECT_EQ(positions(*canvas()), (std::vector<int> { 0, 1 }));
    image = canvas()->grab().toImage();
    // Element 0 spans 100 to 140 by 100 to 180, so column 99 is its frame, and (98, 98) and (137,
    // 177) fall on its corner squares.
    const QColor frame = image.pixelColor(99, 140);
    EXPECT_TRUE(frame.red() > 200 && frame.green() < 60 && frame.blue() < 60) << frame.name().toStdString();
    EXPECT_EQ(image.pixelColor(98, 98), QColor(205, 20, 20));
    EXPECT_EQ(image.pixelColor(137, 177), QColor(205, 20, 20));
    // One selected element has no red frame.
    click(canvas(), QPoint(120, 140));
    // The click on empty canvas clears the selection, so the next click leaves element 0 as the
    // only selected element.
    click(canvas(), QPoint(600, 400));
    click(canvas(), QPoint(120, 140));
    image = canvas()->grab().toImage();
    EXPECT_FALSE(image.pixelColor(99, 140).red() > 200 && image.pixelColor(99, 140).blue() < 60);
}

TEST_F(scheme_canvas, ctrl_click_adds_and_removes_and_a_plain_click_on_empty_canvas_selects_nothing)
{
    show_with({ { 4, 100, 100, 40, 80 }, { 4, 300, 100, 40, 80 } });
    click(canvas(), QPoint(120, 140));
    click(canvas(), QPoint(320, 140), Qt::ControlModifier);
    EXPECT_EQ(positions(*canvas()), (std::vector<int> { 0, 1 }));
    click(canvas(), QPoint(320, 140), Qt::ControlModifier);
    EXPECT_EQ(positions(*canvas()), (std::vector<int> { 0 }));
    // The Ctrl-click that removes element 1 leaves element 0 selected but no element current.
    EXPECT_EQ(canvas()->current(), nullptr);
    click(canvas(), QPoint(600, 500));
    EXPECT_TRUE(canvas()->selection().empty());
    EXPECT_EQ(canvas()->current(), nullptr);
}

TEST_F(scheme_canvas, a_rubber_band_around_one_element_makes_it_current_around_two_none)
{
    // Both elements are kind 4, sized 40 by 80, at x 100 and x 300.
    msch_screen& s = show_with({ { 4, 100, 100, 40, 80 }, { 4, 300, 100, 40, 80 } });
    // The band from (90, 90) to (150, 190) encloses only element 0; the band reaching x 350
    // encloses both, and then no element is current.
    drag(canvas(), QPoint(90, 90), QPoint(150, 190));
    EXPECT_EQ(canvas()->current(), &s.at(0));
    drag(canvas(), QPoint(90, 90), QPoint(350, 190));
    EXPECT_EQ(positions(*canvas()), (std::vector<int> { 0, 1 }));
    EXPECT_EQ(canvas()->current(), nullptr);
}

TEST_F(scheme_canvas, dragging_moves_the_selection_and_records_one_undo_step)
{
    msch_screen& s = show_with({ { 4, 100, 100, 40, 80 }, { 4, 300, 100, 40, 80 } });
    key(canvas(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(positions(*canvas()), (std::vector<int> { 0, 1 }));
    // Pressing inside element 1 makes it current without dropping element 0 from the selection.
    press(canvas(), QPoint(320, 140));
    ASSERT_EQ(canvas()->current(), &s.at(1));
    // The move of (+10, -20) shifts every selected element: element 0 goes from 100,100 to 110,80,
    // and element 1 goes to x 310.
    move(canvas(), QPoint(330, 120));
    release(canvas(), QPoint(330, 120));
    EXPECT_EQ(s.at(0).left, 110);
    EXPECT_EQ(s.at(0).top, 80);
    EXPECT_EQ(s.at(1).left, 310);
    // One undo restores both elements and clears selection and current; the redo brings back both
    // the move and the two-element selection.
    key(canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(s.at(0).left, 100);
    EXPECT_EQ(s.at(1).left, 300);
    EXPECT_EQ(canvas()->current(), nullptr);
    EXPECT_TRUE(canvas()->selection().empty());
    key(canvas(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(s.at(0).left, 110);
    EXPECT_EQ(positions(*canvas()), (std::vector<int> { 0, 1 }));
}

TEST_F(scheme_canvas, corners_resize_the_kinds_that_have_them_and_locked_schemes_ignore_the_mouse)
{
    msch_screen& s = show_with({ { 4, 100, 100, 40, 80 }, { 1, 300, 100, 70, 17 } });
    click(canvas(), QPoint(120, 140));
    // The drag starts on element 0's bottom-right corner at (139, 179) and moves it by 10 by 10,
    // so the element grows from 40 by 80 to 50 by 90.
    drag(canvas(), QPoint(139, 179), QPoint(149, 189));
    EXPECT_EQ(s.at(0).width, 50u);
    EXPECT_EQ(s.at(0).height, 90u);
    click(canvas(), QPoint(320, 108));
    // The same drag on the bottom-right corner of kind 1 changes neither its place nor its size.
    drag(canvas(), QPoint(369, 116), QPoint(390, 130));
    EXPECT_EQ(s.at(1).left, 300);
    EXPECT_EQ(s.at(1).width, 70u);
    // With the scheme locked, a press, move and release over element 0 must leave it at x 100.
    s.locked = true;
    press(canvas(), QPoint(120, 140));
    move(canvas(), QPoint(160, 160));
    release(canvas(), QPoint(160, 160));
    EXPECT_EQ(s.at(0).left, 100);
    // The keys still move it.
    key(canvas(), Qt::Key_Right);
    EXPECT_EQ(s.at(0).left, 101);
}

TEST_F(scheme_canvas, a_faceplate_resizes_by_its_handle_within_512_by_359_and_100_by_100)
{
    panel& p = make_panel();
    p.screens.faces().resize(1);
    msch_face& f = p.screens.faces().at(0);
    f.face_size_x = 300;
    f.face_size_y = 200;
    show(f);
    // Dragging the handle at (294, 194) by 200 by 200 asks for 500 by 400; the width stays 500 and
    // the height stops at 359.
    drag(canvas(), QPoint(294, 194), QPoint(494, 394));
    EXPECT_EQ(f.face_size_x, 500u);
    EXPECT_EQ(f.face_size_y, 359u);
    // Takes the faceplate's new 500 by 359 size, so the next drag starts on the handle at (494,
    // 353); that drag towards (0, 0) stops at the 100 by 100 minimum.
    canvas()->update_size();
    drag(canvas(), QPoint(494, 353), QPoint(0, 0));
    EXPECT_EQ(f.face_size_x, 100u);
    EXPECT_EQ(f.face_size_y, 100u);
}

TEST_F(scheme_canvas, arrows_nudge_the_selection_by_the_step_of_their_exact_modifiers)
{
    msch_screen& s = show_with({ { 4, 100, 100, 40, 80 } });
    click(canvas(), QPoint(120, 140));
    // Each case gives a key, its exact modifiers and the expected change of left and top. Ctrl and
    // Shift together step by 1, like no modifier.
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        int dx;
        int dy;
    } cases[] = {
        { Qt::Key_Right, Qt::NoModifier, 1, 0 },
        { Qt::Key_Right, Qt::ControlModifier, 5, 0 },
        { Qt::Key_Right, Qt::AltModifier, 10, 0 },
        { Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, 1, 0 },
        { Qt::Key_Left, Qt::AltModifier, -10, 0 },
        { Qt::Key_Down, Qt::ControlModifier, 0, 5 },
        { Qt::Key_Up, Qt::NoModifier, 0, -1 },
    };
    // Each step is measured from the position the previous case left behind.
    for (const auto& c : cases) {
        const int left = s.at(0).left;
        const int top = s.at(0).top;
        key(canvas(), c.key, c.mods);
        EXPECT_EQ(s.at(0).left - left, c.dx) << c.key << " " << c.mods;
        EXPECT_EQ(s.at(0).top - top, c.dy) << c.key << " " << c.mods;
    }
    // Nudges stop at the canvas edge.
    for (int i = 0; i < 20; ++i)
        key(canvas(), Qt::Key_Up, Qt::AltModifier);
    // The top reaches 104 after the cases (100, then +5, then -1); twenty Alt steps of 10 upwards
    // would pass the edge, and the top stops at 0.
    EXPECT_EQ(s.at(0).top, 0);
}

TEST_F(scheme_canvas, delete_duplicate_select_all_and_escape)
{
    msch_screen& s = show_with({ { 4, 100, 100, 40, 80 }, { 5, 300, 100, 60, 60 }, { 6, 500, 100, 40, 80 } });
    key(canvas(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(positions(*canvas()), (std::vector<int> { 0, 1, 2 }));
    key(canvas(), Qt::Key_Escape);
    EXPECT_TRUE(canvas()->selection().empty());
    click(canvas(), QPoint(320, 130));
    // Ctrl+D appends a copy of element 1 at index 3, offset by 10 by 10 to 310,110. The copy
    // becomes the selection while the original stays current.
    key(canvas(), Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s.at(3).left, 310);
    EXPECT_EQ(s.at(3).top, 110);
    EXPECT_EQ(positions(*canvas()), (std::vector<int> { 3 }));
    EXPECT_EQ(canvas()->current(), &s.at(1));
    // Delete removes only the selected copy, so index 2 is again the kind 6 element, and nothing
    // is selected or current afterwards.
    key(canvas(), Qt::Key_Delete);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s.at(2).type.value(), 6u);
    EXPECT_TRUE(canvas()->selection().empty());
    EXPECT_EQ(canvas()->current(), nullptr);
    // Undo brings the copy back together with its selection; redo removes it again.
    key(canvas(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(positions(*canvas()), (std::vector<int> { 3 }));
    key(canvas(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(s.size(), 3u);
}

TEST_F(scheme_canvas, drops_take_single_channels_and_offered_kinds_only)
{
    make_panel(device_code::panel_1553, 75);
    msch_screen& s = scheme();
    show(s);
    // A single channel name makes a kind 1 element bound to that channel, and the new element
    // becomes current.
    EXPECT_TRUE(drop(canvas(), QStringLiteral("AI1.1"), QPoint(100, 100)));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s.at(0).type.value(), 1u);
    EXPECT_EQ(s.at(0).channel, cnumber::parse("AI1.1"));
    EXPECT_EQ(canvas()->current(), &s.at(0));
    // A kind number makes an element of that kind and also sets the canvas's current kind.
    EXPECT_TRUE(drop(canvas(), QStringLiteral("4"), QPoint(200, 100)));
    EXPECT_EQ(s.at(1).type.value(), 4u);
    EXPECT_EQ(canvas()->current_kind(), 4u);
    // Refused: a regulator, a group, no regulator for a control, a kind of the larger panels,
    // the "none" kind, text of another program.
    for (const char* text : { "REG1", "AI1", "8", "12", "0", "hello" })
        EXPECT_FALSE(drop(canvas(), QString::fromLatin1(text), QPoint(300, 300))) << text;
    EXPECT_EQ(s.size(), 2u);
    // With one regulator in the root, kind 8 is accepted where it was refused before.
    root_->regs.resize(1);
    EXPECT_TRUE(drop(canvas(), QStringLiteral("8"), QPoint(300, 300)));
}

TEST_F(scheme_canvas, a_drop_near_the_corner_lands_against_the_edges_and_snaps_with_the_magnet)
{
    make_panel();
    msch_screen& s = scheme();
    show(s);
    // A drop at (770, 580) would overflow the 773 by 591 canvas, so the element is pushed back
    // until its right and bottom edges meet the edges.
    ASSERT_TRUE(drop(canvas(), QStringLiteral("AI1.1"), QPoint(770, 580)));
    const msch_element& e = s.at(0);
    EXPECT_EQ(e.left + static_cast<int>(e.width), 773);
    EXPECT_EQ(e.top + static_cast<int>(e.height), 591);
    s.is_grid = true;
    ASSERT_TRUE(drop(canvas(), QStringLiteral("AI1.1"), QPoint(103, 104)));
    // The grid alone moves nothing: the drop keeps x 103.
    EXPECT_EQ(s.at(1).left, 103);
    s.is_magnete = true;
    // The top-left and bottom-left corners lie 5 pixels from their nodes: the later wins.
    ASSERT_TRUE(drop(canvas(), QStringLiteral("AI1.1"), QPoint(103, 104)));
    // The magnet puts the left edge on node 100 and the bottom edge on row 125, so the top is 125
    // - 17 = 108 for the 17-pixel-high kind 1 element.
    EXPECT_EQ(s.at(2).left, 100);
    EXPECT_EQ(s.at(2).top, 125 - 17);
}

TEST_F(scheme_canvas, each_scheme_holds_100_elements_on_the_smaller_panels)
{
    make_panel(device_code::panel_1553, 75);
    msch_screen& s = scheme();
    for (int i = 0; i < 99; ++i)
        add(s, 4, 10, 10, 10, 10);
    show(s);
    // Made after the 99 elements are added, so it counts only the boxes the drops and the
    // duplicate raise.
    test::scripted_prompt prompt;
    // The 100th element is still allowed; the next drop reports itself handled, adds nothing and
    // raises exactly one box.
    EXPECT_TRUE(drop(canvas(), QStringLiteral("4"), QPoint(100, 100)));
    EXPECT_EQ(s.size(), 100u);
    EXPECT_TRUE(drop(canvas(), QStringLiteral("4"), QPoint(100, 100)));
    EXPECT_EQ(s.size(), 100u);
    ASSERT_EQ(prompt.boxes().size(), 1u);
    EXPECT_EQ(prompt.boxes()[0].text.toStdString(), "Mnemo max elements count 100 exceeded.");
    // Duplicating past the limit adds none.
    key(canvas(), Qt::Key_A, Qt::ControlModifier);
    // Duplicating all 100 would pass the limit, so no copy is made and a second box is raised.
    key(canvas(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(s.size(), 100u);
    EXPECT_EQ(prompt.boxes().size(), 2u);
}

TEST_F(scheme_canvas, the_newest_large_panels_share_800_elements_among_their_schemes)
{
    panel& p = make_panel(device_code::panel_1601, 80);
    // The two schemes hold 500 and 299 elements, 799 in all.
    p.screens.mschs().resize(2);
    for (int i = 0; i < 500; ++i)
        add(p.screens.mschs().at(0), 4, 10, 10, 10, 10);
    for (int i = 0; i < 299; ++i)
        add(p.screens.mschs().at(1), 4, 10, 10, 10, 10);
    show(p.screens.mschs().at(1));
    test::scripted_prompt prompt;
    // The drop into the second scheme makes the total 800, still within the shared limit, so no
    // box is raised.
    EXPECT_TRUE(drop(canvas(), QStringLiteral("4"), QPoint(100, 100)));
    EXPECT_EQ(p.screens.mschs().at(1).size(), 300u);
    EXPECT_TRUE(prompt.boxes().empty());
    show(p.screens.mschs().at(0));
    // The first scheme is refused even though it holds only 500 elements, because the panel's
    // total is already 800.
    drop(canvas(), QStringLiteral("4"), QPoint(100, 100));
    EXPECT_EQ(p.screens.mschs().at(0).size(), 500u);
    ASSERT_EQ(prompt.boxes().size(), 1u);
    EXPECT_EQ(prompt.boxes()[0].text.toStdString(), "Mnemo max elements count 800 exceeded.");
    // Faceplates count apart from the schemes.
    p.screens.faces().resize(1);
    show(p.screens.faces().at(0));
    // A new faceplate still accepts a drop although the schemes are at 800.
    EXPECT_TRUE(drop(canvas(), QStringLiteral("4"), QPoint(100, 100)));
    EXPECT_EQ(p.screens.faces().at(0).size(), 1u);
}

TEST_F(scheme_canvas, paste_copies_the_clipboard_in_place_and_pastes_none_over_the_limit)
{
    msch_screen& s = show_with({ { 4, 100, 100, 40, 80 }, { 5, 300, 100, 60, 60 } });
    key(canvas(), Qt::Key_A, Qt::ControlModifier);
    // Ctrl+Insert copies the two selected elements; Shift+Insert and Ctrl+V each paste them once,
    // for six in all.
    ASSERT_TRUE(shortcut(canvas(), Qt::Key_Insert, Qt::ControlModifier));
    ASSERT_TRUE(shortcut(canvas(), Qt::Key_Insert, Qt::ShiftModifier));
    ASSERT_TRUE(shortcut(canvas(), Qt::Key_V, Qt::ControlModifier));
    ASSERT_EQ(s.size(), 6u);
    // Pasted copies keep their places: index 5, the copy of element 1, stays at x 300, and the
    // last pasted pair is selected.
    EXPECT_EQ(s.at(5).left, 300);
    EXPECT_EQ(positions(*canvas()), (std::vector<int> { 4, 5 }));
    // shortcut reports whether the canvas handled the keys; Shift+V is not a paste.
    EXPECT_FALSE(shortcut(canvas(), Qt::Key_V, Qt::ShiftModifier));
    // One undo takes back only the last paste and selects the pair pasted before it, at indexes 2
    // and 3.
    key(canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(s.size(), 4u);
    EXPECT_EQ(positions(*canvas()), (std::vector<int> { 2, 3 }));
    while (s.size() < 99)
        add(s, 4, 10, 10, 10, 10);
    test::scripted_prompt prompt;
    // With 99 elements, pasting the two copied ones would reach 101, so none is pasted and one box
    // is raised.
    shortcut(canvas(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(s.size(), 99u);
    EXPECT_EQ(prompt.boxes().size(), 1u);
}

TEST_F(scheme_canvas, the_history_keeps_49_undo_steps_and_none_right_after_the_load)
{
    msch_screen& s = show_with({ { 4, 0, 100, 40, 80 } });
    // The load records no step to go back to, so undo leaves the element at x 0.
    key(canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(s.at(0).left, 0);
    click(canvas(), QPoint(20, 140));
    for (int i = 0; i < 60; ++i)
        key(canvas(), Qt::Key_Right);
    EXPECT_EQ(s.at(0).left, 60);
    for (int i = 0; i < 60; ++i)
        key(canvas(), Qt::Key_Z, Qt::ControlModifier);
    // Sixty one-pixel nudges reach x 60; only 49 of them can be undone, so sixty undos stop at 60
    // - 49 = 11, and one redo gives 12.
    EXPECT_EQ(s.at(0).left, 11);
    key(canvas(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(s.at(0).left, 12);
}

TEST_F(scheme_canvas, geometry_rules_keep_faceplate_margins_and_fit_kinds)
{
    panel& p = make_panel();
    p.screens.faces().resize(1);
    msch_face& f = p.screens.faces().at(0);
    show(f);
    msch_element e(4);
    e.left = -20;
    e.top = 5;
    e.width = 40;
    e.height = 80;
    // On a faceplate, a left of -20 becomes 1 and a top of 5 becomes 40, so elements keep a margin
    // and stay below the caption bar.
    canvas()->clamp_to_canvas(e);
    EXPECT_EQ(e.left, 1);
    EXPECT_EQ(e.top, 40);
    msch_element cbar(10);
    // Kind 10 is fitted to 127 by 319 on the faceplate and to a height of 359 on the scheme.
    canvas()->fit_element(cbar);
    EXPECT_EQ(cbar.height, 319u);
    EXPECT_EQ(cbar.width, 127u);
    show(scheme());
    msch_element cbar2(10);
    canvas()->fit_element(cbar2);
    EXPECT_EQ(cbar2.height, 359u);
    msch_element gauge(5);
    gauge.width = 10;
    gauge.height = 900;
    // A kind 5 gauge asked to be 10 by 900 comes out 40 pixels wide.
    canvas()->fit_element(gauge);
    EXPECT_EQ(gauge.width, 40u);
    // A corner exactly between two nodes goes to the later one.
    msch_element snap(4);
    snap.left = 8;
    snap.top = 0;
    snap.width = 9;
    snap.height = 100;
    // Left 8 lies 8 from node 0, and the right edge 17 lies 8 from node 25. In that tie the right
    // corner wins, shifting the element to 16 so that its right edge meets 25; top 0 is already on
    // a node.
    canvas()->snap_to_grid(snap, 25, 25);
    EXPECT_EQ(snap.left, 16);
    EXPECT_EQ(snap.top, 0);
}

TEST_F(scheme_canvas, panel_text_sizes_and_content_sizes_follow_the_panels_fonts)
{
    EXPECT_EQ(panel_text_size(0, device_code::panel_1553, 5, true), QSize(38, 8));
    EXPECT_EQ(panel_text_size(4, device_code::panel_1585, 5, true), QSize(152, 40));
    // The sizes differ by panel, and for the same panel and arguments the last flag changes 62 by
    // 26 into 55 by 18.
    EXPECT_EQ(panel_text_size(2, device_code::panel_1601, 5, true), QSize(62, 26));
    EXPECT_EQ(panel_text_size(2, device_code::panel_1601, 5, false), QSize(55, 18));
    make_panel();
    show(scheme());
    msch_element gauge(5);
    // A kind 5 element has no content to measure; a kind 2 element on an output with font size 1
    // measures 49 by 49.
    EXPECT_EQ(canvas()->content_size(gauge), QSizeF(0, 0));
    msch_element pump(2);
    pump.channel = cnumber::parse("DO1.1");
    pump.font_size = 1;
    EXPECT_EQ(canvas()->content_size(pump), QSizeF(49, 49));
}

// ---- background pictures -----------------------------------------------------------------

class background_import : public scheme_canvas {
protected:
    QString picture_file(int w, int h)
    {
        // The file name carries the picture's size, so the stored bg_image_name can be checked
        // against it.
        const QString path = QString::fromStdString(dir_.path().string()) + QStringLiteral("/p%1x%2.png").arg(w).arg(h);
        QImage picture(w, h, QImage::Format_RGB32);
        picture.fill(Qt::black);
        // Writes a black picture, so imported pixels stand apart from the white fill around a
        // centred image.
        picture.save(path, "PNG");
        return path;
    }
    // Temporary directory that holds the fixture's picture files for the whole test.
    test::temp_dir dir_;
};

TEST_F(background_import, an_exact_picture_is_stored_without_a_question)
{
    make_panel();
    show(scheme());
    // The script would answer any dialog with 0; its empty titles show that an exact-size picture
    // asks nothing.
    test::dialog_script script([](QDialog&) { return 0; });
    EXPECT_TRUE(canvas()->import_background(picture_file(773, 591)));
    EXPECT_TRUE(script.titles.empty());
    ASSERT_NE(canvas()->background(), nullptr);
    EXPECT_EQ(canvas()->background()->size(), QSize(773, 591));
    EXPECT_FALSE(scheme().bg_image.empty());
    EXPECT_TRUE(QString::fromStdString(scheme().bg_image_name).endsWith(QLatin1String("p773x591.png")));
}

TEST_F(background_import, a_wider_picture_is_cropped_or_reduced_by_the_users_choice)
{
    make_panel();
    show(scheme());
    std::vector<QString> texts;
    int choice = 0;
    // Records the texts of the radio buttons and labels, checks the button at index choice, and
    // accepts the dialog by returning 1.
    test::dialog_script script([&](QDialog& d) {
        auto& dialog = dynamic_cast<radio_dlg&>(d);
        const auto buttons = dialog.radio_group()->findChildren<QRadioButton*>();
        for (const QRadioButton* b : buttons)
            texts.push_back(b->text());
        for (QLabel* l : dialog.findChildren<QLabel*>())
            texts.push_back(l->text());
        buttons.at(choice)->setChecked(true);
        return 1;
    });
    ASSERT_TRUE(canvas()->import_background(picture_file(900, 300)));
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("The upload image sizes exceeds 773x591 pixels.")),
        texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                  QStringLiteral("Centre image on the canvas of mnemonic scheme and crop it")),
        texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("Reduce image size and keep aspect ratio")),
        texts.end());
    EXPECT_EQ(script.titles, (std::vector<std::string> { "Image opening" }));
    // Centred and cropped: white rows above and below the black band.
    QImage stored = QImage::fromData(scheme().bg_image.data(), static_cast<int>(scheme().bg_image.size()));
    EXPECT_EQ(stored.size(), QSize(773, 591));
    EXPECT_EQ(stored.pixelColor(10, 144), QColor(Qt::white));
    EXPECT_EQ(stored.pixelColor(10, 145), QColor(Qt::black));
    EXPECT_EQ(stored.pixelColor(10, 445), QColor(Qt::white));
    texts.clear();
    choice = 1;
    // A 773 by 400 picture is smaller in height, so the dialog offers centring or stretching;
    // choice 1 stretches it and keeps its aspect, leaving a width of 773 and a height of at most
    // 591.
    ASSERT_TRUE(canvas()->import_background(picture_file(773, 400)));
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("The upload image sizes less than 773x591 pixels.")),
        texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("Centre image on the canvas of mnemonic scheme")),
        texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("Stretch image size and keep aspect ratio")),
        texts.end());
    stored = QImage::fromData(scheme().bg_image.data(), static_cast<int>(scheme().bg_image.size()));
    EXPECT_EQ(stored.width(), 773);
    EXPECT_LE(stored.height(), 591);
    // Taller only is oversized as well; reduced, it fits the canvas.
    texts.clear();
    // A 600 by 700 picture exceeds the height only and is still treated as oversized; choice 1
    // reduces it to fit inside 773 by 591.
    ASSERT_TRUE(canvas()->import_background(picture_file(600, 700)));
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("Reduce image size and keep aspect ratio")),
        texts.end());
    stored = QImage::fromData(scheme().bg_image.data(), static_cast<int>(scheme().bg_image.size()));
    EXPECT_LE(stored.width(), 773);
    EXPECT_LE(stored.height(), 591);
    EXPECT_EQ(canvas()->background()->size(), stored.size());
}

TEST_F(background_import, cancel_changes_nothing_and_an_empty_path_removes_the_picture)
{
    make_panel();
    show(scheme());
    ASSERT_TRUE(canvas()->import_background(picture_file(773, 591)));
    const auto bytes = scheme().bg_image;
    const auto name = scheme().bg_image_name;
    {
        test::dialog_script script([](QDialog&) { return 0; });
        // Rejecting the question for the 100 by 100 picture makes the import return false and
        // leaves the stored bytes, the name and the shown picture as they were.
        EXPECT_FALSE(canvas()->import_background(picture_file(100, 100)));
    }
    EXPECT_EQ(scheme().bg_image, bytes);
    EXPECT_EQ(scheme().bg_image_name, name);
    ASSERT_NE(canvas()->background(), nullptr);
    test::scripted_prompt prompt;
    // An empty path returns false, clears the bytes and the name, removes the shown picture and
    // raises no box.
    EXPECT_FALSE(canvas()->import_background(QString()));
    EXPECT_TRUE(scheme().bg_image.empty());
    EXPECT_TRUE(scheme().bg_image_name.empty());
    EXPECT_EQ(canvas()->background(), nullptr);
    EXPECT_TRUE(prompt.boxes().empty());
}

TEST_F(background_import, a_faceplate_fits_its_picture_to_its_own_size)
{
    panel& p = make_panel();
    p.screens.faces().resize(1);
    msch_face& f = p.screens.faces().at(0);
    f.face_size_x = 300;
    f.face_size_y = 200;
    show(f);
    // A picture matching the faceplate's own 300 by 200 size is taken at that size.
    EXPECT_TRUE(canvas()->import_background(picture_file(300, 200)));
    EXPECT_EQ(canvas()->background()->size(), QSize(300, 200));
}

TEST_F(background_import, stored_bytes_that_do_not_decode_or_exceed_every_panel_screen_paint_nothing_and_warn)
{
    make_panel();
    msch_screen& s = scheme();
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        { "garbage", { 0x89, 'P', 'N', 'G', 1, 2, 3 } },
        { "larger than any panel", png_bytes(2000, 100, Qt::black) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.bg_image = c.bytes;
        // A new prompt for each case, so every case must raise exactly one warning of its own.
        test::scripted_prompt prompt;
        show(s);
        ASSERT_EQ(prompt.boxes().size(), 1u);
        EXPECT_EQ(prompt.boxes()[0].text.toStdString(), "Can't load image");
        EXPECT_EQ(prompt.boxes()[0].icon, QMessageBox::Warning);
        ASSERT_NE(canvas()->background(), nullptr);
        // The canvas keeps a picture object, but a null one, so it paints no background.
        EXPECT_TRUE(canvas()->background()->isNull());
        (void)canvas()->grab();
        // The undecodable or oversized bytes stay stored untouched, and the save button stays
        // disabled.
        EXPECT_EQ(s.bg_image, c.bytes);
        EXPECT_FALSE(test::child<QPushButton>(*page_, "save_button")->isEnabled());
    }
}

} // namespace
