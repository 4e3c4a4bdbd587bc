/*
 * Keeps a dock's tree view over a validator store. set_validator remembers the store and builds a
 * model over it, update_model replaces that model with a new one over the same store, and clear
 * drops both. A click only emits select, and the receiver reads current_message for the row.
 */
#include "gui/shell/validator_editor.h"

#include "ui_validator_editor.h"

#include "common/validator.h"
#include "gui/framework/auto_tooltip_delegate.h"
#include "gui/framework/gui_helpers.h"
#include "gui/models/validator_model.h"
#include "gui/shell/main_window.h"
#include "gui/shell/validator_delegate.h"

#include <QTreeView>

// The two delegates are made once, owned by the editor, and reused for every model the view gets.
validator_editor::validator_editor(QWidget* parent)
    : QWidget(parent),
      ui_(new Ui::validator_editor),
      icon_delegate_(new validator_delegate(this)),
      tip_delegate_(new AutoToolTipDelegate(this))
{
    ui_->setupUi(this);
    connect(ui_->treeView, &QTreeView::clicked, this, &validator_editor::on_select);
    install_wheel_filters(this);
}

validator_editor::~validator_editor() = default;

void validator_editor::set_validator(validator* store)
{
    store_ = store;
    update_model();
}

void validator_editor::update_model()
{
    if (!store_)
        return;
    // The model does not follow the store: a new one replaces the old, which goes with its
    // selection.
    set_view_model(ui_->treeView, new validator_model(ui_->treeView, store_));
    // The delegates are set on columns 0 and 2 again after each model replacement.
    ui_->treeView->setItemDelegateForColumn(0, icon_delegate_);
    ui_->treeView->setItemDelegateForColumn(2, tip_delegate_);
    for (int column = 0; column < 3; ++column)
        ui_->treeView->resizeColumnToContents(column);
}

void validator_editor::clear()
{
    set_view_model(ui_->treeView, nullptr);
    store_ = nullptr;
}

const validator_message& validator_editor::current_message() const
{
    // This empty message is returned when there is no store, no current row, or the row lies
    // outside the store.
    static const validator_message none;
    const QModelIndex current = ui_->treeView->currentIndex();
    if (!store_ || !current.isValid() || static_cast<std::size_t>(current.row()) >= store_->size())
        return none;
    return store_->messages[static_cast<std::size_t>(current.row())];
}

void validator_editor::on_select()
{
    emit select();
}
