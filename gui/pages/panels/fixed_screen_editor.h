// What the bar, info and state screen pages share: the caption written into the screen and
// announced at every keystroke, the cells edited in place through the tables, the panel users'
// rights on the screen, the question before a dropped group overwrites cells, and a store,
// copy and paste of the whole screen in which only the fields the user changed replace what
// the screen holds.
#pragma once

#include "gui/framework/editor.h"
#include "gui/framework/shown_values.h"

#include <QList>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;

class fixed_screen_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    QWidget* widget() override { return this; }
    // Writes the fields the user changed since the load; the cells are in the screen already.
    void store(unit& u) override;
    bool can_copy() override { return bound() != nullptr; }
    // The bound screen with the fields the user changed; the caller owns it.
    unit* copy() override;
    // The other screen's caption, cells and settings into the bound one, shown and announced.
    void paste(const unit& u) override;

    // The handlers of the fields, the delegates and the cell models. Not declared as slots: the
    // form's by-name connection would take the "on_" names for its own and complain.
    // A cell edited through its picker.
    void model_changed();
    // The caption as the panel shows it, announced so that the project tree follows the typing.
    void on_id_changed(const QString& text);
    // Yes, No or Cancel to overwriting cells with a dropped group.
    void on_model_cell_used(int& answer);

protected:
    // context: the page's translation context; rights_area: the rig_area of its screens.
    fixed_screen_editor(QWidget* parent, const char* context, int rights_area);

    // Shows the rights on the bound screen and remembers what the fields show now.
    void loaded(QLabel* rigs);
    bool edited(const QWidget* field) const { return shown_.edited(field); }

    // A copy of the bound screen with the fields the user changed.
    virtual std::unique_ptr<unit> edited_copy() const = 0;
    // target := source, two screens of the page's kind.
    virtual void assign(unit& target, const unit& source) const = 0;
    // The fields whose edits a store takes.
    virtual QList<QWidget*> fields() const = 0;
    // After a store, the edited text fields show the texts as the stored screen keeps them.
    virtual void show_kept(unit& stored) = 0;
    // An edited caption field: an emptied caption becomes the default one, then shows as kept.
    void show_kept_caption(QLineEdit& caption, unit& stored);

private:
    const char* context_;
    int rights_area_;
    shown_values shown_;
};
