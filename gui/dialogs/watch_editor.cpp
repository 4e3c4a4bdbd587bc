/*
 * Edits and shows the debugger's watch rows inside an inner drop-aware table, with one delegate
 * supplying the Type and Param cell editors. set_watches fills the rows from a watch list and
 * get_watches stores them back, each cell keeping its text for display and a numeric code in
 * Qt::UserRole. Refills run with the table's signals blocked and its edit triggers switched off,
 * and a cell whose editor is open is left in place. While the debugger is running, row editing
 * through the toolbar is refused, and a double click on a Value cell of an existing channel emits
 * set_hand_value.
 */
#include "gui/dialogs/watch_editor.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/units_toolbar.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channel_limits.h"
#include "zelta7/debugger/debug_enums.h"
#include "zelta7/debugger/watch_texts.h"
#include "zelta7/zelta7.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <array>
#include <stdexcept>

namespace {

// Texts come from the project file and from other programs' drags: a number too long for a
// reference reads as no reference instead of failing inside an event handler.
cnumber parse_watch_reference(const QString& text)
{
    try {
        return cnumber::parse(to_std_string(text));
    } catch (const std::out_of_range&) {
        return cnumber();
    }
}

bool watch_single_channel(const QString& text)
{
    // Only a parse that yields an index and a group below the channel codes counts; regulator or
    // program references and unparsable text are all refused.
    const cnumber r = parse_watch_reference(text);
    return r.index != cnumber::none && r.group < cnumber::channel_codes;
}

// The code a Type or Param cell keeps beside its text; 0 when there is none. A code stored
// unsigned (a Param text that is not a number) reads back as -1.
std::int32_t watch_cell_code(const QTableWidgetItem* item)
{
    if (item == nullptr)
        return 0;
    const QVariant code = item->data(Qt::UserRole);
    // A missing or empty UserRole value gives 0, the same as a cell that never had a code.
    return code.isValid() ? static_cast<std::int32_t>(code.toLongLong()) : 0;
}

std::string watch_cell_text(const QTableWidgetItem* item)
{
    return item ? to_std_string(item->text()) : std::string();
}

void add_watch_service_tables(QList<QPair<QString, int>>& out, int tables, const cnumber& ref,
    const analog_limits& limits)
{
    const int address = ref.flat_index();
    for (const tagged_enum_row& row : limit_definition::values_alt()) {
        const limit_param& lp = limits[row.value];
        if (!lp.enabled || !lp.editable)
            continue;
        // Each address spans six limit slots and a service table holds 256 slots, so n picks the
        // table of this slot. For example, address 50 and limit value 3 give (300 + 3) / 256 = 1,
        // labelled "service tbl" tables + 2 with code 5000 + tables + 1.
        const int n = (6 * address + static_cast<int>(row.value)) / 256;
        out.append({ watchComboBoxDelegate::tr("service tbl%1").arg(tables + 1 + n), 5000 + tables + n });
    }
}

} // namespace

// ---- watch_table ----------------------------------------------------------------------------

void watch_table::dragEnterEvent(QDragEnterEvent* event)
{
    if (itemAt(event->pos()) != nullptr)
        event->acceptProposedAction();
}

void watch_table::dragMoveEvent(QDragMoveEvent* event)
{
    const QTableWidgetItem* item = itemAt(event->pos());
    if (item == nullptr)
        return;
    event->setDropAction(Qt::IgnoreAction);
    if (item->column() == watch_editor::param_column && watch_single_channel(event->mimeData()->text()))
        event->setDropAction(Qt::MoveAction);
    event->accept();
}

void watch_table::dropEvent(QDropEvent* event)
{
    QTableWidgetItem* item = itemAt(event->pos());
    const QString text = event->mimeData()->text();
    // The move handler already refuses anything but a single channel; a drop delivered
    // anyway must not put another text into the row.
    if (item == nullptr || item->column() != watch_editor::param_column || !watch_single_channel(text))
        return;
    item->setText(text);
    event->acceptProposedAction();
}

void watch_table::drop_editor()
{
    close_cell_editor(this);
}

// ---- watchComboBoxDelegate ------------------------------------------------------------------

QList<QPair<QString, int>> watchComboBoxDelegate::kinds(const zelta7* root)
{
    QList<QPair<QString, int>> out;
    // The first entry has code 0. It is the only entry offered when there is no configuration.
    out.append({ to_qstring(tr_utf8("watchComboBoxDelegate", "")), 0 });
    if (root == nullptr)
        return out;

    int i = 0;
    // Codes are banded by thousands: 1000 + regulator index, 2000 + table index, 3000 + subprogram
    // index, 4000 for the generated program and 5000 and up for service tables. The Param editor
    // reads the band with code / 1000.
    for (const regulator& r : root->regs)
        out.append({ to_qstring(r.display_name()), 1000 + i++ });
    i = 0;
    for (const table& t : root->tables)
        out.append({ to_qstring(t.display_name()), 2000 + i++ });
    i = 0;
    for (const subprogram& s : root->prog) {
        // Groups are not offered but keep their place in the numbering.
        if (s.type.value() != SUBPROGRAM_GROUP)
            out.append({ to_qstring(s.display_name()), 3000 + i });
        // The counter advances for groups too, so subprograms A, a group, and B get 3000 and 3002.
        ++i;
    }
    out.append({ to_qstring(root->prog.generated().display_name()), 4000 });

    const int tables = static_cast<int>(root->tables.size());
    // Only enabled channels contribute, and each of their enabled, editable limits adds one entry.
    // Several limits landing in the same service table add repeated entries.
    root->chans.analog_inputs().for_each_channel([&](const analog_input& ch) {
        if (ch.enabled)
            add_watch_service_tables(out, tables, cnumber::from_channel(ch), ch.limits);
    });
    root->chans.analog_outputs().for_each_channel([&](const analog_output& ch) {
        if (ch.enabled)
            add_watch_service_tables(out, tables, cnumber::from_channel(ch), ch.limits);
    });
    return out;
}

QWidget* watchComboBoxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
    const QModelIndex& index) const
{
    if (index.column() == watch_editor::type_column) {
        auto* combo = new QComboBox(parent);
        for (const auto& kind : kinds(root))
            combo->addItem(kind.first, kind.second);
        // Makes the popup list at least about thirty characters wide, so that long names are not
        // cut to the cell's width.
        combo->view()->setMinimumWidth(QFontMetrics(combo->font()).averageCharWidth() * 30);
        // Only the Type combo is connected, so a change of kind is committed and reported at once
        // instead of waiting for the editor to close.
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &watchComboBoxDelegate::on_changed);
        return combo;
    }
    if (index.column() == watch_editor::param_column) {
        // The choice of editor follows the code stored in the row's Type cell. A row whose kind is
        // not in the regulator band gets free text.
        const QVariant code = index.sibling(index.row(), watch_editor::type_column).data(Qt::UserRole);
        if (code.toInt() / 1000 == watch::kind_regulator) {
            auto* combo = new QComboBox(parent);
            for (const tagged_enum_row& row : dbg_reg_param::definitions())
                combo->addItem(to_qstring(row.caption), row.value);
            return combo;
        }
        return new QLineEdit(parent);
    }
    return nullptr;
}

void watchComboBoxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A text the list no longer holds (a removed regulator, a limit switched off) leaves
        // the box without a choice, so that merely passing the cell keeps what it holds.
        combo->setCurrentIndex(combo->findText(text));
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(text);
    }
}

void watchComboBoxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    QMap<int, QVariant> roles;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A box left without a choice writes nothing, so the cell keeps its old text and code.
        if (combo->currentIndex() < 0)
            return;
        roles.insert(Qt::EditRole, combo->currentText());
        roles.insert(Qt::UserRole, combo->currentData().toInt());
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        bool ok = false;
        // A numeric Param text such as "12" stores code 12. Anything else, such as a channel name,
        // stores the unsigned all-ones value.
        const int number = edit->text().toInt(&ok, 10);
        roles.insert(Qt::EditRole, edit->text());
        roles.insert(Qt::UserRole, ok ? QVariant(number) : QVariant(static_cast<uint>(-1)));
    } else {
        return;
    }
    // Text and code together: the window stores the row once, with both.
    model->setItemData(index, roles);
}

void watchComboBoxDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
    const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

void watchComboBoxDelegate::on_changed(int)
{
    // The delegate is created with the watch_editor as its parent, so this is what reaches the
    // window's changed signal.
    if (auto* owner = qobject_cast<watch_editor*>(parent()))
        emit owner->changed();
    if (auto* editor = qobject_cast<QWidget*>(sender()))
        emit commitData(editor);
}

// ---- watch_editor ---------------------------------------------------------------------------

QColor watch_editor::hand_value_colour()
{
    return QColor(205, 240, 238, 255);
}

watch_editor::watch_editor(QWidget* parent)
    : QTableWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    toolbar_ = new units_toolbar(this, true, true);

    table_ = new watch_table(this);
    // Both the table and its viewport must accept drops for the drag handlers above to receive
    // events.
    table_->setAcceptDrops(true);
    table_->viewport()->setAcceptDrops(true);
    table_->setColumnCount(4);
    table_->setHorizontalHeaderLabels({ tr("Type"), tr("Param"), tr("Value"), tr("Status") });
    table_->horizontalHeaderItem(type_column)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table_->horizontalHeaderItem(param_column)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // With CurrentChanged, moving the current cell opens its editor at once. The refills below
    // suspend this with no_edit_triggers.
    table_->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked);
    layout->addWidget(table_);

    delegate_ = new watchComboBoxDelegate(this);
    table_->setItemDelegateForColumn(type_column, delegate_);
    table_->setItemDelegateForColumn(param_column, delegate_);

    // The window connects to the inner table, not to the QTableWidget base that this class also
    // is.
    connect(table_, &QTableWidget::itemDoubleClicked, this, &watch_editor::on_item_dblclicked);
}

std::uint32_t watch_editor::run_state() const
{
    // Without a configuration the editor behaves as if the debugger is not running.
    return root_ ? root_->debug.run_state : debug_data::not_running;
}

namespace {

// A refill changes rows, not the user's place: with the edit trigger on a change of the
// current cell, a row removed under the current cell would open an editor of its own accord.
class no_edit_triggers {
public:
    explicit no_edit_triggers(QAbstractItemView& view) : view_(view), kept_(view.editTriggers())
    {
        view_.setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    ~no_edit_triggers() { view_.setEditTriggers(kept_); }
    no_edit_triggers(const no_edit_triggers&) = delete;
    no_edit_triggers& operator=(const no_edit_triggers&) = delete;

private:
    QAbstractItemView& view_;
    QAbstractItemView::EditTriggers kept_;
};

} // namespace

void watch_editor::let_go()
{
    // Blocking both objects keeps the row removal from emitting changed or item signals to the
    // window.
    const QSignalBlocker own(this);
    const QSignalBlocker inner(table_);
    const no_edit_triggers quiet(*table_);
    // The editor is closed before the root is cleared and the rows go, so nothing is written back
    // into rows that refer to the old configuration.
    table_->drop_editor();
    root_ = nullptr;
    delegate_->root = nullptr;
    table_->setRowCount(0);
    update_actions();
}

void watch_editor::set_watches(zelta7* root, const watch_list& watches)
{
    // A change of configuration clears all rows first, so no cell or open editor carries over from
    // the previous root.
    if (root != root_)
        let_go();
    const QSignalBlocker own(this);
    const QSignalBlocker inner(table_);
    const no_edit_triggers quiet(*table_);
    root_ = root;
    // The delegate gets the root before any row is filled, so an editor opened afterwards lists
    // this configuration's kinds.
    delegate_->root = root;
    const int rows = static_cast<int>(watches.size());
    // An editor whose row goes closes without writing: its cell is gone.
    if (table_->currentRow() >= rows)
        table_->drop_editor();
    table_->setRowCount(rows);
    // Existing rows are refilled in place rather than recreated, which lets place keep an open
    // editor's cell.
    for (int r = 0; r < table_->rowCount(); ++r)
        fill_row(r, watches);
    update_actions();
}

void watch_editor::get_watches(watch_list& watches) const
{
    // Rows beyond the list's capacity are not stored. The list is trimmed from its end or padded
    // with default watches to match.
    const std::size_t rows = std::min<std::size_t>(static_cast<std::size_t>(table_->rowCount()), watch_list::capacity);
    while (watches.size() > rows)
        watches.erase(watches.end() - 1);
    while (watches.size() < rows)
        watches.push_back(watch());
    const std::int32_t tables = root_ ? static_cast<std::int32_t>(root_->tables.size()) : 0;
    for (std::size_t i = 0; i < rows; ++i) {
        const int r = static_cast<int>(i);
        watch& w = watches[i];
        w.type_f = watch_cell_text(table_->item(r, type_column));
        // Text and code are read from the cells as they stand, including a cell whose editor is
        // still open and not yet committed.
        w.type_s = watch_cell_code(table_->item(r, type_column));
        w.str_f = watch_cell_text(table_->item(r, param_column));
        w.str_s = watch_cell_code(table_->item(r, param_column));
        w.run_index = tables;
    }
}

void watch_editor::place(int r, int column, QTableWidgetItem* item)
{
    // An editor open in the current cell keeps its item: a refill between two polls must
    // not take the cell from under the user. A cell merely current takes the watch as the
    // configuration now holds it, or the next store would write the old text back.
    QTableWidgetItem* current = table_->currentItem();
    // The item is kept only when it is the current item and an index widget sits at its cell. The
    // newly built item is then deleted, since the table does not own it.
    if (current != nullptr && current == table_->item(r, column)
        && table_->indexWidget(table_->model()->index(r, column)) != nullptr) {
        delete item;
        return;
    }
    table_->setItem(r, column, item);
}

void watch_editor::fill_row(int r, const watch_list& watches)
{
    auto* value = new QTableWidgetItem;
    auto* status = new QTableWidgetItem;
    value->setFlags(Qt::ItemIsEnabled);
    status->setFlags(Qt::NoItemFlags);

    // Rows past the list, such as a row just inserted, get empty cells with no code.
    if (r >= static_cast<int>(watches.size())) {
        place(r, type_column, new QTableWidgetItem);
        place(r, param_column, new QTableWidgetItem);
        table_->setItem(r, value_column, value);
        table_->setItem(r, status_column, status);
        return;
    }

    const watch& w = watches[static_cast<std::size_t>(r)];
    // A watch with run_flag clear leaves the row's existing cells unchanged.
    if (!w.run_flag) {
        delete value;
        delete status;
        return;
    }
    auto* type = new QTableWidgetItem(to_qstring(w.type_f));
    type->setData(Qt::UserRole, w.type_s);
    auto* param = new QTableWidgetItem(to_qstring(w.str_f));
    param->setData(Qt::UserRole, w.str_s);

    const std::uint32_t s = run_state();
    // The program reference found from the Param text is passed to the text functions for use when
    // the text names no channel.
    const cnumber fallback = root_ ? root_->prog.find_prog_id(false, w.str_f) : cnumber();

    if (!w.str_f.empty())
        value->setText(s == debug_data::not_running ? QString::fromLatin1(watch_no_value)
                                                    : to_qstring(watch_text(w, fallback)));

    if (!w.str_f.empty()) {
        const std::int32_t k = w.kind();
        std::string text;
        // An unread watch or a stopped debugger shows the placeholder. Regulator, table and
        // service-table watches, and references in the regulator group, show status text 2 rather
        // than the watch's own status.
        if (s == debug_data::not_running || !w.is_readed)
            text = watch_no_value;
        else if (k == watch::kind_regulator || k == watch::kind_table || k == watch::kind_service_table
            || parse_watch_reference(to_qstring(w.str_f)).group == cnumber::regulator_code)
            text = watch_status_text(2);
        else
            text = watch_value_text(w.str_f, w.status, fallback);
        status->setText(to_qstring(text));
    }

    place(r, type_column, type);
    place(r, param_column, param);

    if (s != debug_data::not_running && root_ != nullptr) {
        // The Param text is read back from the table after placing, so a kept editor cell decides
        // the colour, not the watch's stored text.
        const cnumber ref = parse_watch_channel(*root_, watch_cell_text(table_->item(r, param_column)));
        if (watch_channel_exists(*root_, ref))
            value->setBackground(hand_value_colour());
    }
    table_->setItem(r, value_column, value);
    table_->setItem(r, status_column, status);
}

void watch_editor::update_actions()
{
    const bool running = run_state() == debug_data::running;
    const int rows = table_->rowCount();
    // The watch list holds at most its capacity: a row past it could never be stored.
    toolbar_->insert_action->setEnabled(!running && rows < static_cast<int>(watch_list::capacity));
    // Removing and moving rows need at least two rows, so the last row cannot be removed from the
    // toolbar.
    const bool several = !running && rows > 1;
    toolbar_->remove_action->setEnabled(several);
    toolbar_->move_up_action->setEnabled(several);
    toolbar_->move_down_action->setEnabled(several);
}

void watch_editor::insert_unit_clicked()
{
    if (run_state() == debug_data::running || table_->rowCount() >= static_cast<int>(watch_list::capacity))
        return;
    const QSignalBlocker inner(table_);
    const int current = table_->currentRow();
    // The new row goes below the current one, or on top when no row is current.
    const int r = current < 0 ? 0 : current + 1;
    table_->insertRow(r);
    // An empty list sends fill_row down its empty-row path.
    fill_row(r, watch_list());
    update_actions();
}

void watch_editor::remove_unit_clicked()
{
    if (run_state() == debug_data::running)
        return;
    const QSignalBlocker inner(table_);
    const int current = table_->currentRow();
    if (current >= 0)
        table_->removeRow(current);
    update_actions();
}

void watch_editor::move_row(int from, int to)
{
    const QSignalBlocker inner(table_);
    const QSignalBlocker editors(delegate_);
    // Taking the items before removing the row keeps them alive, so the watch's text and codes
    // move with it instead of being rebuilt.
    std::array<QTableWidgetItem*, 4> items {};
    for (int c = 0; c < 4; ++c)
        items[static_cast<std::size_t>(c)] = table_->takeItem(from, c);
    table_->removeRow(from);
    // Inserting at to after the removal gives the right place in both directions. Moving row 2 up
    // inserts it at 1, and moving row 1 down inserts it below the row that shifted up into 1.
    table_->insertRow(to);
    for (int c = 0; c < 4; ++c)
        table_->setItem(to, c, items[static_cast<std::size_t>(c)]);
    // Setting the current cell with the Type column's edit trigger may open its editor. The
    // blocked delegate keeps that from committing anything.
    table_->setCurrentCell(to, type_column);
}

void watch_editor::move_up_unit_clicked()
{
    if (run_state() == debug_data::running)
        return;
    const int current = table_->currentRow();
    if (current <= 0)
        return;
    move_row(current, current - 1);
}

void watch_editor::move_down_unit_clicked()
{
    if (run_state() == debug_data::running)
        return;
    const int current = table_->currentRow();
    // The last row cannot move down.
    if (current < 0 || current >= table_->rowCount() - 1)
        return;
    move_row(current, current + 1);
}

void watch_editor::on_item_dblclicked(QTableWidgetItem* item)
{
    if (run_state() == debug_data::not_running || item == nullptr || item->column() != value_column || root_ == nullptr)
        return;
    const QTableWidgetItem* param = table_->item(item->row(), param_column);
    const QString param_text = param ? param->text() : QString();
    // The Param text is upper-cased before parsing, so a lower-case channel name typed by the user
    // still finds its channel.
    cnumber ref = parse_watch_channel(*root_, to_std_string(param_text.toUpper()));
    if (watch_channel_exists(*root_, ref))
        emit set_hand_value(ref, item->text(), param_text);
}
