/*
 * Shows a panel's trend list in two ways: trends_model as an eight-column table of the trends in
 * use, and trend_list_model as a list of choices that starts with a "None" row. trends_model
 * changes the count only through resize_to. That method asks a throwaway list what count a request
 * really yields, announces exactly the rows that come or go through the unit_model helpers, and
 * only then sets the count on the real list.
 */
#include "gui/models/trends_model.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/models/list_edits.h"
#include "zelta7/channels/channel.h"
#include "zelta7/panels/trend.h"
#include "zelta7/zelta7.h"

#include <QFont>

namespace {

// The count the list takes for n: it rounds as its own rule says, which a list of our own
// tells without a copy of that rule.
std::uint32_t count_taken(std::uint32_t n)
{
    // A fresh list answers for the real one, so the real list is changed only after the row change
    // has been announced.
    trend_list probe;
    probe.set_count(n);
    return probe.get_count();
}

} // namespace

// ---- trends_model -----------------------------------------------------------------------

trends_model::trends_model(QObject* parent, trend_list* list) : unit_model(parent, list, true) {}

trend_list& trends_model::list() const
{
    return *static_cast<trend_list*>(root_);
}

int trends_model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : unit_model::rowCount(parent);
}

int trends_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 8;
}

QVariant trends_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case 0: return to_qstring(tr_utf8("trends_model", "Caption"));
        case 1: return to_qstring(tr_utf8("trends_model", "Channel"));
        case 2: return to_qstring(tr_utf8("trends_model", "LowScale"));
        case 3: return to_qstring(tr_utf8("trends_model", "HighScale"));
        case 4: return to_qstring(tr_utf8("trends_model", "Period"));
        case 5: return to_qstring(tr_utf8("trends_model", "Length"));
        case 6: return to_qstring(tr_utf8("trends_model", "Store"));
        case 7: return to_qstring(tr_utf8("trends_model", "Sample"));
        default: break;
        }
    }
    return unit_model::headerData(section, orientation, role);
}

QVariant trends_model::data(const QModelIndex& index, int role) const
{
    // The row is checked against rowCount, so an index left over from before a shrink gives
    // nothing.
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const trend& t = list()[static_cast<std::size_t>(index.row())];
    // Only the caption column is bold, and only for enabled trends; the other columns give no
    // font.
    if (role == Qt::FontRole)
        return index.column() == 0 ? QVariant(list_edits::bold_if(t.enabled)) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 0: return to_qstring(t.caption);
    case 1: {
        // Without a configuration above the list, or when no channel matches, the raw reference
        // text is shown instead of the channel's name.
        const zelta7* root = list().root();
        if (const channel* c = root ? root->chans.find_channel(t.channel) : nullptr)
            return to_qstring(c->display_name());
        return to_qstring(t.channel.to_text());
    }
    // Scale limits go through five_decimals and are then printed in 'g' form with at most six
    // significant digits.
    case 2: return QString::number(list_edits::five_decimals(t.scale.low), 'g', 6);
    case 3: return QString::number(list_edits::five_decimals(t.scale.high), 'g', 6);
    case 4: return to_qstring(t.period.caption());
    case 5: return to_qstring(t.length.caption());
    case 6: return to_qstring(t.store.caption());
    case 7: return to_qstring(t.sample.caption());
    default: return QVariant();
    }
}

bool trends_model::resize_to(std::uint32_t n)
{
    const std::uint32_t old = list().get_count();
    const std::uint32_t taken = count_taken(n);
    // Shrinking removes the rows from the new count to the old last one; for example, old 48 and
    // taken 24 announce rows 24 to 47.
    if (taken < old) {
        begin_remove_rows(QModelIndex(), static_cast<int>(taken), static_cast<int>(old) - 1);
        list().set_count(n);
        end_remove_rows();
        return true;
    }
    if (taken > old) {
        // Growing inserts rows old to taken - 1; for example, old 24 and taken 48 announce rows 24
        // to 47.
        begin_insert_rows(QModelIndex(), static_cast<int>(old), static_cast<int>(taken) - 1);
        list().set_count(n);
        end_insert_rows();
        return true;
    }
    // The same count still names the unnamed trends in use.
    list().set_count(n);
    return false;
}

bool trends_model::insertRows(int, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count < 1)
        return false;
    // The requested total is capped at 72 before the list rounds it; for example, 48 in use plus
    // 40 asks for 72, not 88.
    const std::uint32_t wanted = std::min<std::uint32_t>(list().get_count() + static_cast<std::uint32_t>(count), 72);
    return resize_to(wanted);
}

bool trends_model::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count < 1 || row < 0 || row >= rowCount())
        return false;
    // Everything from row on leaves and count is not used, so removing row 30 of 48 asks for a
    // count of 30, and the list's rounding decides which rows go.
    return resize_to(static_cast<std::uint32_t>(row));
}

void trends_model::set_count(std::uint32_t n)
{
    resize_to(n);
    // The reset follows even when resize_to changed nothing, so views pick up trends that
    // set_count named.
    begin_reset();
    end_reset();
}

// ---- trend_list_model -------------------------------------------------------------------

trend_list_model::trend_list_model(QObject* parent, trend_list* list) : QAbstractListModel(parent), list_(list) {}

int trend_list_model::rowCount(const QModelIndex& parent) const
{
    // Row 0 is the "None" choice, so a list with n trends in use gives n + 1 rows, and a missing
    // list gives none; row r above 0 is trend r - 1.
    return parent.isValid() || !list_ ? 0 : static_cast<int>(list_->get_count()) + 1;
}

QVariant trend_list_model::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const int row = index.row();
    if (role == Qt::DisplayRole) {
        if (row == 0)
            return to_qstring(tr_utf8("trend_list_model", "None"));
        return to_qstring((*list_)[static_cast<std::size_t>(row - 1)].caption);
    }
    if (role == Qt::FontRole && row > 0)
        return list_edits::bold_if((*list_)[static_cast<std::size_t>(row - 1)].enabled);
    return QVariant();
}
