// The two-column property sheet of the program-block and mnemonic-scheme editors, and the base
// of the editors that fill it: an editor page in the sense of the page contract that is at the
// same time the manager of the properties it shows.
#pragma once

#include "gui/framework/editor.h"
#include "common/tagged_enum.h"
#include "gui/framework/property_manager.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <cstdint>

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

    // Enumerations over rows of a definition table (anything with begin/end over rows that have
    // value, key and caption). The entries are positions in the rows offered, which need be
    // neither the table's order nor all of it, so each property keeps the raw values behind its
    // entries and every conversion goes through them.

    // A new enumeration property whose entries are the rows.
    template <class Rows>
    QtVariantProperty* add_enum_property(const QString& caption, const Rows& rows);
    // Names the entries after the rows and replaces the values behind them.
    template <class Rows>
    void set_enum_choices(QtProperty* p, const Rows& rows);
    // Selects the entry that stands for the raw value; none when no entry does, so the sheet
    // never shows a value the edited object does not hold.
    void set_enum_value(QtProperty* p, std::uint32_t raw);
    // The value of the selected entry; the table's first row when none is selected or the
    // entry has no value behind it. A raw value not in D's table is refused (and logged) by
    // tagged_enum itself.
    template <class D, class Traits = tagged_enum_traits<D>>
    tagged_enum<D, Traits> enum_value(const QtProperty* p) const;

private:
    QList<QtProperty*> shown_;
    QHash<QtProperty*, QList<int>> enum_values_;
};

// The rows' captions in order.
template <class Rows>
QStringList enum_captions(const Rows& rows)
{
    QStringList names;
    for (const auto& row : rows)
        names << QString::fromStdString(row.caption);
    return names;
}

// Names an enumeration's entries after the rows; the values behind them stay as they were.
template <class Rows>
void set_enum_names(QtProperty* p, const Rows& rows)
{
    p->propertyManager()->setAttribute(p, QStringLiteral("enumNames"), enum_captions(rows));
}

// As set_enum_names, and gives each entry the icon whose resource path is icon_path with the
// row's key for %1 (an entry whose key has no image shows its caption alone).
template <class Rows>
void set_enum_names_icons(QtProperty* p, const Rows& rows, const QString& icon_path)
{
    QtIconMap icons;
    for (const auto& row : rows)
        icons.insert(icons.size(), QIcon(icon_path.arg(QString::fromStdString(row.key))));
    set_enum_names(p, rows);
    p->propertyManager()->setAttribute(p, QStringLiteral("enumIcons"), QVariant::fromValue(icons));
}

// Selects entry index of an enumeration; an index that names no entry selects none.
void show_enum_entry(QtProperty* p, int index);

template <class Rows>
QtVariantProperty* props_editor::add_enum_property(const QString& caption, const Rows& rows)
{
    QtVariantProperty* p = addProperty(enumTypeId(), caption);
    set_enum_choices(p, rows);
    return p;
}

template <class Rows>
void props_editor::set_enum_choices(QtProperty* p, const Rows& rows)
{
    set_enum_names(p, rows);
    QList<int> values;
    for (const auto& row : rows)
        values << static_cast<int>(row.value);
    enum_values_[p] = values;
}

template <class D, class Traits>
tagged_enum<D, Traits> props_editor::enum_value(const QtProperty* p) const
{
    const QList<int> values = enum_values_.value(const_cast<QtProperty*>(p));
    const int i = value(p).toInt();
    if (i >= 0 && i < values.size())
        return tagged_enum<D, Traits>(static_cast<std::uint32_t>(values[i]));
    return tagged_enum<D, Traits>(Traits::definitions().front().value);
}
