#include "gui/shell/application.h"
#include "gui/shell/main_window.h"

int main(int argc, char* argv[])
{
    application app(argc, argv);
    main_window window(QCoreApplication::arguments());
    window.show();
    return app.exec();
}
