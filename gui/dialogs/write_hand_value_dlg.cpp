#include "gui/dialogs/write_hand_value_dlg.h"

#include "ui_write_hand_value_dlg.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/number_validators.h"
#include "gui/shell/main_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <cmath>

std::vector<tagged_enum_row> do_value_definition::build()
{
    return {tagged_enum_row {on, "on", tr_utf8("watch_editor", "on")},
            tagged_enum_row {off, "off", tr_utf8("watch_editor", "off")}};
}

write_hand_value_dlg::write_hand_value_dlg(QWidget* parent, const cnumber& channel, const QString& value,
                                           const QString& name)
    : QDialog(parent), channel_(channel), ui_(std::make_unique<Ui::write_hand_value_dlg>())
{
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The form's size, unless the fonts of this desktop need more room than it gives.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    setSizeGripEnabled(false);
    connect(ui_->close, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->write, &QPushButton::clicked, this, &write_hand_value_dlg::on_write);

    ui_->value->setValidator(new rx_validator(ui_->value, decimal_regexp(3, 5), 5, -99999.0f, 99999.0f));
    ui_->value_lb->setText(name);

    const bool analog = channel_.is_ao();
    const bool discrete = channel_.is_do();
    if (analog) {
        bool number = false;
        // "nan" and "inf" convert too, but they are no value to force on an output: a NaN
        // would pass the window's clamp to the channel's limits untouched.
        const float v = value.toFloat(&number);
        number = number && std::isfinite(v);
        // The watch table writes numbers with a point whatever the locale; value() reads the
        // field in the user's locale, so the point becomes that locale's decimal point. Left
        // as it was, a comma locale would read the untouched text as 0 and force the output
        // to 0 on "Write".
        QString shown = value;
        shown.replace(QLatin1Char('.'), QLocale().decimalPoint());
        ui_->value->setText(number ? shown : QStringLiteral("0"));
    }
    if (discrete) {
        for (const tagged_enum_row& row : do_value::definitions())
            ui_->do_value->addItem(to_qstring(row.caption), QVariant::fromValue(row.value));
        const bool on = value == to_qstring(do_value::caption(do_value_definition::on));
        const std::uint32_t chosen = on ? do_value_definition::on : do_value_definition::off;
        ui_->do_value->setCurrentIndex(ui_->do_value->findData(QVariant::fromValue(chosen)));
    }
    ui_->value->setVisible(analog);
    ui_->do_value->setVisible(discrete);
    install_wheel_filters(this);
}

write_hand_value_dlg::~write_hand_value_dlg() = default;

float write_hand_value_dlg::value() const
{
    if (channel_.is_ao())
        return static_cast<float>(edit_number(ui_->value));
    if (channel_.is_do())
        return ui_->do_value->currentData().toUInt() == do_value_definition::on ? 1.0f : 0.0f;
    return 0.0f;
}

void write_hand_value_dlg::on_write()
{
    accept();
}
