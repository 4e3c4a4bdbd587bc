// A folded range of the code editor: the lines from its first (head) line to its last line.
// Collapsing hides the lines after the head. Ranges follow the edits of the text: each of its
// two lines carries a mark in the document, so that a line deleted by an edit no key rule
// foresaw (undo, paste, a dropped text) is noticed at once and the range repaired or dropped,
// never left holding a line the document no longer has.
#pragma once

#include <QObject>
#include <QTextBlock>

class sub_code_editor;

class wrap_data : public QObject {
    Q_OBJECT
public:
    wrap_data(sub_code_editor* editor, QTextBlock first, QTextBlock last, bool collapsed);
    ~wrap_data() override;

    // The stored lines. A line that designates nothing (set past the document's end, or
    // deleted) is repaired first and changed emitted: a last line becomes the document's
    // last line; a first line cannot be repaired and the range turns empty.
    QTextBlock first();
    QTextBlock last();
    // The stored lines without repair.
    QTextBlock first_block() const { return first_block_; }
    QTextBlock last_block() const { return last_block_; }

    // Store the line; the range turns empty when first and last are now the same line.
    void set_first(const QTextBlock& b);
    void set_last(const QTextBlock& b);

    // The range is dropped: it lets go of its lines and follows no edit any more.
    void retire();
    bool retired() const { return retired_; }

    // The lines after the first are hidden.
    bool collapsed = false;
    // The range has shrunk to one line (or lost its head) and is dropped when next applied.
    bool empty = false;
    sub_code_editor* const editor;

signals:
    void changed(wrap_data* self);

private:
    friend class wrap_line_mark;
    // The document deleted a line of the range.
    void line_deleted(bool first_line);
    void mark(const QTextBlock& b, bool first_line);
    void unmark(const QTextBlock& b, bool first_line);
    void update_empty();

    QTextBlock last_block_;
    QTextBlock first_block_;
    bool retired_ = false;
    bool first_lost_ = false;
    bool last_lost_ = false;

    friend class sub_code_editor;
};
