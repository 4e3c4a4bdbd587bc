// What the channel pages share: the configuration around their channel, and the fields they
// show on their own forms, taken into a channel where the user edited them (edited_fields):
// the part every channel has, the scale and the six limits of the analog channels. The
// sub-forms take their own parts.
#pragma once

#include "zelta7/channels/analog_checks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class QLineEdit;
class QObject;
class QString;
class QWidget;
class channel;
class edited_fields;
class program;
class unit;
class unit_changed_emitter;
class zelta7;
struct scale;

// What a channel page reads of the configuration around its channel.
struct channel_context {
    zelta7* root = nullptr;   // null outside a configuration
    program* prog = nullptr;  // the configuration's program; null outside one
    char letter = 0;          // the processor's version letter
    std::uint32_t cpu_type = 0;
    std::size_t table_count = 0;
};
channel_context context_of(const channel& ch);

// The channel's identifier as the table holds it; empty without one.
QString channel_id_text(const channel& ch);
// The page's identifier text for ch, checked and written when it changed (store_id).
void store_channel_id(const channel& ch, const QString& text);
// Renames ch's identifier through the "Editing id" dialog (edit_id).
void rename_channel_id(QWidget* parent, const channel& ch, QLineEdit* id_edit);
// The number fields of a channel page: the pages' number validator (five digits, -99999 to
// 99999) and a focus keeper that puts back a text a click left empty, both owned by owner.
void make_number_fields(QObject* owner, const std::vector<QLineEdit*>& fields);
// Announces ch, then its group: what a change of the enabled flag or a paste touches.
void announce_with_group(unit_changed_emitter& emitter, const channel& ch);

// The handlers every channel page gives its identifier field, for the page's bound channel
// (nothing without one): the field's text written (checked) when it changed, and the rename
// through the "Editing id" dialog; either way the channel is announced.
void take_channel_id(unit_changed_emitter& emitter, unit* bound, const QLineEdit* id_edit);
void rename_and_announce(QWidget* page, unit_changed_emitter& emitter, unit* bound, QLineEdit* id_edit);

// A channel page's store: the channel with the page's changes is made first (edited), the
// identifier checked and written, and only then the channel's fields; when the page stored its
// own bound channel, what it stored becomes the base of its next store (mark_stored), so that
// an edit made after it, even back to the value shown at load, counts as the user's.
template <class Channel, class Edited, class Stored>
void store_channel_page(unit& u, const unit* bound, const QString& id_text, Edited edited, Stored mark_stored)
{
    Channel& ch = dynamic_cast<Channel&>(u);
    const Channel result = edited(ch);
    store_channel_id(ch, id_text);
    ch = result;
    if (&u == bound)
        mark_stored();
}

// A channel page's paste: the pasted channel's fields into the bound one (its identifier, kept
// apart, stays), shown again (fill), and the channel and its group announced.
template <class Channel, class Fill>
void paste_channel(unit* bound, const unit& pasted, unit_changed_emitter& emitter, Fill fill)
{
    auto* ch = dynamic_cast<Channel*>(bound);
    if (!ch)
        return;
    *ch = dynamic_cast<const Channel&>(pasted);
    fill(*ch);
    announce_with_group(emitter, *ch);
}

// Enabled flag, description, delays and archive flag.
void take_edited(edited_fields& fields, channel& target, const channel& shown, const channel& edited);
void take_edited(edited_fields& fields, scale& target, const scale& shown, const scale& edited);
// Field by field: a limit whose value comes from its table cell keeps the stored value until
// the user types one.
void take_edited(edited_fields& fields, analog_limits& target, const analog_limits& shown,
                 const analog_limits& edited);
