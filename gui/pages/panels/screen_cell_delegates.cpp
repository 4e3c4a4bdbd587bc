/*
 * Cell editors for the screen tables, each one a TreeBox picker over the configuration reached
 * from the edited index's model. createEditor builds the picker, and wired connects its activated
 * signal to the delegate's item_activated, so that a pick commits the cell at once. setEditorData
 * selects the reference that the cell keeps as text under Qt::UserRole. setModelData writes the
 * chosen reference's text back with Qt::EditRole. The state screen variant first clears the
 * current cells of the page's other group tables.
 */
#include "gui/pages/panels/screen_cell_delegates.h"

#include "gui/framework/gui_helpers.h"
#include "gui/framework/tree_box.h"
#include "gui/framework/tree_box_factories.h"
#include "gui/models/proxy_model.h"
#include "gui/models/screen_cell_models.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/panels/bar_screen.h"
#include "zelta7/process/regulator.h"
#include "zelta7/zelta7.h"

#include <QAbstractItemView>

#include <boost/format.hpp>

#include <algorithm>

namespace {

// The popup of an info or state cell is wide enough for a channel's caption.
constexpr int min_popup_width = 400;

// The proxy model's kind flags are or-ed together, so the picker lists a channel of any of these
// four kinds.
constexpr int channel_mask = proxy_model::analog_inputs | proxy_model::analog_outputs | proxy_model::discrete_inputs
    | proxy_model::plain_outputs;

// The configuration root is found through the model's type: a screen_cells_model goes through its
// owner, a bar_screen_model through its screen. Any other model, or one without an owner or
// screen, gives null, and the callers then make no editor.
zelta7* root_of(const QModelIndex& index)
{
    if (const auto* cells = qobject_cast<const screen_cells_model*>(index.model()))
        return cells->owner() != nullptr ? cells->owner()->root() : nullptr;
    if (const auto* bars = qobject_cast<const bar_screen_model*>(index.model()))
        return bars->screen() != nullptr ? bars->screen()->root() : nullptr;
    return nullptr;
}

} // namespace

// An editor that is not a TreeBox is left as it is.
void screen_cell_delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<TreeBox*>(editor))
        treebox_set_signal(*box, cnumber::parse(to_std_string(index.data(Qt::UserRole).toString())));
}

void screen_cell_delegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const auto* box = qobject_cast<TreeBox*>(editor);
    if (box == nullptr)
        return;
    const cnumber ref = treebox_get_signal(*box);
    if (ref.is_group())
        return;
    model->setData(index, to_qstring(ref.to_text()), Qt::EditRole);
}

QWidget* screen_cell_delegate::channel_picker(QWidget* parent, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    zelta7* root = root_of(index);
    if (root == nullptr)
        return nullptr;
    // The cell's current reference text is passed in, so it comes up as the picker's initial
    // choice.
    TreeBox* box = create_unit_tree_box(parent, &root->chans, index.data(Qt::UserRole).toString(), channel_mask);
    // For example, a 250-pixel cell gets a 400-pixel popup, and a 600-pixel cell gets a 600-pixel
    // popup.
    box->set_popup_width(std::max(min_popup_width, option.rect.width()));
    return wired(box);
}

QWidget* screen_cell_delegate::wired(QWidget* picker) const
{
    // The static_cast relies on every caller passing a TreeBox.
    connect(static_cast<TreeBox*>(picker), &TreeBox::activated, this, QOverload<>::of(&delegate::item_activated));
    return picker;
}

QWidget* info_screen_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    return channel_picker(parent, option, index);
}

QWidget* bar_screen_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const bar_screen_model*>(index.model());
    zelta7* root = root_of(index);
    if (model == nullptr || root == nullptr)
        return nullptr;
    // For this screen and row, bar_cell_choices decides which kinds the picker offers and whether
    // cascade masters are disabled.
    const bar_cell_choice choice = bar_cell_choices(*model->screen(), index.row());
    TreeBox* box = create_bar_cell_tree_box(parent, root, index.data(Qt::UserRole).toString(), choice.kind_mask,
                                            choice.disable_cascade_masters);
    // The three name forms are joined as alternatives, each in its own group, so that an
    // alternation inside one form can't merge with the next.
    box->set_pattern(to_qstring((boost::format("(%s)|(%s)|(%s)") % analog_input::name_regex()
                                 % analog_output::name_regex() % regulator::id_pattern(false))
                                    .str()));
    return wired(box);
}

state_screen_group_delegate::state_screen_group_delegate(QObject* parent, const std::array<QAbstractItemView*, 4>& views,
                                                         int own)
    : screen_cell_delegate(parent), views_(views), own_(own)
{
}

QWidget* state_screen_group_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                   const QModelIndex& index) const
{
    // own_ is this table's position in views_. Setting an invalid index clears a view's current
    // cell. Null entries are skipped.
    for (int g = 0; g < static_cast<int>(views_.size()); ++g)
        if (g != own_ && views_[static_cast<std::size_t>(g)] != nullptr)
            views_[static_cast<std::size_t>(g)]->setCurrentIndex(QModelIndex());
    return channel_picker(parent, option, index);
}
