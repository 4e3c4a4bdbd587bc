// Small readings of program text that the code editors share: the words completion offers,
// where a statement's call begins, which argument is being typed, the name a statement
// writes. The subprogram code editor, the formula code editor and the block tool tips use
// them; none needs an editor.
#pragma once

#include "zelta7/program/block_type.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

class QAbstractItemView;
class QCompleter;
class QWidget;
struct name_hash_record;
struct prog_id;

// The completer of a code editor, child of editor: an empty word list until the editor fills
// it, matched from the start ignoring case, no wrap-around, popup as its list of at most 20
// rows. The editor attaches it (attach_code_completer).
QCompleter* make_code_completer(QWidget* editor, QAbstractItemView* popup);
// Makes c complete on editor in a popup, ignoring case; connecting its choice is the editor's.
void attach_code_completer(QCompleter* c, QWidget* editor);

// The keys of the catalogue the editors offer (without RETURN, NONE and END), in catalogue
// order; with formula_only those usable in output formulas only.
QStringList completion_words(bool formula_only);

// The public names of name_list, then the identifier texts of prog_ids, each in list order;
// a missing list adds nothing.
QStringList to_qstring_list(const std::vector<prog_id>* prog_ids, const std::vector<name_hash_record>* name_list);

int count_semicolons(const std::string& s);

// The part of s from its last '=' (included) to its end, blanks removed; all of s without
// blanks when it holds no '='. "x = timer(1; 2" gives "=timer(1;2".
std::string tail_after_equals(const std::string& s);

// The algorithm whose key is written before the right-most '(' of s (after the last '=' in
// front of it, blanks removed), compared ignoring case with every catalogue row; NONE when
// no row matches or s holds no '('.
block_type block_type_of_call(const std::string& s);

// The name a statement line writes: the text left of its first '=', trimmed, without a
// leading "public"; the whole line trimmed when it holds no '='.
QString statement_name(const QString& line);

// The keys after which the code editor looks again at what is being typed.
bool is_completion_key(int key);

// The algorithms whose argument list repeats one kind of argument.
bool is_variadic_block(std::uint32_t op);
