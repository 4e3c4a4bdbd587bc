#include "gui/pages/program/scene_order.h"

#include <QVariant>

namespace {

// A key of the items' own data that nothing else of the program uses.
constexpr int order_key = 0x5CE0;
std::uint64_t last_order = 0;

} // namespace

void stamp_scene_order(QGraphicsItem& item)
{
    item.setData(order_key, QVariant::fromValue<quint64>(++last_order));
}

std::uint64_t scene_order(const QGraphicsItem& item)
{
    return item.data(order_key).toULongLong();
}
