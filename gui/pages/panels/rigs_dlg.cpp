/*
 * Edits a copy of one panel's user list. For each user it covers the enabled flag, caption,
 * password, logon signal, timeout and an access level per rights area and per screen; it also
 * covers the shared auto-logon user and logoff signal. build_tree lays out the rights tree once
 * and records each level combo in choices_. user_changed stores the user being left before it
 * loads the one chosen, and store_user writes only the widgets shown_ reports as edited.
 * update_ctrls keeps list texts, bold marks and enabled states in step, and the caller takes
 * users() after accept.
 */
#include "gui/pages/panels/rigs_dlg.h"

#include "ui_rigs_dlg.h"

#include "common/translation.h"
#include "gui/dialogs/password_fields.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/dialog_geometry.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/panel_line.h"
#include "gui/framework/tree_box.h"
#include "gui/models/proxy_model.h"
#include "gui/models/unit_model.h"
#include "gui/pages/panels/rig_model.h"
#include "gui/shell/main_window.h"
#include "platform/help.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"

#include <QComboBox>
#include <QSettings>
#include <QShortcut>
#include <QStandardItemModel>

#include <algorithm>

namespace {

// Every panel has this fixed number of user slots; the list shows all of them, enabled or not.
constexpr int user_count = static_cast<int>(rig_list::capacity);
constexpr int longest_timeout = 86399;

// The QSettings group for the splitter and window geometry, the same for every panel's dialog.
const QString settings_group = QStringLiteral("right_dlg");

// The screens of one kind that the rights tree lists, and the levels a user has for them.
struct screen_area {
    const char* text;
    int area;
    const unit& (*screens)(const panel&);
};

// Each kind's screens come from the panel through its function, so the tree lists the panel's
// current screens by name.
const screen_area screen_areas[] = {
    { QT_TRANSLATE_NOOP("rigs_dlg", "Mnemos"), rig_area_mnemos, [](const panel& p) -> const unit& { return p.screens.mschs(); } },
    { QT_TRANSLATE_NOOP("rigs_dlg", "Trend groups"), rig_area_trends, [](const panel& p) -> const unit& { return p.screens.trends(); } },
    { QT_TRANSLATE_NOOP("rigs_dlg", "Bar groups"), rig_area_bars, [](const panel& p) -> const unit& { return p.screens.bars(); } },
    { QT_TRANSLATE_NOOP("rigs_dlg", "Info groups"), rig_area_infos, [](const panel& p) -> const unit& { return p.screens.infos(); } },
    { QT_TRANSLATE_NOOP("rigs_dlg", "State groups"), rig_area_states, [](const panel& p) -> const unit& { return p.screens.states(); } },
};

struct single_area {
    const char* text;
    int area;
};

// Their texts are translated in a context of their own.
const single_area single_areas[] = {
    { QT_TRANSLATE_NOOP("ris_dlg", "Curr err"), rig_area_curr_err },
    { QT_TRANSLATE_NOOP("ris_dlg", "Regs"), rig_area_regs },
    { QT_TRANSLATE_NOOP("ris_dlg", "Cycle"), rig_area_cycle },
    { QT_TRANSLATE_NOOP("ris_dlg", "Hoz"), rig_area_hoz },
    { QT_TRANSLATE_NOOP("ris_dlg", "Lims"), rig_area_lims },
    { QT_TRANSLATE_NOOP("ris_dlg", "Time"), rig_area_time },
};

void select_position(QComboBox* combo, std::uint32_t position)
{
    combo->setCurrentIndex(position < static_cast<std::uint32_t>(combo->count()) ? static_cast<int>(position) : -1);
}

} // namespace

rigs_dlg::rigs_dlg(QWidget* parent, const panel* p, channels* chans)
    : QDialog(parent), ui_(std::make_unique<Ui::rigs_dlg>()), users_(p->rigs), panel_(p), channels_(chans),
      model_(nullptr)
{
    users_.set_owner(p);
    ui_->setupUi(this);
    connect(ui_->users, &QListWidget::currentItemChanged, this, &rigs_dlg::user_changed);
    connect(ui_->ok, &QPushButton::clicked, this, &rigs_dlg::on_ok);
    connect(ui_->cancel, &QPushButton::clicked, this, &rigs_dlg::on_cancel);
    connect(ui_->caption, &QLineEdit::textChanged, this, &rigs_dlg::on_caption_changed);
    connect(ui_->groupBox, &QGroupBox::clicked, this, &rigs_dlg::on_enable_clicked);
    connect(ui_->reset, &QPushButton::clicked, this, &rigs_dlg::on_reset);
    connect(ui_->set_all, &QPushButton::clicked, this, &rigs_dlg::on_set_all);
    connect(ui_->show_pass, &QCheckBox::toggled, this,
            [this](bool shown) { ui_->pass->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });

    // The tree and its combos must exist before load_user, which selects a level in every recorded
    // combo.
    build_tree();

    // Item 0 is None with data 0, and user i follows at index i + 1. The index stored in
    // auto_logon_user is therefore 0 for none, or the user's number plus one.
    ui_->auto_logon->addItem(to_qstring(tr_utf8("rigs_dlg", "None")), 0);
    for (int i = 0; i < user_count; ++i) {
        const rig& user = users_.at(static_cast<std::size_t>(i));
        auto* row = new QListWidgetItem(user_text(user), ui_->users);
        QFont font = row->font();
        font.setBold(user.enabled);
        row->setFont(font);
        ui_->auto_logon->addItem(to_qstring(user.display_name()), i + 1);
    }

    model_->setHorizontalHeaderLabels(
        { to_qstring(tr_utf8("rigs_dlg", "Elements")), to_qstring(tr_utf8("rigs_dlg", "Rights")) });
    ui_->treeWidget->resizeColumnToContents(0);

    ui_->caption->setMaxLength(static_cast<int>(rig::caption_width));
    keep_panel_line(*ui_->caption);
    const std::uint32_t length = device_password_length(p->ver);
    ui_->pass->setMaxLength(static_cast<int>(length));
    if (length == 8)
        ui_->pass->setValidator(new password_digits_validator(ui_->pass));

    // The first current row makes user_changed store nothing (no previous item) and load user 0;
    // load_user(0) runs again at the end.
    ui_->users->setCurrentRow(0);

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &rigs_dlg::on_help);
    install_wheel_filters(this);

    load_user(0);
}

rigs_dlg::~rigs_dlg() = default;

QString rigs_dlg::user_text(const rig& user)
{
    const QString name = to_qstring(user.display_name());
    // Example: a user with the caption "Shift" shows as its display name followed by " (Shift)";
    // an empty caption shows the name alone.
    if (user.caption().empty())
        return name;
    return QStringLiteral("%1 (%2)").arg(name, to_qstring(user.caption()));
}

bool rigs_dlg::type_1601() const
{
    // Chooses which level lists each area offers, by the device code of the panel's module type.
    return panel_->type_code() == device_code::panel_1601;
}

void rigs_dlg::build_tree()
{
    // The model is a child of the dialog, so Qt deletes it with the dialog.
    model_ = new rig_model(this);
    ui_->treeWidget->setModel(model_);
    choices_.clear();
    for (const screen_area& a : screen_areas) {
        auto* row = new rig_item(a.area, to_qstring(tr_utf8("rigs_dlg", a.text)));
        // An area's header row of screens has no combo of its own; levels are set per screen in
        // its children.
        row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        auto* cell = new QStandardItem();
        cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        model_->appendRow({ row, cell });
        // A user keeps levels for as many screens of a kind as a panel can have; a screen
        // beyond them (from a damaged file) gets no row.
        const unit& screens = a.screens(*panel_);
        const rig probe;
        // probe is a default user, asked only whether a level slot exists at position k. Example:
        // with slots for 10 screens of a kind and 12 such screens, screens 10 and 11 get no row.
        for (std::size_t k = 0; k < screens.child_count() && probe.level(a.area, k) != nullptr; ++k) {
            auto* child = new rig_item(rig_item::child_type, to_qstring(screens.child(k).display_name()));
            auto* child_cell = new QStandardItem();
            row->appendRow({ child, child_cell });
            add_choice(child, a.area, k, true);
        }
    }
    const bool regs_shown = !panel_->is_device_type_1585();
    for (const single_area& a : single_areas) {
        auto* row = new rig_item(a.area, to_qstring(tr_utf8("ris_dlg", a.text)));
        model_->appendRow({ row, new QStandardItem() });
        // Every single area uses position 0; the regulators row is disabled on a 1585 panel.
        add_choice(row, a.area, 0, a.area != rig_area_regs || regs_shown);
    }
}

void rigs_dlg::add_choice(QStandardItem* row, int area, std::size_t position, bool enabled)
{
    // A disabled row stays selectable but not enabled, and its combo is disabled as well.
    const Qt::ItemFlags flags = enabled ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::ItemIsSelectable;
    row->setFlags(flags);
    // The level cell is column 1 of the same row: under the parent for a screen row, at the top
    // level otherwise.
    QStandardItem* cell = row->parent() ? row->parent()->child(row->row(), 1) : model_->item(row->row(), 1);
    cell->setFlags(flags);
    auto* combo = new QComboBox();
    const auto& rows = rig_area_choices(area, type_1601());
    fill_combo<attribute_type_definition>(combo, rows.begin(), rows.end());
    combo->setEnabled(enabled);
    // The combo lives in the view as an index widget, not in the model; choices_ is how load_user
    // and store_user find it again.
    ui_->treeWidget->setIndexWidget(model_->indexFromItem(cell), combo);
    choices_.push_back({ area, position, combo });
}

void rigs_dlg::setup_picker(TreeBox* box)
{
    // Without a channel list the picker gets no model here.
    if (channels_ == nullptr)
        return;
    // The proxy is a child of the box and limits the channel tree to plain outputs.
    auto* proxy = new proxy_model(box, proxy_model::plain_outputs);
    proxy->setSourceModel(new unit_model(nullptr, channels_, false));
    box->set_model(proxy, proxy->completion_list());
    box->set_pattern(to_qstring(discrete_output::name_regex()));
}

QList<QWidget*> rigs_dlg::field_widgets() const
{
    // These are the widgets shown_ remembers in load_user and compares in store_user; the level
    // combos follow in build_tree's order.
    QList<QWidget*> fields { ui_->auto_logon, ui_->logoff, ui_->groupBox, ui_->pass, ui_->caption, ui_->logon,
        ui_->timeout };
    for (const level_choice& c : choices_)
        fields << c.combo;
    return fields;
}

void rigs_dlg::load_user(int i)
{
    // Rows outside 0 to user_count - 1, such as -1 when no item is current, do nothing.
    if (i < 0 || i >= user_count)
        return;
    const rig& user = users_.at(static_cast<std::size_t>(i));
    loading_ = true;
    select_position(ui_->auto_logon, users_.auto_logon_user);
    setup_picker(ui_->logoff);
    treebox_set_signal(*ui_->logoff, users_.logoff);
    ui_->groupBox->setChecked(user.enabled);
    {
        // The password's copy lives only within this block.
        wiped_field pass(user.pass);
        password_to_edit(panel_->ver, *ui_->pass, pass.field);
    }
    ui_->caption->setText(to_qstring(user.caption()));
    setup_picker(ui_->logon);
    treebox_set_signal(*ui_->logon, user.logon);
    // min caps the stored value at longest_timeout + 1 before the int cast, so a very large
    // unsigned value cannot turn negative.
    ui_->timeout->setValue(static_cast<int>(std::min<std::uint32_t>(user.timeout, longest_timeout + 1u)));
    for (const level_choice& c : choices_)
        select_combo_data(c.combo, static_cast<int>(user.level(c.area, c.position)->value()));
    // Restores the splitter and window geometry last saved.
    restore_settings();
    loading_ = false;
    update_ctrls();
    // remember runs after update_ctrls, so the values recorded are the ones finally shown.
    shown_.remember(field_widgets());
}

void rigs_dlg::store_user(int i)
{
    if (i < 0 || i >= user_count)
        return;
    rig& user = users_.at(static_cast<std::size_t>(i));
    const auto edited = [this](const QWidget* w) { return shown_.edited(w); };
    if (edited(ui_->groupBox))
        user.enabled = ui_->groupBox->isChecked();
    // The index is stored as it stands: 0 for None, otherwise the user's number plus one.
    if (edited(ui_->auto_logon) && ui_->auto_logon->currentIndex() >= 0)
        users_.auto_logon_user = static_cast<std::uint32_t>(ui_->auto_logon->currentIndex());
    if (edited(ui_->logoff))
        users_.logoff = treebox_get_signal(*ui_->logoff);
    if (edited(ui_->caption))
        user.set_caption(to_std_string(ui_->caption->text()));
    if (edited(ui_->pass)) {
        wiped_field pass(password_from_edit(panel_->ver, *ui_->pass));
        user.pass = pass.field;
    }
    if (edited(ui_->logon))
        user.logon = treebox_get_signal(*ui_->logon);
    if (edited(ui_->timeout))
        user.timeout = static_cast<std::uint32_t>(ui_->timeout->value());
    for (const level_choice& c : choices_)
        if (edited(c.combo))
            *user.level(c.area, c.position) = c.combo->currentIndex() < 0
                ? access_level()
                : access_level(static_cast<std::uint32_t>(c.combo->currentData().toInt()));
    // Geometry is saved at every change of user, as well as on OK, Cancel, reset and close.
    save_settings();
}

void rigs_dlg::update_ctrls()
{
    // A panel whose users' records have no room for them keeps no logon, logoff or timeout.
    const bool old = rig_layout_of(panel_->ver) == rig_layout::short_form;
    for (QWidget* w : { static_cast<QWidget*>(ui_->logoff), static_cast<QWidget*>(ui_->logoff_lb),
             static_cast<QWidget*>(ui_->logon), static_cast<QWidget*>(ui_->logon_lb),
             static_cast<QWidget*>(ui_->timeout), static_cast<QWidget*>(ui_->timeout_lb) })
        w->setVisible(!old);
    ui_->timeout->setRange(0, longest_timeout);

    const int i = ui_->users->currentRow();
    if (i >= 0 && i < user_count) {
        rig& user = users_.at(static_cast<std::size_t>(i));
        // A caption longer than the field keeps its stored form until the field is edited.
        if (!loading_ && shown_.edited(ui_->caption))
            user.set_caption(to_std_string(ui_->caption->text()));
        if (!loading_)
            user.enabled = ui_->groupBox->isChecked();
        // The list row follows the widgets at once, before store_user runs, so the caption and the
        // bold mark change as the user types or clicks.
        QListWidgetItem* row = ui_->users->item(i);
        row->setText(user_text(user));
        QFont font = row->font();
        font.setBold(user.enabled);
        row->setFont(font);
    }
    bool any = false;
    auto* logons = qobject_cast<QStandardItemModel*>(ui_->auto_logon->model());
    // Example: with only user 2 enabled, auto_logon item 3 stays enabled, the other users' items
    // are disabled and logoff is usable. With no user enabled, logoff is disabled.
    for (int k = 0; k < user_count; ++k) {
        const bool enabled = users_.at(static_cast<std::size_t>(k)).enabled;
        any = any || enabled;
        if (logons != nullptr && logons->item(k + 1) != nullptr)
            logons->item(k + 1)->setEnabled(enabled);
    }
    ui_->logoff->setEnabled(any);
    ui_->logoff_lb->setEnabled(any);
}

void rigs_dlg::user_changed(QListWidgetItem* current, QListWidgetItem* previous)
{
    // Store comes before load because load_user overwrites the widgets and the remembered values;
    // in the other order the previous user's edits would be lost. A null item maps to -1, which
    // both calls ignore.
    store_user(previous ? ui_->users->row(previous) : -1);
    load_user(current ? ui_->users->row(current) : -1);
    ui_->treeWidget->setCurrentIndex(QModelIndex());
}

void rigs_dlg::on_ok()
{
    // The current user's open edits are stored here, since store_user otherwise runs only when the
    // user changes.
    store_user(ui_->users->currentRow());
    accept();
}

void rigs_dlg::on_cancel()
{
    save_settings();
    reject();
}

void rigs_dlg::reject()
{
    // Esc and the close button also reach reject, so geometry is saved there too.
    save_settings();
    QDialog::reject();
}

void rigs_dlg::on_caption_changed(const QString&)
{
    update_ctrls();
}

void rigs_dlg::on_enable_clicked(bool checked)
{
    if (!checked)
        ui_->treeWidget->setCurrentIndex(QModelIndex());
    update_ctrls();
}

void rigs_dlg::on_reset()
{
    save_settings();
    const int i = ui_->users->currentRow();
    if (i < 0 || i >= user_count)
        return;
    // Stores first so the kept fields carry the latest edits. Everything else, the levels
    // included, returns to a default user's values.
    store_user(i);
    rig& user = users_.at(static_cast<std::size_t>(i));
    rig fresh;
    fresh.enabled = user.enabled;
    fresh.set_caption(user.caption());
    fresh.pass = user.pass;
    fresh.logon = user.logon;
    fresh.timeout = user.timeout;
    user = fresh;
    // The temporary's password copy is wiped once it has been assigned.
    wipe(fresh.pass);
    load_user(i);
}

void rigs_dlg::on_set_all()
{
    const int i = ui_->users->currentRow();
    if (i < 0 || i >= user_count)
        return;
    store_user(i);
    rig& user = users_.at(static_cast<std::size_t>(i));
    for (const level_choice& c : choices_)
        *user.level(c.area, c.position) = access_level(rig_area_choices(c.area, type_1601()).back().value);
    load_user(i);
}

void rigs_dlg::on_help()
{
    show_help(effectiveWinId(), help_topic_path(QStringLiteral("mwa_security")));
}

void rigs_dlg::save_settings()
{
    QSettings settings(QStringLiteral("zcfg7"), QString());
    settings.beginGroup(settings_group);
    // The "geometry" key holds the splitter state; the window's own geometry goes through
    // save_geometry.
    settings.setValue(QStringLiteral("geometry"), ui_->splitter->saveState());
    save_geometry(settings, geometry());
    settings.endGroup();
}

void rigs_dlg::restore_settings()
{
    QSettings settings(QStringLiteral("zcfg7"), QString());
    settings.beginGroup(settings_group);
    if (settings.contains(QStringLiteral("geometry")))
        ui_->splitter->restoreState(settings.value(QStringLiteral("geometry")).toByteArray());
    if (has_geometry(settings))
        setGeometry(load_geometry(settings));
    settings.endGroup();
}
