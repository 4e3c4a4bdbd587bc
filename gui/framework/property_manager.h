// The property manager of the program's property sheets: the kit's types plus four of its own
// (a reference to a channel or another object, a file path, an image of the panel's library and
// a 16-bit panel colour), the editor factory that makes their editors and writes edited values
// back, and the two path editors.
#pragma once

#include "gui/framework/property_browser.h"
#include "zelta7/cnumber.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>

class QAbstractItemModel;
class QLineEdit;
class QToolButton;
class QwwColorComboBox;
class TreeBox;
class panel;
class zelta7;

// Tags of three types of the manager; they carry no value.
struct cnumber_property_type {};
struct filepath_property_type {};
struct imagepath_property_type {};
// The value of a colour property: one panel colour word, 5-6-5.
struct color_property_type {
    std::uint16_t word = 0;
};
Q_DECLARE_METATYPE(cnumber_property_type)
Q_DECLARE_METATYPE(filepath_property_type)
Q_DECLARE_METATYPE(imagepath_property_type)
Q_DECLARE_METATYPE(color_property_type)

// The word as the project file writes colours: six lower-case hexadecimal digits, two a field.
std::string color565_text(const color_property_type& colour);
// Equal words, whatever colour they stand for.
bool color565_equal(const color_property_type& a, const color_property_type& b);

class property_manager : public QtVariantPropertyManager {
    Q_OBJECT
public:
    explicit property_manager(QObject* parent = nullptr);
    ~property_manager() override;

    static int cnumber_type_id();
    static int filepath_type_id();
    static int imagepath_type_id();
    static int color_type_id();

    bool isPropertyTypeSupported(int propertyType) const override;
    QString valueText(const QtProperty* p) const override;
    QIcon valueIcon(const QtProperty* p) const override;

    // What the tree box editor of a reference property offers: its model (owned by the box),
    // whether it may be cleared, and the pattern a typed reference must match (empty: any).
    virtual QAbstractItemModel* signal_model(QtProperty* p);
    virtual bool signal_allows_empty(QtProperty* p);
    virtual QString signal_pattern(QtProperty* p);

    // Values of a property the manager does not hold read as the empty reference, the empty
    // text and black. References and colours announce a change only; paths every setting.
    cnumber signal_value(const QtProperty* p) const;
    void set_signal_value(QtProperty* p, const cnumber& value);
    QString filepath_value(const QtProperty* p) const;
    void set_filepath_value(QtProperty* p, const QString& value);
    QString imagepath_value(const QtProperty* p) const;
    void set_imagepath_value(QtProperty* p, const QString& value);
    std::uint16_t color_value(const QtProperty* p) const;
    void set_color_value(QtProperty* p, std::uint16_t value);

    // The configuration whose objects name the references; null: references show their text.
    zelta7* root() const { return root_; }
    void set_root(zelta7* root) { root_ = root; }
    // The panel whose image library the image editors offer.
    panel* image_panel() const { return panel_; }
    void set_panel(panel* p) { panel_ = p; }

protected:
    void initializeProperty(QtProperty* p) override;
    void uninitializeProperty(QtProperty* p) override;

private:
    QHash<const QtProperty*, cnumber> signals_;
    QHash<const QtProperty*, QString> filepaths_;
    QHash<const QtProperty*, QString> imagepaths_;
    QHash<const QtProperty*, std::uint16_t> colors_;
    zelta7* root_ = nullptr;
    panel* panel_ = nullptr;
};

// A read-only path with a clear button and a "..." button that asks for another one.
class path_editor_base : public QWidget {
    Q_OBJECT
public:
    QString value() const;
    void set_value(const QString& text);
    QLineEdit* line() const { return line_; }
    QToolButton* clear_button() const { return clear_button_; }
    QToolButton* browse_button() const { return browse_button_; }

signals:
    void valueChanged();

public slots:
    virtual void button_clicked() = 0;
    void on_clear();

protected:
    explicit path_editor_base(QWidget* parent);
    void update_clear_button();
    // Clears flag for the length of a question, restoring it only where it was set before.
    template <class F>
    static void run_busy(bool& flag, F question)
    {
        const bool was_idle = flag;
        flag = false;
        try {
            question();
        } catch (...) {
            flag = was_idle;
            throw;
        }
        flag = was_idle;
    }

private:
    QLineEdit* line_;
    QToolButton* clear_button_;
    QToolButton* browse_button_;
};

class filepath : public path_editor_base {
    Q_OBJECT
public:
    // False while the file question of any path editor is open.
    static bool idle;
    explicit filepath(QWidget* parent = nullptr);

public slots:
    void button_clicked() override;
};

class imagepath : public path_editor_base {
    Q_OBJECT
public:
    // False while the image library of any image editor is open.
    static bool idle;
    imagepath(QWidget* parent, panel* library_panel);
    panel* library_panel() const { return panel_; }

public slots:
    void button_clicked() override;

private:
    panel* panel_;
};

class property_manager_factory : public QtVariantEditorFactory {
    Q_OBJECT
public:
    explicit property_manager_factory(QObject* parent = nullptr);

    QWidget* createEditor(QtVariantPropertyManager* manager, QtProperty* property, QWidget* parent) override;

    // False while an editor of a kind this factory has made has a question or popup open,
    // so that no project file is written meanwhile.
    Q_INVOKABLE bool is_autosave_allowed() const;

public slots:
    void slotSetValue();
    void slotSetValue(int);

protected:
    void refresh_editor(QWidget* editor, QtProperty* property) override;

private:
    QHash<QWidget*, QtProperty*> tree_boxes_;
    QHash<QWidget*, QtProperty*> filepaths_;
    QHash<QWidget*, QtProperty*> imagepaths_;
    QHash<QWidget*, QtProperty*> colors_;
};
