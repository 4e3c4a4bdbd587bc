// The element records of the scheme area of a panel image: the common header, the kind data,
// the tail of type-1601 panels, and the extra string area that holds the names of long value
// lists on the newest panels.
#pragma once

#include "zelta7/schemes/msch_screen.h"

#include <array>
#include <cstdint>

class panel;

// The extra string area: 1500 entries of 20 bytes, one per process, reset before every scheme
// write and read.
constexpr std::uint32_t extra_string_entries = 1500;
constexpr std::uint32_t extra_string_area_size = 30000;
std::array<std::uint8_t, extra_string_area_size>& extra_string_area();
extern std::uint32_t extra_string_counter;
void reset_extra_string_area();

// 204 bytes in generations A and B, 32 in C, 196 in D.
std::uint32_t element_record_size(msch_generation g);

// The record of e into a zero-filled slot of the generation's size, for panel pn (its type,
// version and image library). A value missing from its table throws; so does a value list of
// more than 40 entries or an extra string area that would overflow, before the slot is touched.
void encode_element_record(msch_generation g, const msch_element& e, std::uint8_t* slot, const panel& pn);
// Fills e (of the slot's kind, already in its scheme) from the slot. A value list that would
// reach past the extra string area is a read error.
void decode_element_record(msch_generation g, msch_element& e, const std::uint8_t* slot, const panel& pn);

// The kind-specific fields of generations A, B and D.
void encode_kind_data(const msch_element& e, std::uint8_t* record, std::uint32_t modif, int version);
void decode_kind_data(msch_element& e, const std::uint8_t* record, std::uint32_t modif);

// The tail of generations A and B.
void encode_element_tail_1601(const msch_element& e, std::uint8_t* record, const panel& pn);
void decode_element_tail_1601(msch_element& e, const std::uint8_t* record, const panel& pn);

// Entries of the extra string area e takes: count - 8 for a names list of more than eight on
// generation A, else 0.
std::uint32_t extra_string_need(const msch_element& e, msch_generation g);
