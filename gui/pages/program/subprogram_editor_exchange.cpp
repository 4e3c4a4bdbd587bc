// The subprogram page's export and import: a subprogram written to a file of its own, and
// replaced by the content of such a file.
#include "gui/pages/program/subprogram_editor.h"

#include "common/s11n_xml.h"
#include "gui/framework/user_input.h"
#include "gui/pages/program/import_sub_dlg.h"
#include "gui/shell/prompt.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/program/subprogram_exchange.h"

#include <QDir>
#include <QFile>

void subprogram_editor::on_export_clicked()
{
    ::subprogram* s = subprogram();
    if (!s || s->is_generated())
        return;
    store(*s);
    const ::program* prog = bound_program();
    const ::program none;
    const s11n::storage tree = export_subprogram(prog ? *prog : none, *s);
    const QString name = prompt::current().save_file_name(this, tr("Export program"), QStringLiteral("program"),
        tr("Configuration files (*%1)").arg(QStringLiteral(".help")));
    if (name.isEmpty())
        return;
    s11n::xml::write_file(QFile::encodeName(QDir::toNativeSeparators(name)).toStdString(), tree);
}

void subprogram_editor::on_import_clicked()
{
    ::subprogram* s = subprogram();
    ::program* prog = bound_program();
    if (!s || !prog || s->is_generated())
        return;
    import_sub_dlg dialog(this);
    if (run_dialog(dialog) != QDialog::Accepted || dialog.text().isEmpty())
        return;
    if (!import_subprogram(*prog, *s, dialog.text().toStdString()))
        return;
    // The snapshots hold the subprogram as it was before the file replaced it.
    clear_histories();
    load(*s);
    announce_program(s);
}
