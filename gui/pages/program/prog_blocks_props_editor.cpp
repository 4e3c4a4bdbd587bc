/*
 * Fills a property browser with either the selected block's properties or, with no block, the view
 * settings of the bound subprogram, and writes each edit back. load_scene chooses what is shown
 * and fills the values under a signal blocker, so filling does not count as an edit. on_change
 * then applies user edits to the block or to the scheme or view settings. update_properties sets
 * what can be edited from the run state and the block type. Outside the block dialog, each block
 * edit relinks the block's inputs and pushes an undo step.
 */
#include "gui/pages/program/prog_blocks_props_editor.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/pages/program/pin_dlg.h"
#include "gui/pages/program/program_block.h"
#include "gui/pages/program/program_scene.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <QRegExp>
#include <QSignalBlocker>

namespace {

QString text(const char* source)
{
    return to_qstring(tr_utf8("prog_blocks_props_editor", source));
}

QRegExp pattern(const QString& expression)
{
    // Patterns are case-sensitive regular expressions, handed to properties as their regExp
    // attribute.
    return QRegExp(expression, Qt::CaseSensitive, QRegExp::RegExp);
}

} // namespace

void prog_blocks_props_editor::set_subprogram(::subprogram* sub)
{
    subprogram_ = unit_ref(sub);
}

::subprogram* prog_blocks_props_editor::bound_subprogram() const
{
    return static_cast<::subprogram*>(subprogram_.get());
}

prog_blocks_props_editor::prog_blocks_props_editor(QObject* parent, bool in_block_dialog)
    : props_editor(parent), in_dialog_(in_block_dialog)
{
    const int string = QVariant::String;
    const int integer = QVariant::Int;
    const int boolean = QVariant::Bool;
    const int colour = property_manager::color_type_id();

    type_prop = add(enumTypeId(), "Type");
    set_enum_choices(type_prop, block_type_definition::valid_values());
    color_prop = add(colour, "Color");
    name_prop = add(string, "Name");
    // A block name is a letter followed by up to 17 letters, digits or underscores, so 18
    // characters at most.
    name_prop->setAttribute(QStringLiteral("regExp"), pattern(QStringLiteral("^[A-Za-z]{1}[A-Za-z0-9_]{0,17}$")));
    tip_prop = add(string, "Tip");
    tip2_prop = add(string, "Tip2");
    tip3_prop = add(string, "Tip3");
    for (QtVariantProperty* p : {tip_prop, tip2_prop, tip3_prop})
        p->setAttribute(QStringLiteral("regExp"), pattern(QStringLiteral("^.{0,80}$")));
    z_prop = add(integer, "Z order");
    z_prop->setAttribute(QStringLiteral("minimum"), -10000);
    z_prop->setAttribute(QStringLiteral("maximum"), 0);
    public_prop = add(boolean, "Public");
    // One group per possible input, each holding a value and an inversion flag; only as many
    // groups as the block has inputs are shown.
    for (std::size_t i = 0; i < max_inputs; ++i) {
        input_props& in = inputs[i];
        in.group = addProperty(groupTypeId(), text("Inp %1").arg(i + 1));
        in.value = add(string, "Value");
        // What the program text reads as one argument: the pin dialog's input set.
        in.value->setAttribute(QStringLiteral("regExp"), pattern(pin_text_pattern()));
        in.inversion = add(boolean, "Inversion");
        in.group->addSubProperty(in.value);
        in.group->addSubProperty(in.inversion);
    }
    // These bounds are replaced by the block type's own range whenever a block is shown.
    count_prop = add(integer, "Inp count");
    count_prop->setAttribute(QStringLiteral("minimum"), 0);
    count_prop->setAttribute(QStringLiteral("maximum"), static_cast<int>(max_inputs));
    background_prop = add(colour, "Background color");
    grid_prop = add(boolean, "Grid");
    magnet_prop = add(boolean, "Magnete");
    order_prop = add(boolean, "Has order");
    step_prop = add(integer, "Grid step");
    step_prop->setAttribute(QStringLiteral("minimum"), 5);
    step_prop->setAttribute(QStringLiteral("maximum"), 100);
    off_x_prop = add(integer, "Offset x");
    off_y_prop = add(integer, "Offset y");
    for (QtVariantProperty* p : {off_x_prop, off_y_prop}) {
        p->setAttribute(QStringLiteral("minimum"), 0);
        p->setAttribute(QStringLiteral("maximum"), 1000);
    }
    scale_prop = add(integer, "Scale");
    scale_prop->setAttribute(QStringLiteral("minimum"), 0);
    scale_prop->setAttribute(QStringLiteral("maximum"), 300);
    debug_values_prop = add(boolean, "Show debug values");
    trace0_prop = add(colour, "Trace 0 Color");
    trace1_prop = add(colour, "Trace 1 Color");
    // The grid step sits under Grid and is kept disabled by update_properties.
    grid_prop->addSubProperty(step_prop);
    // Every value change reaches on_change unless a signal blocker is active, as it is during
    // filling.
    connect(this, &QtVariantPropertyManager::valueChanged, this, &prog_blocks_props_editor::on_change);
}

prog_blocks_props_editor::~prog_blocks_props_editor() = default;

QtVariantProperty* prog_blocks_props_editor::add(int type, const char* name)
{
    return addProperty(type, text(name));
}

// ---- the type enumeration -------------------------------------------------------------------

void prog_blocks_props_editor::set_algorithm_value(QtProperty* p, std::uint32_t opcode)
{
    // The enum stores an index into the property's list of opcodes; an opcode not in the list
    // gives index -1.
    setValue(p, enum_values().value(p).indexOf(static_cast<int>(opcode)));
}

std::uint32_t prog_blocks_props_editor::algorithm_value(QtProperty* p) const
{
    const QList<int> values = enum_values().value(p);
    const int i = value(p).toInt();
    // An index outside the list falls back to the first defined block type, e.g. the -1 set for an
    // unknown opcode.
    if (i < 0 || i >= values.size())
        return block_type_definition::values().front().value;
    return static_cast<std::uint32_t>(values[i]);
}

// ---- refresh --------------------------------------------------------------------------------

void prog_blocks_props_editor::load_scene(program_scene* scene, program_block* block, bool schema_view)
{
    // The previous set of shown properties is dropped before the block or the view settings are
    // shown.
    clear_shown();
    schema_view_ = schema_view;
    block_ = block;
    scene_ = scene;
    if (block_) {
        show_block_properties();
        fill_block();
    } else if (const ::subprogram* sub = bound_subprogram()) {
        const QSignalBlocker quiet(this);
        // Listed at top level are the background, both trace colours, the grid (with its step
        // beneath) and the offsets.
        for (QtProperty* p : {background_prop, trace0_prop, trace1_prop, grid_prop, off_x_prop, off_y_prop})
            add_shown(p);
        // schema_view picks the scheme settings, otherwise the view settings; on_change writes to
        // the same choice.
        const schema_settings& view = schema_view_ ? sub->scheme_settings : sub->view_settings;
        set_color_value(background_prop, view.bg_color);
        set_color_value(trace0_prop, view.trace_0_color);
        set_color_value(trace1_prop, view.trace_1_color);
        setValue(order_prop, view.has_order);
        setValue(grid_prop, view.has_grid);
        setValue(step_prop, static_cast<int>(view.grid_step));
        setValue(off_x_prop, static_cast<int>(view.off_x));
        setValue(off_y_prop, static_cast<int>(view.off_y));
    }
    update_properties();
    // The browser is found as the parent; a parent of another kind shows nothing.
    if (auto* browser = qobject_cast<object_props*>(parent()))
        browser->show_properties(this);
    if (!in_dialog_ && scene_)
        scene_->update(scene_->sceneRect());
}

void prog_blocks_props_editor::show_block_properties()
{
    const std::uint32_t opcode = block_->type.value();
    // A block with no algorithm shows no properties at all.
    if (opcode == OP_NONE)
        return;
    // An OP_EXCEPTION_RUN block lists no type, name or inputs, only its colour, tips and Z order.
    if (opcode == OP_EXCEPTION_RUN) {
        for (QtProperty* p : {color_prop, tip_prop, tip2_prop, tip3_prop, z_prop})
            add_shown(p);
        return;
    }
    // Other blocks list type, name, first tip, public and input count; the second and third tips,
    // colour and Z are filled but not listed.
    for (QtProperty* p : {type_prop, name_prop, tip_prop, public_prop, count_prop})
        add_shown(p);
    // Inputs past max_inputs have no group and are never shown or edited.
    for (std::size_t i = 0; i < block_->inputs.size() && i < max_inputs; ++i)
        add_shown(inputs[i].group);
}

void prog_blocks_props_editor::fill_block()
{
    const QSignalBlocker quiet(this);
    set_algorithm_value(type_prop, block_->type.value());
    set_color_value(color_prop, block_->color);
    setValue(name_prop, to_qstring(block_->name));
    setValue(tip_prop, to_qstring(block_->comment));
    setValue(tip2_prop, to_qstring(block_->comment2));
    setValue(tip3_prop, to_qstring(block_->comment3));
    setValue(z_prop, static_cast<int>(block_->zValue()));
    setValue(public_prop, block_->is_public);
    // The range first: a value outside the last block's range would be cut to it.
    const block_info& row = block_->type.definition();
    setAttribute(count_prop, QStringLiteral("minimum"), static_cast<int>(row.min_args));
    setAttribute(count_prop, QStringLiteral("maximum"), static_cast<int>(row.max_args));
    setValue(count_prop, static_cast<int>(block_->inputs.size()));
    for (std::size_t i = 0; i < block_->inputs.size() && i < max_inputs; ++i) {
        setValue(inputs[i].value, to_qstring(block_->inputs[i].text));
        setValue(inputs[i].inversion, block_->inputs[i].inv);
    }
    update_properties();
}

void prog_blocks_props_editor::update_properties()
{
    const QSignalBlocker quiet(this);
    // Without a bound subprogram or root, everything stays editable; with one, only while the
    // program is not running.
    bool editable = true;
    if (const ::subprogram* sub = bound_subprogram())
        if (const zelta7* root = sub->root())
            editable = root->debug.run_state == debug_data::not_running;
    // With view settings shown, the step is always disabled and the offsets follow the run state;
    // the other settings are not disabled here.
    if (block_ == nullptr) {
        step_prop->setEnabled(false);
        off_x_prop->setEnabled(editable);
        off_y_prop->setEnabled(editable);
        return;
    }
    const std::uint32_t opcode = block_->type.value();
    const bool has_algorithm = opcode != OP_NONE;
    // The type is never editable for an existing block.
    type_prop->setEnabled(false);
    // The name can be changed only inside the block dialog.
    name_prop->setEnabled(editable && in_dialog_ && has_algorithm);
    for (QtProperty* p : {tip_prop, tip2_prop, tip3_prop, z_prop, public_prop, count_prop})
        p->setEnabled(editable && has_algorithm);
    // Colour is editable only for OP_EXCEPTION_RUN blocks, which are the only ones that list it.
    color_prop->setEnabled(editable && opcode == OP_EXCEPTION_RUN);
    const block_info& row = block_->type.definition();
    // Set again on each refresh so that the range matches the block's current type.
    setAttribute(count_prop, QStringLiteral("minimum"), static_cast<int>(row.min_args));
    setAttribute(count_prop, QStringLiteral("maximum"), static_cast<int>(row.max_args));
    const int count = static_cast<int>(block_->inputs.size());
    for (int i = 0; i < count && i < static_cast<int>(max_inputs); ++i) {
        input_props& in = inputs[static_cast<std::size_t>(i)];
        in.group->setEnabled(editable);
        in.value->setEnabled(editable && has_algorithm);
        // Each group takes the caption program_block gives argument i of count for this type, and
        // is renamed only when the caption differs.
        const QString caption = to_qstring(program_block::argument_caption(block_->type, i, count));
        if (in.group->propertyName() != caption)
            in.group->setPropertyName(caption);
    }
}

// ---- edits ----------------------------------------------------------------------------------

void prog_blocks_props_editor::on_change(QtProperty* property, const QVariant& value)
{
    if (block_) {
        apply_block_property(block_, property, value);
        // Outside the dialog, each block edit is followed by relink_inputs for the block and an
        // undo step.
        if (!in_dialog_ && scene_) {
            scene_->relink_inputs(block_);
            scene_->push_undo();
        }
    } else if (::subprogram* sub = bound_subprogram()) {
        // Uses the same scheme-or-view choice as load_scene, so an edit lands in the settings that
        // were shown.
        schema_settings& view = schema_view_ ? sub->scheme_settings : sub->view_settings;
        if (property == background_prop)
            view.bg_color = color_value(property);
        else if (property == trace0_prop)
            view.trace_0_color = color_value(property);
        else if (property == trace1_prop)
            view.trace_1_color = color_value(property);
        else if (property == grid_prop)
            view.has_grid = value.toBool();
        else if (property == magnet_prop)
            view.is_magn = value.toBool();
        else if (property == debug_values_prop)
            view.show_dbg_values = value.toBool();
        else if (property == step_prop)
            view.grid_step = static_cast<std::uint32_t>(value.toInt());
        else if (property == off_x_prop)
            view.off_x = static_cast<std::uint32_t>(value.toInt());
        else if (property == off_y_prop)
            view.off_y = static_cast<std::uint32_t>(value.toInt());
        // Scale and order need more than the stored value: a scale change is announced, and an
        // order change updates every block of the scene.
        if (property == scale_prop) {
            view.grid_scale = static_cast<std::uint32_t>(value.toInt());
            emit scale_changed();
        } else if (property == order_prop) {
            view.has_order = value.toBool();
            if (scene_)
                for (program_block* b : scene_->blocks())
                    b->update();
        }
    }
    // After any edit, the enabled states and input captions are refreshed.
    update_properties();
    if (!in_dialog_ && scene_) {
        scene_->update(scene_->sceneRect());
        scene_->update_coords_label();
    }
    // The block is repainted even inside the dialog.
    if (block_)
        block_->update();
}

void prog_blocks_props_editor::apply_block_property(program_block* item, QtProperty* property, const QVariant& value)
{
    if (property == type_prop) {
        // The type is read back through algorithm_value from the enum index, so an out-of-range
        // index gives the first block type.
        item->type = block_type(algorithm_value(type_prop));
    } else if (property == color_prop) {
        item->color = color_value(property);
    } else if (property == name_prop) {
        item->name = to_std_string(value.toString());
    } else if (property == tip_prop || property == tip2_prop || property == tip3_prop) {
        std::string& tip = property == tip_prop ? item->comment : property == tip2_prop ? item->comment2 : item->comment3;
        tip = to_std_string(value.toString());
        if (!in_dialog_)
            item->update_tooltip();
    } else if (property == z_prop) {
        item->setZValue(value.toInt());
    } else if (property == public_prop) {
        item->is_public = value.toBool();
    } else if (property == count_prop) {
        // A negative count is taken as 0.
        const auto n = static_cast<std::size_t>(std::max(0, value.toInt()));
        const std::size_t before = item->inputs.size();
        // Inputs can always be removed, but are added only when not_channel_named(item) holds. For
        // example, going from 3 to 2 inputs works for any block, while going from 2 to 3 works
        // only for such blocks.
        if (n < before || program_scene::not_channel_named(item)) {
            item->set_input_count(n);
            // An empty argument would not parse: a new input reads 0, as one added by key.
            for (std::size_t i = before; i < n; ++i)
                item->inputs[i].text = "0";
        }
        // The list is rebuilt under a signal blocker, so reloaded values do not re-enter
        // on_change; a refused count is shown at its old value again.
        const QSignalBlocker quiet(this);
        load_scene(scene_, item, schema_view_);
    } else {
        // Otherwise the property is looked up among the input groups; a property of an input the
        // block no longer has matches nothing and is ignored.
        for (std::size_t i = 0; i < max_inputs && i < item->inputs.size(); ++i) {
            if (property == inputs[i].value) {
                program_block::set_pin_text(item->inputs[i], to_std_string(value.toString()));
                return;
            }
            if (property == inputs[i].inversion) {
                item->inputs[i].inv = value.toBool();
                return;
            }
        }
    }
}
