// The text view of the subprogram page: program text, one statement a line, with completion
// of block keys and names, the description of the block being typed, hover tooltips, drops
// from the project tree and the palette, four margins (debug values, break points, line
// numbers, folds) and folded ranges.
//
// Break points live in the configuration's debugger data; the editor keeps the texts of its
// pointed lines and writes them through. While the debugger runs, the values of the lines in
// view and of the hovered word are read on the editor's timer through the debug session's
// link into a cache that the margin and the tooltips show: painting and tooltips never touch
// the device.
#pragma once

#include "zelta7/debugger/watch.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/schema_data.h"

#include <QListView>
#include <QPlainTextEdit>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTextBlock>
#include <QTimer>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class LineNumberArea;
class LinePointArea;
class LineValueArea;
class LineWrapArea;
class QCompleter;
class QLabel;
class QMenu;
class debug_link_source;
class subprogram;
class subprogram_editor;
class sub_code_editor;
class wrap_data;
class zelta7;
struct break_point;
struct name_hash_record;
struct prog_id;

// The completion list of the code editor: a highlighted entry describes itself.
class popup_view : public QListView {
    Q_OBJECT
public:
    explicit popup_view(sub_code_editor* editor);

    sub_code_editor* const editor;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};

class sub_code_editor : public QPlainTextEdit {
    Q_OBJECT
public:
    // The process-wide font of the debug values.
    static const QFont& value_font();

    sub_code_editor(QWidget* parent, subprogram_editor* page, bool dialog_mode);
    ~sub_code_editor() override;

    subprogram_editor* const page;
    const bool dialog_mode;

    // ---- what the page gives and asks ----------------------------------------------------------
    // The program's identifier and public-name lists for completion (not owned).
    void set_name_lists(const std::vector<prog_id>* prog_ids, const std::vector<name_hash_record>* name_list);
    // Disconnects the previous completer; the new one completes on this editor, case
    // insensitively, in a popup.
    void set_completer(QCompleter* c);
    QCompleter* completer() const { return completer_; }
    // The debug session's link for the timer's reads; none until the page sets it.
    void set_link_source(debug_link_source* source) { link_source_ = source; }
    // The timer's reads run while the page shows a subprogram: the page starts them when it
    // loads one and stops them when it lets it go.
    void start_updates();
    void stop_updates();

    // Selects the line of a statement: by the name hash of the whole line (the generated
    // subprogram), else by the statement name, opening the range that hides it.
    void select_symbol(bool by_hash, const break_point& where);
    // Finds text as a whole word from the cursor on and shows the cursor.
    void find_text(const std::string& text);

    // ---- margins and break points --------------------------------------------------------------
    int value_area_width() const;
    int point_area_width() const;
    int number_area_width() const;
    int wrap_area_width() const;
    void paint_value_area(QPaintEvent* event);
    void paint_point_area(QPaintEvent* event);
    void paint_number_area(QPaintEvent* event);
    void paint_wrap_area(QPaintEvent* event);
    // The number of the first non-empty line at or below pos (margin coordinates); -1 when
    // none.
    int line_at(QPoint pos) const;
    // The text of the line at pos (margin coordinates).
    QString line_text_at(QPoint pos) const;
    bool can_hold_point(const QString& line) const;
    void toggle_point(const QString& line);
    // The points of subprogram number snum (-1: the generated one) marked on the lines.
    void load_points(int snum);
    // Writes the pointed lines back into the debugger data, when the text or the points were
    // changed since they were loaded.
    void sync_points();
    // A single full-width highlight of cursor's line; an invalid colour gives light yellow, a
    // null cursor removes it.
    void highlight_line(const QTextCursor& cursor, const QColor& colour);
    const std::vector<QString>& pointed_lines() const { return point_lines_; }
    int snum() const { return snum_; }

    // ---- folded ranges ------------------------------------------------------------------------
    wrap_data* wrap_at(const QTextBlock& b);
    wrap_data* wrap_containing(const QTextBlock& b);
    std::pair<QTextBlock, QTextBlock> selection_blocks() const;
    bool can_add_wrap();
    void before_remove_selection();
    // The ranges from the subprogram's records; storing writes them back only when they
    // differ from what was loaded.
    void load_wraps();
    void store_wraps();
    // The ranges in the order they were made.
    std::vector<wrap_data*> wrap_list() const;
    // Opens the collapsed range that hides b.
    void open_wrap_over(const QTextBlock& b);

    // ---- descriptions --------------------------------------------------------------------------
    // The floating description of op at a point of the editor, argument current in bold.
    void show_block_tip(QPoint at, block_type op, int current);
    QLabel* block_tip() const;
    void hide_tip();
    // The completion list highlights an entry.
    void on_completion_highlighted(const QModelIndex& index);

signals:
    // The application is asked to show sym; body is the line it was asked from.
    void go_to(std::string sym, std::string body);

public slots:
    void on_context_menu(QPoint pos);
    void on_wrap_context_menu(QPoint pos);
    void on_change_wrap(QPoint pos);
    void toggle_wraps();

private slots:
    void on_edit_bp();
    void updateAreaWidth(int);
    void updateArea(const QRect& rect, int dy);
    void on_update_timer();
    void on_add_wrap();
    void on_remove_wrap();
    void on_wrap_changed(wrap_data* w);
    void insertCompletion(const QString& completion);
    void on_go_to(std::string sym, std::string body);
    void on_block_count_changed(int);
    void on_contents_change(int position, int removed, int added);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // One read of a watched item: the key of the cache.
    using value_key = std::pair<std::string, std::int32_t>;
    // What a hovered word shows: its text, the condition of the line, and the reads whose
    // last successful value joins the text.
    struct hover_plan {
        QString cond;
        QString tip;
        std::vector<value_key> reads;
        QPoint global_pos;
    };

    ::subprogram* shown_subprogram() const;
    zelta7* shown_root() const;
    bool shown_as_schema() const;
    bool debugging() const;

    // Key handling of the folded ranges before the text changes; true when the key is done.
    bool fold_keys(QKeyEvent* e);
    // Completion and the block tip after a key.
    void complete(QKeyEvent* e);
    void show_completion(QStringList list, const QString& word);

    // The margins side by side along the text, each as wide as it is now.
    void place_margins();
    // The line blocks drawn in a paint of rect, with their top and bottom.
    template <class F>
    void for_each_drawn_line(const QRect& rect, F&& f) const;
    // The name the value margin reads for a line; nothing for lines that show no value.
    std::optional<std::string> value_name(const QString& line) const;
    std::int32_t value_kind() const;
    // The device reads of the next pass; their results land in values_.
    std::vector<value_key> visible_value_reads() const;
    void read_values(const std::vector<value_key>& reads);
    void forget_values();
    // Stop marker of the debugger for line text t.
    bool stops_at(const QString& t) const;

    hover_plan plan_hover(QPoint pos);
    QString hover_text(const hover_plan& plan) const;
    void show_hover(const hover_plan& plan);

    // Hides or shows the lines of w after its head.
    void apply_wrap(wrap_data* w);
    void retire_wrap(wrap_data* w);
    // Every line hidden exactly when it lies below the head of a collapsed range.
    void refresh_visibility();
    bool is_live(const wrap_data* w) const;
    std::vector<subprogram_wrap> wrap_records();

    LineValueArea* value_area;
    LineNumberArea* number_area;
    LinePointArea* point_area;
    LineWrapArea* wrap_area;

    const std::vector<prog_id>* prog_ids_ = nullptr;
    const std::vector<name_hash_record>* name_list_ = nullptr;
    int snum_ = -1;
    std::vector<QString> point_lines_;
    QString menu_line_;
    bool press_on_selection_ = false;
    QTextBlock menu_block_;
    QPoint press_pos_;
    QPoint release_pos_;
    std::vector<std::unique_ptr<wrap_data>> wraps_;
    // Ranges dropped while a caller may still hold them; freed when the ranges are loaded
    // again.
    std::vector<std::unique_ptr<wrap_data>> retired_;
    popup_view* popup_ = nullptr;
    QPointer<QLabel> tip_;
    QCompleter* completer_ = nullptr;
    QTimer update_timer_;
    debug_link_source* link_source_ = nullptr;
    QStringList names_;
    QStringList words_;

    // What the user had when the points and ranges were loaded: stores write back only what
    // changed since.
    QString loaded_text_;
    bool points_touched_ = false;
    std::vector<subprogram_wrap> loaded_wraps_;

    std::map<value_key, watch> values_;
    std::optional<hover_plan> pending_hover_;
    // A failed pass was reported in this debug session.
    bool link_failed_ = false;
    // The line count the ranges last followed.
    int known_blocks_ = 1;
    // The line the stop marker highlighted last.
    int stop_line_ = -1;

    friend class LineWrapArea;
    friend class LinePointArea;
};

// Every file that draws a margin instantiates it.
template <class F>
void sub_code_editor::for_each_drawn_line(const QRect& rect, F&& f) const
{
    QTextBlock block = firstVisibleBlock();
    int top = static_cast<int>(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + static_cast<int>(blockBoundingRect(block).height());
    while (block.isValid() && top <= rect.bottom()) {
        if (block.isVisible() && bottom >= rect.top())
            f(block, top, bottom);
        block = block.next();
        top = bottom;
        bottom = top + static_cast<int>(blockBoundingRect(block).height());
    }
}
