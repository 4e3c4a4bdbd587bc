// The panel channel copy dialog on its own and through the main window's Edit action, and the
// window's "Clear panel" over the real panel page.
#include "gui/pages/panels/panel_chan_copy_dlg.h"

#include "gui/framework/editor.h"
#include "gui/models/proxy_model.h"
#include "gui/pages/panels/panel_editor.h"
#include "gui/shell/editor_registry.h"
#include "gui/shell/main_window.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/process/stage.h"

#include "support/gui_test_page.h"

#include "panel_pages_support.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>

#include <memory>
#include <string>
#include <typeindex>

namespace {

using panel_test::child;
using panel_test::set_panel;

// The channel lists by their place among the root's children, the order the dialog names them.
enum kind_place : std::size_t { di_place = 0, ai_place = 1, do_place = 2, ao_place = 3 };

// Every per-panel record of the configuration told apart: by object and by panel.
void fill_records(zelta7& root)
{
    // n counts every channel across all four kinds and groups. It is bumped in the inner loop
    // header, so each channel gets its own number and the (n + p) patterns differ between
    // neighbouring channels and between panels; for example channel n = 1 on panel p = 1 gets
    // enabled true (2 % 2), alarm false, arch false and caption "C1/1".
    int n = 0;
    for (std::size_t kind = 0; kind < 4; ++kind) {
        // The four kinds sit at root children 0 to 3 in kind_place order, so this reaches di, ai,
        // do and ao in turn.
        unit& groups = root.chans.child(kind);
        for (std::size_t g = 0; g < groups.child_count(); ++g)
            for (std::size_t i = 0; i < groups.child(g).child_count(); ++i, ++n) {
                // The reference dynamic_cast throws std::bad_cast on any child that is not a
                // channel, so a changed tree fails the test instead of writing into the wrong
                // type.
                auto& items = dynamic_cast<channel&>(groups.child(g).child(i)).psettings.items;
                // Every record the channel holds is filled, not a fixed eight, so the whole list
                // is covered whatever its size.
                for (std::size_t p = 0; p < items.size(); ++p) {
                    panel_settings& s = items[p];
                    s.enabled = (n + p) % 2 == 0;
                    s.set_caption("C" + std::to_string(n) + "/" + std::to_string(p));
                    s.set_eu("u" + std::to_string(p));
                    s.alarm = (n + p) % 3 == 0;
                    s.arch = (n + p) % 5 == 0;
                    s.screen = "S" + std::to_string(p);
                }
            }
    }
    for (int r = 0; r < 5; ++r) {
        regulator reg;
        // A regulator keeps only an enabled flag per panel, set by (3r + p) % 4; regulator 1, for
        // instance, is on for panels 1 and 5 (4 % 4 and 8 % 4) and off for panel 0, so copying
        // panel 0 over panel 1 changes it.
        for (std::size_t p = 0; p < 8; ++p)
            reg.panel.panel_enabled[p] = (3 * r + static_cast<int>(p)) % 4 == 0;
        root.regs.push_back(reg);
    }
    // Each stage's enabled and confirm flags depend on both s and p, and each caption names its
    // stage and panel, so a copied block can be told from the one it replaced.
    for (int s = 0; s < 4; ++s) {
        stage st;
        for (std::size_t p = 0; p < 8; ++p) {
            stage_panel_settings& ps = st.psettings[p];
            ps.enabled = (s + static_cast<int>(p)) % 2 == 1;
            ps.set_caption("Stage " + std::to_string(s) + " on " + std::to_string(p));
            ps.start_enabled = p % 2 == 0;
            ps.pause_enabled = p % 3 == 0;
            // Only panel 4 has arch set, so a copy that touches arch shows up only when panel 4 is
            // a source or target.
            ps.arch = p == 4;
            ps.confirm = (s + static_cast<int>(p)) % 4 == 0;
        }
        root.stages.push_back(st);
    }
}

// What the copy of one kind must leave: the record of panel from over that of panel to.
void copy_expected(zelta7& root, const std::string& kind, std::size_t from, std::size_t to)
{
    // These are the check box names of the four channel kinds, each with its list's place among
    // the root's children; "do_2" names the discrete output list.
    const std::pair<const char*, std::size_t> channel_kinds[] = {
        { "di", di_place }, { "ai", ai_place }, { "do_2", do_place }, { "ao", ao_place } };
    for (const auto& k : channel_kinds) {
        // Only the named kind is copied here. Every other record in the expected configuration
        // stays as it was, so comparing against it also proves the dialog changed nothing else.
        if (kind != k.first)
            continue;
        unit& groups = root.chans.child(k.second);
        for (std::size_t g = 0; g < groups.child_count(); ++g)
            for (std::size_t i = 0; i < groups.child(g).child_count(); ++i) {
                auto& items = dynamic_cast<channel&>(groups.child(g).child(i)).psettings.items;
                // The whole record is assigned, so caption, units, flags and screen all move
                // together.
                items[to] = items[from];
            }
    }
    // For regulators only the target panel's enabled flag is taken from the source panel; for
    // stages the whole per-panel block is copied.
    if (kind == "regs")
        for (std::size_t i = 0; i < root.regs.size(); ++i)
            root.regs.at(i).panel.panel_enabled[to] = root.regs.at(i).panel.panel_enabled[from];
    if (kind == "cyclo")
        for (std::size_t i = 0; i < root.stages.size(); ++i)
            root.stages.at(i).psettings[to] = root.stages.at(i).psettings[from];
}

// setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice. Emitting
// it by hand makes the dialog react as if the item had been picked.
void choose(QComboBox* combo, int row)
{
    combo->setCurrentIndex(row);
    emit combo->activated(row);
}

class chan_copy_dialog : public panel_test::fixture {
protected:
    // Each test gets a fresh configuration with distinct records, so copies of it can be compared
    // without sharing state.
    static std::unique_ptr<zelta7> filled()
    {
        auto root = std::make_unique<zelta7>();
        fill_records(*root);
        return root;
    }
};

TEST_F(chan_copy_dialog, the_form_lists_the_panels_and_starts_unchecked)
{
    zelta7 root;
    panel_chan_copy_dlg dlg(nullptr, &root);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Copy panel channel settings"));
    auto* from = child<QComboBox>(dlg, "lpanels");
    auto* to = child<QComboBox>(dlg, "rpanels");
    // Asserted, so that itemText(7) below never reads past the list; item 7 is the eighth panel
    // and its caption counts from 1.
    ASSERT_EQ(from->count(), 8);
    EXPECT_EQ(to->count(), 8);
    EXPECT_EQ(from->itemText(7), QStringLiteral("Panel 8"));
    EXPECT_EQ(from->currentIndex(), 0);
    EXPECT_EQ(to->currentIndex(), 0);
    for (const char* name : { "di", "ai", "do_2", "ao", "regs", "cyclo" })
        EXPECT_FALSE(child<QCheckBox>(dlg, name)->isChecked()) << name;
    // As the default button, copy is what Enter presses.
    EXPECT_TRUE(child<QPushButton>(dlg, "copy")->isDefault());
    EXPECT_EQ(child<QPushButton>(dlg, "cancel")->text(), QStringLiteral("Close"));
}

TEST_F(chan_copy_dialog, copy_takes_a_kind_and_two_different_panels)
{
    zelta7 root;
    panel_chan_copy_dlg dlg(nullptr, &root);
    auto* copy = child<QPushButton>(dlg, "copy");
    // At the start no kind is checked and both lists stand on the first panel, so there is nothing
    // to copy yet.
    EXPECT_FALSE(copy->isEnabled());
    child<QCheckBox>(dlg, "di")->click();
    EXPECT_FALSE(copy->isEnabled());
    // With one kind checked and different panels, copy becomes possible.
    choose(child<QComboBox>(dlg, "rpanels"), 3);
    EXPECT_TRUE(copy->isEnabled());
    // The same panel on both sides disables copy again, even with a kind checked.
    choose(child<QComboBox>(dlg, "lpanels"), 3);
    EXPECT_FALSE(copy->isEnabled());
    choose(child<QComboBox>(dlg, "lpanels"), 2);
    // The panels differ again, but unchecking the only kind disables copy; checking any other
    // kind, here cyclo, enables it.
    child<QCheckBox>(dlg, "di")->click();
    EXPECT_FALSE(copy->isEnabled());
    child<QCheckBox>(dlg, "cyclo")->click();
    EXPECT_TRUE(copy->isEnabled());
}

TEST_F(chan_copy_dialog, each_kind_copies_its_records_from_one_panel_to_another_and_nothing_else)
{
    // The original is built once and stays untouched; each iteration copies it into the root the
    // dialog edits and into the expected result.
    const auto original = filled();
    const char* const kinds[] = { "di", "ai", "do_2", "ao", "regs", "cyclo" };
    // The pairs hold 0-based panel indices and cover a forward copy, a backward one and a copy
    // from the last panel to the first.
    const std::pair<int, int> pairs[] = { { 0, 1 }, { 5, 2 }, { 7, 0 } };
    for (const char* kind : kinds)
        for (const auto& pair : pairs) {
            SCOPED_TRACE(std::string(kind) + " " + std::to_string(pair.first) + " > " + std::to_string(pair.second));
            zelta7 root(*original);
            zelta7 expected(*original);
            // The expected configuration is made at model level by copy_expected, without the
            // dialog, so the two results are reached independently.
            copy_expected(expected, kind, static_cast<std::size_t>(pair.first), static_cast<std::size_t>(pair.second));

            panel_chan_copy_dlg dlg(nullptr, &root);
            // Shown first, so that isHidden afterwards proves that copy closed the dialog.
            dlg.show();
            choose(child<QComboBox>(dlg, "lpanels"), pair.first);
            choose(child<QComboBox>(dlg, "rpanels"), pair.second);
            child<QCheckBox>(dlg, kind)->click();
            child<QPushButton>(dlg, "copy")->click();
            EXPECT_TRUE(dlg.isHidden());
            // The saved storage of the whole configuration is compared, so any change beyond the
            // chosen kind on the target panel fails.
            EXPECT_TRUE(panel_test::saved(root).same_as(panel_test::saved(expected)));
        }
}

TEST_F(chan_copy_dialog, closing_copies_nothing)
{
    const auto original = filled();
    // Both ways out are tried: close() as from the title bar, and the cancel button, whose text is
    // "Close".
    for (bool title_bar : { false, true }) {
        zelta7 root(*original);
        panel_chan_copy_dlg dlg(nullptr, &root);
        dlg.show();
        // A second panel and every kind are chosen, so copy would be enabled and work; neither way
        // out may carry it out.
        choose(child<QComboBox>(dlg, "rpanels"), 1);
        for (const char* name : { "di", "ai", "do_2", "ao", "regs", "cyclo" })
            child<QCheckBox>(dlg, name)->click();
        if (title_bar)
            dlg.close();
        else
            child<QPushButton>(dlg, "cancel")->click();
        EXPECT_TRUE(dlg.isHidden());
        EXPECT_TRUE(panel_test::saved(root).same_as(panel_test::saved(*original)));
    }
}

// ---- through the main window -----------------------------------------------------------------

// A page that shows the first panel's caption of a channel (the copy's source), the second
// panel's flag of a regulator (the copy's target) or a stage's whole panel block, and writes
// what it shows back.
class record_page : public test::page<QLineEdit> {
public:
    using page::page;

    // load counts its calls and shows one value per kind of object: a channel's first-panel
    // caption, a regulator's second-panel flag as "on" or "off", or a stage's whole panel block
    // kept in shown_stage.
    void load(unit& u) override
    {
        ++loads;
        if (auto* c = dynamic_cast<channel*>(&u))
            setText(QString::fromStdString(c->psettings.items[0].caption));
        else if (auto* r = dynamic_cast<regulator*>(&u))
            setText(r->panel.panel_enabled[1] ? QStringLiteral("on") : QStringLiteral("off"));
        else if (auto* s = dynamic_cast<stage*>(&u))
            shown_stage = s->psettings;
    }
    // store counts its calls and writes back exactly what load showed. A page that missed a reload
    // would therefore overwrite the copy with stale data when it is left, which the window test
    // checks.
    void store(unit& u) override
    {
        ++stores;
        if (auto* c = dynamic_cast<channel*>(&u))
            c->psettings.items[0].set_caption(text().toStdString());
        else if (auto* r = dynamic_cast<regulator*>(&u))
            r->panel.panel_enabled[1] = text() == QLatin1String("on");
        else if (auto* s = dynamic_cast<stage*>(&u))
            s->psettings = shown_stage;
    }

    // Holds the stage block between load and store; no widget shows it.
    stage::panel_block shown_stage;
    int loads = 0;
    int stores = 0;
};

// Set by the registry factory each time the window builds the record page, so the tests can
// compare it with the window's current page. It is a global because the factory lambda captures
// nothing.
record_page* registered_record_page = nullptr;

class chan_copy_window : public panel_test::fixture {
protected:
    void SetUp() override
    {
        panel_test::fixture::SetUp();
        // The registry is shared by all tests, so its size is kept and TearDown cuts it back to
        // remove exactly the rows added here.
        rows_before_ = editor_registry().size();
        // One record page serves discrete inputs, regulators and stages; the row after it puts the
        // real panel editor on panels.
        editor_registry().push_back({ [](QWidget* parent) { return registered_record_page = new record_page(parent); },
            { std::type_index(typeid(discrete_input)), std::type_index(typeid(regulator)), std::type_index(typeid(stage)) } });
        editor_registry().push_back(
            { [](QWidget* parent) { return new panel_editor(parent); }, { std::type_index(typeid(panel)) } });
        // The window is built only after both rows are registered, so it can create these pages.
        window_ = std::make_unique<main_window>();
        window_->resize(900, 700);
        window_->show();
    }
    void TearDown() override
    {
        // The window goes first, then the registry rows and the packed blocks, leaving the shared
        // state as SetUp found it.
        window_.reset();
        editor_registry().resize(rows_before_);
        packed_blocks().clear();
        panel_test::fixture::TearDown();
    }

    zelta7& root() { return *window_->root(); }
    void select(const unit& u)
    {
        // The object is found through the proxy model the tree shows; an invalid index fails with
        // the object's name.
        const QModelIndex r = window_->project_proxy()->index_of(&u);
        ASSERT_TRUE(r.isValid()) << u.display_name();
        window_->project_tree()->setCurrentIndex(r);
    }
    // The action is matched by its full text, including the & of its shortcut.
    QAction* action(const char* text)
    {
        for (QAction* a : window_->findChildren<QAction*>())
            if (a->text() == QLatin1String(text))
                return a;
        // A missing action fails the test, and a new action owned by the window is handed back, so
        // the caller's trigger() still runs harmlessly.
        ADD_FAILURE() << "no action " << text;
        return new QAction(window_.get());
    }
    // Plays the dialog: all kinds from panel 1 to panel 2, then Copy.
    static int copy_first_to_second(QDialog& d)
    {
        // Only the target list is set, to the second panel; the source stays on the first.
        choose(d.findChild<QComboBox*>(QStringLiteral("rpanels")), 1);
        // Every check box starts unchecked, so one click each checks all six kinds.
        for (QCheckBox* kind : d.findChildren<QCheckBox*>())
            kind->click();
        d.findChild<QPushButton*>(QStringLiteral("copy"))->click();
        // The copy has already happened on the click; the value returned here is only the dialog's
        // result for the script.
        return QDialog::Rejected;
    }

    std::size_t rows_before_ = 0;
    std::unique_ptr<main_window> window_;
};

TEST_F(chan_copy_window, the_current_page_shows_the_copy_and_leaving_it_keeps_it)
{
    // Records are filled before the models are rebuilt, so the tree lists the regulators and
    // stages added by fill_records.
    fill_records(root());
    window_->rebuild_models();
    // The first discrete input: its first-panel caption is what the record page shows and edits.
    auto& input = dynamic_cast<discrete_input&>(*root().chans.find_channel(cnumber(0, 0)));
    regulator& reg = root().regs.at(1);
    stage& st = root().stages.at(2);
    for (unit* object : { static_cast<unit*>(&input), static_cast<unit*>(&reg), static_cast<unit*>(&st) }) {
        SCOPED_TRACE(object->display_name());
        select(*object);
        // Asserted, because the record page pointer is used right after.
        ASSERT_EQ(window_->current_page(), registered_record_page);
        // Input typed on the page goes in before the copy, and so is copied.
        if (object == &input)
            registered_record_page->setText(QStringLiteral("Typed"));
        // Counts taken before the action, so the checks below see only its effect: one store
        // before the dialog and one reload after it.
        const int stores = registered_record_page->stores;
        const int loads = registered_record_page->loads;
        // The script answers the dialog that the action opens, with copy_first_to_second.
        panel_test::dialog_script script(&chan_copy_window::copy_first_to_second);
        action("Pa&nel chan copy")->trigger();
        // Exactly one dialog opened, the channel copy dialog.
        EXPECT_EQ(script.titles, (std::vector<std::string> { "Copy panel channel settings" }));
        EXPECT_EQ(registered_record_page->stores, stores + 1);
        EXPECT_EQ(registered_record_page->loads, loads + 1);
        // Leaving the page stores what it shows, which is now the copy.
        select(root().tables);
    }
    // The typed text reached the first panel before the copy, and the copy carried it to the
    // second.
    EXPECT_EQ(input.psettings.items[0].caption, "Typed");
    EXPECT_EQ(input.psettings.items[1].caption, "Typed");
    // Regulator 1 starts off on the first panel (3 % 4) and on for the second (4 % 4). After the
    // copy both are off, which holds only if leaving the page stored the reloaded flag instead of
    // the stale "on".
    EXPECT_EQ(reg.panel.panel_enabled[1], reg.panel.panel_enabled[0]);
    // Stage 2's captions start as "Stage 2 on 0" and "Stage 2 on 1", so equality shows that the
    // stage block was copied and kept.
    EXPECT_EQ(st.psettings[1].caption(), st.psettings[0].caption());
    EXPECT_EQ(st.psettings[1].confirm, st.psettings[0].confirm);
    // Nothing is left pending in the window once both dialogs and page changes are over.
    EXPECT_TRUE(window_->idle());
}

TEST_F(chan_copy_window, clear_panel_resets_the_panel_the_page_shows)
{
    // The panel's type follows the module list, so a 1601 module at address 41 is added before the
    // first panel gets its 1601 version.
    root().modules.make_module(device_code::panel_1601, false).address = 41;
    panel& p = root().panels[0];
    p.set_version(version(module_modif(device_code::panel_1601)));
    p.config.addr = 9;
    // Non-default address and users setting, so the clear has something to reset.
    p.rigs.enabled = true;
    window_->rebuild_models();
    select(p);
    view_editor* page = window_->current_page();
    ASSERT_EQ(page, window_->page_for(typeid(panel)));
    // The address box shows 9, so the page has loaded this panel.
    auto* address = child<QSpinBox>(*page->widget(), "address");
    EXPECT_EQ(address->value(), 9);
    QAction* clear = action("Cl&ear panel");
    EXPECT_TRUE(clear->isEnabled());
    clear->trigger();
    // The cleared panel matches a newly built panel on address and users setting.
    EXPECT_EQ(p.config.addr, panel().config.addr);
    EXPECT_FALSE(p.rigs.enabled);
    // The clear keeps the panel's type.
    EXPECT_EQ(p.type_code(), device_code::panel_1601);
    // The page shows the cleared address at once, so it reloaded after the clear.
    EXPECT_EQ(address->value(), static_cast<int>(panel().config.addr));
    EXPECT_EQ(window_->current_page(), page);
    // Leaving the page keeps the cleared panel.
    select(root().tables);
    // Leaving the page stored the cleared address, not the 9 it showed before.
    EXPECT_EQ(p.config.addr, panel().config.addr);
    // With the tables selected instead of a panel, Clear panel is disabled.
    EXPECT_FALSE(clear->isEnabled());
}

} // namespace
