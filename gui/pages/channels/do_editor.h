// The page of one discrete output: its type, the switching formula and the "off" formula of a
// trigger, break supervision, delays, the forced switch-off, PWM, hand assignment with an
// initial value and the memory block; through its sub-forms how the panels show it and where
// a network module writes it. Which of these apply depends on the type, the formulas, the
// module carrying the output and the processor's version letter (update_ctrls).
//
// Storing writes back only what the user changed (edited_fields), so visiting the page changes
// nothing; the identifier is checked before anything is written. The enabled flag is written
// into the output at once, and so is the whole page when the type changes.
#pragma once

#include "gui/framework/editor.h"
#include "zelta7/channels/discrete_output.h"

#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

namespace Ui {
class do_editor;
}
class QMouseEvent;
class TreeBox;
class net_par_editor;
class pchannels_editor;
class zelta7;

// A formula field: read-only, a press on it asks to edit the formula.
class dout_formula_text : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class do_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    explicit do_editor(QWidget* parent = nullptr);
    ~do_editor() override;

    void load(unit& u) override;
    // Writes the user's changes into u; a refused identifier throws with nothing written.
    void store(unit& u) override;
    QWidget* widget() override { return this; }
    bool can_copy() override { return true; }
    // The bound output as last stored, owned by the caller.
    unit* copy() override;
    bool can_paste(const unit& u) override;
    void paste(const unit& u) override;
    // 0 the formula, 1 the "off" formula, 2 break signal, 3 physical output, 4 memory reset,
    // 5 trigger, 6 memory block.
    QWidget* field_widget(int n) override;

    // The discrete output module whose physical outputs serve the first five channels of a
    // group only.
    static constexpr std::uint32_t five_output_module = 529;
    static constexpr int five_output_channels = 5;
    // The version letters that gate the page: the state on break from 'F', the memory block,
    // the trigger and the "off" formula from 'Q'.
    static constexpr char break_state_letter = 'F';
    static constexpr char trigger_letter = 'Q';

    // Handlers of the widgets, connected by the constructor. Not Qt slots: the form's
    // connection by name would take their "on_" names for its own.
    void on_set_mem();
    void on_id_changed(const QString&);
    void on_edit_id();

public slots:
    void toggle_checkbox(bool on);
    void edit_formula();
    void edit_formula_off();
    void update_ctrls(int);
    void update_ctrls();
    void fill_type_items();
    void set_type(int);

private:
    // What the form holds beside an output: the two formula texts as their fields show them.
    struct form_state {
        discrete_output out;
        std::string fml;
        std::string off_fml;
    };

    discrete_output* output() const;
    void fill(discrete_output& out);
    // Sets up the picker over the configuration's outputs of the kind mask and shows ref.
    void show_output_picker(TreeBox* box, zelta7* root, int kind_mask, const cnumber& ref);
    void edit_formula_in(QPlainTextEdit* field);
    std::uint32_t shown_type() const;
    form_state read_form() const;
    discrete_output edited_output(const discrete_output& out) const;

    std::unique_ptr<Ui::do_editor> ui_;
    dout_formula_text* formula_;
    dout_formula_text* formula_off_;
    net_par_editor* net_;
    pchannels_editor* pchannels_;
    form_state shown_;
    // What the shown output's configuration says of it, taken when it is shown: an output
    // module carries its group, that module is the five-output one, a PHY_DSC block drives it,
    // a link port carries it in a mode that makes it digital, any module port carries it.
    bool on_output_module_ = false;
    bool on_five_output_module_ = false;
    bool driven_by_program_ = false;
    bool digital_ = false;
    bool on_port_ = false;
};
