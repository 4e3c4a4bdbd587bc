/*
 * The page that edits a panel's statistics list in a table bound to a statistica_model. Column 0
 * uses stat_chan_delegate, an analog channel picker. Column 1 uses stat_type_delegate, a combo of
 * statistic kinds. The delegates write straight into the stat_item at the edited row, found
 * through the page's bound statistica, not through the model's setData. The tool bar adds, removes
 * and moves rows within statistica::capacity. update_ctrls also shows the rights of the panel's
 * users in the rig_area_hoz area.
 */
#include "gui/pages/panels/stat_editor.h"

#include "ui_stat_editor.h"

#include "common/validator.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/list_pages.h"
#include "gui/framework/tree_box.h"
#include "gui/framework/tree_box_factories.h"
#include "gui/framework/units_toolbar.h"
#include "gui/models/proxy_model.h"
#include "gui/models/statistica_model.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/rig_list.h"
#include "zelta7/panels/statistica.h"
#include "zelta7/zelta7.h"

#include <QComboBox>
#include <QHeaderView>

namespace {

// From this software version a panel keeps a value as a statistic.
constexpr unsigned keeping_software = 69;
// Only analog inputs and analog outputs are offered.
constexpr int analog_channels = proxy_model::analog_inputs | proxy_model::analog_outputs;

// Gives null when the page is not bound to a statistica, the index is invalid, or the row lies
// beyond the list's size.
stat_item* item_at(stat_editor* page, const QModelIndex& index)
{
    statistica* list = page->list();
    if (list == nullptr || !index.isValid() || static_cast<std::size_t>(index.row()) >= list->size())
        return nullptr;
    return &list->at(static_cast<std::size_t>(index.row()));
}

} // namespace

// ---- delegates ---------------------------------------------------------------------------

stat_chan_delegate::stat_chan_delegate(stat_editor* page) : delegate(page), page_(page) {}

QWidget* stat_chan_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // Without a configuration root, no editor is made and the cell can't be edited.
    zelta7* r = page_->root();
    if (r == nullptr || !index.isValid())
        return nullptr;
    TreeBox* box = create_unit_tree_box(parent, &r->chans, index.data(Qt::UserRole).toString(), analog_channels);
    // The two channel name forms are alternatives, each in its own group.
    box->set_pattern(QStringLiteral("(%1)|(%2)").arg(to_qstring(analog_input::name_regex()), to_qstring(analog_output::name_regex())));
    connect(box, &TreeBox::activated, this, QOverload<>::of(&delegate::item_activated));
    return box;
}

void stat_chan_delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<TreeBox*>(editor))
        treebox_set_signal(*box, cnumber::parse(to_std_string(index.data(Qt::UserRole).toString())));
}

// The model argument is unused: the choice goes directly into the item.
void stat_chan_delegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    auto* box = qobject_cast<TreeBox*>(editor);
    stat_item* item = item_at(page_, index);
    if (box == nullptr || item == nullptr)
        return;
    const cnumber ref = treebox_get_signal(*box);
    // A choice without a channel index, below the regulator group codes, is a whole group and is
    // ignored. A regulator group code is accepted even without an index.
    if (ref.index == cnumber::none && ref.group < cnumber::regulator_code)
        return;
    item->chan = ref;
}

stat_type_delegate::stat_type_delegate(stat_editor* page) : QStyledItemDelegate(page), page_(page) {}

QWidget* stat_type_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    auto* combo = new QComboBox(parent);
    // Panels with software version 69 or later get every kind. Older panels, and pages without a
    // panel (version 0), get the list without the keeping kinds.
    if (page_->panel_version() >= keeping_software) {
        fill_combo<stat_definition>(combo);
    } else {
        const auto& rows = stat_definition::definitions_without_keeping();
        fill_combo<stat_definition>(combo, rows.begin(), rows.end());
    }
    return combo;
}

void stat_type_delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        select_combo_data(combo, index.data(Qt::UserRole).toInt());
}

void stat_type_delegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    stat_item* item = item_at(page_, index);
    if (combo == nullptr || item == nullptr)
        return;
    // A kind the panel no longer offers stays until another is chosen.
    if (combo->currentIndex() < 0 && index.data(Qt::UserRole).toInt() == static_cast<int>(item->type.value()))
        return;
    // combo_value turns the chosen entry into the item's kind.
    item->type = combo_value<stat_definition>(combo);
}

// ---- stat_editor -------------------------------------------------------------------------

stat_editor::stat_editor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::stat_editor>())
{
    make_emitter(this);
    ui_->setupUi(this);
    // The tool bar is made after setupUi, so the form's widgets already exist.
    toolbar_ = new units_toolbar(this, true, true);
    ui_->data->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Both delegates are parented to the page and keep it, so they can reach the bound list.
    ui_->data->setItemDelegateForColumn(0, new stat_chan_delegate(this));
    ui_->data->setItemDelegateForColumn(1, new stat_type_delegate(this));
}

stat_editor::~stat_editor() = default;

statistica* stat_editor::list() const
{
    return dynamic_cast<statistica*>(bound());
}

unsigned stat_editor::panel_version() const
{
    const statistica* s = list();
    // Version 0 when the list has no panel parent.
    const auto* p = s != nullptr ? dynamic_cast<const panel*>(s->parent()) : nullptr;
    return p != nullptr ? p->ver.modpo : 0;
}

void stat_editor::load(unit& u)
{
    // Anything other than a statistica throws std::bad_cast.
    statistica& s = dynamic_cast<statistica&>(u);
    set_view_model(ui_->data, new statistica_model(this, &s));
    update_ctrls();
}

void stat_editor::store(unit&)
{
    // Commits an editor that is still open, so an edit in progress reaches its item.
    commit_open_editor(*ui_->data);
}

void stat_editor::focus_field(const validator_message& m)
{
    // A message whose field is a valid row selects that row. Any other message goes to the base
    // handling.
    if (m.field >= 0 && static_cast<std::size_t>(m.field) < statistica::capacity && ui_->data->model() != nullptr) {
        set_current_row(*ui_->data, m.field);
        return;
    }
    view_editor::focus_field(m);
}

void stat_editor::insert_unit_clicked()
{
    if (QAbstractItemModel* m = ui_->data->model())
        m->insertRow(m->rowCount());
    update_ctrls();
}

void stat_editor::remove_unit_clicked()
{
    remove_current_row(*ui_->data);
    update_ctrls();
}

void stat_editor::move_up_unit_clicked()
{
    // -1 moves the current row up, 1 moves it down.
    if (auto* m = qobject_cast<statistica_model*>(ui_->data->model()))
        move_current_row(*ui_->data, *m, -1);
    update_ctrls();
}

void stat_editor::move_down_unit_clicked()
{
    if (auto* m = qobject_cast<statistica_model*>(ui_->data->model()))
        move_current_row(*ui_->data, *m, 1);
    update_ctrls();
}

void stat_editor::update_ctrls()
{
    const int n = ui_->data->model() != nullptr ? ui_->data->model()->rowCount() : 0;
    // Add is disabled once the list holds statistica::capacity rows.
    toolbar_->insert_action->setEnabled(n < static_cast<int>(statistica::capacity));
    toolbar_->remove_action->setEnabled(n != 0);
    toolbar_->move_up_action->setEnabled(n >= 2);
    toolbar_->move_down_action->setEnabled(n >= 2);
    const statistica* s = list();
    const auto* p = s != nullptr ? dynamic_cast<const panel*>(s->parent()) : nullptr;
    // The text is empty when the list has no panel.
    ui_->rigs->setText(p != nullptr ? to_qstring(rig_list::rights_text(p->ver.modpo, *p, rig_area_hoz, -1)) : QString());
}
