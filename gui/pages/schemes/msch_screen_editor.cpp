/*
 * Editor page for one scheme screen. It has a header with the caption, the element list and the
 * clear and save-image buttons; a toolbar rebuilt on each load; and a splitter holding the
 * scrolled canvas and the property tree driven by msch_props_editor. load builds the tools for the
 * parent panel, binds the canvas, fills the list, records the first history step, loads the
 * background and only then binds the props. The canvas's element_changed and the props'
 * canvas_image_changed keep the list and the controls in step, and scheme edits are reported
 * through emitter().notify.
 */
#include "gui/pages/schemes/msch_screen_editor.h"

#include "common/translation.h"
#include "common/validator.h"
#include "gui/framework/eater.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/object_props.h"
#include "gui/framework/panel_line.h"
#include "gui/pages/schemes/msch_canvas.h"
#include "gui/pages/schemes/msch_props_editor.h"
#include "gui/shell/prompt.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/channel.h"
#include "zelta7/panels/panel.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpacerItem>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString tr_page(const char* text)
{
    // All texts of this page use the msch_screen_editor translation context.
    return QCoreApplication::translate("msch_screen_editor", text);
}

// The name of what an element's channel reference designates, for the element list.
QString reference_name(const zelta7* root, const cnumber& ref)
{
    // A channel the project knows gives its display name. A reference in group 160 whose index is
    // inside the regulator list gives that regulator's name. Otherwise, or with no root, the
    // reference's own text is used.
    if (root != nullptr) {
        if (const channel* ch = root->chans.find_channel(ref))
            return to_qstring(ch->display_name());
        if (ref.group == 160 && ref.index < root->regs.size())
            return to_qstring(root->regs.at(ref.index).display_name());
    }
    return to_qstring(ref.to_text());
}

} // namespace

// The toolbar starts empty; build_toolbar fills it on each load. The spacer sits below the
// splitter.
msch_screen_editor::msch_screen_editor(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("msch_screen_editor"));
    auto* layout = new QVBoxLayout(this);
    auto* header = new QWidget(this);
    header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    create_header(header);
    layout->addWidget(header);
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("toolbar"));
    layout->addWidget(toolbar_);
    create_work_area();
    layout->addWidget(splitter_);
    layout->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Minimum));
}

msch_screen_editor::~msch_screen_editor() = default;

void msch_screen_editor::create_header(QWidget* header)
{
    auto* row = new QHBoxLayout(header);
    row->addWidget(new QLabel(tr_page("Caption"), header));
    caption_edit_ = new QLineEdit(header);
    caption_edit_->setObjectName(QStringLiteral("caption_edit"));
    // The caption holds at most 19 characters.
    caption_edit_->setMaxLength(19);
    keep_panel_line(*caption_edit_);
    caption_edit_->setMinimumWidth(100);
    // textEdited fires only on typing, not on setText, so loading a caption does not write it
    // back.
    connect(caption_edit_, &QLineEdit::textEdited, this, &msch_screen_editor::on_id_changed);
    row->addWidget(caption_edit_);
    row->addWidget(new QLabel(tr_page("Current element"), header));
    element_list_ = new QComboBox(header);
    element_list_->setObjectName(QStringLiteral("element_list"));
    element_list_->setMaximumWidth(500);
    element_list_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated fires only on a user choice, so the setCurrentIndex calls in select_list_row do
    // not move the canvas.
    connect(element_list_, QOverload<int>::of(&QComboBox::activated), this, &msch_screen_editor::on_list_index_changed);
    row->addWidget(element_list_);
    clear_button_ = new QPushButton(tr_page("Clear"), header);
    clear_button_->setObjectName(QStringLiteral("clear_button"));
    clear_button_->setToolTip(tr_page("Clear all elements"));
    connect(clear_button_, &QPushButton::clicked, this, &msch_screen_editor::on_clear);
    row->addWidget(clear_button_);
    save_button_ = new QPushButton(QIcon(QStringLiteral(":/images/save.png")), QString(), header);
    save_button_->setObjectName(QStringLiteral("save_button"));
    save_button_->setToolTip(tr_page("Save mnemo image"));
    connect(save_button_, &QPushButton::clicked, this, &msch_screen_editor::on_mnemo_image_save);
    row->addWidget(save_button_);
}

void msch_screen_editor::create_work_area()
{
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("splitter"));
    splitter_->setChildrenCollapsible(false);
    props_tree_ = new object_props(splitter_);
    props_tree_->setObjectName(QStringLiteral("props_tree"));
    props_tree_->reset_manager();
    // The props editor is built over the tree before the canvas, because the canvas takes it in
    // its constructor.
    props_ = new msch_props_editor(props_tree_, this);
    auto* scroll = new QScrollArea(splitter_);
    auto* area = new QWidget;
    canvas_ = new msch_canvas(area, props_);
    auto* column = new QVBoxLayout(area);
    column->addWidget(canvas_);
    column->addWidget(new QLabel(area));
    rights_label_ = new QLabel(area);
    rights_label_->setObjectName(QStringLiteral("rights_label"));
    column->addWidget(rights_label_);
    scroll->setWidget(area);
    scroll->setWidgetResizable(true);
    // The props editor gets the canvas only after the canvas exists.
    props_->canvas = canvas_;
    connect(canvas_, &msch_canvas::element_changed, this, &msch_screen_editor::on_element_changed);
    connect(props_, &msch_props_editor::canvas_image_changed, this, &msch_screen_editor::update_ctrls);
    // The scroll area is added first, so the canvas sits left of the property tree.
    splitter_->addWidget(scroll);
    splitter_->addWidget(props_tree_);
}

msch_screen* msch_screen_editor::scheme() const
{
    // Null when the bound unit is not a scheme screen.
    return dynamic_cast<msch_screen*>(bound());
}

void msch_screen_editor::build_toolbar()
{
    // The previous tools go with their group, menus and filters: the panel decides anew
    // which exist.
    for (QAction* a : toolbar_->actions()) {
        toolbar_->removeAction(a);
        if (a->parent() == toolbar_)
            a->deleteLater();
    }
    delete tools_;
    tools_ = new QObject(this);
    // Event filters left on the canvas by the previous build are deleted.
    for (QObject* child : canvas_->children())
        if (qobject_cast<Eater*>(child) != nullptr)
            child->deleteLater();
    const panel* p = find_parent_panel(*bound());
    // With no parent panel, type 0 and version -1 are passed to msch_kind_shown.
    const std::uint32_t type = p != nullptr ? p->ver.modif.value() : 0;
    const int version = p != nullptr ? p->ver.modpo : -1;
    auto* group = new QActionGroup(tools_);
    group->setExclusive(true);
    for (const tagged_enum_row& row : tagged_enum_traits<msch_element_definition>::definitions()) {
        if (!msch_kind_shown(row.value, type, version))
            continue;
        auto* a = new QAction(QIcon(QStringLiteral(":/images/msch_%1.png").arg(QString::fromStdString(row.key))),
            to_qstring(row.caption), tools_);
        a->setObjectName(QStringLiteral("tool_%1").arg(QString::fromStdString(row.key)));
        a->setCheckable(true);
        // The kind value carried here is read back by set_type and update_ctrls.
        a->setData(row.value);
        group->addAction(a);
        toolbar_->addAction(a);
        if (QWidget* button = toolbar_->widgetForAction(a))
            button->installEventFilter(new Eater(canvas_));
    }
    connect(group, &QActionGroup::triggered, this, &msch_screen_editor::set_type);
    toolbar_->addSeparator();
    for (const tagged_enum_row& row : tagged_enum_traits<msch_z_order_definition>::definitions()) {
        auto* a = new QAction(QIcon(QStringLiteral(":/images/msch_%1.png").arg(QString::fromStdString(row.key))),
            to_qstring(row.caption), tools_);
        a->setObjectName(QString::fromStdString(row.key));
        a->setData(row.value);
        // Qt calls slots in connection order, so the canvas reorders before the page refills its
        // list.
        connect(a, &QAction::triggered, canvas_, &msch_canvas::on_z_order);
        connect(a, &QAction::triggered, this, &msch_screen_editor::on_z_order);
        toolbar_->addAction(a);
    }
    toolbar_->addSeparator();
    auto* menu = new QMenu(this);
    // The menu is parented to the page but deleted along with tools_.
    connect(tools_, &QObject::destroyed, menu, &QObject::deleteLater);
    QMenu* relative = menu->addMenu(tr_page("Relative to elements"));
    for (const tagged_enum_row& row : tagged_enum_traits<msch_rel_align_definition>::definitions()) {
        QAction* a = relative->addAction(
            QIcon(QStringLiteral(":/images/msch_align_%1.png").arg(QString::fromStdString(row.key))), to_qstring(row.caption));
        a->setData(row.value);
        connect(a, &QAction::triggered, canvas_, &msch_canvas::on_rel_align);
    }
    QMenu* absolute = menu->addMenu(tr_page("Absolute to canvas"));
    for (const tagged_enum_row& row : tagged_enum_traits<msch_abs_align_definition>::definitions()) {
        QAction* a = absolute->addAction(
            QIcon(QStringLiteral(":/images/msch_align_%1_canvas.png").arg(QString::fromStdString(row.key))),
            to_qstring(row.caption));
        a->setData(row.value);
        connect(a, &QAction::triggered, canvas_, &msch_canvas::on_abs_align);
    }
    auto* align = new QPushButton(QIcon(QStringLiteral(":/images/msch_align.png")), QString(), toolbar_);
    align->setObjectName(QStringLiteral("align_button"));
    align->setFlat(true);
    align->setToolTip(tr_page("Alignment"));
    align->setMenu(menu);
    toolbar_->addWidget(align);
    toolbar_->addSeparator();
    lock_button_ = new QPushButton(QIcon(QStringLiteral(":/images/lock.png")), QString(), toolbar_);
    lock_button_->setObjectName(QStringLiteral("lock_button"));
    lock_button_->setFlat(true);
    lock_button_->setToolTip(tr_page("Lock/Unlock moving/resize by mouse"));
    connect(lock_button_, &QPushButton::clicked, this, &msch_screen_editor::lock_toggled);
    toolbar_->addWidget(lock_button_);
}

void msch_screen_editor::load(unit& u)
{
    auto& s = dynamic_cast<msch_screen&>(u);
    // Tools are rebuilt first, since the parent panel decides which kinds exist.
    build_toolbar();
    caption_edit_->setText(to_qstring(s.caption));
    canvas_->set_screen(&s);
    fill_element_list();
    // The freshly loaded state becomes the first history step.
    canvas_->push_history();
    canvas_->load_background(s.bg_image);
    // Binding the sheet sizes and draws the canvas.
    props_->bind(&s);
    props_->load(s);
    update_ctrls();
}

void msch_screen_editor::unbind()
{
    // The canvas drops the screen before the props and the base page unbind.
    canvas_->set_screen(nullptr);
    props_->unbind();
    view_editor::unbind();
}

void msch_screen_editor::store(unit& u)
{
    // With an element current, only that element is stored; the caption and the scheme rows are
    // stored only when no element is current.
    if (canvas_->current() != nullptr) {
        props_->store(*canvas_->current());
    } else {
        auto* s = dynamic_cast<msch_screen*>(&u);
        // Only what the user typed goes back: a caption kept as the file holds it stays so.
        if (s != nullptr && caption_edit_->isModified()) {
            s->set_caption(to_std_string(caption_edit_->text()));
            caption_edit_->setModified(false);
        }
        props_->store(u);
    }
}

unit* msch_screen_editor::copy()
{
    // The canvas copy runs first, then the whole scheme is cloned; null when no scheme is bound.
    canvas_->copy();
    const msch_screen* s = scheme();
    return s != nullptr ? s->clone() : nullptr;
}

bool msch_screen_editor::can_paste(const unit& u)
{
    const auto* s = dynamic_cast<const msch_screen*>(&u);
    // Only non-empty schemes can be pasted.
    return s != nullptr && !s->is_empty();
}

void msch_screen_editor::paste(const unit&)
{
    if (scheme() == nullptr)
        return;
    // The pasted unit is not used here; the canvas handles the paste.
    canvas_->paste();
    emitter().notify(*bound(), 1);
}

void msch_screen_editor::focus_field(const validator_message& m)
{
    msch_screen* s = scheme();
    // m.field is an element index. A message for another object, or a negative field, is ignored.
    if (s == nullptr || m.field < 0 || (m.object != nullptr && m.object != s))
        return;
    // Any element of the scheme: the larger panels hold far more than a hundred.
    if (static_cast<std::size_t>(m.field) >= s->size())
        return;
    msch_element* e = &s->at(static_cast<std::size_t>(m.field));
    canvas_->set_current(e);
    canvas_->select_only(e);
    canvas_->update();
}

void msch_screen_editor::save_state(QSettings& s)
{
    s.beginGroup(QStringLiteral("MschEditor"));
    s.setValue(QStringLiteral("splitter"), splitter_->saveState());
    s.endGroup();
}

void msch_screen_editor::restore_state(QSettings& s)
{
    s.beginGroup(QStringLiteral("MschEditor"));
    // An empty array stands in when the key is missing.
    splitter_->restoreState(s.value(QStringLiteral("splitter"), QByteArray()).toByteArray());
    s.endGroup();
}

void msch_screen_editor::refresh_props()
{
    // The current element takes precedence over the scheme.
    unit* u = canvas_->current() != nullptr ? static_cast<unit*>(canvas_->current()) : bound();
    if (u == nullptr)
        return;
    props_->bind(u);
    props_->load(*u);
}

bool msch_screen_editor::is_autosave_allowed() const
{
    return props_tree_->is_autosave_allowed();
}

void msch_screen_editor::fill_element_list()
{
    element_list_->clear();
    // Row 0 is None with data 0, so each element row carries its index + 1.
    element_list_->addItem(tr_page("None"), 0u);
    const msch_screen* s = scheme();
    if (s != nullptr) {
        const zelta7* root = s->root();
        // Elements are listed from last to first. For example, three elements give None(0), then
        // data 3, 2 and 1.
        for (std::size_t i = s->size(); i-- > 0;) {
            const msch_element& e = s->at(i);
            const QString name = to_qstring(e.display_name());
            QString text;
            // Trends, and buttons that have a move button, show only their name; every other
            // element shows name: reference.
            if (e.type.value() == msch_element_definition::trend
                || (e.type.value() == msch_element_definition::button && e.has_move_button()))
                text = name;
            else
                text = QStringLiteral("%1: %2").arg(name, reference_name(root, e.channel));
            element_list_->addItem(text, static_cast<unsigned>(i + 1));
        }
    }
    element_list_->adjustSize();
}

void msch_screen_editor::select_list_row(const msch_element* e)
{
    // An element that is null or detached selects None.
    if (e == nullptr || e->parent() == nullptr) {
        element_list_->setCurrentIndex(0);
        return;
    }
    const int row = element_list_->findData(static_cast<unsigned>(e->index() + 1));
    if (row >= 0)
        element_list_->setCurrentIndex(row);
}

void msch_screen_editor::set_type(QAction* action)
{
    canvas_->set_current_kind(action->data().toUInt());
}

void msch_screen_editor::on_clear()
{
    msch_screen* s = scheme();
    if (s == nullptr || s->is_empty())
        return;
    // ask returns the index of the chosen button; only 0, Yes, continues, and 1 is the default.
    if (ask(this, QMessageBox::Question, clear_button_->text(), tr_page("Delete all elements?"),
            { tr_page("Yes"), tr_page("No") }, 1, 1)
        != 0)
        return;
    // The current element and selection are cleared before resize(0) empties the scheme.
    canvas_->set_current(nullptr);
    canvas_->clear_selection();
    s->resize(0);
    canvas_->update_size();
    fill_element_list();
    update_ctrls();
    // One undo brings the elements back, and the window learns of the change.
    canvas_->push_history();
    emitter().notify(*s, 1);
}

void msch_screen_editor::on_element_changed(const msch_element* e)
{
    fill_element_list();
    select_list_row(e);
    if (bound() != nullptr)
        emitter().notify(*bound(), 1);
    update_ctrls();
}

void msch_screen_editor::on_list_index_changed(int row)
{
    msch_screen* s = scheme();
    if (s == nullptr)
        return;
    // The selection is cleared first, so choosing None leaves nothing selected.
    if (canvas_->current() != nullptr)
        canvas_->set_current(nullptr);
    canvas_->clear_selection();
    const unsigned data = element_list_->itemData(row).toUInt();
    // Data 0 is None; data above the size is skipped.
    if (data != 0 && data <= s->size()) {
        canvas_->set_current(&s->at(data - 1));
        element_list_->adjustSize();
    }
    // Choosing an element only looks at it: the stored sizes stay as the project holds them.
    canvas_->update_size(false);
    canvas_->setFocus();
}

void msch_screen_editor::on_mnemo_image_save()
{
    const QImage* picture = canvas_->background();
    msch_screen* s = scheme();
    if (picture == nullptr || picture->isNull() || s == nullptr)
        return;
    // The caption suggests the file name, falling back to the scheme's display name.
    const QString suggested = caption_edit_->text().isEmpty() ? to_qstring(s->display_name()) : caption_edit_->text();
    const QString name = prompt::current().save_file_name(this, tr_page("Save image"), suggested,
        tr_page("Png net graphics files (*%1)").arg(QStringLiteral(".png")));
    // An empty name means the dialog was cancelled.
    if (name.isEmpty())
        return;
    if (!picture->save(QDir::toNativeSeparators(name)))
        show_error(this, tr_page("Message"), tr_page("Can't save image %1").arg(QDir::toNativeSeparators(name)));
}

void msch_screen_editor::on_z_order()
{
    fill_element_list();
    select_list_row(canvas_->current());
}

void msch_screen_editor::update_ctrls()
{
    msch_screen* s = scheme();
    if (s == nullptr)
        return;
    lock_button_->setIcon(QIcon(s->locked ? QStringLiteral(":/images/lock.png") : QStringLiteral(":/images/lock_open.png")));
    const QImage* picture = canvas_->background();
    save_button_->setEnabled(picture != nullptr && !picture->isNull());
    clear_button_->setEnabled(s->size() > 0);
    element_list_->setEnabled(s->size() > 0);
    const panel* p = find_parent_panel(*s);
    // Actions without numeric data, kinds below 7, and every action when there is no panel stay
    // enabled; msch_kind_enabled decides the rest.
    for (QAction* a : toolbar_->actions()) {
        bool number = false;
        const int kind = a->data().toInt(&number);
        const bool enabled = !number || kind < 7 || p == nullptr
            || msch_kind_enabled(static_cast<std::uint32_t>(kind), *p, s->root());
        a->setEnabled(enabled);
    }
    toolbar_->setEnabled(true);
    rights_label_->setText(p != nullptr ? to_qstring(rig_list::rights_text(p->ver.modpo, *p, 0, s->index())) : QString());
}

void msch_screen_editor::lock_toggled(bool)
{
    msch_screen* s = scheme();
    if (s == nullptr)
        return;
    // The stored flag is flipped and the button's checked state is ignored.
    s->locked = !s->locked;
    update_ctrls();
    emitter().notify(*s, 1);
}

void msch_screen_editor::on_id_changed(const QString& text)
{
    msch_screen* s = scheme();
    if (s == nullptr)
        return;
    // The caption is written to the scheme as each key is typed.
    s->set_caption(to_std_string(text));
    emitter().notify(*s, 1);
}
