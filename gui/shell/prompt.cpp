#include "gui/shell/prompt.h"

#include <QColorDialog>
#include <QFileDialog>

namespace {

prompt* installed = nullptr;

} // namespace

prompt::~prompt() = default;

QString prompt::library_image(QWidget*, const QString&, panel*)
{
    return QString();
}

prompt& prompt::current()
{
    static dialog_prompt dialogs;
    return installed ? *installed : dialogs;
}

void prompt::install(prompt* p)
{
    installed = p;
}

QString dialog_prompt::open_file_name(QWidget* parent, const QString& caption, const QString& dir,
    const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QColor dialog_prompt::colour(QWidget* parent, const QColor& initial, const QString& title)
{
    return QColorDialog::getColor(initial, parent, title);
}
