// Regulators, value tables and programmed tasks are named by their position in their list:
// stage parameters, panel screens, analog limits, regulators' task sources and program
// identifiers hold that position. Before a list page removes or moves an element it asks who
// uses it; after the change every holder is given the element's new position, or loses a
// reference whose element is gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class program;
class zelta7;

enum class process_list { regulators, tables, tasks };

// 160, 161 or 162: the group code of the list's references.
std::uint32_t process_list_code(process_list kind);

// Who refers to element i outside the program: one line per holder, each ending in a line
// feed, after the header "Control %d used in:", "Table %d used in:" or "Prog task %d used
// in:" (i + 1); empty when nobody does. A reference makes the removal impossible.
//   regulators: stage parameters; bar cells and scheme elements (faceplates included) of the
//     panels whose module is on the bus;
//   tables: the limits set by hand in a table cell of every analog channel, disabled
//     channels included;
//   tasks: the active task and the task sources of every regulator.
std::string reference_usage_report(const zelta7& root, process_list kind, std::size_t i);

// The subprograms whose blocks use element i (regulators and tables; empty for tasks): one
// line per subprogram, for its first such block, under the same header. A REF block asking
// for the whole kind counts as using every element.
std::string block_usage_report(const program& prog, process_list kind, std::size_t i);

// After the list changed: old_to_new maps each old position to the new one, -1 for the
// removed element. Every reference of the list's group code follows its element; one to the
// removed element, or to a position the old list did not have, becomes no reference. A
// limit's table number that cannot be placed stays as it is. The program identifiers of the
// list's group follow their element as well (the removed one's record stays with no reference), and
// every subprogram whose blocks name one of them by identifier, at its old or new position,
// loses its blocks and is generated again from its text.
void renumber_references(zelta7& root, process_list kind, const std::vector<int>& old_to_new);
