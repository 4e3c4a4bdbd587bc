// The contract between the main window and the editor pages: the main window binds an object
// to a page, lets it fill its widgets (load), takes the widgets back (store), asks whether the
// page may be left, and keeps each page's view state with the window settings. A page
// announces the objects it changed through its emitter, which reaches the main window.
//
// Lifetime: a page never reads an object that is gone. The binding is a handle (unit_ref): it
// follows its object when a list edit moves it and answers null once the object went, so a
// page that was not told still reads nothing freed. Beyond that, whoever lets objects go
// tells the pages first: the main window unbinds the page it leaves and, before it replaces
// or destroys the configuration (New, Open, a device image or a device read, its own end),
// every page, and a page that edits its own objects (a group's members, the program's list)
// lets go of what it derived from them before the edit. unbind() is where a page drops what
// it keeps of its object besides the binding: the views' models over configuration objects
// go (gui/models/configuration_model.h), and a page with scenes, timers or deferred reads
// stops them; its timers and deferred calls read through bound() and stop while it is null.
// The pages are not the only holders: before the whole configuration is replaced or destroyed,
// the main window's release_configuration lets the docks go too (the watch table closes its
// cell editor unwritten and empties, the search results and the validator's messages are
// cleared, the debugger's session and timers end), and the views over it get their new
// configuration before any of their rows change (gui/shell/main_window.h). A view whose rows
// are about to go closes its cell editor first without writing it (close_cell_editor,
// gui/framework/gui_helpers.h).
#pragma once

#include "zelta7/unit.h"

#include <QObject>

#include <memory>

class QSettings;
class QWidget;
class zelta7;
struct validator_message;

class unit_changed_emitter : public QObject {
    Q_OBJECT
public:
    // Connected to the first main window among w and its parent widgets, if any; an emitter
    // made before its page is inside a main window never reaches one.
    explicit unit_changed_emitter(QWidget* w);

    // Bit 0 of what: emits unit_changed; then bit 1: unit_pasted.
    void notify(const unit& u, int what);

signals:
    void unit_changed(const unit& u);
    void unit_pasted(const unit& u);
};

class editor {
public:
    editor();
    editor(const editor&) = delete;
    editor& operator=(const editor&) = delete;
    virtual ~editor();

    virtual bool can_leave();
    // Shows u, which is already the bound object.
    virtual void load(unit& u) = 0;
    // Writes the widgets back into u; invalid input throws the program's exception with the
    // message for the user, u keeping what was written before.
    virtual void store(unit& u) = 0;

    // The bound object where it is now; null when none is bound or it went.
    unit* bound() const { return bound_.get(); }
    void bind(unit* u) { bound_ = unit_ref(u); }
    // Lets go of the bound object and of everything the page keeps from it; the page shows
    // nothing of it afterwards until it is bound and loaded again. Pages that keep more than
    // the binding extend it and call it.
    virtual void unbind();

    unit_changed_emitter& emitter() { return *emitter_; }
    // Pages make their emitter once they sit inside the main window.
    void make_emitter(QWidget* w);

    // store of u, then u announced as changed.
    void store_and_notify(unit& u);

private:
    unit_ref bound_;
    std::unique_ptr<unit_changed_emitter> emitter_;
};

class view_editor : public editor {
public:
    virtual QWidget* widget() = 0;
    virtual bool can_copy() = 0;
    // A new object from the page's contents, owned by the caller; null when unsupported.
    virtual unit* copy() = 0;
    virtual bool can_paste(const unit& u) = 0;
    virtual void paste(const unit& u) = 0;
    // Focuses the widget of the message's field and presses Enter in it.
    virtual void focus_field(const validator_message& m);
    virtual QWidget* field_widget(int n);
    virtual void save_state(QSettings& s);
    virtual void restore_state(QSettings& s);
    // The views of the page let go of their models over configuration objects too (they show
    // nothing until the next load gives them new ones).
    void unbind() override;

    // The configuration root above the bound object; null without one.
    zelta7* root() const;
};
