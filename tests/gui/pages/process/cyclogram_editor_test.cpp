// The cyclogram page in a host window: its form and tool bar, the captions it stores, and the
// reports, questions and renumbering around a removal or a move of a stage.
#include "gui/pages/process/cyclogram_editor.h"

#include "gui/framework/units_toolbar.h"
#include "zelta7/program/block.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include "support/gui_host_window.h"
#include "support/gui_scripted_prompt.h"
#include "support/gui_widgets.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QHeaderView>
#include <QTableView>

#include <string>
#include <vector>

namespace {

// Channel numbers in this group name a stage. As the traces below show, they count from 0, while
// next and cycle_stage count from 1.
constexpr std::uint32_t stage_ref_group = cnumber::stage_code;

class cyclogram_page : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The memory of the last moved captions lives beyond a single page. It is cleared here so
        // that an answer from another test can't suppress a question.
        forget_last_moved_captions();
        host.show();
    }

    // show pads the list up to the given size. It parents a new page to the host and loads it with
    // the stage list, so each call replaces the page and the tool bar.
    void show(std::size_t stages)
    {
        for (std::size_t i = root.stages.size(); i < stages; ++i)
            root.stages.push_back(stage());
        page = new cyclogram_editor(&host);
        host.show_page(*page, root.stages);
        toolbar = page->findChild<units_toolbar*>();
        ASSERT_NE(toolbar, nullptr);
    }
    QTableView* view() const { return page->findChild<QTableView*>(QStringLiteral("stages")); }
    void select(int row) { view()->setCurrentIndex(view()->model()->index(row, 0)); }
    // -1 when the view has no current index.
    int current_row() const { return view()->currentIndex().isValid() ? view()->currentIndex().row() : -1; }
    std::vector<std::string> captions() const
    {
        std::vector<std::string> c;
        for (const stage& s : root.stages)
            c.push_back(s.caption);
        return c;
    }
    std::vector<std::string> titles() const
    {
        std::vector<std::string> t;
        for (const prompt_box& b : prompt.boxes())
            t.push_back(b.title.toStdString());
        return t;
    }
    void add_stage_state_block()
    {
        subprogram s;
        s.set_caption("main");
        s.push_back(block(OP_STAGE_STATE));
        root.prog.push_back(s);
    }

    // Outlives the window that shows it.
    zelta7 root;
    test::host_window host;
    test::scripted_prompt prompt;
    cyclogram_editor* page = nullptr;
    units_toolbar* toolbar = nullptr;
};

TEST_F(cyclogram_page, the_form_stores_every_caption_and_the_tool_bar_follows_the_rows)
{
    root.stages.push_back(stage());
    // The first caption is emptied, yet after show every caption reads "Stage n", so the form
    // names the stages it loads.
    root.stages.at(0).caption.clear();
    show(3);
    EXPECT_EQ(page->objectName(), QStringLiteral("cyclogram_editor"));
    EXPECT_EQ(test::child<QGroupBox>(*page, "groupBox")->title(), QStringLiteral("Stages"));
    EXPECT_EQ(view()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(view()->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(view()->isCornerButtonEnabled());
    EXPECT_EQ(view()->horizontalHeader()->minimumSectionSize(), 35);
    EXPECT_EQ(captions(), (std::vector<std::string> { "Stage 1", "Stage 2", "Stage 3" }));

    const struct {
        int row;
        const char* states;
    } cases[] = { { -1, "1110" }, { 0, "1101" }, { 1, "1111" }, { 2, "1110" } };
    for (const auto& c : cases) {
        if (c.row >= 0)
            select(c.row);
        page->update_toolbar();
        EXPECT_EQ(test::toolbar_states(*toolbar), c.states) << c.row;
    }
    toolbar->insert_action->trigger();
    EXPECT_EQ(captions().back(), "Stage 4");
    // At capacity the insert action is disabled, and triggering it anyway adds nothing.
    while (root.stages.size() < cyclogram::capacity)
        toolbar->insert_action->trigger();
    EXPECT_FALSE(toolbar->insert_action->isEnabled());
    toolbar->insert_action->trigger();
    EXPECT_EQ(root.stages.size(), cyclogram::capacity);
}

TEST_F(cyclogram_page, a_referenced_stage_stays_and_the_report_says_why)
{
    show(3);
    // next counts from 1, so 2 names the stage at index 1.
    root.stages.at(1).next = 2; // itself
    select(1);
    toolbar->remove_action->trigger();
    ASSERT_EQ(titles(), std::vector<std::string> { "Remove can't possible" });
    EXPECT_EQ(prompt.boxes()[0].text.toStdString(),
              "Stage 2 used in:\n - " + root.stages.at(1).display_name() + " Next stage\n");
    EXPECT_EQ(root.stages.size(), 3u);
}

TEST_F(cyclogram_page, removal_renumbers_every_holder_by_position)
{
    show(5);
    root.stages.at(4).next = 4;
    // Two stages with one caption: the references still follow their own stage.
    root.stages.at(3).caption = root.stages.at(4).caption = "Twin";
    stage_param p;
    // chan 4 and cycle_stage 5 both name index 4. next 4 and the second regulator's cycle_stage 3
    // name indexes 3 and 2.
    p.chan = cnumber(stage_ref_group, 4);
    root.stages.at(0).push_back(p);
    for (int i = 0; i < 4; ++i)
        root.regs.push_back(regulator());
    root.regs.at(0).cycle_stage = 5;
    root.regs.at(2).casc = true;
    root.regs.at(3).cycle_stage = 3; // the cascade's second regulator blocks nothing

    select(2);
    // Index 2 is removed without a question. next 4 becomes 3, chan 4 becomes 3 and cycle_stage 5
    // becomes 4, while the reference to the removed stage drops to 0. The current row moves up to
    // 1.
    toolbar->remove_action->trigger();
    EXPECT_TRUE(prompt.boxes().empty());
    ASSERT_EQ(root.stages.size(), 4u);
    EXPECT_EQ(root.stages.at(3).next, 3u);
    EXPECT_EQ(root.stages.at(0).at(0).chan, cnumber(stage_ref_group, 3));
    EXPECT_EQ(root.regs.at(0).cycle_stage, 4u);
    EXPECT_EQ(root.regs.at(3).cycle_stage, 0u);
    EXPECT_EQ(current_row(), 1);

    // The twin moved up: the one named by stage 4 is still the one it names.
    select(3);
    // Indexes 3 and 2 swap. The moved twin now sits at 2 and its next is 4, where the other twin
    // went. chan and cycle_stage follow it to 2 and 3.
    toolbar->move_up_action->trigger();
    EXPECT_EQ(root.stages.at(2).next, 4u);
    EXPECT_EQ(root.stages.at(0).at(0).chan, cnumber(stage_ref_group, 2));
    EXPECT_EQ(root.regs.at(0).cycle_stage, 3u);
    EXPECT_EQ(current_row(), 2);
}

TEST_F(cyclogram_page, stage_state_blocks_ask_before_a_removal_and_once_per_moved_stage)
{
    show(4);
    add_stage_state_block();
    root.stages.at(1).loop_count = 5; // not a new stage

    const struct {
        std::vector<const char*> answers;
        std::vector<std::string> titles;
        std::size_t left;
    } cases[] = {
        { { "No" }, { "Removing" }, 4 },
        { { "Yes", "Cancel" }, { "Removing", "Remove" }, 4 },
        { { "Yes", "Delete" }, { "Removing", "Remove" }, 3 },
    };
    // The cases share one root. No and Yes-then-Cancel leave 4 stages, and only Yes-then-Delete
    // removes index 1.
    for (const auto& c : cases) {
        const std::size_t before = prompt.boxes().size();
        for (const char* a : c.answers)
            prompt.answer_button(QString::fromLatin1(a));
        select(1);
        toolbar->remove_action->trigger();
        const std::vector<std::string> all = titles();
        // Only the titles asked by this case are compared.
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), c.titles);
        EXPECT_EQ(prompt.boxes()[before].text.toStdString(),
                  "Stage 2 may be used in:\n - main STAGE_STATE used\n\nRemove element?");
        EXPECT_EQ(root.stages.size(), c.left);
    }

    const std::size_t asked = prompt.boxes().size();
    select(2);
    prompt.answer_button(QStringLiteral("Yes"));
    // The list is now Stage 1, Stage 3 and Stage 4 by caption. The question names position 3 while
    // the caption stays "Stage 4". Two moves of the same stage ask once.
    toolbar->move_up_action->trigger();
    toolbar->move_up_action->trigger();
    EXPECT_EQ(prompt.boxes().size(), asked + 1);
    EXPECT_EQ(prompt.boxes().back().text.toStdString(),
              "Stage 3 may be used in:\n - main STAGE_STATE used\n\nMove element?");
    EXPECT_EQ(current_row(), 0);
    EXPECT_EQ(root.stages.at(0).caption, "Stage 4");

    // Another stage asks again; refused, nothing moves.
    select(2);
    prompt.answer_button(QStringLiteral("Cancel"));
    // Index 2 now holds caption "Stage 3", a different stage, so it asks again. Cancel leaves it
    // in place.
    toolbar->move_down_action->trigger();
    EXPECT_EQ(prompt.boxes().size(), asked + 2);
    EXPECT_EQ(root.stages.at(2).caption, "Stage 3");

    // Another configuration forgets the moved stage.
    forget_last_moved_captions();
    select(0);
    prompt.answer_button(QStringLiteral("Yes"));
    // Once the memory is cleared, the stage already moved at index 0 is asked about again.
    toolbar->move_down_action->trigger();
    EXPECT_EQ(prompt.boxes().size(), asked + 3);
}

} // namespace
