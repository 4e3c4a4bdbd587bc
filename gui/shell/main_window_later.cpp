// Slots of operations that later parts of the shell build: navigation, search, copy and
// paste, validation, device operations, the debugger, reports, exports and help. Each keeps
// the idle rule of every slot and does nothing else until its operation exists.
#include "gui/shell/main_window.h"

#include "zelta7/cnumber.h"
