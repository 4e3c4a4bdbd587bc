/*
 * Runs the modules page: a tree of the module list on one side and, beside it, a detail page
 * chosen by the current row, which is the processor editor, the sub-module table, the port tables,
 * or the groups table with panel version and serial. The page edits a copy of the list held by
 * modules_model, and current_ points at the module the pane shows; store_module writes the pane
 * back only into that module, before another row loads, before a module is added and before the
 * copy is stored into the bound list. Delegates call back through apply_module_change,
 * group_committed and on_del_changed. Panels, the processor and channel groups live in the root
 * object, which a modification change updates along with the row. Device reads replace the copy
 * with a list read over a protocol and store it at once.
 */
#include "gui/pages/devices/modules_editor.h"

#include "ui_modules_editor.h"

#include "comm/protocol.h"
#include "common/exception.h"
#include "common/translation.h"
#include "gui/dialogs/device_protocol.h"
#include "gui/dialogs/read_write_dlg.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/confirm_remove.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/list_pages.h"
#include "gui/framework/user_input.h"
#include "gui/models/modules_model.h"
#include "gui/pages/devices/module_delegates.h"
#include "gui/pages/devices/panel_screen_adaptation.h"
#include "gui/pages/devices/processor_editor.h"
#include "gui/pages/devices/qx310_editor.h"
#include "gui/shell/clipboard.h"
#include "gui/shell/prompt.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_input_types.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/panel_versions.h"
#include "zelta7/devices/processor_versions.h"
#include "zelta7/devices/qxc_module.h"
#include "zelta7/panels/panel.h"
#include "zelta7/zelta7.h"

#include <QAction>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QSettings>
#include <QTableView>
#include <QToolBar>

#include <algorithm>
#include <climits>
#include <set>
#include <string>

namespace {

using mt = module_type_definition;
using ct = channel_type_definition;

// The modification each add action adds.
constexpr std::uint32_t added_input = 273;
constexpr std::uint32_t added_output = 529;
constexpr std::uint32_t added_link = device_code::qx310;
constexpr std::uint32_t added_panel = device_code::panel_1553;

// update_ctrls checks these caps: the input, output and link add actions share the first count,
// Add panel uses the second.
constexpr std::uint32_t io_module_limit = 31;
constexpr std::uint32_t panel_limit = 8;
// The panel version from which a panel keeps its flash size, and the one below which the
// smaller panels run.
constexpr std::uint8_t flash_minor = 71;
// A panel at or above big_minor needs check_old_panel_version before it goes below it; see
// on_version_changed.
constexpr std::uint8_t big_minor = 80;
// What a processor going back to the 785 may carry.
constexpr std::size_t nodes_of_785 = 4;
constexpr std::size_t blocks_of_785 = 4000;
// The backlight of a panel entering and leaving the 1601 family.
constexpr std::uint32_t big_light_level = 100;
constexpr std::uint32_t big_light_delay = 4;
constexpr std::uint32_t small_light_level = 15;
constexpr std::uint32_t small_light_delay = 0;

// Starting widths of tree columns 0 to 2; column_count columns are saved and restored through
// QSettings.
constexpr int default_widths[] = { 100, 250, 400 };
constexpr int tree_minimum_height = 160;
constexpr int column_count = 5;
// The operations of the device dialog.
constexpr int read_modification_operation = 3;
constexpr int create_modification_operation = 4;

// The processor is the row at bus address 0 whose modification is of the processor kind; it gets
// no Delete and its detail page is the processor editor.
bool is_processor_row(const module& m)
{
    return m.address == 0 && module_kind(m.modif) == mt::processor;
}

// Packs a version into one combo datum that /100 and %100 take apart again for a minor below 100;
// major 1 with minor 'K' (75) gives 175.
unsigned version_number(std::uint8_t major, std::uint8_t minor)
{
    return 100u * major + minor;
}

// "%1.%2": the major and the position of the minor's letter, counted on a 1601 from the first
// letter of its major.
QString version_text(std::uint32_t type, std::uint8_t major, std::uint8_t minor)
{
    // On any type other than a 1601, minor 'C' gives 2, printed with two digits, so major 1 shows
    // as "1.02".
    int letter = minor - 'A';
    if (type == device_code::panel_1601)
        letter -= major == 1 ? 8 : 15;
    return QStringLiteral("%1.%2").arg(major).arg(letter, 2, 10, QLatin1Char('0'));
}

// Translates in the modules_editor context, matching the QT_TRANSLATE_NOOP marks of the captions.
QString text(const char* source)
{
    return to_qstring(tr_utf8("modules_editor", source));
}

} // namespace

// Splits the sub-module table's width in fifths: column 1 gets two fifths, the others one each,
// and column 0 also takes the remainder; 503 gives 103, 201, 100 and 100.
std::array<int, 4> rvm_column_widths(int available)
{
    const int fifth = available / 5;
    return { fifth + available % 5, available * 2 / 5, fifth, fifth };
}

modules_editor::modules_editor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::modules_editor>())
{
    ui_->setupUi(this);

    // The tree's model holds the page's working copy of the module list; its currentChanged drives
    // storing and loading of the detail pane.
    modules_ = new modules_model(this);
    set_view_model(ui_->modules, modules_);
    connect(ui_->modules->selectionModel(), &QItemSelectionModel::currentChanged, this, &modules_editor::tree_item_changed);
    // One group delegate serves column 1 of the groups table and columns 2 and 3 of the sub-module
    // table, so the channels that load gives it reach all of them.
    group_delegate_ = new module_group_delegate(this);
    QHeaderView* header = ui_->modules->header();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    // Only the first three columns get default widths here; read_column_widths may then override
    // all five.
    for (int column = 0; column < 3; ++column)
        header->resizeSection(column, default_widths[column]);
    ui_->modules->setItemDelegateForColumn(0, new module_address_delegate(this));
    ui_->modules->setItemDelegateForColumn(2, new module_modif_delegate(this));

    groups_ = new module_model(this);
    set_view_model(ui_->groups_table, groups_);
    ui_->groups_table->setCornerButtonEnabled(false);
    // AllEditTriggers opens an editor as soon as a cell becomes current.
    ui_->groups_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    ui_->groups_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui_->groups_table->setItemDelegateForColumn(1, group_delegate_);
    ui_->groups_table->setAcceptDrops(true);

    rvm_ = new qxc_module_model(this);
    set_view_model(ui_->rvm_table, rvm_);
    ui_->rvm_table->setCornerButtonEnabled(false);
    ui_->rvm_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    ui_->rvm_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ui_->rvm_table->horizontalHeader()->setStretchLastSection(true);
    ui_->rvm_table->setItemDelegateForColumn(0, new rvm_address_delegate(this));
    ui_->rvm_table->setItemDelegateForColumn(1, new rvm_type_delegate(this));
    ui_->rvm_table->setItemDelegateForColumn(2, group_delegate_);
    ui_->rvm_table->setItemDelegateForColumn(3, group_delegate_);
    ui_->rvm_table->setAcceptDrops(true);

    // Inserted at index 2, the processor page moves the form's later pages one place on.
    processor_page_ = new processor_editor(ui_->stackedWidget);
    ui_->stackedWidget->insertWidget(2, processor_page_);
    // Installing a model shows its view: of the detail pages only the current one may show.
    for (int i = 0; i < ui_->stackedWidget->count(); ++i)
        ui_->stackedWidget->widget(i)->setVisible(i == ui_->stackedWidget->currentIndex());
    ports_ = new qx310_editor(this, ui_.get());
    // When update_ctrls hides the stack for a 1601 panel, the stack keeps its space, so the
    // splitter layout does not jump.
    QSizePolicy keep = ui_->stackedWidget->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ui_->stackedWidget->setSizePolicy(keep);

    // Each action is parented to the page and its caption passes through text(), so the
    // NOOP-marked string is translated when the action is made.
    const auto action = [this](const char* icon, const char* caption, void (modules_editor::*handler)()) {
        auto* a = new QAction(QIcon(QString::fromLatin1(icon)), text(caption), this);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    add_input_ = action(":/images/input.png", QT_TRANSLATE_NOOP("modules_editor", "Add &input module"),
        &modules_editor::add_input_module);
    add_output_ = action(":/images/output.png", QT_TRANSLATE_NOOP("modules_editor", "Add &output module"),
        &modules_editor::add_output_module);
    add_link_ = action(":/images/link.png", QT_TRANSLATE_NOOP("modules_editor", "Add &link module"),
        &modules_editor::add_link_module);
    add_panel_ = action(":/images/panel.png", QT_TRANSLATE_NOOP("modules_editor", "Add &panel"), &modules_editor::add_panel);
    delete_ = action(":/images/delete.png", QT_TRANSLATE_NOOP("modules_editor", "&Delete"), &modules_editor::delete_module);
    read_ = action(":/images/read_modification.png", QT_TRANSLATE_NOOP("modules_editor", "&Read from device"),
        &modules_editor::read_modification);
    clone_ = action(":/images/clone_info_to_modules.png", QT_TRANSLATE_NOOP("modules_editor", "&Clone from info"),
        &modules_editor::clone_info);
    toolbar_ = new QToolBar(text(QT_TRANSLATE_NOOP("modules_editor", "Modification")), this);
    toolbar_->setObjectName(QStringLiteral("modification_toolbar"));
    toolbar_->addAction(add_input_);
    toolbar_->addAction(add_output_);
    toolbar_->addAction(add_link_);
    toolbar_->addAction(add_panel_);
    toolbar_->addSeparator();
    toolbar_->addAction(delete_);
    toolbar_->addSeparator();
    toolbar_->addAction(read_);
    toolbar_->addAction(clone_);
    ui_->page_layout->insertWidget(0, toolbar_);

    // Serial range of the panel spin box; larger panel serials are clamped by the spin box when
    // load_module sets them.
    ui_->serial->setRange(1, 99999);
    // The tree keeps room for its rows beside a tall detail page; a restored state overrides.
    ui_->modules->setMinimumHeight(tree_minimum_height);
    // The detail side takes twice the tree's share of any extra space.
    ui_->splitter->setStretchFactor(0, 1);
    ui_->splitter->setStretchFactor(1, 2);
    connect(processor_page_, &processor_editor::reserve_clicked, this, &modules_editor::on_reserve_clicked);
    // activated fires only on a user's choice, not on the select_combo_data calls, so
    // on_version_changed reacts to the user alone.
    connect(ui_->version, QOverload<int>::of(&QComboBox::activated), this, &modules_editor::on_version_changed);
}

modules_editor::~modules_editor() = default;

// ---- the list ---------------------------------------------------------------------------

module* modules_editor::module_at(const QModelIndex& index) const
{
    // Only top-level rows of the page's own model map to modules; an index of another table, or a
    // row past the list's end, gives nullptr.
    if (!index.isValid() || index.parent().isValid() || index.model() != modules_)
        return nullptr;
    const module_list& list = modules_->modules();
    if (static_cast<std::size_t>(index.row()) >= list.size())
        return nullptr;
    // The model hands its list out as const, but the row is returned writable because the page
    // edits that copy.
    return const_cast<module*>(&list.at(static_cast<std::size_t>(index.row())));
}

module* modules_editor::current_module() const
{
    return module_at(ui_->modules->selectionModel()->currentIndex());
}

panel* modules_editor::panel_at(std::uint32_t address) const
{
    zelta7* r = root();
    // The address is checked against first_panel_address before subtracting, so the unsigned
    // difference cannot wrap; panels are indexed from that address.
    if (r == nullptr || address < first_panel_address || address - first_panel_address >= panel_list::panel_count)
        return nullptr;
    return &r->panels[address - first_panel_address];
}

void modules_editor::show_list(const module_list& list)
{
    // The shown module goes with the copy that held it.
    current_ = nullptr;
    retyped_ = nullptr;
    // set_modules replaces the copy, so both pointers are cleared first. Selecting row 0 then
    // fires currentChanged, and with current_ null the previous row is not written back.
    modules_->set_modules(list);
    ui_->modules->setCurrentIndex(modules_->index(0, 0));
}

void modules_editor::load(unit& u)
{
    // A dynamic_cast to a reference throws std::bad_cast when the unit is not a module list.
    module_list& list = dynamic_cast<module_list&>(u);
    show_list(list);
    zelta7* r = root();
    // With no root the group pickers get no channels.
    group_delegate_->set_channels(r != nullptr ? &r->chans : nullptr);
    update_ctrls();
    // Widths are read last, overriding the constructor's defaults where settings hold them.
    read_column_widths();
}

void modules_editor::reload()
{
    // Loads the bound list again and drops whatever the page's copy held; apply_module_change uses
    // this to undo a refused change.
    if (auto* list = dynamic_cast<module_list*>(bound()))
        load(*list);
}

void modules_editor::unbind()
{
    // The processor page is unbound first, since load_module bound it to the root's processor.
    processor_page_->unbind();
    view_editor::unbind();
}

void modules_editor::store(unit& u)
{
    module_list& list = dynamic_cast<module_list&>(u);
    // An open cell editor gives up its value first: the focus goes to the tree and back to
    // where it was in the window, also when the window is not the active one.
    commit_open_editor(*ui_->modules, window()->focusWidget());

    // The pane is written into the copy before the copy is assigned, so its latest edits are
    // included.
    store_module(current_module());
    list.assign(modules_->modules());
    // Listeners hear of the change only after the bound list holds the new modules.
    emitter().notify(list, 1);
    if (zelta7* r = root())
        modules_->modules().bind_groups(r->chans);
    // Column widths are saved on every store.
    write_column_widths();
}

void modules_editor::on_del_changed()
{
    // Copies the page's list into the bound list without writing the pane, and notifies with the
    // current module rather than the list; add_module and delete_module also run it.
    module* m = current_module();
    auto* list = dynamic_cast<module_list*>(bound());
    if (m == nullptr || list == nullptr)
        return;
    list->assign(modules_->modules());
    emitter().notify(*m, 1);
}

// ---- the detail pane --------------------------------------------------------------------

void modules_editor::load_module(module& m)
{
    // loaded_modif_ and loaded_address_ keep the row as loaded, so apply_module_change can tell a
    // new type or address from the old one.
    current_ = &m;
    loaded_modif_ = m.modif.value();
    loaded_address_ = m.address;
    zelta7* r = root();
    const std::uint32_t kind = module_kind(m.modif);
    if (is_processor_row(m)) {
        // Without a root the processor page keeps what it last showed.
        if (r != nullptr) {
            processor_page_->bind(&r->cpu);
            processor_page_->load(r->cpu);
        }
    } else if (auto* q = dynamic_cast<qxc_module*>(&m)) {
        // Only these four qxc modifications load a detail page; any other qxc module loads
        // nothing, and update_ctrls shows the empty page.
        switch (q->modif.value()) {
        case device_code::comm_module: rvm_->set_module(*q); break;
        case device_code::qx310: ports_->load_qx310(*q); break;
        case device_code::qx320: ports_->load_qx320(*q); break;
        case device_code::qx410: ports_->load_qx410(*q); break;
        default: break;
        }
    } else if (kind == mt::panel) {
        const std::uint32_t type = m.modif.value();
        // The combo is refilled with the versions of this panel type, each datum packed by
        // version_number.
        ui_->version->clear();
        for (const auto& v : panel_versions(type))
            ui_->version->addItem(version_text(type, v.first, v.second), version_number(v.first, v.second));
        if (const panel* p = panel_at(m.address)) {
            select_combo_data(ui_->version, static_cast<int>(version_number(p->ver.verpo, p->ver.modpo)));
            // A 1601 whose stored version is not in the list falls back to the default version of
            // its type.
            if (ui_->version->currentIndex() < 0 && type == device_code::panel_1601) {
                const version big { module_modif(type) };
                select_combo_data(ui_->version, static_cast<int>(version_number(big.verpo, big.modpo)));
            }
            // The serial is clamped to INT_MAX to fit the int spin box.
            ui_->serial->setValue(static_cast<int>(std::min<std::uint32_t>(p->serial, INT_MAX)));
            // The groups table gets the panel's version; a module with no panel at its address
            // gets a default version.
            groups_->set_module(m, p->ver);
        } else {
            groups_->set_module(m, version());
        }
    } else {
        groups_->set_module(m, version());
    }
    update_ctrls();
    // Snapshots version and serial as loaded, so store_module writes them only after the user
    // changes them.
    shown_.remember({ ui_->version, ui_->serial });
}

void modules_editor::store_module(module* m)
{
    // The pane shows one module; another is never written from it.
    if (m == nullptr || m != current_)
        return;
    zelta7* r = root();
    if (is_processor_row(*m)) {
        if (r != nullptr) {
            processor_page_->store(r->cpu);
            // The processor editor itself notifies listeners of the root's processor.
            processor_page_->emitter().notify(r->cpu, 1);
        }
    } else if (auto* q = dynamic_cast<qxc_module*>(m)) {
        switch (q->modif.value()) {
        // The sub-module table's copy replaces the whole qxc module.
        case device_code::comm_module: *q = rvm_->shown(); break;
        case device_code::qx310: ports_->store_qx310(*q); break;
        case device_code::qx320: ports_->store_qx320(*q); break;
        case device_code::qx410: ports_->store_qx410(*q); break;
        default: break;
        }
    } else {
        // A panel is looked up by address only for rows of the panel kind.
        panel* p = module_kind(m->modif) == mt::panel ? panel_at(m->address) : nullptr;
        // A look writes nothing: a panel takes the version and serial only when the user
        // changed them, or its module's type or address.
        if (p != nullptr && (shown_.edited(ui_->version) || retyped_ == m)) {
            version v = p->ver;
            // With no version selected the panel keeps its own numbers.
            if (ui_->version->currentIndex() >= 0) {
                const unsigned chosen = ui_->version->currentData().toUInt();
                v.verpo = static_cast<std::uint8_t>(chosen / 100);
                v.modpo = static_cast<std::uint8_t>(chosen % 100);
            }
            const std::uint32_t type = m->modif.value();
            // The backlight changes only when the row crosses into or out of the 1601 family,
            // compared against the panel's type as it was; moves between other types leave it.
            if (p->type_code() != device_code::panel_1601 && type == device_code::panel_1601) {
                p->config.light_level = big_light_level;
                p->config.light_delay = big_light_delay;
            } else if (p->type_code() == device_code::panel_1601 && type != device_code::panel_1601) {
                p->config.light_level = small_light_level;
                p->config.light_delay = small_light_delay;
            }
            v.modif = m->modif;
            p->set_version(v);
            // A chosen minor 'F' (70) is below 71, so the panel's flash size is reset.
            if (v.modpo < flash_minor)
                p->flash_size = tagged_enum<flash_size_definition>(0);
        }
        if (p != nullptr && shown_.edited(ui_->serial))
            p->serial = static_cast<std::uint32_t>(ui_->serial->value());
        // Only the module part of the row is overwritten by the groups table's copy.
        static_cast<module&>(*m) = groups_->shown();
        // A new snapshot makes the values just stored the baseline for later edits.
        shown_.remember({ ui_->version, ui_->serial });
    }
    // Once written, retyped_ no longer forces the next store to write the version.
    if (retyped_ == m)
        retyped_ = nullptr;
    // Repaints the tree so a changed caption shows at once.
    ui_->modules->viewport()->update();
    emitter().notify(*m, 1);
}

void modules_editor::update_ctrls()
{
    // Before any row is loaded there is nothing to show or enable.
    if (current_ == nullptr)
        return;
    const module_list& list = modules_->modules();
    // The input, output and link add actions all depend on one count; at 31 all three are off,
    // while Add panel depends on the panel count alone.
    const bool io_room = list.count_io_modules() < io_module_limit;
    add_input_->setEnabled(io_room);
    add_output_->setEnabled(io_room);
    add_link_->setEnabled(io_room);
    add_panel_->setEnabled(list.count_of_kind(mt::panel) < panel_limit);
    const module* row = current_module();
    // Delete needs a current row that is not the processor.
    delete_->setEnabled(list.size() > 0 && row != nullptr && !is_processor_row(*row));

    const module& m = *current_;
    const std::uint32_t kind = module_kind(m.modif);
    QWidget* detail = ui_->groups_table;
    if (is_processor_row(m)) {
        detail = processor_page_;
    } else if (dynamic_cast<const qxc_module*>(&m) != nullptr) {
        switch (m.modif.value()) {
        case device_code::comm_module: {
            detail = ui_->rvm_table;
            QTableView* table = ui_->rvm_table;
            // The width inside the frame and beside the row header, less one, is split by
            // rvm_column_widths; update_ctrls recomputes it on every call, also on each resize.
            const int available
                = table->width() - 2 * table->frameWidth() - table->verticalHeader()->width() - 1;
            const std::array<int, 4> widths = rvm_column_widths(available);
            for (int column = 0; column < 4; ++column)
                table->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
            break;
        }
        case device_code::qx310:
        case device_code::qx320:
        case device_code::qx410: detail = ui_->qx; break;
        // A qxc module of another modification gets the empty page.
        default: detail = ui_->empty_page; break;
        }
    }
    ui_->stackedWidget->setCurrentWidget(detail);

    const bool is_panel = kind == mt::panel;
    for (QWidget* w : { static_cast<QWidget*>(ui_->version_label), static_cast<QWidget*>(ui_->version),
             static_cast<QWidget*>(ui_->serial_label), static_cast<QWidget*>(ui_->serial) })
        w->setVisible(is_panel);
    // A 1601 panel shows no detail page at all.
    ui_->stackedWidget->setVisible(m.modif.value() != device_code::panel_1601);

    if (is_processor_row(m))
        ui_->description->setText(text(QT_TRANSLATE_NOOP("modules_editor", "Processor")));
    else
        ui_->description->setText(QStringLiteral("%1 %2").arg(to_qstring(module_type::caption(kind)),
            to_qstring(m.modif.caption())));
}

void modules_editor::resizeEvent(QResizeEvent* event)
{
    // Recomputes the sub-module columns for the new width.
    update_ctrls();
    QWidget::resizeEvent(event);
}

void modules_editor::tree_item_changed(const QModelIndex& curr, const QModelIndex& prev)
{
    // Set while the selection is moved back below, so the currentChanged that fires again neither
    // stores nor loads.
    if (reverting_)
        return;
    if (module* left = module_at(prev)) {
        try {
            store_module(left);
        } catch (const exception& e) {
            // The pane still shows the module left, whose input it could not take: the row
            // stays current, and nothing of the pane reaches the module.
            show_error(this, to_qstring(tr_utf8("main_window", "An error occurred")), QString::fromUtf8(e.what()));
            reverting_ = true;
            ui_->modules->selectionModel()->setCurrentIndex(prev, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            reverting_ = false;
            return;
        }
    }
    // The new row is loaded only after the row left was written, so the pane never mixes two
    // modules.
    if (module* shown = module_at(curr))
        load_module(*shown);
    update_ctrls();
}

void modules_editor::on_reserve_clicked()
{
    update_ctrls();
}

// ---- adding and removing ----------------------------------------------------------------

void modules_editor::add_module(std::uint32_t modification)
{
    // The pane is written before adding, since loading the new row replaces what it shows.
    if (module* m = current_module())
        store_module(m);
    // The model places the new module relative to the current row; an invalid index means nothing
    // was added and the current row stays.
    const QModelIndex added = modules_->add_module(modification, ui_->modules->selectionModel()->currentIndex());
    if (added.isValid()) {
        ui_->modules->setCurrentIndex(added);
        if (module* m = module_at(added)) {
            load_module(*m);
            // on_del_changed copies the list with the new module into the bound list.
            on_del_changed();
        }
    }
    update_ctrls();
}

void modules_editor::add_input_module()
{
    add_module(added_input);
}

void modules_editor::add_output_module()
{
    add_module(added_output);
}

void modules_editor::add_link_module()
{
    add_module(added_link);
}

void modules_editor::add_panel()
{
    add_module(added_panel);
}

void modules_editor::delete_module()
{
    const QModelIndex row = ui_->modules->selectionModel()->currentIndex();
    module* m = module_at(row);
    // The processor row has no Delete; it is never removed.
    if (m == nullptr || is_processor_row(*m)) {
        update_ctrls();
        return;
    }
    // A module can name one group in several slots; the set lists each group once.
    const std::vector<std::string> bound = module_group_names(*m);
    const std::set<std::string> names(bound.begin(), bound.end());
    std::string message;
    if (const zelta7* r = root())
        for (const std::string& name : names) {
            const channel_group* group = r->chans.find_group(name);
            // Groups that are unknown or have no enabled channel add nothing to the warning.
            if (group == nullptr || !group->has_enabled_channels())
                continue;
            std::string enabled;
            for (std::size_t i = 0; i < group->child_count(); ++i) {
                const auto& ch = static_cast<const channel&>(group->child(i));
                if (!ch.enabled)
                    continue;
                if (!enabled.empty())
                    enabled += ", ";
                enabled += ch.display_name();
            }
            // Each group adds one line naming its enabled channels, separated by commas.
            message += tr_format("module_list", "Assigned to this module group %s has configured channels: %s",
                group->id_text(), enabled) + "\n";
        }
    bool remove = false;
    // With such groups, answer 0, the Delete button, removes; otherwise the plain remove
    // confirmation decides.
    if (!message.empty())
        remove = ask(this, QMessageBox::Warning, text(QT_TRANSLATE_NOOP("modules_editor", "Remove module")),
                     to_qstring(message),
                     { text(QT_TRANSLATE_NOOP("modules_editor", "Delete")), text(QT_TRANSLATE_NOOP("modules_editor", "Cancel")) },
                     0, -1)
            == 0;
    else
        remove = confirm_remove(this, m->modif.caption());
    if (remove) {
        if (m->address >= first_panel_address && m->address < first_panel_address + panel_limit) {
            const version small { module_modif(device_code::panel_1553) };
            select_combo_data(ui_->version, static_cast<int>(version_number(small.verpo, small.modpo)));
        }
        // The model drops the row from the page's copy.
        modules_->removeRow(row.row(), row.parent());
    }
    // The bound list is refreshed whether or not the row was removed.
    on_del_changed();
    update_ctrls();
}

// ---- device reads -----------------------------------------------------------------------

void modules_editor::take_device_list(const module_list& list)
{
    // The read list replaces the copy and is stored into the bound list at once.
    show_list(list);
    if (auto* bound_list = dynamic_cast<module_list*>(bound()))
        store(*bound_list);
    update_ctrls();
}

module_unit* modules_editor::choose_device(int operation)
{
    zelta7* r = root();
    if (r == nullptr)
        return nullptr;
    // The dialog gets the operation and the root with its processor; a cancelled dialog gives
    // nullptr.
    read_write_dlg dialog(this, operation, r, &r->cpu);
    if (run_dialog(dialog) != QDialog::Accepted)
        return nullptr;
    return dialog.selected_module();
}

std::unique_ptr<protocol> modules_editor::reach_device(module_unit& device)
{
    // A protocol is built from the device's comm settings, and the device's version is refreshed
    // through it before anything else is read.
    std::unique_ptr<protocol> link = make_device_protocol(root(), device.comm);
    device.update_version(*link);
    return link;
}

void modules_editor::read_modification()
{
    module_unit* device = choose_device(read_modification_operation);
    if (device == nullptr)
        return;
    const busy_cursor wait;
    const std::unique_ptr<protocol> link = reach_device(*device);
    module_list read;
    // An exception while reading leaves the page's list as it was, since the result goes to a
    // local list first.
    read.read(*link);
    take_device_list(read);
}

void modules_editor::clone_info()
{
    module_unit* device = choose_device(create_modification_operation);
    if (device == nullptr)
        return;
    const busy_cursor wait;
    const std::unique_ptr<protocol> link = reach_device(*device);
    module_list info;
    info.read_info(*link, false);
    // On a processor device the first entry takes the device's modification as both its configured
    // and its reported one.
    if (module_kind(device->ver.modif) == mt::processor && info.size() > 0) {
        info.at(0).modif = device->ver.modif;
        info.at(0).status_modif = device->ver.modif;
    }
    const module_list& configured = modules_->modules();
    for (std::size_t i = 0; i < info.size(); ++i) {
        module& entry = info.at(i);
        const module* same = configured.find_by_address(entry.address);
        // A configured module at the same address whose modification matches the reported one
        // keeps its configuration; only the reported modification and the status come from the
        // device.
        if (same != nullptr && same->modif == entry.status_modif) {
            const module_modif reported = entry.status_modif;
            const std::uint32_t status = entry.status;
            static_cast<module&>(entry) = *same;
            entry.status_modif = reported;
            entry.status = status;
        }
        // Each entry then takes the reported modification as its own.
        entry.modif = entry.status_modif;
        // A panel at the entry's address gets the default version of the reported type; 1601 and
        // 1585 also get the large backlight level, with their delay left as it was.
        if (panel* p = panel_at(entry.address)) {
            p->set_version(version(entry.modif));
            const std::uint32_t type = entry.modif.value();
            if (type == device_code::panel_1601 || type == device_code::panel_1585)
                p->config.light_level = big_light_level;
        }
    }
    take_device_list(info);
}

// ---- changes of a row -------------------------------------------------------------------

QMessageBox::StandardButton modules_editor::confirm_modif_change(std::uint32_t address)
{
    const QString question = address >= first_panel_address
        ? text(QT_TRANSLATE_NOOP("modules_editor", "Change module modification on Panel%1?")).arg(address - 40)
        : text(QT_TRANSLATE_NOOP("modules_editor", "Change module modification on address %1?")).arg(address);
    const int answer = ask(nullptr, QMessageBox::Warning, text(QT_TRANSLATE_NOOP("modules_editor", "Changing modif")),
        question, { text(QT_TRANSLATE_NOOP("modules_editor", "Yes")), text(QT_TRANSLATE_NOOP("modules_editor", "No")) });
    // Answer 0, the first button, is Yes; anything else counts as No.
    return answer == 0 ? QMessageBox::Yes : QMessageBox::No;
}

void modules_editor::apply_module_change()
{
    module* m = current_module();
    zelta7* r = root();
    if (m == nullptr || r == nullptr)
        return;
    // The old type is the one loaded into the pane, since the delegate has already written the new
    // modification into the row.
    const std::uint32_t old_type = loaded_modif_;
    const std::uint32_t type = m->modif.value();
    // Rows at panel addresses change the root's panel, and only on a new type or a new address.
    if (m->address >= first_panel_address) {
        panel* p = panel_at(m->address);
        if (p != nullptr && type != old_type) {
            const version saved = p->ver;
            const std::uint32_t light_level = p->config.light_level;
            const std::uint32_t light_delay = p->config.light_delay;
            // A refused change leaves the panel as it was, backlight included.
            const auto refuse = [&] {
                reload();
                p->set_version(saved);
                p->config.light_level = light_level;
                p->config.light_delay = light_delay;
            };
            // A small panel becoming a 1601 loses its digital input group and gets the 1601
            // default version.
            if (is_small_panel(old_type) && type == device_code::panel_1601) {
                m->set_group(ct::di, std::string());
                p->set_version(version(module_modif(device_code::panel_1601)));
            } else if (old_type == device_code::panel_1601 && is_small_panel(type)) {
                p->set_version(version(module_modif(device_code::panel_1553)));
                version retyped = p->ver;
                retyped.modif = m->modif;
                // Trend memory is measured on a trial panel with the new version; a result more
                // than clipboard_trend_tolerance over 100 refuses the change.
                const double memory = trend_memory_after(*p, [&retyped](panel& trial) { trial.set_version(retyped); });
                if (100.0 - memory < -clipboard_trend_tolerance) {
                    show_trends_memory_exceeded();
                    refuse();
                    return;
                }
            }
            // The light level follows the new family; the delay is left as it was.
            if (type == device_code::panel_1601)
                p->config.light_level = big_light_level;
            else if (is_small_panel(type))
                p->config.light_level = small_light_level;
            // A conversion that fails changes no scheme; the panel goes back to its type too.
            bool adapted = false;
            try {
                // Screens are converted from the old type to the new; an exception restores the
                // panel and propagates, and a false result restores it without a message here.
                adapted = adapt_panel_screens(this, *p, old_type, type, -1);
            } catch (...) {
                refuse();
                throw;
            }
            if (!adapted) {
                refuse();
                return;
            }
            // retyped_ makes the next store_module write the panel's version even without an edit
            // of the combo.
            retyped_ = m;
        } else if (p != nullptr && m->address != loaded_address_) {
            version moved { m->modif };
            if (ui_->version->currentIndex() >= 0) {
                const unsigned chosen = ui_->version->currentData().toUInt();
                moved.verpo = static_cast<std::uint8_t>(chosen / 100);
                moved.modpo = static_cast<std::uint8_t>(chosen % 100);
            }
            p->set_version(moved);
            retyped_ = m;
        }
    } else if (module_kind(m->modif) == mt::processor) {
        // Only an 801 becoming a 785 is checked against the 785's limits; more than 4 nodes or
        // 4000 blocks refuse it.
        if (type == device_code::processor_785 && r->cpu.type_code() == device_code::processor_801) {
            const bool nodes = r->nodes.size() > nodes_of_785;
            const bool blocks = r->prog.total_blocks() > blocks_of_785;
            if (nodes || blocks) {
                QString refusal = text(QT_TRANSLATE_NOOP("modules_editor", "Can't change module modification on processor"));
                if (nodes)
                    refusal += text(QT_TRANSLATE_NOOP("modules_editor", "\n - exceeded nodes"));
                if (blocks)
                    refusal += text(QT_TRANSLATE_NOOP("modules_editor", "\n - exceed blocks"));
                ask(this, QMessageBox::Critical, text(QT_TRANSLATE_NOOP("modules_editor", "Changing modif")), refusal,
                    { QStringLiteral("OK") }, 0, 0);
                // reload undoes the row's new modification in the page's copy.
                reload();
                return;
            }
        }
        const int answer = ask(this, QMessageBox::Warning, text(QT_TRANSLATE_NOOP("modules_editor", "Changing modif")),
            text(QT_TRANSLATE_NOOP("modules_editor", "Change module modification on processor?")),
            { text(QT_TRANSLATE_NOOP("modules_editor", "Yes")), text(QT_TRANSLATE_NOOP("modules_editor", "No")) });
        if (answer != 0) {
            reload();
            return;
        }
        // The root's processor takes the new modification only after Yes.
        r->cpu.ver.modif = m->modif;
        // The letter must be one the new type offers; the page shows the type's default then.
        const std::vector<char> letters = processor_versions(type);
        // A letter the new type lacks is replaced by the default letter of version(m->modif).
        if (std::find(letters.begin(), letters.end(), static_cast<char>(r->cpu.ver.modpo)) == letters.end())
            r->cpu.ver.modpo = version(m->modif).modpo;
    }
    // The pane is reloaded for the changed row, then analog input channels are fitted, then the
    // list is stored.
    load_module(*m);
    adapt_ai_group(*m);
    if (auto* list = dynamic_cast<module_list*>(bound()))
        store(*list);
}

void modules_editor::adapt_ai_group(const module& m)
{
    zelta7* r = root();
    if (r == nullptr)
        return;
    // The module's analog input group, when it names one of that class.
    auto* group = dynamic_cast<analog_input_group*>(r->chans.find_group(m.group(ct::ai)));
    if (group == nullptr)
        return;
    const std::vector<std::uint32_t> kinds = analog_input_kinds(m.modif.value());
    // An empty list of kinds for this modification leaves the channels as they are.
    if (kinds.empty())
        return;
    for (std::size_t i = 0; i < group->child_count(); ++i) {
        auto* ai = dynamic_cast<analog_input*>(&group->child(i));
        if (ai == nullptr)
            continue;
        // A channel of a kind the modification lacks takes the first allowed kind; with kinds {A,
        // B}, a channel of kind C becomes A.
        if (std::find(kinds.begin(), kinds.end(), ai->type.value()) == kinds.end())
            ai->type = analog_input_kind(kinds.front());
        // Calibrations are checked against the channel's type after that change.
        const std::vector<std::uint32_t> allowed = tr_calibrations_for(ai->type.value());
        const auto fix = [&allowed](tr_calibr& calibration, std::uint32_t fallback) {
            if (std::find(allowed.begin(), allowed.end(), calibration.value()) == allowed.end())
                calibration = tr_calibr(fallback);
        };
        const std::uint32_t first_tr = tr_calibr_definition::values().front().value;
        // Thermocouple channels fall back to Pt1000 for tpr2_calibr, tr3 and tr4 to the first
        // calibration value; other types keep theirs.
        switch (ai->type.value()) {
        case analog_input_definition::termopr: fix(ai->tpr2_calibr, tr_calibr_definition::Pt1000); break;
        case analog_input_definition::tr3: fix(ai->tr3_calibr, first_tr); break;
        case analog_input_definition::tr4: fix(ai->tr4_calibr, first_tr); break;
        default: break;
        }
    }
}

void modules_editor::group_committed()
{
    // The groups table shows the current module only when it is a plain module; the others
    // keep their groups in the sub-module table and the port tables.
    const module* m = current_module();
    if (m != nullptr && !is_processor_row(*m) && dynamic_cast<const qxc_module*>(m) == nullptr)
        adapt_ai_group(groups_->shown());
    store_module(current_module());
    // The tree's model is installed again and focus returns to the tree.
    set_view_model(ui_->modules, modules_);
    ui_->modules->setFocus();
}

void modules_editor::on_version_changed(int)
{
    module* m = current_module();
    panel* p = m != nullptr ? panel_at(m->address) : nullptr;
    if (p == nullptr || ui_->version->currentIndex() < 0)
        return;
    const unsigned chosen = ui_->version->currentData().toUInt();
    // Leaving a version at or above minor 80 for one below it needs check_old_panel_version; a
    // panel at minor 80 choosing 175 gives 75. When refused, the combo goes back to the panel's
    // version.
    if (p->ver.modpo >= big_minor && chosen % 100 < big_minor && !check_old_panel_version(*p)) {
        select_combo_data(ui_->version, static_cast<int>(version_number(p->ver.verpo, p->ver.modpo)));
        return;
    }
    // An accepted version is stored into the bound list at once.
    if (auto* list = dynamic_cast<module_list*>(bound()))
        store(*list);
    update_ctrls();
}

// ---- view state -------------------------------------------------------------------------

QWidget* modules_editor::field_widget(int field)
{
    // Fields count rows from 1; field 3 makes row 2 of the tree current.
    if (field < 1)
        return nullptr;
    const QModelIndex row = modules_->index(field - 1, 0);
    if (row.isValid())
        ui_->modules->setCurrentIndex(row);
    return ui_->modules;
}

void modules_editor::save_state(QSettings& s)
{
    s.beginGroup(QStringLiteral("ModulesEditor"));
    s.setValue(QStringLiteral("splitter"), ui_->splitter->saveState());
    s.endGroup();
}

void modules_editor::restore_state(QSettings& s)
{
    s.beginGroup(QStringLiteral("ModulesEditor"));
    // Without a saved state the splitter keeps its stretch factors.
    if (s.contains(QStringLiteral("splitter")))
        ui_->splitter->restoreState(s.value(QStringLiteral("splitter")).toByteArray());
    s.endGroup();
}

namespace {

QString width_key(int column)
{
    return QStringLiteral("col%1_w").arg(column);
}

} // namespace

void modules_editor::read_column_widths()
{
    // Widths use a QSettings opened for organization zcfg7, not the one passed to save_state.
    QSettings settings(QStringLiteral("zcfg7"), QString());
    settings.beginGroup(QStringLiteral("modules_editor"));
    // Widths are applied only when column 0 was saved, then column by column wherever a value
    // exists.
    if (settings.contains(width_key(0)))
        for (int column = 0; column < column_count; ++column)
            if (settings.contains(width_key(column)))
                ui_->modules->setColumnWidth(column, settings.value(width_key(column)).toInt());
    settings.endGroup();
}

void modules_editor::write_column_widths()
{
    QSettings settings(QStringLiteral("zcfg7"), QString());
    settings.beginGroup(QStringLiteral("modules_editor"));
    // All five columns are written each time.
    for (int column = 0; column < column_count; ++column)
        settings.setValue(width_key(column), ui_->modules->columnWidth(column));
    settings.endGroup();
}
