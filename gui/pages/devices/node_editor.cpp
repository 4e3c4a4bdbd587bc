/*
 * Edits one node of the project: its IP address, configuration file path, LAN type and a table of
 * lines, each pairing an own group with an ext group. The group cells are edited through
 * node_group_delegate, which offers the root's channel tree as text in a read-only TreeBox. load
 * fills the fields and table and remembers what it showed; store writes back only the fields the
 * user changed, and when the lines changed it passes them through the device record's packing so
 * they come back normalised. The copy actions store and validate the node first, then copy the
 * matching groups from the node's configuration file into the project.
 */
#include "gui/pages/devices/node_editor.h"

#include "ui_node_editor.h"

#include "common/exception.h"
#include "common/text_encoding.h"
#include "common/translation.h"
#include "common/validator.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/ip_fields.h"
#include "gui/framework/tree_box.h"
#include "gui/framework/tree_box_factories.h"
#include "gui/framework/user_input.h"
#include "gui/models/nodes_model.h"
#include "gui/models/proxy_model.h"
#include "gui/pages/devices/node_file_copy.h"
#include "gui/shell/error_box.h"
#include "gui/shell/prompt.h"
#include "gui/shell/validator_dlg.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/zelta7.h"

#include <QAction>
#include <QBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QToolBar>

#include <array>
#include <optional>

namespace {

// The one mask that lets the tree box offer every group kind at once.
constexpr int whole_groups = proxy_model::di_groups | proxy_model::do_groups | proxy_model::ai_groups
    | proxy_model::ao_groups;

// Lines count as equal on their own and ext groups alone.
bool same_line(const node_item& a, const node_item& b)
{
    return a.own == b.own && a.ext == b.ext;
}

// The lines as the node's device record keeps them: one per own group, in group order, a
// later line for a group winning, only lines between two whole groups.
void normalise_lines(const zelta7* root, node& n)
{
    std::array<std::uint8_t, node::items_record_size> record {};
    pack_node_items(root, n, record.data());
    // Every line goes before unpacking, so the node ends up holding only what the record kept.
    while (!n.empty())
        n.remove(n.size() - 1);
    unpack_node_items(root, n, record.data());
}

} // namespace

// ---- node_group_delegate ----------------------------------------------------------------

node_group_delegate::node_group_delegate(QObject* parent) : delegate(parent) {}

QWidget* node_group_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // Without the root's channels a cell gets no editor and cannot be edited.
    if (chans_ == nullptr)
        return nullptr;
    TreeBox* box = create_channels_tree_box(parent, chans_, index.data(Qt::DisplayRole).toString(), whole_groups,
        proxy_model::kind_mask_mode);
    // A group is picked from the tree only; typed text would bypass its parsing.
    box->line()->setReadOnly(true);
    connect(box, SIGNAL(activated()), this, SLOT(item_activated()));
    return box;
}

void node_group_delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The cell's text is parsed as a cnumber, and the box starts on that signal.
    if (auto* box = qobject_cast<TreeBox*>(editor))
        treebox_set_signal(*box, cnumber::parse(to_std_string(index.data(Qt::DisplayRole).toString())));
}

void node_group_delegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // The chosen signal goes back into the model as its text.
    if (const auto* box = qobject_cast<const TreeBox*>(editor))
        model->setData(index, to_qstring(treebox_get_signal(*box).to_text()), Qt::EditRole);
}

// ---- node_editor ------------------------------------------------------------------------

node_editor::node_editor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::node_editor>())
{
    make_emitter(this);
    ui_->setupUi(this);
    // Digits only, in four dotted fields of up to three.
    ui_->address->setInputMask(QStringLiteral("000.000.000.000;"));
    ui_->clear->setIcon(QIcon(QStringLiteral(":images/clear_tree_box.png")));
    fill_combo<ether_lan_type_definition>(ui_->lan);

    toolbar_ = new QToolBar(this);
    add_ = toolbar_->addAction(QIcon(QStringLiteral(":/images/add.png")), tr("Add item"));
    delete_ = toolbar_->addAction(QIcon(QStringLiteral(":/images/delete.png")), tr("Delete item"));
    copy_one_ = toolbar_->addAction(QIcon(QStringLiteral(":/images/gr_copy.png")), tr("Copy one group"));
    copy_all_ = toolbar_->addAction(QIcon(QStringLiteral(":/images/grs_copy.png")), tr("Copy all groups"));
    // Between the fields and the lines.
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(1, toolbar_);

    // The columns share the table's width equally.
    ui_->items->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    delegate_ = new node_group_delegate(this);
    ui_->items->setItemDelegate(delegate_);

    connect(ui_->path_button, &QToolButton::clicked, this, &node_editor::select_config);
    connect(ui_->clear, &QToolButton::clicked, this, &node_editor::clear);
    connect(add_, &QAction::triggered, this, &node_editor::add_item);
    connect(delete_, &QAction::triggered, this, &node_editor::del_item);
    connect(copy_one_, &QAction::triggered, this, &node_editor::copy_one);
    connect(copy_all_, &QAction::triggered, this, &node_editor::copy_all);
}

node_editor::~node_editor() = default;

node* node_editor::bound_node() const
{
    // Null when nothing is bound or the bound unit is not a node.
    return dynamic_cast<node*>(bound());
}

QList<QWidget*> node_editor::field_widgets() const
{
    return { ui_->address, ui_->config, ui_->lan };
}

void node_editor::remember_shown()
{
    // store compares against this snapshot of fields and lines, so only what the user changed
    // since is written.
    shown_.remember(field_widgets());
    shown_lines_.clear();
    if (const node* n = bound_node())
        shown_lines_.assign(n->begin(), n->end());
}

bool node_editor::lines_edited(const node& n) const
{
    // Edited when the count differs or any line differs in its own or ext group.
    return !std::equal(n.begin(), n.end(), shown_lines_.begin(), shown_lines_.end(), same_line);
}

void node_editor::load(unit& u)
{
    // Throws std::bad_cast for a unit that is not a node.
    node& n = dynamic_cast<node&>(u);
    zelta7* r = root();
    // Without a root the delegate has no channels and the group cells stay read-only.
    delegate_->set_channels(r != nullptr ? &r->chans : nullptr);
    set_view_model(ui_->items, new node_model(this, &n));
    ui_->address->setText(ip_address_text(n.address));
    ui_->config->setText(QString::fromStdString(n.config.string()));
    select_combo_data(ui_->lan, static_cast<int>(n.lan.value()));
    update_ctrls();
    // Taken last, so the next store sees nothing edited.
    remember_shown();
}

void node_editor::store(unit& u)
{
    node& n = dynamic_cast<node&>(u);
    std::optional<boost::asio::ip::address_v4> address;
    // The address is checked before anything is written, so a bad address throws with n unchanged.
    if (shown_.edited(ui_->address)) {
        address = ip_address_of(ui_->address->text());
        if (!address)
            THROW_LOGGED(exception(tr_utf8("node_editor", "Wrong IP address format")));
    }
    if (address)
        n.address = *address;
    if (shown_.edited(ui_->config))
        n.config = utf8_to_path(to_std_string(ui_->config->text()));
    if (shown_.edited(ui_->lan))
        n.lan = combo_value<ether_lan_type_definition>(ui_->lan);
    // For the bound node, the snapshot is taken again so the stored fields no longer count as
    // edited.
    if (!lines_edited(n)) {
        if (&u == bound())
            remember_shown();
        return;
    }
    // Any other unit, such as a copy, is only normalised; the table stays on the bound node.
    if (&u != bound()) {
        normalise_lines(root(), n);
        return;
    }
    // The table shows the normalised lines, its current line staying on its own group.
    const QModelIndex current = ui_->items->currentIndex();
    // The current row's own group is taken before normalising, since rows can move or merge; e.g.
    // lines with own groups B, A, B normalise to A, B, and a current row 0 (group B) becomes row 1
    // in the same column.
    const std::optional<cnumber> current_group = current.isValid() && static_cast<std::size_t>(current.row()) < n.size()
        ? std::optional<cnumber>(n.at(static_cast<std::size_t>(current.row())).own)
        : std::nullopt;
    normalise_lines(root(), n);
    auto* model = new node_model(this, &n);
    set_view_model(ui_->items, model);
    // Normalised lines hold each own group once, so at most one row matches.
    for (std::size_t i = 0; current_group && i < n.size(); ++i)
        if (n.at(i).own == *current_group)
            ui_->items->setCurrentIndex(model->index(static_cast<int>(i), current.column()));
    update_ctrls();
    remember_shown();
}

unit* node_editor::copy()
{
    const node* n = bound_node();
    if (n == nullptr)
        return nullptr;
    auto copied = std::make_unique<node>(*n);
    // The copy takes the page's shown values, not just the bound node's stored ones.
    store(*copied);
    // The copy leaves the configuration path behind.
    copied->config.clear();
    return copied.release();
}

bool node_editor::can_paste(const unit& u)
{
    // Any node is accepted.
    return dynamic_cast<const node*>(&u) != nullptr;
}

void node_editor::paste(const unit&)
{
    node* n = bound_node();
    if (n == nullptr)
        return;
    // Reloads the page from the bound node and announces it.
    load(*n);
    emitter().notify(*n, 1);
}

QWidget* node_editor::field_widget(int f)
{
    if (f == 0)
        return ui_->address;
    // Fields 1 to max_items address column 0 and the next max_items address column 1; e.g. field
    // max_items + 2 selects row 1 of column 1. Anything else gives null.
    const int column = f >= 1 && f <= max_items ? 0 : f > max_items && f <= 2 * max_items ? 1 : -1;
    if (column < 0)
        return nullptr;
    if (QAbstractItemModel* model = ui_->items->model())
        ui_->items->setCurrentIndex(model->index(f - 1 - column * max_items, column));
    return ui_->items;
}

void node_editor::add_item()
{
    if (QAbstractItemModel* model = ui_->items->model())
        model->insertRow(model->rowCount());
    update_ctrls();
}

void node_editor::del_item()
{
    const QModelIndex current = ui_->items->currentIndex();
    // Without a current cell nothing is removed.
    if (current.isValid())
        ui_->items->model()->removeRow(current.row());
    update_ctrls();
}

void node_editor::copy_one()
{
    copy_from_file(false);
}

void node_editor::copy_all()
{
    copy_from_file(true);
}

void node_editor::copy_from_file(bool all)
{
    node* n = bound_node();
    zelta7* r = root();
    if (n == nullptr || r == nullptr)
        return;
    try {
        // The page is stored and announced first, so validation and copying see what the user
        // sees.
        store(*n);
        emitter().notify(*n, 1);
        validator checks(r);
        n->validate(checks);
        // Any validation message stops the copy; accepting the dialog moves focus to the field of
        // the chosen message.
        if (!checks.empty()) {
            validator_dlg dialog(this, &checks, false, true);
            if (run_dialog(dialog) == QDialog::Accepted)
                focus_field(dialog.current_message());
            return;
        }
        std::vector<node_item> matches;
        // All lines, or just the current row's line; with none there is nothing to copy.
        if (all) {
            matches.assign(n->begin(), n->end());
        } else {
            const QModelIndex current = ui_->items->currentIndex();
            if (current.isValid() && static_cast<std::size_t>(current.row()) < n->size())
                matches.push_back(n->at(static_cast<std::size_t>(current.row())));
        }
        if (matches.empty())
            return;
        node_project project;
        {
            // The busy cursor covers only the file read.
            const busy_cursor wait;
            project = read_node_project(n->config);
        }
        // Each group the copy changed is announced.
        for (const channel_group* changed : copy_node_groups(*r, project, matches))
            emitter().notify(*changed, 1);
    } catch (...) {
        // Any failure, from storing to copying, ends in an error box.
        show_exception(this, std::current_exception(), error_context::application);
    }
}

void node_editor::select_config()
{
    const QString name = prompt::current().open_file_name(this, tr("Open configuration"), QString(),
        tr("Config Files (*.zlt7)"));
    // A cancelled dialog leaves the path as it was.
    if (!name.isEmpty())
        ui_->config->setText(name);
    update_ctrls();
}

void node_editor::clear()
{
    ui_->config->clear();
    update_ctrls();
}

void node_editor::update_ctrls()
{
    const QAbstractItemModel* model = ui_->items->model();
    const int n = model != nullptr ? model->rowCount() : 0;
    const bool has_config = !ui_->config->text().isEmpty();
    // Delete needs a row, add stops at max_items and both copy actions need lines and a
    // configuration path.
    delete_->setEnabled(n >= 1);
    add_->setEnabled(n < max_items);
    copy_all_->setEnabled(n > 0 && has_config);
    copy_one_->setEnabled(n > 0 && has_config);
    ui_->clear->setEnabled(has_config);
    const zelta7* r = root();
    // The LAN type only applies when the root's processor is a processor_801.
    const bool lan = r != nullptr && r->cpu.type_code() == device_code::processor_801;
    ui_->lan->setEnabled(lan);
    ui_->lan_lb->setEnabled(lan);
}
