// The pulse and frequency settings of an analog input whose group a pulse input module
// serves: the frequency, the kind of pulse (contact or voltage) and the voltage threshold.
// Shown only on the pulse modules; the pulse kind and threshold only where the module has
// them.
#pragma once

#include "zelta7/channels/analog_input.h"

#include <QWidget>

#include <cstdint>
#include <memory>

namespace Ui {
class pulse_editor;
}
class edited_fields;

class pulse_editor : public QWidget {
    Q_OBJECT
public:
    explicit pulse_editor(QWidget* parent = nullptr);
    ~pulse_editor() override;

    // modif: the modification of the module serving the channel's group (0: none).
    void update_visibility(std::uint32_t modif);
    // Shows the settings; the pulse kind as contact where the module has no kinds.
    void set_params(const pulse_par& settings);
    pulse_par get_params() const;
    // The fields the user changed since set_params, into target.
    void take_edited(edited_fields& fields, pulse_par& target) const;
    // What the widgets show is what the channel now holds: the page stored it.
    void mark_stored() { shown_ = get_params(); }

    // The modules with pulse inputs, and those whose inputs also take a pulse kind.
    static bool pulse_module(std::uint32_t modif);
    static bool pulse_kind_module(std::uint32_t modif);

public slots:
    void update_ctrls(int);
    void update_ctrls();

private:
    std::unique_ptr<Ui::pulse_editor> ui_;
    bool kind_applies_ = false;
    pulse_par shown_;
};
