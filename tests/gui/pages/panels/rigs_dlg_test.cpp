// The users and rights dialog: its tree and fields by panel type and version, switching
// users, Set all and Reset, what OK and Cancel leave in the panel, its kept geometry, the
// password fields and what reaches the exceptions log.
#include "gui/pages/panels/rigs_dlg.h"

#include "comm/panel_text_codec.h"
#include "common/validator.h"
#include "gui/dialogs/password_fields.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/tree_box.h"
#include "gui/pages/panels/rig_model.h"
#include "zelta7/devices/device_codes.h"

#include "support/exceptions_log.h"
#include "support/full_config.h"
#include "support/help_capture.h"

#include "panel_pages_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <memory>
#include <string>

namespace {

using panel_test::child;
using panel_test::same;
using panel_test::set_panel;

// Each test gets a fresh zelta7; dialogs open without a parent over its channels.
class rights_dialog : public panel_test::fixture {
protected:
    void SetUp() override
    {
        panel_test::fixture::SetUp();
        root_ = std::make_unique<zelta7>();
    }

    // The dialog sees the panel as const, so it cannot change it; the edits come out only through
    // users(). The caller owns the dialog, and destroying it closes it.
    std::unique_ptr<rigs_dlg> open(const panel& p)
    {
        auto dlg = std::make_unique<rigs_dlg>(nullptr, &p, &root_->chans);
        dlg->show();
        return dlg;
    }
    template <class W>
    static W* w(const rigs_dlg& d, const char* name)
    {
        return child<W>(d, name);
    }
    static QTreeView* tree(const rigs_dlg& d) { return w<QTreeView>(d, "treeWidget"); }
    // The combo of a top-level row, or of child k below it.
    static QComboBox* level_combo(const rigs_dlg& d, int row, int k = -1)
    {
        QAbstractItemModel* m = tree(d)->model();
        const QModelIndex top = m->index(row, 0);
        const QModelIndex cell = k < 0 ? m->index(row, 1) : m->index(k, 1, top);
        return qobject_cast<QComboBox*>(tree(d)->indexWidget(cell));
    }
    // Changing the current row is what makes the dialog take in the shown user's fields and load
    // the next user's.
    static void select_user(const rigs_dlg& d, int row) { w<QListWidget>(d, "users")->setCurrentRow(row); }

    std::unique_ptr<zelta7> root_;
};

// ---- the tree and fields by type and version ------------------------------------------------

TEST_F(rights_dialog, the_tree_lists_every_area_with_the_panel_screens_and_their_choices)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 75);
    // Two mnemos and three bars give the child counts 2 and 3 in the table below.
    p.screens.mschs().resize(2);
    for (int i = 0; i < 3; ++i)
        p.screens.bars().push_back(bar_screen());
    const auto dlg = open(p);
    // The title ends in a space.
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Rights settings "));
    QAbstractItemModel* m = tree(*dlg)->model();
    ASSERT_NE(qobject_cast<rig_model*>(m), nullptr);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Elements"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Rights"));

    // One top-level row: its text, its item type (the area), its child count, and the texts its
    // combo offers.
    struct row {
        const char* text;
        int area;
        int children;
        QStringList choices;
    };
    const QStringList view_only { "No access", "View" };
    const QStringList params_hand { "No access", "View", "View, working with params hand and virtual buttons" };
    // Eleven rows in area order; the first five are groups with one child per screen.
    const row rows[] = {
        { "Mnemos", rig_area_mnemos, 2, params_hand },
        { "Trend groups", rig_area_trends, 0, {} },
        { "Bar groups", rig_area_bars, 3, view_only },
        { "Info groups", rig_area_infos, 0, {} },
        { "State groups", rig_area_states, 0, {} },
        { "Curr err", rig_area_curr_err, 0, view_only },
        { "Regs", rig_area_regs, 0,
            { "No access", "View, changing valve", "View, controling contur", "View, controling contur, changing params" } },
        { "Cycle", rig_area_cycle, 0, { "No access", "View", "View, controling" } },
        { "Hoz", rig_area_hoz, 0, view_only },
        { "Lims", rig_area_lims, 0, { "No access", "View", "View, changing" } },
        { "Time", rig_area_time, 0, { "Not allowed", "Allowed" } },
    };
    auto* items = qobject_cast<QStandardItemModel*>(m);
    ASSERT_EQ(m->rowCount(), 11);
    for (int r = 0; r < 11; ++r) {
        SCOPED_TRACE(rows[r].text);
        EXPECT_EQ(m->index(r, 0).data().toString(), QLatin1String(rows[r].text));
        EXPECT_EQ(items->item(r)->type(), rows[r].area);
        EXPECT_EQ(m->rowCount(m->index(r, 0)), rows[r].children);
        // Groups carry combos on their children only, so the combo checked is child 0's. Groups
        // without children have none to check.
        const bool group = r < 5;
        QComboBox* combo = group ? (rows[r].children > 0 ? level_combo(*dlg, r, 0) : nullptr) : level_combo(*dlg, r);
        EXPECT_EQ(level_combo(*dlg, r) != nullptr, !group);
        if (!combo)
            continue;
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        EXPECT_EQ(texts, rows[r].choices);
        if (group) {
            EXPECT_EQ(items->item(r)->child(0)->type(), rig_item::child_type);
        }
    }
    // Trend groups has no children, so asking for its child 0 gives an invalid index.
    EXPECT_EQ(m->index(0, 0, m->index(1, 0)).isValid(), false);
    EXPECT_EQ(m->index(1, 0, m->index(0, 0)).data().toString(), to_qstring(p.screens.mschs().child(1).display_name()));
    // Item data is the level, not the index. The fourth Regs choice is level 3, and Time's Allowed
    // (index 1) is level 2.
    EXPECT_EQ(level_combo(*dlg, 6)->itemData(3).toInt(), 3);
    EXPECT_EQ(level_combo(*dlg, 10)->itemData(1).toInt(), 2);

    QComboBox* logons = w<QComboBox>(*dlg, "auto_logon");
    // None plus six users; entry n holds user n as its data.
    ASSERT_EQ(logons->count(), 7);
    EXPECT_EQ(logons->itemText(0), QStringLiteral("None"));
    EXPECT_EQ(logons->itemText(6), QStringLiteral("User 6"));
    EXPECT_EQ(logons->itemData(6).toInt(), 6);
    // A user row reads User n followed by its caption in brackets.
    EXPECT_EQ(w<QListWidget>(*dlg, "users")->item(0)->text(), QStringLiteral("User 1 (User 1)"));
    EXPECT_EQ(w<QLineEdit>(*dlg, "caption")->maxLength(), 20);
}

// One panel setup with what the dialog should show for it. old hides the logon, logoff and timeout
// fields, state_choices counts the levels a state screen offers, and regs_enabled is the state of
// the Regs row.
struct kind_case {
    const char* name;
    std::uint32_t code;
    bool module;
    std::uint8_t verpo;
    std::uint8_t modpo;
    int password_length;
    bool old;
    int state_choices;
    bool regs_enabled;
};

// Going by the rows: 1553 and 1601 fields change after 1.74 and 1.76, a 1585 disables Regs, a 1601
// at 2.78 takes 16-character passwords, and a 1585 version with only a 1553 module behaves as a
// 1553 at 1.74.
const kind_case kind_cases[] = {
    { "1553 at 1.74", device_code::panel_1553, true, 1, 74, 8, true, 2, true },
    { "1553 at 1.75", device_code::panel_1553, true, 1, 75, 8, false, 2, true },
    { "1585 at 1.75", device_code::panel_1585, true, 1, 75, 8, false, 2, false },
    { "1585 version, 1553 module", device_code::panel_1585, false, 1, 74, 8, true, 2, true },
    { "1601 at 1.76", device_code::panel_1601, true, 1, 76, 8, true, 3, true },
    { "1601 at 1.77", device_code::panel_1601, true, 1, 77, 8, false, 3, true },
    { "1601 at 2.78", device_code::panel_1601, true, 2, 78, 16, false, 3, true },
};

TEST_F(rights_dialog, fields_follow_the_panel_type_and_version)
{
    for (const kind_case& c : kind_cases) {
        SCOPED_TRACE(c.name);
        // A fresh root for each case keeps the modules of earlier cases off the bus.
        root_ = std::make_unique<zelta7>();
        panel& p = set_panel(*root_, 0, c.code, c.verpo, c.modpo, c.module);
        // Without the panel's own module, a 1553 module takes address 41, the address slot 0 would
        // use.
        if (!c.module)
            root_->modules.make_module(device_code::panel_1553, false).address = 41;
        // One state screen gives row 4 a child, so its combo can be counted.
        p.screens.states().push_back(state_screen());
        // An enabled user, whose group of fields takes input.
        p.rigs.at(0).enabled = true;
        const auto dlg = open(p);
        auto* pass = w<QLineEdit>(*dlg, "pass");
        EXPECT_EQ(pass->maxLength(), c.password_length);
        // Only 8-character passwords get a validator; the 16-character ones take any text.
        EXPECT_EQ(pass->validator() != nullptr, c.password_length == 8);
        for (const char* name : { "logon", "logon_lb", "logoff", "logoff_lb", "timeout", "timeout_lb" })
            EXPECT_EQ(w<QWidget>(*dlg, name)->isHidden(), c.old) << name;
        EXPECT_EQ(w<QSpinBox>(*dlg, "timeout")->maximum(), 86399);
        EXPECT_EQ(level_combo(*dlg, 4, 0)->count(), c.state_choices);
        // The Regs row stays selectable on a 1585 even though it is disabled.
        EXPECT_EQ(level_combo(*dlg, 6)->isEnabled(), c.regs_enabled);
        auto* items = qobject_cast<QStandardItemModel*>(tree(*dlg)->model());
        EXPECT_EQ(items->item(6)->isEnabled(), c.regs_enabled);
        EXPECT_TRUE(items->item(6)->isSelectable());
    }
}

// ---- editing users --------------------------------------------------------------------------

TEST_F(rights_dialog, users_keep_their_edits_across_switches_and_ok_takes_them_all)
{
    panel& p = set_panel(*root_, 1, device_code::panel_1601, 2, 80);
    p.screens.mschs().resize(1);
    // A copy taken before the dialog opens, to show later that the dialog alone changes nothing in
    // p.
    panel expected(p);
    const auto dlg = open(p);

    select_user(*dlg, 2);
    w<QGroupBox>(*dlg, "groupBox")->setChecked(true);
    w<QLineEdit>(*dlg, "caption")->setText(QStringLiteral("Operator"));
    // The list row follows the caption as it is typed.
    EXPECT_EQ(w<QListWidget>(*dlg, "users")->item(2)->text(), QStringLiteral("User 3 (Operator)"));
    w<QLineEdit>(*dlg, "pass")->setText(QStringLiteral("Pump7"));
    w<QSpinBox>(*dlg, "timeout")->setValue(300);
    TreeBox* logon = w<TreeBox>(*dlg, "logon");
    logon->line()->setText(QStringLiteral("DO2.3"));
    // Child 0 of Mnemos at index 2 becomes mnemos[0] = 2, and Cycle (row 7) at index 1 becomes
    // cycle = 1.
    level_combo(*dlg, 0, 0)->setCurrentIndex(2);
    level_combo(*dlg, 7)->setCurrentIndex(1);
    w<QComboBox>(*dlg, "auto_logon")->setCurrentIndex(3);
    select_user(*dlg, 4);
    // With an empty caption the row shows the bare user name.
    w<QLineEdit>(*dlg, "caption")->clear();
    EXPECT_EQ(w<QListWidget>(*dlg, "users")->item(4)->text(), QStringLiteral("User 5"));
    w<QLineEdit>(*dlg, "caption")->setText(QStringLiteral("Night"));
    // Coming back to row 2 must show every field as it was left, including the logon channel and
    // the level.
    select_user(*dlg, 2);
    EXPECT_EQ(w<QLineEdit>(*dlg, "caption")->text(), QStringLiteral("Operator"));
    EXPECT_EQ(w<QLineEdit>(*dlg, "pass")->text(), QStringLiteral("Pump7"));
    EXPECT_EQ(w<QSpinBox>(*dlg, "timeout")->value(), 300);
    EXPECT_EQ(level_combo(*dlg, 0, 0)->currentIndex(), 2);
    EXPECT_EQ(logon->current_text(), QStringLiteral("DO2.3"));
    // An enabled user is shown in bold.
    QFont bold = w<QListWidget>(*dlg, "users")->item(2)->font();
    EXPECT_TRUE(bold.bold());
    w<QPushButton>(*dlg, "ok")->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);

    // Nothing reaches the panel before its opener takes the copy.
    EXPECT_TRUE(same(p, expected));
    p.rigs = dlg->users();
    rig& user = expected.rigs.at(2);
    user.enabled = true;
    user.set_caption("Operator");
    // The password field is cleared, then the five encoded bytes of Pump7 are written at its
    // front; the rest stays zero.
    user.pass = {};
    panel_text_encode("Pump7", user.pass.data(), 5);
    user.timeout = 300;
    user.logon = cnumber::parse("DO2.3");
    user.mnemos[0] = 2;
    user.cycle = 1;
    expected.rigs.auto_logon_user = 3;
    expected.rigs.at(4).set_caption("Night");
    EXPECT_TRUE(same(p, expected));
}

TEST_F(rights_dialog, cancel_and_escape_leave_the_users_as_they_were)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 75);
    const rig_list before = p.rigs;
    // The first pass uses the Cancel button and the second Escape, which rejects a QDialog.
    for (bool escape : { false, true }) {
        const auto dlg = open(p);
        w<QLineEdit>(*dlg, "caption")->setText(QStringLiteral("Changed"));
        w<QGroupBox>(*dlg, "groupBox")->setChecked(true);
        if (escape)
            QTest::keyClick(dlg.get(), Qt::Key_Escape);
        else
            w<QPushButton>(*dlg, "cancel")->click();
        EXPECT_EQ(dlg->result(), QDialog::Rejected);
    }
    // Neither pass changes the stored users, and user 1 keeps its default caption.
    EXPECT_TRUE(p.rigs == before);
    EXPECT_EQ(p.rigs.at(0).caption(), "User 1");
}

TEST_F(rights_dialog, a_disabled_user_leaves_auto_logon_and_the_last_one_the_logoff_channel)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 75);
    p.rigs.at(0).enabled = true;
    p.rigs.at(1).enabled = true;
    p.rigs.auto_logon_user = 2;
    const auto dlg = open(p);
    auto* logons = qobject_cast<QStandardItemModel*>(w<QComboBox>(*dlg, "auto_logon")->model());
    // Entry n stands for user n, so entry 2 (enabled user 2) is enabled and entry 3 is not.
    EXPECT_TRUE(logons->item(2)->isEnabled());
    EXPECT_FALSE(logons->item(3)->isEnabled());
    EXPECT_TRUE(w<TreeBox>(*dlg, "logoff")->isEnabled());

    // Unticks user 2 (row 1) and then user 1 (row 0), the last enabled user.
    for (int user : { 1, 0 }) {
        select_user(*dlg, user);
        auto* group = w<QGroupBox>(*dlg, "groupBox");
        // A click on the box's title, as the user unticks it.
        group->setChecked(false);
        // setChecked does not emit clicked, so the signal is sent by hand to reach what reacts to
        // the user's click.
        emit group->clicked(false);
    }
    EXPECT_FALSE(logons->item(1)->isEnabled());
    EXPECT_FALSE(logons->item(2)->isEnabled());
    EXPECT_FALSE(w<TreeBox>(*dlg, "logoff")->isEnabled());
    EXPECT_FALSE(w<QLabel>(*dlg, "logoff_lb")->isEnabled());
    // The auto-logon choice stays at the now-disabled user 2, and OK keeps it as 2.
    EXPECT_EQ(w<QComboBox>(*dlg, "auto_logon")->currentIndex(), 2);
    EXPECT_FALSE(w<QListWidget>(*dlg, "users")->item(1)->font().bold());
    w<QPushButton>(*dlg, "ok")->click();
    EXPECT_EQ(dlg->users().auto_logon_user, 2u);
    EXPECT_FALSE(dlg->users().at(1).enabled);
}

TEST_F(rights_dialog, set_all_gives_each_shown_area_its_highest_level)
{
    for (std::uint32_t code : { device_code::panel_1601, device_code::panel_1585 }) {
        SCOPED_TRACE(code);
        root_ = std::make_unique<zelta7>();
        // A 1601 at 2.80 and a 1585 at 1.80, each with one mnemo, one state screen and user 2
        // enabled.
        panel& p = set_panel(*root_, 0, code, code == device_code::panel_1601 ? 2 : 1, 80);
        p.screens.mschs().resize(1);
        p.screens.states().push_back(state_screen());
        p.rigs.at(1).enabled = true;
        const auto dlg = open(p);
        select_user(*dlg, 1);
        w<QPushButton>(*dlg, "set_all")->click();
        const rig& user = dlg->users().at(1);
        // The top Mnemos level is 2 of 0..2. Scheme 1 has no screen, so it keeps 0.
        EXPECT_EQ(user.mnemos[0].value(), 2u);
        // Schemes the panel does not have keep their level.
        EXPECT_EQ(user.mnemos[1].value(), 0u);
        // A state screen offers three levels on a 1601 (top 2) and two on a 1585 (top 1).
        EXPECT_EQ(user.states[0].value(), code == device_code::panel_1601 ? 2u : 1u);
        // Set even where its combo is disabled (a 1585).
        EXPECT_EQ(user.regs.value(), 3u);
        EXPECT_EQ(user.cycle.value(), 2u);
        EXPECT_EQ(user.curr_err.value(), 1u);
        EXPECT_EQ(user.hoz.value(), 1u);
        EXPECT_EQ(user.lims.value(), 2u);
        // Time's top is level 2, shown as Allowed.
        EXPECT_EQ(user.time.value(), 2u);
        EXPECT_EQ(level_combo(*dlg, 4, 0)->currentData().toInt(), static_cast<int>(user.states[0].value()));
        // Only the selected user changes; user 1 keeps Regs at 0.
        EXPECT_EQ(dlg->users().at(0).regs.value(), 0u);
    }
}

TEST_F(rights_dialog, reset_takes_every_level_and_keeps_the_rest_of_the_user)
{
    panel& p = set_panel(*root_, 1, device_code::panel_1601, 2, 80);
    // User 4 (row 3) gets a caption, password, logon and timeout that Reset must keep, and levels
    // it must clear.
    rig& stored = p.rigs.at(3);
    stored.enabled = true;
    stored.set_caption("Shift");
    stored.pass = { 'a', 'b' };
    stored.logon = cnumber::parse("DO1.1");
    stored.timeout = 60;
    stored.trends[20] = 2;
    stored.time = 2;
    stored.regs = 3;
    const auto dlg = open(p);
    select_user(*dlg, 3);
    // The timeout is edited before Reset; the edit survives as 90 instead of the stored 60.
    w<QSpinBox>(*dlg, "timeout")->setValue(90);
    w<QPushButton>(*dlg, "reset")->click();
    const rig& user = dlg->users().at(3);
    EXPECT_EQ(user.caption(), "Shift");
    EXPECT_TRUE(user.enabled);
    EXPECT_EQ(user.pass, stored.pass);
    EXPECT_EQ(user.logon, stored.logon);
    EXPECT_EQ(user.timeout, 90u);
    // Every level, of screens the panel has and of those it has not: the default user's.
    rig blank;
    for (int area = rig_area_mnemos; area <= rig_area_time; ++area)
        for (std::size_t k = 0; k < (area <= rig_area_states ? 24u : 1u); ++k)
            if (const access_level* level = user.level(area, k)) {
                EXPECT_EQ(level->value(), blank.level(area, k)->value()) << area << " " << k;
            }
    // After Reset the Time combo shows its lowest choice.
    EXPECT_EQ(level_combo(*dlg, 10)->currentText(), QStringLiteral("Not allowed"));
}

TEST_F(rights_dialog, ok_without_edits_keeps_every_user_of_the_full_configuration)
{
    root_ = test::make_full_config();
    for (std::size_t i = 0; i < 8; ++i) {
        panel& p = root_->panels[i];
        SCOPED_TRACE(p.display_name());
        const s11n::storage before = panel_test::saved(p);
        const auto dlg = open(p);
        // Visiting all six users takes each one through the fields and back before OK.
        for (int user = 0; user < 6; ++user)
            select_user(*dlg, user);
        w<QPushButton>(*dlg, "ok")->click();
        p.rigs = dlg->users();
        // With no edits, the panel saves exactly as it did before.
        EXPECT_TRUE(panel_test::saved(p).same_as(before));
    }
}

// ---- settings and help -----------------------------------------------------------------------

TEST_F(rights_dialog, the_window_and_splitter_come_back_as_they_were_left)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 75);
    QByteArray splitter;
    {
        const auto dlg = open(p);
        // Window geometry and splitter sizes are set before the dialog is left with Cancel.
        dlg->setGeometry(120, 130, 600, 500);
        w<QSplitter>(*dlg, "splitter")->setSizes({ 100, 400 });
        splitter = w<QSplitter>(*dlg, "splitter")->saveState();
        select_user(*dlg, 1);
        w<QPushButton>(*dlg, "cancel")->click();
    }
    QSettings settings(QStringLiteral("zcfg7"), QString());
    settings.beginGroup(QStringLiteral("right_dlg"));
    // The geometry key holds the splitter's state and the w key holds the window width, 600.
    EXPECT_EQ(settings.value(QStringLiteral("geometry")).toByteArray(), splitter);
    EXPECT_EQ(settings.value(QStringLiteral("w")).toInt(), 600);
    settings.endGroup();
    const auto again = open(p);
    EXPECT_EQ(again->geometry(), QRect(120, 130, 600, 500));
    // The splitter keeps its proportions; the room it has comes from the window.
    const QList<int> sizes = w<QSplitter>(*again, "splitter")->sizes();
    ASSERT_EQ(sizes.size(), 2);
    // The first pane had 100 of 500, so its share must come back as 0.2.
    EXPECT_NEAR(static_cast<double>(sizes[0]) / (sizes[0] + sizes[1]), 0.2, 0.01);
}

TEST_F(rights_dialog, f1_opens_the_users_help_page)
{
    // Pages the dialog asks to open for help are recorded instead of opened.
    test::help_capture capture;
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 75);
    const auto dlg = open(p);
    // F1 reaches the dialog only while it is the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    QTest::keyClick(dlg.get(), Qt::Key_F1);
    ASSERT_EQ(capture.opened_pages().size(), 1u);
    EXPECT_EQ(capture.opened_pages()[0].url, test::help_capture::page_url(QStringLiteral("mwa_security.htm"), QStringLiteral("ANCHOR1")));
}

// ---- passwords -------------------------------------------------------------------------------

struct password_case {
    // One password case: panel type and version, the text typed, what the edit keeps, and the
    // stored field.
    const char* name;
    std::uint32_t code;
    std::uint8_t verpo;
    std::uint8_t modpo;
    const char* typed;
    // What the edit takes of it, and the field stored.
    const char* shown;
    std::string field;
};

// The 1553 edit drops the letter and keeps 1234. The 1601 below 2.78 stops at 8 digits, and the
// text case stops at 16 characters. The two numeric fields go on past the digits with a fixed
// tail; the text field has none.
const password_case password_cases[] = {
    { "numeric 1553", device_code::panel_1553, 1, 75, "12a34", "1234", std::string("1234") + "497265318429" },
    { "numeric 1601 below 78", device_code::panel_1601, 1, 77, "123456789", "12345678", std::string("12345678") + "65318429" },
    { "text 1601", device_code::panel_1601, 2, 80, "Pass word-16 long!", "Pass word-16 lon", "Pass word-16 lon" },
};

TEST_F(rights_dialog, passwords_echo_hidden_and_take_what_the_panel_keeps)
{
    for (const password_case& c : password_cases) {
        SCOPED_TRACE(c.name);
        root_ = std::make_unique<zelta7>();
        panel& p = set_panel(*root_, 0, c.code, c.verpo, c.modpo);
        p.rigs.at(0).enabled = true;
        const auto dlg = open(p);
        auto* pass = w<QLineEdit>(*dlg, "pass");
        EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
        w<QCheckBox>(*dlg, "show_pass")->setChecked(true);
        EXPECT_EQ(pass->echoMode(), QLineEdit::Normal);
        w<QCheckBox>(*dlg, "show_pass")->setChecked(false);
        EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
        pass->clear();
        QTest::keyClicks(pass, QString::fromLatin1(c.typed));
        EXPECT_EQ(pass->text(), QString::fromLatin1(c.shown));
        w<QPushButton>(*dlg, "ok")->click();
        const rig_password& field = dlg->users().at(0).pass;
        // Only the first field.size() bytes are compared; for the 1553 that is 4 digits plus 12
        // tail bytes, 16 in all. Every byte after them must be zero.
        std::string stored(field.begin(), field.end());
        stored.resize(c.field.size());
        EXPECT_EQ(stored, c.field);
        EXPECT_TRUE(std::all_of(field.begin() + static_cast<std::ptrdiff_t>(c.field.size()), field.end(),
                                [](std::uint8_t b) { return b == 0; }));
    }
}

TEST_F(rights_dialog, no_password_reaches_the_exceptions_log_a_message_or_a_tool_tip)
{
    panel& p = set_panel(*root_, 1, device_code::panel_1601, 2, 80);
    p.rigs.enabled = true;
    const std::string secret = "Zq7secretPW";
    const auto dlg = open(p);
    // Users 1 and 2 (rows 0 and 1) get the same password.
    for (int user : { 0, 1 }) {
        select_user(*dlg, user);
        w<QGroupBox>(*dlg, "groupBox")->setChecked(true);
        w<QLineEdit>(*dlg, "pass")->setText(QString::fromStdString(secret));
    }
    // Leaving row 1 takes its typed password in before OK, as the switch away from row 0 did for
    // user 1.
    select_user(*dlg, 2);
    w<QPushButton>(*dlg, "ok")->click();
    p.rigs = dlg->users();
    // Equal passwords are an error of the users' validation, which names the users only.
    validator report(root_.get());
    p.rigs.validate(report);
    // The equal passwords must give at least one message, and none of them may contain the
    // password.
    ASSERT_FALSE(report.messages.empty());
    for (const validator_message& m : report.messages)
        EXPECT_EQ(m.text.find(secret), std::string::npos) << m.text;
    // The log holds at least this record of a value the module catalogue lacks.
    const module_modif unknown(4242);
    // A code the catalogue lacks yields value 0 and writes a log record, so the log is not empty
    // when it is searched.
    EXPECT_EQ(unknown.value(), 0u);
    const std::string log = test::read_log();
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(log.find(secret), std::string::npos);
    // No child widget of the dialog may carry the password in its tool tip.
    for (const QWidget* child : dlg->findChildren<QWidget*>())
        EXPECT_FALSE(child->toolTip().contains(QString::fromStdString(secret))) << child->objectName().toStdString();
}

TEST(rig_model_test, the_tree_has_two_columns_below_its_names_and_one_below_its_choices)
{
    // A bare model built by hand: one Mnemos row with one scheme child, each row paired with an
    // empty item in column 1.
    rig_model model;
    auto* row = new rig_item(rig_area_mnemos, QStringLiteral("Mnemos"));
    model.appendRow({ row, new QStandardItem() });
    row->appendRow({ new rig_item(rig_item::child_type, QStringLiteral("Mnemoscheme 1")), new QStandardItem() });
    EXPECT_EQ(model.columnCount(), 2);
    // Items of column 0 report two columns below them, whether top-level or child; items of column
    // 1 report one.
    EXPECT_EQ(model.columnCount(model.index(0, 0)), 2);
    EXPECT_EQ(model.columnCount(model.index(0, 1)), 1);
    EXPECT_EQ(model.columnCount(model.index(0, 1, model.index(0, 0))), 1);
}

} // namespace
