// Moves of the current element in the drawing order and alignment of the selected elements,
// each through the page's own actions: the new order or positions, the selection and the
// element list afterwards, one undo step each, and the result in the project file.
#include "scheme_page_support.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace scheme_test;

struct spot {
    int left;
    int top;
    std::uint32_t width;
    std::uint32_t height;
};

using place = std::pair<int, int>;

// Each element's (left, top) in list order, so comparing two of these checks both where the
// elements stand and in which order they are listed.
std::vector<place> places(const msch_screen& s)
{
    std::vector<place> p;
    for (const msch_element& e : s)
        p.emplace_back(e.left, e.top);
    return p;
}

// The list positions of the selected elements, in the order the canvas keeps its selection.
std::vector<int> positions(const msch_canvas& c)
{
    std::vector<int> p;
    for (const msch_element* e : c.selection())
        p.push_back(e->index());
    return p;
}

// Uses integer halves: element 1 of the row, (100, 200, 40 x 20), gives (120, 210), and a 31 wide
// element's centre lies 15 in from its left.
QPoint centre(const msch_element& e)
{
    return QPoint(e.left + static_cast<int>(e.width) / 2, e.top + static_cast<int>(e.height) / 2);
}

class scheme_zorder : public page_fixture {
protected:
    // Sets up panel 0 with one element of kind 4 per spot, added in the order given, so spot i
    // ends up at list position i; the scheme is not shown yet.
    msch_screen& layout(const std::vector<spot>& spots)
    {
        make_panel();
        msch_screen& s = scheme();
        for (const spot& p : spots)
            add(s, 4, p.left, p.top, p.width, p.height);
        return s;
    }

    // Clicks the elements in the order given (Ctrl from the second on), so the last one is
    // current. The release of a click pulls the element into the canvas: one that lies
    // partly outside is only pressed, where it shows.
    void pick(const std::vector<std::size_t>& order)
    {
        msch_screen& s = scheme();
        // The canvas's own size is the bound: a rectangle wholly inside it is clicked at its
        // centre.
        const QRect shown(0, 0, canvas()->canvas_width(), canvas()->canvas_height());
        for (std::size_t i = 0; i < order.size(); ++i) {
            const msch_element& e = s.at(order[i]);
            const QRect r(e.left, e.top, static_cast<int>(e.width), static_cast<int>(e.height));
            const Qt::KeyboardModifiers mods = i == 0 ? Qt::NoModifier : Qt::ControlModifier;
            // The negative case (-30, -12, 40 x 20) meets the canvas in (0, 0, 10 x 8), which is
            // pressed at (4, 3).
            if (shown.contains(r))
                click(canvas(), r.center(), mods);
            else
                press(canvas(), (r & shown).center(), mods);
        }
        ASSERT_EQ(canvas()->current(), &s.at(order.back()));
    }

    // Returns nullptr when no toolbar action has that object name; the tests trigger the result
    // directly.
    QAction* z_action(const char* key) const
    {
        for (QAction* a : page_->toolbar()->actions())
            if (a->objectName() == QLatin1String(key))
                return a;
        return nullptr;
    }

    // The action of the alignment button's submenu (0 relative, 1 absolute) with the value.
    QAction* align_action(int submenu, std::uint32_t value) const
    {
        auto* button = test::child<QPushButton>(*page_, "align_button");
        // The submenu is picked by its index among the button menu's actions, the order the first
        // test pins.
        QMenu* menu = button->menu()->actions().at(submenu)->menu();
        for (QAction* a : menu->actions())
            if (a->data().toUInt() == value)
                return a;
        return nullptr;
    }

    // Both undo and redo go to the canvas as key presses, one step per press.
    void undo() { key(canvas(), Qt::Key_Z, Qt::ControlModifier); }
    void redo() { key(canvas(), Qt::Key_Y, Qt::ControlModifier); }

    // The channel each row of the element list names, by the element's list position.
    std::vector<std::string> listed_channels() const
    {
        const QComboBox* list = page_->element_list();
        // Row 0 names no element, so there is one slot per other row; each of those rows carries
        // its element's position plus one as data.
        std::vector<std::string> by_position(static_cast<std::size_t>(list->count() - 1));
        for (int row = 1; row < list->count(); ++row) {
            const QString text = list->itemText(row);
            // Keeps the text after the first ": " as the channel; at() throws if a row's data
            // falls outside 1 to count - 1.
            by_position.at(list->itemData(row).toUInt() - 1) = text.mid(text.indexOf(QLatin1String(": ")) + 2).toStdString();
        }
        return by_position;
    }
};

TEST_F(scheme_zorder, the_page_offers_the_moves_and_alignments_with_their_captions_and_icons)
{
    make_panel();
    show(scheme());
    std::vector<std::string> moves;
    for (const char* key : { "z_bottom", "z_down", "z_up", "z_top" }) {
        const QAction* a = z_action(key);
        ASSERT_NE(a, nullptr) << key;
        moves.push_back(a->text().toStdString() + "=" + std::to_string(a->data().toUInt()));
        EXPECT_FALSE(a->icon().pixmap(16, 16).isNull()) << key;
        EXPECT_TRUE(a->isEnabled()) << key;
    }
    // The data values run 0 to 3 from bottom to top, the same order the z_case table relies on.
    EXPECT_EQ(moves, (std::vector<std::string> { "Z-Bottom=0", "Z-Down=1", "Z-Up=2", "Z-Top=3" }));
    auto* button = test::child<QPushButton>(*page_, "align_button");
    ASSERT_NE(button->menu(), nullptr);
    std::vector<std::string> menus;
    for (const QAction* sub : button->menu()->actions()) {
        menus.push_back("[" + sub->text().toStdString() + "]");
        for (const QAction* a : sub->menu()->actions()) {
            menus.push_back(a->text().toStdString() + "=" + std::to_string(a->data().toUInt()));
            EXPECT_FALSE(a->icon().pixmap(16, 16).isNull()) << a->text().toStdString();
        }
    }
    // Both submenus list bottom, top, left, right, vertical and horizontal centre, with data 0, 3,
    // 1, 2, 4, 5.
    const std::vector<std::string> expected = { "[Relative to elements]", "Align by bottom edges=0",
        "Align by top edges=3", "Align by left edges=1", "Align by right edges=2", "Align by vertical centers=4",
        "Align by horizontal centers=5", "[Absolute to canvas]", "Align to bottom edge=0", "Align to top edge=3",
        "Align to left edge=1", "Align to right edge=2", "Align to vertical center=4",
        "Align to horizontal center=5" };
    EXPECT_EQ(menus, expected);
}

struct z_case {
    const char* action;
    std::vector<std::size_t> picked; // the last is current
    std::vector<std::size_t> order; // which former position now stands at each position
    std::size_t now; // the moved element's new position
};

TEST_F(scheme_zorder, moves_take_the_current_element_through_the_drawing_order_and_undo_in_one_step)
{
    // In the order vector, entry k is the former position now at k. For example, z_top on 1 gives
    // { 0, 2, 3, 1 }: 1 goes to the end and 2 and 3 each move down one. A move already at its end
    // leaves the order unchanged.
    const z_case cases[] = {
        { "z_down", { 0 }, { 0, 1, 2, 3 }, 0 },
        { "z_down", { 2 }, { 0, 2, 1, 3 }, 1 },
        { "z_up", { 3 }, { 0, 1, 2, 3 }, 3 },
        { "z_up", { 1 }, { 0, 2, 1, 3 }, 2 },
        { "z_bottom", { 0 }, { 0, 1, 2, 3 }, 0 },
        { "z_bottom", { 2 }, { 2, 0, 1, 3 }, 0 },
        { "z_top", { 3 }, { 0, 1, 2, 3 }, 3 },
        { "z_top", { 1 }, { 0, 2, 3, 1 }, 3 },
        // Only the current element moves; the others leave the selection.
        { "z_up", { 0, 3, 1 }, { 0, 2, 1, 3 }, 2 },
        { "z_top", { 3, 0 }, { 1, 2, 3, 0 }, 3 },
        { "z_bottom", { 1, 3 }, { 3, 0, 1, 2 }, 0 },
    };
    for (const z_case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " at " + std::to_string(c.picked.back()));
        // A new root for each case: the previous case reordered the elements, and layout only adds
        // to a fresh scheme.
        root_ = std::make_unique<zelta7>();
        msch_screen& s = layout({ { 10, 100, 60, 40 }, { 110, 100, 60, 40 }, { 210, 100, 60, 40 },
            { 310, 100, 60, 40 } });
        // Distinct channels make each element-list row tell its element apart, so the list's order
        // can be checked.
        for (std::size_t i = 0; i < s.size(); ++i)
            s.at(i).channel = cnumber::parse("AI1." + std::to_string(i + 1));
        show(s);
        const std::vector<place> before = places(s);
        const std::vector<std::string> names = listed_channels();
        pick(c.picked);
        z_action(c.action)->trigger();
        std::vector<place> moved;
        std::vector<std::string> moved_names;
        // Builds the expected places and list texts by reading the old ones through the order map.
        for (std::size_t from : c.order) {
            moved.push_back(before[from]);
            moved_names.push_back(names[from]);
        }
        EXPECT_EQ(places(s), moved);
        ASSERT_EQ(canvas()->current(), &s.at(c.now));
        // Only the moved element stays selected, even when several were picked.
        EXPECT_EQ(positions(*canvas()), (std::vector<int> { static_cast<int>(c.now) }));
        EXPECT_EQ(listed_channels(), moved_names);
        EXPECT_EQ(page_->element_list()->currentData().toUInt(), c.now + 1);
        // Each element's index() follows its new list position.
        for (std::size_t i = 0; i < s.size(); ++i)
            EXPECT_EQ(s.at(i).index(), static_cast<int>(i));
        // One undo restores the whole move, and one redo brings it back.
        undo();
        EXPECT_EQ(places(s), before);
        redo();
        EXPECT_EQ(places(s), moved);
    }
}

struct align_case {
    int submenu; // 0 relative, 1 absolute
    std::uint32_t how;
    std::vector<spot> elements;
    std::vector<std::size_t> picked;
    std::vector<place> expected; // every element, in list order
};

// Eight elements in a row: even and odd sizes, so each half is taken of its own size.
const std::vector<spot> row = { { 10, 300, 40, 40 }, { 100, 200, 40, 20 }, { 190, 150, 31, 61 },
    { 280, 400, 40, 40 }, { 370, 250, 51, 11 }, { 460, 100, 21, 33 }, { 550, 400, 40, 40 },
    { 640, 330, 15, 90 } };

// The row with the elements at the positions moved to the places given.
std::vector<place> row_with(std::vector<std::pair<std::size_t, place>> changes)
{
    std::vector<place> p;
    for (const spot& s : row)
        p.emplace_back(s.left, s.top);
    for (const auto& c : changes)
        p[c.first] = c.second;
    return p;
}

TEST_F(scheme_zorder, alignments_line_the_selection_up_with_its_lowest_element_or_the_canvas)
{
    using A = msch_rel_align_definition;
    // The expectations take the selected element with the lowest list position as the reference.
    // Here that is 1; in three it is 2, though 7 is picked last.
    const std::vector<std::size_t> two = { 4, 1 }; // the reference, 1, is picked last of the two
    const std::vector<std::size_t> three = { 5, 2, 7 };
    // For example, bottom over two: the reference's bottom is 200 + 20 = 220, so 4, 11 high, gets
    // top 209. For hcenter, 100 + 40 / 2 = 120 minus 51 / 2 = 25 gives 95. On the 773 x 591
    // canvas, vcenter puts 4 at 591 / 2 - 11 / 2 = 295 - 5 = 290.
    const align_case cases[] = {
        // Relative to (100, 200, 40 x 20) over positions 4 and 1.
        { 0, A::bottom, row, two, row_with({ { 4, { 370, 209 } } }) },
        { 0, A::top, row, two, row_with({ { 4, { 370, 200 } } }) },
        { 0, A::left, row, two, row_with({ { 4, { 100, 250 } } }) },
        { 0, A::right, row, two, row_with({ { 4, { 89, 250 } } }) },
        { 0, A::vcenter, row, two, row_with({ { 4, { 370, 205 } } }) },
        { 0, A::hcenter, row, two, row_with({ { 4, { 95, 250 } } }) },
        // Relative to (190, 150, 31 x 61) over positions 5, 2 and 7, picked in that order.
        { 0, A::bottom, row, three, row_with({ { 5, { 460, 178 } }, { 7, { 640, 121 } } }) },
        { 0, A::top, row, three, row_with({ { 5, { 460, 150 } }, { 7, { 640, 150 } } }) },
        { 0, A::left, row, three, row_with({ { 5, { 190, 100 } }, { 7, { 190, 330 } } }) },
        { 0, A::right, row, three, row_with({ { 5, { 200, 100 } }, { 7, { 206, 330 } } }) },
        { 0, A::vcenter, row, three, row_with({ { 5, { 460, 164 } }, { 7, { 640, 135 } } }) },
        { 0, A::hcenter, row, three, row_with({ { 5, { 195, 100 } }, { 7, { 198, 330 } } }) },
        // Absolute to the 773 x 591 canvas.
        { 1, A::bottom, row, two, row_with({ { 4, { 370, 580 } }, { 1, { 100, 571 } } }) },
        { 1, A::top, row, two, row_with({ { 4, { 370, 0 } }, { 1, { 100, 0 } } }) },
        { 1, A::left, row, two, row_with({ { 4, { 0, 250 } }, { 1, { 0, 200 } } }) },
        { 1, A::right, row, two, row_with({ { 4, { 722, 250 } }, { 1, { 733, 200 } } }) },
        { 1, A::vcenter, row, two, row_with({ { 4, { 370, 290 } }, { 1, { 100, 285 } } }) },
        { 1, A::hcenter, row, two, row_with({ { 4, { 361, 250 } }, { 1, { 366, 200 } } }) },
        { 1, A::bottom, row, three, row_with({ { 5, { 460, 558 } }, { 2, { 190, 530 } }, { 7, { 640, 501 } } }) },
        { 1, A::top, row, three, row_with({ { 5, { 460, 0 } }, { 2, { 190, 0 } }, { 7, { 640, 0 } } }) },
        { 1, A::left, row, three, row_with({ { 5, { 0, 100 } }, { 2, { 0, 150 } }, { 7, { 0, 330 } } }) },
        { 1, A::right, row, three, row_with({ { 5, { 752, 100 } }, { 2, { 742, 150 } }, { 7, { 758, 330 } } }) },
        { 1, A::vcenter, row, three, row_with({ { 5, { 460, 279 } }, { 2, { 190, 265 } }, { 7, { 640, 250 } } }) },
        { 1, A::hcenter, row, three, row_with({ { 5, { 376, 100 } }, { 2, { 371, 150 } }, { 7, { 379, 330 } } }) },
        // A reference at a negative position passes it on.
        { 0, A::left, { { -30, -12, 40, 20 }, { 200, 300, 41, 21 } }, { 1, 0 }, { { -30, -12 }, { -30, 300 } } },
        { 0, A::vcenter, { { -30, -12, 40, 20 }, { 200, 300, 41, 21 } }, { 1, 0 }, { { -30, -12 }, { 200, -12 } } },
        // Taller than the reference's top plus height: above the canvas.
        { 0, A::bottom, { { 100, 10, 40, 20 }, { 300, 100, 40, 50 } }, { 0, 1 }, { { 100, 10 }, { 300, -20 } } },
        // Larger than the canvas: before its left or top edge, nothing clamped.
        { 1, A::right, { { 10, 10, 800, 40 } }, { 0 }, { { -27, 10 } } },
        { 1, A::bottom, { { 10, 10, 40, 600 } }, { 0 }, { { 10, -9 } } },
        { 1, A::vcenter, { { 10, 10, 40, 600 } }, { 0 }, { { 10, -5 } } },
        { 1, A::hcenter, { { 10, 10, 800, 40 } }, { 0 }, { { -14, 10 } } },
    };
    for (const align_case& c : cases) {
        SCOPED_TRACE((c.submenu == 0 ? "relative " : "absolute ") + msch_rel_align(c.how).key() + " over "
            + std::to_string(c.elements.size()) + "/" + std::to_string(c.picked.size()));
        // A fresh root per case, since each case supplies its own elements.
        root_ = std::make_unique<zelta7>();
        msch_screen& s = layout(c.elements);
        // The lock stops mouse moves only.
        s.locked = c.elements.size() < 3;
        show(s);
        pick(c.picked);
        // Taken after pick, because the clicks' releases may already have pulled elements into the
        // canvas.
        const std::vector<place> before = places(s);
        const std::vector<int> selected = positions(*canvas());
        align_action(c.submenu, c.how)->trigger();
        EXPECT_EQ(places(s), c.expected);
        for (std::size_t i = 0; i < s.size(); ++i) {
            // Alignment moves elements only; every width and height stays as laid out.
            EXPECT_EQ(s.at(i).width, c.elements[i].width);
            EXPECT_EQ(s.at(i).height, c.elements[i].height);
        }
        // The selection is the same before and after the alignment and again after redo.
        EXPECT_EQ(positions(*canvas()), selected);
        undo();
        EXPECT_EQ(places(s), before);
        redo();
        EXPECT_EQ(positions(*canvas()), selected);
        // Redo ends with the canvas's resize, which pulls selected elements into the canvas.
        const QRect shown(0, 0, canvas()->canvas_width(), canvas()->canvas_height());
        // The places after redo are compared only when every expected rectangle lies wholly inside
        // the canvas; the negative and oversized cases skip this check.
        bool inside = true;
        for (std::size_t i = 0; i < s.size(); ++i)
            inside = inside
                && shown.contains(QRect(QPoint(c.expected[i].first, c.expected[i].second),
                    QSize(static_cast<int>(s.at(i).width), static_cast<int>(s.at(i).height))));
        if (inside) {
            EXPECT_EQ(places(s), c.expected);
        }
    }
}

TEST_F(scheme_zorder, too_small_a_selection_or_no_current_element_changes_nothing_and_records_no_step)
{
    msch_screen& s = layout(row);
    show(s);
    // Selects element 1 alone; the nudge that follows is the last step recorded before the checks.
    click(canvas(), centre(s.at(1)));
    key(canvas(), Qt::Key_Right); // the step an undo must reach
    const std::vector<place> nudged = places(s);
    for (std::uint32_t how = 0; how < 6; ++how)
        align_action(0, how)->trigger();
    EXPECT_EQ(places(s), nudged);
    key(canvas(), Qt::Key_Escape);
    ASSERT_TRUE(canvas()->selection().empty());
    // With nothing selected, neither the absolute alignments nor the four moves change anything.
    for (std::uint32_t how = 0; how < 6; ++how)
        align_action(1, how)->trigger();
    for (const char* action : { "z_bottom", "z_down", "z_up", "z_top" })
        z_action(action)->trigger();
    EXPECT_EQ(places(s), nudged);
    // Already lined up: no step of its own either.
    pick({ 3, 6 });
    align_action(0, msch_rel_align_definition::top)->trigger();
    EXPECT_EQ(places(s), nudged);
    // This undo reverts the nudge, which shows that none of the calls above added a step of its
    // own.
    undo();
    EXPECT_EQ(places(s), row_with({}));
}

TEST_F(scheme_zorder, values_outside_the_tables_act_as_their_first_rows_and_calls_without_an_action_do_nothing)
{
    msch_screen& s = layout(row);
    show(s);
    pick({ 5, 2 });
    // Called directly, with no action as sender, the slots do nothing.
    canvas()->on_rel_align();
    canvas()->on_abs_align();
    canvas()->on_z_order();
    EXPECT_EQ(places(s), row_with({}));
    QAction stray(nullptr);
    // 9 lies beyond both tables, so it is read as data 0.
    stray.setData(9);
    QObject::connect(&stray, &QAction::triggered, canvas(), &msch_canvas::on_rel_align);
    stray.trigger();
    // As relative bottom over 5 and 2: 2 is the reference, with bottom 150 + 61 = 211, so 5, 33
    // high, gets top 178.
    EXPECT_EQ(places(s), row_with({ { 5, { 460, 178 } } })); // bottom edges
    // Without the disconnect, one trigger would run both slots.
    QObject::disconnect(&stray, nullptr, canvas(), nullptr);
    QObject::connect(&stray, &QAction::triggered, canvas(), &msch_canvas::on_z_order);
    stray.trigger(); // to the bottom
    // Element 2 is still current from the pick, and z_bottom takes it to position 0, where its
    // left, 190, now stands.
    EXPECT_EQ(s.at(0).left, 190);
    EXPECT_EQ(canvas()->current(), &s.at(0));
}

TEST_F(scheme_zorder, on_a_faceplate_the_canvas_is_the_faceplates_own_size_and_its_caption_bar_no_bound)
{
    panel& p = make_panel();
    // The faceplate's size, 300 x 201, bounds the absolute alignments here, not the canvas of a
    // scheme.
    p.screens.faces().resize(1);
    msch_screen& face = p.screens.faces().at(0);
    face.face_size_x = 300;
    face.face_size_y = 201;
    add(face, 4, 20, 60, 41, 31);
    add(face, 4, 120, 90, 40, 20);
    show(face);
    // Ctrl+A selects both elements.
    key(canvas(), Qt::Key_A, Qt::ControlModifier);
    align_action(1, msch_abs_align_definition::top)->trigger();
    EXPECT_EQ(places(face), (std::vector<place> { { 20, 0 }, { 120, 0 } }));
    align_action(1, msch_abs_align_definition::vcenter)->trigger();
    align_action(1, msch_abs_align_definition::right)->trigger();
    // vcenter gives 201 / 2 = 100, minus 31 / 2 = 15 for 85 and minus 20 / 2 for 90. right gives
    // 300 - 41 = 259 and 300 - 40 = 260.
    EXPECT_EQ(places(face), (std::vector<place> { { 259, 85 }, { 260, 90 } }));
}

TEST_F(scheme_zorder, moves_and_alignments_made_on_the_page_survive_the_project_file)
{
    msch_screen& s = layout(row);
    show(s);
    pick({ 7, 2 });
    // 2 is the reference (lowest position), so 7 gets top 150 + 30 - 45 = 135; 2 stays current.
    align_action(0, msch_rel_align_definition::vcenter)->trigger();
    z_action("z_top")->trigger();
    // Position 0 is still the old element 0, and position 6 now holds the old element 7, 15 wide.
    // Absolute right gives 773 - 40 = 733 and 773 - 15 = 758.
    pick({ 0, 6 });
    align_action(1, msch_abs_align_definition::right)->trigger();
    // The page's edits are committed before the project text is written.
    ASSERT_TRUE(host_->commit());
    // The third element of the row went to the top; the last, centred on it, is now seventh.
    const std::vector<place> expected = { { 733, 300 }, { 100, 200 }, { 280, 400 }, { 370, 250 }, { 460, 100 },
        { 550, 400 }, { 758, 135 }, { 190, 150 } };
    EXPECT_EQ(places(s), expected);
    const std::string text = test::project_text(*root_);
    zelta7 loaded;
    test::load_project_text(loaded, text);
    const msch_screen& back = loaded.panels[0].screens.mschs().at(0);
    EXPECT_EQ(places(back), expected);
    // Position 7 now holds the old element 2, whose height of 61 came through the file.
    EXPECT_EQ(back.at(7).height, 61u);
    // Writing the loaded project again gives the same text.
    EXPECT_TRUE(test::same_project_text(test::project_text(loaded), text));
}

} // namespace
