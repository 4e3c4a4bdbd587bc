// How each of the eight operator panels shows a channel: whether it shows it, its caption and
// engineering unit, whether the panel archives it and which screen its alarm opens. The
// sub-form edits a working copy of the channel's eight records and moves the controls into it
// whenever the user switches panels; the page takes the copy back when it stores. With "Copy
// name" every panel shows the caption (and unit) of the first panel that shows the channel.
//
// Only what the user changes reaches the records: a caption, unit or screen the controls
// cannot show exactly, and the captions that the copy rule would overwrite, stay as the
// channel holds them until the user edits them.
#pragma once

#include "zelta7/channels/panel_settings.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class pchannels_editor;
}
class QListWidgetItem;
class channel;
class channels;
class edited_fields;
class zelta7;

class pchannels_editor : public QWidget {
    Q_OBJECT
public:
    // Appends itself as a spanning row to the form layout of parent_group. with_eu adds the
    // engineering unit ("Copy name and eu"); without it the box reads "Copy name".
    pchannels_editor(QWidget* parent_group, bool with_eu);
    ~pchannels_editor() override;

    // Loads ch's records into the working copy.
    void set_channel(channel* ch, zelta7* root);
    // The channel set_channel loaded last.
    const channel* shown_channel() const { return channel_; }
    // Moves the controls into working record i, when it is the panel shown.
    void store_panel(int i);
    void update_enabled(int i);
    // The panel the list has current; -1 for none.
    int current_panel() const;
    // Stores the shown panel, then takes the user's changes since set_channel into target.
    void take_edited(edited_fields& fields, panels_settings& target);
    // The working copy is what the channel now holds: the page stored it.
    void mark_stored() { loaded_ = work_; }
    // The same into a channel's records.
    void store_to(channel& target);
    const panels_settings& records() const { return work_; }

    // The units every unit list starts with: the empty text and 16 common ones, translated.
    static const QStringList& default_units();

    // Handlers of the widgets, connected by the constructor. Not Qt slots: the form's
    // connection by name would take their "on_" names for its own.
    void on_cap_changed(const QString& text);

signals:
    void nameChanged(const QString& text);

public slots:
    void panel_changed(QListWidgetItem* current, QListWidgetItem* previous);
    void enabled_toggled(bool on);
    void copy_toggled(bool);
    void copy_toggled();

private:
    bool panel_present(int i) const;
    void mark_panel(int i, bool on);
    void show_panel(int i);
    // Every record takes the caption and unit of the first record that shows the channel;
    // unless forced, only while "Copy name" is set.
    void copy_names(bool force);
    int first_enabled() const;
    void fill_eu_list(const channels& chans);

    std::unique_ptr<Ui::pchannels_editor> ui_;
    bool with_eu_;
    panels_settings work_;
    panels_settings loaded_;
    channel* channel_ = nullptr;
    zelta7* root_ = nullptr;
    // The panel the controls show, and the texts show_panel put into them.
    int shown_row_ = -1;
    QString shown_caption_;
    QString shown_eu_;
    QString shown_screen_;
};
