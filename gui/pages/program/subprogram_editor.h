// The page of one subprogram: its text in the code editor or its schema on a scene. The
// code editor lives on it and asks it for the subprogram shown, the configuration above it,
// whether it is in sight, and to announce a changed break point.
#pragma once

#include "gui/framework/editor.h"

#include <QWidget>

class subprogram;

class subprogram_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    // dialog_mode: the page lives in a block's program dialog.
    subprogram_editor(QWidget* parent, bool dialog_mode);
    ~subprogram_editor() override;

    // The bound unit when it is a subprogram; null otherwise.
    ::subprogram* subprogram() const;

    QWidget* widget() override { return this; }

    const bool dialog_mode;

signals:
    // The break points changed while the program runs: the window sends them to the device.
    void breakpoint_added();

public slots:
    // A break point was set, removed or edited: sent to the device while debugging, and the
    // subprogram announced as changed.
    void emit_point_added();
};
