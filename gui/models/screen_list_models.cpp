/*
 * Lists the panel's screen groups as tables with one row per screen: trend, bar, info, state and
 * msch screens, and msch faces. Each table has a caption column followed by the setting columns
 * named by the headers given at construction. screen_list_model carries the shared behaviour:
 * header translation, bold captions, appends limited by capacity, single-row removal and neighbour
 * moves. It reaches the group only through virtual hooks, which screen_list_model_of<Group>
 * implements for one group type. The per-kind models supply setting_text and shown_bold. Each
 * append or removal resets the model and then emits expand with the group.
 */
#include "gui/models/screen_list_models.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/models/list_edits.h"
#include "zelta7/panels/panel_screens.h"

#include <utility>

namespace {

template <class Group>
const typename Group::value_type& screen(const Group& group, int row)
{
    return group.at(static_cast<std::size_t>(row));
}

} // namespace

// ---- the family -----------------------------------------------------------------------------

screen_list_model::screen_list_model(QObject* parent, unit* group, int capacity, const char* context,
                                     std::vector<const char*> headers)
    : unit_model(parent, group, true), capacity_(capacity), context_(context), headers_(std::move(headers))
{
}

int screen_list_model::rowCount(const QModelIndex& parent) const
{
    // Only the top level has rows, and unit_model counts them.
    return parent.isValid() ? 0 : unit_model::rowCount(parent);
}

int screen_list_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant screen_list_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Headers are kept untranslated, marked by QT_TRANSLATE_NOOP, and are translated in the
    // model's context each time they are asked for.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < static_cast<int>(headers_.size()))
        return to_qstring(tr_utf8(context_, headers_[static_cast<std::size_t>(section)]));
    return unit_model::headerData(section, orientation, role);
}

QVariant screen_list_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    if (role == Qt::FontRole)
        return index.column() == 0 && shown_bold(index.row()) ? QVariant(list_edits::bold_if(true)) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    // Column 0 is the caption, and later columns come from setting_text.
    return index.column() == 0 ? to_qstring(caption(index.row())) : setting_text(index.row(), index.column());
}

QString screen_list_model::setting_text(int, int) const
{
    // This is the default for kinds whose only column is the caption, which data handles without
    // calling here.
    return QString();
}

bool screen_list_model::insertRows(int, int count, const QModelIndex& parent)
{
    // A count above one still appends a single screen, and a group already at capacity refuses.
    if (parent.isValid() || count < 1 || rowCount() >= capacity_)
        return false;
    begin_reset();
    append_new();
    end_reset();
    // root_ is the group handed to the base by the constructor.
    emit expand(*root_);
    return true;
}

bool screen_list_model::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || row >= rowCount() || count < 1)
        return false;
    begin_reset();
    // Exactly one screen is removed whatever count says.
    remove_at(row);
    end_reset();
    emit expand(*root_);
    return true;
}

bool screen_list_model::move_up(int row)
{
    if (row < 1 || row >= rowCount())
        return false;
    // exchange routes the move to list_edits::move_by_copy with this model.
    exchange(row, row - 1);
    return true;
}

bool screen_list_model::move_down(int row)
{
    // The last row cannot move down, and an empty group fails because rowCount() - 1 is -1.
    if (row < 0 || row >= rowCount() - 1)
        return false;
    exchange(row, row + 1);
    return true;
}

template <class Group>
screen_list_model_of<Group>::screen_list_model_of(QObject* parent, Group* group, const char* context,
                                                  std::vector<const char*> headers)
    : screen_list_model(parent, group, static_cast<int>(Group::capacity), context, std::move(headers))
{
}

template <class Group>
const std::string& screen_list_model_of<Group>::caption(int row) const
{
    return screen(group(), row).caption;
}

template <class Group>
void screen_list_model_of<Group>::append_new()
{
    // A new screen is a default-constructed value_type appended at the end.
    group().push_back(typename Group::value_type());
}

template <class Group>
void screen_list_model_of<Group>::remove_at(int row)
{
    group().remove(static_cast<std::size_t>(row));
}

template <class Group>
void screen_list_model_of<Group>::exchange(int row, int neighbour)
{
    list_edits::move_by_copy(*this, group(), row, neighbour);
}

// The template's members are defined only in this file, so each group type the models use is
// instantiated explicitly here.
template class screen_list_model_of<trend_screens>;
template class screen_list_model_of<bar_screens>;
template class screen_list_model_of<info_screens>;
template class screen_list_model_of<state_screens>;
template class screen_list_model_of<msch_screens>;
template class screen_list_model_of<msch_faces>;

// ---- the members ----------------------------------------------------------------------------

trend_screens_model::trend_screens_model(QObject* parent, trend_screens* group)
    : screen_list_model_of(parent, group, "trend_screens_model",
          { QT_TRANSLATE_NOOP("trend_screens_model", "Caption"),
              QT_TRANSLATE_NOOP("trend_screens_model", "VerticalShift, %"),
              QT_TRANSLATE_NOOP("trend_screens_model", "VerticalScale, %"),
              QT_TRANSLATE_NOOP("trend_screens_model", "Period") })
{
}

QString trend_screens_model::setting_text(int row, int column) const
{
    const trend_screen& s = screen(group(), row);
    switch (column) {
    // Shift and scale show as percentages, and column 3 or any other column shows the period's
    // caption.
    case 1: return to_qstring(tr_utf8("trend_screens_model", "%1%")).arg(s.vertical_shift);
    case 2: return to_qstring(tr_utf8("trend_screens_model", "%1%")).arg(s.vertical_scale);
    default: return to_qstring(s.period.caption());
    }
}

// A slot with a trend number; colours alone leave the screen empty.
bool trend_screens_model::shown_bold(int row) const
{
    return screen(group(), row).in_use();
}

bar_screens_model::bar_screens_model(QObject* parent, bar_screens* group)
    : screen_list_model_of(parent, group, "bar_screens_model",
          { QT_TRANSLATE_NOOP("bar_screens_model", "Caption"), QT_TRANSLATE_NOOP("bar_screens_model", "Orientation") })
{
}

QString bar_screens_model::setting_text(int row, int) const
{
    // The only setting column shows the orientation's caption.
    return to_qstring(screen(group(), row).orientation.caption());
}

bool bar_screens_model::shown_bold(int row) const
{
    // A bar screen's caption is bold once the screen is not empty.
    return !screen(group(), row).is_empty();
}

info_screens_model::info_screens_model(QObject* parent, info_screens* group)
    : screen_list_model_of(parent, group, "info_screens_model",
          { QT_TRANSLATE_NOOP("info_screens_model", "Caption"), QT_TRANSLATE_NOOP("info_screens_model", "Kind") })
{
}

QString info_screens_model::setting_text(int row, int) const
{
    // The only setting column shows the kind's caption.
    return to_qstring(screen(group(), row).kind.caption());
}

bool info_screens_model::shown_bold(int row) const
{
    // An info screen's caption is bold once the screen is not empty.
    return !screen(group(), row).is_empty();
}

state_screens_model::state_screens_model(QObject* parent, state_screens* group)
    : screen_list_model_of(parent, group, "state_screens_model", { QT_TRANSLATE_NOOP("state_screens_model", "Caption") })
{
}

bool state_screens_model::shown_bold(int row) const
{
    // A state screen's caption is bold once the screen is not empty.
    return !screen(group(), row).is_empty();
}

msch_screens_model::msch_screens_model(QObject* parent, msch_screens* group)
    : screen_list_model_of(parent, group, "msch_screens_model", { QT_TRANSLATE_NOOP("msch_screens_model", "Caption") })
{
}

bool msch_screens_model::shown_bold(int row) const
{
    // An msch screen's caption is bold once the screen is not empty.
    return !screen(group(), row).is_empty();
}

msch_faces_model::msch_faces_model(QObject* parent, msch_faces* group)
    : screen_list_model_of(parent, group, "msch_faces_model", { QT_TRANSLATE_NOOP("msch_faces_model", "Caption") })
{
}

bool msch_faces_model::shown_bold(int row) const
{
    // An msch face's caption is bold once the face is not empty.
    return !screen(group(), row).is_empty();
}
