// Storage forms of the lists and small values that program objects keep: repeated children
// with a reading limit, colour words in hexadecimal, and exact texts of scene coordinates.
//
// Element types of the lists read their own keys through load(node); they are written with
// storage::put_items.
#pragma once

#include "common/s11n.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace s11n {

// Reads the children named key, in document order, into new default elements appended to
// the list, until limit elements have been read; further children of that name are ignored.
// The list is not cleared first. An element that fails to read leaves the ones before it.
template <class List>
void get_list(const storage& node, const std::string& key, List& list, std::size_t limit)
{
    std::size_t left = limit;
    storage::const_iterator it;
    if (left == 0 || !node.find(key, false, it))
        return;
    // The later children of the name follow the first; the node's other keys stay packed.
    for (; it != node.end(); ++it) {
        if (left == 0)
            break;
        if (it->name() != key)
            continue;
        typename List::value_type element {};
        element.load(*it);
        list.push_back(std::move(element));
        --left;
    }
}

// The number of children named key, counting no further than limit.
std::size_t count_children(const storage& node, const std::string& key, std::size_t limit);

// A 16-bit colour word as lower-case hexadecimal without leading zeros (f800, 1f, 0).
void put_color565(storage& node, const std::string& key, std::uint16_t colour);
// Reads the colour word under key when present: an unsigned base-16 number (leading blanks
// and a 0x prefix allowed, reading stops at the first other character) cut to 16 bits. A text
// without a leading digit raises std::invalid_argument "invalid stoul argument"; a number
// beyond 32 bits std::out_of_range "stoul argument out of range".
bool get_color565(const storage& node, const std::string& key, std::uint16_t& colour);

// A scene coordinate written with enough digits to read back the same float.
void put_exact(storage& node, const std::string& key, float value);

} // namespace s11n
