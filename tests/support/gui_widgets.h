// Widgets of a page under test: found by object name, and the states of a list page's tool
// bar read at a glance.
#pragma once

#include "gui/framework/units_toolbar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QWidget>

#include <string>

namespace test {

// A widget by object name (a test failure when there is none).
template <class W>
W* child(const QWidget& parent, const char* name)
{
    W* w = parent.findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// "1" or "0" for each of insert, remove, move up and move down: enabled or not.
inline std::string toolbar_states(const units_toolbar& bar)
{
    std::string s;
    for (const QAction* a : { bar.insert_action, bar.remove_action, bar.move_up_action, bar.move_down_action })
        s += a->isEnabled() ? '1' : '0';
    return s;
}

} // namespace test
