/*
 * Collects a unit and every unit below it into one set; a null root gives an empty set.
 */
#include "gui/shell/kept_objects.h"

#include "zelta7/unit.h"

std::unordered_set<const unit*> kept_objects::units_below(const unit* root)
{
    std::unordered_set<const unit*> out;
    if (root == nullptr)
        return out;
    // Uses an explicit stack instead of recursion, so deep trees do not deepen the call stack.
    std::vector<const unit*> pending { root };
    while (!pending.empty()) {
        const unit* u = pending.back();
        pending.pop_back();
        out.insert(u);
        const std::size_t n = u->child_count();
        for (std::size_t i = 0; i < n; ++i)
            pending.push_back(&u->child(i));
    }
    return out;
}
