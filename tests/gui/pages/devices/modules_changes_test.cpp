// Changes of a module row through the tree's and tables' delegates: addresses, modifications of
// modules, panels and the processor with their questions, refusals and conversions, panel
// versions and serials, group choices with the fitting of analog inputs, and removal.
#include "gui/framework/tree_box.h"
#include "gui/pages/devices/module_delegates.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/node.h"
#include "zelta7/devices/qxc_module.h"
#include "zelta7/program/block.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/schemes/msch_screen.h"

#include "modules_page_support.h"
#include "support/gui_dialog_script.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <set>

namespace {

using modules_test::child;
using modules_test::same;
using modules_test::set_panel;

using ct = channel_type_definition;

// The fixture's helpers open the editor of a row's modification cell (column 2), read a combo's
// item data as device codes rather than captions, and scan the host's recorded calls.
class modules_changes : public modules_test::page_fixture {
protected:
    // The modification editor of a row, opened by the tree's delegate.
    QComboBox* modif_editor(int row) { return open_editor<QComboBox>(tree(), cell(row, 2)); }
    // The values a combo offers, in order.
    static std::vector<std::uint32_t> values(const QComboBox* combo)
    {
        // The values come from each item's data, not its text, so they compare directly with
        // modification codes such as 273 or 1601.
        std::vector<std::uint32_t> out;
        for (int i = 0; i < combo->count(); ++i)
            out.push_back(combo->itemData(i).toUInt());
        return out;
    }
    // Whether the host saw the module list announced (the page stored).
    bool list_announced()
    {
        // A match needs both the call name "unit_changed" and the project's own module list as its
        // unit. Tests that need this clear the recorded calls first, so an earlier store cannot
        // satisfy it.
        for (const auto& c : host_->calls())
            if (c.name == "unit_changed" && c.u == &root_->modules)
                return true;
        return false;
    }
};

// ---- addresses ------------------------------------------------------------------------------

TEST_F(modules_changes, the_address_editor_follows_the_kind_of_the_row)
{
    // Row 0 is the processor, so the module at address 4 takes row 1 and the panel at 41 takes row
    // 2.
    root_->modules.make_module(273, false).address = 4;
    root_->modules.make_module(device_code::panel_1553, false).address = 41;
    show();

    // The processor's address cell gives no editor at all, so its address cannot be changed.
    EXPECT_EQ(open_editor<QWidget>(tree(), cell(0, 0)), nullptr) << "the processor keeps address 0";

    // A plain module gets a spin box limited to 1..31 that opens on the current address.
    auto* spin = open_editor<QSpinBox>(tree(), cell(1, 0));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 31);
    EXPECT_EQ(spin->value(), 4);
    spin->setValue(9);
    // Committing writes the new address to the page's working list and also to the project.
    press_return(spin);
    EXPECT_EQ(working().at(1).address, 9u);
    // The change is stored at once.
    EXPECT_EQ(root_->modules.at(1).address, 9u);

    // A panel row gets a combo of panel numbers rather than a spin box. Panel 1 at index 0 stands
    // for address 41.
    auto* combo = open_editor<QComboBox>(tree(), cell(2, 0));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(test::combo_texts(combo), (QStringList { "Panel 1", "Panel 2", "Panel 3", "Panel 4", "Panel 5", "Panel 6",
                                            "Panel 7", "Panel 8" }));
    EXPECT_EQ(combo->currentIndex(), 0);
    combo->setCurrentIndex(7);
    emit combo->activated(7);
    EXPECT_EQ(root_->modules.find_by_address(48)->modif.value(), device_code::panel_1553);
}

TEST_F(modules_changes, an_address_the_editor_cannot_show_stays_until_edited)
{
    // Address 40 lies above the spin's maximum of 31, so the editor can only show 31.
    root_->modules.make_module(273, false).address = 40;
    show();
    auto* spin = open_editor<QSpinBox>(tree(), cell(1, 0));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->value(), 31);
    host_->clear_calls();
    // Committing the untouched editor keeps 40 rather than storing the shown 31. The host sees no
    // call, so nothing is stored either.
    press_return(spin);
    EXPECT_EQ(working().at(1).address, 40u);
    EXPECT_TRUE(host_->calls().empty());
}

TEST_F(modules_changes, a_panel_moved_to_another_address_gives_that_panel_the_shown_version)
{
    // Panel slot 0 sits at address 41 with version 1.73.
    set_panel(*root_, 0, device_code::panel_1553, 1, 73);
    show();
    select(row_of(41));
    auto* combo = open_editor<QComboBox>(tree(), cell(row_of(41), 0));
    ASSERT_NE(combo, nullptr);
    // Index 2 means address 41 + 2 = 43, whose panel slot is panels[2]. That slot receives the
    // moved panel's type and its version, 1.73.
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    EXPECT_NE(root_->modules.find_by_address(43), nullptr);
    EXPECT_EQ(root_->panels[2].ver.verpo, 1);
    EXPECT_EQ(root_->panels[2].ver.modpo, 73);
    EXPECT_EQ(root_->panels[2].type_code(), device_code::panel_1553);
}

// ---- modifications --------------------------------------------------------------------------

TEST_F(modules_changes, the_modification_editor_offers_the_kinds_modifications_of_the_rows_class)
{
    // Each row gives a modification and the exact list, in order, that its editor must offer.
    const struct {
        std::uint32_t modif;
        std::vector<std::uint32_t> offered;
    } rows[] = {
        { 785, { 785, 801 } },
        { 273, { 273, 274, 275, 289, 305, 306, 337, 353, 354, 355, 385, 401, 402, 404, 408 } },
        { 530, { 529, 530, 545, 561, 593, 594, 641, 657, 664 } },
        // A plain link module has no plain kin among the link modifications.
        { 1041, { 1041 } },
        { device_code::qx310, { 1073, 1074, 1089 } },
        { device_code::comm_module, { 1073, 1074, 1089, 1169 } },
        { device_code::panel_1601, { 1553, 1585, 1601 } },
    };
    // 785 is not created here because the page already holds a row of that modification. The 1601
    // panel takes address 41, and the other modules take 1, 2, 3 and so on.
    std::uint32_t address = 1;
    for (const auto& r : rows)
        if (r.modif != 785)
            root_->modules.make_module(r.modif, false).address = r.modif == device_code::panel_1601 ? 41 : address++;
    show();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.modif);
        int row = 0;
        // The row search assumes each listed modification appears exactly once in the working
        // list.
        while (working().at(static_cast<std::size_t>(row)).modif.value() != r.modif)
            ++row;
        QComboBox* combo = modif_editor(row);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(values(combo), r.offered);
        EXPECT_EQ(combo->currentData().toUInt(), r.modif);
        // Every choice keeps the row's object of its class.
        const bool with_ports = dynamic_cast<const qxc_module*>(&working().at(static_cast<std::size_t>(row))) != nullptr;
        for (std::uint32_t v : values(combo))
            EXPECT_EQ(is_qxc_type(v), with_ports) << v;
        // Closing the editor without a change leaves the row as it was for the next iteration.
        press_return(combo);
    }
}

TEST_F(modules_changes, the_same_modification_again_changes_nothing)
{
    // The module is bound to DO2, yet choosing its own modification again raises no question and
    // sends nothing to the host.
    root_->modules.make_module(530, false).set_group(ct::do_, "DO2");
    show();
    QComboBox* combo = modif_editor(1);
    host_->clear_calls();
    choose(combo, 530);
    EXPECT_TRUE(prompt_.boxes().empty());
    EXPECT_TRUE(host_->calls().empty());
}

TEST_F(modules_changes, a_module_bound_to_groups_asks_and_no_keeps_its_modification)
{
    // Groups bound in a qx320 port table or a 1169 slot count as bound too.
    module& plain = root_->modules.make_module(530, false);
    // Addresses 3, 4 and 5 are bound in three ways: a plain group, a name in the qx320 port table,
    // and a name in slot 3 of the 1169 module. Address 6 has no group.
    plain.set_group(ct::do_, "DO2");
    plain.address = 3;
    auto& qx = dynamic_cast<qxc_module&>(root_->modules.make_module(device_code::qx320, false));
    qx.address = 4;
    qx.qx320.names[40] = "DI7";
    auto& rvm = dynamic_cast<qxc_module&>(root_->modules.make_module(device_code::comm_module, false));
    rvm.address = 5;
    rvm.at(3).type = rvm_module_type(rvm_module_definition::in8);
    rvm.at(3).names[0] = "AI9";
    root_->modules.make_module(529, false).address = 6;
    show();

    const struct {
        std::uint32_t address;
        std::uint32_t chosen;
        const char* question;
    } cases[] = {
        { 3, 545, "Change module modification on address 3?" },
        { 4, device_code::qx410, "Change module modification on address 4?" },
        { 5, device_code::qx310, "Change module modification on address 5?" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const std::uint32_t before = working().at(static_cast<std::size_t>(row_of(c.address))).modif.value();
        // Answering No leaves the modification as it was, checked in both the title and text of
        // the one question.
        prompt_.answer_button(QStringLiteral("No"));
        host_->clear_calls();
        choose(modif_editor(row_of(c.address)), static_cast<int>(c.chosen));
        ASSERT_FALSE(prompt_.boxes().empty());
        EXPECT_EQ(prompt_.boxes().back().title, QStringLiteral("Changing modif"));
        EXPECT_EQ(prompt_.boxes().back().text, QLatin1String(c.question));
        EXPECT_EQ(prompt_.boxes().back().buttons, (QStringList { "Yes", "No" }));
        EXPECT_EQ(working().at(static_cast<std::size_t>(row_of(c.address))).modif.value(), before);
        // The follow-up still runs: the page stores.
        EXPECT_TRUE(list_announced());
    }

    // An unbound module changes without a question; a bound one after Yes.
    const std::size_t asked = prompt_.boxes().size();
    choose(modif_editor(row_of(6)), 593);
    EXPECT_EQ(prompt_.boxes().size(), asked);
    EXPECT_EQ(root_->modules.find_by_address(6)->modif.value(), 593u);
    // With Yes answered, the bound module at address 3 takes 545.
    prompt_.answer_button(QStringLiteral("Yes"));
    choose(modif_editor(row_of(3)), 545);
    EXPECT_EQ(root_->modules.find_by_address(3)->modif.value(), 545u);
}

TEST_F(modules_changes, a_panel_address_is_asked_about_by_its_panel_number)
{
    prompt_.answer_button(QStringLiteral("No"));
    // The question text depends on the address. 7 is named as an address, while 43, the third
    // panel address counting from 41, is named Panel3.
    EXPECT_EQ(modules_editor::confirm_modif_change(7), QMessageBox::No);
    prompt_.answer_button(QStringLiteral("Yes"));
    EXPECT_EQ(modules_editor::confirm_modif_change(43), QMessageBox::Yes);
    ASSERT_EQ(prompt_.boxes().size(), 2u);
    EXPECT_EQ(prompt_.boxes()[0].text, QStringLiteral("Change module modification on address 7?"));
    EXPECT_EQ(prompt_.boxes()[1].text, QStringLiteral("Change module modification on Panel3?"));
    EXPECT_EQ(prompt_.boxes()[1].icon, QMessageBox::Warning);
    // The question box is shown with no parent widget.
    EXPECT_EQ(prompt_.parents()[1], nullptr);
}

// A program whose blocks, generated ones included, number exactly n.
void give_blocks(zelta7& root, std::size_t n)
{
    // Blocks are added to a new, empty subprogram until the total reaches n. The total counts
    // generated blocks too, so it may start above zero. If it already exceeds n, the assertion
    // fails.
    root.prog.push_back(subprogram());
    subprogram& s = root.prog.at(root.prog.size() - 1);
    while (root.prog.total_blocks() < n)
        s.push_back(block(OP_ADD));
    ASSERT_EQ(root.prog.total_blocks(), n);
}

TEST_F(modules_changes, a_processor_back_to_785_is_refused_beyond_its_nodes_and_blocks)
{
    // Going back to 785 passes with 4 nodes and 4000 blocks. It is refused with 5 nodes or 4001
    // blocks, and the refusal lists each exceeded limit on its own line.
    const struct {
        std::size_t nodes;
        std::size_t blocks;
        const char* refusal;
        const char* answer;
        std::uint32_t type;
    } cases[] = {
        { 5, 4001, "Can't change module modification on processor\n - exceeded nodes\n - exceed blocks", nullptr, 801 },
        { 5, 10, "Can't change module modification on processor\n - exceeded nodes", nullptr, 801 },
        { 0, 4001, "Can't change module modification on processor\n - exceed blocks", nullptr, 801 },
        { 4, 4000, nullptr, "No", 801 },
        { 4, 4000, nullptr, "Yes", 785 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nodes) + " " + std::to_string(c.blocks));
        // Each case starts from a new project, so nodes and blocks from earlier cases do not add
        // up. The processor's version and module row 0 are both set to 801 so they agree.
        root_ = std::make_unique<zelta7>();
        root_->cpu.ver = version(module_modif(device_code::processor_801));
        root_->modules.at(0).modif = module_modif(device_code::processor_801);
        for (std::size_t i = 0; i < c.nodes; ++i)
            root_->nodes.push_back(node());
        give_blocks(*root_, c.blocks);
        show();
        const std::size_t before = prompt_.boxes().size();
        if (c.answer != nullptr)
            prompt_.answer_button(QLatin1String(c.answer));
        choose(modif_editor(0), 785);
        // Each choice raises exactly one box: either the Critical refusal or the Warning question.
        ASSERT_EQ(prompt_.boxes().size(), before + 1);
        const prompt_box& box = prompt_.boxes().back();
        EXPECT_EQ(box.title, QStringLiteral("Changing modif"));
        if (c.refusal != nullptr) {
            EXPECT_EQ(box.icon, QMessageBox::Critical);
            EXPECT_EQ(box.text, QLatin1String(c.refusal));
        } else {
            EXPECT_EQ(box.icon, QMessageBox::Warning);
            EXPECT_EQ(box.text, QStringLiteral("Change module modification on processor?"));
        }
        // After a refusal or No the processor stays 801. Only Yes within the limits makes it 785.
        EXPECT_EQ(root_->cpu.type_code(), c.type);
        // A refusal reloads the page from the project.
        EXPECT_EQ(working().at(0).modif.value(), c.type);
        EXPECT_EQ(root_->modules.at(0).modif.value(), c.type);
    }
}

// ---- panels ---------------------------------------------------------------------------------

TEST_F(modules_changes, a_small_panel_becoming_a_1601_drops_its_input_group_and_takes_2_80)
{
    // The 1553 panel at 1.76 is bound to DI4, so Yes must answer the question before the change
    // goes through.
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 76);
    root_->modules.find_by_address(41)->set_group(ct::di, "DI4");
    p.config.light_level = 7;
    show();
    prompt_.answer_button(QStringLiteral("Yes"));
    choose(modif_editor(row_of(41)), device_code::panel_1601);
    EXPECT_EQ(root_->modules.find_by_address(41)->modif.value(), device_code::panel_1601);
    EXPECT_EQ(root_->modules.find_by_address(41)->group(ct::di), "");
    EXPECT_EQ(p.type_code(), device_code::panel_1601);
    EXPECT_EQ(p.ver.verpo, 2);
    EXPECT_EQ(p.ver.modpo, 80);
    // Besides dropping the input group, the change to a 1601 sets version 2.80 and backlight 100.
    EXPECT_EQ(p.config.light_level, 100u);
    // The pane shows the panel's new version.
    EXPECT_EQ(child<QComboBox>(*page_, "version")->currentText(), QStringLiteral("2.00"));
}

TEST_F(modules_changes, a_1601_whose_trends_outgrow_the_smaller_panel_stays_a_1601)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1601, 2, 80);
    // Trend 0, enabled with a 500 ms period and length 10, needs more memory than a 1585 offers.
    trend& big = p.trends[0];
    big.enabled = true;
    big.period = trend_period_definition::p500ms;
    big.length = trend_length(10);
    const panel before(p);
    show();
    choose(modif_editor(row_of(41)), device_code::panel_1585);
    // The only box is the refusal, with no question first, since this module has no bound group.
    // The panel compares equal to its copy taken before.
    ASSERT_EQ(prompt_.boxes().size(), 1u);
    EXPECT_EQ(prompt_.boxes()[0].text, QStringLiteral("Memory of trends exceeded"));
    EXPECT_TRUE(same(p, before));
    EXPECT_EQ(root_->modules.find_by_address(41)->modif.value(), device_code::panel_1601);
    EXPECT_EQ(working().at(static_cast<std::size_t>(row_of(41))).modif.value(), device_code::panel_1601);

    // With small trends it goes through, with the smaller panels' version and backlight.
    big.length = trend_length(0);
    big.period = trend_period_definition::p1m;
    show();
    choose(modif_editor(row_of(41)), device_code::panel_1585);
    EXPECT_EQ(p.type_code(), device_code::panel_1585);
    EXPECT_EQ(p.ver.verpo, 1);
    EXPECT_EQ(p.ver.modpo, 76);
    EXPECT_EQ(p.config.light_level, 15u);
}

TEST_F(modules_changes, a_panel_changing_family_fits_its_schemes_or_keeps_everything_when_declined)
{
    // One panel per case, at 41, 42 and 43. ok: the dialog's answer; faces: a faceplate, which
    // a smaller panel cannot show.
    const struct {
        bool ok;
        bool faces;
    } cases[] = { { true, false }, { false, false }, { true, true } };
    std::vector<panel> before;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Each case gets its own 1601 at 2.80 with backlight 60, delay 9, and one bar element
        // whose left edge sits at 1000.
        panel& p = set_panel(*root_, i, device_code::panel_1601, 2, 80);
        p.config.light_level = 60;
        p.config.light_delay = 9;
        p.screens.mschs().push_back(msch_screen());
        msch_element& e = p.screens.mschs().at(0).add_element(msch_element_definition::bar);
        e.left = 1000;
        e.top = 10;
        e.width = 20;
        e.height = 10;
        if (cases[i].faces)
            p.screens.faces().push_back(msch_face());
        before.push_back(p);
    }
    show();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        const std::uint32_t address = 41 + static_cast<std::uint32_t>(i);
        panel& p = root_->panels[i];
        const std::size_t boxes = prompt_.boxes().size();
        int runs = 0;
        // For each dialog opened while the script lives, it clicks the button named ok or cancel
        // and counts the run.
        const test::dialog_script script([&](QDialog& d) {
            ++runs;
            d.findChild<QPushButton*>(QLatin1String(c.ok ? "ok" : "cancel"))->click();
            return d.result();
        });
        choose(modif_editor(row_of(address)), device_code::panel_1553);
        // A faceplate blocks the change before any dialog opens. Otherwise exactly one "Image
        // opening" dialog appears.
        EXPECT_EQ(runs, c.faces ? 0 : 1);
        if (!c.faces) {
            EXPECT_EQ(script.titles, (std::vector<std::string> { "Image opening" }));
        }
        if (c.ok && !c.faces) {
            EXPECT_EQ(p.type_code(), device_code::panel_1553);
            EXPECT_EQ(p.config.light_level, 15u);
            // Accepting fits the scheme to the smaller panel: the bar's left edge moves from 1000
            // to 753, and the backlight becomes 15.
            EXPECT_EQ(p.screens.mschs().at(0).at(0).left, 753);
            EXPECT_EQ(working().at(static_cast<std::size_t>(row_of(address))).modif.value(), device_code::panel_1553);
        } else {
            // Type, version word and backlight as they were; the row shows the 1601 again.
            EXPECT_TRUE(same(p, before[i]));
            EXPECT_EQ(p.config.light_level, 60u);
            EXPECT_EQ(p.config.light_delay, 9u);
            EXPECT_EQ(p.screens.mschs().at(0).at(0).left, 1000);
            EXPECT_EQ(root_->modules.find_by_address(address)->modif.value(), device_code::panel_1601);
            EXPECT_EQ(working().at(static_cast<std::size_t>(row_of(address))).modif.value(), device_code::panel_1601);
        }
        if (c.faces) {
            ASSERT_EQ(prompt_.boxes().size(), boxes + 1);
            // Only the faceplate case adds a box, and its text names the faces.
            EXPECT_EQ(prompt_.boxes().back().text, QStringLiteral("Can't to change to old panel version:\n - Faces there is. \n"));
        }
    }
}

TEST_F(modules_changes, a_change_between_the_small_panels_keeps_the_version)
{
    // Moving between 1553 and 1585 keeps version 1.72 unchanged.
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 72);
    show();
    choose(modif_editor(row_of(41)), device_code::panel_1585);
    EXPECT_EQ(p.type_code(), device_code::panel_1585);
    EXPECT_EQ(p.ver.modpo, 72);
}

TEST_F(modules_changes, version_items_read_as_the_panel_family_counts_them)
{
    // For a 1601 each version value is 100 × major + minor. 173 reads "1.00", 180 reads "1.07" and
    // 280 reads "2.00".
    set_panel(*root_, 0, device_code::panel_1601, 1, 73);
    set_panel(*root_, 1, device_code::panel_1553, 1, 76);
    show();
    select(row_of(41));
    auto* combo = child<QComboBox>(*page_, "version");
    EXPECT_EQ(test::combo_texts(combo),
        (QStringList { "1.00", "1.01", "1.02", "1.03", "1.04", "1.05", "1.06", "1.07", "2.00" }));
    EXPECT_EQ(values(combo), (std::vector<std::uint32_t> { 173, 174, 175, 176, 177, 178, 179, 180, 280 }));
    EXPECT_EQ(combo->currentText(), QStringLiteral("1.00"));
    // A small panel's list runs from 1.01 to 1.11, and its version 1.76 is shown as "1.11", the
    // last item.
    select(row_of(42));
    EXPECT_EQ(test::combo_texts(combo), (QStringList { "1.01", "1.02", "1.03", "1.04", "1.05", "1.06", "1.07", "1.08",
                                            "1.09", "1.10", "1.11" }));
    EXPECT_EQ(combo->currentText(), QStringLiteral("1.11"));
}

TEST_F(modules_changes, a_1601_of_an_unlisted_version_shows_2_00_and_keeps_its_version_on_a_look)
{
    // 1.60 is not among the 1601's values, so the combo falls back to "2.00".
    panel& p = set_panel(*root_, 0, device_code::panel_1601, 1, 60);
    show();
    select(row_of(41));
    EXPECT_EQ(child<QComboBox>(*page_, "version")->currentText(), QStringLiteral("2.00"));
    // Leaving the row and committing does not write the shown 2.00 back, so the panel stays at
    // 1.60.
    select(0);
    ASSERT_TRUE(host_->commit());
    EXPECT_EQ(p.ver.verpo, 1);
    EXPECT_EQ(p.ver.modpo, 60);
}

TEST_F(modules_changes, a_version_below_80_is_checked_only_from_80)
{
    // Columns: the starting version, whether a faceplate exists, the combo value chosen, the minor
    // version expected afterwards, and whether a refusal box appears. For example, 1.80 with faces
    // choosing 176 (1.76) is refused and keeps 80.
    const struct {
        std::uint8_t major;
        std::uint8_t minor;
        bool faceplate;
        int chosen;
        std::uint8_t kept_minor;
        bool asked;
    } cases[] = {
        { 1, 80, true, 176, 80, true },
        { 1, 80, false, 176, 76, false },
        { 1, 73, true, 180, 80, false },
        { 2, 80, true, 180, 80, false },
    };
    // Only a panel at 1.80 is checked when moving below 80. From 1.73 or 2.80 the faceplate raises
    // nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        root_ = std::make_unique<zelta7>();
        panel& p = set_panel(*root_, 0, device_code::panel_1601, c.major, c.minor);
        if (c.faceplate)
            p.screens.faces().push_back(msch_face());
        show();
        select(row_of(41));
        const std::size_t before = prompt_.boxes().size();
        auto* combo = child<QComboBox>(*page_, "version");
        choose(combo, c.chosen);
        EXPECT_EQ(prompt_.boxes().size(), before + (c.asked ? 1 : 0));
        if (c.asked) {
            EXPECT_EQ(prompt_.boxes().back().text, QStringLiteral("Can't to change to old panel version:\n - Faces there is. \n"));
            // After the refusal the combo returns to the current version, 100 × 1 + 80 = 180.
            EXPECT_EQ(combo->currentData().toInt(), 100 * c.major + c.minor);
        }
        EXPECT_EQ(p.ver.modpo, c.kept_minor);
    }
}

TEST_F(modules_changes, a_version_below_71_resets_the_flash_size)
{
    // Choosing 170 sets minor 70 and resets the flash size to 0, while 171 sets minor 71 and keeps
    // size 2.
    for (int chosen : { 170, 171 }) {
        SCOPED_TRACE(chosen);
        root_ = std::make_unique<zelta7>();
        panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 76);
        p.flash_size = tagged_enum<flash_size_definition>(2);
        show();
        select(row_of(41));
        choose(child<QComboBox>(*page_, "version"), chosen);
        EXPECT_EQ(p.ver.modpo, chosen % 100);
        EXPECT_EQ(p.flash_size.value(), chosen == 170 ? 0u : 2u);
    }
}

// ---- groups ---------------------------------------------------------------------------------

TEST_F(modules_changes, a_group_chosen_in_the_table_is_stored_and_fits_its_inputs)
{
    // Module 401 at address 2, with AI5's two inputs set to tp and cur before the group is bound.
    module& m = root_->modules.make_module(401, false);
    m.address = 2;
    analog_input& first = test::ai(*root_, "AI5.1");
    first.type = analog_input_kind(analog_input_definition::tp);
    analog_input& second = test::ai(*root_, "AI5.2");
    second.type = analog_input_kind(analog_input_definition::cur);
    show();
    select(1);
    auto* table = child<QTableView>(*page_, "groups_table");
    // The group cell (column 1) of the groups table opens a TreeBox, and the group name is picked
    // through its user role.
    auto* box = open_editor<TreeBox>(table, table->model()->index(0, 1));
    ASSERT_NE(box, nullptr);
    box->select(QStringLiteral("AI5"), Qt::UserRole);
    EXPECT_EQ(root_->modules.find_by_address(2)->group(ct::ai), "AI5");
    // Binding AI5 fits its inputs to the module: the tp input becomes cur, and the cur input stays
    // cur.
    EXPECT_EQ(first.type.value(), analog_input_definition::cur);
    EXPECT_EQ(second.type.value(), analog_input_definition::cur);
}

TEST_F(modules_changes, a_new_modification_fits_the_kinds_and_calibrations_of_its_inputs)
{
    // AI6 is already bound, so every modification change below needs Yes. Input a keeps its
    // starting kind with a Cu50 calibration; input b is tr4 with Pt1000.
    module& m = root_->modules.make_module(401, false);
    m.address = 2;
    m.set_group(ct::ai, "AI6");
    analog_input& a = test::ai(*root_, "AI6.1");
    a.tpr2_calibr = tr_calibr(tr_calibr_definition::Cu50);
    analog_input& b = test::ai(*root_, "AI6.2");
    b.type = analog_input_kind(analog_input_definition::tr4);
    b.tr4_calibr = tr_calibr(tr_calibr_definition::Pt1000);
    b.tr3_calibr = tr_calibr(tr_calibr_definition::Pt1000);
    show();

    prompt_.answer_button(QStringLiteral("Yes"));
    choose(modif_editor(1), 305);
    // At 305, a becomes tr3 and takes the first listed calibration. b stays tr4, but its tr4
    // calibration becomes Ptd10.
    EXPECT_EQ(a.type.value(), analog_input_definition::tr3);
    EXPECT_EQ(a.tr3_calibr.value(), tr_calibr_definition::values().front().value);
    EXPECT_EQ(b.type.value(), analog_input_definition::tr4);
    EXPECT_EQ(b.tr4_calibr.value(), tr_calibr_definition::Ptd10);
    // A calibration of another kind stays.
    EXPECT_EQ(b.tr3_calibr.value(), tr_calibr_definition::Pt1000);

    prompt_.answer_button(QStringLiteral("Yes"));
    choose(modif_editor(1), 306);
    // At 306, a becomes termopr and its tpr2 calibration turns from Cu50 to Pt1000.
    EXPECT_EQ(a.type.value(), analog_input_definition::termopr);
    EXPECT_EQ(a.tpr2_calibr.value(), tr_calibr_definition::Pt1000);
}

TEST_F(modules_changes, port_group_kinds_follow_the_ports_protocol)
{
    // The qx310's second port (index 1) is set to modbus, while the first keeps its default
    // protocol.
    auto& qx = dynamic_cast<qxc_module&>(root_->modules.make_module(device_code::qx310, false));
    qx.address = 1;
    qx.qx310.protocol_types[1] = protocol_type(protocol_type_definition::modbus);
    root_->modules.make_module(530, false).address = 2;
    root_->modules.make_module(641, false).address = 3;
    show();
    select(1);
    auto* zelbus_port = port<QTableView>("chans");
    auto* modbus_port = port<QTableView>("chans_2");
    // The ports' tables have one delegate for every column, the groups table one for its
    // group column.
    const auto kinds = [](QTableView* table) {
        // The delegate is taken from column 1 but asked about the row's column-0 index. If no
        // group delegate is found, -1 is returned so the comparison fails visibly.
        auto* d = qobject_cast<module_group_delegate*>(table->itemDelegate(table->model()->index(0, 1)));
        EXPECT_NE(d, nullptr);
        return d != nullptr ? d->group_kinds(table->model()->index(0, 0)) : -1;
    };
    // A modbus port admits kind 4096 on top of the three kinds a zelbus port admits.
    EXPECT_EQ(kinds(zelbus_port), 512 | 1024 | 2048);
    EXPECT_EQ(kinds(modbus_port), 512 | 1024 | 2048 | 4096);
    // Switching net_type to modbus makes the first port admit 4096 as well.
    choose(port<QComboBox>("net_type"), protocol_type_definition::modbus);
    EXPECT_EQ(kinds(zelbus_port), 512 | 1024 | 2048 | 4096);

    // The groups table offers the kind of the module's own slot.
    for (const auto& r : { std::pair<int, int> { 2, 1024 }, std::pair<int, int> { 3, 4096 } }) {
        select(r.first);
        auto* table = child<QTableView>(*page_, "groups_table");
        EXPECT_EQ(kinds(table), r.second);
    }
}

// ---- removal --------------------------------------------------------------------------------

TEST_F(modules_changes, removing_a_module_without_enabled_channels_asks_by_its_modification)
{
    // DI3 has no enabled channels, so the plain "Remove" box naming the modification's caption is
    // asked.
    root_->modules.make_module(273, false).set_group(ct::di, "DI3");
    show();
    select(1);
    prompt_.answer_button(QStringLiteral("Cancel"));
    action("&Delete")->trigger();
    ASSERT_EQ(prompt_.boxes().size(), 1u);
    EXPECT_EQ(prompt_.boxes()[0].title, QStringLiteral("Remove"));
    EXPECT_EQ(prompt_.boxes()[0].text, QStringLiteral("Remove ") + QString::fromStdString(module_modif(273).caption()));
    EXPECT_EQ(working().size(), 2u);
    // Delete removes the module from both the working list and the project, and the current module
    // falls back to row 0, the processor.
    prompt_.answer_button(QStringLiteral("Delete"));
    action("&Delete")->trigger();
    EXPECT_EQ(working().size(), 1u);
    EXPECT_EQ(root_->modules.size(), 1u);
    EXPECT_EQ(page_->current_module(), &working().at(0));
}

TEST_F(modules_changes, removing_a_module_names_its_groups_with_enabled_channels)
{
    // DI2 is named on two pins and DI1 on one. Only DI2 has enabled channels, DI2.3 and DI2.5.
    auto& qx = dynamic_cast<qxc_module&>(root_->modules.make_module(device_code::qx310, false));
    qx.address = 1;
    qx.qx310.names[0] = "DI2";
    qx.qx310.names[9] = "DI1";
    qx.qx310.names[10] = "DI2";
    test::di(*root_, "DI2.3").enabled = true;
    test::di(*root_, "DI2.5").enabled = true;
    show();
    select(1);
    prompt_.answer_button(QStringLiteral("Cancel"));
    action("&Delete")->trigger();
    ASSERT_EQ(prompt_.boxes().size(), 1u);
    const prompt_box& box = prompt_.boxes()[0];
    EXPECT_EQ(box.title, QStringLiteral("Remove module"));
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    const QString channels = QString::fromStdString(test::di(*root_, "DI2.3").display_name() + ", "
        + test::di(*root_, "DI2.5").display_name());
    // DI2 is named once, its enabled channels are joined by ", " and the text ends in a newline.
    // DI1 is not named.
    EXPECT_EQ(box.text, QStringLiteral("Assigned to this module group DI2 has configured channels: ") + channels + "\n");
    EXPECT_EQ(box.buttons, (QStringList { "Delete", "Cancel" }));
    // Delete (button 0) is the default, and there is no escape button.
    EXPECT_EQ(box.default_button, 0);
    EXPECT_EQ(box.escape_button, -1);
    EXPECT_EQ(working().size(), 2u);
}

TEST_F(modules_changes, removing_a_panel_sets_its_version_to_the_default_only_after_delete)
{
    // A 1553 panel at 1.70, next to a plain module at address 1.
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 70);
    root_->modules.make_module(273, false).address = 1;
    show();
    select(row_of(41));
    auto* combo = child<QComboBox>(*page_, "version");
    prompt_.answer_button(QStringLiteral("Cancel"));
    action("&Delete")->trigger();
    // After Cancel the version combo still shows 170 and the panel keeps 70.
    EXPECT_EQ(combo->currentData().toInt(), 170);
    EXPECT_EQ(p.ver.modpo, 70);

    prompt_.answer_button(QStringLiteral("Delete"));
    action("&Delete")->trigger();
    EXPECT_EQ(root_->modules.find_by_address(41), nullptr);
    // After Delete the panel's minor version becomes 76.
    EXPECT_EQ(p.ver.modpo, 76);
}

TEST_F(modules_changes, the_processor_is_never_removed)
{
    // The page holds only the processor here, and deleting it raises no box and keeps the one row.
    show();
    page_->delete_module();
    EXPECT_TRUE(prompt_.boxes().empty());
    EXPECT_EQ(working().size(), 1u);
}

} // namespace
