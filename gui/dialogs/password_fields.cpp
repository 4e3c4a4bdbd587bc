// Skeleton: the field forms come with the password work.
#include "gui/dialogs/password_fields.h"

#include <QLineEdit>

password_field password_from_edit(const version&, const QLineEdit&)
{
    return password_field {};
}

void password_to_edit(const version&, QLineEdit& edit, const password_field&)
{
    edit.clear();
}
