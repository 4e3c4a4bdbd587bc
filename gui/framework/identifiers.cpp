/*
 * Checks and stores the identifiers a program gives its references. check_ids refuses a malformed
 * identifier, or one held by another reference, by throwing a logged exception with a translated
 * message. store_id writes a field's text only when it differs from the stored identifier. edit_id
 * asks through a dialog, then invalidates subprograms whose text mentions the old identifier
 * before storing the new one.
 */
#include "gui/framework/identifiers.h"

#include "common/exception.h"
#include "common/string_case.h"
#include "common/translation.h"
#include "gui/framework/change_id_dlg.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/user_input.h"
#include "zelta7/program/program.h"

#include <QLineEdit>

#include <boost/format.hpp>

namespace {

// The log names each refusal by the place the page's identifier check has always had, so
// that records of a refusal read alike in every build.
[[noreturn]] void refuse(const char* message, int line)
{
    // Every refusal is logged under the same ai_editor and check_ids names with its own fixed
    // number.
    throw_logged(exception(tr_utf8("program", message)),
                 boost::format("%s > %s > line %d") % "ai_editor" % "check_ids" % line);
}

} // namespace

void check_ids(const program& prog, const std::string& text, char letter, const cnumber& ref)
{
    // refuse never returns, so no case falls through into the next one.
    switch (program::check_id_text(text, letter)) {
    case 0: break;
    case 1: refuse("Match service ids", 256);
    case 2: refuse("Latin letter must be first letter", 260);
    default: refuse("Invalid id name. Name must be latin.", 264);
    }
    // An empty identifier passes and is never checked for duplicates, so any number of references
    // may have none.
    if (text.empty())
        return;
    // The reference's own record does not count as a duplicate.
    for (const prog_id& record : prog.prog_ids_with_text(text))
        if (!(record.ref == ref))
            refuse("Id dublicated", 268);
}

bool store_id(program& prog, const cnumber& ref, const QString& text, char letter)
{
    // Only leading blanks are trimmed. The comparison is exact, so a change of letter case alone
    // is stored.
    const std::string id = to_std_string(left_trimmed(text));
    if (id == prog.get_prog_id(ref, false).id)
        return false;
    check_ids(prog, id, letter, ref);
    prog.set_prog_id(ref, id);
    return true;
}

bool edit_id(QWidget* parent, program& prog, const cnumber& ref, QLineEdit* id_edit, char letter)
{
    const std::string current = prog.get_prog_id(ref, false).id;
    change_id_dlg dialog(parent, &prog, current, ref);
    if (run_dialog(dialog) != QDialog::Accepted)
        return false;
    // Leading blanks are no part of an identifier; the field shows the identifier kept.
    const std::string id = to_std_string(left_trimmed(to_qstring(dialog.id_text())));
    // Unlike store_id, a change of letter case alone is ignored here.
    if (to_upper(id) == to_upper(current))
        return false;
    check_ids(prog, id, letter, ref);
    // Done before the new identifier is set, while the old one is still known, and only once the
    // check has passed.
    invalidate_subprograms_using_id(prog, current);
    if (id_edit)
        id_edit->setText(to_qstring(id));
    prog.set_prog_id(ref, id);
    return true;
}

void invalidate_subprograms_using_id(program& prog, const std::string& old_id)
{
    if (old_id.empty())
        return;
    const std::string wanted = to_upper(old_id);
    for (std::size_t i = 0; i < prog.size(); ++i) {
        subprogram& s = prog.at(i);
        // Substring match regardless of case: an old identifier "T1" also hits subprograms that
        // mention "T10".
        if (to_upper(s.get_text()).find(wanted) == std::string::npos)
            continue;
        s.valid = false;
        s.clear_blocks();
    }
}
