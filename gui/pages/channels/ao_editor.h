// The page of one analog output: its range and corrections, its six limits with their table
// places, the calibration and output type its module offers, what it does on a break, and the
// formula that computes its value (or the hand mode with an initial value); through its
// sub-forms, how the panels show it and where a network module writes it.
//
// Storing writes back only what the user changed (edited_fields), so visiting the page changes
// nothing; the identifier is checked before anything is written. The output type, the formula
// and the enabled flag are written into the output at once.
#pragma once

#include "gui/framework/editor.h"
#include "gui/pages/channels/limit_rows.h"
#include "zelta7/channels/analog_output.h"

#include <QString>
#include <QTextEdit>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace Ui {
class ao_editor;
}
class net_par_editor;
class pchannels_editor;

// The formula field: read-only, a click on it asks to edit the formula.
class aout_formula_text : public QTextEdit {
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;

signals:
    void clicked(bool);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class ao_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    explicit ao_editor(QWidget* parent = nullptr);
    ~ao_editor() override;

    void load(unit& u) override;
    // Writes the user's changes into u; a refused identifier throws with nothing written.
    void store(unit& u) override;
    QWidget* widget() override { return this; }
    bool can_copy() override { return true; }
    // The bound output with the page's changes, owned by the caller; the identifier is stored
    // (and checked) on the way.
    unit* copy() override;
    bool can_paste(const unit& u) override;
    void paste(const unit& u) override;
    // 0 scale low, 1 scale high, 2 the formula, 3 zero value.
    QWidget* field_widget(int n) override;

    // How the output's module drives it: 641 voltage, 657 current, 664 either by its type.
    static constexpr std::uint32_t volt_module = 641;
    static constexpr std::uint32_t curr_module = 657;
    static constexpr std::uint32_t volt_curr_module = 664;
    enum class drive { none, voltage, current };
    static drive drive_of(std::uint32_t module, std::uint32_t out_type);

    // Handlers of the widgets, connected by the constructor. Not Qt slots: the form's
    // connection by name would take their "on_" names for its own.
    void on_id_changed(const QString&);
    void on_tbl_ref_finished(const QString&);
    void on_edit_id();
    void on_out_type_changed(int);

public slots:
    void checkbox_toggled(bool on);
    void edit_formula(bool);
    void update_ctrls();

private:
    analog_output* output() const;
    void fill(analog_output& out);
    // Fills the calibration combo for the drive and selects out's calibration of it.
    void show_calibration(drive d, const analog_output& out);
    analog_output read_form() const;
    analog_output edited_output(const analog_output& out) const;

    std::unique_ptr<Ui::ao_editor> ui_;
    aout_formula_text* formula_;
    net_par_editor* net_;
    pchannels_editor* pchannels_;
    limit_rows rows_;
    analog_output shown_;
    // The modification of the output module serving the shown output's group; 0 for none.
    std::uint32_t module_ = 0;
};
