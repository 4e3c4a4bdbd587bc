/*
 * Runs the scheme page GUI tests through the shared test runner and returns its exit status.
 */
#include "support/gui_test_app.h"

int main(int argc, char** argv)
{
    return test::run_gui_tests(argc, argv);
}
