/*
 * Keeps the values, attributes and sub-property links of the sheets' properties in the manager,
 * keyed by property pointer; QtProperty and QtVariantProperty forward their queries and setters to
 * it. addProperty registers a type, records creation order and calls initializeProperty, which
 * gives rectangles and colours four int parts linked back to their whole. set_kit_value clamps or
 * checks a new value, sync_parts pushes a whole's fields down to its parts, and part_changed
 * rebuilds the whole from its parts. Each notification helper calls the observers before emitting
 * its Qt signal, and a property's destructor reaches the manager through property_destroying,
 * which drops its data and deletes its parts.
 */
#include "gui/framework/property_kit.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QRegExp>
#include <QStringList>

#include <algorithm>
#include <climits>

namespace {

// Looks the text up in the QtVariantPropertyManager translation context; used for the part names
// and the bool texts.
QString kit_text(const char* text)
{
    return to_qstring(tr_utf8("QtVariantPropertyManager", text));
}

// An invalid or empty pattern places no limit on the text set_kit_value accepts.
bool has_restriction(const QRegExp& rx)
{
    return rx.isValid() && !rx.pattern().isEmpty();
}

} // namespace

// ---- QtProperty ---------------------------------------------------------------------------

QtProperty::QtProperty(QtVariantPropertyManager* manager) : manager_(manager) {}

// The manager hears first, while the property is still in its tables; for a whole,
// property_destroying deletes its parts there, and they unlink themselves from children_, so the
// second loop only meets the remaining sub-properties.
QtProperty::~QtProperty()
{
    if (manager_)
        manager_->property_destroying(this);
    // Loops run over copies so that the lists stay stable while observers and signal receivers run
    // inside notify_removed.
    for (QtProperty* parent : QList<QtProperty*>(parents_)) {
        parent->children_.removeAll(this);
        if (manager_)
            manager_->notify_removed(this, parent);
    }
    for (QtProperty* child : QList<QtProperty*>(children_)) {
        child->parents_.removeAll(this);
        if (manager_)
            manager_->notify_removed(child, this);
    }
}

void QtProperty::setPropertyName(const QString& name)
{
    // An unchanged name returns early, so observers hear only real changes.
    if (name_ == name)
        return;
    name_ = name;
    if (manager_)
        manager_->property_changed(this);
}

void QtProperty::setEnabled(bool on)
{
    // Same early return as for the name: setting the current state announces nothing.
    if (enabled_ == on)
        return;
    enabled_ = on;
    if (manager_)
        manager_->property_changed(this);
}

// Depth-first search through the children; because insertSubProperty refuses cycles, the recursion
// always ends.
bool QtProperty::is_ancestor_of(const QtProperty* p) const
{
    for (const QtProperty* child : children_)
        if (child == p || child->is_ancestor_of(p))
            return true;
    return false;
}

void QtProperty::addSubProperty(QtProperty* p)
{
    // Passes the current last child as after, so p lands at the end; with no children, after is
    // null and p goes to index 0.
    insertSubProperty(p, children_.isEmpty() ? nullptr : children_.last());
}

void QtProperty::insertSubProperty(QtProperty* p, QtProperty* after)
{
    // A child already here keeps its place; a property never becomes its own descendant.
    if (!p || p == this || children_.contains(p) || p->is_ancestor_of(this))
        return;
    // indexOf gives -1 for an after that is not a child, so at becomes 0 and p goes first.
    // Example: children A and B with after B give at 2.
    const int at = after ? children_.indexOf(after) + 1 : 0;
    children_.insert(at, p);
    p->parents_.append(this);
    if (manager_)
        manager_->notify_inserted(p, this, at > 0 ? children_.at(at - 1) : nullptr);
}

void QtProperty::removeSubProperty(QtProperty* p)
{
    // removeOne fails when p is not a child, so nothing is unlinked or announced.
    if (!children_.removeOne(p))
        return;
    p->parents_.removeAll(this);
    if (manager_)
        manager_->notify_removed(p, this);
}

bool QtProperty::hasValue() const
{
    // Without a manager, these accessors return false, empty text or a null icon.
    return manager_ && manager_->hasValue(this);
}

QString QtProperty::valueText() const
{
    return manager_ ? manager_->valueText(this) : QString();
}

QIcon QtProperty::valueIcon() const
{
    return manager_ ? manager_->valueIcon(this) : QIcon();
}

QVariant QtVariantProperty::value() const
{
    return propertyManager() ? propertyManager()->value(this) : QVariant();
}

QVariant QtVariantProperty::attributeValue(const QString& attribute) const
{
    return propertyManager() ? propertyManager()->attributeValue(this, attribute) : QVariant();
}

int QtVariantProperty::propertyType() const
{
    // 0 is also what the manager returns for a property it does not hold.
    return propertyManager() ? propertyManager()->propertyType(this) : 0;
}

void QtVariantProperty::setValue(const QVariant& value)
{
    // The setters do nothing without a manager.
    if (propertyManager())
        propertyManager()->setValue(this, value);
}

void QtVariantProperty::setAttribute(const QString& attribute, const QVariant& value)
{
    if (propertyManager())
        propertyManager()->setAttribute(this, attribute, value);
}

// ---- QtVariantPropertyManager -------------------------------------------------------------

QtVariantPropertyManager::QtVariantPropertyManager(QObject* parent) : QObject(parent)
{
    // Queued connections and signal spies carry properties too.
    qRegisterMetaType<QtProperty*>("QtProperty*");
}

QtVariantPropertyManager::~QtVariantPropertyManager()
{
    // clear runs first, so observers still hear each property's destruction while attached.
    // manager_destroyed then goes to a copy of the list, in case an observer removes itself.
    clear();
    for (property_observer* o : std::vector<property_observer*>(observers_))
        o->manager_destroyed(this);
}

int QtVariantPropertyManager::enumTypeId()
{
    // The static local registers the tag type once, on the first call, and caches the id. The
    // other type ids work the same way.
    static const int id = qRegisterMetaType<QtEnumPropertyType>("QtEnumPropertyType");
    return id;
}

int QtVariantPropertyManager::groupTypeId()
{
    static const int id = qRegisterMetaType<QtGroupPropertyType>("QtGroupPropertyType");
    return id;
}

int QtVariantPropertyManager::iconMapTypeId()
{
    static const int id = qRegisterMetaType<QtIconMap>("QtIconMap");
    return id;
}

bool QtVariantPropertyManager::isPropertyTypeSupported(int type) const
{
    // Only these seven types are accepted; addProperty returns null for any other, and an override
    // widens the set.
    return type == QVariant::Bool || type == QVariant::Int || type == QVariant::String || type == QVariant::Rect
        || type == QVariant::Color || type == enumTypeId() || type == groupTypeId();
}

QtVariantProperty* QtVariantPropertyManager::addProperty(int type, const QString& name)
{
    if (!isPropertyTypeSupported(type))
        return nullptr;
    auto* p = new QtVariantProperty(this);
    // name_ is set directly rather than through setPropertyName, so no change is announced before
    // the property is registered.
    p->name_ = name;
    types_.insert(p, type);
    // order_ keeps creation order, which clear depends on. initializeProperty runs last so it can
    // query the type and append the parts behind their whole.
    order_.append(p);
    initializeProperty(p);
    return p;
}

QList<QtProperty*> QtVariantPropertyManager::properties() const
{
    return order_;
}

// Each delete runs the destructor, which reaches property_destroying and removes the property from
// order_, so the loop shrinks the list itself. Deleting a whole also deletes its parts.
void QtVariantPropertyManager::clear()
{
    // Parts come after their whole, so the last one is never the whole of a later one.
    while (!order_.isEmpty())
        delete order_.last();
}

QtVariantProperty* QtVariantPropertyManager::variantProperty(const QtProperty* p) const
{
    // Every held property was made as a QtVariantProperty by addProperty, which is what the
    // downcast relies on.
    return holds(p) ? static_cast<QtVariantProperty*>(const_cast<QtProperty*>(p)) : nullptr;
}

int QtVariantPropertyManager::propertyType(const QtProperty* p) const
{
    // 0 for a property this manager does not hold.
    return types_.value(p, 0);
}

void QtVariantPropertyManager::initializeProperty(QtProperty* p)
{
    const int type = propertyType(p);
    // operator[] creates the entry, so even a type given no defaults here, such as group, has
    // data.
    data& d = data_[p];
    if (type == QVariant::Bool) {
        d.value = false;
    } else if (type == QVariant::Int) {
        d.value = 0;
        // Int defaults to the range -INT_MAX..INT_MAX with a step of 1.
        d.attributes.insert(QStringLiteral("minimum"), -INT_MAX);
        d.attributes.insert(QStringLiteral("maximum"), INT_MAX);
        d.attributes.insert(QStringLiteral("singleStep"), 1);
    } else if (type == QVariant::String) {
        d.value = QString();
        d.attributes.insert(QStringLiteral("regExp"), QRegExp());
        d.attributes.insert(QStringLiteral("panelText"), false);
    } else if (type == enumTypeId()) {
        // -1 means no entry is selected; it is the only value an empty name list accepts.
        d.value = -1;
        d.attributes.insert(QStringLiteral("enumNames"), QStringList());
        d.attributes.insert(QStringLiteral("enumIcons"), QVariant::fromValue(QtIconMap()));
    } else if (type == QVariant::Rect || type == QVariant::Color) {
        const bool rect = type == QVariant::Rect;
        d.value = rect ? QVariant(QRect()) : QVariant(QColor(0, 0, 0));
        // Row 0 holds the colour channels and row 1 the rectangle fields; rect picks the row.
        const char* names[2][4] = { { "Red", "Green", "Blue", "Alpha" }, { "X", "Y", "Width", "Height" } };
        QList<QtVariantProperty*> parts;
        for (const char* name : names[rect ? 1 : 0]) {
            // Each part is an ordinary int property from addProperty, so it sits in order_ after
            // its whole and starts with the int defaults, which are then narrowed.
            QtVariantProperty* part = addProperty(QVariant::Int, kit_text(name));
            // data_ is indexed afresh because addProperty inserts into the hash and may move
            // entries; d is not touched again after this point.
            data& pd = data_[part];
            pd.whole = p;
            if (!rect) {
                // Colour channels run 0..255 and start at 0, except Alpha at 255, matching the
                // opaque black default. Rectangle Width and Height start their range at 0; X and Y
                // keep the full range.
                pd.attributes[QStringLiteral("minimum")] = 0;
                pd.attributes[QStringLiteral("maximum")] = 255;
                pd.value = std::string(name) == "Alpha" ? 255 : 0;
            } else if (std::string(name) == "Width" || std::string(name) == "Height") {
                pd.attributes[QStringLiteral("minimum")] = 0;
            }
            parts.append(part);
            // addSubProperty announces each part to the observers as it is linked.
            p->addSubProperty(part);
        }
        // Set through a fresh lookup rather than through d, which the inserts may have
        // invalidated.
        data_[p].parts = parts;
    }
}

void QtVariantPropertyManager::uninitializeProperty(QtProperty*) {}

QVariant QtVariantPropertyManager::value(const QtProperty* p) const
{
    // An unknown property gives a default data and so an invalid QVariant.
    return data_.value(p).value;
}

QVariant QtVariantPropertyManager::attributeValue(const QtProperty* p, const QString& attribute) const
{
    return data_.value(p).attributes.value(attribute);
}

bool QtVariantPropertyManager::hasValue(const QtProperty* p) const
{
    // Groups carry no value, and neither does a property this manager does not hold.
    return holds(p) && propertyType(p) != groupTypeId();
}

QString QtVariantPropertyManager::valueText(const QtProperty* p) const
{
    const int type = propertyType(p);
    const QVariant v = value(p);
    if (type == QVariant::Bool)
        return v.toBool() ? kit_text("True") : kit_text("False");
    if (type == QVariant::Int)
        return QString::number(v.toInt());
    if (type == QVariant::String)
        return v.toString();
    if (type == QVariant::Rect) {
        const QRect r = v.toRect();
        // Example: QRect(10, 20, 30, 40) shows as [(10, 20), 30 x 40].
        return QStringLiteral("[(%1, %2), %3 x %4]").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    if (type == QVariant::Color) {
        const QColor c = v.value<QColor>();
        // Example: opaque red shows as [255, 0, 0] (255).
        return QStringLiteral("[%1, %2, %3] (%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
    }
    if (type == enumTypeId()) {
        const QStringList names = attributeValue(p, QStringLiteral("enumNames")).toStringList();
        const int i = v.toInt();
        // -1, or an index past the names, gives empty text.
        return i >= 0 && i < names.size() ? names.at(i) : QString();
    }
    return QString();
}

QIcon QtVariantPropertyManager::valueIcon(const QtProperty* p) const
{
    const int type = propertyType(p);
    if (type == enumTypeId())
        return attributeValue(p, QStringLiteral("enumIcons")).value<QtIconMap>().value(value(p).toInt());
    if (type == QVariant::Color) {
        // The colour swatch is a 16 by 16 pixmap filled with the current colour.
        QPixmap pixmap(16, 16);
        pixmap.fill(value(p).value<QColor>());
        return QIcon(pixmap);
    }
    return QIcon();
}

void QtVariantPropertyManager::setValue(QtProperty* p, const QVariant& value)
{
    if (!holds(p))
        return;
    set_kit_value(p, value, false);
}

void QtVariantPropertyManager::clear_entry(QtProperty* p)
{
    // Only enumerations are affected. It writes -1 directly, bypassing set_kit_value, which
    // rejects -1 when names exist.
    if (!holds(p) || propertyType(p) != enumTypeId())
        return;
    data& d = data_[p];
    if (d.value.toInt() == -1)
        return;
    d.value = -1;
    property_changed(p);
}

void QtVariantPropertyManager::set_kit_value(QtProperty* p, const QVariant& value, bool from_part)
{
    const int type = propertyType(p);
    data& d = data_[p];
    QVariant next;
    if (type == QVariant::Bool) {
        next = value.toBool();
    } else if (type == QVariant::Int) {
        const int lo = d.attributes.value(QStringLiteral("minimum")).toInt();
        const int hi = d.attributes.value(QStringLiteral("maximum")).toInt();
        // Clamps into [minimum, maximum]. Example: with a range of 0..255, 300 becomes 255 and -5
        // becomes 0.
        next = std::min(std::max(value.toInt(), lo), hi);
    } else if (type == QVariant::String) {
        const QString text = value.toString();
        QRegExp rx = d.attributes.value(QStringLiteral("regExp")).toRegExp();
        // Text that does not match the whole pattern is dropped without notice, and the stored
        // text stays.
        if (has_restriction(rx) && !rx.exactMatch(text))
            return;
        next = text;
    } else if (type == QVariant::Rect) {
        QRect r = value.toRect();
        // A negative width or height becomes 0; x and y are taken as given.
        r.setWidth(std::max(r.width(), 0));
        r.setHeight(std::max(r.height(), 0));
        next = r;
    } else if (type == QVariant::Color) {
        next = value.value<QColor>();
    } else if (type == enumTypeId()) {
        const int n = d.attributes.value(QStringLiteral("enumNames")).toStringList().size();
        const int i = value.toInt();
        // Only an empty list takes -1; an index past the list is ignored.
        if (n == 0 ? i != -1 : (i < 0 || i >= n))
            return;
        next = i;
    } else {
        // Types the base does not handle, including group and a subclass's own types, are ignored
        // here.
        return;
    }
    // An unchanged value sends nothing.
    if (d.value == next)
        return;
    d.value = next;
    // Receivers may add properties, which moves the data: keep what is needed afterwards.
    const bool is_part = d.whole != nullptr;
    // A whole set from outside pushes its fields to its parts. A whole rebuilt from its parts
    // skips this step, since the parts already hold those fields.
    if (!from_part)
        sync_parts(p);
    emit valueChanged(p, next);
    property_changed(p);
    // whole is read again because property_destroying clears it for the parts of a whole that is
    // being destroyed.
    if (is_part && data_.value(p).whole)
        part_changed(p);
}

void QtVariantPropertyManager::sync_parts(QtProperty* p)
{
    const data& d = data_[p];
    // Only a whole that still has all four parts takes part; any other property returns here.
    if (d.parts.size() != 4)
        return;
    int v[4];
    if (propertyType(p) == QVariant::Rect) {
        const QRect r = d.value.toRect();
        v[0] = r.x();
        v[1] = r.y();
        v[2] = r.width();
        v[3] = r.height();
    } else {
        const QColor c = d.value.value<QColor>();
        v[0] = c.red();
        v[1] = c.green();
        v[2] = c.blue();
        v[3] = c.alpha();
    }
    // The list is copied because the emits below may add properties and move data_ entries, which
    // would invalidate d.
    const QList<QtVariantProperty*> parts = d.parts;
    for (int i = 0; i < 4; ++i) {
        data& pd = data_[parts[i]];
        // Only parts whose field changed are written and announced. They are written directly, not
        // through set_kit_value, so part_changed does not fire back.
        if (pd.value.toInt() == v[i])
            continue;
        pd.value = v[i];
        emit valueChanged(parts[i], v[i]);
        property_changed(parts[i]);
    }
}

void QtVariantPropertyManager::part_changed(QtProperty* part)
{
    // Reads every part's current field, in X, Y, Width, Height or Red, Green, Blue, Alpha order.
    QtProperty* whole = data_[part].whole;
    const QList<QtVariantProperty*> parts = data_[whole].parts;
    if (parts.size() != 4)
        return;
    const int v[4] = { data_[parts[0]].value.toInt(), data_[parts[1]].value.toInt(), data_[parts[2]].value.toInt(),
        data_[parts[3]].value.toInt() };
    if (propertyType(whole) == QVariant::Rect)
        set_kit_value(whole, QRect(v[0], v[1], v[2], v[3]), true);
    else
        set_kit_value(whole, QColor(v[0], v[1], v[2], v[3]), true);
}

void QtVariantPropertyManager::setAttribute(QtProperty* p, const QString& attribute, const QVariant& value)
{
    if (!holds(p))
        return;
    const int type = propertyType(p);
    data& d = data_[p];
    if (type == QVariant::Int && (attribute == QLatin1String("minimum") || attribute == QLatin1String("maximum"))) {
        int lo = d.attributes.value(QStringLiteral("minimum")).toInt();
        int hi = d.attributes.value(QStringLiteral("maximum")).toInt();
        if (attribute == QLatin1String("minimum")) {
            lo = value.toInt();
            // Raising the minimum past the maximum drags the maximum along, and lowering the
            // maximum does the same to the minimum. Example: with a range of 0..10, a minimum of
            // 20 gives 20..20.
            hi = std::max(hi, lo);
        } else {
            hi = value.toInt();
            lo = std::min(hi, lo);
        }
        if (lo == d.attributes.value(QStringLiteral("minimum")).toInt()
            && hi == d.attributes.value(QStringLiteral("maximum")).toInt())
            return;
        d.attributes[QStringLiteral("minimum")] = lo;
        d.attributes[QStringLiteral("maximum")] = hi;
        // v is read before the emit, because receivers may move data_ entries and invalidate d.
        const int v = d.value.toInt();
        emit attributeChanged(p, attribute, value.toInt());
        // A value now outside the range is re-clamped through set_kit_value, which announces the
        // change. Example: value 5 with a new minimum of 8 becomes 8. Otherwise only
        // propertyChanged follows.
        if (v < lo || v > hi)
            set_kit_value(p, v, false);
        else
            property_changed(p);
    } else if (type == QVariant::Int && attribute == QLatin1String("singleStep")) {
        // The step does not affect the value, so no propertyChanged follows.
        d.attributes[attribute] = value.toInt();
        emit attributeChanged(p, attribute, value);
    } else if (type == QVariant::String && attribute == QLatin1String("regExp")) {
        // The stored text is not checked against a new pattern; the pattern only applies to later
        // values.
        d.attributes[attribute] = value.toRegExp();
        emit attributeChanged(p, attribute, value);
        property_changed(p);
    } else if (type == QVariant::String && attribute == QLatin1String("panelText")) {
        d.attributes[attribute] = value.toBool();
        emit attributeChanged(p, attribute, value);
        property_changed(p);
    } else if (type == enumTypeId() && attribute == QLatin1String("enumNames")) {
        const QStringList names = value.toStringList();
        if (names == d.attributes.value(attribute).toStringList())
            return;
        d.attributes[attribute] = names;
        // Any change to the names resets the selection to the first entry, or to -1 for an empty
        // list. valueChanged is emitted even when the index was already 0. entry is copied so that
        // the emits no longer need d.
        d.value = names.isEmpty() ? -1 : 0;
        const QVariant entry = d.value;
        emit attributeChanged(p, attribute, names);
        emit valueChanged(p, entry);
        property_changed(p);
    } else if (type == enumTypeId() && attribute == QLatin1String("enumIcons")) {
        d.attributes[attribute] = QVariant::fromValue(value.value<QtIconMap>());
        emit attributeChanged(p, attribute, value);
        property_changed(p);
    }
}

void QtVariantPropertyManager::add_observer(property_observer* o)
{
    // A second add is ignored, so each observer hears each event once.
    if (std::find(observers_.begin(), observers_.end(), o) == observers_.end())
        observers_.push_back(o);
}

void QtVariantPropertyManager::remove_observer(property_observer* o)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

void QtVariantPropertyManager::property_changed(QtProperty* p)
{
    // Iterates over a copy, so an observer may add or remove observers while being notified.
    for (property_observer* o : std::vector<property_observer*>(observers_))
        o->property_changed(p);
    emit propertyChanged(p);
}

void QtVariantPropertyManager::notify_inserted(QtProperty* p, QtProperty* parent, QtProperty* after)
{
    for (property_observer* o : std::vector<property_observer*>(observers_))
        o->property_inserted(p, parent, after);
    emit propertyInserted(p, parent, after);
}

void QtVariantPropertyManager::notify_removed(QtProperty* p, QtProperty* parent)
{
    for (property_observer* o : std::vector<property_observer*>(observers_))
        o->property_removed(p, parent);
    emit propertyRemoved(p, parent);
}

void QtVariantPropertyManager::property_destroying(QtProperty* p)
{
    // Called from ~QtProperty; a property this manager does not hold has nothing to tear down.
    if (!holds(p))
        return;
    for (property_observer* o : std::vector<property_observer*>(observers_))
        o->property_destroyed(p);
    emit propertyDestroyed(p);
    // uninitializeProperty runs while types_ still holds the type, so an override can still call
    // propertyType.
    uninitializeProperty(p);
    // take removes the entry and keeps a copy, because deleting the parts below edits data_ again.
    const data d = data_.take(p);
    types_.remove(p);
    order_.removeAll(p);
    // p is only a QtProperty by now (its derived part went first): the parts are compared as
    // such, never p cast down.
    if (d.whole && data_.contains(d.whole)) {
        QList<QtVariantProperty*>& parts = data_[d.whole].parts;
        for (int i = parts.size() - 1; i >= 0; --i)
            if (static_cast<QtProperty*>(parts[i]) == p)
                parts.removeAt(i);
    }
    // The manager made the parts; they go with their whole.
    for (QtVariantProperty* part : d.parts) {
        // Clearing whole first keeps each part's own teardown away from the parts list of the
        // whole being destroyed.
        data_[part].whole = nullptr;
        delete part;
    }
}
