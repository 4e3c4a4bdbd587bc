// The question asked before blocks that other subprograms use are removed: a public block's
// value is read by name wherever the program calls for it, and those places would lose it.
#pragma once

#include <QMessageBox>
#include <QString>

#include <string>
#include <vector>

// One line "\n - " + name for each name, in order.
std::string list_lines(const std::vector<std::string>& names);

// Asks whether to go on (icon Critical, title "Used globals", the names of the using
// subprograms listed one a line, then the question; buttons Yes and No) through the prompt.
// Yes when the user chose Yes; No for No and for a box closed without an answer.
QMessageBox::StandardButton confirm_used_block_removal(const std::vector<std::string>& subprograms,
                                                       const QString& question);
