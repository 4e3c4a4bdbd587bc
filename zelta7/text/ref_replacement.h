// Swapping one name for another throughout a program text, wherever the name stands as a
// block argument, inside an inline formula's brackets or as an operand between operators: the
// program page's switch between standard references and user identifiers.
#pragma once

#include <QString>

#include <string>
#include <vector>

class program;

// The rule patterns in pairs, plain then inverted: %1 the name, %2 and %3 operators, each
// operator written behind a backslash. Applied in the order below, every pattern over every
// operator (and operator pair) it takes.
const std::vector<std::string>& ref_rule_templates();
// The operators a name may stand between, in the order the rules try them.
std::vector<std::string> operator_list();

// The text with every whole occurrence of from (ignoring case; a "~" before it kept) in those
// places replaced by to, the spacing around it kept. The name matches literally and only
// whole: no letter, digit or "_" before it, none of these nor "." after it; "^" and "$" of
// the rules match at every line. to is written as it is.
QString replace_ref_in_text(const QString& text, const QString& from, const QString& to);

// The replaced text when the replacement can be undone and redone to the same text;
// otherwise the text unchanged.
QString replace_refs(const QString& text, const QString& from, const QString& to);

// The text with every channel, table and regulator reference that has a program identifier in
// p written as that identifier (each swap kept only when it can be undone).
QString identifier_text(const program& p, const QString& text);
// The text with every program identifier of p written as its reference's standard name.
QString standard_names_text(const program& p, const QString& text);
