/*
 * Edits a discrete output formula in place: dout_formula_model shows its arguments as a flat
 * three-column table (inversion check, channel, limit code), arg_delegate supplies a channel tree
 * box for column 1 and a limit combo for column 2, and dout_formula_dlg ties both to the operation
 * combo, an add/delete toolbar and a stored window geometry. Every cell edit reaches the formula
 * at once through setData, so a cancel undoes nothing. Only accept writes the operation, and it
 * gives the LL limit to any argument that is neither a discrete input nor limited.
 */
#include "gui/dialogs/dout_formula_dlg.h"

#include "common/translation.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/dialog_geometry.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/tree_box.h"
#include "gui/framework/tree_box_factories.h"
#include "gui/models/proxy_model.h"
#include "gui/shell/main_window.h"
#include "platform/help.h"
#include "ui_dout_formula_dlg.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/dout_formula.h"
#include "zelta7/zelta7.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QToolBar>

namespace {

// The QSettings group under which load_settings and save_settings keep the dialog's geometry.
const QString settings_group = QStringLiteral("dout_fml_dlg");

// The limit is set on the channel: a discrete input signalling that code, or an enabled
// limit of an analog channel.
bool limit_configured(const channel* ch, std::uint32_t code)
{
    // A discrete input has a single limit, so it counts only when that limit is enabled and its
    // type equals code; analog channels index their limits array directly by code.
    if (const auto* in = dynamic_cast<const discrete_input*>(ch))
        return in->limit.enabled && in->limit.type.value() == code;
    if (const auto* in = dynamic_cast<const analog_input*>(ch))
        return in->limits[code].enabled;
    if (const auto* out = dynamic_cast<const analog_output*>(ch))
        return out->limits[code].enabled;
    // Any other channel kind falls through here, and so does a null ch, since dynamic_cast of a
    // null pointer yields null: no limit item is then shown bold.
    return false;
}

} // namespace

// ---- dout_formula_model ------------------------------------------------------------------

dout_formula_model::dout_formula_model(QObject* parent, dout_formula* formula)
    : QAbstractItemModel(parent), formula_(formula)
{
}

// The table is flat: only top-level indices exist, and any row or column out of range gives an
// invalid index.
QModelIndex dout_formula_model::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex dout_formula_model::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int dout_formula_model::rowCount(const QModelIndex& parent) const
{
    // One row per formula argument; a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(formula_->size());
}

int dout_formula_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

// Column 0 answers only the check state, while columns 1 and 2 give display text plus a user-role
// value: the channel's text form, or the limit code, with no_limit_value (99) when the argument
// has no limit.
QVariant dout_formula_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    // The row was checked above; the column picks the role handling below.
    const dout_formula::argument& a = formula_->arguments[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case 0:
        if (role == Qt::CheckStateRole)
            return a.inv ? Qt::Checked : Qt::Unchecked;
        break;
    case 1:
        if (role == Qt::DisplayRole)
            return to_qstring(a.chan.to_display_text());
        if (role == Qt::UserRole)
            return to_qstring(a.chan.to_text());
        break;
    case 2:
        if (role == Qt::DisplayRole)
            return a.has_lim ? to_qstring(a.lim.caption()) : tr("none");
        if (role == Qt::UserRole)
            return a.has_lim ? static_cast<int>(a.lim.value()) : no_limit_value;
        break;
    default:
        break;
    }
    return QVariant();
}

// Column 1 takes channel text, column 2 a limit code and column 0 a check state; any other role or
// column returns false and emits nothing.
bool dout_formula_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    dout_formula::argument& a = formula_->arguments[static_cast<std::size_t>(index.row())];
    // The changed range starts as this one cell and is widened when the channel changes.
    QModelIndex last = index;
    if (role == Qt::EditRole && index.column() == 1) {
        a.chan = cnumber::parse(to_std_string(value.toString()));
        // The limit cell's text and whether it can be edited follow the channel.
        last = this->index(index.row(), 2);
    } else if (role == Qt::EditRole && index.column() == 2) {
        // 99 clears the limit; any other number is turned into a limit_code, e.g. the LL value
        // delegate writes for a new limit.
        const int code = value.toInt();
        if (code == no_limit_value)
            a.set_limit(std::nullopt);
        else
            a.set_limit(limit_code(static_cast<std::uint32_t>(code)).value());
    } else if (role == Qt::CheckStateRole && index.column() == 0) {
        a.inv = value.toInt() == Qt::Checked;
    } else {
        return false;
    }
    // For a channel edit on row 3 this reports cells (3,1) to (3,2), so views redraw the limit
    // text and re-query its flags.
    emit dataChanged(index, last);
    return true;
}

QVariant dout_formula_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Row numbers shown to the user start at 1: row 0 is headed "1".
    if (orientation == Qt::Vertical)
        return section + 1;
    switch (section) {
    case 0: return tr("Inversion");
    case 1: return tr("Channel");
    case 2: return tr("Limit");
    default: return QVariant();
    }
}

// Row and parent are ignored and count is only checked to be at least 1: exactly one argument is
// appended. With the formula at max_arguments nothing is added and false is returned.
bool dout_formula_model::insertRows(int, int count, const QModelIndex&)
{
    if (count < 1 || formula_->size() >= dout_formula::max_arguments)
        return false;
    const int row = rowCount();
    // The begin/end pair around the append lets attached views add the new row at index row, the
    // old row count.
    beginInsertRows(QModelIndex(), row, row);
    formula_->add_argument("ai1.1", false, limit_definition::LL);
    endInsertRows();
    return true;
}

// Only a row inside the table is accepted, and only that one row is erased, whatever count is.
bool dout_formula_model::removeRows(int row, int count, const QModelIndex&)
{
    if (row < 0 || row >= rowCount() || count < 1)
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    formula_->arguments.erase(formula_->arguments.begin() + row);
    endRemoveRows();
    return true;
}

// Column 0 is checkable but not editable, column 1 always editable, column 2 editable but disabled
// for a discrete output channel.
Qt::ItemFlags dout_formula_model::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    switch (index.column()) {
    case 0:
        return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    case 1:
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    case 2: {
        // A discrete output's limit is kept but never written: it cannot be chosen.
        const bool dout = index.row() < rowCount() && formula_->arguments[static_cast<std::size_t>(index.row())].chan.is_do();
        // Leaving out ItemIsEnabled keeps the delegate from opening the limit combo on that cell.
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | (dout ? Qt::NoItemFlags : Qt::ItemIsEnabled);
    }
    default:
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    }
}

// ---- arg_delegate ------------------------------------------------------------------------

arg_delegate::arg_delegate(zelta7* root, QObject* parent) : delegate(parent), root_(root) {}

// Column 1 gets a tree box over all channels that starts at the cell's channel, refuses an empty
// choice, pops up half the primary screen wide and commits as soon as an item is activated.
QWidget* arg_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    if (index.column() == 1) {
        TreeBox* box = create_unit_tree_box(parent, &root_->chans, index.data(Qt::DisplayRole).toString(),
                                            proxy_model::all_channels);
        box->set_allow_empty(false);
        box->set_popup_width(QGuiApplication::primaryScreen()->geometry().width() / 2);
        connect(box, &TreeBox::activated, this, QOverload<>::of(&delegate::item_activated));
        return box;
    }
    // Column 0 is edited by its check box, so no editor is made for it.
    if (index.column() != 2)
        return nullptr;

    auto* combo = new QComboBox(parent);
    // Activating an item commits at once through the delegate, like the tree box above.
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, QOverload<int>::of(&delegate::item_activated));
    const auto& limits = limit_definition::values();
    fill_combo<limit_definition>(combo);
    // The limit choices depend on the channel in column 1 of the same row, parsed from its display
    // text.
    const cnumber chan = cnumber::parse(to_std_string(index.sibling(index.row(), 1).data(Qt::DisplayRole).toString()));
    // For a discrete input a "none" entry carrying no_limit_value goes first, which shifts every
    // limit item down by one; first is that offset.
    const int first = chan.is_di() ? 1 : 0;
    if (first == 1)
        combo->insertItem(0, to_qstring(tr_utf8("doutput", "none")), QVariant(dout_formula_model::no_limit_value));
    // When the processor's modpo letter is below 'C', the LT and HT entries stay listed but cannot
    // be chosen.
    if (root_->cpu.ver.modpo < 'C') {
        set_combo_item_enabled(combo, limit_definition::LT, false);
        set_combo_item_enabled(combo, limit_definition::HT, false);
    }
    // Item first + i is paired with limits[i] and made bold when that limit is already configured
    // on the channel, e.g. LL on an analog input whose LL limit is enabled.
    const channel* ch = root_->chans.find_channel(chan);
    for (std::size_t i = 0; i < limits.size(); ++i) {
        const int item = first + static_cast<int>(i);
        QFont font = combo->font();
        font.setBold(limit_configured(ch, limits[i].value));
        combo->setItemData(item, font, Qt::FontRole);
    }
    return combo;
}

void arg_delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The tree box is positioned on the channel parsed from the cell's display text.
    if (index.column() == 1) {
        if (auto* box = qobject_cast<TreeBox*>(editor))
            treebox_set_signal(*box, cnumber::parse(to_std_string(index.data(Qt::DisplayRole).toString())));
    } else if (index.column() == 2) {
        // The combo is matched by the cell's user-role code, so 99 selects the "none" entry.
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            select_combo_data(combo, index.data(Qt::UserRole).toInt());
    }
}

void arg_delegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (index.column() == 1) {
        // The channel is written back in its text form, which setData parses again.
        if (auto* box = qobject_cast<TreeBox*>(editor))
            model->setData(index, to_qstring(treebox_get_signal(*box).to_text()), Qt::EditRole);
    } else if (index.column() == 2) {
        // The selected item's data, a limit code or 99, goes to setData as an int.
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            model->setData(index, combo->currentData(Qt::UserRole).toInt(), Qt::EditRole);
    }
}

// ---- dout_formula_dlg --------------------------------------------------------------------

dout_formula_dlg::dout_formula_dlg(QWidget* parent, dout_formula* formula, zelta7* root)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
      ui_(std::make_unique<Ui::dout_formula_dlg>()), formula_(formula)
{
    // The form must exist before the operation combo is filled and the table gets its delegate and
    // model.
    ui_->setupUi(this);
    fill_operations();

    // One delegate instance serves both the channel and the limit column; the dialog owns it and
    // the model.
    auto* args = new arg_delegate(root, this);
    ui_->arguments->setItemDelegateForColumn(1, args);
    ui_->arguments->setItemDelegateForColumn(2, args);
    model_ = new dout_formula_model(this, formula);
    ui_->arguments->setModel(model_);
    ui_->arguments->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui_->arguments->resizeColumnToContents(1);

    connect(ui_->ok, &QPushButton::clicked, this, &dout_formula_dlg::accept);
    // Cancel goes through on_cancel so the geometry is saved before rejecting.
    connect(ui_->cancel, &QPushButton::clicked, this, &dout_formula_dlg::on_cancel);
    connect(ui_->clear, &QPushButton::clicked, this, &dout_formula_dlg::clear);

    // F1 anywhere in the dialog window opens the help topic.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, &dout_formula_dlg::on_help);

    // The toolbar must be created before update_actions, which dereferences delete_.
    create_toolbar();
    install_wheel_filters(this);
    load_settings();
    update_actions();
}

dout_formula_dlg::~dout_formula_dlg() = default;

void dout_formula_dlg::fill_operations()
{
    fill_combo<dout_formula_operation_definition>(ui_->operation);
    // The combo starts on the formula's current operation.
    select_combo_data(ui_->operation, static_cast<int>(formula_->operation.value()));
}

void dout_formula_dlg::create_toolbar()
{
    add_ = new QAction(QIcon(QStringLiteral(":/images/add.png")), tr("Add item"), this);
    delete_ = new QAction(QIcon(QStringLiteral(":/images/delete.png")), tr("Delete item"), this);
    auto* bar = new QToolBar(this);
    bar->addAction(add_);
    bar->addAction(delete_);
    // The bar goes in at position 1 of the vertical layout.
    ui_->verticalLayout->insertWidget(1, bar);
    connect(add_, &QAction::triggered, this, &dout_formula_dlg::add_item);
    connect(delete_, &QAction::triggered, this, &dout_formula_dlg::del_item);
}

void dout_formula_dlg::update_actions()
{
    // Delete needs at least one argument; Add is not gated here, insertRows refuses it when the
    // formula is full.
    delete_->setEnabled(formula_->size() != 0);
}

void dout_formula_dlg::accept()
{
    // The operation is written only here, so a cancel keeps the formula's old operation, though
    // argument edits have already been applied.
    formula_->operation = combo_value<dout_formula_operation_definition>(ui_->operation);
    // Only a discrete input stands without a limit.
    for (int row = 0; row < model_->rowCount(); ++row) {
        const dout_formula::argument& a = formula_->arguments[static_cast<std::size_t>(row)];
        if (!a.chan.is_di() && !a.has_lim)
            model_->setData(model_->index(row, 2), static_cast<int>(limit_definition::LL), Qt::EditRole);
    }
    // The geometry is saved on accept as well as on cancel.
    QDialog::accept();
    save_settings();
}

void dout_formula_dlg::on_cancel()
{
    save_settings();
    reject();
}

void dout_formula_dlg::add_item()
{
    model_->insertRows(model_->rowCount(), 1);
    update_actions();
}

void dout_formula_dlg::del_item()
{
    // Without a current cell nothing is removed.
    const QModelIndex current = ui_->arguments->currentIndex();
    if (current.isValid())
        model_->removeRows(current.row(), 1);
    update_actions();
}

void dout_formula_dlg::clear()
{
    // Each removal shifts the rows up, so row 0 is removed n times.
    const int n = model_->rowCount();
    for (int i = 0; i < n; ++i)
        model_->removeRows(0, 1);
    update_actions();
}

void dout_formula_dlg::on_help()
{
    show_help(effectiveWinId(), help_topic_path(QStringLiteral("formula_edit")));
}

void dout_formula_dlg::load_settings()
{
    // Organisation "zcfg7" with an empty application name; a geometry is restored only when one
    // was stored.
    QSettings settings(QStringLiteral("zcfg7"), QString());
    settings.beginGroup(settings_group);
    if (has_geometry(settings))
        setGeometry(load_geometry(settings));
}

void dout_formula_dlg::save_settings()
{
    QSettings settings(QStringLiteral("zcfg7"), QString());
    settings.beginGroup(settings_group);
    save_geometry(settings, geometry());
}
