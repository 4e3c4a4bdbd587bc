// The page of one analog input: what it measures and how its sensor is calibrated, its range
// and corrections, its six limits with their table places, the converter and filter settings,
// and, through its sub-forms, how the panels show it, where a network module reads it and the
// pulse settings of pulse inputs. Which fields it shows and enables follows the kind of input,
// the module that serves the channel's group and the processor's version.
//
// Storing writes back only what the user changed (edited_fields), so visiting the page changes
// nothing; the identifier is checked before anything is written.
#pragma once

#include "gui/framework/editor.h"
#include "gui/pages/channels/limit_rows.h"
#include "zelta7/channels/analog_input.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

namespace Ui {
class ai_editor;
}
class net_par_editor;
class pchannels_editor;
class pulse_editor;

class ai_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    explicit ai_editor(QWidget* parent = nullptr);
    ~ai_editor() override;

    void load(unit& u) override;
    // Writes the user's changes into u (a pulse module's even channel into its odd partner
    // too); a refused identifier throws with nothing written.
    void store(unit& u) override;
    QWidget* widget() override { return this; }
    bool can_copy() override;
    // The bound channel with the page's changes, owned by the caller; the identifier is
    // stored (and checked) on the way.
    unit* copy() override;
    bool can_paste(const unit& u) override;
    void paste(const unit& u) override;
    // 0 scale low, 1 scale high, 2 zero value.
    QWidget* field_widget(int n) override;

    // Handlers of the widgets, connected by the constructor. Not Qt slots: the form's
    // connection by name would take their "on_" names for its own.
    void on_id_changed(const QString&);
    void on_tbl_ref_finished(const QString&);
    void on_edit_id();

public slots:
    void type_changed(int);
    // The control update; the argument is not used.
    void calibr_changed(int);
    void checkbox_toggled(bool on);

private:
    analog_input* input() const;
    void fill(analog_input& ch);
    // The form's own fields as an input; the sub-forms' parts stay default.
    analog_input read_form() const;
    // ch with the fields the user changed since the last fill; edited: whether any.
    analog_input edited_input(const analog_input& ch, bool& edited) const;
    std::uint32_t kind() const;
    void update_kind_items();
    void update_controls();

    std::unique_ptr<Ui::ai_editor> ui_;
    net_par_editor* net_;
    pulse_editor* pulse_;
    pchannels_editor* pchannels_;
    std::array<limit_row, 6> rows_;
    // The form as the last fill showed it.
    analog_input shown_;
    // The modification of the module serving the shown channel's group; 0 for none.
    std::uint32_t module_ = 0;
};
