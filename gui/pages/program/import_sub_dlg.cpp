/*
 * Lets the user paste an export text or load it from a file; OK accepts the dialog and the caller
 * reads the text afterwards. on_text_changed keeps OK enabled only while the text is not empty; it
 * runs once at construction and again after each browse.
 */
#include "gui/pages/program/import_sub_dlg.h"

#include "ui_import_sub_dlg.h"

#include "gui/shell/main_window.h"
#include "gui/shell/prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>

import_sub_dlg::import_sub_dlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::import_sub_dlg>())
{
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    connect(ui_->close, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->ok, &QPushButton::clicked, this, &import_sub_dlg::on_ok);
    connect(ui_->browse, &QPushButton::clicked, this, &import_sub_dlg::on_browse);
    connect(ui_->txt, &QPlainTextEdit::textChanged, this, &import_sub_dlg::on_text_changed);
    install_wheel_filters(this);
    // OK starts disabled on the empty text, as the textChanged connection fires only on later
    // changes.
    on_text_changed();
}

import_sub_dlg::~import_sub_dlg() = default;

QString import_sub_dlg::text() const
{
    return ui_->txt->toPlainText();
}

void import_sub_dlg::on_ok()
{
    accept();
}

void import_sub_dlg::on_text_changed()
{
    ui_->ok->setEnabled(!ui_->txt->toPlainText().isEmpty());
}

void import_sub_dlg::on_browse()
{
    // The file dialog opens in the EXAMPLES folder beside the executable and offers only .help
    // files.
    const QString start = QDir(QCoreApplication::applicationDirPath()).absolutePath() + QDir::separator()
        + QStringLiteral("EXAMPLES");
    const QString name = prompt::current().open_file_name(this, tr("Open file"), QDir::toNativeSeparators(start),
        tr("Configuration files (*%1)").arg(QStringLiteral(".help")));
    if (!name.isEmpty()) {
        const QString shown = QDir::toNativeSeparators(name);
        // Built once here, as both size checks report the same message.
        const QString too_large = tr("%1 is larger than %2 bytes and is no exported subprogram").arg(shown).arg(max_file_bytes);
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            show_error(this, tr("Open file"), tr("Cannot read %1: %2").arg(shown, file.errorString()));
        } else if (file.size() > max_file_bytes) {
            show_error(this, tr("Open file"), too_large);
        } else {
            // A file that grew since its size was taken is read no further than the bound.
            const QByteArray bytes = file.read(max_file_bytes + 1);
            // Reading max_file_bytes + 1 tells a grown file apart from one exactly at the limit:
            // 16 MiB read means it fits, and one byte more is refused.
            if (bytes.size() > max_file_bytes)
                show_error(this, tr("Open file"), too_large);
            else
                ui_->txt->setPlainText(QString::fromUtf8(bytes));
        }
    }
    on_text_changed();
}
