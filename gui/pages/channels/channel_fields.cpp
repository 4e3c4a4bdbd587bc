/*
 * Helpers shared by the channel pages. context_of gathers what a page needs from the configuration
 * around a channel: the root, its program, the processor letter and type code, and the table
 * count. The identifier helpers read, store and rename the channel's identifier through that
 * program, and do nothing when the channel has no root. The take_channel_id and
 * rename_and_announce handlers write first and announce the channel afterwards. The take_edited
 * overloads pass each field to edited_fields as three values: the target, the value shown at load
 * and the value the form now holds.
 */
#include "gui/pages/channels/channel_fields.h"

#include "gui/framework/edited_fields.h"
#include "gui/framework/editor.h"
#include "gui/framework/event_filters.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/identifiers.h"
#include "gui/framework/number_validators.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_environment.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/scale.h"
#include "zelta7/zelta7.h"

#include <QLineEdit>

channel_context context_of(const channel& ch)
{
    const channel_environment& env = channel_environment::current();
    channel_context c;
    c.root = ch.root();
    // prog is null exactly when root is null, and every identifier helper below checks prog before
    // touching the program.
    c.prog = c.root ? &c.root->prog : nullptr;
    c.letter = env.processor_letter(c.root);
    c.cpu_type = env.processor_type_code(c.root);
    c.table_count = c.root ? c.root->tables.size() : 0;
    return c;
}

QString channel_id_text(const channel& ch)
{
    const channel_context c = context_of(ch);
    // A channel outside a configuration gets an empty string. Otherwise the text is the identifier
    // the program holds for the channel's number.
    return c.prog ? to_qstring(c.prog->get_prog_id(cnumber::from_channel(ch), false).id) : QString();
}

void store_channel_id(const channel& ch, const QString& text)
{
    const channel_context c = context_of(ch);
    if (c.prog)
        store_id(*c.prog, cnumber::from_channel(ch), text, c.letter);
}

void rename_channel_id(QWidget* parent, const channel& ch, QLineEdit* id_edit)
{
    const channel_context c = context_of(ch);
    if (c.prog)
        edit_id(parent, *c.prog, cnumber::from_channel(ch), id_edit, c.letter);
}

void make_number_fields(QObject* owner, const std::vector<QLineEdit*>& fields)
{
    auto* focuser = new Focuser(owner);
    // A single validator and a single Focuser serve every field in the list. Both are children of
    // owner, so they are deleted with it rather than with the fields.
    auto* numbers = new rx_validator(owner, decimal_regexp(3, 5), 5, -99999.0f, 99999.0f);
    for (QLineEdit* edit : fields) {
        edit->setValidator(numbers);
        edit->installEventFilter(focuser);
    }
}

void take_channel_id(unit_changed_emitter& emitter, unit* bound, const QLineEdit* id_edit)
{
    // bound may be null or a unit that is not a channel; dynamic_cast then gives null and nothing
    // is written or announced.
    const auto* ch = dynamic_cast<const channel*>(bound);
    if (!ch)
        return;
    // The identifier is written before the notification, so listeners that read it already see the
    // new text.
    store_channel_id(*ch, id_edit->text());
    emitter.notify(*ch, 1);
}

void rename_and_announce(QWidget* page, unit_changed_emitter& emitter, unit* bound, QLineEdit* id_edit)
{
    const auto* ch = dynamic_cast<const channel*>(bound);
    if (!ch)
        return;
    rename_channel_id(page, *ch, id_edit);
    emitter.notify(*ch, 1);
}

void announce_with_group(unit_changed_emitter& emitter, const channel& ch)
{
    emitter.notify(ch, 1);
    // A channel with no parent announces only itself.
    if (const unit* group = ch.parent())
        emitter.notify(*group, 1);
}

void take_edited(edited_fields& fields, channel& target, const channel& shown, const channel& edited)
{
    // Only the fields the user changed reach target. For example, if the stored channel is
    // disabled and the form shows enabled both at load and now, target stays disabled. If the form
    // went from enabled to disabled, target becomes disabled.
    fields.take(target.enabled, shown.enabled, edited.enabled);
    fields.take(target.descr, shown.descr, edited.descr);
    fields.take(target.del_on, shown.del_on, edited.del_on);
    fields.take(target.del_off, shown.del_off, edited.del_off);
    fields.take(target.arch, shown.arch, edited.arch);
}

void take_edited(edited_fields& fields, scale& target, const scale& shown, const scale& edited)
{
    fields.take(target.low, shown.low, edited.low);
    fields.take(target.high, shown.high, edited.high);
}

void take_edited(edited_fields& fields, analog_limits& target, const analog_limits& shown,
                 const analog_limits& edited)
{
    // The count comes from target alone, so shown and edited must hold at least as many limits,
    // indexed by the same codes.
    for (std::size_t code = 0; code < target.size(); ++code) {
        limit_param& t = target[code];
        const limit_param& s = shown[code];
        const limit_param& e = edited[code];
        fields.take(t.enabled, s.enabled, e.enabled);
        fields.take(t.value, s.value, e.value);
        fields.take(t.editable, s.editable, e.editable);
        fields.take(t.is_hand, s.is_hand, e.is_hand);
        fields.take(t.tbl_num, s.tbl_num, e.tbl_num);
        fields.take(t.cell_num, s.cell_num, e.cell_num);
    }
}
