// Program identifiers of channels and other objects that the program text can name. They live
// in the program's identifier table, not in the objects; the pages show them, check them and
// change them through the "Editing id" dialog.
//
// An identifier is checked before it is written: a refused text leaves the table, the object
// and the subprograms as they were.
#pragma once

#include "zelta7/cnumber.h"

#include <QString>

#include <string>

class QLineEdit;
class QWidget;
class program;

// Returns when text may be ref's identifier, throws the program's exception with the message
// for the user otherwise: "Match service ids" (a reserved prefix), "Latin letter must be first
// letter", "Invalid id name. Name must be latin." (syntax, judged for the processor's version
// letter), "Id dublicated" (another object's valid record holds the text, letter case
// ignored). The empty text passes.
void check_ids(const program& prog, const std::string& text, char letter, const cnumber& ref);

// Writes the identifier text of a page (leading blanks dropped) for ref when it differs from
// the table's, after check_ids; an unchanged text is neither checked nor written. True when
// the table changed.
bool store_id(program& prog, const cnumber& ref, const QString& text, char letter);

// Lets the user rename ref's identifier in the "Editing id" dialog. A confirmed identifier
// (leading blanks dropped) that differs from the current one in more than letter case is
// checked, the subprograms mentioning the old one lose their blocks, and id_edit shows the new
// one as the table holds it. True when the identifier changed; the caller announces it.
bool edit_id(QWidget* parent, program& prog, const cnumber& ref, QLineEdit* id_edit, char letter);

// Clears the valid flag and the blocks of every subprogram whose text holds old_id anywhere,
// letter case ignored (a longer word or a comment counts too). Nothing for an empty old_id.
void invalidate_subprograms_using_id(program& prog, const std::string& old_id);
