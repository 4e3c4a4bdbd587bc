/*
 * Runs the identifier dialog: the field starts with the current identifier, and Ok accepts only
 * after the typed text, upper-cased, matches neither a public name nor the identifier of another
 * object with a valid record.
 */
#include "gui/framework/change_id_dlg.h"

#include "ui_change_id_dlg.h"

#include "common/string_case.h"
#include "gui/framework/gui_helpers.h"
#include "gui/shell/main_window.h"
#include "gui/shell/prompt.h"
#include "zelta7/program/program.h"

#include <QLineEdit>
#include <QPushButton>

change_id_dlg::change_id_dlg(QWidget* parent, const program* prog, const std::string& current, const cnumber& own)
    : QDialog(parent), ui_(std::make_unique<Ui::change_id_dlg>()), prog_(prog), current_(current), own_(own)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    ui_->setupUi(this);
    connect(ui_->close, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->ok, &QPushButton::clicked, this, &change_id_dlg::on_ok);
    ui_->ok->setDefault(true);
    ui_->ok->setAutoDefault(true);
    ui_->close->setDefault(false);
    ui_->close->setAutoDefault(false);
    ui_->id->setMaxLength(20);
    ui_->id->setText(to_qstring(current_));
    install_wheel_filters(this);
}

change_id_dlg::~change_id_dlg() = default;

std::string change_id_dlg::id_text() const
{
    return to_std_string(ui_->id->text());
}

void change_id_dlg::on_ok()
{
    const std::string text = id_text();
    // Unchanged text is accepted without a search, and so is any text when there is no program.
    if (text == current_ || !prog_) {
        accept();
        return;
    }
    const std::string wanted = to_upper(text);
    const QString title = tr("Id dublication");
    // Public names are searched first, so a text that clashes with both reports the public name.
    // After an error the dialog stays open for another try.
    for (const name_hash_record& name : prog_->names)
        if (to_upper(name.name) == wanted) {
            show_error(this, title, tr("Id is already defined in pubs"));
            return;
        }
    for (const prog_id& record : prog_->ids) {
        // Skipped: the edited object's own record, records without a valid reference, and records
        // that prog_id_valid rejects.
        if (record.ref == own_ || !record.ref.is_valid() || !prog_->prog_id_valid(record))
            continue;
        if (to_upper(record.id) == wanted) {
            show_error(this, title, tr("Id is already defined for %1").arg(to_qstring(record.ref.to_text())));
            return;
        }
    }
    accept();
}
