/*
 * The editor for one subprogram's text. The constructor creates four margin widgets, a completion
 * popup and a 150 ms value timer; key, mouse and drop events then go through the handlers below.
 * Each key goes first to fold_keys, which blocks or adjusts edits so folded ranges (wrap_data)
 * keep their first and last lines. It then goes to the base editor, and last to complete, which
 * scans back from the cursor to pick a completion list and a block description. Mouse and Shift
 * handlers drop selections that touch a collapsed range's head or span two ranges. Drops turn
 * project units and palette blocks into text.
 */
#include "gui/pages/program/sub_code_editor.h"

#include "gui/framework/gui_helpers.h"
#include "gui/framework/mime_data.h"
#include "gui/framework/program_text_helpers.h"
#include "gui/pages/program/code_margins.h"
#include "gui/pages/program/subprogram_editor.h"
#include "gui/pages/program/wrap_data.h"
#include "zelta7/debugger/break_point.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextDocument>

// ---- the completion list -----------------------------------------------------------------------

popup_view::popup_view(sub_code_editor* e) : QListView(e), editor(e) {}

// Tells the editor first, so the description shown belongs to the newly highlighted entry, and
// only then lets the list view move its current row.
void popup_view::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    editor->on_completion_highlighted(current);
    QListView::currentChanged(current, previous);
}

// ---- construction ------------------------------------------------------------------------------

sub_code_editor::sub_code_editor(QWidget* parent, subprogram_editor* p, bool dialog)
    : QPlainTextEdit(parent), page(p), dialog_mode(dialog)
{
    // The margins are child widgets of the editor. place_margins sets their geometry side by side;
    // their widths are only known once the editor exists.
    wrap_area = new LineWrapArea(this);
    point_area = new LinePointArea(this);
    number_area = new LineNumberArea(this);
    value_area = new LineValueArea(this);

    // A changed line count can change the number margin's width, so the editor and its margins are
    // repainted.
    connect(this, &QPlainTextEdit::blockCountChanged, this, &sub_code_editor::on_block_count_changed);
    // Scrolling and redraw requests of the text area are passed on to the four margins, so they
    // stay aligned with the lines.
    connect(this, &QPlainTextEdit::updateRequest, this, &sub_code_editor::updateArea);
    // Each text change arrives with its position and its removed and added character counts.
    connect(document(), &QTextDocument::contentsChange, this, &sub_code_editor::on_contents_change);
    // Sets the viewport's left margin to the sum of the margin widths before anything is painted.
    updateAreaWidth(0);

    // The popup exists before the completer is made, so make_code_completer can use it as the
    // completion list.
    popup_ = new popup_view(this);
    set_completer(make_code_completer(this, popup_));

    // The timer gets its interval here but does not run until start_updates, so no device is read
    // before the page loads a subprogram.
    connect(&update_timer_, &QTimer::timeout, this, &sub_code_editor::on_update_timer);
    update_timer_.setInterval(150);
}

void sub_code_editor::start_updates()
{
    // QTimer::start restarts a running timer, so the check keeps repeated calls from pushing the
    // next tick further out.
    if (!update_timer_.isActive())
        update_timer_.start();
}

void sub_code_editor::stop_updates()
{
    // Stopping also drops the cached values and any pending hover, so nothing read for one
    // subprogram shows on the next.
    update_timer_.stop();
    forget_values();
    pending_hover_.reset();
}

sub_code_editor::~sub_code_editor()
{
    // The timer stops first so no tick runs on a half-destroyed editor.
    update_timer_.stop();
    // The tip is a child of the main window, which outlives the editor.
    delete tip_.data();
    // The ranges let go of their lines while the document still has them.
    wraps_.clear();
    retired_.clear();
}

void sub_code_editor::set_name_lists(const std::vector<prog_id>* prog_ids, const std::vector<name_hash_record>* name_list)
{
    // Only the pointers are kept; the page owns the vectors and must keep them alive while the
    // editor uses them.
    prog_ids_ = prog_ids;
    name_list_ = name_list;
    // names_ is the list offered on Ctrl+Space inside a call; words_ is the list offered after
    // '='.
    names_ = to_qstring_list(prog_ids, name_list);
    words_ = completion_words(false);
}

void sub_code_editor::set_completer(QCompleter* c)
{
    // Cutting every connection from the old completer to this editor stops its activated signal
    // from still inserting text here.
    if (completer_)
        QObject::disconnect(completer_, nullptr, this, nullptr);
    completer_ = c;
    // A null completer turns completion off; complete and insertCompletion both check completer_
    // before using it.
    if (!c)
        return;
    attach_code_completer(c, this);
    // QOverload picks the QString form of activated, because QCompleter also has a QModelIndex
    // form.
    connect(c, QOverload<const QString&>::of(&QCompleter::activated), this, &sub_code_editor::insertCompletion);
}

// ---- what is shown -----------------------------------------------------------------------------

::subprogram* sub_code_editor::shown_subprogram() const
{
    // Null without a page, and the callers below treat that as nothing shown.
    return page ? page->subprogram() : nullptr;
}

zelta7* sub_code_editor::shown_root() const
{
    const ::subprogram* sub = shown_subprogram();
    return sub ? sub->root() : nullptr;
}

bool sub_code_editor::shown_as_schema() const
{
    const ::subprogram* sub = shown_subprogram();
    return sub && sub->view.value() == SUBPROGRAM_SCHEMA;
}

bool sub_code_editor::debugging() const
{
    const zelta7* root = shown_root();
    // Any run state other than not_running counts as debugging, so a paused session still shows
    // values.
    return root && root->debug.run_state != debug_data::not_running;
}

// ---- keys --------------------------------------------------------------------------------------

namespace {

bool is_return(int key)
{
    // Covers both the main Return key and the keypad Enter key.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The end of a line, where a new line after it begins.
int line_end(const QTextBlock& b)
{
    // A block's length includes its line separator. A block at position 10 holding "abc" has
    // length 4, so its end is 13, just after the 'c'.
    return b.position() + b.length() - 1;
}

} // namespace

// Returns true when the key is fully handled here, either done or swallowed, so the base editor
// never sees it. Returns false to let the base editor insert or delete normally.
bool sub_code_editor::fold_keys(QKeyEvent* e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    QTextCursor cursor = textCursor();
    const QTextBlock line = cursor.block();
    const bool selection = cursor.hasSelection();

    // Return at the end of a collapsed range's head moves the cursor to the end of the last hidden
    // line. The base editor then adds the new line after the whole range.
    if (is_return(key)) {
        if (cursor.atBlockEnd()) {
            // The new line goes after the hidden lines, not between the head and them.
            wrap_data* w = wrap_at(line);
            if (w && w->collapsed) {
                const QTextBlock last = w->last();
                if (last.isValid() && last.blockNumber() > line.blockNumber()) {
                    cursor.setPosition(line_end(last));
                    setTextCursor(cursor);
                }
            }
            return false;
        }
        // From here on, Return is splitting a line in the middle.
        wrap_data* w = wrap_containing(line);
        if (!w)
            return false;
        // Splitting a line inside a collapsed range is refused, because the new line would belong
        // to hidden text.
        if (w->collapsed)
            return true;
        // Splitting the last line of an open range lets the base editor split it first. The
        // range's last line then moves to the new line below, so both halves stay inside the
        // range.
        if (w->last() == line) {
            QPlainTextEdit::keyPressEvent(e);
            w->set_last(line.next());
            on_wrap_changed(w);
            return true;
        }
        return false;
    }

    // A Shift press on the head of a collapsed range is swallowed, so no selection starts there.
    if (key == Qt::Key_Shift) {
        const wrap_data* w = wrap_at(line);
        return w && w->collapsed;
    }

    // Ctrl+X with a selection lets the ranges adjust to the removed lines first, then lets the
    // base editor cut.
    if (key == Qt::Key_X && mods == Qt::ControlModifier && selection) {
        before_remove_selection();
        return false;
    }

    if (key == Qt::Key_Delete) {
        // Shift+Delete, which the base editor may treat as cut, does nothing here.
        if (mods == Qt::ShiftModifier)
            return true;
        if (selection) {
            before_remove_selection();
            return false;
        }
        // Delete inside a line removes one character and leaves every range as it was.
        if (!cursor.atBlockEnd())
            return false;
        const QTextBlock next = line.next();
        // The next line heads a range, so Delete would join this line onto that head.
        if (wrap_data* a = next.isValid() ? wrap_at(next) : nullptr) {
            const wrap_data* own = wrap_containing(line);
            // Joining is refused when this line belongs to a different range, because two ranges
            // would merge.
            if (own && own != a)
                return true;
            // For a collapsed range, the join goes ahead only when the line above this one is
            // empty.
            if (a->collapsed && !line.previous().text().isEmpty())
                return true;
            QPlainTextEdit::keyPressEvent(e);
            // After the join the cursor's block holds the range head's text, so it becomes the
            // range's first line.
            const QTextBlock now = textCursor().block();
            if (now.isValid()) {
                a->set_first(now);
                on_wrap_changed(a);
            }
            return true;
        }
        // At the end of a line inside a collapsed range, only an empty line right after the hidden
        // lines may be deleted.
        wrap_data* b = wrap_containing(line);
        if (b && b->collapsed) {
            // Only an empty line after the hidden ones may go; the hidden lines stay whole.
            const QTextBlock last = b->last();
            const QTextBlock after = last.next();
            if (!after.isValid() || !after.text().isEmpty())
                return true;
            // The cursor jumps to the end of the last hidden line for the deletion and then
            // returns. Its old position lies before the removed character, so that position is
            // still valid.
            const int back = cursor.position();
            cursor.setPosition(line_end(last));
            setTextCursor(cursor);
            QPlainTextEdit::keyPressEvent(e);
            cursor = textCursor();
            cursor.setPosition(back);
            setTextCursor(cursor);
            return true;
        }
        // Deleting at the end of an empty line that heads an open range moves the head down to the
        // next line, because the empty head line is joined away.
        if (line.text().isEmpty()) {
            wrap_data* c = wrap_at(line);
            if (c && !c->collapsed) {
                c->set_first(next);
                on_wrap_changed(c);
            }
        }
        return false;
    }

    if (key == Qt::Key_Backspace) {
        // Shift+Backspace is swallowed.
        if (mods == Qt::ShiftModifier)
            return true;
        if (selection) {
            before_remove_selection();
            return false;
        }
        // Backspace inside a line removes one character and leaves the ranges alone.
        if (!cursor.atBlockStart())
            return false;
        const QTextBlock above = line.previous();
        // At the start of a range's head, Backspace would join the head onto the line above.
        if (wrap_data* c = wrap_at(line)) {
            const wrap_data* other = above.isValid() ? wrap_containing(above) : nullptr;
            // The join is refused when the line above belongs to another range, or when the range
            // is collapsed and the line above is not empty.
            if (other && other != c)
                return true;
            if (c->collapsed && !above.text().isEmpty())
                return true;
            QPlainTextEdit::keyPressEvent(e);
            // After the join, the cursor's block holds the head's text and becomes the range's
            // first line.
            const QTextBlock now = textCursor().block();
            if (now.isValid()) {
                c->set_first(now);
                on_wrap_changed(c);
            }
            return true;
        }
        // At the start of the line just below a range's line, joining into a collapsed range is
        // refused unless that range line is empty.
        if (wrap_data* p = above.isValid() ? wrap_containing(above) : nullptr) {
            if (p->collapsed && !above.text().isEmpty())
                return true;
            // When the line above is an open range's empty first line, the current line becomes
            // the first line before the empty one goes.
            if (p->first() == above && above.text().isEmpty()) {
                p->set_first(line);
                on_wrap_changed(p);
            }
        }
        return false;
    }
    return false;
}

void sub_code_editor::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool list_shown = completer_ && completer_->popup()->isVisible();

    // While the list is shown, keys such as Return belong to the list, so the range rules are
    // skipped.
    if (!list_shown && fold_keys(e))
        return;

    if (list_shown && is_return(key)) {
        QString entry = completer_->popup()->currentIndex().data().toString();
        // An entry that names a block gets a '(' appended, so the user can type its arguments
        // straight away. The description then opens with argument 0 in bold.
        const block_type op = entry.isEmpty() ? block_type(OP_NONE) : block_type_of_call(to_std_string(entry) + "(");
        if (op != OP_NONE)
            entry += QLatin1Char('(');
        insertCompletion(entry);
        completer_->popup()->hide();
        show_block_tip(viewport()->mapTo(this, cursorRect().bottomRight()), op, 0);
        return;
    }
    if (is_return(key))
        hide_tip();

    // Copy and paste belong to the page's key filter, which takes them before the window's
    // shortcuts: passed on here they would happen twice.
    const bool copy_or_paste = (mods == Qt::ControlModifier && (key == Qt::Key_C || key == Qt::Key_Insert || key == Qt::Key_V))
        || (mods == Qt::ShiftModifier && key == Qt::Key_Insert);
    if (!copy_or_paste)
        QPlainTextEdit::keyPressEvent(e);

    // Keys that do not drive completion close both the list and the description.
    if (!is_completion_key(key)) {
        if (completer_)
            completer_->popup()->hide();
        hide_tip();
        return;
    }
    complete(e);
}

void sub_code_editor::complete(QKeyEvent* e)
{
    if (!completer_)
        return;
    const bool ctrl_space = (e->modifiers() & Qt::ControlModifier) && e->key() == Qt::Key_Space;
    // Only the text before the cursor matters; the loop walks it backwards one character at a
    // time.
    const QString text = toPlainText().left(textCursor().position());
    const QPoint corner = viewport()->mapTo(this, cursorRect().bottomRight());
    QString word;
    QStringList list;
    for (int i = text.size() - 1;; --i) {
        const QChar ch = i < 0 ? QChar() : text.at(i);
        // Reaching the start of the text or a ')' first means the cursor is not inside an open
        // call and not after '=', so nothing is shown.
        if (i < 0 || ch == QLatin1Char(')')) {
            completer_->popup()->hide();
            hide_tip();
            return;
        }
        // A '(' or, with Ctrl+Space, a ';' marks an open call. Its block is read from the text
        // after the '=', and count_semicolons gives the argument to mark as current.
        if (ch == QLatin1Char('(') || (ch == QLatin1Char(';') && ctrl_space)) {
            const std::string s = tail_after_equals(to_std_string(text));
            const block_type op = block_type_of_call(s);
            if (op == OP_NONE) {
                completer_->popup()->hide();
                hide_tip();
                return;
            }
            show_block_tip(ch == QLatin1Char(';') ? corner + QPoint(40, 15) : corner, op, count_semicolons(s));
            // Inside a call, only Ctrl+Space offers names. A plain '(' leaves the list empty,
            // which hides the popup.
            if (ctrl_space)
                list = names_;
            break;
        }
        // After '=' the typed word is a block key. For "x = ab" the loop collects " ab" and then
        // stops at '='; show_completion trims this to "ab".
        if (ch == QLatin1Char('=')) {
            list = words_;
            break;
        }
        word.prepend(ch);
    }
    show_completion(list, word);
}

void sub_code_editor::show_completion(QStringList list, const QString& typed)
{
    // Clearing the prefix before setting the new model keeps the old prefix from filtering the new
    // list.
    completer_->setCompletionPrefix(QString());
    const QString word = typed.trimmed();
    if (list.isEmpty()) {
        completer_->popup()->hide();
        return;
    }
    list.sort(Qt::CaseInsensitive);
    // The completer is the model's parent, so the model is freed with the completer.
    completer_->setModel(new QStringListModel(list, completer_));
    if (!word.isEmpty())
        completer_->setCompletionPrefix(word);
    QAbstractItemView* view = completer_->popup();
    // The first matching row is made current, so Return takes it without any arrow key.
    view->setCurrentIndex(completer_->completionModel()->index(0, 0));
    QRect rect = cursorRect().translated(viewport()->pos());
    // The popup is as wide as its widest entry plus a scroll bar, so entries are not cut off.
    rect.setWidth(view->sizeHintForColumn(0) + view->verticalScrollBar()->sizeHint().width());
    completer_->complete(rect);
}

void sub_code_editor::insertCompletion(const QString& completion)
{
    // A completer attached to another widget must not write into this editor.
    if (!completer_ || completer_->widget() != this)
        return;
    QTextCursor cursor = textCursor();
    // Only the untyped rest is inserted. With completion "abcd" and prefix "ab", "cd" is added.
    cursor.insertText(completion.mid(completer_->completionPrefix().size()));
    setTextCursor(cursor);
}

void sub_code_editor::on_completion_highlighted(const QModelIndex& index)
{
    if (!index.isValid() || !completer_)
        return;
    const QString entry = index.data().toString();
    const QRect cr = cursorRect().translated(viewport()->pos());
    // An entry that is itself a block is described to the right of the popup, with no argument in
    // bold (-1).
    const block_type op = entry.isEmpty() ? block_type(OP_NONE) : block_type_of_call(to_std_string(entry) + "(");
    if (op != OP_NONE) {
        show_block_tip(QPoint(cr.right() + fontMetrics().height() + completer_->popup()->width(), cr.bottom()), op, -1);
        return;
    }
    // Other entries, such as names, show the description of the call being typed around the cursor
    // instead.
    const QString text = toPlainText().left(textCursor().position());
    show_block_tip(QPoint(cr.left() + 25 + completer_->popup()->visualRect(index).width(), 0),
                   block_type_of_call(tail_after_equals(to_std_string(text))), -1);
}

void sub_code_editor::keyReleaseEvent(QKeyEvent* e)
{
    // Releasing Shift ends a keyboard selection. Its anchor is taken from the last mouse press
    // position, and its other end from the cursor line.
    if (e->key() == Qt::Key_Shift) {
        const QTextBlock pressed = cursorForPosition(press_pos_).block();
        const QTextBlock line = textCursor().block();
        const wrap_data* at_press = wrap_at(pressed);
        const wrap_data* at_line = wrap_at(line);
        const wrap_data* in_press = wrap_containing(pressed);
        const wrap_data* in_line = wrap_containing(line);
        // The selection is dropped when either end is a collapsed range's head, or when the two
        // ends lie in different ranges.
        if ((at_press && at_press->collapsed) || (at_line && at_line->collapsed)
            || (in_press && in_line && in_press != in_line)) {
            QTextCursor cursor = textCursor();
            cursor.clearSelection();
            setTextCursor(cursor);
            return;
        }
    }
    QPlainTextEdit::keyReleaseEvent(e);
}

// ---- mouse and focus ---------------------------------------------------------------------------

void sub_code_editor::mousePressEvent(QMouseEvent* e)
{
    // The press position is kept for mouseReleaseEvent and keyReleaseEvent.
    press_pos_ = e->pos();
    // Pressing with a selection already present marks it, so mouseMoveEvent refuses to start a
    // drag. The flag is cleared on release.
    if (textCursor().hasSelection())
        press_on_selection_ = true;
    hide_tip();
    QPlainTextEdit::mousePressEvent(e);
}

void sub_code_editor::mouseMoveEvent(QMouseEvent* e)
{
    // A selection is never dragged away: the ranges could not follow it.
    if (press_on_selection_ && (e->buttons() & Qt::LeftButton))
        return;
    QPlainTextEdit::mouseMoveEvent(e);
}

void sub_code_editor::mouseReleaseEvent(QMouseEvent* e)
{
    // Both ends of the mouse selection are mapped to their lines to test them against the ranges.
    const QTextBlock released = cursorForPosition(e->pos()).block();
    const QTextBlock pressed = cursorForPosition(press_pos_).block();
    const wrap_data* at_release = wrap_at(released);
    const wrap_data* at_press = wrap_at(pressed);
    QTextCursor cursor = textCursor();
    // A selection that begins or ends on a collapsed range's head is dropped, so hidden lines are
    // never selected through it.
    if ((at_release && at_release->collapsed) || (at_press && at_press->collapsed)) {
        press_on_selection_ = false;
        cursor.clearSelection();
        setTextCursor(cursor);
        return;
    }
    release_pos_ = e->pos();
    press_on_selection_ = false;
    const wrap_data* in_press = wrap_containing(pressed);
    const wrap_data* in_line = wrap_containing(cursor.block());
    // A selection spanning two different ranges is dropped too.
    if (in_press && in_line && in_press != in_line) {
        cursor.clearSelection();
        setTextCursor(cursor);
        return;
    }
    QPlainTextEdit::mouseReleaseEvent(e);
}

void sub_code_editor::focusOutEvent(QFocusEvent* e)
{
    // Only losing focus to a mouse click hides the description; other focus changes keep it.
    if (tip_ && e->reason() == Qt::MouseFocusReason)
        hide_tip();
    QPlainTextEdit::focusOutEvent(e);
}

// ---- context menu, drops and symbols -----------------------------------------------------------

void sub_code_editor::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = createStandardContextMenu();
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        menu->addSeparator();
        const QString selected = cursor.selectedText();
        // The extra entry appears only for a selection. The symbol is the trimmed selection, and
        // the body is the cursor's whole line.
        QAction* go = menu->addAction(tr("Go to syms ") + selected);
        const std::string sym = to_std_string(selected.trimmed());
        const std::string body = to_std_string(cursor.block().text());
        // Both strings are copied into the lambda, so it does not depend on the cursor after the
        // menu closes.
        connect(go, &QAction::triggered, this, [this, sym, body] { on_go_to(sym, body); });
    }
    menu->exec(e->globalPos());
    // The menu is created per right click and deleted once exec returns.
    delete menu;
}

void sub_code_editor::on_go_to(std::string sym, std::string body)
{
    emit go_to(sym, body);
}

void sub_code_editor::on_block_count_changed(int)
{
    update();
}

bool sub_code_editor::canInsertFromMimeData(const QMimeData* source) const
{
    // Project units of the task_code group cannot be dropped or pasted here; every other source is
    // left to the base editor.
    if (const auto* u = qobject_cast<const unit_mime_data*>(source))
        if (u->ref().group == cnumber::task_code)
            return false;
    return QPlainTextEdit::canInsertFromMimeData(source);
}

void sub_code_editor::insertFromMimeData(const QMimeData* source)
{
    // A subprogram shown as a schema takes no inserted text at all.
    if (shown_as_schema())
        return;
    QTextCursor cursor = textCursor();
    if (const auto* u = qobject_cast<const unit_mime_data*>(source)) {
        QString text = to_qstring(u->ref().to_text());
        const zelta7* root = shown_root();
        // When the root's prog.insert_id is set and the unit has a valid, non-empty program
        // identifier, that identifier is inserted instead of the unit's text.
        if (root && root->prog.insert_id) {
            const prog_id id = root->prog.get_prog_id(u->ref(), false);
            if (id.ref.is_valid() && !id.id.empty())
                text = to_qstring(id.id);
        }
        cursor.insertText(text);
    } else if (const auto* b = qobject_cast<const block_mime_data*>(source)) {
        // A palette block is inserted as its key followed by empty brackets, ready for arguments.
        cursor.insertText(QStringLiteral("%1()").arg(to_qstring(block_type(b->algorithm()).key())));
    } else {
        // The dragged or pasted data's own text, never what the clipboard holds besides.
        QString text = source->text();
        // HTML sources bring runs of line breaks, so each run becomes one: "a\n\n\nb" becomes
        // "a\nb".
        if (source->hasFormat(QStringLiteral("text/html")))
            text.replace(QRegularExpression(QStringLiteral("\n+")), QStringLiteral("\n"));
        cursor.insertText(text);
    }
    setTextCursor(cursor);
}

namespace {

void select_line(QPlainTextEdit& editor, const QTextBlock& b)
{
    QTextCursor cursor(b);
    cursor.select(QTextCursor::LineUnderCursor);
    editor.setTextCursor(cursor);
}

} // namespace

void sub_code_editor::select_symbol(bool by_hash, const break_point& where)
{
    if (by_hash) {
        // A point with no hash selects nothing.
        if (where.hash == break_point::none)
            return;
        // The hash search starts at the first visible block and skips hidden ones, so lines
        // scrolled above the view or folded away are not found.
        for (QTextBlock b = firstVisibleBlock(); b.isValid(); b = b.next()) {
            if (b.isVisible() && name_hash(to_std_string(b.text())) == where.hash) {
                select_line(*this, b);
                return;
            }
        }
        return;
    }
    if (where.bname.empty())
        return;
    const QString name = to_qstring(where.bname);
    // The name search covers the whole document. A range hiding the match is opened first, so the
    // selected line can be seen.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        if (statement_name(b.text()) == name) {
            if (wrap_data* w = wrap_containing(b)) {
                w->collapsed = false;
                on_wrap_changed(w);
            }
            select_line(*this, b);
            return;
        }
    }
}

void sub_code_editor::find_text(const std::string& text)
{
    // Searches forward from the cursor for whole words only; with no match the cursor stays where
    // it was.
    find(to_qstring(text), QTextDocument::FindWholeWords);
    ensureCursorVisible();
}
