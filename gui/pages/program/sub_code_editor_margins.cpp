// The margins of the code editor, its break points and the debug values of its lines.
#include "gui/pages/program/sub_code_editor.h"

#include "comm/debugger/debug_operations.h"
#include "gui/dialogs/cond_watch_dlg.h"
#include "gui/framework/debug_link_source.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/program_text_helpers.h"
#include "gui/pages/program/code_margins.h"
#include "gui/pages/program/subprogram_editor.h"
#include "gui/shell/error_box.h"
#include "zelta7/debugger/watch_texts.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/text/line_parsers.h"
#include "zelta7/zelta7.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <set>

namespace {

// Ticks of every code editor of the process: a device is read on every fourth.
unsigned long code_editor_ticks = 0;

// The width of the digit '9' is the unit for every margin width below.
int digit_width(const QFontMetrics& m)
{
    return m.horizontalAdvance(QLatin1Char('9'));
}

// The jumps and switches write no value of their own.
bool writes_no_value(const QString& operation)
{
    // The list holds the jumps, exits, exception and enable/disable blocks. The caller passes the
    // operation upper-cased, so each key is upper-cased before comparing.
    static const std::uint32_t silent[] = {OP_REF,          OP_GOTO,          OP_IF_GOTO,
                                           OP_DYN_IF_GOTO,  OP_DYN_GOTO,      OP_EXIT,
                                           OP_IF_EXIT,      OP_EXCEPTION_RUN, OP_EXCEPTION_STOP,
                                           OP_LOGIC_DISABLE, OP_LOGIC_ENABLE, OP_REG_MODE_DISABLE,
                                           OP_REG_MODE_ENABLE};
    for (std::uint32_t op : silent)
        if (operation == to_qstring(block_type(op).key()).toUpper())
            return true;
    return false;
}

bool is_comment_line(const QString& line)
{
    // Matches only a whole line that is a comment: "  // x" matches, "a = b // x" does not.
    static const QRegularExpression comment(QStringLiteral("\\A\\s*//.*\\z"));
    return comment.match(line).hasMatch();
}

bool is_statement_line(const QString& line)
{
    // Lines carrying any of the if, elseif, else or endif parser keys are never statements.
    for (std::uint32_t kind : {PARSER_IFSTART, PARSER_ELSEIF, PARSER_ELSE, PARSER_ENDIF})
        if (line.contains(to_qstring(tagged_enum<parser_type_definition>::key(kind))))
            return false;
    const int open = line.indexOf(QLatin1Char('('));
    // A '(' followed later by ')' or ';' is a statement. "x = f(a;" counts, while "x = f(a" fails
    // this test.
    if (open >= 0 && (line.indexOf(QLatin1Char(')'), open) >= 0 || line.indexOf(QLatin1Char(';'), open) >= 0))
        return true;
    const int square = line.indexOf(QLatin1Char('['));
    if (square >= 0 && line.indexOf(QLatin1Char(']'), square) >= 0)
        return true;
    // Otherwise a statement needs a '[' with a ']' after it, or a ']' anywhere together with a
    // '('.
    return line.contains(QLatin1Char(']')) && open >= 0;
}

// Lines with this mark can always hold a point, but toggle_point refuses to change them.
const QString service_mark = QStringLiteral("Service block");

} // namespace

const QFont& sub_code_editor::value_font()
{
    // A single static font is shared by every editor and built on first use.
    static const QFont font(QStringLiteral("Courier"), 12);
    return font;
}

// ---- widths and layout -------------------------------------------------------------------------

int sub_code_editor::point_area_width() const
{
    return 3 * digit_width(fontMetrics());
}

int sub_code_editor::wrap_area_width() const
{
    return 3 * digit_width(fontMetrics());
}

int sub_code_editor::number_area_width() const
{
    int digits = 1;
    // Counts the digits of the line count: 1234 lines give 4 digits, so the margin is 4 digit
    // widths plus 3 pixels.
    for (int n = std::max(1, blockCount()); n >= 10; n /= 10)
        ++digits;
    return digits * digit_width(fontMetrics()) + 3;
}

int sub_code_editor::value_area_width() const
{
    const ::subprogram* sub = shown_subprogram();
    // The value margin takes no space unless the subprogram is being debugged with values shown.
    if (!sub || !debugging() || !sub->scheme_settings.show_dbg_values)
        return 0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    // The digit width is scaled by the screen's logical DPI over 96. At 144 DPI, a 7 px digit
    // gives int(10.5) = 10, so the margin is 113 px.
    const int c = static_cast<int>(digit_width(QFontMetrics(value_font())) * dpi / 96.0);
    return 11 * c + 3;
}

void sub_code_editor::updateAreaWidth(int)
{
    const int left = value_area_width() + point_area_width() + number_area_width() + wrap_area_width();
    // The margins are reset only when the total width changes, so repeated calls from the timer
    // and from redraws cause no layout work.
    if (viewportMargins().left() != left) {
        setViewportMargins(left, 0, 0, 0);
        // The margins move with their widths, not only when the editor is resized.
        place_margins();
    }
}

void sub_code_editor::updateArea(const QRect& rect, int dy)
{
    for (QWidget* margin : {static_cast<QWidget*>(value_area), static_cast<QWidget*>(point_area),
                            static_cast<QWidget*>(number_area), static_cast<QWidget*>(wrap_area)}) {
        // On a scroll, each margin moves its pixels by dy. On a redraw, only the strip of the
        // requested height is repainted.
        if (dy)
            margin->scroll(0, dy);
        else
            margin->update(0, rect.y(), margin->width(), rect.height());
    }
    // A redraw of the whole viewport, such as after a resize, also checks the widths again.
    if (rect.contains(viewport()->rect()))
        updateAreaWidth(0);
}

void sub_code_editor::resizeEvent(QResizeEvent* e)
{
    // The base editor resizes first, so contentsRect below is already the new size.
    QPlainTextEdit::resizeEvent(e);
    place_margins();
}

void sub_code_editor::place_margins()
{
    const QRect cr = contentsRect();
    int x = cr.left();
    const std::pair<QWidget*, int> margins[] = {{value_area, value_area_width()},
                                                {point_area, point_area_width()},
                                                {number_area, number_area_width()},
                                                {wrap_area, wrap_area_width()}};
    // Widths are read fresh at each call, so a margin whose width drops to 0 takes no space.
    for (const auto& [margin, width] : margins) {
        margin->setGeometry(QRect(x, cr.top(), width, cr.height()));
        x += width;
    }
}

// ---- painting ----------------------------------------------------------------------------------

void sub_code_editor::paint_number_area(QPaintEvent* event)
{
    QPainter painter(number_area);
    painter.fillRect(event->rect(), Qt::white);
    const int h = fontMetrics().height();
    painter.setPen(QColor(133, 172, 189));
    for_each_drawn_line(event->rect(), [&](const QTextBlock& block, int top, int) {
        // Numbers are block numbers plus one. Folded lines are skipped by for_each_drawn_line, so
        // numbering jumps over them.
        painter.drawText(QRect(0, top, number_area->width(), h), Qt::AlignCenter, QString::number(block.blockNumber() + 1));
    });
}

bool sub_code_editor::stops_at(const QString& t) const
{
    const zelta7* root = shown_root();
    if (!root)
        return false;
    const break_point& stop = root->debug.stop_point;
    // Only block stops of this editor's subprogram count. snum_ -1 is converted to unsigned the
    // same way load_points and sync_points convert it.
    if (stop.type != break_point::at_block || stop.snum != static_cast<std::uint32_t>(snum_))
        return false;
    // For the generated subprogram the stop is matched by the hash of the statement name;
    // elsewhere it is matched by the name itself.
    if (snum_ == -1)
        return stop.hash == name_hash(to_std_string(statement_name(t)));
    return to_qstring(stop.bname) == statement_name(t);
}

void sub_code_editor::paint_point_area(QPaintEvent* event)
{
    QPainter painter(point_area);
    painter.fillRect(event->rect(), QColor(220, 220, 220));
    const int h = fontMetrics().height();
    const zelta7* root = shown_root();
    for_each_drawn_line(event->rect(), [&](const QTextBlock& block, int top, int) {
        const QString t = block.text();
        // A red dot marks each line whose text is in point_lines_.
        if (std::find(point_lines_.begin(), point_lines_.end(), t) != point_lines_.end()) {
            painter.setBrush(QColor(245, 39, 29));
            painter.drawEllipse(QRect(0, top, h, h));
        }
        if (!root)
            return;
        const break_point* p = root->debug.find_break_point(to_std_string(t), static_cast<std::uint32_t>(snum_));
        // A white cross inside the dot marks a point that has conditions.
        if (p && !p->conds.empty()) {
            painter.save();
            painter.setPen(QPen(QBrush(Qt::white), 2));
            const QPoint c(h / 2, top + h / 2);
            const int r = h / 4;
            painter.drawLine(c, c + QPoint(-r, 0));
            painter.drawLine(c, c + QPoint(r, 0));
            painter.drawLine(c, c + QPoint(0, -r));
            painter.drawLine(c, c + QPoint(0, r));
            painter.restore();
        }
        if (stops_at(t)) {
            // The line is highlighted only when it is not already the marked one, so repaints do
            // not set the extra selections again.
            if (stop_line_ != block.blockNumber())
                highlight_line(QTextCursor(block), QColor());
            // The arrow scales with the line height. With h = 16, b = 8 and d = 4, the shaft runs
            // from top+4 to top+12, and the tip sits at x 20, y top+8.
            const int b = h / 2;
            const int d = b / 2;
            QPainterPath arrow;
            arrow.moveTo(0, top + d);
            arrow.lineTo(h, top + d);
            arrow.lineTo(h + d, top + 2 * d);
            arrow.lineTo(h, top + d + b);
            arrow.lineTo(0, top + d + b);
            arrow.closeSubpath();
            painter.fillPath(arrow, Qt::yellow);
            painter.strokePath(arrow, painter.pen());
        }
    });
}

std::optional<std::string> sub_code_editor::value_name(const QString& line) const
{
    const int comment = line.indexOf(QStringLiteral("//"));
    const int equals = line.indexOf(QLatin1Char('='));
    int bracket = line.indexOf(QLatin1Char('('));
    if (bracket < 0)
        bracket = line.indexOf(QLatin1Char('['));
    // A value needs an '=' and a '(' or '[', with no comment starting before the '='. '[' is
    // looked up only when there is no '('.
    if (equals < 0 || bracket < 0 || (comment >= 0 && comment < equals))
        return std::nullopt;
    // The text between '=' and the bracket is the operation; the jumps and switches in
    // writes_no_value show no value.
    if (bracket > equals && writes_no_value(line.mid(equals + 1, bracket - equals - 1).trimmed().toUpper()))
        return std::nullopt;
    return to_std_string(statement_name(line));
}

std::int32_t sub_code_editor::value_kind() const
{
    const ::subprogram* sub = shown_subprogram();
    // The generated blocks are found by their texts under one kind, whatever their place.
    if (!sub || sub->is_generated())
        return watch::kind_main_block * 1000;
    return watch::kind_subprogram_block * 1000 + sub->index();
}

// Painting shows only what the timer cached in values_. A line with no cached value stays blank,
// and the device is never read here.
void sub_code_editor::paint_value_area(QPaintEvent* event)
{
    if (!isVisible() || !shown_subprogram() || !debugging())
        return;
    QPainter painter(value_area);
    painter.fillRect(event->rect(), Qt::white);
    painter.setFont(value_font());
    painter.setPen(Qt::black);
    const int h = QFontMetrics(value_font()).height();
    const std::int32_t kind = value_kind();
    for_each_drawn_line(event->rect(), [&](const QTextBlock& block, int top, int) {
        const std::optional<std::string> name = value_name(block.text());
        if (!name)
            return;
        const auto found = values_.find({*name, kind});
        if (found == values_.end())
            return;
        painter.drawText(QRect(0, top, value_area->width(), h), Qt::AlignRight,
                         to_qstring(watch_text(found->second, cnumber())));
    });
}

// ---- lines under the mouse ---------------------------------------------------------------------

QString sub_code_editor::line_text_at(QPoint pos) const
{
    // The margin point is moved right past every margin plus 5 pixels, so cursorForPosition lands
    // on the text of the same row.
    const int x = pos.x() + 5 + value_area_width() + point_area_width() + number_area_width() + wrap_area_width();
    return cursorForPosition(QPoint(x, pos.y())).block().text();
}

int sub_code_editor::line_at(QPoint pos) const
{
    const int x = pos.x() + 5 + value_area_width() + point_area_width() + number_area_width() + wrap_area_width();
    // Walks down from the row under the point to the first non-empty line.
    for (QTextBlock b = cursorForPosition(QPoint(x, pos.y())).block(); b.isValid(); b = b.next())
        if (!b.text().isEmpty())
            return b.blockNumber();
    return -1;
}

// ---- break points ------------------------------------------------------------------------------

bool sub_code_editor::can_hold_point(const QString& line) const
{
    // The service mark is tested before anything else, so even a service line that would fail the
    // other tests can hold a point.
    if (line.contains(service_mark))
        return true;
    if (line.isEmpty())
        return false;
    const ::subprogram* sub = shown_subprogram();
    // Comment lines can hold points only in the generated subprogram.
    if (!(sub && sub->is_generated()) && is_comment_line(line))
        return false;
    return is_statement_line(line);
}

void sub_code_editor::toggle_point(const QString& line)
{
    if (shown_as_schema() || !can_hold_point(line) || line.contains(service_mark))
        return;
    const auto found = std::find(point_lines_.begin(), point_lines_.end(), line);
    if (found != point_lines_.end()) {
        point_lines_.erase(found);
    } else {
        // A dot without a point behind it would promise a stop that never comes.
        const zelta7* root = shown_root();
        // The limit counts the points of every subprogram, so a full debugger refuses a new point
        // here.
        if (root && root->debug.break_points.size() >= debug_data::max_break_points)
            return;
        point_lines_.push_back(line);
    }
    // Marking the points as touched makes sync_points write them even when the text is unchanged.
    points_touched_ = true;
    sync_points();
    if (page)
        page->emit_point_added();
}

void sub_code_editor::load_points(int n)
{
    snum_ = n;
    point_lines_.clear();
    // The text at load time is kept, so sync_points can tell whether anything changed since.
    loaded_text_ = toPlainText();
    points_touched_ = false;
    const zelta7* root = shown_root();
    if (!root)
        return;
    const QStringList lines = loaded_text_.split(QLatin1Char('\n'));
    for (const break_point& p : root->debug.break_points) {
        if (p.snum != static_cast<std::uint32_t>(n))
            continue;
        // Each line that can hold a point and whose statement-name hash matches the point is
        // marked once. Different lines with the same name are all marked.
        for (const QString& line : lines)
            if (can_hold_point(line) && name_hash(to_std_string(statement_name(line))) == p.hash
                && std::find(point_lines_.begin(), point_lines_.end(), line) == point_lines_.end())
                point_lines_.push_back(line);
    }
}

void sub_code_editor::sync_points()
{
    zelta7* root = shown_root();
    if (!root)
        return;
    const QString text = toPlainText();
    // Untouched points and text leave the debugger data as the project holds it.
    if (!points_touched_ && text == loaded_text_)
        return;
    debug_data& data = root->debug;
    const std::uint32_t number = static_cast<std::uint32_t>(snum_);
    const QStringList lines = text.split(QLatin1Char('\n'));

    std::vector<break_point> fresh;
    // Only pointed lines still present word for word in the text become points; a pointed line
    // that was edited is dropped.
    for (const QString& pointed : point_lines_) {
        for (const QString& line : lines) {
            if (line != pointed)
                continue;
            const QString name = statement_name(pointed);
            break_point p(break_point::at_block, number, name_hash(to_std_string(name)), to_std_string(pointed), "");
            // An existing point with the same text keeps its conditions and join.
            if (const break_point* old = data.find_break_point(p.str, number)) {
                p.join = old->join;
                p.conds = old->conds;
                p.bname = to_std_string(name);
            }
            // A pointed line that appears twice in the text yields one point, since the duplicate
            // compares equal.
            if (std::find(fresh.begin(), fresh.end(), p) == fresh.end())
                fresh.push_back(p);
        }
    }

    std::vector<break_point> current;
    for (const break_point& p : data.break_points)
        if (p.snum == number)
            current.push_back(p);
    const auto same = [](const break_point& a, const break_point& b) {
        return a == b && a.conds == b.conds && a.join == b.join;
    };
    // When the rebuilt points equal the stored ones in order, conditions and join, the debugger
    // data is left untouched.
    if (std::equal(fresh.begin(), fresh.end(), current.begin(), current.end(), same))
        return;
    // Otherwise every point of this subprogram is replaced, so their order follows point_lines_.
    data.remove_break_points(number);
    for (const break_point& p : fresh)
        data.add_break_point(p);
}

void sub_code_editor::highlight_line(const QTextCursor& cursor, const QColor& colour)
{
    // The list replaces all extra selections, so at most one line is highlighted at a time.
    QList<QTextEdit::ExtraSelection> selections;
    if (!cursor.isNull()) {
        QTextEdit::ExtraSelection s;
        s.format.setBackground(colour.isValid() ? colour : QColor(Qt::yellow).lighter(160));
        s.format.setProperty(QTextFormat::FullWidthSelection, true);
        s.cursor = cursor;
        s.cursor.clearSelection();
        selections.append(s);
    }
    // The highlighted line is remembered, so paint_point_area does not highlight it again on every
    // repaint.
    stop_line_ = cursor.isNull() ? -1 : cursor.blockNumber();
    setExtraSelections(selections);
}

void sub_code_editor::on_context_menu(QPoint pos)
{
    const QString t = line_text_at(pos);
    // The menu opens only over a line that has a point.
    if (std::find(point_lines_.begin(), point_lines_.end(), t) == point_lines_.end())
        return;
    menu_line_ = t;
    if (shown_as_schema())
        return;
    QMenu menu(tr("Context menu"), this);
    QAction* edit = menu.addAction(tr("Edit point..."), this, &sub_code_editor::on_edit_bp);
    const zelta7* root = shown_root();
    // Editing is refused while the target runs.
    edit->setEnabled(!(root && root->debug.run_state == debug_data::running));
    menu.exec(point_area->mapToGlobal(pos));
}

void sub_code_editor::on_edit_bp()
{
    // Syncing first puts the point of menu_line_ into the debugger data, so it can be found.
    sync_points();
    zelta7* root = shown_root();
    if (!root)
        return;
    break_point* p = root->debug.find_break_point(to_std_string(menu_line_), static_cast<std::uint32_t>(snum_));
    if (!p)
        return;
    // The dialog works on a copy, so cancelling leaves the point as it was.
    break_point edited = *p;
    if (!edit_break_point_conditions(this, edited, root))
        return;
    // The dialog edits no list: the point is still where it was found.
    p->conds = edited.conds;
    p->join = edited.join;
    point_area->update();
    if (page)
        page->emit_point_added();
}

// ---- debug values ------------------------------------------------------------------------------

std::vector<sub_code_editor::value_key> sub_code_editor::visible_value_reads() const
{
    std::vector<value_key> reads;
    const std::int32_t kind = value_kind();
    // Only lines drawn in the viewport are read, each name once even when several lines share it.
    for_each_drawn_line(viewport()->rect(), [&](const QTextBlock& block, int, int) {
        if (const std::optional<std::string> name = value_name(block.text())) {
            const value_key key(*name, kind);
            if (std::find(reads.begin(), reads.end(), key) == reads.end())
                reads.push_back(key);
        }
    });
    return reads;
}

void sub_code_editor::forget_values()
{
    values_.clear();
    pending_hover_.reset();
}

void sub_code_editor::read_values(const std::vector<value_key>& reads)
{
    if (reads.empty() || !link_source_)
        return;
    try {
        // Each read result is stored, replacing the previous value of that key. If a read throws,
        // the reads after it are skipped for this pass, while the values already stored stay.
        link_source_->lend([&](comm::zelbus& link) {
            for (const value_key& key : reads) {
                watch w;
                w.str_f = key.first;
                w.type_s = key.second;
                comm::read_watch(link, w);
                values_[key] = w;
            }
        });
    } catch (...) {
        // One box for a link that stays dead, not one per tick; the display goes on.
        if (link_failed_)
            return;
        // The flag is cleared only when the debugger stops, so the next session can report again.
        link_failed_ = true;
        show_exception(page ? static_cast<QWidget*>(page) : this, std::current_exception(), error_context::application);
    }
}

void sub_code_editor::on_update_timer()
{
    ::subprogram* sub = shown_subprogram();
    // A hidden page or no subprogram clears the cache, so stale values never show later.
    if (!page || !page->isVisible() || !sub) {
        forget_values();
        return;
    }
    // Widths are checked on every tick, so the value margin appears or goes as debugging and its
    // setting change.
    updateAreaWidth(0);
    const zelta7* root = sub->root();
    if (!root || root->debug.run_state == debug_data::not_running) {
        forget_values();
        link_failed_ = false;
        return;
    }
    std::vector<value_key> reads;
    bool margin_pass = false;
    if (sub->scheme_settings.show_dbg_values) {
        ++code_editor_ticks;
        // On the emulator the margin is read on every 150 ms tick. Otherwise it is read every
        // fourth tick of the counter that all editors share.
        if (root->debug.target == debug_data::target_emulator || code_editor_ticks % 4 == 0) {
            reads = visible_value_reads();
            margin_pass = true;
        }
    }
    std::optional<hover_plan> hover;
    // The swap takes the pending hover and leaves none behind, so each hover is read and shown
    // once.
    hover.swap(pending_hover_);
    // Hover reads join the margin reads without duplicates, so one loan of the link serves both.
    // They happen even when the margin shows nothing.
    if (hover)
        for (const value_key& key : hover->reads)
            if (std::find(reads.begin(), reads.end(), key) == reads.end())
                reads.push_back(key);
    read_values(reads);
    if (margin_pass)
        value_area->update();
    // The hover is shown after the reads, so its text uses the values just read.
    if (hover)
        show_hover(*hover);
}
