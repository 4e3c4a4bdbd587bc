// The page of one discrete input: its sensor and contact, the contact bounce, the limit it
// signals with its delays, the archive flag, and through its sub-forms how the panels show it
// and where a network module reads it.
//
// Storing writes back only what the user changed (edited_fields), so visiting the page changes
// nothing; the identifier is checked before anything is written. The enabled flag is written
// into the input at once, and so is the whole page when the limit is switched.
#pragma once

#include "gui/framework/editor.h"
#include "zelta7/channels/discrete_input.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace Ui {
class di_editor;
}
class net_par_editor;
class pchannels_editor;

class di_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    explicit di_editor(QWidget* parent = nullptr);
    ~di_editor() override;

    void load(unit& u) override;
    // Writes the user's changes into u; a refused identifier throws with nothing written.
    void store(unit& u) override;
    QWidget* widget() override { return this; }
    bool can_copy() override { return true; }
    // The bound input with the page's changes, owned by the caller; nothing is written.
    unit* copy() override;
    bool can_paste(const unit& u) override;
    void paste(const unit& u) override;

    // The contact discrete input modules: their inputs are plain contacts, never Namur sensors.
    static constexpr std::uint32_t contact_module = 274;
    static constexpr std::uint32_t contact_220_module = 275;
    // The version letter from which a limit may be LT or HT.
    static constexpr char tendency_limits_letter = 'C';

    // Handlers of the widgets, connected by the constructor. Not Qt slots: the form's
    // connection by name would take their "on_" names for its own.
    void on_limit();
    void on_id_changed(const QString&);
    void on_edit_id();

public slots:
    void checkbox_toggled(bool on);
    void update_controls();

private:
    discrete_input* input() const;
    void fill(discrete_input& in);
    discrete_input read_form() const;
    discrete_input edited_input(const discrete_input& in) const;
    bool contact_only() const;

    std::unique_ptr<Ui::di_editor> ui_;
    net_par_editor* net_;
    pchannels_editor* pchannels_;
    discrete_input shown_;
    // The type code of the module holding the shown input's group; 0 for none.
    std::uint32_t module_ = 0;
};
