/*
 * Reads program text for the code editors, none of it needing an editor: it builds and attaches
 * completers, lists completion words from the block catalogue or from names and identifiers, and
 * takes from a statement the tail after its last '=', the block called before its last '(' and the
 * name it writes. The helpers share no state, and each works only on the text it is given.
 */
#include "gui/framework/program_text_helpers.h"

#include "gui/framework/gui_helpers.h"
#include "zelta7/formulas/formula_block_types.h"
#include "zelta7/program/program_records.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QStringListModel>

#include <algorithm>
#include <cctype>

namespace {

// Only space and tab count as blanks, so a line feed or any other white space stays in the text.
bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Takes s by value and erases every blank from that copy: "a b\tc" gives "abc".
std::string without_blanks(std::string s)
{
    s.erase(std::remove_if(s.begin(), s.end(), is_blank), s.end());
    return s;
}

} // namespace

QCompleter* make_code_completer(QWidget* editor, QAbstractItemView* popup)
{
    auto* c = new QCompleter(editor);
    // The word list model is a child of the completer and goes with it; it starts empty, and the
    // editor fills it.
    c->setModel(new QStringListModel(c));
    c->setCaseSensitivity(Qt::CaseInsensitive);
    c->setFilterMode(Qt::MatchStartsWith);
    c->setWrapAround(false);
    c->setPopup(popup);
    c->setCompletionColumn(0);
    c->setMaxVisibleItems(20);
    return c;
}

void attach_code_completer(QCompleter* c, QWidget* editor)
{
    c->setWidget(editor);
    c->setCompletionMode(QCompleter::PopupCompletion);
    c->setCaseSensitivity(Qt::CaseInsensitive);
}

QStringList completion_words(bool formula_only)
{
    QStringList out;
    for (const block_info& row : block_type_definition::valid_values())
        if (!formula_only || is_formula_block(row.value))
            out << to_qstring(row.key);
    return out;
}

QStringList to_qstring_list(const std::vector<prog_id>* prog_ids, const std::vector<name_hash_record>* name_list)
{
    QStringList out;
    if (name_list)
        for (const name_hash_record& r : *name_list)
            out << to_qstring(r.name);
    if (prog_ids)
        for (const prog_id& r : *prog_ids)
            out << to_qstring(r.id);
    return out;
}

int count_semicolons(const std::string& s)
{
    return static_cast<int>(std::count(s.begin(), s.end(), ';'));
}

std::string tail_after_equals(const std::string& s)
{
    // rfind finds the last '=', so "a = b = max(1" keeps "=max(1"; the '=' stays because substr
    // starts at it.
    const std::size_t equals = s.rfind('=');
    return without_blanks(equals == std::string::npos ? s : s.substr(equals));
}

block_type block_type_of_call(const std::string& s)
{
    // Only the right-most '(' counts, which is the last call opened: "x = and(a; max(" reads max.
    const std::size_t bracket = s.rfind('(');
    if (bracket == std::string::npos)
        return block_type(OP_NONE);
    // head is the text before the bracket; cutting it after its last '=' drops the written name,
    // so "y = max (" leaves " max ", and "max" once the blanks go.
    std::string head = s.substr(0, bracket);
    const std::size_t equals = head.rfind('=');
    if (equals != std::string::npos)
        head = head.substr(equals + 1);
    const block_info* row = block_type::try_find_key(without_blanks(head));
    return block_type(row != nullptr ? row->value : OP_NONE);
}

QString statement_name(const QString& line)
{
    const int equals = line.indexOf(QLatin1Char('='));
    // A line without '=' is taken whole, trimmed.
    const QString name = (equals < 0 ? line : line.left(equals)).trimmed();
    // Only a leading "public" declares: a name that merely contains the word keeps it.
    static const QString word = QStringLiteral("public");
    // The word must be followed by white space and something more: "publicity" and a bare "public"
    // come back unchanged, and "public  x" gives "x".
    if (name.startsWith(word, Qt::CaseInsensitive) && name.size() > word.size() && name.at(word.size()).isSpace())
        return name.mid(word.size()).trimmed();
    return name;
}

bool is_completion_key(int key)
{
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return true;
    switch (key) {
    case Qt::Key_Underscore:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Equal:
    case Qt::Key_Space:
    case Qt::Key_ParenLeft:
    case Qt::Key_ParenRight:
    case Qt::Key_Semicolon:
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return true;
    default:
        return false;
    }
}

bool is_variadic_block(std::uint32_t op)
{
    switch (op) {
    case OP_AND:
    case OP_OR:
    case OP_DSC_PACK:
    case OP_ADD:
    case OP_SUB:
    case OP_MIN:
    case OP_MAX:
    case OP_BREAK:
    case OP_PRIO_SEL:
    case OP_MEAN_SEL:
    case OP_MEDIAN_SEL:
    case OP_CLR_ACK:
    case OP_GET_FIRST:
        return true;
    default:
        return false;
    }
}
