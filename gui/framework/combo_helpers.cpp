/*
 * Finds items by exact, case-sensitive user-role data. Enabling or disabling acts only through a
 * QStandardItemModel, the model a QComboBox uses by default.
 */
#include "gui/framework/combo_helpers.h"

#include <QStandardItemModel>

void select_combo_data(QComboBox* combo, int value)
{
    combo->setCurrentIndex(combo->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void set_combo_item_enabled(QComboBox* combo, int value, bool on)
{
    auto* items = qobject_cast<QStandardItemModel*>(combo->model());
    const int row = combo->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (QStandardItem* item = items && row >= 0 ? items->item(row) : nullptr)
        item->setEnabled(on);
}
