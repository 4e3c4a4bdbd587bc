// The properties of the property sheets and the manager that creates them and holds their
// values: bool, int (minimum, maximum), text (regExp; panelText: the editor is a panel line,
// see panel_line.h), rectangle (four int sub-properties),
// colour, enumeration (enumNames, enumIcons) and group, with the operations and signals the
// sheets use under their usual names. A subclass adds types of its own through the virtual
// operations. Browsers and editor factories follow the properties through an observer list
// that blocked signals do not silence, so a sheet never shows a stale value.
#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <vector>

class QtVariantPropertyManager;

using QtIconMap = QMap<int, QIcon>;
// Tags of the enumeration and group types; they carry no value.
struct QtEnumPropertyType {};
struct QtGroupPropertyType {};
Q_DECLARE_METATYPE(QtEnumPropertyType)
Q_DECLARE_METATYPE(QtGroupPropertyType)
Q_DECLARE_METATYPE(QtIconMap)

class QtProperty {
public:
    // Detaches the property from its parents and children and tells its manager.
    virtual ~QtProperty();
    QtProperty(const QtProperty&) = delete;
    QtProperty& operator=(const QtProperty&) = delete;

    QtVariantPropertyManager* propertyManager() const { return manager_; }
    QString propertyName() const { return name_; }
    void setPropertyName(const QString& name);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);

    QList<QtProperty*> subProperties() const { return children_; }
    QList<QtProperty*> parentProperties() const { return parents_; }
    // Appends p behind the last sub-property; a sub-property already here stays where it is.
    void addSubProperty(QtProperty* p);
    // Inserts p behind after (first when after is null or no child here).
    void insertSubProperty(QtProperty* p, QtProperty* after);
    void removeSubProperty(QtProperty* p);

    bool hasValue() const;
    QString valueText() const;
    QIcon valueIcon() const;

protected:
    explicit QtProperty(QtVariantPropertyManager* manager);

private:
    friend class QtVariantPropertyManager;
    bool is_ancestor_of(const QtProperty* p) const;

    QtVariantPropertyManager* manager_;
    QString name_;
    bool enabled_ = true;
    QList<QtProperty*> children_;
    QList<QtProperty*> parents_;
};

Q_DECLARE_METATYPE(QtProperty*)

class QtVariantProperty : public QtProperty {
public:
    QVariant value() const;
    QVariant attributeValue(const QString& attribute) const;
    int propertyType() const;
    void setValue(const QVariant& value);
    void setAttribute(const QString& attribute, const QVariant& value);

private:
    friend class QtVariantPropertyManager;
    explicit QtVariantProperty(QtVariantPropertyManager* manager) : QtProperty(manager) {}
};

// Who follows a manager's properties besides its signals: browsers and editor factories.
class property_observer {
public:
    virtual ~property_observer() = default;
    virtual void property_inserted(QtProperty* p, QtProperty* parent, QtProperty* after) = 0;
    virtual void property_removed(QtProperty* p, QtProperty* parent) = 0;
    // Value, attributes, name or enabled state.
    virtual void property_changed(QtProperty* p) = 0;
    virtual void property_destroyed(QtProperty* p) = 0;
    virtual void manager_destroyed(QtVariantPropertyManager* m) = 0;
};

class QtVariantPropertyManager : public QObject {
    Q_OBJECT
public:
    explicit QtVariantPropertyManager(QObject* parent = nullptr);
    ~QtVariantPropertyManager() override;

    static int enumTypeId();
    static int groupTypeId();
    static int iconMapTypeId();

    // A new property owned by the manager; null for a type the manager does not support.
    QtVariantProperty* addProperty(int propertyType, const QString& name = QString());
    QList<QtProperty*> properties() const;
    bool holds(const QtProperty* p) const { return types_.contains(p); }
    // Deletes every property.
    void clear();

    QtVariantProperty* variantProperty(const QtProperty* p) const;
    int propertyType(const QtProperty* p) const;
    virtual bool isPropertyTypeSupported(int propertyType) const;
    virtual QVariant value(const QtProperty* p) const;
    virtual QVariant attributeValue(const QtProperty* p, const QString& attribute) const;

    // The texts and icons the browser shows.
    virtual bool hasValue(const QtProperty* p) const;
    virtual QString valueText(const QtProperty* p) const;
    virtual QIcon valueIcon(const QtProperty* p) const;

    void add_observer(property_observer* o);
    void remove_observer(property_observer* o);

    // Leaves an enumeration with no entry selected, whatever its names: for a stored value that
    // none of its entries stands for. The browsers follow; valueChanged is not emitted, since
    // nobody picked anything and the edited object must keep its value.
    void clear_entry(QtProperty* p);

public slots:
    virtual void setValue(QtProperty* p, const QVariant& value);
    virtual void setAttribute(QtProperty* p, const QString& attribute, const QVariant& value);

signals:
    void valueChanged(QtProperty* property, const QVariant& value);
    void attributeChanged(QtProperty* property, const QString& attribute, const QVariant& value);
    void propertyChanged(QtProperty* property);
    void propertyInserted(QtProperty* property, QtProperty* parent, QtProperty* after);
    void propertyRemoved(QtProperty* property, QtProperty* parent);
    void propertyDestroyed(QtProperty* property);

protected:
    // Called for every new property of a supported type; the base gives the kit's types their
    // default value and sub-properties.
    virtual void initializeProperty(QtProperty* p);
    // Called before a property is deleted.
    virtual void uninitializeProperty(QtProperty* p);
    // Tells the browsers and factories, then emits propertyChanged.
    void property_changed(QtProperty* p);

private:
    friend class QtProperty;
    struct data {
        QVariant value;
        QMap<QString, QVariant> attributes;
        // The sub-properties the manager made for a rectangle or a colour, in order.
        QList<QtVariantProperty*> parts;
        QtProperty* whole = nullptr;
    };

    void notify_inserted(QtProperty* p, QtProperty* parent, QtProperty* after);
    void notify_removed(QtProperty* p, QtProperty* parent);
    void property_destroying(QtProperty* p);
    void set_kit_value(QtProperty* p, const QVariant& value, bool from_part);
    void sync_parts(QtProperty* p);
    void part_changed(QtProperty* part);

    QHash<const QtProperty*, int> types_;
    QList<QtProperty*> order_;
    QHash<const QtProperty*, data> data_;
    std::vector<property_observer*> observers_;
    bool clearing_ = false;
};
