/*
 * Extends the kit manager with four types of its own: a channel reference, a file path, a library
 * image path and a 16-bit 565 colour. Each type is kept in its own hash keyed by property, and the
 * file supplies the widgets that edit them. initializeProperty and uninitializeProperty add and
 * drop the hash entries, and each set_*_value stores the value, emits valueChanged and notifies
 * the observers. property_manager_factory builds a TreeBox, a path editor or a colour combo for
 * these types and records which property each editor serves. slotSetValue writes edits back, and
 * refresh_editor shows the manager's value again while the editor's signals are blocked.
 */
#include "gui/framework/property_manager.h"

#include "common/text_encoding.h"
#include "common/translation.h"
#include "gui/framework/color_combo.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/tree_box.h"
#include "gui/models/proxy_model.h"
#include "gui/shell/prompt.h"
#include "zelta7/channels/channel.h"
#include "zelta7/schemes/converter.h"
#include "zelta7/zelta7.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalBlocker>
#include <QToolButton>

#include <stdexcept>

// Busy flags shared by all path editors of a kind. They start true, are passed to run_busy by
// button_clicked, and are read by is_autosave_allowed.
bool filepath::idle = true;
bool imagepath::idle = true;

namespace {

// The reference a tree box's text names; a number too large for a reference names nothing
// rather than escaping from a slot.
cnumber box_reference(const TreeBox& box)
{
    try {
        return treebox_get_signal(box);
    } catch (const std::out_of_range&) {
        // The default cnumber, the same value a new reference property starts with.
        return cnumber();
    }
}

} // namespace

// ---- property_manager ---------------------------------------------------------------------

property_manager::property_manager(QObject* parent) : QtVariantPropertyManager(parent) {}

property_manager::~property_manager()
{
    // While this class still answers for its own types.
    clear();
}

int property_manager::cnumber_type_id()
{
    static const int id = qRegisterMetaType<cnumber_property_type>("cnumber_property_type");
    return id;
}

int property_manager::filepath_type_id()
{
    static const int id = qRegisterMetaType<filepath_property_type>("filepath_property_type");
    return id;
}

int property_manager::imagepath_type_id()
{
    static const int id = qRegisterMetaType<imagepath_property_type>("imagepath_property_type");
    return id;
}

int property_manager::color_type_id()
{
    static const int id = qRegisterMetaType<color_property_type>("color_property_type");
    return id;
}

bool property_manager::isPropertyTypeSupported(int type) const
{
    // The manager's own types are checked first; anything else falls through to the kit's list.
    if (type == cnumber_type_id() || type == filepath_type_id() || type == imagepath_type_id() || type == color_type_id())
        return true;
    return QtVariantPropertyManager::isPropertyTypeSupported(type);
}

void property_manager::initializeProperty(QtProperty* p)
{
    const int type = propertyType(p);
    // These types never reach the base initializeProperty, so the kit's value() gives an invalid
    // QVariant for them, and their state lives only in these hashes.
    if (type == cnumber_type_id())
        signals_.insert(p, cnumber());
    else if (type == filepath_type_id())
        filepaths_.insert(p, QString());
    else if (type == imagepath_type_id())
        imagepaths_.insert(p, QString());
    else if (type == color_type_id())
        colors_.insert(p, 0);
    else
        QtVariantPropertyManager::initializeProperty(p);
}

void property_manager::uninitializeProperty(QtProperty* p)
{
    // Removing an absent key does nothing, so all four hashes are cleared whatever the type.
    signals_.remove(p);
    filepaths_.remove(p);
    imagepaths_.remove(p);
    colors_.remove(p);
    QtVariantPropertyManager::uninitializeProperty(p);
}

QString property_manager::valueText(const QtProperty* p) const
{
    const auto s = signals_.constFind(p);
    if (s != signals_.constEnd()) {
        const cnumber& r = s.value();
        // With root_ set, a channel's display name comes first, then a regulator or stage name
        // when the index is in range. Otherwise the reference's own display text is used, or empty
        // text for an invalid reference.
        if (root_) {
            if (const channel* ch = root_->chans.find_channel(r))
                return to_qstring(ch->display_name());
            if (r.group == cnumber::regulator_code && r.index < root_->regulators().size())
                return to_qstring(root_->regulators().at(r.index).display_name());
            if (r.group == cnumber::stage_code && r.index < root_->stages.size())
                return to_qstring(root_->stages.at(r.index).display_name());
        }
        return r.is_valid() ? to_qstring(r.to_display_text()) : QString();
    }
    if (filepaths_.contains(p))
        return filepaths_.value(p);
    if (imagepaths_.contains(p))
        return imagepaths_.value(p);
    if (colors_.contains(p))
        return to_qstring(color565_text({colors_.value(p)}));
    return QtVariantPropertyManager::valueText(p);
}

QIcon property_manager::valueIcon(const QtProperty* p) const
{
    if (colors_.contains(p)) {
        // The swatch is a 100 by 100 pixmap filled with the 565 colour converted to a QColor.
        QPixmap pixmap(100, 100);
        pixmap.fill(color565_to_qcolor(colors_.value(p)));
        return QIcon(pixmap);
    }
    return QtVariantPropertyManager::valueIcon(p);
}

QAbstractItemModel* property_manager::signal_model(QtProperty*)
{
    // Defaults that createEditor uses for a reference editor: no model, no empty reference allowed
    // and no pattern.
    return nullptr;
}

bool property_manager::signal_allows_empty(QtProperty*)
{
    return false;
}

QString property_manager::signal_pattern(QtProperty*)
{
    return QString();
}

cnumber property_manager::signal_value(const QtProperty* p) const
{
    // A default cnumber for a property that is not a reference.
    return signals_.value(p, cnumber());
}

void property_manager::set_signal_value(QtProperty* p, const cnumber& value)
{
    const auto it = signals_.find(p);
    // Only group and index are compared. An unknown property or an equal reference returns without
    // notice.
    if (it == signals_.end() || (it.value().group == value.group && it.value().index == value.index))
        return;
    it.value() = value;
    // The signal carries the reference as text, or empty text for an invalid reference, not the
    // cnumber itself.
    emit valueChanged(p, value.is_valid() ? to_qstring(value.to_text()) : QString());
    property_changed(p);
}

QString property_manager::filepath_value(const QtProperty* p) const
{
    return filepaths_.value(p);
}

void property_manager::set_filepath_value(QtProperty* p, const QString& value)
{
    const auto it = filepaths_.find(p);
    if (it == filepaths_.end())
        return;
    // Announced also when unchanged: choosing the same file again imports it again.
    it.value() = value;
    emit valueChanged(p, value);
    property_changed(p);
}

QString property_manager::imagepath_value(const QtProperty* p) const
{
    return imagepaths_.value(p);
}

void property_manager::set_imagepath_value(QtProperty* p, const QString& value)
{
    const auto it = imagepaths_.find(p);
    if (it == imagepaths_.end())
        return;
    // Like a file path, an image path is stored and announced even when it is unchanged.
    it.value() = value;
    emit valueChanged(p, value);
    property_changed(p);
}

std::string color565_text(const color_property_type& colour)
{
    return color565_to_hex(colour.word);
}

bool color565_equal(const color_property_type& a, const color_property_type& b)
{
    return a.word == b.word;
}

std::uint16_t property_manager::color_value(const QtProperty* p) const
{
    return colors_.value(p, 0);
}

void property_manager::set_color_value(QtProperty* p, std::uint16_t value)
{
    const auto it = colors_.find(p);
    // Colours are compared by their 16-bit word.
    if (it == colors_.end() || color565_equal({it.value()}, {value}))
        return;
    it.value() = value;
    // valueChanged carries the colour as a QColor, not the word.
    emit valueChanged(p, color565_to_qcolor(value));
    property_changed(p);
}

// ---- path editors -------------------------------------------------------------------------

path_editor_base::path_editor_base(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    line_ = new QLineEdit(this);
    // Read-only: the path changes only through the two buttons or set_value.
    line_->setReadOnly(true);
    layout->addWidget(line_);
    clear_button_ = new QToolButton(this);
    clear_button_->setIcon(QIcon(QStringLiteral(":images/clear_tree_box.png")));
    clear_button_->setCursor(Qt::ArrowCursor);
    clear_button_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; }"));
    // Hidden while the line is empty; update_clear_button keeps it in step with the text.
    clear_button_->hide();
    layout->addWidget(clear_button_);
    browse_button_ = new QToolButton(this);
    browse_button_->setText(QStringLiteral("..."));
    layout->addWidget(browse_button_);
    connect(clear_button_, SIGNAL(clicked()), this, SLOT(on_clear()));
    connect(browse_button_, SIGNAL(clicked()), this, SLOT(button_clicked()));
}

QString path_editor_base::value() const
{
    return line_->text();
}

void path_editor_base::set_value(const QString& text)
{
    // Also emits valueChanged when called from the factory. createEditor calls it before
    // connecting, and refresh_editor blocks the editor's signals around it.
    line_->setText(text);
    update_clear_button();
    emit valueChanged();
}

void path_editor_base::on_clear()
{
    // The emit reaches slotSetValue, which stores an empty path.
    line_->clear();
    clear_button_->hide();
    emit valueChanged();
}

void path_editor_base::update_clear_button()
{
    clear_button_->setVisible(!line_->text().isEmpty());
}

filepath::filepath(QWidget* parent) : path_editor_base(parent) {}

void filepath::button_clicked()
{
    // An empty name from the dialog leaves the path as it was.
    run_busy(idle, [this] {
        const QString filter = to_qstring(tr_format("converter", "Image Files (%1%)", converter::file_filter()));
        const QString name = prompt::current().open_file_name(this, to_qstring(tr_utf8("filepath", "Open Image")), value(), filter);
        if (!name.isEmpty())
            set_value(name);
        update_clear_button();
    });
}

imagepath::imagepath(QWidget* parent, panel* library_panel) : path_editor_base(parent), panel_(library_panel) {}

void imagepath::button_clicked()
{
    run_busy(idle, [this] {
        const QString name = prompt::current().library_image(this, value(), panel_);
        if (!name.isEmpty())
            set_value(name);
        update_clear_button();
    });
}

// ---- property_manager_factory -------------------------------------------------------------

property_manager_factory::property_manager_factory(QObject* parent) : QtVariantEditorFactory(parent) {}

QWidget* property_manager_factory::createEditor(QtVariantPropertyManager* manager, QtProperty* property, QWidget* parent)
{
    // Properties not held by a property_manager go to the kit's factory.
    auto* m = qobject_cast<property_manager*>(manager);
    if (!m || !m->holds(property))
        return QtVariantEditorFactory::createEditor(manager, property, parent);
    const int type = m->propertyType(property);
    if (type == property_manager::cnumber_type_id()) {
        auto* box = new TreeBox(parent);
        connect_navigate(box, box);
        box->set_allow_empty(m->signal_allows_empty(property));
        if (QAbstractItemModel* model = m->signal_model(property)) {
            auto* proxy = qobject_cast<proxy_model*>(model);
            box->set_model(model, proxy ? proxy->completion_list() : QStringList());
            // The box owns its tree: each editor makes a new one, which goes with the editor
            // rather than piling up under the sheet.
            model->setParent(box);
        }
        box->set_pattern(m->signal_pattern(property));
        box->setFocusPolicy(Qt::ClickFocus);
        const cnumber r = m->signal_value(property);
        // Shows the reference's text for a valid reference, and otherwise the manager's display
        // text.
        box->set_value(r.is_valid() ? to_qstring(r.to_text()) : m->valueText(property), Qt::UserRole);
        // These maps record which property each editor serves, so slotSetValue can choose the
        // setter by the kind of editor.
        tree_boxes_.insert(box, property);
        track_editor(box, property);
        connect(box, SIGNAL(valueChanged()), this, SLOT(slotSetValue()));
        return box;
    }
    if (type == property_manager::filepath_type_id() || type == property_manager::imagepath_type_id()) {
        const bool image = type == property_manager::imagepath_type_id();
        path_editor_base* editor = image ? static_cast<path_editor_base*>(new imagepath(parent, m->image_panel()))
                                         : static_cast<path_editor_base*>(new filepath(parent));
        editor->setFocusPolicy(Qt::ClickFocus);
        // Called before connect, so this first fill does not write back.
        editor->set_value(m->valueText(property));
        (image ? imagepaths_ : filepaths_).insert(editor, property);
        track_editor(editor, property);
        connect(editor, SIGNAL(valueChanged()), this, SLOT(slotSetValue()));
        return editor;
    }
    if (type == property_manager::color_type_id()) {
        auto* box = new QwwColorComboBox(parent);
        box->setFocusPolicy(Qt::ClickFocus);
        box->setColorDialogEnabled(true);
        // The palette entries are labelled with their hex text; setColorDialogEnabled also allows
        // colours outside the palette.
        for (std::uint16_t c : color565_standard_palette)
            box->addColor(color565_to_qcolor(c), to_qstring(color565_text({c})));
        box->setCurrentColor(color565_to_qcolor(m->color_value(property)));
        colors_.insert(box, property);
        track_editor(box, property);
        // activated(int) goes through the int overload, which drops the index and reads the
        // current colour.
        connect(box, SIGNAL(activated(int)), this, SLOT(slotSetValue(int)));
        return box;
    }
    return QtVariantEditorFactory::createEditor(manager, property, parent);
}

void property_manager_factory::refresh_editor(QWidget* editor, QtProperty* property)
{
    auto* m = qobject_cast<property_manager*>(property->propertyManager());
    if (!m) {
        QtVariantEditorFactory::refresh_editor(editor, property);
        return;
    }
    // Blocking the editor's signals keeps the values written here from coming back through
    // slotSetValue.
    const QSignalBlocker blocker(editor);
    if (auto* box = qobject_cast<TreeBox*>(editor)) {
        // References are compared rather than texts, so a box that shows a display name for the
        // same reference is left alone.
        if (box_reference(*box) != m->signal_value(property)) {
            const cnumber r = m->signal_value(property);
            box->set_value(r.is_valid() ? to_qstring(r.to_text()) : m->valueText(property), Qt::UserRole);
        }
    } else if (auto* path = qobject_cast<path_editor_base*>(editor)) {
        if (path->value() != m->valueText(property))
            path->set_value(m->valueText(property));
    } else if (auto* box = qobject_cast<QwwColorComboBox*>(editor)) {
        const QColor c = color565_to_qcolor(m->color_value(property));
        if (box->currentColor() != c)
            box->setCurrentColor(c);
    } else {
        QtVariantEditorFactory::refresh_editor(editor, property);
    }
}

bool property_manager_factory::is_autosave_allowed() const
{
    // Autosave waits while any kind of editor that has recorded editors is busy; a kind with none
    // recorded never blocks it.
    return !((!tree_boxes_.isEmpty() && !TreeBox::idle) || (!filepaths_.isEmpty() && !filepath::idle)
        || (!imagepaths_.isEmpty() && !imagepath::idle) || (!colors_.isEmpty() && !QwwColorComboBox::idle));
}

void property_manager_factory::slotSetValue(int)
{
    slotSetValue();
}

void property_manager_factory::slotSetValue()
{
    // sender() is the editor connected in createEditor.
    auto* editor = qobject_cast<QWidget*>(sender());
    if (!editor)
        return;
    // A recorded editor whose property is gone writes nowhere.
    QtProperty* p = edited_property(editor);
    auto* m = p ? qobject_cast<property_manager*>(p->propertyManager()) : nullptr;
    if (!m)
        return;
    // Each lookup must yield p, so an editor recorded for a different property is not written
    // through.
    if (tree_boxes_.value(editor) == p) {
        m->set_signal_value(p, box_reference(*static_cast<TreeBox*>(editor)));
    } else if (filepaths_.value(editor) == p) {
        m->set_filepath_value(p, static_cast<path_editor_base*>(editor)->value());
    } else if (imagepaths_.value(editor) == p) {
        m->set_imagepath_value(p, static_cast<path_editor_base*>(editor)->value());
    } else if (colors_.value(editor) == p) {
        const QColor c = static_cast<QwwColorComboBox*>(editor)->currentColor();
        // An invalid colour is ignored. A valid one is stored as 565 built from its red, green and
        // blue, so alpha is dropped.
        if (c.isValid())
            m->set_color_value(p, color565_from_rgb(c.red(), c.green(), c.blue()));
    }
}
