// The widgets of the property sheets: the editor factory that makes a cell editor for a
// property (check box, spin box, line edit, combo box) whose input stays inside the
// property's attributes, and the two-column tree browser that shows properties with their
// sub-properties and opens editors through the factory bound to the properties' manager.
#pragma once

#include "gui/framework/property_kit.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;
class QtAbstractPropertyBrowser;

class QtVariantEditorFactory : public QObject, public property_observer {
    Q_OBJECT
public:
    explicit QtVariantEditorFactory(QObject* parent = nullptr);
    ~QtVariantEditorFactory() override;

    // The editor of the property, a child of parent; null for a type without an editor
    // (rectangles, colours and groups are edited through their sub-properties).
    virtual QWidget* createEditor(QtVariantPropertyManager* manager, QtProperty* property, QWidget* parent);

    void addPropertyManager(QtVariantPropertyManager* manager);
    void removePropertyManager(QtVariantPropertyManager* manager);
    QList<QtVariantPropertyManager*> propertyManagers() const { return managers_; }

    // The property an open editor edits; null when the editor is unknown or its property gone.
    QtProperty* edited_property(QWidget* editor) const;

protected:
    // Follows the editor: it shows its property's new values until it is destroyed.
    void track_editor(QWidget* editor, QtProperty* property);
    // Shows the property's current value and attributes in the editor, signals blocked.
    virtual void refresh_editor(QWidget* editor, QtProperty* property);

    void property_inserted(QtProperty*, QtProperty*, QtProperty*) override {}
    void property_removed(QtProperty*, QtProperty*) override {}
    void property_changed(QtProperty* p) override;
    void property_destroyed(QtProperty* p) override;
    void manager_destroyed(QtVariantPropertyManager* m) override;

private:
    void editor_destroyed(QObject* editor);

    QList<QtVariantPropertyManager*> managers_;
    QHash<QObject*, QtProperty*> editors_;
};

class QtBrowserItem {
public:
    QtProperty* property() const { return property_; }
    QtBrowserItem* parent() const { return parent_; }
    QList<QtBrowserItem*> children() const { return children_; }
    QtAbstractPropertyBrowser* browser() const { return browser_; }

private:
    friend class QtAbstractPropertyBrowser;
    QtBrowserItem(QtAbstractPropertyBrowser* browser, QtProperty* property, QtBrowserItem* parent)
        : browser_(browser), property_(property), parent_(parent)
    {
    }

    QtAbstractPropertyBrowser* browser_;
    QtProperty* property_;
    QtBrowserItem* parent_;
    QList<QtBrowserItem*> children_;
};

class QtAbstractPropertyBrowser : public QWidget, public property_observer {
    Q_OBJECT
public:
    explicit QtAbstractPropertyBrowser(QWidget* parent = nullptr);
    ~QtAbstractPropertyBrowser() override;

    // Adds p as the last top-level property with its sub-properties; null when it is one
    // already.
    QtBrowserItem* addProperty(QtProperty* p);
    QtBrowserItem* insertProperty(QtProperty* p, QtProperty* after);
    void removeProperty(QtProperty* p);
    // Removes every top-level property.
    void clear();

    QList<QtProperty*> properties() const;
    QList<QtBrowserItem*> topLevelItems() const { return top_; }
    QtBrowserItem* topLevelItem(QtProperty* p) const;
    QList<QtBrowserItem*> items(QtProperty* p) const { return items_.value(p); }

    // The factory makes the editors of the manager's properties; binding the pair again does
    // nothing.
    void setFactoryForManager(QtVariantPropertyManager* manager, QtVariantEditorFactory* factory);
    void unsetFactoryForManager(QtVariantPropertyManager* manager);
    QtVariantEditorFactory* factoryForManager(QtVariantPropertyManager* manager) const;

protected:
    virtual void itemInserted(QtBrowserItem* item, QtBrowserItem* after) = 0;
    virtual void itemRemoved(QtBrowserItem* item) = 0;
    virtual void itemChanged(QtBrowserItem* item) = 0;
    // Closes the open editors: those of a factory must not outlive its binding.
    virtual void close_editors() {}
    // An editor through the factory of the property's manager; null without one.
    QWidget* createEditor(QtProperty* p, QWidget* parent);

    void property_inserted(QtProperty* p, QtProperty* parent, QtProperty* after) override;
    void property_removed(QtProperty* p, QtProperty* parent) override;
    void property_changed(QtProperty* p) override;
    void property_destroyed(QtProperty* p) override;
    void manager_destroyed(QtVariantPropertyManager* m) override;

private:
    QtBrowserItem* make_item(QtProperty* p, QtBrowserItem* parent, QtBrowserItem* after);
    void drop_item(QtBrowserItem* item);
    void watch(QtProperty* p);
    void factory_destroyed(QObject* factory);

    QList<QtBrowserItem*> top_;
    QHash<QtProperty*, QList<QtBrowserItem*>> items_;
    QList<QtVariantPropertyManager*> watched_;
    QMap<QtVariantPropertyManager*, QtVariantEditorFactory*> factories_;
};

class QtTreePropertyBrowser : public QtAbstractPropertyBrowser {
    Q_OBJECT
public:
    enum ResizeMode { Interactive, Stretch, Fixed, ResizeToContents };

    explicit QtTreePropertyBrowser(QWidget* parent = nullptr);
    ~QtTreePropertyBrowser() override;

    ResizeMode resizeMode() const { return resize_mode_; }
    void setResizeMode(ResizeMode mode);
    void setExpanded(QtBrowserItem* item, bool expanded);
    bool isExpanded(QtBrowserItem* item) const;
    // Makes the item current and opens its value's editor.
    void editItem(QtBrowserItem* item);
    // The open editor of the item's value; null when none is open.
    QWidget* item_editor(QtBrowserItem* item) const;

    QTreeWidget* tree_widget() const { return tree_; }
    QTreeWidgetItem* tree_item(QtBrowserItem* item) const { return tree_items_.value(item); }
    QtBrowserItem* browser_item(QTreeWidgetItem* item) const { return browser_items_.value(item); }
    void close_editors() override;

protected:
    void itemInserted(QtBrowserItem* item, QtBrowserItem* after) override;
    void itemRemoved(QtBrowserItem* item) override;
    void itemChanged(QtBrowserItem* item) override;

private:
    friend class property_tree_delegate;
    void show_item(QtBrowserItem* item);

    QTreeWidget* tree_;
    ResizeMode resize_mode_ = Stretch;
    int removing_ = 0;
    QHash<QtBrowserItem*, QTreeWidgetItem*> tree_items_;
    QHash<QTreeWidgetItem*, QtBrowserItem*> browser_items_;
};
