#include "gui/shell/application.h"
#include "gui/shell/crash_report.h"
#include "gui/shell/main_window.h"
#include "gui/shell/start_up.h"

#include <memory>

int main(int argc, char* argv[])
{
    crashrpt::install();
    application app(argc, argv);
    return run_main_window([] { return std::make_unique<main_window>(QCoreApplication::arguments()); },
        [](main_window&) { return QApplication::exec(); });
}
