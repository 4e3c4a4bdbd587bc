// The "Validator errors" dock's view: the messages of a validator store as a table of kind,
// source and text; a click on a row asks the main window to go to that message.
#pragma once

#include <QWidget>

#include <memory>

class AutoToolTipDelegate;
class validator;
class validator_delegate;
struct validator_message;

namespace Ui {
class validator_editor;
}

class validator_editor : public QWidget {
    Q_OBJECT
public:
    explicit validator_editor(QWidget* parent = nullptr);
    ~validator_editor() override;

    // Shows the store's messages (not owned); the store must outlive the view or be cleared.
    void set_validator(validator* store);
    // A new model over the store, replacing the shown one; nothing without a store.
    void update_model();
    // Shows nothing and forgets the store.
    void clear();
    // The message of the current row; an empty message without a store or a current row.
    const validator_message& current_message() const;
    validator* store() const { return store_; }

signals:
    void select();

private:
    // Not a slot: the form's by-name connection would take its "on_" name for its own.
    void on_select();

    std::unique_ptr<Ui::validator_editor> ui_;
    validator* store_ = nullptr;
    validator_delegate* icon_delegate_ = nullptr;
    AutoToolTipDelegate* tip_delegate_ = nullptr;
};
