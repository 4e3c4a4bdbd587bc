/*
 * Makes cell editors for properties and shows properties in a tree. The factory makes one widget
 * per property type, records each editor with its property, writes user input straight into the
 * property's manager and, as an observer of that manager, refreshes every editor of a changed
 * property with its signals blocked. The abstract browser mirrors each added property and its
 * sub-properties as QtBrowserItem trees kept in top_, children_ and items_, where one property may
 * show under several parents, and follows the manager's insert, remove, change and destroy
 * notices. The tree browser maps each browser item to a two-column QTreeWidget row and opens
 * editors through a delegate that asks the factory bound to the property's manager.
 */
#include "gui/framework/property_browser.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/panel_line.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegExp>
#include <QRegExpValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Where a tree row keeps its browser item.
constexpr int browser_item_role = Qt::UserRole + 0x100;

// Replaces every item; the name at index i takes the icon the map holds for i.
void fill_combo(QComboBox* box, const QStringList& names, const QtIconMap& icons)
{
    box->clear();
    for (int i = 0; i < names.size(); ++i)
        box->addItem(icons.value(i), names.at(i));
}

// The combo's item texts in order, compared in refresh_editor with the enum names to decide on a
// refill.
QStringList combo_names(const QComboBox* box)
{
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        names.append(box->itemText(i));
    return names;
}

} // namespace

// ---- QtVariantEditorFactory ---------------------------------------------------------------

QtVariantEditorFactory::QtVariantEditorFactory(QObject* parent) : QObject(parent) {}

QtVariantEditorFactory::~QtVariantEditorFactory()
{
    // Walks a copy, so that any change to managers_ during the loop cannot disturb it.
    for (QtVariantPropertyManager* m : QList<QtVariantPropertyManager*>(managers_))
        m->remove_observer(this);
}

void QtVariantEditorFactory::addPropertyManager(QtVariantPropertyManager* manager)
{
    // Null and already-added managers are ignored, so the factory observes each manager once.
    if (!manager || managers_.contains(manager))
        return;
    managers_.append(manager);
    manager->add_observer(this);
}

void QtVariantEditorFactory::removePropertyManager(QtVariantPropertyManager* manager)
{
    // Only a manager in the list is dropped and unobserved.
    if (!managers_.removeOne(manager))
        return;
    manager->remove_observer(this);
}

void QtVariantEditorFactory::manager_destroyed(QtVariantPropertyManager* m)
{
    // The manager is going away: it is forgotten, without remove_observer being called on it.
    managers_.removeAll(m);
}

QtProperty* QtVariantEditorFactory::edited_property(QWidget* editor) const
{
    // Also null for a tracked editor whose property was destroyed, since property_destroyed leaves
    // the entry with a null property.
    return editors_.value(editor, nullptr);
}

void QtVariantEditorFactory::track_editor(QWidget* editor, QtProperty* property)
{
    // An editor made outside a browser follows its property all the same.
    addPropertyManager(property->propertyManager());
    // The destroyed connection is made once per editor; tracking it again only binds it to the new
    // property.
    if (!editors_.contains(editor))
        connect(editor, &QObject::destroyed, this, &QtVariantEditorFactory::editor_destroyed);
    editors_.insert(editor, property);
}

void QtVariantEditorFactory::editor_destroyed(QObject* editor)
{
    editors_.remove(editor);
}

void QtVariantEditorFactory::property_changed(QtProperty* p)
{
    // Several editors may show the same property; each is refreshed. Keys come only from
    // track_editor, which is given widgets, so the cast back holds.
    for (auto it = editors_.begin(); it != editors_.end(); ++it)
        if (it.value() == p)
            refresh_editor(static_cast<QWidget*>(it.key()), p);
}

void QtVariantEditorFactory::property_destroyed(QtProperty* p)
{
    // The editors stay tracked with a null property, so their input handlers find no property and
    // write nothing until the editor goes.
    for (auto it = editors_.begin(); it != editors_.end(); ++it)
        if (it.value() == p)
            it.value() = nullptr;
}

QWidget* QtVariantEditorFactory::createEditor(QtVariantPropertyManager* manager, QtProperty* property, QWidget* parent)
{
    // A property of another manager, or a missing manager, gets no editor.
    if (!manager || !manager->holds(property))
        return nullptr;
    const int type = manager->propertyType(property);
    QWidget* editor = nullptr;
    // Bool gives a check box, Int a spin box, String a line edit and the enum type a combo box;
    // any other type gets no editor. Each handler looks its property up again when it fires
    // instead of keeping it, so an editor whose property was destroyed writes nothing.
    if (type == QVariant::Bool) {
        auto* box = new QCheckBox(parent);
        editor = box;
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) {
            if (QtProperty* p = edited_property(box))
                p->propertyManager()->setValue(p, on);
        });
    } else if (type == QVariant::Int) {
        auto* box = new QSpinBox(parent);
        editor = box;
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, box](int v) {
            if (QtProperty* p = edited_property(box))
                p->propertyManager()->setValue(p, v);
        });
    } else if (type == QVariant::String) {
        auto* line = new QLineEdit(parent);
        editor = line;
        // textEdited fires only on user input, not on the setText in refresh_editor, so a refresh
        // never writes the value back.
        connect(line, &QLineEdit::textEdited, this, [this, line](const QString& text) {
            if (QtProperty* p = edited_property(line))
                p->propertyManager()->setValue(p, text);
        });
    } else if (type == QtVariantPropertyManager::enumTypeId()) {
        auto* box = new QComboBox(parent);
        editor = box;
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, box](int i) {
            if (QtProperty* p = edited_property(box))
                p->propertyManager()->setValue(p, i);
        });
    }
    if (editor) {
        // The editor is tracked and then filled with the current value and attributes, so it opens
        // showing the property as it is and follows its later changes.
        track_editor(editor, property);
        refresh_editor(editor, property);
    }
    return editor;
}

void QtVariantEditorFactory::refresh_editor(QWidget* editor, QtProperty* property)
{
    QtVariantPropertyManager* manager = property->propertyManager();
    const QVariant value = manager->value(property);
    // Blocks the editor's signals until the end of the function, so the values set here do not
    // come back through the handlers as setValue calls.
    const QSignalBlocker blocker(editor);
    if (auto* box = qobject_cast<QCheckBox*>(editor)) {
        box->setChecked(value.toBool());
    } else if (auto* box = qobject_cast<QSpinBox*>(editor)) {
        // The range goes in before the value, which would otherwise be clamped to the old range:
        // with 0..99 before and 0..1000 now, a value of 500 set first would become 99.
        box->setRange(manager->attributeValue(property, QStringLiteral("minimum")).toInt(),
            manager->attributeValue(property, QStringLiteral("maximum")).toInt());
        box->setSingleStep(manager->attributeValue(property, QStringLiteral("singleStep")).toInt());
        box->setValue(value.toInt());
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // A panel text's editor keeps its pattern's validator inside the panel line rule,
        // which hands it the text after the blanking.
        const QRegExp rx = manager->attributeValue(property, QStringLiteral("regExp")).toRegExp();
        const bool panel_text = manager->attributeValue(property, QStringLiteral("panelText")).toBool();
        // panel is the panel line rule on the field, if any; current is the pattern validator in
        // use, either inside that rule or set on the field directly.
        auto* panel = const_cast<panel_line_validator*>(qobject_cast<const panel_line_validator*>(line->validator()));
        const auto* current = qobject_cast<const QRegExpValidator*>(panel != nullptr ? panel->own() : line->validator());
        const QValidator* next = nullptr;
        // An invalid or empty pattern means no pattern validator; an unchanged pattern reuses
        // current, and a new one makes a validator owned by the line.
        if (rx.isValid() && !rx.pattern().isEmpty())
            next = current != nullptr && current->regExp() == rx ? current : new QRegExpValidator(rx, line);
        // A field that keeps its rule only has the validator inside it swapped.
        if (panel_text && panel != nullptr) {
            panel->set_own(next);
        } else {
            // Otherwise the field takes the pattern validator directly, is put under a new rule
            // around it when the property is a panel text, and only then is the old rule deleted,
            // once the field no longer holds it.
            line->setValidator(next);
            if (panel_text)
                keep_panel_line(*line);
            delete panel;
        }
        // The replaced validator is deleted only when the line owns it; one with another parent
        // stays with its owner.
        if (current != nullptr && current != next && current->parent() == line)
            delete current;
        // setText runs only when the text differs: a refresh follows every change of the property,
        // including those the user types into this same editor.
        if (line->text() != value.toString())
            line->setText(value.toString());
    } else if (auto* box = qobject_cast<QComboBox*>(editor)) {
        const QStringList names = manager->attributeValue(property, QStringLiteral("enumNames")).toStringList();
        const QtIconMap icons = manager->attributeValue(property, QStringLiteral("enumIcons")).value<QtIconMap>();
        // The combo keeps the icon count it was filled with in a dynamic property; a refill
        // happens only when the names or that count differ.
        if (combo_names(box) != names || box->property("zcfg7_icons_size").toInt() != icons.size()) {
            fill_combo(box, names, icons);
            box->setProperty("zcfg7_icons_size", icons.size());
        }
        // The index is set after any refill, still with signals blocked.
        box->setCurrentIndex(value.toInt());
    }
}

// ---- QtAbstractPropertyBrowser ------------------------------------------------------------

QtAbstractPropertyBrowser::QtAbstractPropertyBrowser(QWidget* parent) : QWidget(parent) {}

QtAbstractPropertyBrowser::~QtAbstractPropertyBrowser()
{
    // Factories that are child objects die after this part of the browser.
    for (QtVariantEditorFactory* factory : factories_)
        disconnect(factory, &QObject::destroyed, this, &QtAbstractPropertyBrowser::factory_destroyed);
    // Each watched manager stops notifying this browser; a copy is walked for the same reason as
    // in the factory.
    for (QtVariantPropertyManager* m : QList<QtVariantPropertyManager*>(watched_))
        m->remove_observer(this);
}

void QtAbstractPropertyBrowser::watch(QtProperty* p)
{
    QtVariantPropertyManager* m = p->propertyManager();
    // A manager is observed once, however many of its properties are shown.
    if (m && !watched_.contains(m)) {
        watched_.append(m);
        m->add_observer(this);
    }
}

void QtAbstractPropertyBrowser::manager_destroyed(QtVariantPropertyManager* m)
{
    // The manager is going away: it is no longer watched and loses its factory binding.
    watched_.removeAll(m);
    factories_.remove(m);
}

QtBrowserItem* QtAbstractPropertyBrowser::addProperty(QtProperty* p)
{
    // After the last top-level property, so p goes to the end; with none yet, at index 0.
    return insertProperty(p, top_.isEmpty() ? nullptr : top_.last()->property());
}

QtBrowserItem* QtAbstractPropertyBrowser::insertProperty(QtProperty* p, QtProperty* after)
{
    // A property already at top level is refused. An after that is not at top level gives a null
    // after-item, and p goes first.
    if (!p || topLevelItem(p))
        return nullptr;
    watch(p);
    return make_item(p, nullptr, topLevelItem(after));
}

QtBrowserItem* QtAbstractPropertyBrowser::make_item(QtProperty* p, QtBrowserItem* parent, QtBrowserItem* after)
{
    auto* item = new QtBrowserItem(this, p, parent);
    QList<QtBrowserItem*>& siblings = parent ? parent->children_ : top_;
    // The item goes right after `after` among its siblings, or at index 0 when there is none.
    siblings.insert(after ? siblings.indexOf(after) + 1 : 0, item);
    items_[p].append(item);
    // The view hears of the item before its children are made, so a child's row always finds its
    // parent's row; each child goes after the one before, keeping the order of subProperties.
    itemInserted(item, after);
    QtBrowserItem* last = nullptr;
    for (QtProperty* child : p->subProperties())
        last = make_item(child, item, last);
    return item;
}

void QtAbstractPropertyBrowser::drop_item(QtBrowserItem* item)
{
    // Children go first, from a copy since each drop changes children_, so the view removes leaves
    // before their parent's row.
    for (QtBrowserItem* child : QList<QtBrowserItem*>(item->children_))
        drop_item(child);
    itemRemoved(item);
    QList<QtBrowserItem*>& siblings = item->parent_ ? item->parent_->children_ : top_;
    siblings.removeOne(item);
    QList<QtBrowserItem*>& list = items_[item->property_];
    list.removeOne(item);
    // An empty entry is removed, so items_ holds only properties that are shown.
    if (list.isEmpty())
        items_.remove(item->property_);
    delete item;
}

void QtAbstractPropertyBrowser::removeProperty(QtProperty* p)
{
    if (QtBrowserItem* item = topLevelItem(p))
        drop_item(item);
}

void QtAbstractPropertyBrowser::clear()
{
    // Open editors close first, so none outlives its row; dropping from the end shrinks top_ each
    // turn until it is empty.
    close_editors();
    while (!top_.isEmpty())
        drop_item(top_.last());
}

QList<QtProperty*> QtAbstractPropertyBrowser::properties() const
{
    QList<QtProperty*> list;
    for (QtBrowserItem* item : top_)
        list.append(item->property());
    return list;
}

QtBrowserItem* QtAbstractPropertyBrowser::topLevelItem(QtProperty* p) const
{
    for (QtBrowserItem* item : top_)
        if (item->property() == p)
            return item;
    return nullptr;
}

void QtAbstractPropertyBrowser::setFactoryForManager(QtVariantPropertyManager* manager, QtVariantEditorFactory* factory)
{
    if (!manager || !factory || factories_.value(manager) == factory)
        return;
    // A manager with another factory releases it first, which closes any open editor.
    unsetFactoryForManager(manager);
    factories_.insert(manager, factory);
    factory->addPropertyManager(manager);
    if (!watched_.contains(manager)) {
        watched_.append(manager);
        manager->add_observer(this);
    }
    // One factory may serve several managers; UniqueConnection keeps a single destroyed connection
    // for it.
    connect(factory, &QObject::destroyed, this, &QtAbstractPropertyBrowser::factory_destroyed, Qt::UniqueConnection);
}

void QtAbstractPropertyBrowser::unsetFactoryForManager(QtVariantPropertyManager* manager)
{
    QtVariantEditorFactory* factory = factories_.take(manager);
    if (!factory)
        return;
    // All open editors close, since any of them may come from this factory.
    close_editors();
    // The destroyed connection goes only when the factory serves no other manager.
    if (!factories_.values().contains(factory))
        disconnect(factory, &QObject::destroyed, this, &QtAbstractPropertyBrowser::factory_destroyed);
    factory->removePropertyManager(manager);
}

void QtAbstractPropertyBrowser::factory_destroyed(QObject* factory)
{
    // Every binding to the destroyed factory is removed; nothing is called on it.
    for (auto it = factories_.begin(); it != factories_.end();) {
        if (it.value() == factory)
            it = factories_.erase(it);
        else
            ++it;
    }
}

QtVariantEditorFactory* QtAbstractPropertyBrowser::factoryForManager(QtVariantPropertyManager* manager) const
{
    return factories_.value(manager, nullptr);
}

QWidget* QtAbstractPropertyBrowser::createEditor(QtProperty* p, QWidget* parent)
{
    QtVariantPropertyManager* m = p->propertyManager();
    QtVariantEditorFactory* factory = factories_.value(m, nullptr);
    return factory ? factory->createEditor(m, p, parent) : nullptr;
}

void QtAbstractPropertyBrowser::property_inserted(QtProperty* p, QtProperty* parent, QtProperty* after)
{
    // Each item that shows parent gets a new child after the one showing `after`, or first when
    // none does; an unshown parent adds nothing.
    for (QtBrowserItem* parent_item : items_.value(parent)) {
        QtBrowserItem* after_item = nullptr;
        for (QtBrowserItem* child : parent_item->children_)
            if (child->property() == after)
                after_item = child;
        make_item(p, parent_item, after_item);
    }
}

void QtAbstractPropertyBrowser::property_removed(QtProperty* p, QtProperty* parent)
{
    // Walks a copy of the children, since drop_item removes from children_.
    for (QtBrowserItem* parent_item : items_.value(parent))
        for (QtBrowserItem* child : QList<QtBrowserItem*>(parent_item->children_))
            if (child->property() == p)
                drop_item(child);
}

void QtAbstractPropertyBrowser::property_changed(QtProperty* p)
{
    for (QtBrowserItem* item : items_.value(p))
        itemChanged(item);
}

void QtAbstractPropertyBrowser::property_destroyed(QtProperty* p)
{
    // items_ is read afresh each turn, because drop_item shrinks the list and removes the entry
    // when it empties, which ends the loop.
    while (!items_.value(p).isEmpty())
        drop_item(items_.value(p).last());
}

// ---- QtTreePropertyBrowser ----------------------------------------------------------------

class property_tree_delegate : public QStyledItemDelegate {
public:
    explicit property_tree_delegate(QtTreePropertyBrowser* browser) : QStyledItemDelegate(browser), browser_(browser) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // Only the value column has editors.
        if (index.column() != 1)
            return nullptr;
        // The browser item is kept in column 0's role, set when the row was inserted.
        auto* item = static_cast<QtBrowserItem*>(index.sibling(index.row(), 0).data(browser_item_role).value<void*>());
        // A disabled property opens no editor.
        if (!item || !item->property()->isEnabled())
            return nullptr;
        QWidget* editor = browser_->createEditor(item->property(), parent);
        if (editor)
            editor->setAutoFillBackground(true);
        return editor;
    }
    // Editors write their values back themselves, as they change.
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

private:
    QtTreePropertyBrowser* browser_;
};

QtTreePropertyBrowser::QtTreePropertyBrowser(QWidget* parent) : QtAbstractPropertyBrowser(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tree_ = new QTreeWidget(this);
    tree_->setColumnCount(2);
    tree_->setHeaderLabels({ to_qstring(tr_utf8("QtTreePropertyBrowser", "Property")),
        to_qstring(tr_utf8("QtTreePropertyBrowser", "Value")) });
    tree_->setAlternatingRowColors(true);
    // A row becoming current also opens its editor, through the currentItemChanged handler below.
    tree_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked
        | QAbstractItemView::DoubleClicked);
    tree_->setItemDelegate(new property_tree_delegate(this));
    layout->addWidget(tree_);
    setResizeMode(Stretch);
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        // A row that becomes current because another one goes opens nothing.
        if (current && !removing_ && (current->flags() & Qt::ItemIsEditable))
            tree_->editItem(current, 1);
    });
}

QtTreePropertyBrowser::~QtTreePropertyBrowser()
{
    // The items go before the tree that shows them, and nothing opens while they go.
    disconnect(tree_, nullptr, this, nullptr);
    // Dropping every item deletes their rows while removing_ stops the handler from opening
    // editors.
    clear();
}

void QtTreePropertyBrowser::setResizeMode(ResizeMode mode)
{
    resize_mode_ = mode;
    // Stretch is the default when the switch leaves it as is.
    QHeaderView::ResizeMode m = QHeaderView::Stretch;
    switch (mode) {
    case Interactive: m = QHeaderView::Interactive; break;
    case Fixed: m = QHeaderView::Fixed; break;
    case ResizeToContents: m = QHeaderView::ResizeToContents; break;
    case Stretch: break;
    }
    tree_->header()->setSectionsMovable(false);
    tree_->header()->setSectionResizeMode(m);
}

void QtTreePropertyBrowser::setExpanded(QtBrowserItem* item, bool expanded)
{
    if (QTreeWidgetItem* t = tree_items_.value(item))
        t->setExpanded(expanded);
}

bool QtTreePropertyBrowser::isExpanded(QtBrowserItem* item) const
{
    QTreeWidgetItem* t = tree_items_.value(item);
    return t && t->isExpanded();
}

void QtTreePropertyBrowser::editItem(QtBrowserItem* item)
{
    QTreeWidgetItem* t = tree_items_.value(item);
    if (!t)
        return;
    // Becoming current opens the editor already.
    tree_->setCurrentItem(t, 1);
    // Opens the editor when becoming current did not, for example when the row was current already
    // and currentItemChanged did not fire.
    if ((t->flags() & Qt::ItemIsEditable) && !item_editor(item))
        tree_->editItem(t, 1);
}

QWidget* QtTreePropertyBrowser::item_editor(QtBrowserItem* item) const
{
    QTreeWidgetItem* t = tree_items_.value(item);
    return t ? tree_->itemWidget(t, 1) : nullptr;
}

void QtTreePropertyBrowser::close_editors()
{
    // Closes the value cell's editor on every row.
    for (QTreeWidgetItem* t : tree_items_)
        tree_->closePersistentEditor(t, 1);
}

// Called before the item's children are made, so the parent's row is in tree_items_ already. The
// row goes after the row of `after`, or at index 0 when there is none, either under the parent's
// row or at top level.
void QtTreePropertyBrowser::itemInserted(QtBrowserItem* item, QtBrowserItem* after)
{
    auto* t = new QTreeWidgetItem;
    t->setData(0, browser_item_role, QVariant::fromValue(static_cast<void*>(item)));
    QTreeWidgetItem* after_t = tree_items_.value(after, nullptr);
    if (QTreeWidgetItem* parent_t = tree_items_.value(item->parent(), nullptr))
        parent_t->insertChild(after_t ? parent_t->indexOfChild(after_t) + 1 : 0, t);
    else
        tree_->insertTopLevelItem(after_t ? tree_->indexOfTopLevelItem(after_t) + 1 : 0, t);
    tree_items_.insert(item, t);
    browser_items_.insert(t, item);
    show_item(item);
}

void QtTreePropertyBrowser::itemRemoved(QtBrowserItem* item)
{
    QTreeWidgetItem* t = tree_items_.take(item);
    if (!t)
        return;
    browser_items_.remove(t);
    tree_->closePersistentEditor(t, 1);
    // Counted around the delete, so a row made current while this one goes opens no editor; a
    // counter allows nesting.
    ++removing_;
    delete t;
    --removing_;
}

void QtTreePropertyBrowser::itemChanged(QtBrowserItem* item)
{
    show_item(item);
}

void QtTreePropertyBrowser::show_item(QtBrowserItem* item)
{
    // Called only for items whose row was inserted, so t is not null.
    QTreeWidgetItem* t = tree_items_.value(item);
    QtProperty* p = item->property();
    t->setText(0, p->propertyName());
    t->setText(1, p->valueText());
    t->setIcon(1, p->valueIcon());
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // A row is editable only when its property is enabled and has a value; a disabled property's
    // row is greyed out.
    if (p->isEnabled() && p->hasValue())
        flags |= Qt::ItemIsEditable;
    t->setFlags(flags);
    t->setDisabled(!p->isEnabled());
}
