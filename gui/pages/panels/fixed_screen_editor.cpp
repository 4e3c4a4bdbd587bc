/*
 * Holds the behaviour shared by the fixed-screen pages. loaded() fills in the rights text and
 * snapshots the fields, so each subclass's load must call it last. store, copy and paste go
 * through the subclass's edited_copy and assign. Typing a caption writes it straight into the
 * bound screen and announces it. A cell model's overwrite question is answered with a translated
 * Yes/No/Cancel dialog chosen by the page's context.
 */
#include "gui/pages/panels/fixed_screen_editor.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/shell/prompt.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include <cstring>

namespace {

// The overwrite question in the contexts of the two pages that fill cells from groups.
struct question_texts {
    const char* context;
    const char* title;
    const char* text;
    const char* buttons[3];
};

// The entry is found by comparing its context with the page's context. A context not listed here
// uses the first entry.
const question_texts questions[] = {
    { "info_screen_editor", QT_TRANSLATE_NOOP("info_screen_editor", "Inserting group"),
        QT_TRANSLATE_NOOP("info_screen_editor", "There are old data. Replace it?"),
        { QT_TRANSLATE_NOOP("info_screen_editor", "Yes"), QT_TRANSLATE_NOOP("info_screen_editor", "No"),
            QT_TRANSLATE_NOOP("info_screen_editor", "Cancel") } },
    { "state_screen_editor", QT_TRANSLATE_NOOP("state_screen_editor", "Inserting group"),
        QT_TRANSLATE_NOOP("state_screen_editor", "There are old data. Replace it?"),
        { QT_TRANSLATE_NOOP("state_screen_editor", "Yes"), QT_TRANSLATE_NOOP("state_screen_editor", "No"),
            QT_TRANSLATE_NOOP("state_screen_editor", "Cancel") } },
};

} // namespace

fixed_screen_editor::fixed_screen_editor(QWidget* parent, const char* context, int rights_area)
    : QWidget(parent), context_(context), rights_area_(rights_area)
{
}

void fixed_screen_editor::loaded(QLabel* rigs)
{
    // A screen outside a panel has no users to name.
    const panel* p = bound() != nullptr ? find_parent_panel(*bound()) : nullptr;
    // The rights text depends on the panel's modpo version, the page's rig area and the screen's
    // index among its siblings.
    rigs->setText(p != nullptr ? to_qstring(rig_list::rights_text(p->ver.modpo, *p, rights_area_, bound()->index()))
                               : QString());
    // Later edited() checks compare against these values. A field counts as edited only if it
    // changed after this point.
    shown_.remember(fields());
}

void fixed_screen_editor::store(unit& u)
{
    if (bound() == nullptr)
        return;
    // The copy is the bound screen plus the edited fields. Assigning it writes all of the screen's
    // content into u, not only the changed fields.
    const std::unique_ptr<unit> edited = edited_copy();
    assign(u, *edited);
    show_kept(u);
}

void fixed_screen_editor::show_kept_caption(QLineEdit& caption, unit& stored)
{
    if (!edited(&caption))
        return;
    // A caption emptied takes the screen's default name, as its group gives it on opening.
    auto& screen = dynamic_cast<panel_screen&>(stored);
    // This runs only for a screen that has a parent and a non-negative index, because link_child
    // is called on the parent at that index.
    if (screen.caption.empty() && stored.parent() != nullptr && stored.index() >= 0)
        stored.parent()->link_child(static_cast<std::size_t>(stored.index()));
    show_kept_text(caption, to_qstring(screen.caption));
}

unit* fixed_screen_editor::copy()
{
    // edited_copy gives up ownership here. The caller must delete the returned unit.
    return bound() != nullptr ? edited_copy().release() : nullptr;
}

void fixed_screen_editor::paste(const unit& u)
{
    if (bound() == nullptr)
        return;
    assign(*bound(), u);
    // Reloading rebuilds the model on the pasted cells and takes a new snapshot, so after a paste
    // no field counts as edited.
    load(*bound());
    emitter().notify(*bound(), 1);
}

void fixed_screen_editor::model_changed()
{
    if (bound() != nullptr)
        emitter().notify(*bound(), 1);
}

void fixed_screen_editor::on_id_changed(const QString& text)
{
    // This is null when nothing is bound or the bound unit is not a panel_screen. In that case the
    // typed text is not written anywhere.
    auto* screen = dynamic_cast<panel_screen*>(bound());
    if (screen == nullptr)
        return;
    screen->set_caption(to_std_string(text));
    emitter().notify(*screen, 1);
}

void fixed_screen_editor::on_model_cell_used(int& answer)
{
    const question_texts* q = &questions[0];
    for (const question_texts& each : questions)
        if (std::strcmp(each.context, context_) == 0)
            q = &each;
    // Each string is translated in its entry's own context, which matches the context it was
    // marked with by QT_TRANSLATE_NOOP.
    const auto say = [q](const char* source) { return to_qstring(tr_utf8(q->context, source)); };
    static const int standard[] = { QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel };
    const int pressed = ask(this, QMessageBox::Question, say(q->title), say(q->text),
                            { say(q->buttons[0]), say(q->buttons[1]), say(q->buttons[2]) }, 0, 2);
    // The index of the pressed button maps to a QMessageBox code. Any other value, such as -1,
    // counts as Cancel.
    answer = pressed >= 0 && pressed < 3 ? standard[pressed] : QMessageBox::Cancel;
}
