#include "gui/framework/combo_helpers.h"

void select_combo_data(QComboBox* combo, int value)
{
    combo->setCurrentIndex(combo->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
}
