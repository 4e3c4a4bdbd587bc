// The contract between the main window and the editor pages: the main window binds an object
// to a page, lets it fill its widgets (load), takes the widgets back (store), asks whether the
// page may be left, and keeps each page's view state with the window settings. A page
// announces the objects it changed through its emitter, which reaches the main window.
#pragma once

#include <QObject>

#include <memory>

class QSettings;
class QWidget;
class unit;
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

    unit* bound() const { return bound_; }
    void bind(unit* u) { bound_ = u; }

    unit_changed_emitter& emitter() { return *emitter_; }
    // Pages make their emitter once they sit inside the main window.
    void make_emitter(QWidget* w);

    // store of u, then u announced as changed.
    void store_and_notify(unit& u);

protected:
    unit* bound_ = nullptr;

private:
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

    // The configuration root above the bound object; null without one.
    zelta7* root() const;
};
