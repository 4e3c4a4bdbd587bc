#include "gui/pages/schemes/panel_font.h"

#include <QFontDatabase>
#include <QStringList>

// The font files live in a resource of the static GUI library; naming its initialiser here
// links them in wherever the painters are.
static void init_panel_font_resources()
{
    Q_INIT_RESOURCE(panel_font);
}

namespace msch_paint {

namespace {

QString load_panel_font()
{
    init_panel_font_resources();
    QString family;
    for (const char* file : { ":/fonts/LiberationMono-Regular.ttf", ":/fonts/LiberationMono-Bold.ttf" }) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            qWarning("The panel font %s could not be loaded", file);
            continue;
        }
        family = families.front();
    }
    // Without it the texts still show, in whatever the desktop offers for the panel's own font.
    return family.isEmpty() ? QStringLiteral("Courier New") : family;
}

} // namespace

QString panel_font_family()
{
    static const QString family = load_panel_font();
    return family;
}

QFont panel_font(int pixel_size, bool bold)
{
    QFont font(panel_font_family());
    if (pixel_size > 0)
        font.setPixelSize(pixel_size);
    font.setBold(bold);
    return font;
}

} // namespace msch_paint
