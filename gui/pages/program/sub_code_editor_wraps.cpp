// The folded ranges of the code editor: the fold margin, its menu, and how ranges follow the
// edits of the text.
#include "gui/pages/program/sub_code_editor.h"

#include "gui/framework/gui_helpers.h"
#include "gui/pages/program/code_margins.h"
#include "gui/pages/program/subprogram_editor.h"
#include "gui/pages/program/wrap_data.h"
#include "zelta7/program/subprogram.h"

#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace {

bool same_records(const std::vector<subprogram_wrap>& a, const std::vector<subprogram_wrap>& b)
{
    // The four-iterator form of std::equal requires equal lengths as well as equal elements in the
    // same order.
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace

std::vector<wrap_data*> sub_code_editor::wrap_list() const
{
    // Raw pointers only: the ranges stay owned by wraps_, and callers may retire entries while
    // walking this copy.
    std::vector<wrap_data*> out;
    out.reserve(wraps_.size());
    for (const auto& w : wraps_)
        out.push_back(w.get());
    return out;
}

bool sub_code_editor::is_live(const wrap_data* w) const
{
    // Compares by identity; ranges moved to retired_ are no longer live.
    return std::any_of(wraps_.begin(), wraps_.end(), [w](const auto& p) { return p.get() == w; });
}

wrap_data* sub_code_editor::wrap_at(const QTextBlock& b)
{
    // A range may be dropped while it is looked at: the walk goes over a copy of the list.
    for (wrap_data* w : wrap_list())
        if (is_live(w) && !w->empty && w->first() == b && is_live(w))
            return w;
    return nullptr;
}

wrap_data* sub_code_editor::wrap_containing(const QTextBlock& b)
{
    if (!b.isValid())
        return nullptr;
    const int n = b.blockNumber();
    for (wrap_data* w : wrap_list()) {
        if (!is_live(w) || w->empty)
            continue;
        const QTextBlock first = w->first();
        const QTextBlock last = w->last();
        if (!is_live(w) || w->empty || !first.isValid())
            continue;
        // A range with no valid last line reaches to the end of the document.
        const int end = last.isValid() ? last.blockNumber() : blockCount() - 1;
        if (first.blockNumber() <= n && n <= end)
            return w;
    }
    return nullptr;
}

std::pair<QTextBlock, QTextBlock> sub_code_editor::selection_blocks() const
{
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        return {document()->findBlock(cursor.selectionStart()), document()->findBlock(cursor.selectionEnd())};
    // With no selection, the press and release points give the span, both taken at the press x.
    const int top = std::min(press_pos_.y(), release_pos_.y());
    const int bottom = std::max(press_pos_.y(), release_pos_.y());
    return {cursorForPosition(QPoint(press_pos_.x(), top)).block(), cursorForPosition(QPoint(press_pos_.x(), bottom)).block()};
}

bool sub_code_editor::can_add_wrap()
{
    const ::subprogram* sub = shown_subprogram();
    if (sub && sub->is_generated())
        return false;
    const auto [s1, s2] = selection_blocks();
    // Both ends must be distinct, non-empty lines.
    if (!s1.isValid() || !s2.isValid() || s1.text().isEmpty() || s2.text().isEmpty() || s1 == s2)
        return false;
    const int from = s1.blockNumber();
    const int to = s2.blockNumber();
    for (wrap_data* w : wrap_list()) {
        if (!is_live(w) || w->empty)
            continue;
        const QTextBlock first = w->first();
        const QTextBlock last = w->last();
        if (!first.isValid() || !last.isValid())
            continue;
        // The new range may neither share a line with this one nor hold one of its ends.
        if ((first.blockNumber() <= from && from < last.blockNumber())
            || (first.blockNumber() <= to && to < last.blockNumber()))
            return false;
        // This test catches a new range that encloses an end of an existing one. For example, with
        // an existing range 5..8, the new range 2..9 has from = 2 <= 5 < 9 and is refused.
        if ((from <= first.blockNumber() && first.blockNumber() < to) || (from <= last.blockNumber() && last.blockNumber() < to))
            return false;
    }
    return true;
}

// ---- the fold margin ---------------------------------------------------------------------------

void sub_code_editor::paint_wrap_area(QPaintEvent* event)
{
    struct span {
        int first;
        int last;
        bool collapsed;
    };
    std::vector<span> spans;
    for (wrap_data* w : wrap_list()) {
        const QTextBlock first = w->first();
        const QTextBlock last = w->last();
        if (is_live(w) && !w->empty && first.isValid())
            spans.push_back({first.blockNumber(), last.isValid() ? last.blockNumber() : blockCount(), w->collapsed});
    }

    QPainter painter(wrap_area);
    const int h = fontMetrics().height();
    const int a = h / 2;
    // cx is the horizontal centre of the box, which spans a..2a.
    const int cx = static_cast<int>(1.5 * a);
    int open_end = -1;
    const auto tick = [&](int bottom) { painter.drawLine(cx, bottom, cx + a / 2, bottom); };
    for_each_drawn_line(event->rect(), [&](const QTextBlock& block, int top, int bottom) {
        const int n = block.blockNumber();
        const int cy = top + a;
        const auto head = std::find_if(spans.begin(), spans.end(), [n](const span& s) { return s.first == n; });
        // A head line draws a box with a minus. A collapsed range adds the vertical stroke of a
        // plus and greys the stem; an open one keeps the stem black and sets open_end to its last
        // line.
        if (head != spans.end()) {
            painter.setPen(QPen(Qt::black, 1.0));
            painter.drawRect(QRect(a, cy - a / 2, a, a));
            painter.drawLine(a, cy, 2 * a, cy);
            if (head->collapsed) {
                painter.drawLine(cx, cy - a / 2, cx, cy + a / 2);
                painter.setPen(QPen(Qt::lightGray, 1.0));
            } else {
                painter.setPen(QPen(Qt::black, 1.1));
                open_end = head->last;
            }
            painter.drawLine(cx, cy + a / 2 + 5, cx, bottom);
            return;
        }
        // Inside an open range, a black stem runs through each line, and a tick closes it at the
        // range's last line.
        if (open_end >= 0) {
            painter.setPen(QPen(Qt::black, 1.1));
            painter.drawLine(cx, top, cx, bottom);
            if (n == open_end) {
                tick(bottom);
                open_end = -1;
            }
            return;
        }
        // The nearest range that begins at or above the line.
        const span* above = nullptr;
        // Outside a drawn open range, the nearest head above decides: black up to its last line,
        // grey beyond it.
        for (const span& s : spans)
            if (s.first <= n && (!above || s.first > above->first))
                above = &s;
        painter.setPen(above && n <= above->last ? QPen(Qt::black, 1.1) : QPen(Qt::lightGray, 1.0));
        if (above && above->last == n)
            tick(bottom);
        painter.drawLine(cx, top, cx, bottom);
    });
}

void sub_code_editor::on_change_wrap(QPoint pos)
{
    const QTextBlock b = cursorForPosition(pos).block();
    // Only a head line toggles; clicks elsewhere in the margin do nothing.
    wrap_data* w = wrap_at(b);
    if (!w)
        return;
    w->collapsed = !w->collapsed;
    on_wrap_changed(w);
    if (w->collapsed) {
        // No hidden line may keep the cursor.
        setTextCursor(QTextCursor(b));
        clearFocus();
    }
}

void sub_code_editor::on_wrap_context_menu(QPoint pos)
{
    const QTextBlock b = cursorForPosition(pos).block();
    // Kept for on_remove_wrap, which runs after the menu closes and needs the clicked line.
    menu_block_ = b;
    QMenu menu(tr("Context menu"), this);
    QAction* add = menu.addAction(tr("Add wrap..."), this, &sub_code_editor::on_add_wrap);
    QAction* remove = menu.addAction(tr("Remove wrap..."), this, &sub_code_editor::on_remove_wrap);
    const bool heads = wrap_at(b) != nullptr;
    // Adding is offered only on a line that heads no range and where can_add_wrap allows it;
    // removing only on a head.
    add->setEnabled(!heads && can_add_wrap());
    remove->setEnabled(heads);
    menu.exec(wrap_area->mapToGlobal(pos));
}

void sub_code_editor::on_add_wrap()
{
    const auto [s1, s2] = selection_blocks();
    // Needs the selection's first line above its last; the new range starts open.
    if (!s1.isValid() || !s2.isValid() || s1.blockNumber() >= s2.blockNumber())
        return;
    auto w = std::make_unique<wrap_data>(this, s1, s2, false);
    connect(w.get(), &wrap_data::changed, this, &sub_code_editor::on_wrap_changed);
    wraps_.push_back(std::move(w));
    wrap_area->update();
}

void sub_code_editor::on_remove_wrap()
{
    wrap_data* w = wrap_at(menu_block_);
    if (!w)
        return;
    // Opened before it is retired, so its hidden lines show again.
    w->collapsed = false;
    on_wrap_changed(w);
    retire_wrap(w);
    wrap_area->update();
}

void sub_code_editor::open_wrap_over(const QTextBlock& b)
{
    wrap_data* w = wrap_containing(b);
    if (w && w->collapsed) {
        w->collapsed = false;
        on_wrap_changed(w);
    }
}

// ---- applying ranges ---------------------------------------------------------------------------

void sub_code_editor::retire_wrap(wrap_data* w)
{
    // The range is moved to retired_ and kept alive there, so a pointer still held from a
    // wrap_list copy stays usable; load_wraps clears retired_.
    const auto found = std::find_if(wraps_.begin(), wraps_.end(), [w](const auto& p) { return p.get() == w; });
    if (found == wraps_.end())
        return;
    const bool hid = w->collapsed;
    w->collapsed = false;
    (*found)->retire();
    retired_.push_back(std::move(*found));
    wraps_.erase(found);
    // Whatever it hid comes back into sight, also when it lost the lines that bounded it.
    if (hid)
        refresh_visibility();
}

void sub_code_editor::refresh_visibility()
{
    std::vector<std::pair<int, int>> hidden;
    for (const auto& w : wraps_) {
        const QTextBlock first = w->first_block();
        const QTextBlock last = w->last_block();
        if (w->collapsed && !w->empty && first.isValid() && last.isValid())
            hidden.emplace_back(first.blockNumber(), last.blockNumber());
    }
    int n = 0;
    bool changed = false;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next(), ++n) {
        const bool hide = std::any_of(hidden.begin(), hidden.end(), [n](const auto& r) { return r.first < n && n <= r.second; });
        // Only lines whose visibility really changes are touched and marked dirty.
        if (b.isVisible() == hide) {
            b.setVisible(!hide);
            document()->markContentsDirty(b.position(), b.length());
            changed = true;
        }
    }
    if (changed) {
        viewport()->update();
        wrap_area->update();
    }
}

void sub_code_editor::apply_wrap(wrap_data* w)
{
    const QTextBlock first = w->first_block();
    const QTextBlock last = w->last_block();
    if (!first.isValid())
        return;
    QTextBlock head = first;
    // The head line always stays visible; the lines after it, through the last line, follow the
    // collapsed flag.
    head.setVisible(true);
    int end = first.position() + first.length();
    if (last.isValid() && last.blockNumber() > first.blockNumber()) {
        for (QTextBlock b = first.next(); b.isValid(); b = b.next()) {
            b.setVisible(!w->collapsed);
            end = b.position() + b.length();
            if (b == last)
                break;
        }
    }
    // The text view lays the lines out again only when told that they changed.
    document()->markContentsDirty(first.position(), std::min(end, document()->characterCount()) - first.position());
}

void sub_code_editor::on_wrap_changed(wrap_data* w)
{
    // Also reached through wrap_data::changed, so it may get a range that has already been
    // retired.
    if (!w || !is_live(w))
        return;
    if (!w->empty) {
        // Reading the lines repairs them; a range that cannot be repaired turns empty.
        w->first();
        w->last();
    }
    if (w->empty || !is_live(w)) {
        retire_wrap(w);
    } else {
        apply_wrap(w);
    }
    viewport()->update();
    update();
}

void sub_code_editor::toggle_wraps()
{
    for (wrap_data* w : wrap_list())
        on_wrap_changed(w);
}

void sub_code_editor::on_contents_change(int position, int removed, int added)
{
    const int blocks = blockCount();
    const bool lines_changed = blocks != known_blocks_;
    // The line count is tracked before the early return, so changes to formatting alone still keep
    // it current.
    known_blocks_ = blocks;
    if (removed == 0 && added == 0)
        return;
    bool repaired = false;
    for (wrap_data* w : wrap_list()) {
        // Only ranges whose head or last line the edit removed need repair.
        if (!w->first_lost_ && !w->last_lost_)
            continue;
        repaired = true;
        // The lines the edit joined end up in the line that now holds its position.
        const QTextBlock joined = document()->findBlock(position);
        if (w->first_lost_)
            w->set_first(joined);
        if (w->last_lost_) {
            // An edit that starts at the start of a line leaves the lost last line's place on the
            // line before.
            const bool whole_lines = joined.isValid() && joined.position() == position;
            w->set_last(whole_lines ? joined.previous() : joined);
        }
        const QTextBlock first = w->first_block();
        const QTextBlock last = w->last_block();
        // A repaired range that keeps fewer than two lines turns empty.
        if (!first.isValid() || !last.isValid() || first.blockNumber() >= last.blockNumber())
            w->empty = true;
    }
    if (repaired) {
        // Ranges never overlap: a repaired range that reaches into another one goes.
        std::vector<std::pair<int, int>> kept;
        // Earlier ranges in the list keep their place. A later one that overlaps them is retired,
        // as is any empty one.
        for (wrap_data* w : wrap_list()) {
            if (!w->empty) {
                const int from = w->first_block().blockNumber();
                const int to = w->last_block().blockNumber();
                const bool overlaps = std::any_of(kept.begin(), kept.end(), [&](const auto& k) {
                    return from <= k.second && k.first <= to;
                });
                if (!overlaps) {
                    kept.emplace_back(from, to);
                    continue;
                }
            }
            w->collapsed = false;
            retire_wrap(w);
        }
    }
    // Lines an edit brought into a collapsed range hide with it; lines it left outside show.
    if (repaired || lines_changed)
        refresh_visibility();
}

// Runs while the selection is still in the text, so that ranges can be moved off lines about to be
// removed.
void sub_code_editor::before_remove_selection()
{
    const auto [s1, s2] = selection_blocks();
    if (!s1.isValid() || !s2.isValid())
        return;
    const QString selected = textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    for (wrap_data* w : wrap_list()) {
        if (!is_live(w) || w->empty)
            continue;
        const QTextBlock first = w->first();
        const QTextBlock last = w->last();
        bool first_in = false;
        bool last_in = false;
        // Walks from the selection's first line and stops at the selection's end or at the range's
        // last line, whichever comes first.
        for (QTextBlock b = s1; b.isValid(); b = b.next()) {
            first_in = first_in || b == first;
            last_in = last_in || b == last;
            if (b == last || b == s2)
                break;
        }
        if (first_in) {
            // A range with both ends selected turns empty.
            if (last_in)
                w->empty = true;
            // The new head is the selection's last line, or the line after it when its whole text
            // is part of the selection.
            w->set_first(selected.contains(s2.text()) ? s2.next() : s2);
            if (w->first_block() == w->last_block())
                w->empty = true;
        }
        if (last_in) {
            w->set_last(selected.contains(s1.text()) ? s1.previous() : s1);
            if (w->first_block() == w->last_block())
                w->empty = true;
        }
    }
    for (wrap_data* w : wrap_list())
        if (w->empty)
            retire_wrap(w);
    // Reapplies every remaining range so that visibility matches the new ends.
    toggle_wraps();
}

// ---- storing -----------------------------------------------------------------------------------

std::vector<subprogram_wrap> sub_code_editor::wrap_records()
{
    std::vector<subprogram_wrap> records;
    for (wrap_data* w : wrap_list()) {
        // The lines are read before the liveness test, since reading them may repair the range or
        // retire it.
        const QTextBlock first = w->first();
        const QTextBlock last = w->last();
        if (!is_live(w) || w->empty)
            continue;
        subprogram_wrap r;
        // A range is stored by the text of its head and last lines, not by line numbers; is_plus
        // holds the collapsed state.
        r.txt = to_std_string(first.text());
        r.last = to_std_string(last.text());
        r.is_plus = w->collapsed;
        records.push_back(r);
    }
    return records;
}

void sub_code_editor::load_wraps()
{
    for (wrap_data* w : wrap_list())
        retire_wrap(w);
    retired_.clear();
    const ::subprogram* sub = shown_subprogram();
    if (sub) {
        std::vector<int> heads;
        for (const subprogram_wrap& r : sub->wraps) {
            const QString txt = to_qstring(r.txt);
            QTextBlock first;
            // Each record takes the first line from firstVisibleBlock whose text matches and which
            // no earlier record took as its head. A record with no such line is dropped.
            for (QTextBlock b = firstVisibleBlock(); b.isValid(); b = b.next())
                if (b.text() == txt && std::find(heads.begin(), heads.end(), b.blockNumber()) == heads.end()) {
                    first = b;
                    break;
                }
            if (!first.isValid())
                continue;
            // A range holds two lines at least: its last line is looked for below its head.
            const QString last_text = to_qstring(r.last);
            QTextBlock last;
            for (QTextBlock b = first.next(); b.isValid(); b = b.next())
                if (b.text() == last_text) {
                    last = b;
                    break;
                }
            auto w = std::make_unique<wrap_data>(this, first, last, r.is_plus);
            connect(w.get(), &wrap_data::changed, this, &sub_code_editor::on_wrap_changed);
            wraps_.push_back(std::move(w));
            heads.push_back(first.blockNumber());
        }
    }
    toggle_wraps();
    // Snapshot of the ranges as loaded, for store_wraps to compare against.
    loaded_wraps_ = wrap_records();
}

void sub_code_editor::store_wraps()
{
    ::subprogram* sub = shown_subprogram();
    const std::vector<subprogram_wrap> records = wrap_records();
    // Ranges as they were loaded leave the subprogram's records as the project holds them,
    // those the text lost included.
    if (sub && !same_records(records, loaded_wraps_)) {
        sub->wraps = records;
        loaded_wraps_ = records;
    }
    toggle_wraps();
}
