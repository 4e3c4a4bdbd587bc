/*
 * Edit dialog for one block text. Input -1 edits the block identifier, and any other value edits
 * one input, labelled counting from 1. The line edit accepts only text matching the chosen
 * pattern.
 */
#include "gui/pages/program/pin_dlg.h"

#include "ui_pin_dlg.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/shell/main_window.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

QString pin_text_pattern()
{
    return QStringLiteral("^[A-Za-z0-9_,.-]{0,31}$");
}

QString block_id_pattern()
{
    // {1} requires exactly one leading letter, so an identifier is 1 to 31 characters long.
    return QStringLiteral("^[A-Za-z]{1}[A-Za-z0-9_]{0,30}$");
}

pin_dlg::pin_dlg(QWidget* parent, const QString& text, int input)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint), ui_(std::make_unique<Ui::pin_dlg>())
{
    ui_->setupUi(this);
    ui_->name->setText(text);
    ui_->inv->hide();
    const QString pattern = input == -1 ? block_id_pattern() : pin_text_pattern();
    ui_->name->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
    if (input == -1)
        ui_->label->setText(to_qstring(tr_utf8("pin_dlg", "Block id")));
    else
        ui_->label->setText(to_qstring(tr_utf8("pin_dlg", "Input %1")).arg(input + 1, 0, 10));
    install_wheel_filters(this);
}

pin_dlg::~pin_dlg() = default;

QString pin_dlg::text() const
{
    return ui_->name->text();
}
