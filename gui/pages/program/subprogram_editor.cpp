/*
 * Builds and drives the page that edits one subprogram. The constructor swaps the form's
 * placeholder editor and block list for the live code editor and drag palette. It then wires the
 * schema and diagram scenes, the properties sheet, the toolbars, the tab bar filter and the group
 * member delegate to the page's slots. The view slots look up the bound subprogram through bound()
 * on each call, write checkbox and caption edits into it, and end in update_controls.
 * on_element_changed keeps the "Current block" list, the properties sheet and the palette
 * selection on the element the scene reports. Free helpers fill and search those block lists, test
 * caption hashes across the program and strip blanks from text.
 */
#include "gui/pages/program/subprogram_editor.h"

#include "ui_subprogram_editor.h"

#include "common/translation.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/object_props.h"
#include "gui/framework/panel_line.h"
#include "gui/models/block_info_model.h"
#include "gui/pages/program/key_press_eater.h"
#include "gui/pages/program/prog_blocks_props_editor.h"
#include "gui/pages/program/program_block.h"
#include "gui/pages/program/program_highlighter.h"
#include "gui/pages/program/sub_code_editor.h"
#include "gui/pages/program/subprogram_group_editor.h"
#include "gui/pages/program/subprogram_toolbars.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/schemes/msch_enums.h"
#include "zelta7/zelta7.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTextBrowser>
#include <QToolButton>

#include <boost/algorithm/string/trim.hpp>

subprogram_editor::subprogram_editor(QWidget* parent, bool dialog)
    : QWidget(parent),
      dialog_mode(dialog),
      schema(this),
      diagram(this),
      ui_(std::make_unique<Ui::subprogram_editor>())
{
    make_emitter(parent);
    ui_->setupUi(this);
    sub_toolbar_ = new subprogram_toolbar(this);

    ui_->groups->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui_->groups->setEditTriggers(QAbstractItemView::AllEditTriggers);

    // The form's plain editor only marks the place of the code editor.
    ui_->texts->hide();
    // The code editor takes over the object name "texts"; the form's editor is renamed at the next
    // rename so that the two names do not clash in a lookup by name.
    texts_ = new sub_code_editor(ui_->programmed_blocks, this, dialog_mode);
    texts_->setObjectName(QStringLiteral("texts"));
    ui_->verticalLayout_2->addWidget(texts_);
    ui_->texts->setObjectName(QStringLiteral("texts_form"));
    connect(texts_, &sub_code_editor::go_to, this, &subprogram_editor::on_go_to);

    texts_->document()->setDefaultFont(QFont(QStringLiteral("Courier"), 12));
    // The highlighter works on the same document that just got the Courier font, so it colours the
    // live editor's text and not the hidden form editor's.
    highlighter_ = new program_highlighter(texts_->document());

    ui_->caption->setMaxLength(31);
    keep_panel_line(*ui_->caption);
    connect(ui_->caption, &QLineEdit::editingFinished, this, &subprogram_editor::on_editingFinished);

    // The group list is filled from block_group_definition; activated fires only on a user's
    // choice, so filling the list or setting it in code does not run blocks_group_changed.
    fill_combo<block_group_definition>(ui_->blocks_group);
    connect(ui_->blocks_group, QOverload<int>::of(&QComboBox::activated), this,
            &subprogram_editor::blocks_group_changed);

    ui_->graphicsView_schema->setScene(&schema);
    ui_->graphicsView_schema->show();
    // With no drag mode, mouse presses go to the scene's items rather than to rubber-band or hand
    // scrolling; mouse tracking gives the scene hover moves without a pressed button.
    ui_->graphicsView_schema->setDragMode(QGraphicsView::NoDrag);
    ui_->graphicsView_schema->setMouseTracking(true);
    ui_->graphicsView_schema->setAcceptDrops(true);
    ui_->graphicsView_schema->setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    connect(&schema, &program_scene::element_changed, this, &subprogram_editor::on_element_changed);
    connect(&schema, &program_scene::scale_changed, this, &subprogram_editor::on_scale_changed);
    // Break points, watches and go-to requests come only from the schema scene; the diagram below
    // is wired for element and scale changes alone.
    connect(&schema, &program_scene::breakpoint_set, this, &subprogram_editor::emit_point_added);
    connect(&schema, &program_scene::watch_added, this, &subprogram_editor::watch_added);
    connect(&schema, &program_scene::go_to, this, &subprogram_editor::on_go_to);

    // The palette replaces the form's block list the same way as the code editor: the form list is
    // hidden, renamed, queued for deletion, and its name and layout place go to the palette.
    palette_ = new dragListView(this, &schema);
    ui_->blocks_list->hide();
    ui_->blocks_list->setObjectName(QStringLiteral("blocks_list_form"));
    ui_->blocks_list->deleteLater();
    palette_->setObjectName(QStringLiteral("blocks_list"));
    palette_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    ui_->verticalLayout_4->addWidget(palette_);
    ui_->label_3->setBuddy(palette_);
    setTabOrder(ui_->blocks_group, palette_);
    // The proxy starts on group 0, sorted ascending on column 0; dynamic sorting keeps that order
    // as the source model changes.
    auto* proxy = new block_info_proxy_model(palette_, false);
    proxy->set_group(0);
    proxy->sort(0, Qt::AscendingOrder);
    proxy->setDynamicSortFilter(true);
    palette_->setModel(proxy);
    palette_->setDragEnabled(true);
    palette_->setDragDropMode(QAbstractItemView::DragOnly);
    connect(palette_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &subprogram_editor::block_selection_changed);
    connect(palette_, &QAbstractItemView::doubleClicked, this, &subprogram_editor::insert_block);
    connect(ui_->block_description, &QTextBrowser::anchorClicked, this, &subprogram_editor::on_anchor_clicked);
    // A link in the description asks for help; the browser itself follows none.
    ui_->block_description->setOpenLinks(false);

    ui_->graphicsView_diagram->setScene(&diagram);
    ui_->graphicsView_diagram->show();
    // Unlike the schema view, the diagram view scrolls by dragging with the hand.
    ui_->graphicsView_diagram->setDragMode(QGraphicsView::ScrollHandDrag);
    ui_->graphicsView_diagram->setMouseTracking(true);
    ui_->graphicsView_diagram->setAcceptDrops(true);
    connect(&diagram, &program_scene::element_changed, this, &subprogram_editor::on_element_changed);
    connect(&diagram, &program_scene::scale_changed, this, &subprogram_editor::on_scale_changed);

    props_sheet_ = new object_props(this);
    props_sheet_->setObjectName(QStringLiteral("props_sheet"));
    props_sheet_->reset_manager();
    props_editor_ = new prog_blocks_props_editor(props_sheet_, false);
    connect(props_editor_, &prog_blocks_props_editor::scale_changed, this, &subprogram_editor::on_scale_changed);
    ui_->splitter->addWidget(props_sheet_);
    props_sheet_->setMinimumHeight(50);
    // No splitter pane may be collapsed, so dragging cannot shrink the properties sheet below its
    // 50-pixel minimum or hide it.
    for (int i = 0; i < ui_->splitter->count(); ++i)
        ui_->splitter->setCollapsible(i, false);

    connect(ui_->tabWidget, &QTabWidget::currentChanged, this, &subprogram_editor::on_tab_update);
    // The tab change runs on_tab_update, while a click on the tab bar runs on_tab_save, the store
    // that can_change_tab relies on.
    connect(ui_->tabWidget->tabBar(), &QTabBar::tabBarClicked, this, &subprogram_editor::on_tab_save);
    connect(ui_->called, &QCheckBox::clicked, this, &subprogram_editor::on_call_clicked);
    connect(ui_->is_show_debug_values, &QCheckBox::clicked, this, &subprogram_editor::on_show_debug_values_clicked);

    // The diagram toolbar is parented to the diagram tab and kept by nobody else; of the two zoom
    // toolbars only the schema's is kept, in zoom_.
    new diagram_toolbar(ui_->diagram_tab);
    zoom_ = new zoom_toolbar(ui_->schema_tab);
    zoom_->setObjectName(QStringLiteral("schema_zoom"));
    // Both calls share one alignment menu, because fill_view_toolbar builds it only on its first
    // call.
    fill_view_toolbar(zoom_, true);
    auto* diagram_zoom = new zoom_toolbar(ui_->diagram_tab);
    fill_view_toolbar(diagram_zoom, false);

    // The key filter sits on the code editor and is handed the status widget; its block help
    // requests open the help page.
    auto* keys = new KeyPressEater(this, ui_->status);
    texts_->installEventFilter(keys);
    connect(keys, &KeyPressEater::show_block_help, this, &subprogram_editor::show_block_help);

    ui_->tabWidget->tabBar()->installEventFilter(new tab_filter(this));

    {
        // The blocker keeps currentChanged, and with it on_tab_update, from running while the tab
        // is removed; removeTab leaves the page widget undeleted.
        const QSignalBlocker quiet(ui_->tabWidget);
        ui_->tabWidget->removeTab(1);
    }

    ui_->groups->setAcceptDrops(true);
    auto* members = new subprogram_group_delegate(this, this);
    ui_->groups->setItemDelegateForColumn(0, members);
    ui_->groups->setEditTriggers(QAbstractItemView::AllEditTriggers);
    connect(members, &delegate::model_changed, this, &subprogram_editor::model_changed);
    connect(members, &subprogram_group_delegate::editor_created, this, &subprogram_editor::on_del_editor_created);

    // The string-based connect is made to the nearest ancestor that is a QMainWindow; with no such
    // ancestor, activated is left unconnected.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (qobject_cast<QMainWindow*>(up)) {
            connect(this, SIGNAL(activated(QModelIndex)), up, SLOT(on_activate(QModelIndex)));
            break;
        }
    }

    connect(ui_->groups, &QAbstractItemView::clicked, this, &subprogram_editor::on_sub_clicked);
    connect(ui_->caption, &QLineEdit::textEdited, this, &subprogram_editor::on_id_changed);
    connect(&schema, &program_scene::breakpoint_added, this, &subprogram_editor::breakpoint_added);
    connect(ui_->export_2, &QPushButton::clicked, this, &subprogram_editor::on_export_clicked);
    connect(ui_->import_2, &QPushButton::clicked, this, &subprogram_editor::on_import_clicked);
}

subprogram_editor::~subprogram_editor()
{
    // Signals from the page itself stop, so the teardown announces nothing to its owners.
    blockSignals(true);
    // The widgets that reach the page or its scenes go while both are whole.
    delete texts_;
    delete props_sheet_;
    delete palette_;
}

::subprogram* subprogram_editor::subprogram() const
{
    // Any bound unit that is not a subprogram yields null, which every slot below checks.
    return dynamic_cast<::subprogram*>(bound());
}

QString subprogram_editor::caption_text() const
{
    return ui_->caption->text();
}

bool subprogram_editor::schema_tab_current() const
{
    return ui_->tabWidget->currentWidget() == ui_->schema_tab;
}

void subprogram_editor::set_link_source(debug_link_source* source)
{
    // One debug link is shared by both scenes and the code editor, so all three read from the same
    // session.
    schema.set_link_source(source);
    diagram.set_link_source(source);
    texts_->set_link_source(source);
}

void subprogram_editor::clear_histories()
{
    schema.undo_history().clear();
    diagram.undo_history().clear();
}

void subprogram_editor::fill_view_toolbar(QToolBar* toolbar, bool schema_view)
{
    // The menu is built once; each action carries its enum value as data, and all of one kind
    // reach the same slot.
    if (!align_menu_) {
        align_menu_ = new QMenu(this);
        QMenu* relative = align_menu_->addMenu(tr("Relative to elements"));
        for (const tagged_enum_row& row : tagged_enum_traits<msch_rel_align_definition>::definitions()) {
            // The icon comes from the row's key: a key K gives ":/images/msch_align_K.png", and K
            // gives "msch_align_K_canvas.png" in the absolute menu.
            QAction* a = relative->addAction(QIcon(QStringLiteral(":/images/msch_align_%1.png").arg(QString::fromStdString(row.key))),
                                             QString::fromStdString(row.caption));
            a->setData(static_cast<int>(row.value));
            connect(a, &QAction::triggered, this, &subprogram_editor::on_rel_align);
        }
        QMenu* absolute = align_menu_->addMenu(tr("Absolute to canvas"));
        for (const tagged_enum_row& row : tagged_enum_traits<msch_abs_align_definition>::definitions()) {
            QAction* a = absolute->addAction(
                QIcon(QStringLiteral(":/images/msch_align_%1_canvas.png").arg(QString::fromStdString(row.key))),
                QString::fromStdString(row.caption));
            a->setData(static_cast<int>(row.value));
            connect(a, &QAction::triggered, this, &subprogram_editor::on_abs_align);
        }
    }

    // The schema branch stores its actions in the public members; properties, pin and remove
    // commands go straight to the schema scene's slots, not through the page.
    if (schema_view) {
        reroute_action = new QAction(QIcon(QStringLiteral(":/images/route_trace.png")), tr("ReRoute"), this);
        connect(reroute_action, &QAction::triggered, this, &subprogram_editor::on_route);
        toolbar->addAction(reroute_action);
        reroute_current_action = new QAction(QIcon(QStringLiteral(":/images/route_curr.png")), tr("ReRoute current"), this);
        connect(reroute_current_action, &QAction::triggered, this, &subprogram_editor::on_route_current);
        toolbar->addAction(reroute_current_action);

        auto* holder = new QWidget(toolbar);
        auto* row = new QHBoxLayout(holder);
        row->addWidget(new QLabel(tr("Current block"), holder));
        schema_blocks_combo_ = new QComboBox(holder);
        schema_blocks_combo_->setObjectName(QStringLiteral("schema_blocks_combo"));
        // The schema's block list can be typed into; the diagram's below cannot. Both report a
        // choice to on_list_index_changed.
        schema_blocks_combo_->setEditable(true);
        schema_blocks_combo_->setMinimumWidth(150);
        row->addWidget(schema_blocks_combo_);
        connect(schema_blocks_combo_, QOverload<int>::of(&QComboBox::activated), this,
                &subprogram_editor::on_list_index_changed);
        toolbar->addWidget(holder);

        properties_action = new QAction(QIcon(QStringLiteral(":/images/el_props.png")), tr("Properties"), this);
        connect(properties_action, &QAction::triggered, &schema, &program_scene::on_sett_trigged);
        toolbar->addAction(properties_action);
        add_pin_action = new QAction(QIcon(QStringLiteral(":/images/add_pin.png")), tr("Add pin"), this);
        remove_pin_action = new QAction(QIcon(QStringLiteral(":/images/rem_in.png")), tr("Remove pin"), this);
        remove_block_action = new QAction(QIcon(QStringLiteral(":/images/rem_el.png")), tr("Remove block"), this);
        connect(add_pin_action, &QAction::triggered, &schema, &program_scene::on_add_pin_trigged);
        connect(remove_pin_action, &QAction::triggered, &schema, &program_scene::on_remove_pin_trigged);
        connect(remove_block_action, &QAction::triggered, &schema, &program_scene::on_remove_block_trigged);
        toolbar->addAction(add_pin_action);
        toolbar->addAction(remove_pin_action);
        toolbar->addAction(remove_block_action);
        mouse_lock_action = new QAction(QIcon(QStringLiteral(":/images/lock_open.png")), tr("Mouse locking"), this);
        connect(mouse_lock_action, &QAction::triggered, this, &subprogram_editor::on_lock_changed);
        toolbar->addAction(mouse_lock_action);

        // The alignment commands reach the schema through a flat button with the menu.
        auto* align = new QToolButton(toolbar);
        align->setObjectName(QStringLiteral("align_button"));
        align->setAutoRaise(true);
        align->setIcon(QIcon(QStringLiteral(":/images/msch_align_left.png")));
        align->setToolTip(tr("Alignment"));
        align->setMenu(align_menu_);
        align->setPopupMode(QToolButton::InstantPopup);
        toolbar->addWidget(align);
    } else {
        // The diagram toolbar gets only its block list and a "State" checkbox, kept in
        // state_check.
        toolbar->addWidget(new QLabel(tr("Current block"), toolbar));
        diagram_blocks_combo_ = new QComboBox(toolbar);
        diagram_blocks_combo_->setMinimumWidth(150);
        connect(diagram_blocks_combo_, QOverload<int>::of(&QComboBox::activated), this,
                &subprogram_editor::on_list_index_changed);
        toolbar->addWidget(diagram_blocks_combo_);
        toolbar->addWidget(new QLabel(tr("State"), toolbar));
        state_check = new QCheckBox(toolbar);
        toolbar->addWidget(state_check);
    }
}

// ---- view slots ---------------------------------------------------------------------------

void subprogram_editor::on_editingFinished()
{
    // In the block dialog the caption is the dialog's to keep until OK.
    if (::subprogram* s = subprogram(); s && !dialog_mode && !s->is_generated())
        s->set_caption(live_caption(ui_->caption->text()));
}

// dyn may stay set only while called is: clearing "called" clears dyn in the subprogram and
// unchecks its box. For example, called=true and dyn=true, then unchecked, gives false and false;
// checking again leaves dyn false.
void subprogram_editor::on_call_clicked(bool)
{
    ::subprogram* s = subprogram();
    if (!s)
        return;
    const bool on = ui_->called->isChecked();
    s->called = on;
    s->dyn = s->dyn && on;
    if (!on)
        ui_->dyn->setChecked(false);
    update_controls(nullptr);
}

void subprogram_editor::on_show_debug_values_clicked(bool)
{
    // The flag is stored in the schema settings, not the view settings; the controls are refreshed
    // even when no subprogram is bound.
    if (::subprogram* s = subprogram())
        s->scheme_settings.show_dbg_values = ui_->is_show_debug_values->isChecked();
    update_controls(nullptr);
}

void subprogram_editor::on_sub_clicked(QModelIndex)
{
    update_controls(nullptr);
}

void subprogram_editor::on_del_editor_created()
{
    update_controls(nullptr);
}

void subprogram_editor::on_element_changed(const QGraphicsItem* item)
{
    // A scene item that is not a program block gives null, which leaves the block lists on "None"
    // and loads the sheet with no element.
    auto* block = dynamic_cast<program_block*>(const_cast<QGraphicsItem*>(item));
    if (schema_tab_current()) {
        fill_block_combo(schema_blocks_combo_, schema.blocks());
        select_block_in_combo(schema_blocks_combo_, schema, block);
        props_editor_->load_scene(&schema, block, true);
        if (block) {
            // The palette follows the chosen block: the filter is reset to group 0 and re-run,
            // then the row whose UserRole value equals the block's type is made current. The loop
            // does not stop at a match, so the last matching row wins.
            auto* proxy = static_cast<block_info_proxy_model*>(palette_->model());
            proxy->set_group(0);
            proxy->invalidate();
            for (int row = 0; row < proxy->rowCount(); ++row) {
                const QModelIndex index = proxy->index(row, 0);
                if (static_cast<std::uint32_t>(index.data(Qt::UserRole).toInt()) == block->type.value())
                    palette_->setCurrentIndex(index);
            }
        }
        update_controls(item);
    } else if (ui_->tabWidget->currentWidget() == ui_->diagram_tab) {
        fill_block_combo(diagram_blocks_combo_, diagram.blocks());
        select_block_in_combo(diagram_blocks_combo_, diagram, block);
        props_editor_->load_scene(&diagram, block, false);
    }
}

void subprogram_editor::apply_scale(bool schema_view)
{
    const ::subprogram* s = subprogram();
    // With no subprogram the default settings apply; the schema view reads scheme_settings and the
    // diagram view reads view_settings.
    const schema_settings settings = s ? (schema_view ? s->scheme_settings : s->view_settings) : schema_settings();
    // grid_scale is a percentage: 150 gives a factor of 1.5. resetTransform comes first, so the
    // factor replaces the last one instead of compounding with it.
    const float f = static_cast<float>(settings.grid_scale) / 100.0f;
    QGraphicsView* view = schema_view ? ui_->graphicsView_schema : ui_->graphicsView_diagram;
    view->resetTransform();
    view->scale(f, f);
    props_editor_->load_scene(schema_view ? static_cast<program_scene*>(&schema) : &diagram, nullptr, schema_view);
    // Only the schema's zoom toolbar is updated, because the diagram's toolbar is not kept.
    if (schema_view)
        zoom_->set_scale(settings.grid_scale);
}

void subprogram_editor::on_scale_changed()
{
    // Any tab other than the schema tab, including the text tab, rescales the diagram view.
    apply_scale(schema_tab_current());
}

// ---- the tab bar's check ------------------------------------------------------------------

bool subprogram_editor::can_change_tab()
{
    // Leaving the text tab needs no check of its own: the store that the tab bar click runs
    // refuses what is wrong, and the application shows why.
    return true;
}

tab_filter::tab_filter(subprogram_editor* page) : QObject(page) {}

bool tab_filter::eventFilter(QObject* watched, QEvent* event)
{
    // Only presses on a tab count; tabAt returns -1 on empty bar space, which always passes.
    // Returning true eats the press, so the bar never switches tabs. While can_change_tab returns
    // true, every press passes.
    if (event->type() == QEvent::MouseButtonPress) {
        if (auto* bar = qobject_cast<QTabBar*>(watched)) {
            const int i = bar->tabAt(static_cast<QMouseEvent*>(event)->pos());
            auto* page = static_cast<subprogram_editor*>(parent());
            if (i != -1 && !page->can_change_tab())
                return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- helpers ------------------------------------------------------------------------------

void fill_block_combo(QComboBox* combo, const std::vector<program_block*>& blocks)
{
    // Example: blocks [A, B, C] gives n = 3, then "None" with data 0, C with 3, B with 2 and A
    // with 1. So the data minus 1 indexes blocks, whatever the display order.
    combo->clear();
    combo->insertItem(0, QCoreApplication::translate("subprogram_editor", "None"), QVariant(0));
    const std::size_t n = blocks.size();
    for (std::size_t k = 0; k < n; ++k)
        combo->insertItem(static_cast<int>(k + 1), QString::fromStdString(blocks[n - 1 - k]->name),
                          QVariant(static_cast<unsigned>(n - k)));
    combo->adjustSize();
}

void select_block_in_combo(QComboBox* combo, const program_scene& scene, const program_block* block)
{
    // The scene's list is read again, so the combo must have been filled from this scene's blocks
    // in the same order; a stale list maps positions to other blocks.
    const std::vector<program_block*> blocks = scene.blocks();
    for (int i = 0; i < combo->count(); ++i) {
        const unsigned v = combo->itemData(i, Qt::UserRole).toUInt();
        // "None" carries 0 and fails v >= 1, so it is reached only through the fallback, for a
        // null block or one that is not listed.
        if (v >= 1 && v <= blocks.size() && blocks[v - 1] == block) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    combo->setCurrentIndex(0);
}

bool caption_hash_in_use(std::size_t index, const program& prog, std::uint32_t hash)
{
    // An index outside the program reports no clash without looking at any caption.
    if (index >= prog.size())
        return false;
    for (std::size_t i = 0; i < prog.size(); ++i) {
        if (i == index)
            continue;
        // Captions are trimmed before hashing, so " Main" and "Main" collide; two different
        // captions with equal hashes also count as in use.
        if (name_hash(boost::algorithm::trim_copy(prog.at(i).caption())) == hash)
            return true;
    }
    return false;
}

QString remove_blanks(const QString& text)
{
    // Only spaces and tabs are dropped; newlines and other whitespace stay. The reserve fits the
    // case where nothing is removed.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            out.append(c);
    return out;
}
