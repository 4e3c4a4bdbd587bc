// The window's lists whose entries name configuration objects (the messages of a validation
// or a verification, the hits of a search), kept in step with the edits made after they were
// filled: an entry names its object at its new place when a list shifted it, and goes when
// its object goes. The entries keep their plain pointers, which the window reads only after
// bringing them up to date.
#pragma once

#include "zelta7/unit.h"

#include <cstddef>
#include <utility>
#include <vector>

class kept_objects {
public:
    // What a refresh did: nothing, only named objects at their new places, or also removed
    // entries (the later ones then stand at other positions).
    enum class change { none, moved, removed };

    // Takes a handle on each entry's object. Called right after the entries were filled,
    // while every object they name exists.
    template <class Entries>
    void keep(const Entries& entries)
    {
        refs_.clear();
        for (const auto& e : entries)
            refs_.emplace_back(e.object);
    }

    // Removes the entries whose object is gone and names the others' objects where they are
    // now. Entries that changed without being kept are not vouched for: they name nothing from
    // now on.
    template <class Entries>
    change refresh(Entries& entries)
    {
        if (refs_.size() != entries.size()) {
            for (auto& e : entries)
                e.object = nullptr;
            keep(entries);
            return entries.empty() ? change::none : change::moved;
        }
        bool moved = false;
        std::size_t out = 0;
        for (std::size_t i = 0; i < refs_.size(); ++i) {
            unit* now = refs_[i].get();
            if (entries[i].object != nullptr && now == nullptr)
                continue;
            if (entries[i].object != now) {
                entries[i].object = now;
                moved = true;
            }
            if (out != i) {
                entries[out] = std::move(entries[i]);
                refs_[out] = std::move(refs_[i]);
            }
            ++out;
        }
        const bool removed = out != entries.size();
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(out), entries.end());
        refs_.resize(out);
        return removed ? change::removed : moved ? change::moved : change::none;
    }

    // The object of entry i as it is now; null when it is gone or was none.
    unit* object(std::size_t i) const { return i < refs_.size() ? refs_[i].get() : nullptr; }

private:
    std::vector<unit_ref> refs_;
};
