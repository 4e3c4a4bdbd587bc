// The "Validator errors" dock's view: the messages of a validator store as a table of kind,
// source and text; a click on a row asks the main window to go to that message.
#pragma once

#include <QWidget>

#include <memory>

class validator;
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
    void update_model();
    // Shows nothing and forgets the store.
    void clear();
    // The message of the current row.
    const validator_message& current_message() const;
    validator* store() const { return store_; }

signals:
    void select();

private slots:
    void on_select();

private:
    std::unique_ptr<Ui::validator_editor> ui_;
    validator* store_ = nullptr;
};
