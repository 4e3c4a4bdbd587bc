// The device settings dialog: its form, the controls by device kind and letter, and its
// operations against the simulator (clock, clears with their question, passwords, the panel
// number check, failures), with every box answered through the scripted prompt.
#include "gui/dialogs/device_settings_dlg.h"

#include "device_dialog_support.h"

#include "gui/dialogs/exch_params_dlg.h"
#include "gui/dialogs/input_pass_dlg.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/memory_map.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/zelta7.h"

#include "support/exceptions_log.h"
#include "support/gui_scripted_prompt.h"
#include "support/help_capture.h"
#include "support/zsim_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using dialog_test::dialog_script;
using dialog_test::device_version;
using dialog_test::dlg_child;
using dialog_test::hex_of;
using dialog_test::packed_digits;

namespace {

// A bus address of each device of the root, and a simulator serving the chosen ones.
class settings_dialog : public ::testing::Test {
protected:
    settings_dialog()
    {
        // The processor sits at bus address 1 and panel i at 41 + i, so panel 2 is at 43 and panel
        // 3 at 44.
        root.cpu.comm.addr = 1;
        for (std::size_t i = 0; i < root.panels.size(); ++i)
            root.panels[i].comm.addr = static_cast<std::uint8_t>(41 + i);
    }

    // Starts one simulator serving only the listed devices, each at its configured address under
    // its configured identification.
    void start(const std::vector<const module_unit*>& devices)
    {
        std::vector<std::string> options;
        for (const module_unit* m : devices) {
            const auto o = dialog_test::device_option(*m, m->comm.addr);
            options.insert(options.end(), o.begin(), o.end());
        }
        sim = std::make_unique<test::zsim_process>(options);
        // The protocol seam is installed after the simulator exists; members are destroyed in
        // reverse order, so the seam is removed before the simulator goes.
        protocols = std::make_unique<dialog_test::sim_protocols>(*sim);
    }

    // Selects the device by address, then sends the line to it; only the second reply is returned.
    std::string control(int address, const std::string& line)
    {
        sim->control("device " + std::to_string(address));
        return sim->control(line);
    }

    // The panel at position i with a version, serving its own number.
    panel& use_panel(std::size_t i, const version& v)
    {
        root.panels[i].set_version(v);
        return root.panels[i];
    }

    // Writes the panel's number as two hex digits into the byte after the header base of its
    // image; the number must fit in one byte.
    void set_panel_number(const panel& pn, int number)
    {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", number);
        control(pn.comm.addr, "poke " + std::to_string(pn.image_address(panel_header_base) + 1) + " " + hex);
    }

    // Moves the combo and calls on_change_module with the same index, so the selected module
    // follows the combo as a user's choice would.
    void choose(device_settings_dlg& dlg, int index)
    {
        auto* modules = dlg_child<QComboBox>(dlg, "modules");
        modules->setCurrentIndex(index);
        dlg.on_change_module(index);
    }

    zelta7 root;
    // Null until start; tests that never call start run the dialog without a simulator.
    std::unique_ptr<test::zsim_process> sim;
    std::unique_ptr<dialog_test::sim_protocols> protocols;
    // Records every message box of the test, and answers them with the button chosen beforehand.
    test::scripted_prompt prompt;
};

} // namespace

TEST_F(settings_dialog, form)
{
    device_settings_dlg dlg(nullptr, &root);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Device settings"));
    EXPECT_EQ(dlg.size(), QSize(411, 236));
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_FALSE(dlg.isSizeGripEnabled());

    auto* modules = dlg_child<QComboBox>(dlg, "modules");
    // Nine modules: the processor first, then each panel under its display name.
    ASSERT_EQ(modules->count(), 9);
    EXPECT_EQ(modules->itemText(0), QStringLiteral("Processor"));
    for (int i = 1; i < 9; ++i)
        EXPECT_EQ(modules->itemText(i).toStdString(), root.panels[static_cast<std::size_t>(i - 1)].display_name());
    EXPECT_EQ(modules->currentIndex(), 0);
    EXPECT_EQ(dlg.selected_module(), &root.cpu);
    // The read-only field shows the description of the selected device's exchange settings; the
    // parameters are changed only through the ... button.
    EXPECT_EQ(dlg_child<QLineEdit>(dlg, "parameters")->text().toStdString(), root.cpu.comm.description());
    EXPECT_TRUE(dlg_child<QLineEdit>(dlg, "parameters")->isReadOnly());
    EXPECT_EQ(dlg_child<QPushButton>(dlg, "change_parameters")->text(), QStringLiteral("..."));
    EXPECT_EQ(dlg_child<QPushButton>(dlg, "change_parameters")->maximumWidth(), 25);
    EXPECT_EQ(dlg_child<QLabel>(dlg, "label")->buddy(), dlg_child<QPushButton>(dlg, "change_parameters"));

    auto* tabs = dlg_child<QTabWidget>(dlg, "tabWidget");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Time"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Archive"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Password"));
    // The dialog opens on the third tab, Password.
    EXPECT_EQ(tabs->currentIndex(), 2);

    auto* curr = dlg_child<QDateTimeEdit>(dlg, "curr_time");
    // The current time is a disabled display; only the device time is editable, with a calendar
    // popup.
    EXPECT_FALSE(curr->isEnabled());
    EXPECT_EQ(curr->buttonSymbols(), QAbstractSpinBox::NoButtons);
    EXPECT_EQ(curr->displayFormat(), QStringLiteral("dd.MM.yyyy H:mm:ss"));
    auto* dev = dlg_child<QDateTimeEdit>(dlg, "dev_time");
    EXPECT_TRUE(dev->calendarPopup());
    EXPECT_EQ(dev->displayFormat(), QStringLiteral("dd.MM.yyyy H:mm:ss"));
    const std::vector<std::pair<const char*, const char*>> buttons {
        {"write_current_time", "Write &current"}, {"write_time", "&Write"}, {"read_time", "&Read"},
        {"clear_arch", "Clear &events"}, {"clear_stat", "Clear &statistics"}, {"clear_trends", "Clear trends"},
        {"write_pass", "&Write"}, {"read_pass", "&Read"}, {"write_pass_proc", "&Write"}, {"read_pass_proc", "&Read"},
        {"close", "Close"}};
    for (const auto& b : buttons)
        EXPECT_EQ(dlg_child<QPushButton>(dlg, b.first)->text(), QLatin1String(b.second)) << b.first;
    EXPECT_EQ(dlg_child<QLabel>(dlg, "admin_pass_lb")->text(), QStringLiteral("Admin password"));

    // The specified tab order, with the extra fields in their places between.
    const std::vector<const char*> order {"modules", "parameters", "change_parameters", "tabWidget", "curr_time",
                                          "dev_time", "write_current_time", "write_time", "read_time", "clear_arch",
                                          "clear_stat", "pass", "write_pass", "read_pass", "close"};
    // The focus chain is walked from modules until it returns to its start; the 500 cap stops a
    // chain that never closes.
    std::vector<QWidget*> chain {dlg_child<QWidget>(dlg, order.front())};
    for (QWidget* k = chain.front()->nextInFocusChain(); k != chain.front() && chain.size() < 500; k = k->nextInFocusChain())
        chain.push_back(k);
    std::size_t previous = 0;
    // Each listed widget must come later in the chain than the one before it; unlisted widgets may
    // lie between them.
    for (std::size_t i = 1; i < order.size(); ++i) {
        const auto at = std::find(chain.begin(), chain.end(), dlg_child<QWidget>(dlg, order[i]));
        ASSERT_NE(at, chain.end()) << order[i];
        const auto position = static_cast<std::size_t>(at - chain.begin());
        EXPECT_GT(position, previous) << order[i - 1] << " -> " << order[i];
        previous = position;
    }

    // The passwords echo as dots, each with its own toggle.
    for (const auto& pair : {std::make_pair("pass", "show_pass"), std::make_pair("admin_pass", "show_admin_pass")}) {
        // Each checkbox switches its own field between password echo and normal echo, both ways.
        auto* edit = dlg_child<QLineEdit>(dlg, pair.first);
        auto* show = dlg_child<QCheckBox>(dlg, pair.second);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        show->setChecked(true);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
        show->setChecked(false);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    }
}

TEST_F(settings_dialog, clock_and_help)
{
    test::help_capture capture;
    device_settings_dlg dlg(nullptr, &root);
    auto* curr = dlg_child<QDateTimeEdit>(dlg, "curr_time");
    // The field is set far in the past; within 400 ms it must be within 3 seconds of the current
    // time again.
    curr->setDateTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
    QTest::qWait(400);
    EXPECT_LT(std::llabs(curr->dateTime().secsTo(QDateTime::currentDateTime())), 3);

    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    // F1 opens exactly one help page.
    QTest::keyClick(&dlg, Qt::Key_F1);
    ASSERT_EQ(capture.opened_pages().size(), 1u);
    const QString page = QStringLiteral("module_settings.htm");
    // The anchored page is expected only when the help file exists in the program's help folder;
    // otherwise the start page.
    const QUrl expected = QFile::exists(QDir(test::help_capture::program_help_folder()).filePath(page))
        ? test::help_capture::page_url(page, QStringLiteral("ANCHOR1"))
        : test::help_capture::start_url();
    EXPECT_EQ(capture.opened_pages()[0].url, expected);
}

namespace {

struct controls_case {
    const char* name;
    int index; // 0 the processor, else panel index - 1
    // The device type code set on the chosen device.
    std::uint32_t code;
    // The firmware letter, stored in the version's modpo byte.
    char letter;
    bool password_tab;
    const char* pass_label;
    bool admin;
    bool clear_stat;
    bool clear_trends;
    // The maximum length of both password fields.
    int length;
    // Whether both fields get an integer validator.
    bool numeric;
};

class settings_controls : public ::testing::TestWithParam<controls_case> {};

} // namespace

TEST_P(settings_controls, by_kind_and_letter)
{
    const controls_case& c = GetParam();
    // A root of its own per case, with the version set only on the device under test.
    zelta7 root;
    if (c.index == 0)
        root.cpu.ver = device_version(c.code, c.letter);
    else
        root.panels[static_cast<std::size_t>(c.index - 1)].set_version(device_version(c.code, c.letter));
    device_settings_dlg dlg(nullptr, &root);
    auto* modules = dlg_child<QComboBox>(dlg, "modules");
    modules->setCurrentIndex(c.index);
    dlg.on_change_module(c.index);

    auto* tabs = dlg_child<QTabWidget>(dlg, "tabWidget");
    EXPECT_EQ(tabs->isTabEnabled(2), c.password_tab);
    auto* label = dlg_child<QLabel>(dlg, "pass_lb");
    EXPECT_EQ(label->text(), QLatin1String(c.pass_label));
    EXPECT_EQ(label->isEnabled(), c.password_tab);
    const bool processor = c.index == 0;
    // The processor shows its own pair of password buttons and hides the panel pair; panels do the
    // reverse.
    EXPECT_EQ(!dlg_child<QWidget>(dlg, "write_pass_proc")->isHidden(), processor);
    EXPECT_EQ(!dlg_child<QWidget>(dlg, "read_pass_proc")->isHidden(), processor);
    EXPECT_EQ(!dlg_child<QWidget>(dlg, "write_pass")->isHidden(), !processor);
    EXPECT_EQ(!dlg_child<QWidget>(dlg, "read_pass")->isHidden(), !processor);
    EXPECT_EQ(!dlg_child<QWidget>(dlg, "admin_pass_lb")->isHidden(), c.admin);
    EXPECT_EQ(!dlg_child<QWidget>(dlg, "admin_pass")->isHidden(), c.admin);
    EXPECT_EQ(dlg_child<QWidget>(dlg, "clear_stat")->isEnabled(), c.clear_stat);
    EXPECT_EQ(dlg_child<QWidget>(dlg, "clear_trends")->isEnabled(), c.clear_trends);
    EXPECT_TRUE(dlg_child<QWidget>(dlg, "clear_arch")->isEnabled());
    EXPECT_FALSE(dlg_child<QWidget>(dlg, "write_time")->isEnabled());

    auto* pass = dlg_child<QLineEdit>(dlg, "pass");
    auto* admin = dlg_child<QLineEdit>(dlg, "admin_pass");
    EXPECT_EQ(pass->maxLength(), c.length);
    EXPECT_EQ(admin->maxLength(), c.length);
    EXPECT_EQ(pass->validator() != nullptr, c.numeric);
    EXPECT_EQ(admin->validator() != nullptr, c.numeric);
    // Numeric panels give each field its own QIntValidator with range 0 to 99999999, so eight
    // digits at most.
    if (c.numeric) {
        EXPECT_NE(pass->validator(), admin->validator());
        const auto* v = qobject_cast<const QIntValidator*>(pass->validator());
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->bottom(), 0);
        EXPECT_EQ(v->top(), 99999999);
    }
    // The processor's fields start empty; a panel's start with the default passwords.
    EXPECT_EQ(pass->text(), processor ? QString() : QStringLiteral("40736285"));
    EXPECT_EQ(admin->text(), processor ? QString() : QStringLiteral("59160374"));
}

// Processor letter O disables the password tab; a 1553 panel has no trend clear and shows the
// admin field only from letter G; a 1601 with letter P takes 16 characters of any kind.
INSTANTIATE_TEST_SUITE_P(
    table, settings_controls,
    ::testing::Values(
        controls_case {"processor_S", 0, device_code::processor_785, 'S', true, "Write Password", false, false, false, 8,
                       false},
        controls_case {"processor_P", 0, device_code::processor_785, 'P', true, "Write Password", false, false, false, 8,
                       false},
        controls_case {"processor_O", 0, device_code::processor_785, 'O', false, "Write Password", false, false, false, 8,
                       false},
        controls_case {"processor_801", 0, device_code::processor_801, 'S', true, "Write Password", false, false, false,
                       8, false},
        controls_case {"panel_1553_F", 3, device_code::panel_1553, 'F', true, "Use Passwrd", false, true, false, 8, true},
        controls_case {"panel_1553_G", 3, device_code::panel_1553, 'G', true, "Use Passwrd", true, true, false, 8, true},
        controls_case {"panel_1585_H", 1, device_code::panel_1585, 'H', true, "Use Passwrd", true, true, true, 8, true},
        controls_case {"panel_1601_M", 8, device_code::panel_1601, 'M', true, "Use Passwrd", true, true, true, 8, true},
        controls_case {"panel_1601_P", 8, device_code::panel_1601, 'P', true, "Use Passwrd", true, true, true, 16,
                       false}),
    [](const ::testing::TestParamInfo<controls_case>& info) { return std::string(info.param.name); });

TEST_F(settings_dialog, a_text_panel_after_a_numeric_one_takes_any_characters)
{
    root.panels[0].set_version(device_version(device_code::panel_1553, 'L'));
    root.panels[1].set_version(device_version(device_code::panel_1601, 'P'));
    device_settings_dlg dlg(nullptr, &root);
    // Index 1 is a numeric 1553 panel and index 2 a 1601 P: switching must remove the validators,
    // not keep those of the last panel.
    choose(dlg, 1);
    EXPECT_NE(dlg_child<QLineEdit>(dlg, "pass")->validator(), nullptr);
    choose(dlg, 2);
    EXPECT_EQ(dlg_child<QLineEdit>(dlg, "pass")->validator(), nullptr);
    EXPECT_EQ(dlg_child<QLineEdit>(dlg, "admin_pass")->validator(), nullptr);
    // Back on the processor, the panel's default password is not carried over.
    choose(dlg, 0);
    EXPECT_EQ(dlg_child<QLineEdit>(dlg, "pass")->text(), QString());
}

TEST_F(settings_dialog, default_passwords_come_from_the_user_settings)
{
    {
        // The settings are written in their own scope, so the QSettings object is gone before the
        // dialog reads them.
        QSettings s(QStringLiteral("zcfg7"), QString());
        s.beginGroup(QStringLiteral("device_settings_dlg"));
        s.setValue(QStringLiteral("default_pass"), QStringLiteral("11112222"));
        s.setValue(QStringLiteral("default_admin_pass"), QStringLiteral("33334444"));
    }
    device_settings_dlg dlg(nullptr, &root);
    choose(dlg, 4);
    EXPECT_EQ(dlg_child<QLineEdit>(dlg, "pass")->text(), QStringLiteral("11112222"));
    EXPECT_EQ(dlg_child<QLineEdit>(dlg, "admin_pass")->text(), QStringLiteral("33334444"));
    // Removing the group makes the next panel choice fall back to the built-in defaults, so the
    // defaults are read at each choice, and later tests do not see these values.
    QSettings(QStringLiteral("zcfg7"), QString()).remove(QStringLiteral("device_settings_dlg"));
    choose(dlg, 5);
    EXPECT_EQ(dlg_child<QLineEdit>(dlg, "pass")->text(), QStringLiteral("40736285"));
    EXPECT_EQ(dlg_child<QLineEdit>(dlg, "admin_pass")->text(), QStringLiteral("59160374"));
}

TEST_F(settings_dialog, time_read_and_write_round_trip)
{
    panel& pn = use_panel(1, device_version(device_code::panel_1601, 'P'));
    start({&root.cpu, &pn});
    // The simulated processor clock is set; the dialog reads from the processor, the module
    // selected at start.
    control(1, "setclock 2030 2 3 4 5 6");
    device_settings_dlg dlg(nullptr, &root);
    auto* write = dlg_child<QPushButton>(dlg, "write_time");
    auto* dev = dlg_child<QDateTimeEdit>(dlg, "dev_time");
    // Writing is refused until the device time has been read once.
    EXPECT_FALSE(write->isEnabled());

    dlg.on_read_time();
    EXPECT_TRUE(write->isEnabled());
    // A 3-second margin allows for the time the exchange takes.
    EXPECT_LT(std::llabs(dev->dateTime().secsTo(QDateTime(QDate(2030, 2, 3), QTime(4, 5, 6)))), 3);
    // The busy cursor is restored once the operation ends.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    dev->setDateTime(QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9)));
    dlg.on_write_time();
    EXPECT_TRUE(write->isEnabled());
    // The simulator reports its clock as yyyy-MM-dd HH:mm:ss text.
    const QDateTime written = QDateTime::fromString(QString::fromStdString(control(1, "clock")), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_LT(std::llabs(written.secsTo(QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9)))), 3) << written.toString().toStdString();

    dlg.on_write_current_time();
    EXPECT_TRUE(dlg_child<QPushButton>(dlg, "write_current_time")->isEnabled());
    const QDateTime now = QDateTime::fromString(QString::fromStdString(control(1, "clock")), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_LT(std::llabs(now.secsTo(QDateTime::currentDateTime())), 3) << now.toString().toStdString();

    // Once read, writing stays open for every device of the dialog.
    choose(dlg, 2);
    // Index 2 is panel 1, the 1601 started above; writing stays enabled after the switch and the
    // write reaches that panel's clock.
    EXPECT_TRUE(write->isEnabled());
    control(pn.comm.addr, "setclock 2029 1 1 0 0 0");
    dlg.on_write_time();
    const QDateTime panel_time = QDateTime::fromString(QString::fromStdString(control(pn.comm.addr, "clock")),
                                                       QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_LT(std::llabs(panel_time.secsTo(QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9)))), 3);
    EXPECT_TRUE(prompt.boxes().empty());
}

TEST_F(settings_dialog, a_failed_time_write_passes_its_error_out_with_the_button_back)
{
    // Each failing write throws protocol::error out of the slot, yet the button is enabled again
    // and the busy cursor removed.
    start({&root.cpu});
    device_settings_dlg dlg(nullptr, &root);
    dlg.on_read_time();
    sim->control("fault refuse always 0x03");
    EXPECT_THROW(dlg.on_write_time(), protocol::error);
    EXPECT_TRUE(dlg_child<QPushButton>(dlg, "write_time")->isEnabled());
    EXPECT_THROW(dlg.on_write_current_time(), protocol::error);
    EXPECT_TRUE(dlg_child<QPushButton>(dlg, "write_current_time")->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(settings_dialog, clears_ask_first_and_go_on_only_with_consent)
{
    panel& pn = use_panel(3, device_version(device_code::panel_1601, 'P'));
    start({&root.cpu, &pn});
    device_settings_dlg dlg(nullptr, &root);

    // Cancel, and a box closed without any button, both leave the device untouched: the simulator
    // counts no request.
    prompt.answer_button(QStringLiteral("Cancel"));
    dlg.on_clear_event_archive();
    // Closed without an answer: no consent either.
    prompt.answer_button(QString());
    dlg.on_clear_event_archive();
    EXPECT_EQ(sim->count(), 0u);
    ASSERT_EQ(prompt.boxes().size(), 2u);
    const prompt_box& question = prompt.boxes()[0];
    EXPECT_EQ(question.icon, QMessageBox::Question);
    EXPECT_EQ(question.title, QStringLiteral("Clear"));
    EXPECT_EQ(question.text, QStringLiteral("Archive will be cleared, continue?"));
    EXPECT_EQ(question.buttons, (QStringList {QStringLiteral("Yes"), QStringLiteral("Cancel")}));
    // The question box has no parent.
    EXPECT_EQ(prompt.parents()[0], nullptr);

    prompt.answer_button(QStringLiteral("Yes"));
    dlg.on_clear_event_archive();
    // With Yes the processor logs one archive clear.
    EXPECT_NE(control(1, "log").find("archives=1"), std::string::npos);

    // Index 4 is panel 3; refused stat and trend clears leave both fields of its log empty.
    choose(dlg, 4);
    const std::string all = std::string(18, 'f');
    prompt.answer_button(QStringLiteral("Cancel"));
    dlg.on_clear_stat();
    prompt.answer_button(QStringLiteral("Cancel"));
    dlg.on_clear_trends();
    std::string log = control(pn.comm.addr, "log");
    EXPECT_NE(log.find("trends= "), std::string::npos) << log;
    EXPECT_EQ(log.substr(log.size() - 6), "stats=") << log;

    prompt.answer_button(QStringLiteral("Yes"));
    dlg.on_clear_stat();
    prompt.answer_button(QStringLiteral("Yes"));
    dlg.on_clear_trends();
    prompt.answer_button(QStringLiteral("Yes"));
    dlg.on_clear_event_archive();
    log = control(pn.comm.addr, "log");
    EXPECT_NE(log.find("archives=1"), std::string::npos) << log;
    // Accepted stat and trend clears are logged with the value held in all, 18 'f' characters.
    EXPECT_NE(log.find("stats=" + all), std::string::npos) << log;
    EXPECT_NE(log.find("trends=" + all), std::string::npos) << log;
    // Eight boxes: two refused archive clears, one accepted, two refused panel clears and three
    // accepted.
    ASSERT_EQ(prompt.boxes().size(), 8u);
    EXPECT_EQ(prompt.boxes()[3].text, QStringLiteral("Stat will be cleared, continue?"));
    EXPECT_EQ(prompt.boxes()[4].text, QStringLiteral("Trends will be cleared, continue?"));
}

TEST_F(settings_dialog, a_device_of_another_version_is_not_cleared)
{
    start({&root.cpu});
    const version configured = root.cpu.ver;
    // The configured letter is lowered after the simulator was started with the original one, so
    // device and configuration disagree.
    root.cpu.ver.modpo = static_cast<std::uint8_t>(configured.modpo - 1);
    device_settings_dlg dlg(nullptr, &root);
    prompt.answer_button(QStringLiteral("Yes"));
    // The clear is refused with an exception after the question was answered, and the archive is
    // not cleared.
    EXPECT_THROW(dlg.on_clear_event_archive(), exception);
    ASSERT_EQ(prompt.boxes().size(), 1u);
    EXPECT_NE(control(1, "log").find("archives=0"), std::string::npos);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(settings_dialog, panels_1553_and_1585_must_answer_with_their_number)
{
    panel& numbered = use_panel(2, device_version(device_code::panel_1553, 'L'));
    panel& other = use_panel(3, device_version(device_code::panel_1585, 'H'));
    panel& free = use_panel(4, device_version(device_code::panel_1601, 'P'));
    start({&numbered, &other, &free});
    device_settings_dlg dlg(nullptr, &root);

    // Index 3 is the 1553 panel at address 43, whose number was never set; Yes is followed by a
    // Critical Error box without parent, and nothing is cleared.
    choose(dlg, 3);
    prompt.answer_button(QStringLiteral("Yes"));
    dlg.on_clear_event_archive();
    ASSERT_EQ(prompt.boxes().size(), 2u);
    const prompt_box& refusal = prompt.boxes()[1];
    EXPECT_EQ(refusal.icon, QMessageBox::Critical);
    EXPECT_EQ(refusal.title, QStringLiteral("Error"));
    EXPECT_EQ(refusal.text, QStringLiteral("Not matching panel nums"));
    EXPECT_EQ(prompt.parents()[1], nullptr);
    EXPECT_NE(control(numbered.comm.addr, "log").find("archives=0"), std::string::npos);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Another panel's number is refused too; its own number lets the operation through.
    set_panel_number(numbered, 44);
    // Number 44 is refused for the panel at 43; 43, its own bus address, lets the clear through.
    prompt.answer_button(QStringLiteral("Yes"));
    dlg.on_clear_event_archive();
    EXPECT_EQ(prompt.boxes().back().text, QStringLiteral("Not matching panel nums"));
    set_panel_number(numbered, 43);
    prompt.answer_button(QStringLiteral("Yes"));
    dlg.on_clear_event_archive();
    EXPECT_NE(control(numbered.comm.addr, "log").find("archives=1"), std::string::npos);

    // The 1585 panel at 44 is accepted with number 44.
    choose(dlg, 4);
    set_panel_number(other, 44);
    prompt.answer_button(QStringLiteral("Yes"));
    dlg.on_clear_event_archive();
    EXPECT_NE(control(other.comm.addr, "log").find("archives=1"), std::string::npos);

    // A 1601 is never asked for its number; reading the clock asks no panel.
    choose(dlg, 5);
    // The 1601 panel needs no number set before its clear.
    prompt.answer_button(QStringLiteral("Yes"));
    dlg.on_clear_event_archive();
    EXPECT_NE(control(free.comm.addr, "log").find("archives=1"), std::string::npos);
    const std::size_t boxes = prompt.boxes().size();
    // The 1553 panel is given a number that does not match, yet reading the time shows no box.
    set_panel_number(numbered, 0);
    choose(dlg, 3);
    dlg.on_read_time();
    EXPECT_EQ(prompt.boxes().size(), boxes);
}

TEST_F(settings_dialog, panel_passwords_round_trip)
{
    panel& numeric = use_panel(2, device_version(device_code::panel_1553, 'L'));
    panel& text = use_panel(5, device_version(device_code::panel_1601, 'P'));
    start({&numeric, &text});
    set_panel_number(numeric, 43);
    device_settings_dlg dlg(nullptr, &root);
    // A short wait keeps the test quick; the elapsed time below shows the write waits at least
    // this long.
    dlg.pass_write_wait_ms = 300;
    auto* pass = dlg_child<QLineEdit>(dlg, "pass");
    auto* admin = dlg_child<QLineEdit>(dlg, "admin_pass");

    choose(dlg, 3);
    pass->setText(QStringLiteral("12345678"));
    admin->setText(QStringLiteral("87654321"));
    QElapsedTimer clock;
    clock.start();
    dlg.on_write_pass();
    EXPECT_GE(clock.elapsed(), 300);
    ASSERT_EQ(prompt.boxes().size(), 1u);
    EXPECT_EQ(prompt.boxes()[0].icon, QMessageBox::Information);
    EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Pass Write"));
    EXPECT_EQ(prompt.boxes()[0].text, QStringLiteral("Password writed"));
    EXPECT_EQ(prompt.boxes()[0].buttons, QStringList {QStringLiteral("Close")});
    // A numeric password is stored packed, low nibble first: digits 1 and 2 become 1 | 2 << 4 =
    // 0x21, so 12345678 reads back as 21436587.
    EXPECT_EQ(control(numeric.comm.addr, "peek " + std::to_string(panel_password_address(numeric, 0)) + " 4"), "21436587");
    EXPECT_EQ(control(numeric.comm.addr, "peek " + std::to_string(panel_password_address(numeric, 1)) + " 4"), "78563412");
    EXPECT_NE(control(numeric.comm.addr, "log").find("d1=0"), std::string::npos);
    pass->clear();
    admin->clear();
    // Reading unpacks both passwords into the fields again.
    dlg.on_read_pass();
    EXPECT_EQ(pass->text(), QStringLiteral("12345678"));
    EXPECT_EQ(admin->text(), QStringLiteral("87654321"));

    // Index 6 is the 1601 text panel: each password is a 16-byte field padded with zero bytes.
    choose(dlg, 6);
    pass->setText(QStringLiteral("Secret"));
    admin->setText(QString::fromUtf8("Админ"));
    dlg.on_write_pass();
    EXPECT_EQ(control(text.comm.addr, "peek " + std::to_string(panel_password_address(text, 0)) + " 16"),
              hex_of(std::string("Secret") + std::string(10, '\0')));
    EXPECT_EQ(control(text.comm.addr, "peek " + std::to_string(panel_password_address(text, 1)) + " 16"),
              hex_of(std::string("\xC0\xE4\xEC\xE8\xED") + std::string(11, '\0')));
    pass->clear();
    admin->clear();
    dlg.on_read_pass();
    EXPECT_EQ(pass->text(), QStringLiteral("Secret"));
    EXPECT_EQ(admin->text(), QString::fromUtf8("Админ"));
    // Two boxes, one per write; reads add none.
    EXPECT_EQ(prompt.boxes().size(), 2u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(settings_dialog, processor_password_round_trip)
{
    start({&root.cpu});
    device_settings_dlg dlg(nullptr, &root);
    auto* pass = dlg_child<QLineEdit>(dlg, "pass");
    pass->setText(QStringLiteral("4321"));
    dlg.on_write_pass_proc();
    ASSERT_EQ(prompt.boxes().size(), 1u);
    EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Pass Write"));
    // The processor password lives in the password area of the processor type's image, in eight
    // bytes padded with zeros; writing also restarts the processor once.
    const std::uint32_t address = image_area_base(image_area::password, root.cpu.type_code());
    EXPECT_EQ(control(1, "peek " + std::to_string(address) + " 8"), hex_of(std::string("4321") + std::string(4, '\0')));
    EXPECT_NE(control(1, "log").find("restarts=1"), std::string::npos);
    pass->clear();
    dlg.on_read_pass_proc();
    EXPECT_EQ(pass->text(), QStringLiteral("4321"));

    // Eight characters without a zero byte are all shown.
    control(1, "poke " + std::to_string(address) + " " + hex_of(std::string("abcdefgh")));
    // With no zero byte in the eight, all eight characters are shown.
    dlg.on_read_pass_proc();
    EXPECT_EQ(pass->text(), QStringLiteral("abcdefgh"));
}

TEST_F(settings_dialog, over_tcp_the_stored_password_is_asked_first)
{
    panel& pn = use_panel(2, device_version(device_code::panel_1553, 'L'));
    pn.comm.use_tcp = true;
    root.cpu.comm.use_tcp = true;
    start({&root.cpu, &pn});
    set_panel_number(pn, 43);
    // Admin password 24681357 in the panel, processor password "cpu9" in the processor.
    control(pn.comm.addr, "poke " + std::to_string(panel_password_address(pn, 1)) + " " + hex_of(packed_digits("24681357")));
    // Over TCP each write or processor read first asks for the stored password through an input
    // dialog.
    const std::uint32_t cpu_address = image_area_base(image_area::password, root.cpu.type_code());
    control(1, "poke " + std::to_string(cpu_address) + " " + hex_of(std::string("cpu9")));

    std::optional<QString> entered;
    dialog_script script([&](QDialog& d) {
        auto* dlg = qobject_cast<input_pass_dlg*>(&d);
        // An input dialog is accepted only while entered holds a value; any other dialog, or no
        // value, returns 0, standing for a cancelled dialog.
        if (dlg == nullptr || !entered)
            return 0;
        dlg->findChild<QLineEdit*>(QStringLiteral("pass"))->setText(*entered);
        dlg->on_check();
        return dlg->result();
    });
    device_settings_dlg dlg(nullptr, &root);
    dlg.pass_write_wait_ms = 0;
    auto* pass = dlg_child<QLineEdit>(dlg, "pass");
    choose(dlg, 3);
    pass->setText(QStringLiteral("11223344"));

    entered = QStringLiteral("99999999");
    // A wrong admin password gives a Check box naming the panel, parented to the dialog, and the
    // panel's user password is left as it was.
    dlg.on_write_pass();
    ASSERT_EQ(prompt.boxes().size(), 1u);
    EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Check"));
    EXPECT_EQ(prompt.boxes()[0].text.toStdString(), pn.display_name() + ". Password don't match");
    EXPECT_EQ(prompt.parents()[0], &dlg);
    EXPECT_EQ(control(pn.comm.addr, "peek " + std::to_string(panel_password_address(pn, 0)) + " 4"), "00000000");

    entered.reset();
    // With the input dialog cancelled the read does nothing: the field keeps its text and no box
    // is added.
    dlg.on_read_pass();
    EXPECT_EQ(pass->text(), QStringLiteral("11223344"));
    EXPECT_EQ(prompt.boxes().size(), 1u);

    entered = QStringLiteral("24681357");
    dlg.on_write_pass();
    EXPECT_EQ(control(pn.comm.addr, "peek " + std::to_string(panel_password_address(pn, 0)) + " 4"), "11223344");
    EXPECT_EQ(prompt.boxes().back().title, QStringLiteral("Pass Write"));
    // Three input dialogs ran: the wrong try, the cancelled read and the right try, the first
    // titled with the panel's name.
    ASSERT_EQ(script.titles.size(), 3u);
    EXPECT_EQ(script.titles[0], "Input Pass - " + pn.display_name());

    choose(dlg, 0);
    entered = QStringLiteral("cpu0");
    dlg.on_read_pass_proc();
    // A wrong processor password leaves the field empty; the stored one shows it.
    EXPECT_EQ(pass->text(), QString());
    entered = QStringLiteral("cpu9");
    dlg.on_read_pass_proc();
    EXPECT_EQ(pass->text(), QStringLiteral("cpu9"));
}

TEST_F(settings_dialog, no_password_byte_reaches_the_exceptions_log)
{
    panel& pn = use_panel(2, device_version(device_code::panel_1553, 'L'));
    pn.comm.use_tcp = true;
    start({&root.cpu, &pn});
    set_panel_number(pn, 43);
    const std::string stored = "73915046";
    control(pn.comm.addr, "poke " + std::to_string(panel_password_address(pn, 1)) + " " + hex_of(packed_digits(stored)));
    dialog_script script([&](QDialog& d) {
        auto* dlg = qobject_cast<input_pass_dlg*>(&d);
        dlg->findChild<QLineEdit*>(QStringLiteral("pass"))->setText(QStringLiteral("62840951"));
        dlg->on_check();
        return dlg->result();
    });
    device_settings_dlg dlg(nullptr, &root);
    dlg.pass_write_wait_ms = 0;
    choose(dlg, 3);
    dlg_child<QLineEdit>(dlg, "pass")->setText(QStringLiteral("48260317"));
    // The entered password does not match the stored one, so the write ends at the Check box.
    dlg.on_write_pass();
    ASSERT_EQ(prompt.boxes().size(), 1u);
    EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Check"));

    // A device that stops answering in the middle of the check, and one that refuses the write.
    sim->control("fault silence always 0xA8");
    // Three failures each throw: a device that goes silent during the TCP check, then refused
    // writes for the panel and for the processor with TCP off.
    EXPECT_THROW(dlg.on_write_pass(), protocol::error);
    sim->control("clear");
    pn.comm.use_tcp = false;
    sim->control("fault refuse always 0xC4");
    EXPECT_THROW(dlg.on_write_pass(), protocol::error);
    sim->control("clear");
    root.cpu.comm.use_tcp = false;
    choose(dlg, 0);
    dlg_child<QLineEdit>(dlg, "pass")->setText(QStringLiteral("48260317"));
    sim->control("fault refuse always 0xC4");
    EXPECT_THROW(dlg.on_write_pass_proc(), protocol::error);

    // The exceptions log must hold entries, yet none of the passwords in use, nor the default
    // admin password, in plain text or hex.
    const std::string log = test::read_log();
    EXPECT_FALSE(log.empty());
    for (const std::string& secret : {stored, std::string("62840951"), std::string("48260317"), std::string("59160374")}) {
        EXPECT_EQ(test::count(log, secret), 0u) << secret;
        EXPECT_EQ(test::count(log, hex_of(secret)), 0u) << secret;
    }
    // The numeric passwords are also searched in their packed form and its hex.
    for (const std::string& digits : {stored, std::string("62840951"), std::string("48260317")}) {
        EXPECT_EQ(test::count(log, packed_digits(digits)), 0u) << digits;
        EXPECT_EQ(test::count(log, hex_of(packed_digits(digits))), 0u) << digits;
    }
}

TEST_F(settings_dialog, exchange_parameters_are_edited_on_a_copy)
{
    // A host is set so the panel's exchange settings differ from the defaults.
    root.panels[1].comm.tcp_host = "10.1.2.3";
    device_settings_dlg dlg(nullptr, &root);
    choose(dlg, 2);
    const exch_params before = root.panels[1].comm;
    int runs = 0;
    {
        dialog_script script([&](QDialog& d) {
            ++runs;
            // The parameters dialog is run once, through the dialog runner.
            EXPECT_NE(qobject_cast<exch_params_dlg*>(&d), nullptr);
            return 0;
        });
        dlg.on_change_parameters();
    }
    EXPECT_EQ(runs, 1);
    // Rejected, the panel's settings are unchanged.
    EXPECT_EQ(root.panels[1].comm, before);
    {
        dialog_script script([&](QDialog&) { return 1; });
        dlg.on_change_parameters();
    }
    // Even when accepted, the untouched copy leaves the settings and the shown description as
    // before.
    EXPECT_EQ(root.panels[1].comm, before);
    EXPECT_EQ(dlg_child<QLineEdit>(dlg, "parameters")->text().toStdString(), before.description());
}
