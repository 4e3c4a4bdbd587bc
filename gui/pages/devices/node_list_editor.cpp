/*
 * Builds the node list page: a table over a node_list_model, a masked address editor on column 1,
 * and a units toolbar whose buttons on_clicked recomputes after each load, click and list change.
 * load puts a new model over the node list and connects its dataChanged to announce_row, which
 * notifies every changed node through the emitter. The insert, remove and move handlers change the
 * model, set the current row, and then refresh the buttons.
 */
#include "gui/pages/devices/node_list_editor.h"

#include "ui_node_list_editor.h"

#include "common/exception.h"
#include "common/translation.h"
#include "gui/framework/confirm_remove.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/list_pages.h"
#include "gui/framework/units_toolbar.h"
#include "gui/models/nodes_model.h"
#include "gui/shell/error_box.h"
#include "zelta7/devices/node_list.h"
#include "zelta7/zelta7.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>

#include <algorithm>

namespace {

// The columns of the node table.
constexpr int address_column = 1;
// The longest dotted address.
constexpr int address_length = 15;

} // namespace

// ---- node_address_delegate --------------------------------------------------------------

QWidget* node_address_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* edit = new QLineEdit(parent);
    // Each of the four parts takes up to three digits. The mask does not hold a part to 255; a
    // text that is not an address is refused when setData is called.
    edit->setInputMask(QStringLiteral("000.000.000.000;"));
    // 15 characters: four parts of three digits plus three dots.
    edit->setMaxLength(address_length);
    return edit;
}

void node_address_delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(index.data(Qt::DisplayRole).toString());
}

void node_address_delegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const auto* edit = qobject_cast<const QLineEdit*>(editor);
    // Only the address column of an existing row is written.
    if (edit == nullptr || index.column() != address_column || index.row() >= model->rowCount())
        return;
    // setData returning false means the model refused the text, so the node keeps its address.
    if (model->setData(index, edit->text(), Qt::EditRole))
        return;
    // Shown here rather than thrown: the view is in the middle of closing its editor.
    show_exception(editor, std::make_exception_ptr(exception(tr_utf8("node_editor", "Wrong IP address format"))),
        error_context::application);
}

// ---- node_list_editor -------------------------------------------------------------------

node_list_editor::node_list_editor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::node_list_editor>())
{
    make_emitter(this);
    ui_->setupUi(this);
    ui_->nodes->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The delegate is parented to the page and is destroyed with it.
    ui_->nodes->setItemDelegateForColumn(address_column, new node_address_delegate(this));
    toolbar_ = new units_toolbar(this, true, true);
    // Activating a row is forwarded to the main window's on_activate only when the page sits in a
    // main window.
    if (QMainWindow* window = main_window_of(this))
        connect(ui_->nodes, SIGNAL(activated(const QModelIndex&)), window, SLOT(on_activate(const QModelIndex&)));
    connect(ui_->nodes, &QTableView::clicked, this, &node_list_editor::on_clicked);
}

node_list_editor::~node_list_editor() = default;

node_list_model* node_list_editor::model() const
{
    return qobject_cast<node_list_model*>(ui_->nodes->model());
}

void node_list_editor::load(unit& u)
{
    auto& nodes = dynamic_cast<node_list&>(u);
    const zelta7* r = root();
    // Without a root, the model gets no processor version.
    auto* m = new node_list_model(this, &nodes, r != nullptr ? &r->cpu.ver : nullptr);
    connect(m, &QAbstractItemModel::dataChanged, this, &node_list_editor::announce_row);
    set_view_model(ui_->nodes, m);
    on_clicked();
}

void node_list_editor::announce_row(const QModelIndex& first, const QModelIndex& last)
{
    const node_list_model* m = model();
    if (m == nullptr)
        return;
    // The range is clamped to the model's rows, and each changed row's node is announced
    // separately.
    for (int row = first.row(); row <= last.row() && row < m->rowCount(); ++row)
        emitter().notify(m->nodes().at(static_cast<std::size_t>(row)), 1);
}

void node_list_editor::on_clicked()
{
    const node_list_model* m = model();
    const zelta7* r = root();
    // With no model the count is 0. With no root, the limit is taken for type code 0.
    enable_list_actions(*toolbar_, m != nullptr ? m->rowCount() : 0,
        node_list::capacity(r != nullptr ? r->cpu.type_code() : 0), current_row(*ui_->nodes));
}

void node_list_editor::insert_unit_clicked()
{
    if (node_list_model* m = model()) {
        // The new node is always appended at the end, and the row that was current stays current.
        // For example, with row 2 current of 5, the new node becomes row 5 and row 2 remains
        // selected.
        const int row = std::max(current_row(*ui_->nodes), 0);
        m->insertRow(m->rowCount());
        set_current_row(*ui_->nodes, row);
    }
    on_clicked();
}

void node_list_editor::remove_unit_clicked()
{
    node_list_model* m = model();
    const int row = current_row(*ui_->nodes);
    if (m != nullptr && row >= 0 && static_cast<std::size_t>(row) < m->nodes().size()) {
        const node& n = m->nodes().at(static_cast<std::size_t>(row));
        // A node nobody has set up goes without a question.
        if (n == node() || confirm_remove(this, node_caption(row))) {
            m->removeRow(row);
            // The previous row becomes current. Removing row 0 keeps row 0 current.
            set_current_row(*ui_->nodes, std::max(row - 1, 0));
        }
    }
    on_clicked();
}

void node_list_editor::move_up_unit_clicked()
{
    if (node_list_model* m = model())
        move_current_row(*ui_->nodes, *m, -1);
    on_clicked();
}

void node_list_editor::move_down_unit_clicked()
{
    if (node_list_model* m = model())
        move_current_row(*ui_->nodes, *m, 1);
    on_clicked();
}
