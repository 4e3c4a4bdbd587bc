// What the code editor tells about the text: the description of the block being typed and the
// tooltip of the word under the mouse.
#include "gui/pages/program/sub_code_editor.h"

#include "comm/debugger/debug_operations.h"
#include "gui/framework/block_description.h"
#include "gui/framework/gui_helpers.h"
#include "gui/pages/program/subprogram_editor.h"
#include "zelta7/debugger/watch_texts.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <QHelpEvent>
#include <QLabel>
#include <QMainWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QToolTip>


namespace {

QString number_text(float value)
{
    // Widens to double first, so the shortest digits are those that read back to the same double,
    // not to the float.
    return QString::number(static_cast<double>(value), 'g', QLocale::FloatingPointShortest);
}

// Some block of the last packed image answers a read of kind type_s for name.
bool image_has_block(const std::string& name, std::int32_t type_s)
{
    // type_s packs a kind in its thousands and a number below 1000. For example,
    // kind_subprogram_block * 1000 + 3 has kind kind_subprogram_block, and 3 goes to
    // comm::block_number together with the name.
    if (type_s / 1000 != watch::kind_main_block)
        return comm::block_number(type_s % 1000, name) >= 0;
    // For the main-block kind, any packed block outside every subprogram (subprogram -1) that has
    // a non-empty title and an aux text equal to the name counts.
    for (const packed_block& b : packed_blocks())
        if (b.subprogram == -1 && !b.body.title(false).empty() && b.body.aux_text() == name)
            return true;
    return false;
}

} // namespace

// ---- the block description ---------------------------------------------------------------------

QLabel* sub_code_editor::block_tip() const
{
    // Null whenever no description is shown, because hide_tip clears it.
    return tip_;
}

void sub_code_editor::hide_tip()
{
    // deleteLater rather than delete, since this may run from the label's own event handling.
    // Clearing tip_ makes a second call do nothing.
    if (tip_) {
        tip_->close();
        tip_->deleteLater();
        tip_ = nullptr;
    }
}

void sub_code_editor::show_block_tip(QPoint at, block_type op, int current)
{
    // The old description goes first, so an early return below leaves none shown.
    hide_tip();
    if (op == OP_NONE)
        return;
    const block_description d = block_html_description(op, "<br/>", current);
    // current is the index of the argument being typed, with -1 meaning none. An index past the
    // block's argument count shows nothing.
    if (current != -1 && current >= d.argc)
        return;
    QMainWindow* window = main_window_of(this);
    // Parented to the main window when there is one; otherwise the label is a top-level tooltip
    // window of its own.
    auto* label = new QLabel(window, window ? Qt::WindowFlags() : Qt::ToolTip);
    label->setStyleSheet(QStringLiteral("QLabel { background-color : rgb(240, 240, 240); color : black; padding: 0px 0px 0px 0px; }"));
    tip_ = label;

    const int h = fontMetrics().height();
    // 55 line heights wide and two lines taller than the text. For example, h = 16 and 3 lines
    // give 880 x 80.
    const QSize size(55 * h, h * (d.lines + 2));
    QPoint place = mapToGlobal(QPoint(at.x(), at.y() + 5));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        // Pushed left to fit the right screen edge. If fewer than size.height() + 5h pixels remain
        // below, the label moves up by 5h plus its height, to sit above the point.
        if (area.right() - place.x() < size.width())
            place.setX(area.right() - size.width());
        if (area.bottom() - place.y() < size.height() + 5 * h)
            place.setY(place.y() - 5 * h - size.height());
    }
    // A child of the window takes window coordinates; a top-level label takes the global point as
    // is.
    label->setGeometry(QRect(window ? window->mapFromGlobal(place) : place, size));
    label->setText(to_qstring(d.text));
    label->show();
    label->raise();
}

// ---- hover tooltips ----------------------------------------------------------------------------

sub_code_editor::hover_plan sub_code_editor::plan_hover(QPoint pos)
{
    hover_plan plan;
    const zelta7* root = shown_root();
    ::subprogram* sub = shown_subprogram();

    const QPoint at = viewport()->mapFrom(this, pos);
    QTextCursor cursor = cursorForPosition(at);
    // The breakpoint is found by the text of the line under the mouse; its conditions head the
    // tooltip even when no word is hit.
    if (root) {
        const std::string line = to_std_string(cursor.block().text());
        const break_point* p = root->debug.find_break_point(line, static_cast<std::uint32_t>(snum_));
        if (p && !p->conds.empty())
            plan.cond = to_qstring(condition_text(*p));
    }
    cursor.select(QTextCursor::WordUnderCursor);
    const QString word = cursor.selectedText();
    if (word.isEmpty())
        return plan;

    const std::string word_text = to_std_string(word);
    // The tip is the bare word unless the program resolves it to an id, which then shows as "word
    // - id".
    const cnumber ref = root ? root->prog.find_prog_id(false, word_text) : cnumber();
    plan.tip = ref.is_empty() || !root ? word : QStringLiteral("%1 - %2").arg(word, to_qstring(ref.to_text()));
    static const QRegularExpression channel_prefix(QStringLiteral("\\A(AI|AO|DI|DO)"));
    if (channel_prefix.match(plan.tip).hasMatch()) {
        // "AI1.2" is three words to the cursor: the number after the dot joins the first.
        const int end = cursor.selectionEnd();
        // Adds at most two characters after the word, stopping at the end of the text or of the
        // line. "AI1" followed by ".2" becomes "AI1.2".
        for (int i = end; i < end + 2; ++i) {
            const QChar ch = document()->characterAt(i);
            if (ch.isNull() || ch == QChar::ParagraphSeparator)
                break;
            plan.tip += ch;
        }
    }
    // Outside a debugging run, or with no subprogram shown, the text is shown without any device
    // read.
    if (!root || root->debug.run_state == debug_data::not_running || !sub)
        return plan;

    // Uses the tip with its channel suffix, so "AI1.2" is tried as a whole even when the word
    // alone is not a channel.
    const cnumber tip_ref = watch_reference(to_std_string(plan.tip), cnumber());
    if (ref.is_channel()) {
        plan.reads.emplace_back(ref.to_text(), 0);
        return plan;
    }
    if (tip_ref.is_channel()) {
        plan.reads.emplace_back(to_std_string(plan.tip), 0);
        return plan;
    }
    // In a generated subprogram, words are only looked up as main-program blocks, by name.
    if (sub->is_generated()) {
        const value_key key(word_text, watch::kind_main_block * 1000);
        if (image_has_block(key.first, key.second))
            plan.reads.push_back(key);
        return plan;
    }

    // By default the word is read as a block of this subprogram, keyed kind_subprogram_block *
    // 1000 + its index.
    int index = sub->index();
    std::string name = word_text;
    static const QRegularExpression argument(QStringLiteral("\\A[aA][rR][gG](\\d)\\z"));
    if (const QRegularExpressionMatch m = argument.match(word); m.hasMatch()) {
        // The argument is bound by the one caller of this subprogram, if there is one.
        const std::uint32_t n = m.captured(1).toUInt();
        const std::uint32_t hash = name_hash(sub->caption());
        const block* caller = nullptr;
        int caller_index = -1;
        int callers = 0;
        // A caller is a call or dynamic-call block whose first argument is a number equal to the
        // hash of this subprogram's caption. The two are compared as doubles.
        for (std::size_t s = 0; s < root->prog.size(); ++s) {
            for (const block& b : root->prog.at(s)) {
                const std::uint32_t op = b.algorithm;
                if ((op != OP_CALL && op != OP_DYN_CALL) || b.args.size() == 0 || !b.args[0].is_number()
                    || static_cast<double>(b.args[0].number()) != static_cast<double>(hash))
                    continue;
                ++callers;
                caller = &b;
                caller_index = static_cast<int>(s);
            }
        }
        // n indexes the caller's args as they are, args[0] being the hash. With no caller, or with
        // several, the word is read as a plain name.
        if (callers == 1 && n < caller->args.size()) {
            const block_arg& arg = caller->args[n];
            if (arg.is_number()) {
                plan.tip = QStringLiteral("%1(const) = %2").arg(plan.tip, number_text(arg.number()));
            } else if (arg.ref().is_channel()) {
                plan.tip = QStringLiteral("%1(%2)").arg(plan.tip, to_qstring(arg.ref().to_text()));
                plan.reads.emplace_back(arg.ref().to_text(), 0);
            } else if (arg.ref().is_block()) {
                // A block argument is read in the caller's subprogram: both the name and the index
                // switch to the caller's.
                const subprogram& home = root->prog.at(static_cast<std::size_t>(caller_index));
                if (arg.ref().index < home.size()) {
                    name = home.at(arg.ref().index).title_at(arg.ref().index);
                    plan.tip = QStringLiteral("%1(%2)").arg(plan.tip, to_qstring(name));
                    index = caller_index;
                }
            }
        }
    }
    const value_key key(name, watch::kind_subprogram_block * 1000 + index);
    // No read is planned for a negative index or for a name that the last image does not hold.
    if (index >= 0 && image_has_block(key.first, key.second))
        plan.reads.push_back(key);
    return plan;
}

QString sub_code_editor::hover_text(const hover_plan& plan) const
{
    QString tip = plan.tip;
    // The last read that found its item decides the value.
    const watch* w = nullptr;
    // Only reads already answered (is_readed) count, so a first hover shows the bare tip.
    for (const value_key& key : plan.reads) {
        const auto found = values_.find(key);
        if (found != values_.end() && found->second.is_readed)
            w = &found->second;
    }
    if (w) {
        const QString value = to_qstring(watch_value_text(w->str_f, w->status, cnumber()));
        const cnumber r = watch_reference(w->str_f, cnumber());
        // A value equal to status text 1 shows alone. A valid non-DO reference shows the number
        // and its text. Anything else shows only the number.
        if (value == to_qstring(watch_status_text(1)))
            tip = QStringLiteral("%1 = %2").arg(tip, value);
        else if (r.is_valid() && !r.is_do())
            tip = QStringLiteral("%1 = %2, %3").arg(tip, number_text(w->value), value);
        else
            tip = QStringLiteral("%1 = %2").arg(tip, number_text(w->value));
    }
    return plan.cond.isEmpty() ? tip : plan.cond + QLatin1Char('\n') + tip;
}

void sub_code_editor::show_hover(const hover_plan& plan)
{
    // Names, words and conditions come from the project: never read as markup.
    QToolTip::showText(plan.global_pos, Qt::convertFromPlainText(hover_text(plan)), this);
}

bool sub_code_editor::event(QEvent* e)
{
    // Only tooltip events outside dialog mode are handled here; all other events go to the base
    // class.
    if (e->type() != QEvent::ToolTip || dialog_mode)
        return QPlainTextEdit::event(e);
    auto* help = static_cast<QHelpEvent*>(e);
    hover_plan plan = plan_hover(help->pos());
    // An empty tip also cancels any planned refresh, so an old value does not pop up again.
    if (plan.tip.isEmpty()) {
        QToolTip::hideText();
        pending_hover_.reset();
        return true;
    }
    plan.global_pos = help->globalPos();
    show_hover(plan);
    // The device is read on the next tick, never here; the tooltip then shows again.
    if (!plan.reads.empty())
        pending_hover_ = plan;
    else
        pending_hover_.reset();
    return true;
}
