/*
 * Fills the valve page's fifteen pickers from valve::fields(), a table that gives, for each field,
 * the valve member it refers to and the channel kind it needs. load binds each picker to a channel
 * model of the configuration, filtered to that kind, and shows the reference. store writes back
 * only the pickers that shown_values reports as edited. Both then remember the shown values as the
 * new baseline. pickers() must list the boxes in the field table's order, because index i pairs a
 * picker with a field.
 */
#include "gui/pages/process/valve_editor.h"

#include "ui_valve_editor.h"

#include "gui/framework/gui_helpers.h"
#include "gui/framework/tree_box.h"
#include "gui/framework/tree_box_factories.h"
#include "gui/models/proxy_model.h"
#include "gui/models/unit_model.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/process/valve.h"
#include "zelta7/zelta7.h"

namespace {

// Every discrete output, of whatever output type.
constexpr int any_outputs = proxy_model::pwm_outputs | proxy_model::not_pwm_outputs;

// dout, and any kind the switch does not list, falls through to every discrete output.
int kind_mask(valve::kind k)
{
    switch (k) {
    case valve::kind::dinp: return proxy_model::discrete_inputs;
    case valve::kind::aout: return proxy_model::analog_outputs;
    case valve::kind::dout: break;
    }
    return any_outputs;
}

QString kind_pattern(valve::kind k)
{
    switch (k) {
    case valve::kind::dinp: return QStringLiteral("(%1)").arg(to_qstring(discrete_input::name_regex()));
    case valve::kind::aout: return QStringLiteral("(%1)").arg(to_qstring(analog_output::name_regex()));
    case valve::kind::dout: break;
    }
    return QStringLiteral("(%1)").arg(to_qstring(discrete_output::name_regex()));
}

} // namespace

valve_editor::valve_editor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::valve_editor>())
{
    make_emitter(this);
    ui_->setupUi(this);
}

valve_editor::~valve_editor() = default;

QList<QWidget*> valve_editor::pickers() const
{
    return { ui_->prior_pos, ui_->mode, ui_->control_block, ui_->out_state, ui_->avar, ui_->auto_open, ui_->hand_open,
        ui_->lim_open, ui_->lim_open_timeout, ui_->lamp_open, ui_->auto_close, ui_->hand_close, ui_->lim_close,
        ui_->lim_close_timeout, ui_->lamp_close };
}

void valve_editor::load(unit& u)
{
    valve& v = dynamic_cast<valve&>(u);
    zelta7* r = root();
    const QList<QWidget*> boxes = pickers();
    for (std::size_t i = 0; i < valve::field_count; ++i) {
        const valve::field_row& f = valve::fields()[i];
        // Every picker is taken to be a TreeBox.
        auto* box = static_cast<TreeBox*>(boxes[static_cast<int>(i)]);
        // Without a configuration there is no channel list, and the box only checks that a typed
        // name has the kind's form.
        if (r != nullptr)
            set_tree_box_source(*box, new unit_model(box, &r->chans, true), kind_mask(f.required),
                                proxy_model::kind_mask_mode, kind_pattern(f.required));
        else
            box->set_pattern(kind_pattern(f.required));
        treebox_set_signal(*box, v.*f.member);
    }
    shown_.remember(boxes);
}

void valve_editor::store(unit& u)
{
    valve& v = dynamic_cast<valve&>(u);
    const QList<QWidget*> boxes = pickers();
    for (std::size_t i = 0; i < valve::field_count; ++i) {
        QWidget* box = boxes[static_cast<int>(i)];
        // An unedited picker leaves its member untouched, so a reference changed elsewhere since
        // load survives the store.
        if (shown_.edited(box))
            v.*valve::fields()[i].member = treebox_get_signal(*static_cast<TreeBox*>(box));
    }
    shown_.remember(boxes);
}

QWidget* valve_editor::field_widget(int n)
{
    const QList<QWidget*> boxes = pickers();
    // Out-of-range n, such as -1 or 15, gives null.
    return n >= 0 && n < boxes.size() ? boxes[n] : nullptr;
}
