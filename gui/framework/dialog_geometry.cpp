#include "gui/framework/dialog_geometry.h"

#include <QRect>
#include <QSettings>
#include <QString>
#include <QtGlobal>

namespace {

const char* const geometry_keys[] = { "x", "y", "w", "h" };

// The settings file is the user's to edit: far-off numbers are held to a range no screen
// reaches, so that the edge arithmetic below cannot overflow.
constexpr qint64 geometry_coordinate_limit = 1000000;

qint64 read_geometry_key(const QSettings& settings, const char* key)
{
    return qBound(-geometry_coordinate_limit, settings.value(QLatin1String(key), 0).toLongLong(), geometry_coordinate_limit);
}

// Within twice the limit, so always an int.
int geometry_coordinate(qint64 v)
{
    return static_cast<int>(v);
}

} // namespace

void save_geometry(QSettings& settings, const QRect& rect)
{
    settings.setValue(QStringLiteral("x"), rect.left());
    settings.setValue(QStringLiteral("y"), rect.top());
    settings.setValue(QStringLiteral("w"), rect.right() - rect.left() + 1);
    settings.setValue(QStringLiteral("h"), rect.bottom() - rect.top() + 1);
}

QRect load_geometry(const QSettings& settings)
{
    QRect r;
    const qint64 x = read_geometry_key(settings, "x");
    const qint64 y = read_geometry_key(settings, "y");
    r.setLeft(geometry_coordinate(x));
    r.setTop(geometry_coordinate(y));
    r.setRight(geometry_coordinate(read_geometry_key(settings, "w") + x - 1));
    r.setBottom(geometry_coordinate(read_geometry_key(settings, "h") + y - 1));
    if (r.left() <= 50)
        r.setLeft(50);
    if (r.top() <= 50)
        r.setTop(50);
    if (r.right() - r.left() + 1 <= 100)
        r.setRight(r.left() + 99);
    if (r.bottom() - r.top() + 1 <= 100)
        r.setBottom(r.top() + 99);
    return r;
}

bool has_geometry(const QSettings& settings)
{
    for (const char* key : geometry_keys)
        if (!settings.contains(QLatin1String(key)))
            return false;
    return true;
}
