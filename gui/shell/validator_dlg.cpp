/*
 * Shows a validator store's messages in a tree view and lets the user go to one, go on, or cancel;
 * every way out saves the dialog's geometry first. The model and the delegates are children of the
 * dialog. current_message maps the view's current row back to the store, and returns one shared
 * empty message when there is none.
 */
#include "gui/shell/validator_dlg.h"

#include "ui_validator_dlg.h"

#include "common/translation.h"
#include "common/validator.h"
#include "gui/framework/auto_tooltip_delegate.h"
#include "gui/framework/dialog_geometry.h"
#include "gui/framework/gui_helpers.h"
#include "gui/models/validator_model.h"
#include "gui/shell/main_window.h"
#include "gui/shell/validator_delegate.h"

#include <QPushButton>
#include <QSettings>
#include <QTreeView>

namespace {

// One empty message shared by every call that finds no usable row; it lives until the program
// ends.
const validator_message& no_validator_message()
{
    static const validator_message none;
    return none;
}

// The dialog's place lives in its own group of the program's per-user settings.
struct validator_dlg_settings {
    // Only an organization name is given; the application name is empty.
    QSettings settings { QStringLiteral("zcfg7"), QString() };
    validator_dlg_settings() { settings.beginGroup(QStringLiteral("validator_dlg")); }
};

} // namespace

// A title bar and the system menu, no help or size buttons. The close box is asked for on its
// own: X11 window managers give it only when named, and closing the window is one of the
// ways to cancel.
validator_dlg::validator_dlg(QWidget* parent, validator* store, bool go_on, bool go)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui_(new Ui::validator_dlg),
      store_(store)
{
    ui_->setupUi(this);
    // The model is parented to the dialog and is destroyed with it.
    ui_->treeView->setModel(new validator_model(this, store_));
    ui_->treeView->setItemDelegateForColumn(0, new validator_delegate(this));
    ui_->treeView->setItemDelegateForColumn(2, new AutoToolTipDelegate(this));
    ui_->treeView->resizeColumnToContents(0);

    ui_->go_on->setVisible(go_on);
    ui_->go->setVisible(go);
    ui_->close->setText(go ? to_qstring(tr_utf8("validator_dlg", "Close"))
                           : to_qstring(tr_utf8("validator_dlg", "Cancel")));
    // Go on can be pressed when there is no store, or when the store reports zero errors.
    ui_->go_on->setEnabled(!store_ || store_->error_count() == 0);

    connect(ui_->go, &QPushButton::clicked, this, &validator_dlg::on_select);
    connect(ui_->treeView, &QTreeView::doubleClicked, this, &validator_dlg::on_select);
    connect(ui_->go_on, &QPushButton::clicked, this, &validator_dlg::on_go_on);
    connect(ui_->close, &QPushButton::clicked, this, &validator_dlg::on_close);

    install_wheel_filters(this);
    // The saved place is applied after setupUi, so it overrides the form's own size.
    restore_settings();
}

validator_dlg::~validator_dlg() = default;

const validator_message& validator_dlg::current_message() const
{
    const QModelIndex current = ui_->treeView->currentIndex();
    // A row index at or past the store's size also yields the empty message.
    if (!store_ || !current.isValid() || static_cast<std::size_t>(current.row()) >= store_->size())
        return no_validator_message();
    return store_->messages[static_cast<std::size_t>(current.row())];
}

void validator_dlg::save_settings()
{
    validator_dlg_settings s;
    save_geometry(s.settings, geometry());
}

void validator_dlg::restore_settings()
{
    validator_dlg_settings s;
    if (has_geometry(s.settings))
        setGeometry(load_geometry(s.settings));
}

void validator_dlg::on_select()
{
    save_settings();
    // A double click or Go with no current row cancels instead of accepting, so a result of 1
    // always comes with a current row.
    if (ui_->treeView->currentIndex().isValid())
        accept();
    else
        QDialog::reject();
}

void validator_dlg::on_go_on()
{
    save_settings();
    // Result 2 tells the caller to go on with its operation.
    done(2);
}

void validator_dlg::on_close()
{
    save_settings();
    // This calls QDialog::reject directly rather than this class's override, so the settings are
    // saved only once.
    QDialog::reject();
}

// Escape and the close box arrive here, so they save the place just as the buttons do.
void validator_dlg::reject()
{
    save_settings();
    QDialog::reject();
}
