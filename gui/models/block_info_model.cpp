/*
 * Presents the block catalogue for dragging. block_info_model lists
 * block_type_definition::valid_values by row, showing each key, giving its opcode under the user
 * role and packing the first dragged row into a block_mime_data. block_info_proxy_model owns one
 * such model and sorts it by key. For each row it looks the opcode up again in the full catalogue,
 * then filters by group and by the formula or schema context. Changing the group or the schema
 * mode re-runs the filter.
 */
#include "gui/models/block_info_model.h"

#include "gui/framework/gui_helpers.h"
#include "gui/framework/mime_data.h"
#include "zelta7/formulas/formula_block_types.h"
#include "zelta7/program/block_type.h"

#include <algorithm>
#include <vector>

namespace {

const block_info& catalogue_row(int row)
{
    // The row indexes valid_values directly, with no bound of its own; data checks the row against
    // rowCount first.
    return *(block_type_definition::valid_values().begin() + row);
}

// The catalogue row of an opcode; null for an opcode the catalogue lacks.
const block_info* row_of(std::uint32_t opcode)
{
    // A linear search over values(), the whole catalogue rather than only the valid entries.
    for (const block_info& row : block_type_definition::values())
        if (row.value == opcode)
            return &row;
    return nullptr;
}

} // namespace

bool block_allowed_in_formula(std::uint32_t type)
{
    // The formula language keeps the list: its functions and the calls it joins itself.
    return is_formula_block(type);
}

bool block_allowed_in_schema(std::uint32_t type)
{
    // Built once, on the first call; each check searches these seventeen opcodes in turn.
    static const std::vector<std::uint32_t> excluded {
        OP_REF, OP_EXCEPTION_RUN, OP_EXCEPTION_STOP, OP_LOGIC_DISABLE, OP_LOGIC_ENABLE, OP_GOTO,
        OP_IF_GOTO, OP_FUNC_RES, OP_DYN_CALL, OP_DYN_GOTO, OP_DYN_IF_GOTO, OP_REG_MODE_DISABLE,
        OP_REG_MODE_ENABLE, OP_VALUE_FORCE, OP_EXIT, OP_IF_EXIT, OP_TIMEOUT,
    };
    return std::find(excluded.begin(), excluded.end(), type) == excluded.end();
}

// ---- block_info_model -------------------------------------------------------------------

block_info_model::block_info_model(QObject* parent) : QAbstractListModel(parent) {}

int block_info_model::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invalid root has rows.
    return parent.isValid() ? 0 : static_cast<int>(block_type_definition::valid_values().size());
}

QVariant block_info_model::data(const QModelIndex& index, int role) const
{
    // Rows past the catalogue and any column but 0 give no data.
    if (!index.isValid() || index.row() >= rowCount() || index.column() != 0)
        return QVariant();
    const block_info& row = catalogue_row(index.row());
    if (role == Qt::DisplayRole)
        return to_qstring(row.key);
    // The opcode goes out as an int; mimeData and the proxy convert it back to an unsigned value.
    if (role == Qt::UserRole)
        return static_cast<int>(row.value);
    return QVariant();
}

Qt::ItemFlags block_info_model::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractListModel::flags(index);
    // Only real rows can be dragged; the invalid root gets the base flags alone.
    if (index.isValid())
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList block_info_model::mimeTypes() const
{
    return QStringList { QStringLiteral("block_type") };
}

QMimeData* block_info_model::mimeData(const QModelIndexList& indexes) const
{
    // Only the first index is packed; with no index, or an invalid first one, no drag data is
    // made.
    if (indexes.isEmpty() || !indexes.first().isValid())
        return nullptr;
    const QModelIndex& first = indexes.first();
    auto* data = new block_mime_data(static_cast<std::uint32_t>(first.data(Qt::UserRole).toInt()));
    data->setText(first.data(Qt::DisplayRole).toString());
    return data;
}

// ---- block_info_proxy_model -------------------------------------------------------------

block_info_proxy_model::block_info_proxy_model(QObject* parent, bool formula_mode)
    : QSortFilterProxyModel(parent), group_(block_group().value()), formula_mode_(formula_mode)
{
    // The proxy is the source's parent, so the source is deleted with it.
    setSourceModel(new block_info_model(this));
    setDynamicSortFilter(true);
    // With dynamic sorting on, this one sort keeps later changes ordered by column 0, the key.
    sort(0, Qt::AscendingOrder);
}

void block_info_proxy_model::set_group(std::uint32_t group)
{
    group_ = group;
    // invalidateFilter re-runs filterAcceptsRow over every row, so the view follows at once.
    invalidateFilter();
}

void block_info_proxy_model::set_schema_mode(bool on)
{
    schema_mode_ = on;
    invalidateFilter();
}

bool block_info_proxy_model::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const
{
    // Read through the source, so an owner's own catalogue model filters alike.
    const QModelIndex index = sourceModel()->index(source_row, 0, source_parent);
    // A row whose opcode is not in the catalogue is hidden.
    const block_info* row = index.isValid() ? row_of(index.data(Qt::UserRole).toUInt()) : nullptr;
    if (!row)
        return false;
    // group_ 0 skips the group test; for example, set_group(0) shows every group again.
    if (group_ != 0 && row->group.value() != group_)
        return false;
    if (formula_mode_)
        return block_allowed_in_formula(row->value);
    if (schema_mode_)
        return block_allowed_in_schema(row->value);
    return true;
}
