#include "gui/pages/program/wrap_data.h"

#include "gui/pages/program/sub_code_editor.h"

#include <QTextBlockUserData>
#include <QTextDocument>

#include <algorithm>
#include <utility>
#include <vector>

// The mark a range leaves on its lines. The document deletes a line's user data with the
// line, and the mark tells the ranges so before their handles could point at a reused line.
class wrap_line_mark : public QTextBlockUserData {
public:
    ~wrap_line_mark() override
    {
        for (const auto& [range, first_line] : holders)
            range->line_deleted(first_line);
    }

    std::vector<std::pair<wrap_data*, bool>> holders;
};

wrap_data::wrap_data(sub_code_editor* e, QTextBlock first, QTextBlock last, bool is_collapsed)
    : collapsed(is_collapsed), editor(e)
{
    set_first(first);
    set_last(last);
    empty = false;
}

wrap_data::~wrap_data()
{
    retire();
}

void wrap_data::retire()
{
    if (retired_)
        return;
    unmark(first_block_, true);
    unmark(last_block_, false);
    // Unmarked lines no longer tell the range when they are deleted: a handle kept on them
    // could name a freed line later.
    first_block_ = QTextBlock();
    last_block_ = QTextBlock();
    retired_ = true;
}

void wrap_data::mark(const QTextBlock& b, bool first_line)
{
    if (!b.isValid() || retired_)
        return;
    QTextBlock block = b;
    auto* m = dynamic_cast<wrap_line_mark*>(block.userData());
    if (m == nullptr) {
        m = new wrap_line_mark;
        block.setUserData(m);
    }
    m->holders.emplace_back(this, first_line);
}

void wrap_data::unmark(const QTextBlock& b, bool first_line)
{
    if (!b.isValid())
        return;
    if (auto* m = dynamic_cast<wrap_line_mark*>(b.userData())) {
        auto& h = m->holders;
        h.erase(std::remove(h.begin(), h.end(), std::make_pair(this, first_line)), h.end());
    }
}

void wrap_data::line_deleted(bool first_line)
{
    // The handle would go on naming the freed line, which the document may hand to a new
    // one; from here on it names nothing, and the editor repairs it after the edit.
    if (first_line) {
        first_block_ = QTextBlock();
        first_lost_ = true;
    } else {
        last_block_ = QTextBlock();
        last_lost_ = true;
    }
}

void wrap_data::update_empty()
{
    if (first_block_.isValid() && first_block_ == last_block_)
        empty = true;
}

void wrap_data::set_first(const QTextBlock& b)
{
    if (retired_)
        return;
    unmark(first_block_, true);
    first_block_ = b;
    first_lost_ = false;
    mark(first_block_, true);
    update_empty();
}

void wrap_data::set_last(const QTextBlock& b)
{
    if (retired_)
        return;
    unmark(last_block_, false);
    last_block_ = b;
    last_lost_ = false;
    mark(last_block_, false);
    update_empty();
}

QTextBlock wrap_data::first()
{
    if (!first_block_.isValid() && !empty && !retired_) {
        empty = true;
        emit changed(this);
    }
    return first_block_;
}

QTextBlock wrap_data::last()
{
    if (!last_block_.isValid() && !empty && !retired_) {
        if (first_block_.isValid())
            set_last(editor->document()->lastBlock());
        else
            empty = true;
        emit changed(this);
    }
    return last_block_;
}
