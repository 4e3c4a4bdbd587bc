// The property sheet of the scheme page: the rows of the bound element, or of the scheme
// when no element is current. Until the rows exist the sheet shows nothing and keeps
// nothing; the page and the canvas already bind and load it where it will show them.
#pragma once

#include "gui/framework/object_props.h"

class msch_canvas;
class msch_screen_editor;

class msch_props_editor : public props_editor {
    Q_OBJECT
public:
    msch_props_editor(object_props* tree, msch_screen_editor* page);

    void load(unit& u) override;
    void store(unit& u) override;
    // Shows the new position and size of the bound element after a mouse or key move.
    void update_geometry();

    object_props* tree() const { return tree_; }
    msch_screen_editor* page() const { return page_; }

    msch_canvas* canvas = nullptr;

signals:
    // A change of the sheet that the page's buttons follow (the background picture).
    void canvas_image_changed();

private:
    object_props* tree_;
    msch_screen_editor* page_;
};
