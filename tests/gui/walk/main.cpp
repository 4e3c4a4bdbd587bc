// The walk runs under the program's own application object, so that an exception escaping an
// event handler becomes the error box the user would see, as in the real program, instead of
// ending the test.
#include "gui/shell/application.h"

#include "support/gui_test_app.h"

#include <gtest/gtest.h>

// The resources live in a static library; its initialiser must be named from the global scope.
static void init_resources()
{
    Q_INIT_RESOURCE(zcfg7);
}

int main(int argc, char** argv)
{
    test::isolate_gui_folders();
    application app(argc, argv);
    init_resources();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
