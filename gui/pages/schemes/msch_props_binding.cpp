#include "gui/pages/schemes/msch_props_editor.h"

#include "gui/framework/gui_helpers.h"
#include "gui/pages/schemes/msch_canvas.h"
#include "zelta7/schemes/msch_element.h"
#include "zelta7/schemes/msch_screen.h"

void msch_props_editor::load(unit& u)
{
    set_root(u.root());
    clear_shown();
    screen = dynamic_cast<msch_screen*>(&u);
    element = dynamic_cast<msch_element*>(&u);
    if (screen != nullptr) {
        const bool face = screen->is_face();
        // The canvas's size: a faceplate's own, else the panel's screen.
        const int W = canvas != nullptr ? canvas->canvas_width() : static_cast<int>(msch_canvas_size::width);
        const int H = canvas != nullptr ? canvas->canvas_height() : static_cast<int>(msch_canvas_size::height);
        {
            // The colour and the file name go in silently: announced, the file name would import
            // the picture again and the colour would be written back.
            const QSignalBlocker quiet(this);
            set_range(x_prop, 0, W);
            set_range(y_prop, face ? 40 : 0, H);
            set_range(width_prop, 2, W);
            set_range(height_prop, 2, H);
            set_range(offset_x_prop, 0, W - 2);
            set_range(offset_y_prop, 0, H - 2);
            set_range(step_x_prop, 5, W);
            set_range(step_y_prop, 5, H);
            set_range(size_x_prop, 100, 512);
            set_range(size_y_prop, 100, 359);
            add_shown(background_color_prop);
            set_color_value(background_color_prop, screen->color);
            background_color_prop->setEnabled(true);
            add_shown(show_borders_prop);
            show_borders_prop->setValue(screen->show_borders);
            if (!face) {
                add_shown(background_file_prop);
                set_filepath_value(background_file_prop, to_qstring(screen->bg_image_name));
            }
        }
        // From here on a value that differs from the one shown reaches on_change, which writes
        // it into the scheme: the same value, or one clamped into its range.
        add_shown(offset_x_prop);
        offset_x_prop->setValue(screen->off_x);
        add_shown(offset_y_prop);
        offset_y_prop->setValue(screen->off_y);
        for (QtProperty* child : { magnete_prop, step_x_prop, step_y_prop, grid_color_prop, grid_style_prop })
            grid_prop->addSubProperty(child);
        add_shown(grid_prop);
        grid_prop->setValue(screen->is_grid);
        magnete_prop->setValue(screen->is_magnete);
        step_x_prop->setValue(static_cast<int>(screen->step_x));
        step_y_prop->setValue(static_cast<int>(screen->step_y));
        set_enum_choices(grid_color_prop, tagged_enum_traits<msch_grid_color_definition>::definitions());
        set_enum_choices(grid_style_prop, tagged_enum_traits<msch_grid_style_definition>::definitions());
        set_enum_value(grid_color_prop, screen->grid_color.value());
        set_enum_value(grid_style_prop, screen->grid_style.value());
        if (face) {
            add_shown(size_x_prop);
            size_x_prop->setValue(static_cast<int>(screen->face_size_x));
            add_shown(size_y_prop);
            size_y_prop->setValue(static_cast<int>(screen->face_size_y));
        }
    } else if (element != nullptr) {
        show_kind_properties();
        fill_element();
    }
    update_properties();
    browser_->show_properties(this);
    // Binding shows what the project holds: the elements keep their sizes until an edit.
    if (canvas != nullptr)
        canvas->update_size(false);
}

void msch_props_editor::store(unit&)
{
    browser_->show_properties(nullptr);
}
