// The scheme sheet as its browser shows it: the rows with their children, read from the tree.
#pragma once

#include "gui/framework/object_props.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <string>

namespace scheme_test {

// The rows of a browser item and its children: "Caption [Child, Child [Grandchild]]".
inline std::string item_text(const QTreeWidgetItem* item)
{
    std::string s = item->text(0).toStdString();
    if (item->childCount() > 0) {
        s += " [";
        for (int i = 0; i < item->childCount(); ++i)
            s += (i > 0 ? ", " : "") + item_text(item->child(i));
        s += "]";
    }
    return s;
}

inline std::string rows_text(const object_props& browser)
{
    const QTreeWidget* tree = browser.tree_widget();
    std::string s;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        s += (i > 0 ? ", " : "") + item_text(tree->topLevelItem(i));
    return s;
}

} // namespace scheme_test
