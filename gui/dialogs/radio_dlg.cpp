/*
 * Builds a fixed-size question dialog from the form: an optional standard icon, a text, and two
 * groups that fill_group fills with radio buttons. After the caller runs it, checked_index reads a
 * group's answer as the position of its checked button in that group's layout.
 */
#include "gui/dialogs/radio_dlg.h"

#include "ui_radio_dlg.h"

#include "gui/shell/main_window.h"

#include <QGroupBox>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

void fill_group(QGroupBox* group, const QString& title, const QStringList& choices)
{
    // An empty list hides the group and adds no buttons, so checked_index reports -1 for it.
    if (choices.isEmpty()) {
        group->hide();
        return;
    }
    group->setTitle(title);
    // Buttons are added in list order, so a choice's index in the list is its position in the
    // layout.
    for (const QString& choice : choices)
        group->layout()->addWidget(new QRadioButton(choice, group));
    // The group box makes its radio buttons exclusive among themselves, so the two groups
    // keep a choice each.
    static_cast<QRadioButton*>(group->layout()->itemAt(0)->widget())->setChecked(true);
}

} // namespace

radio_dlg::radio_dlg(QWidget* parent, const int& icon, const QString& title, const QString& text,
                     const QString& title1, const QStringList& choices1, const QString& title2,
                     const QStringList& choices2)
    : QDialog(parent), ui_(std::make_unique<Ui::radio_dlg>())
{
    ui_->setupUi(this);
    connect(ui_->ok, &QPushButton::clicked, this, &radio_dlg::on_ok);
    connect(ui_->cancel, &QPushButton::clicked, this, &radio_dlg::on_cancel);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The fixed-size constraint makes the dialog take its content's size, shrinking when a group
    // is hidden.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    setWindowTitle(title);
    ui_->icon_label->setMargin(5);
    // QMessageBox numbers Information 1 to Question 4; 0 or any other value gets an empty pixmap
    // and no margin, so no gap is left beside the text.
    if (icon >= QMessageBox::Information && icon <= QMessageBox::Question) {
        ui_->icon_label->setPixmap(QMessageBox::standardIcon(static_cast<QMessageBox::Icon>(icon)));
    } else {
        ui_->icon_label->setPixmap(QPixmap());
        ui_->icon_label->setMargin(0);
    }
    ui_->text_label->setText(text);

    fill_group(ui_->radio_group, title1, choices1);
    fill_group(ui_->radio_group_2, title2, choices2);
    install_wheel_filters(this);
}

radio_dlg::~radio_dlg() = default;

QGroupBox* radio_dlg::radio_group() const
{
    return ui_->radio_group;
}

QGroupBox* radio_dlg::radio_group_2() const
{
    return ui_->radio_group_2;
}

int radio_dlg::checked_index(const QGroupBox* group) const
{
    if (group != ui_->radio_group && group != ui_->radio_group_2)
        return -1;
    const QLayout* items = group->layout();
    for (int i = 0; i < items->count(); ++i) {
        const auto* button = qobject_cast<const QRadioButton*>(items->itemAt(i)->widget());
        if (button != nullptr && button->isChecked())
            return i;
    }
    return -1;
}

void radio_dlg::on_ok()
{
    accept();
}

void radio_dlg::on_cancel()
{
    reject();
}
