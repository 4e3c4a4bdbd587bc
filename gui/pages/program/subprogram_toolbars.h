// The toolbars of the subprogram page and its block palette. Each toolbar puts itself at the
// top of its parent's vertical layout once it is filled.
#pragma once

#include <cstdint>

#include <QListView>
#include <QPixmap>
#include <QToolBar>

class QAction;
class QLineEdit;
class program_scene;
class subprogram_editor;

// The page's own commands: a new member subprogram and its removal, membership of the group,
// the view of the current member, and the member's place in the group.
class subprogram_toolbar : public QToolBar {
    Q_OBJECT
public:
    // parent: the page, whose slots the actions reach.
    explicit subprogram_toolbar(QWidget* parent);

    QAction* add_action = nullptr;
    QAction* remove_action = nullptr;
    QAction* add_to_group_action = nullptr;
    QAction* remove_from_group_action = nullptr;
    QAction* move_up_action = nullptr;
    QAction* move_down_action = nullptr;
    QAction* set_schema_action = nullptr;
    QAction* set_text_action = nullptr;
};

// Zoom in and out at the right end, with the scale between them; the page above it takes the
// commands.
class zoom_toolbar : public QToolBar {
    Q_OBJECT
public:
    explicit zoom_toolbar(QWidget* parent);

    // The scale field shows the percent, "75%".
    void set_scale(unsigned percent);

    QAction* zoom_in_action = nullptr;
    QAction* zoom_out_action = nullptr;
    QLineEdit* scale_field = nullptr;

public slots:
    // The field is read-only: leaving it changes nothing.
    void on_scale_changed();
};

// The shapes of the flow diagram, each dragged onto the diagram by its button.
class diagram_toolbar : public QToolBar {
    Q_OBJECT
public:
    explicit diagram_toolbar(QWidget* parent);
};

// The block palette: on the schema tab a row is dragged as the block's picture at the schema's
// scale; elsewhere as the list's own drag.
class dragListView : public QListView {
    Q_OBJECT
public:
    // parent: the page; scene: its schema scene.
    dragListView(QWidget* parent, program_scene* scene);

    program_scene* const scene;
    subprogram_editor* const page;

    // The block of the algorithm as a schema drag shows it: its routing area, the body drawn
    // at the schema's scale.
    QPixmap drag_picture(std::uint32_t algorithm) const;

protected:
    void startDrag(Qt::DropActions supported) override;
};

// Puts a toolbar at the top of its parent's vertical layout.
void insert_at_top(QToolBar* toolbar);
