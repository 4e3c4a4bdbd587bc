#include "gui/shell/validator_editor.h"

#include "ui_validator_editor.h"

#include "common/validator.h"

validator_editor::validator_editor(QWidget* parent) : QWidget(parent), ui_(new Ui::validator_editor)
{
    ui_->setupUi(this);
}

validator_editor::~validator_editor() = default;

void validator_editor::set_validator(validator* store)
{
    store_ = store;
    update_model();
}

void validator_editor::update_model() {}

void validator_editor::clear()
{
    store_ = nullptr;
}

const validator_message& validator_editor::current_message() const
{
    static const validator_message none;
    return none;
}

void validator_editor::on_select()
{
    emit select();
}
