// Which page edits which class of configuration object. The main window creates the pages
// in the order of the rows and shows each object on the page of its exact class; objects of
// a class without a row get the empty page.
#pragma once

#include <functional>
#include <typeindex>
#include <vector>

class QWidget;
class view_editor;

struct editor_row {
    // Creates the page with the editor stack as parent.
    std::function<view_editor*(QWidget* parent)> make;
    std::vector<std::type_index> classes;
};

// The rows, in the order of creation. Each page's part of the program adds its row here;
// tests add rows of their own before they build a window.
std::vector<editor_row>& editor_registry();
