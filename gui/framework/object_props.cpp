/*
 * Shows the properties of one props_editor in the tree browser and keeps the editor factory bound
 * to it. current_ is paired with a QPointer to the same object, so a deleted editor reads as none
 * instead of dangling.
 */
#include "gui/framework/object_props.h"

#include <QWidget>

object_props::object_props(QWidget* parent) : QtTreePropertyBrowser(parent)
{
    setResizeMode(Interactive);
}

props_editor* object_props::current() const
{
    return current_alive_ ? current_ : nullptr;
}

void object_props::reset_manager()
{
    props_editor* e = current();
    if (e)
        unsetFactoryForManager(e);
    delete factory_;
    factory_ = new property_manager_factory(this);
    if (e)
        setFactoryForManager(e, factory_);
}

void object_props::show_properties(props_editor* e)
{
    clear();
    if (!e) {
        current_ = nullptr;
        current_alive_ = nullptr;
        return;
    }
    if (factory_)
        setFactoryForManager(e, factory_);
    for (QtProperty* p : e->shown()) {
        QtBrowserItem* item = addProperty(p);
        if (item && e->propertyType(p) != QVariant::Color)
            setExpanded(item, true);
    }
    current_ = e;
    // The QPointer watches the property_manager base, which is the editor's QObject part.
    current_alive_ = static_cast<QObject*>(static_cast<property_manager*>(e));
}

bool object_props::is_autosave_allowed() const
{
    return !factory_ || factory_->is_autosave_allowed();
}

props_editor::props_editor(QObject* parent) : property_manager(parent)
{
    if (auto* w = qobject_cast<QWidget*>(parent))
        make_emitter(w);
}

void props_editor::add_shown(QtProperty* p)
{
    if (p && !shown_.contains(p))
        shown_.append(p);
}

void props_editor::set_enum_value(QtProperty* p, std::uint32_t raw)
{
    // The raw value is looked up among the values behind the entries. A value not among them gives
    // -1, which show_enum_entry turns into no selection.
    show_enum_entry(p, enum_values_.value(p).indexOf(static_cast<int>(raw)));
}

void show_enum_entry(QtProperty* p, int index)
{
    QtVariantPropertyManager* m = p->propertyManager();
    const int count = m->attributeValue(p, QStringLiteral("enumNames")).toStringList().size();
    if (index >= 0 && index < count)
        m->setValue(p, index);
    else
        m->clear_entry(p);
}
