// The parts of the configuration-wide validation that editors use as well.
#pragma once

#include <string>

class cnumber;
class exception;
class program;

// Rebuilds the program's list of public names from its subprograms, in list order: the
// lines "public <name> = ..." of a text subprogram, the public records of a diagram.
void check_public_declarations(program& prog);

// True when a block argument of the program refers to exactly that channel. The DELAY and
// SET_LIM blocks of the generated subprogram do not count: the configuration makes them,
// not the program's logic.
bool channel_used_in_logic(const cnumber& ref, const program& prog);

// The name the subprogram editor looks for in the text that failed to compile: the
// offending line when the parser kept one; otherwise the offending statement up to its
// name (cut before the character that precedes its first "="); for an unknown argument
// its name; empty for any other failure.
std::string compile_error_symbol(const exception& e);
