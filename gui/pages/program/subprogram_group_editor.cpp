/*
 * Edits one row of a group subprogram, whose first argument holds the name hash of the member it
 * calls. load resolves that hash through the program above the row and puts the member on an
 * embedded subprogram page. store writes the page back into that member while the page is still
 * bound to it, and rehashes the row if the caption changed on the page, so a renamed member stays
 * linked. The delegate's combo carries a subprogram index plus one as item data, with zero kept
 * for the disabled none entry.
 */
#include "gui/pages/program/subprogram_group_editor.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/models/program_model.h"
#include "zelta7/program/block.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <QComboBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

program* program_of(const unit* u)
{
    // Returns the program of the first zelta7 found walking up the parents, or null; the
    // const_cast hands callers a writable program from a const unit.
    for (const unit* up = u; up; up = up->parent())
        if (auto* z = dynamic_cast<const zelta7*>(up))
            return &const_cast<zelta7*>(z)->prog;
    return nullptr;
}

} // namespace

subprogram_group_editor::subprogram_group_editor(QWidget* parent) : QWidget(nullptr), page(this, false)
{
    make_emitter(parent);
    auto* column = new QVBoxLayout(this);
    column->addWidget(&page);
    connect(&page, &subprogram_editor::go_to, this, &subprogram_group_editor::go_to);
}

subprogram_group_editor::~subprogram_group_editor()
{
    // The page is a member: it leaves the layout before the widget deletes its children.
    page.setParent(nullptr);
}

void subprogram_group_editor::load(unit& u)
{
    // Throws std::bad_cast when u is not a block.
    auto& row = dynamic_cast<block&>(u);
    // Only a group's rows name members; another block's first argument is a number of its own.
    const auto* holder = dynamic_cast<const ::subprogram*>(row.parent());
    // Rows outside a group skip the lookup, so s stays null.
    program* prog = holder && holder->type.value() == SUBPROGRAM_GROUP ? program_of(&u) : nullptr;
    std::uint32_t h = 0;
    ::subprogram* s = prog && first_arg_hash(row, h) ? prog->find_subprogram_by_hash(h) : nullptr;
    // The page keeps showing what it showed; nothing of it is stored for this row.
    member_ = unit_ref();
    // With no member found, the caption kept from the previous load is kept too.
    if (!s)
        return;
    // A row naming its own group is not loaded onto the page, so member_ stays null and store does
    // nothing, though the caption is still recorded.
    if (s != row.parent()) {
        page.bind(s);
        page.load(*s);
        member_ = unit_ref(s);
    }
    member_caption_ = s->caption();
}

void subprogram_group_editor::store(unit& u)
{
    auto& row = dynamic_cast<block&>(u);
    auto* member = static_cast<::subprogram*>(member_.get());
    // Nothing is written when load found no member, the member is the group, or the page has since
    // been bound to something else.
    if (!member || member == row.parent() || page.bound() != member)
        return;
    page.store(*member);
    const QString caption = page.caption_text();
    // The page's caption is compared with the one seen at load; after a rename the first argument
    // becomes the hash of the caption just stored.
    if (caption.toStdString() != member_caption_ && row.args.size() > 0)
        row.args[0] = block_arg(static_cast<float>(name_hash(member->caption())));
    // Recording the stored caption makes the next store compare against it, so one rename rewrites
    // the row once.
    member_caption_ = member->caption();
    page.emitter().notify(*member, 1);
}

void subprogram_group_editor::unbind()
{
    // Clearing member_ makes a later store a no-op.
    member_ = unit_ref();
    page.unbind();
    view_editor::unbind();
}

void subprogram_group_editor::focus_field(const validator_message& m)
{
    page.focus_field(m);
}

// ---- the member chooser -------------------------------------------------------------------

subprogram_group_delegate::subprogram_group_delegate(subprogram_editor* p, QObject* parent)
    : delegate(parent), page(p)
{
}

QWidget* subprogram_group_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                 const QModelIndex& index) const
{
    if (index.column() != 0)
        return nullptr;
    auto* model = qobject_cast<const subprogram_group_model*>(index.model());
    program* prog = model ? model->prog() : nullptr;
    auto* combo = new QComboBox(parent);
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, QOverload<int>::of(&delegate::item_activated));
    combo->clear();
    // Item 0 stands for no member, with data 0; with no flags it can be shown but not picked.
    combo->addItem(to_qstring(tr_utf8("subprogram", "Nones")), QVariant(0u));
    auto* items = qobject_cast<QStandardItemModel*>(combo->model());
    if (items)
        items->item(0)->setFlags(Qt::NoItemFlags);
    if (prog) {
        const ::subprogram* cur = prog->find_subprogram_by_hash(index.data(Qt::UserRole).toUInt());
        // Collects the first-argument hash of every row of every group, so a subprogram already a
        // member anywhere is not offered again.
        std::vector<std::uint32_t> taken;
        for (const ::subprogram& g : *prog) {
            if (g.type.value() != SUBPROGRAM_GROUP)
                continue;
            for (const block& b : g) {
                std::uint32_t h = 0;
                if (first_arg_hash(b, h))
                    taken.push_back(h);
            }
        }
        for (std::size_t i = 0; i < prog->size(); ++i) {
            const ::subprogram& s = prog->at(i);
            // With three subprograms the items carry 1 to 3, leaving 0 to the none entry.
            const QVariant data(static_cast<unsigned>(i + 1));
            // The row's current member is listed even when taken, but disabled, so it can be
            // displayed without being re-picked; groups are never offered.
            if (&s == cur) {
                combo->addItem(to_qstring(s.caption()), data);
                if (items)
                    items->item(combo->count() - 1)->setFlags(Qt::NoItemFlags);
            } else if (s.type.value() != SUBPROGRAM_GROUP
                       && std::find(taken.begin(), taken.end(), name_hash(s.caption())) == taken.end()) {
                combo->addItem(to_qstring(s.caption()), data);
            }
        }
    }
    emit editor_created();
    return combo;
}

void subprogram_group_delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo || index.column() != 0)
        return;
    auto* model = qobject_cast<const subprogram_group_model*>(index.model());
    program* prog = model ? model->prog() : nullptr;
    const ::subprogram* s = prog ? prog->find_subprogram_by_hash(index.data(Qt::UserRole).toUInt()) : nullptr;
    // An unknown or zero hash selects the none entry.
    if (!s) {
        combo->setCurrentIndex(0);
        return;
    }
    const unsigned wanted = static_cast<unsigned>(s->index()) + 1;
    // If the member has no item, the selection is left as it is.
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i, Qt::UserRole).toUInt() == wanted) {
            combo->setCurrentIndex(i);
            return;
        }
}

void subprogram_group_delegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo || index.column() != 0)
        return;
    // Undoes the plus-one encoding: item data 3 stores 2, while the none entry's 0 becomes 0 - 1
    // as unsigned, the largest unsigned value.
    const int v = combo->currentData(Qt::UserRole).toInt();
    model->setData(index, static_cast<unsigned>(v - 1), Qt::EditRole);
}
