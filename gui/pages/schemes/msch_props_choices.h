// Which entries the scheme sheet's enumerations offer for an element: by the panel's device type
// and software version, the element's kind and its channel. The rows keep their raw values, so
// an entry always stands for the value it shows.
#pragma once

#include "zelta7/cnumber.h"
#include "zelta7/schemes/msch_enums.h"

#include <QStringList>

#include <cstdint>

// The icon of an entry is this resource with the row's key for %1.
constexpr char msch_enum_icon_path[] = ":/images/msch_%1.png";

// The element kinds a panel of the device type can hold, in kind order from "Value".
msch_row_range msch_type_choices(std::uint32_t device_type);
// The pictures of an icon: pump and valve before version 73; from then on by the channel's
// group: pump, valve and fan for discrete outputs, valve for registers, else sensor.
msch_row_range msch_icon_choices(int version, const cnumber& channel);
// The element's own status: a banner's formula states from version 71 on, else the whole table.
msch_row_range msch_status_choices(std::uint32_t kind, int version);
// The status of a banner's priority: its formula states on every version.
msch_row_range msch_priority_status_choices(std::uint32_t kind);
// The list types a column bar or value tile can show ("none", "number"); the others all of them.
msch_row_range msch_list_type_captions(std::uint32_t kind);
// The captions of a column bar's legend position: where the legend goes depends on which way
// the bar grows.
QStringList msch_legend_pos_captions(std::uint32_t direction);
