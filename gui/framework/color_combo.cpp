/*
 * Keeps colours as item data of a combo box, with an optional last "Other..." item that holds no
 * colour. last_index_ follows every change to a colour item, so choosing "Other..." can preset the
 * question with the previous colour and go back to it when no colour comes back. The static idle
 * flag is false while that question is open.
 */
#include "gui/framework/color_combo.h"

#include "common/text_encoding.h"
#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/shell/prompt.h"

#include <QPixmap>

bool QwwColorComboBox::idle = true;

namespace {

QIcon swatch(const QColor& c)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(c);
    return QIcon(pixmap);
}

} // namespace

QwwColorComboBox::QwwColorComboBox(QWidget* parent) : QComboBox(parent)
{
    // Runs before the receivers connected later, so they read the colour the question chose.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, &QwwColorComboBox::on_activated);
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) {
        // The "Other..." item never becomes last_index_, so going back always lands on a colour
        // item.
        if (i != dialog_index())
            last_index_ = i;
    });
}

int QwwColorComboBox::dialog_index() const
{
    // -1 when the entry is off, which no item index equals.
    return dialog_enabled_ ? count() - 1 : -1;
}

void QwwColorComboBox::setColorDialogEnabled(bool on)
{
    if (dialog_enabled_ == on)
        return;
    if (on) {
        addItem(to_qstring(tr_utf8("QwwColorComboBox", "Other...")));
        dialog_enabled_ = true;
    } else {
        // The flag is cleared before the removal, so index changes during the removal are treated
        // as colour items.
        dialog_enabled_ = false;
        removeItem(count() - 1);
    }
}

void QwwColorComboBox::addColor(const QColor& c, const QString& name)
{
    if (findColor(c) >= 0)
        return;
    // New colours go in before "Other...", so it stays last.
    insertItem(dialog_enabled_ ? count() - 1 : count(), swatch(c), name, c);
}

int QwwColorComboBox::findColor(const QColor& c) const
{
    for (int i = 0; i < count(); ++i)
        if (i != dialog_index() && itemData(i).value<QColor>() == c)
            return i;
    return -1;
}

QColor QwwColorComboBox::color(int index) const
{
    if (index < 0 || index >= count() || index == dialog_index())
        return QColor();
    return itemData(index).value<QColor>();
}

QColor QwwColorComboBox::currentColor() const
{
    return color(currentIndex());
}

void QwwColorComboBox::setCurrentColor(const QColor& c)
{
    if (!c.isValid())
        return;
    // addColor skips a colour already listed, so findColor then finds the existing entry.
    addColor(c, color_name(c));
    setCurrentIndex(findColor(c));
}

QColor QwwColorComboBox::reduced(const QColor& c)
{
    // The round trip through 5-6-5 drops each component's low bits.
    return color565_to_qcolor(color565_from_qcolor(c));
}

QString QwwColorComboBox::color_name(const QColor& c)
{
    return to_qstring(color565_to_hex(color565_from_qcolor(c)));
}

void QwwColorComboBox::on_activated(int index)
{
    if (index != dialog_index() || index < 0)
        return;
    // idle goes back to its earlier value whether the question returns or throws, so a nested
    // question leaves it false.
    const bool was_idle = idle;
    idle = false;
    QColor chosen;
    try {
        chosen = prompt::current().colour(this, color(last_index_), to_qstring(tr_utf8("QwwColorComboBox", "Select Color")));
    } catch (...) {
        idle = was_idle;
        throw;
    }
    idle = was_idle;
    // An invalid result reselects the previous colour instead of leaving "Other..." current.
    if (chosen.isValid())
        setCurrentColor(reduced(chosen));
    else
        setCurrentIndex(last_index_);
}
