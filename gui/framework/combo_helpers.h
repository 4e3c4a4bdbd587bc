// Combo boxes over the definition table of a tagged enumeration: each item shows a row's
// caption and carries the row's value as its user-role data, so a page reads back a value the
// table knows and selects an item by the value it stores.
#pragma once

#include "common/tagged_enum.h"

#include <QComboBox>
#include <QString>
#include <QVariant>

#include <string>

// Clears the combo, then adds one item per row of [first, last) in order. Qt makes the first
// item current; nothing else is chosen here.
template <class D, class Iterator>
void fill_combo(QComboBox* combo, Iterator first, Iterator last)
{
    combo->clear();
    for (; first != last; ++first)
        combo->addItem(QString::fromStdString(first->caption), QVariant(static_cast<int>(first->value)));
}

// The whole table of D.
template <class D>
void fill_combo(QComboBox* combo)
{
    const auto& rows = tagged_enum<D>::definitions();
    fill_combo<D>(combo, rows.begin(), rows.end());
}

// The current item's value; the first row's value when no item is current or the item's value
// is not in the table (the miss is logged as every such construction is).
template <class D>
tagged_enum<D> combo_value(const QComboBox* combo)
{
    if (combo->currentIndex() < 0)
        return tagged_enum<D>();
    return tagged_enum<D>(static_cast<typename tagged_enum<D>::value_type>(combo->currentData(Qt::UserRole).toInt()));
}

// Makes current the item whose user-role data equals value; no item is current when none does.
void select_combo_data(QComboBox* combo, int value);
// Enables or disables, in the popup, the item whose user-role data equals value; nothing when
// no item does. A disabled item stays current if it is.
void set_combo_item_enabled(QComboBox* combo, int value, bool on);
