/*
 * Drives device operations on the processor or on one of the panels chosen in a combo: clock reads
 * and writes, clearing the archive, statistics and trends, and reading and writing passwords. The
 * combo lists the processor first and then root_->panels in order, and selected_module maps its
 * index back onto that order. Each operation goes through run_operation, which opens a protocol
 * for the selected module. It checks the version and, for some panel types, the panel number
 * before running the operation's lambda. Password bytes pass through wiping holders, and
 * update_controls shows only the controls each module kind and version letter supports.
 */
#include "gui/dialogs/device_settings_dlg.h"

#include "ui_device_settings_dlg.h"

#include "comm/protocol.h"
#include "common/exception.h"
#include "common/translation.h"
#include "gui/dialogs/device_protocol.h"
#include "gui/dialogs/exch_params_dlg.h"
#include "gui/dialogs/input_pass_dlg.h"
#include "gui/dialogs/password_fields.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/user_input.h"
#include "gui/shell/main_window.h"
#include "gui/shell/prompt.h"
#include "platform/help.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/processor_image.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/zelta7.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QIntValidator>
#include <QKeySequence>
#include <QSettings>
#include <QShortcut>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

// The processor is recognised by the module kind of its modif code, not by its combo position.
bool is_processor(const module_unit& device)
{
    return module_kind(device.ver.modif) == module_type_definition::processor;
}

// The defaults a panel's password fields show, kept per user: a site changes them once
// instead of the program carrying them.
QString default_password(const char* key, const char* fallback)
{
    // An absent key returns the fallback, so the fields show the built-in default until a user
    // value is stored.
    QSettings s(QStringLiteral("zcfg7"), QString());
    s.beginGroup(QStringLiteral("device_settings_dlg"));
    return s.value(QLatin1String(key), QLatin1String(fallback)).toString();
}

// Disables a button for the length of an operation and enables it again on every way out.
class disabled_button {
public:
    // The destructor enables the button again even when the operation throws.
    explicit disabled_button(QPushButton* b) : b_(b) { b_->setEnabled(false); }
    disabled_button(const disabled_button&) = delete;
    disabled_button& operator=(const disabled_button&) = delete;
    ~disabled_button() { b_->setEnabled(true); }

private:
    QPushButton* b_;
};

// A password as write_panel_password takes it, wiped when it goes.
class wiped_text {
public:
    // Copies the field into a string for write_panel_password; the destructor overwrites the
    // string's bytes before it is freed.
    explicit wiped_text(const password_field& f) : text(f.begin(), f.end()) {}
    wiped_text(const wiped_text&) = delete;
    wiped_text& operator=(const wiped_text&) = delete;
    ~wiped_text() { wipe_bytes(&text[0], text.size()); }

    std::string text;
};

void show_panel_field(const panel& pn, QLineEdit& edit, protocol& p, int slot)
{
    // At most the field's size is copied, so a longer read is cut and a shorter one leaves the
    // rest of the field as constructed; the read bytes are wiped once copied.
    wiped_field field;
    std::vector<std::uint8_t> bytes = read_panel_password(p, pn, slot);
    std::copy_n(bytes.begin(), std::min(bytes.size(), field.field.size()), field.field.begin());
    wipe_bytes(bytes.data(), bytes.size());
    password_to_edit(pn.ver, edit, field.field);
}

} // namespace

device_settings_dlg::device_settings_dlg(QWidget* parent, zelta7* root)
    : QDialog(parent), ui_(std::make_unique<Ui::device_settings_dlg>()), root_(root)
{
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The form's size, unless the fonts of this desktop need more room than it gives.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    setSizeGripEnabled(false);

    connect(ui_->change_parameters, &QPushButton::clicked, this, &device_settings_dlg::on_change_parameters);
    connect(ui_->modules, QOverload<int>::of(&QComboBox::activated), this, &device_settings_dlg::on_change_module);
    connect(ui_->write_current_time, &QPushButton::clicked, this, &device_settings_dlg::on_write_current_time);
    connect(ui_->write_time, &QPushButton::clicked, this, &device_settings_dlg::on_write_time);
    connect(ui_->read_time, &QPushButton::clicked, this, &device_settings_dlg::on_read_time);
    connect(ui_->clear_arch, &QPushButton::clicked, this, &device_settings_dlg::on_clear_event_archive);
    connect(ui_->clear_stat, &QPushButton::clicked, this, &device_settings_dlg::on_clear_stat);
    connect(ui_->clear_trends, &QPushButton::clicked, this, &device_settings_dlg::on_clear_trends);
    connect(ui_->write_pass, &QPushButton::clicked, this, &device_settings_dlg::on_write_pass);
    connect(ui_->read_pass, &QPushButton::clicked, this, &device_settings_dlg::on_read_pass);
    connect(ui_->write_pass_proc, &QPushButton::clicked, this, &device_settings_dlg::on_write_pass_proc);
    connect(ui_->read_pass_proc, &QPushButton::clicked, this, &device_settings_dlg::on_read_pass_proc);
    connect(ui_->close, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->show_pass, &QCheckBox::toggled, this,
            [this](bool shown) { ui_->pass->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
    connect(ui_->show_admin_pass, &QCheckBox::toggled, this,
            [this](bool shown) { ui_->admin_pass->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });

    connect(&timer_, &QTimer::timeout, this, &device_settings_dlg::on_timer);
    // The shown clock refreshes every 300 ms; the direct call fills it before the first tick.
    timer_.start(300);
    on_timer();

    // The processor is entry 0 and each panel follows in root_->panels order; selected_module
    // relies on this order.
    ui_->modules->addItem(to_qstring(module_type::caption(module_type_definition::processor)));
    for (const panel& p : root_->panels)
        ui_->modules->addItem(to_qstring(p.display_name()));
    // Sets the fields up for the initial entry, since activated only fires on a user choice.
    on_change_module(ui_->modules->currentIndex());

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &device_settings_dlg::on_help);
    install_wheel_filters(this);
}

device_settings_dlg::~device_settings_dlg()
{
    // Empties the password edits when the dialog goes.
    ui_->pass->clear();
    ui_->admin_pass->clear();
}

module_unit* device_settings_dlg::selected_module() const
{
    const int index = ui_->modules->currentIndex();
    // Index 0, or -1 with nothing selected, means the processor; index k means panels[k - 1], so
    // index 2 gives panels[1].
    if (index <= 0)
        return &root_->cpu;
    return &root_->panels[static_cast<std::size_t>(index - 1)];
}

void device_settings_dlg::refresh_parameters()
{
    ui_->parameters->setText(to_qstring(selected_module()->comm.description()));
}

void device_settings_dlg::on_change_module(int index)
{
    refresh_parameters();
    module_unit& device = *selected_module();
    // For the processor the length comes from a version built from its modif code rather than from
    // its own ver.
    const int n = static_cast<int>(device_password_length(is_processor(device) ? version(device.ver.modif) : device.ver));
    ui_->pass->setMaxLength(n);
    ui_->admin_pass->setMaxLength(n);
    // Only the eight-digit panel passwords are numbers; a text panel or the processor takes
    // any characters.
    const bool numeric = index > 0 && n == 8;
    // Validators are made once, on the first numeric panel, and reused; other modules get none, so
    // any text up to the length is accepted.
    if (numeric) {
        if (pass_validator_ == nullptr)
            pass_validator_ = new QIntValidator(0, 99999999, this);
        if (admin_pass_validator_ == nullptr)
            admin_pass_validator_ = new QIntValidator(0, 99999999, this);
    }
    ui_->pass->setValidator(numeric ? pass_validator_ : nullptr);
    ui_->admin_pass->setValidator(numeric ? admin_pass_validator_ : nullptr);
    // Panels get the stored default passwords; the processor's fields are emptied.
    if (index > 0) {
        ui_->pass->setText(default_password("default_pass", "40736285"));
        ui_->admin_pass->setText(default_password("default_admin_pass", "59160374"));
    } else {
        ui_->pass->clear();
        ui_->admin_pass->clear();
    }
    update_controls();
}

void device_settings_dlg::update_controls()
{
    const module_unit& device = *selected_module();
    const bool processor = ui_->modules->currentIndex() <= 0;
    const std::uint8_t letter = device.ver.modpo;

    // The password tab is disabled only for a processor whose version letter is below 'P'; every
    // panel keeps it.
    const bool password_tab = !(processor && letter < 'P');
    ui_->tabWidget->setTabEnabled(ui_->tabWidget->indexOf(ui_->tab_password), password_tab);
    ui_->pass_lb->setText(processor ? to_qstring(tr_utf8("device_settings_dlg", "Write Password"))
                                    : to_qstring(tr_utf8("device_settings_dlg", "Use Passwrd")));
    ui_->pass_lb->setEnabled(password_tab);
    // The processor's and the panels' password buttons are never shown together, so the panel
    // handlers run only with a panel selected.
    ui_->write_pass_proc->setVisible(processor);
    ui_->read_pass_proc->setVisible(processor);
    ui_->write_pass->setVisible(!processor);
    ui_->read_pass->setVisible(!processor);
    // Admin fields only for panels with letter 'G' or later; clearing trends needs a panel with
    // 'H' or later, and clearing statistics any panel.
    const bool admin = !processor && letter >= 'G';
    ui_->admin_pass_lb->setVisible(admin);
    ui_->admin_pass->setVisible(admin);
    ui_->show_admin_pass->setVisible(admin);
    ui_->clear_stat->setEnabled(!processor);
    ui_->clear_trends->setEnabled(!processor && letter >= 'H');
    ui_->clear_arch->setEnabled(true);
    // Writing a chosen time stays disabled until a time read succeeded once.
    ui_->write_time->setEnabled(time_read_);
}

bool device_settings_dlg::run_operation(bool wait_cursor, bool panel_number_check,
                                        const std::function<void(protocol&, module_unit&)>& op)
{
    module_unit& device = *selected_module();
    const int index = ui_->modules->currentIndex();
    // Declared before the protocol, so that the connection is closed before the cursor goes.
    std::optional<busy_cursor> cursor;
    if (wait_cursor)
        cursor.emplace();
    // An exception from here on leaves with the cursor restored by the optional's destructor.
    std::unique_ptr<protocol> p = make_device_protocol(root_, device.comm);
    device.ver.check_ver(*p, true);

    const std::uint32_t code = device.type_code();
    // Only panels with the 1553 and 1585 codes are checked, and only when the operation asks for
    // it.
    if (panel_number_check && index > 0 && (code == device_code::panel_1553 || code == device_code::panel_1585)) {
        const auto& pn = static_cast<const panel&>(device);
        std::array<std::uint8_t, 2> number {};
        p->read_memory(pn.image_address(panel_header_base), number.data(), 2);
        // The second byte read must match the panel's combo position offset by
        // first_panel_address: index 1 expects first_panel_address itself, index 2 one more.
        if (number[1] != static_cast<std::uint8_t>(index - 1 + first_panel_address)) {
            // The connection is closed and the cursor restored before the error box appears.
            p.reset();
            cursor.reset();
            show_error(nullptr, to_qstring(tr_utf8("device_settings_dlg", "Error")),
                       to_qstring(tr_utf8("device_settings_dlg", "Not matching panel nums")));
            return false;
        }
    }
    // Runs only after every check passed; its exceptions reach the caller.
    op(*p, device);
    return true;
}

bool device_settings_dlg::confirm_clear(const char* text)
{
    prompt_box box;
    box.icon = QMessageBox::Question;
    box.title = to_qstring(tr_utf8("device_settings_dlg", "Clear"));
    box.text = to_qstring(tr_utf8("device_settings_dlg", text));
    box.buttons = QStringList { to_qstring(tr_utf8("device_settings_dlg", "Yes")),
                                to_qstring(tr_utf8("device_settings_dlg", "Cancel")) };
    box.default_button = 0;
    box.escape_button = 1;
    // A box closed without an answer is no consent to clear a device.
    const int answer = prompt::current().message(nullptr, box);
    // Yes is button 0 and consents; Cancel is button 1 and refuses.
    return answer != 1 && answer != -1;
}

void device_settings_dlg::show_password_written()
{
    prompt_box box;
    box.icon = QMessageBox::Information;
    box.title = to_qstring(tr_utf8("device_settings_dlg", "Pass Write"));
    box.text = to_qstring(tr_utf8("device_settings_dlg", "Password writed"));
    box.buttons = QStringList { to_qstring(tr_utf8("device_settings_dlg", "Close")) };
    box.default_button = 0;
    box.escape_button = 0;
    prompt::current().message(this, box);
}

void device_settings_dlg::on_write_current_time()
{
    run_operation(true, true, [this](protocol& p, module_unit&) {
        // The events processed at the end run while the button is still disabled, so clicks queued
        // during the write do not start a second one.
        disabled_button busy(ui_->write_current_time);
        QDateTime now = QDateTime::currentDateTime();
        // Drops the milliseconds: 12:34:56.789 is written as 12:34:56.
        now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        p.write_time(from_qdatetime(now));
        QCoreApplication::processEvents();
    });
}

void device_settings_dlg::on_write_time()
{
    run_operation(true, true, [this](protocol& p, module_unit&) {
        disabled_button busy(ui_->write_time);
        // Writes the time in the dev_time editor, which on_read_time fills and the user may
        // change.
        p.write_time(from_qdatetime(ui_->dev_time->dateTime()));
        QCoreApplication::processEvents();
    });
}

void device_settings_dlg::on_read_time()
{
    run_operation(true, false, [this](protocol& p, module_unit&) {
        ui_->dev_time->setDateTime(to_qdatetime(p.read_time()));
        // The first successful read enables the write of a chosen time.
        time_read_ = true;
        update_controls();
    });
}

void device_settings_dlg::on_timer()
{
    ui_->curr_time->setDateTime(QDateTime::currentDateTime());
}

void device_settings_dlg::on_clear_event_archive()
{
    // QT_TRANSLATE_NOOP only marks the text; confirm_clear translates it in the same context.
    if (!confirm_clear(QT_TRANSLATE_NOOP("device_settings_dlg", "Archive will be cleared, continue?")))
        return;
    // Nothing is opened when the user refuses.
    run_operation(true, true, [](protocol& p, module_unit&) { p.clear_arch(); });
}

void device_settings_dlg::on_clear_stat()
{
    if (!confirm_clear(QT_TRANSLATE_NOOP("device_settings_dlg", "Stat will be cleared, continue?")))
        return;
    run_operation(true, true, [](protocol& p, module_unit&) {
        std::array<std::uint8_t, 9> all;
        all.fill(0xFF);
        p.clear_stat(all.data(), static_cast<std::uint32_t>(all.size()), 3000);
    });
}

void device_settings_dlg::on_clear_trends()
{
    if (!confirm_clear(QT_TRANSLATE_NOOP("device_settings_dlg", "Trends will be cleared, continue?")))
        return;
    run_operation(true, true, [](protocol& p, module_unit&) {
        std::array<std::uint8_t, 9> all;
        all.fill(0xFF);
        p.clear_trends(all.data(), static_cast<std::uint32_t>(all.size()));
    });
}

void device_settings_dlg::on_write_pass()
{
    // Set only when every step ran, so the confirmation never follows a refused TCP check or an
    // exception.
    bool written = false;
    run_operation(true, true, [this, &written](protocol& p, module_unit& device) {
        // Over TCP the device password is checked first; a refusal ends the operation without a
        // message.
        if (device.comm.use_tcp && !check_device_password(this, p, device))
            return;
        // The cast relies on the panel buttons being hidden while the processor is selected.
        const auto& pn = static_cast<const panel&>(device);
        {
            // The inner scope wipes the user password's copies before the admin password is taken.
            wiped_field user(password_from_edit(pn.ver, *ui_->pass));
            wiped_text text(user.field);
            write_panel_password(p, text.text, pn, 0);
        }
        const std::uint32_t code = pn.type_code();
        // Slot 1, the admin password, goes to 1601 panels and to 1553 and 1585 panels with letter
        // 'G' or later.
        if (code == device_code::panel_1601
            || ((code == device_code::panel_1553 || code == device_code::panel_1585) && pn.ver.modpo >= 'G')) {
            wiped_field admin(password_from_edit(pn.ver, *ui_->admin_pass));
            wiped_text text(admin.field);
            write_panel_password(p, text.text, pn, 1);
        }
        // Waits pass_write_wait_ms after the writes before success is reported.
        protocol_wait(p, pass_write_wait_ms);
        written = true;
    });
    if (written)
        show_password_written();
}

void device_settings_dlg::on_read_pass()
{
    run_operation(true, false, [this](protocol& p, module_unit& device) {
        if (device.comm.use_tcp && !check_device_password(this, p, device))
            return;
        const auto& pn = static_cast<const panel&>(device);
        // Slot 0 fills the user field and slot 1 the admin field, whether or not the admin field
        // is visible.
        show_panel_field(pn, *ui_->pass, p, 0);
        show_panel_field(pn, *ui_->admin_pass, p, 1);
    });
}

void device_settings_dlg::on_write_pass_proc()
{
    bool written = false;
    // No wait cursor and no panel number check for the processor's password.
    run_operation(false, false, [this, &written](protocol& p, module_unit& device) {
        if (device.comm.use_tcp && !check_device_password(this, p, device))
            return;
        wiped_field field(password_from_edit(device.ver, *ui_->pass));
        write_device_password(p, field.field);
        written = true;
    });
    if (written)
        show_password_written();
}

void device_settings_dlg::on_read_pass_proc()
{
    run_operation(false, false, [this](protocol& p, module_unit& device) {
        if (device.comm.use_tcp && !check_device_password(this, p, device))
            return;
        wiped_field field(read_device_password(p));
        // The text ends at the first zero byte, or at the field's end when it has none.
        const auto end = std::find(field.field.begin(), field.field.end(), std::uint8_t(0));
        QByteArray bytes(reinterpret_cast<const char*>(field.field.data()), static_cast<int>(end - field.field.begin()));
        ui_->pass->setText(QString::fromUtf8(bytes));
        // The byte copy is wiped after the edit has its text.
        wipe_bytes(bytes.data(), static_cast<std::size_t>(bytes.size()));
    });
}

void device_settings_dlg::on_change_parameters()
{
    module_unit& device = *selected_module();
    exch_params_dlg dlg(this, device.comm, is_processor(device), device.ver, false);
    // 1 is QDialog::Accepted; anything else keeps the old settings.
    if (run_dialog(dlg) != 1)
        return;
    // The new parameters replace the selected module's own, and the shown description follows.
    device.comm = dlg.params();
    refresh_parameters();
}

void device_settings_dlg::on_help()
{
    show_help(effectiveWinId(), help_topic_path(QStringLiteral("module_settings")));
}
