// The two-column property sheet of the program-block and mnemonic-scheme editors, and the base
// of the editors that fill it: an editor page in the sense of the page contract that is at the
// same time the manager of the properties it shows.
#pragma once

#include "gui/framework/editor.h"
#include "gui/framework/property_manager.h"

#include <QHash>
#include <QList>
#include <QPointer>

class props_editor;

class object_props : public QtTreePropertyBrowser {
    Q_OBJECT
public:
    explicit object_props(QWidget* parent = nullptr);

    // A fresh editor factory, bound to the shown editor if there is one. Every user calls it
    // once right after constructing the sheet.
    void reset_manager();
    // Shows the editor's top-level properties in their recorded order, each expanded but the
    // kit's colours; null empties the sheet.
    void show_properties(props_editor* e);
    // True unless one of the sheet's editors has a question or popup open.
    bool is_autosave_allowed() const;

    property_manager_factory* factory() const { return factory_; }
    props_editor* current() const;

private:
    property_manager_factory* factory_ = nullptr;
    props_editor* current_ = nullptr;
    QPointer<QObject> current_alive_;
};

class props_editor : public editor, public property_manager {
public:
    // parent is the sheet, which then owns the manager.
    explicit props_editor(QObject* parent);

    // The top-level properties the sheet shows, in display order, each once.
    const QList<QtProperty*>& shown() const { return shown_; }
    void clear_shown() { shown_.clear(); }
    bool is_shown(QtProperty* p) const { return shown_.contains(p); }
    // Appends p unless it is shown already: its first showing fixes its place.
    void add_shown(QtProperty* p);

    // For each enumeration property, the stored values of the edited object in the order of
    // its choice names.
    QHash<QtProperty*, QList<int>>& enum_values() { return enum_values_; }
    const QHash<QtProperty*, QList<int>>& enum_values() const { return enum_values_; }

private:
    QList<QtProperty*> shown_;
    QHash<QtProperty*, QList<int>> enum_values_;
};
