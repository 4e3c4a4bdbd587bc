// A page writes back only what the user changed. It keeps what its widgets showed right after
// loading (the shown copy) and, when it stores, reads the widgets again (the edited copy); a
// field takes the edited value only where the two differ. Every other field keeps what the
// object holds, also a value the widgets cannot show exactly (more decimals than a box has, a
// text longer than its field, a number outside a box's range), so that visiting a page
// changes nothing.
#pragma once

#include "common/basic_real.h"

class edited_fields {
public:
    // target := edited when edited differs from shown.
    template <class V>
    void take(V& target, const V& shown, const V& edited)
    {
        if (same(shown, edited))
            return;
        target = edited;
        any_ = true;
    }

    // Some field took an edited value.
    bool any() const { return any_; }
    void mark() { any_ = true; }

private:
    template <class V>
    static bool same(const V& a, const V& b)
    {
        return a == b;
    }
    static bool same(float a, float b) { return a == b || (a != a && b != b); }
    template <int N>
    static bool same(const basic_real<float, N>& a, const basic_real<float, N>& b)
    {
        return same(a.value(), b.value());
    }

    bool any_ = false;
};
