// The start of every widget test program: an application object, the program's resources,
// per-test settings and runtime folders, and model-tester complaints turned into failures.
#pragma once

namespace test {

// Runs the program's tests; a folder's main.cpp returns its result.
int run_gui_tests(int argc, char** argv);

// Settings and the runtime folder below the process's own temporary folder, and the offscreen
// platform unless another is set: before the application object is made.
void isolate_gui_folders();

} // namespace test
