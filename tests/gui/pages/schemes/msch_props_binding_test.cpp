// The scheme sheet bound by the page and the canvas: a scheme's and a faceplate's own rows with
// their values and the ranges of their canvas, the grid's children attached once, what reaches
// the change handling while a scheme is bound, the sheet emptied by a store, and binding every
// scheme, faceplate and element of the most complete configuration, and choosing them in the
// element list, leaving it as it was.
#include "scheme_page_support.h"
#include "sheet_rows.h"

#include "gui/pages/schemes/msch_props_editor.h"
#include "zelta7/panels/panel_list.h"

#include "support/full_config.h"

#include <QComboBox>
#include <QSignalSpy>

#include <memory>
#include <vector>

namespace {

using namespace scheme_test;
using prop = msch_props_editor::prop;

// The grid row as rows_text renders it: its label followed by its five children in order.
const std::string grid_row = "Grid [Magnete, Step X, Step Y, Color, Style]";

class scheme_sheet_binding : public page_fixture {
protected:
    msch_props_editor* sheet() const { return page_->props(); }
    // The object_props the sheet fills; its rows are read back through rows_text and shown_value.
    const object_props& browser() const { return *sheet()->browser(); }

    // What the browser's value column shows in the row of the property, a top-level row or
    // one of its children.
    QString shown_value(const QtProperty* p) const
    {
        // Only top-level rows and their direct children are searched, which covers the grid's
        // settings under the grid row.
        for (QtBrowserItem* top : browser().topLevelItems()) {
            QList<QtBrowserItem*> rows { top };
            rows += top->children();
            for (QtBrowserItem* row : rows)
                if (row->property() == p)
                    return browser().tree_item(row)->text(1);
        }
        // A property without a row gives "?", which no expected value equals, so a missing row
        // fails the assertion instead of crashing.
        return QStringLiteral("?");
    }
};

TEST_F(scheme_sheet_binding, a_scheme_shows_its_own_rows_and_values_and_a_faceplate_its_size_but_no_file)
{
    panel& p = make_panel(device_code::panel_1601, 80);
    msch_screen& s = scheme();
    s.color = 0x07E0;
    s.show_borders = true;
    s.bg_image_name = "back.png";
    s.off_x = 12;
    s.off_y = 34;
    s.is_grid = true;
    s.is_magnete = true;
    s.step_x = 15;
    s.step_y = 30;
    s.grid_color = 8;
    s.grid_style = 1;
    // One faceplate is added beside the scheme so the same sheet can be bound to both in turn.
    p.screens.faces().resize(1);
    msch_face& f = p.screens.faces().at(0);
    f.face_size_x = 300;
    f.face_size_y = 210;
    f.off_x = 7;

    show(s);
    EXPECT_EQ(sheet()->screen, &s);
    EXPECT_EQ(sheet()->element, nullptr);
    // Binding makes the sheet the browser's current editor.
    EXPECT_EQ(browser().current(), sheet());
    EXPECT_EQ(rows_text(browser()),
        "Background color, Show borders, Background filename, Offset X, Offset Y, " + grid_row);
    EXPECT_EQ(sheet()->color_value(sheet()->background_color_prop), 0x07E0);
    EXPECT_TRUE(sheet()->background_color_prop->isEnabled());
    EXPECT_EQ(shown_value(sheet()->show_borders_prop), QStringLiteral("True"));
    EXPECT_EQ(shown_value(sheet()->background_file_prop), QStringLiteral("back.png"));
    EXPECT_EQ(shown_value(sheet()->offset_x_prop), QStringLiteral("12"));
    EXPECT_EQ(shown_value(sheet()->offset_y_prop), QStringLiteral("34"));
    EXPECT_EQ(shown_value(sheet()->grid_prop), QStringLiteral("True"));
    EXPECT_EQ(shown_value(sheet()->magnete_prop), QStringLiteral("True"));
    EXPECT_EQ(shown_value(sheet()->step_x_prop), QStringLiteral("15"));
    EXPECT_EQ(shown_value(sheet()->step_y_prop), QStringLiteral("30"));
    // Entries in table order: black, white, red, green, blue; dot, dish, solid.
    EXPECT_EQ(shown_value(sheet()->grid_color_prop), QStringLiteral("green"));
    EXPECT_EQ(shown_value(sheet()->grid_style_prop), QStringLiteral("solid"));
    // The stored codes 8 and 1 come back from the enum rows, though they appear as "green" and
    // "solid".
    EXPECT_EQ(sheet()->enum_value<msch_grid_color_definition>(sheet()->grid_color_prop).value(), 8u);
    EXPECT_EQ(sheet()->enum_value<msch_grid_style_definition>(sheet()->grid_style_prop).value(), 1u);
    EXPECT_EQ(sheet()->root(), root_.get());

    // A faceplate has no background file row but gains Size X and Size Y after the grid; its grid
    // is off since is_grid was never set on it.
    show(f);
    EXPECT_EQ(sheet()->screen, &f);
    EXPECT_EQ(rows_text(browser()), "Background color, Show borders, Offset X, Offset Y, " + grid_row + ", Size X, Size Y");
    EXPECT_EQ(shown_value(sheet()->offset_x_prop), QStringLiteral("7"));
    EXPECT_EQ(shown_value(sheet()->size_x_prop), QStringLiteral("300"));
    EXPECT_EQ(shown_value(sheet()->size_y_prop), QStringLiteral("210"));
    EXPECT_EQ(shown_value(sheet()->grid_prop), QStringLiteral("False"));
    // Without the grid its settings are greyed.
    for (prop q : { sheet()->magnete_prop, sheet()->step_x_prop, sheet()->step_y_prop, sheet()->grid_color_prop,
             sheet()->grid_style_prop })
        EXPECT_FALSE(q->isEnabled()) << q->propertyName().toStdString();
}

// A panel type, whether a faceplate is bound, and the width and height of the canvas the ranges
// should follow.
struct range_case {
    std::uint32_t type;
    bool face;
    int width;
    int height;
};

TEST_F(scheme_sheet_binding, the_geometry_offsets_steps_and_sizes_range_over_the_canvas_of_the_panel_or_faceplate)
{
    // The 1553 and 1585 schemes share a 773 x 591 canvas; faceplates use their own face_size_x and
    // face_size_y.
    const range_case cases[] = {
        { device_code::panel_1601, false, 1024, 718 },
        { device_code::panel_1553, false, 773, 591 },
        { device_code::panel_1585, false, 773, 591 },
        { device_code::panel_1601, true, 300, 200 },
        { device_code::panel_1553, true, 512, 359 },
    };
    std::vector<std::unique_ptr<zelta7>> kept;
    for (const range_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.face ? " faceplate" : " scheme"));
        // Each earlier configuration is moved into kept rather than destroyed, so it stays alive
        // until the test ends while the page is bound to the next one.
        kept.push_back(std::move(root_));
        root_ = std::make_unique<zelta7>();
        panel& p = make_panel(c.type, 80);
        msch_screen* s = &scheme();
        if (c.face) {
            p.screens.faces().resize(1);
            s = &p.screens.faces().at(0);
            s->face_size_x = static_cast<std::uint32_t>(c.width);
            s->face_size_y = static_cast<std::uint32_t>(c.height);
        }
        show(*s);
        msch_props_editor& e = *sheet();
        // Formats a property's minimum and maximum attributes as "min..max".
        const auto range = [](prop q) {
            return std::to_string(q->attributeValue(QStringLiteral("minimum")).toInt()) + ".."
                + std::to_string(q->attributeValue(QStringLiteral("maximum")).toInt());
        };
        const std::string w = std::to_string(c.width);
        const std::string h = std::to_string(c.height);
        EXPECT_EQ(range(e.x_prop), "0.." + w);
        // On a faceplate y starts at 40 instead of 0.
        EXPECT_EQ(range(e.y_prop), (c.face ? "40.." : "0..") + h);
        EXPECT_EQ(range(e.width_prop), "2.." + w);
        EXPECT_EQ(range(e.height_prop), "2.." + h);
        // Offsets stop two pixels short of the canvas, so a 773-pixel canvas allows offsets up to
        // 771.
        EXPECT_EQ(range(e.offset_x_prop), "0.." + std::to_string(c.width - 2));
        EXPECT_EQ(range(e.offset_y_prop), "0.." + std::to_string(c.height - 2));
        EXPECT_EQ(range(e.step_x_prop), "5.." + w);
        EXPECT_EQ(range(e.step_y_prop), "5.." + h);
        // The faceplate size ranges are the same 100..512 and 100..359 in every case, the schemes
        // included.
        EXPECT_EQ(range(e.size_x_prop), "100..512");
        EXPECT_EQ(range(e.size_y_prop), "100..359");
    }
}

TEST_F(scheme_sheet_binding, the_grid_keeps_its_five_children_in_order_however_often_schemes_and_elements_are_bound)
{
    panel& p = make_panel(device_code::panel_1601, 80);
    p.screens.mschs().resize(2);
    msch_element& e = add(scheme(0), msch_element_definition::bar, 10, 60, 20, 80);
    // The same scheme bound twice, an element chosen and dropped, a second scheme and a refresh;
    // if any of these attached the grid's children again, the grid row would list them twice.
    show(scheme(0));
    show(scheme(0));
    canvas()->set_current(&e);
    canvas()->set_current(nullptr);
    show(scheme(1));
    page_->refresh_props();
    EXPECT_EQ(rows_text(browser()),
        "Background color, Show borders, Background filename, Offset X, Offset Y, " + grid_row);
    EXPECT_EQ(sheet()->grid_prop->subProperties().size(), 5);
}

TEST_F(scheme_sheet_binding, the_page_and_canvas_bind_the_current_element_or_else_the_scheme)
{
    make_panel(device_code::panel_1601, 80);
    msch_element& bar = add(scheme(), msch_element_definition::bar, 10, 60, 20, 80);
    msch_element& trend = add(scheme(), msch_element_definition::trend, 100, 60, 200, 100);
    show(scheme());
    const std::string scheme_rows = rows_text(browser());

    // A click on the canvas, a row of the element list, the page's refresh and Escape.
    click(canvas(), QPoint(20, 100));
    // The click at 20,100 falls inside the bar, which spans x 10 to 30 and y 60 to 140.
    EXPECT_EQ(sheet()->element, &bar);
    EXPECT_EQ(sheet()->screen, nullptr);
    EXPECT_EQ(rows_text(browser()).substr(0, 15), "Type, Element, ");
    // The combo box index is set and the page's handler is called directly, as the list's signal
    // would.
    page_->element_list()->setCurrentIndex(1);
    page_->on_list_index_changed(1);
    EXPECT_EQ(sheet()->element, &trend);
    // The trend's rows differ from the bar's from the second row on.
    EXPECT_EQ(rows_text(browser()).substr(0, 16), "Type, Geometry [");
    page_->refresh_props();
    EXPECT_EQ(sheet()->element, &trend);
    // Escape drops the element and binds the scheme again with the same rows as before.
    key(canvas(), Qt::Key_Escape);
    EXPECT_EQ(sheet()->element, nullptr);
    EXPECT_EQ(sheet()->screen, &scheme());
    EXPECT_EQ(rows_text(browser()), scheme_rows);
    page_->refresh_props();
    EXPECT_EQ(rows_text(browser()), scheme_rows);
}

TEST_F(scheme_sheet_binding, a_store_empties_the_browser_until_the_next_binding)
{
    make_panel(device_code::panel_1553, 75);
    show(scheme());
    ASSERT_FALSE(browser().topLevelItems().isEmpty());
    // Storing the scheme empties both the browser's items and its tree, and leaves no current
    // editor.
    page_->store(scheme());
    EXPECT_TRUE(browser().topLevelItems().isEmpty());
    EXPECT_EQ(browser().tree_widget()->topLevelItemCount(), 0);
    EXPECT_EQ(browser().current(), nullptr);
    // A refresh binds the scheme again with its full rows.
    page_->refresh_props();
    EXPECT_EQ(browser().current(), sheet());
    EXPECT_EQ(rows_text(browser()),
        "Background color, Show borders, Background filename, Offset X, Offset Y, " + grid_row);
}

TEST_F(scheme_sheet_binding, a_scheme_binding_passes_only_changed_offsets_and_grid_values_to_the_change_handling)
{
    panel& p = make_panel(device_code::panel_1553, 75);
    p.screens.mschs().resize(3);
    for (std::size_t i = 0; i < 3; ++i) {
        msch_screen& s = scheme(i);
        s.color = static_cast<std::uint16_t>(0x1000 + i);
        s.bg_image_name = "picture " + std::to_string(i) + ".png";
        s.is_grid = true;
        // Schemes 0 and 1 share a step of 10; only scheme 2, at 40, differs in a value the change
        // handling sees.
        s.step_x = i == 2 ? 40 : 10;
    }
    show(scheme(0));
    QSignalSpy changes(sheet(), &QtVariantPropertyManager::valueChanged);
    // The second scheme differs only in its colour and picture name, which go in silently.
    show(scheme(1));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(shown_value(sheet()->background_file_prop), QStringLiteral("picture 1.png"));
    EXPECT_EQ(sheet()->color_value(sheet()->background_color_prop), 0x1001);
    // The third one's step is announced, and nothing else.
    show(scheme(2));
    // Exactly one change arrives, carrying the step X property and its new value 40.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<QtProperty*>(), sheet()->step_x_prop);
    EXPECT_EQ(changes.at(0).at(1).toInt(), 40);
}

TEST_F(scheme_sheet_binding, stored_offsets_and_steps_outside_the_canvas_show_clamped_and_reach_the_change_handling)
{
    panel& p = make_panel(device_code::panel_1553, 75);
    p.screens.mschs().resize(2);
    // 5000 is above the 771 allowed on a 773-pixel canvas, -3 below 0, and a step of 2 below the
    // minimum of 5.
    scheme(1).off_x = 5000;
    scheme(1).off_y = -3;
    scheme(1).step_y = 2;
    show(scheme(0));
    QSignalSpy changes(sheet(), &QtVariantPropertyManager::valueChanged);
    show(scheme(1));
    EXPECT_EQ(shown_value(sheet()->offset_x_prop), QStringLiteral("771"));
    EXPECT_EQ(shown_value(sheet()->offset_y_prop), QStringLiteral("0"));
    EXPECT_EQ(shown_value(sheet()->step_y_prop), QStringLiteral("5"));
    // Each clamped value differs from what the sheet showed for the first scheme, so the change
    // handling gets it to write back.
    std::vector<std::pair<QtProperty*, int>> seen;
    // Each signal gives the property and its value; the order of seen must match the order below.
    for (const QList<QVariant>& c : changes)
        seen.emplace_back(c.at(0).value<QtProperty*>(), c.at(1).toInt());
    const std::vector<std::pair<QtProperty*, int>> expected { { sheet()->offset_x_prop, 771 },
        { sheet()->offset_y_prop, 0 }, { sheet()->step_y_prop, 5 } };
    EXPECT_EQ(seen, expected);
}

TEST_F(scheme_sheet_binding, other_units_and_units_outside_a_configuration_bind_without_rows_or_root)
{
    panel& p = make_panel(device_code::panel_1601, 80);
    show(scheme());
    // A panel is a unit the sheet does not edit, so binding it leaves no scheme, element or rows.
    sheet()->bind(&p);
    sheet()->load(p);
    EXPECT_EQ(sheet()->screen, nullptr);
    EXPECT_EQ(sheet()->element, nullptr);
    EXPECT_TRUE(sheet()->shown().isEmpty());
    EXPECT_EQ(browser().tree_widget()->topLevelItemCount(), 0);

    // A gauge outside any configuration is bound without a root but still gets its element rows.
    msch_element loose(msch_element_definition::gauge);
    sheet()->bind(&loose);
    sheet()->load(loose);
    EXPECT_EQ(sheet()->root(), nullptr);
    EXPECT_EQ(sheet()->element, &loose);
    EXPECT_EQ(rows_text(browser()).substr(0, 15), "Type, Channel, ");
    // Binds the sheet back to the scheme before the local element goes out of scope.
    sheet()->bind(&scheme());
    sheet()->load(scheme());
}

TEST_F(scheme_sheet_binding, binding_and_choosing_every_scheme_faceplate_and_element_of_the_full_configuration_changes_nothing)
{
    root_ = test::make_full_config();
    // Collects any message box the walk raises; none are expected.
    test::scripted_prompt prompt;
    // A text snapshot of the whole project, compared at the end to show the walk changed nothing.
    const std::string before = test::project_text(*root_);
    std::size_t elements = 0;
    const auto visit = [&](msch_screen& s) {
        host_->show_page(*page_, s);
        for (msch_element& e : s) {
            // Every element of the screen is made current and must be bound by the sheet.
            canvas()->set_current(&e);
            ASSERT_EQ(sheet()->element, &e);
            ++elements;
        }
        canvas()->set_current(nullptr);
        // Choosing elements in the list, selecting them all and dropping the selection only
        // look at them.
        for (int row = 0; row <= static_cast<int>(s.size()); ++row)
            page_->on_list_index_changed(row);
        // Ctrl+A selects every element and Escape drops the selection again.
        key(canvas(), Qt::Key_A, Qt::ControlModifier);
        key(canvas(), Qt::Key_Escape);
        page_->refresh_props();
        // Commits after each screen, so a change written by the walk would show in the final text.
        host_->commit();
    };
    for (std::size_t i = 0; i < panel_list::panel_count; ++i) {
        panel& p = root_->panels[i];
        for (msch_screen& s : p.screens.mschs())
            visit(s);
        for (msch_face& f : p.screens.faces())
            visit(f);
    }
    // More than 100 elements shows the walk really covered the full configuration.
    EXPECT_GT(elements, 100u);
    EXPECT_TRUE(prompt.boxes().empty());
    EXPECT_TRUE(test::same_project_text(test::project_text(*root_), before));
}

} // namespace
