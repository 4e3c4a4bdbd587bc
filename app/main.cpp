#include "gui/pages/editor_pages.h"
#include "gui/shell/application.h"
#include "gui/shell/crash_report.h"
#include "gui/shell/main_window.h"
#include "gui/shell/start_up.h"

#include <memory>

// The pictures live in the static GUI library, whose resource initialiser nothing else names,
// so the linker would leave them out; it must be named from the global scope.
static void init_resources()
{
    Q_INIT_RESOURCE(zcfg7);
}

int main(int argc, char* argv[])
{
    // A crash of this program starts it again in report mode, for the report's dialogs.
    if (const auto code = crashrpt::report_mode_main(argc, argv))
        return *code;
    crashrpt::install();
    application app(argc, argv);
    init_resources();
    register_editor_pages();
    return run_main_window([] { return std::make_unique<main_window>(QCoreApplication::arguments()); },
        [](main_window&) { return QApplication::exec(); });
}
