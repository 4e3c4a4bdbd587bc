/*
 * Holds the behaviour the editor pages share: the emitter that forwards change announcements to
 * the main window, the binding and its release, and the view pages' defaults. A page's emitter
 * starts unconnected until make_emitter replaces it, and store_and_notify announces only after
 * storing. view_editor's unbind strips configuration models from the page's views before clearing
 * the binding, and root climbs from the bound object to the top of its parent chain.
 */
#include "gui/framework/editor.h"

#include "common/validator.h"
#include "gui/framework/gui_helpers.h"
#include "gui/models/configuration_model.h"
#include "zelta7/zelta7.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QWidget>

#include <vector>

unit_changed_emitter::unit_changed_emitter(QWidget* w) : QObject(nullptr)
{
    if (QMainWindow* window = w ? main_window_of(w) : nullptr) {
        // String-based connections: they take effect only if the window class has slots with these
        // signatures.
        connect(this, SIGNAL(unit_changed(const unit&)), window, SLOT(on_unit_changed(const unit&)));
        connect(this, SIGNAL(unit_pasted(const unit&)), window, SLOT(on_unit_pasted(const unit&)));
    }
}

void unit_changed_emitter::notify(const unit& u, int what)
{
    // A what of 3 emits both, unit_changed first.
    if (what & 1)
        emit unit_changed(u);
    if (what & 2)
        emit unit_pasted(u);
}

// This first emitter reaches no window; a page must call make_emitter to be heard.
editor::editor() : emitter_(std::make_unique<unit_changed_emitter>(nullptr)) {}

editor::~editor() = default;

bool editor::can_leave()
{
    return true;
}

void editor::unbind()
{
    bind(nullptr);
}

void editor::make_emitter(QWidget* w)
{
    emitter_ = std::make_unique<unit_changed_emitter>(w);
}

void editor::store_and_notify(unit& u)
{
    store(u);
    // When store throws on invalid input, nothing is announced.
    emitter_->notify(u, 1);
}

void view_editor::unbind()
{
    if (QWidget* page = widget()) {
        const QList<QAbstractItemView*> children = page->findChildren<QAbstractItemView*>();
        // Copied so that the page itself, when it is a view, can join the list.
        std::vector<QAbstractItemView*> views(children.begin(), children.end());
        if (auto* self = qobject_cast<QAbstractItemView*>(page))
            views.push_back(self);
        for (QAbstractItemView* view : views) {
            // A combo box's list belongs to the combo, which keeps its own model.
            bool in_combo = false;
            for (QWidget* up = view->parentWidget(); up != nullptr && up != page && !in_combo; up = up->parentWidget())
                in_combo = qobject_cast<QComboBox*>(up) != nullptr;
            // Only models that shows_configuration accepts are released, and set_view_model
            // deletes them.
            if (!in_combo && shows_configuration(view->model()))
                set_view_model(view, nullptr);
        }
    }
    // The binding is cleared last, after the views have let go.
    editor::unbind();
}

void view_editor::focus_field(const validator_message& m)
{
    QWidget* w = field_widget(m.field);
    if (!w)
        return;
    w->setFocus();
    // Posted rather than sent, so the Enter arrives from the event loop after the focus change is
    // done.
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier));
}

QWidget* view_editor::field_widget(int)
{
    // By default no field has a widget, so focus_field does nothing.
    return nullptr;
}

void view_editor::save_state(QSettings&) {}

void view_editor::restore_state(QSettings&) {}

zelta7* view_editor::root() const
{
    unit* top = bound();
    if (!top)
        return nullptr;
    while (top->parent())
        top = top->parent();
    // Null when the top of the chain is not a zelta7.
    return dynamic_cast<zelta7*>(top);
}
