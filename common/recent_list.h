// The last few items of a long run, most recent first. Long runs of alike things (the records
// of a block history, the elements a writer repeats) mostly repeat one of their last few
// items: a match is looked for among these, and moved to the front when found.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

template <class T, std::size_t N>
class recent_list {
public:
    // The most recent item that matches, moved to the front; null when none does.
    template <class Match>
    T* find(Match matches)
    {
        const auto it = std::find_if(items_.begin(), items_.end(), matches);
        if (it == items_.end())
            return nullptr;
        std::rotate(items_.begin(), it, std::next(it));
        return &items_.front();
    }

    // Puts the item at the front; the oldest goes when N are kept already.
    T& add(T item)
    {
        if (items_.size() == N)
            items_.pop_back();
        return *items_.insert(items_.begin(), std::move(item));
    }

private:
    std::vector<T> items_;
};
