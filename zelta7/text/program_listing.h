// The listing of every block the processor's program will hold: the generated blocks, then each
// subprogram's own blocks with the global numbers they get in the program image. A report for
// people: nothing of it is saved or read again, and the configuration stays as it is.
#pragma once

#include <string>

class zelta7;

// The generated blocks, then (when the configuration validates without errors) the
// subprograms' blocks with their references rewritten to global block numbers, indented by
// the open IF_GOTO jumps, and the count of service blocks; otherwise a validator note instead
// of the own blocks. The last line has no line end.
std::string program_listing(zelta7& root);
