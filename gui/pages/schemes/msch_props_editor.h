// The property sheet of the scheme page: every property any element kind, the scheme or a
// faceplate can show, created once with the page; a binding chooses the rows to show and fills
// them, and every edit goes to the bound element or scheme at once.
#pragma once

#include "gui/framework/object_props.h"

#include <QList>
#include <QPair>

#include <array>
#include <cstdint>

class QAbstractItemModel;
class msch_canvas;
class msch_element;
class msch_screen;
class msch_screen_editor;

class msch_props_editor : public props_editor {
    Q_OBJECT
public:
    // browser becomes the manager's parent; nothing shows until a binding.
    msch_props_editor(object_props* browser, msch_screen_editor* page);
    ~msch_props_editor() override;

    // ---- binding (msch_props_binding.cpp) ----
    void load(unit& u) override;
    void store(unit& u) override;

    // ---- rows by element kind and their ranges (msch_props_kinds.cpp) ----
    void show_kind_properties();
    void update_properties();
    // The bounds of an integer row.
    static void set_range(QtVariantProperty* p, int lo, int hi);

    // ---- values (msch_props_values.cpp) ----
    void fill_element();
    void apply_element_property(msch_element& e, QtProperty* property);
    // Shows the new position and size of the bound element after a mouse or key move.
    void update_geometry();

    // ---- channel reference editors (msch_props_refs.cpp) ----
    QAbstractItemModel* signal_model(QtProperty* p) override;
    bool signal_allows_empty(QtProperty* p) override;
    QString signal_pattern(QtProperty* p) override;
    // The picker's filter bit of the reference's kind (proxy_model's bits): analog and
    // discrete inputs and outputs and regulators; 0 for every other reference.
    static std::uint32_t reference_kind_bit(const cnumber& r);
    // The kinds of reference the property's picker offers for the bound element's kind; 0
    // (no filter) without an element or for a kind outside 1 to 16.
    std::uint32_t reference_mask(const QtProperty* p) const;

    // ---- enumerated choices (msch_props_choices.cpp) ----
    // Gives "Type", "icon", both kinds of "Status", "List types", "Blocked type" and "Legend
    // pos" the entries the bound element may take on its panel, before its values are set.
    void offer_element_choices();
    // The captions of "Legend pos" follow the column bar's direction.
    void offer_legend_captions(std::uint32_t direction);

    object_props* browser() const { return browser_; }

    msch_canvas* canvas = nullptr;
    msch_screen* screen = nullptr;
    msch_element* element = nullptr;
    msch_screen_editor* page;

    // ---- the properties ----
    using prop = QtVariantProperty*;

    prop type_prop = nullptr;
    prop geometry_prop = nullptr;
    prop x_prop = nullptr;
    prop y_prop = nullptr;
    prop width_prop = nullptr;
    prop height_prop = nullptr;
    prop color_prop = nullptr;
    prop background_color_prop = nullptr;
    prop transparent_prop = nullptr;
    prop channel_prop = nullptr;
    prop icon_prop = nullptr;
    prop digits_prop = nullptr;
    prop precision_prop = nullptr;
    prop text_prop = nullptr;
    prop font_size_prop = nullptr;
    prop direction_prop = nullptr;
    prop status_prop = nullptr;
    prop inversion_prop = nullptr;
    prop illuminate_limits_prop = nullptr;
    prop limits_prop = nullptr;
    prop break_prop = nullptr;
    prop background_file_prop = nullptr;
    prop show_borders_prop = nullptr;
    prop period_prop = nullptr;
    prop has_legend_prop = nullptr;
    prop thick_trend_prop = nullptr;
    prop trends_prop = nullptr;
    prop edit_prop = nullptr;
    prop dont_show_static_prop = nullptr;
    prop rotate_direction_prop = nullptr;
    prop ban_hand_input_prop = nullptr;
    prop ban_arrow_input_prop = nullptr;
    prop list_type_prop = nullptr;
    prop prec_input_prop = nullptr;
    prop elems_count_prop = nullptr;
    prop names_prop = nullptr;
    prop numbers_prop = nullptr;

    // "I Priority" to "IV Priority".
    struct priority_props {
        prop group = nullptr;
        prop limits = nullptr;
        prop break_ = nullptr;
        prop color = nullptr;
        prop back_color = nullptr;
        prop font_size = nullptr;
        prop transparent = nullptr;
        std::array<prop, 2> message {};
        prop status = nullptr;
        prop image = nullptr;
    };
    std::array<priority_props, 4> priorities {};

    prop move_button_prop = nullptr;
    prop mnemo_button_prop = nullptr;
    prop confirmation_button_prop = nullptr;
    prop button_mode_prop = nullptr;
    prop button_move_mode_prop = nullptr;
    prop button_move_num_prop = nullptr;
    prop button_mnemo_num_prop = nullptr;
    prop mnemo_x_prop = nullptr;
    prop mnemo_y_prop = nullptr;

    // "State Not Active", "State Active", "State Not Active", "State Active". The texts of the
    // last two exist but belong to no group.
    struct state_props {
        prop group = nullptr;
        prop color = nullptr;
        prop back_color = nullptr;
        prop text = nullptr;
        prop image = nullptr;
    };
    std::array<state_props, 4> states {};

    prop blocked_type_prop = nullptr;
    prop ref_num_prop = nullptr;
    prop ref_channel_prop = nullptr;

    // "State Static", "State Animated".
    struct look_props {
        prop group = nullptr;
        prop color = nullptr;
        prop back_color = nullptr;
    };
    std::array<look_props, 2> looks {};

    prop edit_channel_prop = nullptr;
    prop offset_x_prop = nullptr;
    prop offset_y_prop = nullptr;
    prop grid_prop = nullptr;
    prop magnete_prop = nullptr;
    prop step_x_prop = nullptr;
    prop step_y_prop = nullptr;
    prop grid_color_prop = nullptr;
    prop grid_style_prop = nullptr;
    prop legend_color_prop = nullptr;
    prop vertical_width_prop = nullptr;
    prop legend_pos_prop = nullptr;
    prop grad_colors_prop = nullptr;
    prop ban_slider_input_prop = nullptr;
    prop param_type_prop = nullptr;
    prop interface_size_prop = nullptr;
    prop named_list_prop = nullptr;
    prop time_type_prop = nullptr;
    prop time_format_prop = nullptr;

    // "State 1" to "State 8" of a picture element.
    struct image_state_props {
        prop group = nullptr;
        prop value = nullptr;
        prop image1 = nullptr;
        prop image2 = nullptr;
        prop speeds = nullptr;
        prop use_ones = nullptr;
    };
    std::array<image_state_props, 8> image_states {};

    prop hide_elems_prop = nullptr;
    prop size_x_prop = nullptr;
    prop size_y_prop = nullptr;
    prop gauge_disc_color_prop = nullptr;
    prop show_value_prop = nullptr;
    prop show_legend_prop = nullptr;

    // The repeated rows, in creation order.
    QList<prop> limit_props;
    QList<prop> trend_channel_props;
    QList<prop> trend_color_props;
    // ("Name%1", "Value%1").
    QList<QPair<prop, prop>> name_value_props;
    QList<prop> number_props;
    // One list of limit flags per priority.
    QList<QList<prop>> priority_limit_props;

signals:
    // A change of the sheet that the page's buttons follow (the background picture).
    void canvas_image_changed();

public slots:
    void on_change(QtProperty* property, const QVariant& value);

private:
    object_props* browser_;

    // ---- values (msch_props_values.cpp) ----
    // How deep on_change is: the values its handling sets come back at once, and only the
    // outermost call records the edit's undo step.
    int change_depth_ = 0;
};
