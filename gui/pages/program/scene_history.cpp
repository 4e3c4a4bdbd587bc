#include "gui/pages/program/scene_history.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

void scene_history::push(scene_snapshot snapshot)
{
    if (offset != 0) {
        if (static_cast<int>(entries.size()) >= capacity) {
            // In a full ring the entries after the current one are the undone steps and, past
            // the newest entry, the oldest ones: the ring is laid out oldest first, so that the
            // cut drops the undone steps alone and keeps the older history.
            const int newest = (position - offset) % capacity;
            const int oldest = (newest + 1) % capacity;
            std::rotate(entries.begin(), entries.begin() + oldest, entries.end());
            position = (position - oldest + capacity) % capacity;
        }
        entries.erase(entries.begin() + position + 1, entries.end());
    }
    ++position;
    offset = 0;
    if (position < capacity && static_cast<int>(entries.size()) < capacity) {
        entries.push_back(std::move(snapshot));
        return;
    }
    if (position == capacity)
        position = 0;
    entries[static_cast<std::size_t>(position)] = std::move(snapshot);
}

bool scene_history::undo_step()
{
    const int n = used();
    if (n == 0 || std::abs(offset - 1) >= n)
        return false;
    position = position == 0 ? n - 1 : position - 1;
    --offset;
    return true;
}

bool scene_history::redo_step()
{
    const int n = used();
    if (n == 0 || offset + 1 >= 1)
        return false;
    position = position >= n - 1 ? 0 : position + 1;
    ++offset;
    return true;
}

void scene_history::clear()
{
    entries.clear();
    position = -1;
    offset = 0;
}
