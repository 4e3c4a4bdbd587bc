// The modal chooser over a validator store, "Configuration errors": the user picks a message
// to go to (result 1), goes on with the operation that asked (result 2) or cancels (result 0).
// The dialog keeps its place and size between two openings.
#pragma once

#include <QDialog>

#include <memory>

class validator;
struct validator_message;

namespace Ui {
class validator_dlg;
}

class validator_dlg : public QDialog {
    Q_OBJECT
public:
    // go_on shows "Go on"; go shows "Go" and names the third button "Close" rather than
    // "Cancel". The store is not owned and must stay untouched while the dialog lives.
    validator_dlg(QWidget* parent, validator* store, bool go_on, bool go);
    ~validator_dlg() override;

    // The message of the table's current row; the callers ask after a result of 1.
    const validator_message& current_message() const;

    void save_settings();
    void restore_settings();

    // The buttons' and the view's handlers. They are not declared as slots: the form's
    // by-name connection would take their "on_" names for its own and complain.
    void on_select();
    void on_go_on();
    void on_close();

public slots:
    void reject() override;

private:
    std::unique_ptr<Ui::validator_dlg> ui_;
    validator* store_;
};
