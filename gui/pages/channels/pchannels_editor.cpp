/*
 * Keeps a working copy of the channel's panel records (work_) beside the copy loaded from the
 * channel (loaded_). Whenever the current panel changes, a box is clicked or the caption is
 * edited, store_panel moves the controls into the record of the panel on show. show_panel fills
 * the controls from a record and remembers the texts it put there, so a caption, unit or screen is
 * written back only after the user changes it. take_edited hands edited_fields each field's loaded
 * and current value. set_channel has to come first, because its root decides which panels exist
 * and can be chosen.
 */
#include "gui/pages/channels/pchannels_editor.h"

#include "ui_pchannels_editor.h"

#include "gui/framework/edited_fields.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/number_validators.h"
#include "gui/framework/panel_line.h"
#include "gui/models/unit_model.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/modules.h"
#include "zelta7/panels/bar_screen.h"
#include "zelta7/panels/info_screen.h"
#include "zelta7/panels/state_screen.h"
#include "zelta7/panels/trend_screen.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QListWidget>
#include <QSet>

namespace {

// As an int, for the loops and for the row checks against the list's rows.
constexpr int panel_count = static_cast<int>(panel_settings::panel_count);

// A discrete output that drives a pulse-width or a pulse train output: the panels neither
// archive it nor raise its alarm.
bool pulse_output(const channel* ch)
{
    // dynamic_cast yields null both for a null ch and for any channel that is not a discrete
    // output, so those count as non-pulse.
    const auto* out = dynamic_cast<const discrete_output*>(ch);
    return out
        && (out->type.value() == out_type_definition::pwm || out->type.value() == out_type_definition::rim);
}

// Each screen kind's id pattern sits in its own group of the alternation, so the screen field
// takes an id of any of the five kinds.
QString screen_pattern()
{
    return QStringLiteral("(%1)|(%2)|(%3)|(%4)|(%5)")
        .arg(to_qstring(bar_screen::id_pattern()), to_qstring(info_screen::id_pattern()),
             to_qstring(state_screen::id_pattern()), to_qstring(msch_screen::id_pattern()),
             to_qstring(trend_screen::id_pattern()));
}

} // namespace

pchannels_editor::pchannels_editor(QWidget* parent_group, bool with_eu)
    : QWidget(parent_group), ui_(std::make_unique<Ui::pchannels_editor>()), with_eu_(with_eu)
{
    ui_->setupUi(this);
    ui_->caption->set_max_length(10);
    if (with_eu) {
        ui_->eu->setValidator(new eu_validator(ui_->eu));
        keep_panel_line(*ui_->eu);
        ui_->is_name_eq->setText(tr("Copy name and eu"));
    } else {
        ui_->lb_eu->hide();
        ui_->eu->hide();
        ui_->is_name_eq->setText(tr("Copy name"));
    }
    // Row i of the list stands for panel address first_panel_address + i; panel_present,
    // mark_panel and show_panel all rely on this order.
    for (int i = 0; i < panel_count; ++i)
        ui_->panels->addItem(to_qstring(device_address_caption(first_panel_address + static_cast<std::uint32_t>(i))));
    ui_->screen->set_pattern(screen_pattern());
    connect(ui_->panels, &QListWidget::currentItemChanged, this, &pchannels_editor::panel_changed);
    connect(ui_->enabled, &QGroupBox::clicked, this, &pchannels_editor::enabled_toggled);
    // copy_toggled is overloaded, so the bool overload is picked for the clicked signal.
    connect(ui_->is_name_eq, &QCheckBox::clicked, this, qOverload<bool>(&pchannels_editor::copy_toggled));
    connect(ui_->caption, &MultiLineEdit::textEdited, this, &pchannels_editor::on_cap_changed);
    // The sub-form adds itself only to a form layout; under any other layout, or with no parent,
    // the caller has to place it.
    if (auto* form = parent_group ? qobject_cast<QFormLayout*>(parent_group->layout()) : nullptr)
        form->addRow(this);
}

pchannels_editor::~pchannels_editor() = default;

const QStringList& pchannels_editor::default_units()
{
    // Built once, on the first call, with the translations loaded at that moment; a later change
    // of language does not rebuild it.
    static const QStringList units = [] {
        static const char* const texts[] = {
            "",
            QT_TRANSLATE_NOOP("general", "grad"),
            QT_TRANSLATE_NOOP("general", "m"),
            QT_TRANSLATE_NOOP("general", "cm"),
            QT_TRANSLATE_NOOP("general", "mm"),
            QT_TRANSLATE_NOOP("general", "gram"),
            QT_TRANSLATE_NOOP("general", "kg"),
            QT_TRANSLATE_NOOP("general", "t"),
            QT_TRANSLATE_NOOP("general", "ch"),
            QT_TRANSLATE_NOOP("general", "%"),
            QT_TRANSLATE_NOOP("general", "A"),
            QT_TRANSLATE_NOOP("general", "l"),
            QT_TRANSLATE_NOOP("general", "kG/ch"),
            QT_TRANSLATE_NOOP("general", "t/ch"),
            QT_TRANSLATE_NOOP("general", "kG/cm2"),
            QT_TRANSLATE_NOOP("general", "m3/ch"),
            QT_TRANSLATE_NOOP("general", "m3"),
        };
        QStringList list;
        for (const char* t : texts)
            list << (*t ? QCoreApplication::translate("general", t) : QString());
        return list;
    }();
    return units;
}

bool pchannels_editor::panel_present(int i) const
{
    // With no root every panel counts as absent, so all panels stay disabled until set_channel
    // supplies one.
    return root_ && root_->modules.find_by_address(first_panel_address + static_cast<std::uint32_t>(i)) != nullptr;
}

void pchannels_editor::set_channel(channel* ch, zelta7* root)
{
    // Signals from the caption are blocked while loading, so filling it cannot reach
    // on_cap_changed and write into the channel.
    const QSignalBlocker block_caption(ui_->caption);
    channel_ = ch;
    root_ = root;
    // With a null ch the working copy keeps its previous records, and channel_ becomes null.
    if (ch) {
        work_ = ch->psettings;
        loaded_ = work_;
    }
    for (int i = 0; i < panel_count; ++i)
        mark_panel(i, work_.items[static_cast<std::size_t>(i)].enabled);
    if (root)
        fill_eu_list(root->chans);
    ui_->is_name_eq->setChecked(work_.name_eq);
    const int row = ui_->panels->currentRow();
    // shown_row_ is reset first so the panel_changed that setCurrentRow(0) fires stores nothing
    // into the new records, then shows panel 0.
    if (row < 0 || row >= panel_count) {
        shown_row_ = -1;
        ui_->panels->setCurrentRow(0);
        update_enabled(0);
    } else {
        // The row is already current, so setCurrentRow would fire no signal; show_panel refreshes
        // the controls from the new records directly.
        show_panel(row);
    }
}

void pchannels_editor::mark_panel(int i, bool on)
{
    QListWidgetItem* item = ui_->panels->item(i);
    if (!item)
        return;
    QFont font = item->font();
    font.setBold(on);
    item->setFont(font);
    const Qt::ItemFlags flags = item->flags();
    // A panel whose module is absent cannot be chosen; bold marks the panels that show the
    // channel.
    item->setFlags(panel_present(i) ? flags | Qt::ItemIsEnabled : flags & ~Qt::ItemIsEnabled);
}

void pchannels_editor::show_panel(int i)
{
    if (i < 0 || i >= panel_count)
        return;
    const panel_settings& r = work_.items[static_cast<std::size_t>(i)];
    const bool present = panel_present(i);
    ui_->enabled->setEnabled(present);
    ui_->is_name_eq->setEnabled(present);
    ui_->enabled->setChecked(r.enabled);
    ui_->caption->set_text(to_qstring(r.caption));
    ui_->eu->setEditText(to_qstring(r.eu));
    ui_->alarm->setChecked(r.alarm);
    ui_->arch->setChecked(r.arch);

    unit* screens = nullptr;
    // The screen list comes only from a panel entry the root holds at index i; otherwise the combo
    // gets no model and offers nothing.
    if (root_ && static_cast<std::size_t>(i) < root_->panels.size())
        screens = &root_->panels[static_cast<std::size_t>(i)].screens;
    ui_->screen->set_model(screens ? new unit_model(ui_->screen, screens, false) : nullptr, QStringList());
    ui_->screen->set_value(to_qstring(r.screen), Qt::UserRole);

    shown_row_ = i;
    shown_caption_ = ui_->caption->text();
    shown_eu_ = ui_->eu->currentText();
    // These texts are what the controls actually show, so a stored screen that the combo cannot
    // display counts as unchanged and stays in the record.
    shown_screen_ = ui_->screen->current_text();
    update_enabled(i);
}

void pchannels_editor::store_panel(int i)
{
    // Only the panel whose values the controls hold is written, so one panel's controls never
    // overwrite another panel's record.
    if (i < 0 || i >= panel_count || i != shown_row_)
        return;
    panel_settings& r = work_.items[static_cast<std::size_t>(i)];
    // Set when a change can alter the names that Copy name spreads: showing, caption or unit.
    bool names = false;
    if (r.enabled != ui_->enabled->isChecked()) {
        r.enabled = ui_->enabled->isChecked();
        names = true;
    }
    const QString caption = ui_->caption->text();
    if (caption != shown_caption_) {
        r.set_caption(to_std_string(caption));
        shown_caption_ = caption;
        names = true;
    }
    const QString eu = ui_->eu->currentText();
    if (eu != shown_eu_) {
        r.set_eu(to_std_string(eu));
        shown_eu_ = eu;
        names = true;
    }
    // These three are written every time, unlike the texts, which are written only when they
    // differ from what show_panel put there.
    work_.name_eq = ui_->is_name_eq->isChecked();
    r.alarm = ui_->alarm->isChecked();
    r.arch = ui_->arch->isChecked();
    const QString screen = ui_->screen->current_text();
    if (screen != shown_screen_) {
        r.screen = to_std_string(screen);
        shown_screen_ = screen;
    }
    // With Copy name on, a changed name or a change of the showing panels spreads the first
    // showing panel's caption and unit to every record.
    if (names)
        copy_names(false);
}

int pchannels_editor::first_enabled() const
{
    for (int i = 0; i < panel_count; ++i)
        if (work_.items[static_cast<std::size_t>(i)].enabled)
            return i;
    return -1;
}

void pchannels_editor::copy_names(bool force)
{
    // For example, panels 0 and 1 not showing and panel 2 showing "T1": all eight records take
    // "T1". If no panel shows the channel, nothing changes.
    const int k = first_enabled();
    if ((!force && !work_.name_eq) || k < 0)
        return;
    // Copied by value, because the loop also writes into record k itself.
    const panel_settings source = work_.items[static_cast<std::size_t>(k)];
    for (panel_settings& r : work_.items) {
        r.set_caption(source.caption);
        r.set_eu(source.eu);
    }
}

void pchannels_editor::update_enabled(int i)
{
    const bool on = ui_->enabled->isChecked();
    // With Copy name on, only the source panel, the first that shows the channel, edits the names;
    // for example, with source 2, the caption on panel 5 is greyed.
    const bool names = on && (!work_.name_eq || i == first_enabled());
    ui_->eu->setEnabled(names);
    ui_->caption->setEnabled(names);
    // Pulse outputs are neither archived nor alarmed, so both boxes stay disabled for them.
    const bool shown_on_panel = on && !pulse_output(channel_);
    ui_->arch->setEnabled(shown_on_panel);
    ui_->alarm->setEnabled(shown_on_panel);
}

int pchannels_editor::current_panel() const
{
    return ui_->panels->currentRow();
}

void pchannels_editor::take_edited(edited_fields& fields, panels_settings& target)
{
    // The controls are stored first, so the last edits on the shown panel are in work_ before the
    // comparison.
    store_panel(ui_->panels->currentRow());
    work_.name_eq = ui_->is_name_eq->isChecked();
    // Each field is passed with its loaded and current value, so the comparison is against
    // loaded_, not against what target holds.
    fields.take(target.name_eq, loaded_.name_eq, work_.name_eq);
    for (std::size_t i = 0; i < target.items.size(); ++i) {
        panel_settings& t = target.items[i];
        const panel_settings& before = loaded_.items[i];
        const panel_settings& now = work_.items[i];
        fields.take(t.enabled, before.enabled, now.enabled);
        fields.take(t.caption, before.caption, now.caption);
        fields.take(t.eu, before.eu, now.eu);
        fields.take(t.alarm, before.alarm, now.alarm);
        fields.take(t.arch, before.arch, now.arch);
        fields.take(t.screen, before.screen, now.screen);
    }
}

void pchannels_editor::store_to(channel& target)
{
    // The fields record is dropped, and loaded_ is not moved on, so mark_stored is still needed
    // after storing.
    edited_fields fields;
    take_edited(fields, target.psettings);
}

void pchannels_editor::fill_eu_list(const channels& chans)
{
    // The defaults come first, then each non-empty unit any channel's records hold, in the order
    // found; seen drops the duplicates.
    QStringList units = default_units();
    QSet<QString> seen(units.begin(), units.end());
    for (std::uint32_t code = 0; code < cnumber::channel_codes; ++code)
        for (std::uint32_t i = 0; i < cnumber::group_size(code); ++i) {
            const channel* ch = chans.find_channel(cnumber(code, i));
            if (!ch)
                continue;
            for (const panel_settings& r : ch->psettings.items) {
                if (r.eu.empty())
                    continue;
                const QString eu = to_qstring(r.eu);
                if (!seen.contains(eu)) {
                    seen.insert(eu);
                    units << eu;
                }
            }
        }
    // Clearing the list would lose the typed text, so it is put back afterwards.
    const QString text = ui_->eu->currentText();
    ui_->eu->clear();
    ui_->eu->addItems(units);
    ui_->eu->setEditText(text);
}

void pchannels_editor::panel_changed(QListWidgetItem* current, QListWidgetItem* previous)
{
    const QString eu = ui_->eu->currentText();
    // A unit typed on the panel being left joins the list, so the other panels can pick it.
    if (!eu.isEmpty() && ui_->eu->findText(eu, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        ui_->eu->addItem(eu);
    // A null item gives row -1, which store_panel and show_panel both ignore.
    store_panel(previous ? ui_->panels->row(previous) : -1);
    show_panel(current ? ui_->panels->row(current) : -1);
}

void pchannels_editor::enabled_toggled(bool on)
{
    const int r = ui_->panels->currentRow();
    if (r < 0 || r >= panel_count)
        return;
    // Storing first puts the new state into the record, and copies names when needed, before the
    // bold mark and enabling follow it.
    store_panel(r);
    mark_panel(r, on);
    update_enabled(r);
}

void pchannels_editor::copy_toggled(bool)
{
    copy_toggled();
}

void pchannels_editor::copy_toggled()
{
    const int r = ui_->panels->currentRow();
    if (r >= ui_->panels->count())
        return;
    store_panel(r);
    // Forced, so clicking the box copies the names once whether it was just set or cleared;
    // show_panel then shows the copied names.
    copy_names(true);
    show_panel(r);
}

void pchannels_editor::on_cap_changed(const QString&)
{
    work_.name_eq = ui_->is_name_eq->isChecked();
    // Each caption edit goes into the channel's records at once, and loaded_ moves on, so a later
    // take_edited finds no caption change from these edits.
    store_panel(ui_->panels->currentRow());
    if (channel_) {
        edited_fields fields;
        take_edited(fields, channel_->psettings);
        loaded_ = work_;
    }
    emit nameChanged(QString());
}
