/*
 * Item delegates for the cells of the module page: module address and modification, rvm slot and
 * type, and the group a port or link serves. Each setEditorData fills the editor and keeps what it
 * shows in a property, and setModelData writes nothing while the editor still shows that value.
 * Otherwise the value goes into Qt::UserRole (a group as text into Qt::EditRole). The module
 * address, modification and group delegates then tell the page, through apply_module_change or
 * group_committed.
 */
#include "gui/pages/devices/module_delegates.h"

#include "comm/exch_params.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/shown_values.h"
#include "gui/framework/tree_box.h"
#include "gui/framework/tree_box_factories.h"
#include "gui/models/modules_model.h"
#include "gui/pages/devices/module_port_models.h"
#include "gui/pages/devices/modules_editor.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/qxc_module.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

using mt = module_type_definition;
using ct = channel_type_definition;

// Addresses of input, output and link modules run from 1 to 31; panels take the eight addresses
// from first_panel_address.
constexpr int first_io_address = 1;
constexpr int last_io_address = 31;
constexpr int panel_addresses = 8;
// The picker lists whole groups.
constexpr int group_picker_mode = 2;

// The module behind a row of the modules model; null for a row it does not hold.
const module* row_module(const QModelIndex& index)
{
    const auto* modules = qobject_cast<const modules_model*>(index.model());
    // Null for a cell of any other model and for a row beyond the model's modules.
    if (modules == nullptr || index.row() < 0 || static_cast<std::size_t>(index.row()) >= modules->modules().size())
        return nullptr;
    return &modules->modules().at(static_cast<std::size_t>(index.row()));
}

std::uint32_t row_kind(const QModelIndex& index)
{
    const module* m = row_module(index);
    return m != nullptr ? module_kind(m->modif) : mt::none;
}

bool is_io_kind(std::uint32_t kind)
{
    return kind == mt::input || kind == mt::output || kind == mt::link;
}

// A group reference in a cell's text; none for a text that names no group (or a number too
// long to read).
cnumber group_of(const QString& text)
{
    try {
        return cnumber::parse(to_std_string(text));
    } catch (const std::out_of_range&) {
        return cnumber();
    }
}

// What an editor showed when the delegate filled it. Every edit trigger of the page's views is
// on, so an editor opens whenever a cell becomes current and commits when it closes: one the
// user left as it was (also one that could not show the cell's value, an address beyond its
// range) writes nothing.
const char* const shown_property = "shown_value";

void remember_shown(QWidget* editor)
{
    editor->setProperty(shown_property, shown_values::value_of(editor));
}

bool still_shown(const QWidget* editor)
{
    const QVariant shown = editor->property(shown_property);
    // An editor that was never filled has no valid property, so it always counts as changed.
    return shown.isValid() && shown == shown_values::value_of(editor);
}

} // namespace

// ---- module_address_delegate --------------------------------------------------------------

module_address_delegate::module_address_delegate(modules_editor* page) : delegate(page), page_(page) {}

QWidget* module_address_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // Input, output and link modules get a spin box, panels a combo of the eight panel captions;
    // any other kind gets no editor, so its cell cannot be edited.
    const std::uint32_t kind = row_kind(index);
    if (is_io_kind(kind)) {
        auto* spin = new QSpinBox(parent);
        spin->setRange(first_io_address, last_io_address);
        return spin;
    }
    if (kind == mt::panel) {
        auto* combo = new QComboBox(parent);
        for (int i = 0; i < panel_addresses; ++i)
            combo->addItem(to_qstring(device_address_caption(static_cast<std::uint32_t>(first_panel_address + i))));
        connect(combo, QOverload<int>::of(&QComboBox::activated), this, QOverload<int>::of(&delegate::item_activated));
        return combo;
    }
    return nullptr;
}

void module_address_delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const int address = index.data(Qt::UserRole).toInt();
    if (auto* spin = qobject_cast<QSpinBox*>(editor))
        spin->setValue(address);
    else if (auto* combo = qobject_cast<QComboBox*>(editor))
        combo->setCurrentIndex(address - static_cast<int>(first_panel_address));
    remember_shown(editor);
}

void module_address_delegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (still_shown(editor))
        return;
    int address = 0;
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        address = spin->value();
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (combo->currentIndex() < 0)
            return;
        // For example, combo index 3 gives address first_panel_address + 3.
        address = combo->currentIndex() + static_cast<int>(first_panel_address);
    } else {
        return;
    }
    if (address == index.data(Qt::UserRole).toInt())
        return;
    model->setData(index, static_cast<unsigned>(address), Qt::UserRole);
    if (page_ != nullptr)
        page_->apply_module_change();
}

// ---- module_modif_delegate ----------------------------------------------------------------

module_modif_delegate::module_modif_delegate(modules_editor* page) : delegate(page), page_(page) {}

QWidget* module_modif_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* combo = new QComboBox(parent);
    const module* m = row_module(index);
    if (m != nullptr) {
        const bool with_ports = dynamic_cast<const qxc_module*>(m) != nullptr;
        const std::uint32_t own = m->modif.value();
        // The list holds the module's own modification, plus those of the same kind that agree
        // with the module on having ports; without a module the combo stays empty.
        const module_modif_rows of_kind = module_modifs_for_type(module_kind(m->modif));
        std::vector<module_modif_record> rows;
        for (const module_modif_record& row : module_modif::definitions()) {
            const bool kind_row = std::any_of(of_kind.begin(), of_kind.end(),
                [&row](const module_modif_record& r) { return r.value == row.value; });
            if (row.value == own || (kind_row && is_qxc_type(row.value) == with_ports))
                rows.push_back(row);
        }
        fill_combo<module_modif_definition>(combo, rows.begin(), rows.end());
    }
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, QOverload<int>::of(&delegate::item_activated));
    return combo;
}

void module_modif_delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        select_combo_data(combo, static_cast<int>(module_modif(index.data(Qt::UserRole).toUInt()).value()));
        remember_shown(editor);
    }
}

void module_modif_delegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (combo == nullptr || still_shown(editor))
        return;
    const module_modif old_modif(index.data(Qt::UserRole).toUInt());
    module_modif new_modif = combo_value<module_modif_definition>(combo);
    if (new_modif == old_modif)
        return;
    const module* m = page_ != nullptr ? page_->current_module() : nullptr;
    // A module that serves named groups asks for confirmation first; any answer other than Yes
    // keeps the old modification.
    if (m != nullptr && !module_group_names(*m).empty()
        && modules_editor::confirm_modif_change(m->address) != QMessageBox::Yes)
        new_modif = old_modif;
    model->setData(index, static_cast<unsigned>(new_modif.value()), Qt::UserRole);
    // The combo is set again, so after a refusal the editor shows the modification that was kept.
    select_combo_data(combo, static_cast<int>(new_modif.value()));
    if (page_ != nullptr)
        page_->apply_module_change();
}

// ---- rvm_address_delegate -----------------------------------------------------------------

rvm_address_delegate::rvm_address_delegate(QObject* parent) : delegate(parent) {}

QWidget* rvm_address_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* combo = new QComboBox(parent);
    // Four slots, and the combo index is the value stored.
    for (std::uint32_t slot = 0; slot < 4; ++slot)
        combo->addItem(to_qstring(rvm_address_text(slot)));
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, QOverload<int>::of(&delegate::item_activated));
    return combo;
}

void rvm_address_delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentIndex(index.data(Qt::UserRole).toInt());
        remember_shown(editor);
    }
}

void rvm_address_delegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (combo != nullptr && !still_shown(editor))
        model->setData(index, combo->currentIndex(), Qt::UserRole);
}

// ---- rvm_type_delegate --------------------------------------------------------------------

rvm_type_delegate::rvm_type_delegate(QObject* parent) : delegate(parent) {}

QWidget* rvm_type_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* combo = new QComboBox(parent);
    fill_combo<rvm_module_definition>(combo);
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, QOverload<int>::of(&delegate::item_activated));
    return combo;
}

void rvm_type_delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        select_combo_data(combo, static_cast<int>(rvm_module_type(index.data(Qt::UserRole).toUInt()).value()));
        remember_shown(editor);
    }
}

void rvm_type_delegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (combo == nullptr || still_shown(editor))
        return;
    const rvm_module_type kind = combo_value<rvm_module_definition>(combo);
    model->setData(index, static_cast<int>(kind.value()), Qt::UserRole);
}

// ---- module_group_delegate ----------------------------------------------------------------

module_group_delegate::module_group_delegate(modules_editor* page, QComboBox* protocol)
    : delegate(page), page_(page), protocol_(protocol)
{
}

int module_group_delegate::group_kinds(const QModelIndex& index) const
{
    const QAbstractItemModel* model = index.model();
    // Modules with ports offer analog input groups only.
    if (qobject_cast<const qxc_module_model*>(model) != nullptr)
        return ai_groups;
    if (qobject_cast<const qx310_module_model*>(model) != nullptr || qobject_cast<const qx320_module_model*>(model) != nullptr) {
        const bool modbus = protocol_ != nullptr
            && combo_value<protocol_type_definition>(protocol_).value() == protocol_type_definition::modbus;
        // On qx310 and qx320 ports, analog output groups are offered only while the protocol combo
        // says Modbus; for example, another protocol gives di, do and ai.
        return modbus ? di_groups | do_groups | ai_groups | ao_groups : di_groups | do_groups | ai_groups;
    }
    if (qobject_cast<const qx410_module_model*>(model) != nullptr)
        return di_groups | do_groups | ai_groups | ao_groups;
    // For any other model, the channel type in column 0 of the row decides, and every unknown type
    // falls back to analog inputs.
    const channel_type type(model != nullptr ? model->index(index.row(), 0).data(Qt::UserRole).toUInt() : 0u);
    switch (type.value()) {
    case ct::di: return di_groups;
    case ct::do_: return do_groups;
    case ct::ao: return ao_groups;
    default: return ai_groups;
    }
}

QWidget* module_group_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    TreeBox* box = create_channels_tree_box(parent, channels_, text, group_kinds(index), group_picker_mode);
    // The group is committed first, then the page stores what the commit wrote.
    connect(box, &TreeBox::valueChanged, this, &module_group_delegate::on_del_changed);
    if (page_ != nullptr)
        connect(box, &TreeBox::valueChanged, page_, &modules_editor::on_del_changed);
    connect(box, &TreeBox::activated, this, QOverload<>::of(&delegate::item_activated));
    return box;
}

void module_group_delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = qobject_cast<TreeBox*>(editor);
    if (box == nullptr)
        return;
    // Showing the cell's group is no choice of the user's.
    const QSignalBlocker quiet(box);
    // The blocker keeps valueChanged, and with it the commit and the page's handler, from firing
    // while the cell's own group is shown.
    treebox_set_signal(*box, group_of(index.data(Qt::DisplayRole).toString()));
    remember_shown(editor);
}

void module_group_delegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* box = qobject_cast<TreeBox*>(editor);
    if (box == nullptr || still_shown(editor))
        return;
    const QString text = to_qstring(treebox_get_signal(*box).to_text());
    // A group equal to the cell's text writes nothing and does not tell the page.
    if (text == index.data(Qt::DisplayRole).toString())
        return;
    model->setData(index, text, Qt::EditRole);
    if (page_ != nullptr)
        page_->group_committed();
}

void module_group_delegate::on_del_changed()
{
    // The sender is the tree box, committed as soon as its value changes rather than when it
    // closes.
    if (auto* editor = qobject_cast<QWidget*>(sender()))
        emit commitData(editor);
}
