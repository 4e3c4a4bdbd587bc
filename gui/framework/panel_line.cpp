#include "gui/framework/panel_line.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

bool is_control(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// Blanks the control characters in place; true when there was one.
bool blank_in_place(QString& text)
{
    bool any = false;
    for (QChar& c : text)
        if (is_control(c)) {
            c = QLatin1Char(' ');
            any = true;
        }
    return any;
}

} // namespace

panel_line_validator::panel_line_validator(QObject* parent, const QValidator* own)
    : QValidator(parent), own_(own)
{
}

QValidator::State panel_line_validator::validate(QString& input, int& pos) const
{
    // One character for one: the cursor stays where it was.
    if (blank_in_place(input))
        blanked_ = true;
    return own_ != nullptr ? own_->validate(input, pos) : Acceptable;
}

void panel_line_validator::fixup(QString& input) const
{
    if (own_ != nullptr)
        own_->fixup(input);
    if (blank_in_place(input))
        blanked_ = true;
}

bool panel_line_validator::take_blanked() const
{
    const bool was = blanked_;
    blanked_ = false;
    return was;
}

void keep_panel_line(QLineEdit& field)
{
    if (qobject_cast<const panel_line_validator*>(field.validator()) != nullptr)
        return;
    auto* rule = new panel_line_validator(&field, field.validator());
    field.setValidator(rule);
    // A line edit puts a text its validator rewrote in place as if set, forgetting that the
    // user changed it: what the user put in is an edit all the same.
    QObject::connect(&field, &QLineEdit::textEdited, rule, [&field, rule] {
        if (rule->take_blanked())
            field.setModified(true);
    });
}

void keep_panel_line(QComboBox& editable)
{
    if (QLineEdit* line = editable.lineEdit())
        keep_panel_line(*line);
}
