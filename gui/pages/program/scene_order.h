// The order in which items came onto a program scene. The scenes keep no item index, but Qt's
// plain item list sorts itself by address at the first removal, so the order of adding, on
// which the records and the loaders rely, is kept apart: each block and arrow takes the next
// number when it joins a scene.
#pragma once

#include <QGraphicsItem>

#include <cstdint>

// Numbers the item as the latest to join a scene.
void stamp_scene_order(QGraphicsItem& item);
// The item's number; 0 for an item never numbered.
std::uint64_t scene_order(const QGraphicsItem& item);
