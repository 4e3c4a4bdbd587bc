/*
 * Builds the confirmation shown before blocks that other subprograms use are removed. list_lines
 * makes the list of names, and confirm_used_block_removal asks its question through the shared
 * prompt.
 */
#include "gui/pages/program/block_removal.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/shell/prompt.h"

std::string list_lines(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += "\n - " + name;
    return text;
}

QMessageBox::StandardButton confirm_used_block_removal(const std::vector<std::string>& subprograms,
                                                       const QString& question)
{
    prompt_box box;
    box.icon = QMessageBox::Critical;
    box.title = to_qstring(tr_utf8("program_block", "Used globals"));
    box.text = to_qstring(tr_utf8("program_block", "This blocks used in subs: %1"))
                   .arg(to_qstring(list_lines(subprograms)) + QLatin1Char('\n') + question);
    box.buttons << to_qstring(tr_utf8("program_block", "Yes")) << to_qstring(tr_utf8("program_block", "No"));
    // Escape picks button 1, No.
    box.escape_button = 1;
    box.flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;
    // Any result other than button 0 (Yes) counts as No, including a box closed without an answer.
    return prompt::current().message(nullptr, box) == 0 ? QMessageBox::Yes : QMessageBox::No;
}
