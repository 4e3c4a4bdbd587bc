// The six screen list models of a panel: their columns and headers, one screen appended or
// removed whatever the count, neighbours exchanged with the identifiers following the
// positions, refusals without a signal, and the rule of each for a bold row.
#include "gui/models/screen_list_models.h"

#include "process_models_support.h"
#include "support/gui_host_window.h"
#include "support/gui_model_tester.h"

#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_screens.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QSignalSpy>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace {

using names = std::vector<std::string>;

// One entry per screen list model. It builds the model over its list in panel_screens and states
// the expected headers, identifier prefix and capacity.
struct list_kind {
    const char* name;
    std::function<screen_list_model*(QObject*, panel_screens&)> make;
    std::vector<const char*> headers;
    const char* id_prefix;
    int capacity;
    // Makes the screen at row show something: its row becomes bold.
    std::function<void(unit&)> fill;
};

// Built once and shared by every test; faceplates use the same "MSCH" identifier prefix as
// schemes.
const std::vector<list_kind>& kinds()
{
    static const std::vector<list_kind> all = {
        { "trend screens", [](QObject* p, panel_screens& s) { return new trend_screens_model(p, &s.trends()); },
            { "Caption", "VerticalShift, %", "VerticalScale, %", "Period" }, "TRNDS", 24,
            [](unit& u) { dynamic_cast<trend_screen&>(u).items[4].num = 2; } },
        { "bar screens", [](QObject* p, panel_screens& s) { return new bar_screens_model(p, &s.bars()); },
            { "Caption", "Orientation" }, "BAR", 24,
            [](unit& u) { dynamic_cast<bar_screen&>(u).items[11] = cnumber(40, 1); } },
        { "info screens", [](QObject* p, panel_screens& s) { return new info_screens_model(p, &s.infos()); },
            { "Caption", "Kind" }, "INFO", 16, [](unit& u) { dynamic_cast<info_screen&>(u).items[47] = cnumber(0, 0); } },
        { "state screens", [](QObject* p, panel_screens& s) { return new state_screens_model(p, &s.states()); },
            { "Caption" }, "STATE", 4,
            [](unit& u) { dynamic_cast<state_screen&>(u).items[399] = cnumber(cnumber::regulator_code, 0); } },
        { "schemes", [](QObject* p, panel_screens& s) { return new msch_screens_model(p, &s.mschs()); }, { "Caption" },
            "MSCH", 8, [](unit& u) { dynamic_cast<msch_screen&>(u).add_element(msch_element_definition::value); } },
        { "faceplates", [](QObject* p, panel_screens& s) { return new msch_faces_model(p, &s.faces()); }, { "Caption" },
            "MSCH", 80, [](unit& u) { dynamic_cast<msch_screen&>(u).color = 0x1234; } },
    };
    return all;
}

// The dynamic_cast on a reference throws if the child is no panel_screen.
std::string caption_at(const unit& group, std::size_t i)
{
    return dynamic_cast<const panel_screen&>(group.child(i)).caption;
}

// A missing FontRole value yields a default QFont, which reads as not bold.
bool bold(const QAbstractItemModel& model, int row)
{
    return model.data(model.index(row, 0), Qt::FontRole).value<QFont>().bold();
}

} // namespace

TEST(screen_list_models, append_remove_and_exchange_screens_of_every_kind)
{
    for (const list_kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        test::host_window window;
        zelta7 root;
        // As in the regulator tests, the model is owned through a QWidget child of the host
        // window.
        screen_list_model* model = k.make(new QWidget(&window), root.panels[0].screens);
        test::attach_model_tester(model);
        unit& group = *model->root();
        EXPECT_EQ(model->capacity(), k.capacity);

        ASSERT_EQ(model->columnCount(), static_cast<int>(k.headers.size()));
        for (std::size_t c = 0; c < k.headers.size(); ++c)
            EXPECT_EQ(test::header(*model, static_cast<int>(c)), QString::fromUtf8(k.headers[c]));

        // One screen at the end, whatever row and count ask.
        ASSERT_TRUE(model->insertRows(5, 3));
        EXPECT_EQ(group.child_count(), 1u);
        EXPECT_EQ(window.call_names(), (names { "begin_reset", "end_reset", "expand" }));
        EXPECT_EQ(window.calls()[2].u, &group);
        EXPECT_EQ(model->columnCount(model->index(0, 0)), 0);
        EXPECT_EQ(model->rowCount(model->index(0, 0)), 0);
        EXPECT_FALSE(model->insertRows(0, 0));
        // Each new screen is appended, so its caption is set on the last child; the list becomes
        // default, A, B, C.
        for (const char* caption : { "A", "B", "C" }) {
            ASSERT_TRUE(model->insertRow(0));
            dynamic_cast<panel_screen&>(group.child(group.child_count() - 1)).set_caption(caption);
        }
        ASSERT_EQ(group.child_count(), 4u);
        EXPECT_EQ(model->headerData(2, Qt::Vertical).toString(), QStringLiteral("3"));

        // The first row goes, and only it.
        window.clear_calls();
        // A count of 2 still removes only row 0, the default screen, which leaves A, B, C.
        ASSERT_TRUE(model->removeRows(0, 2));
        EXPECT_EQ(window.call_names(), (names { "begin_reset", "end_reset", "expand" }));
        ASSERT_EQ(group.child_count(), 3u);
        EXPECT_EQ(test::cell(*model, 0, 0), QStringLiteral("A"));
        EXPECT_FALSE(model->removeRow(3));
        EXPECT_FALSE(model->removeRow(-1));

        // Refusals at the ends, without a signal.
        window.clear_calls();
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        EXPECT_FALSE(model->move_up(0));
        EXPECT_FALSE(model->move_down(2));
        EXPECT_TRUE(window.calls().empty());
        EXPECT_EQ(resets.count(), 0);

        // After the swap the list is B, A, C, and row 1's identifier is prefix + "2": identifiers
        // follow positions, not screens.
        ASSERT_TRUE(model->move_down(0));
        EXPECT_EQ(caption_at(group, 0), "B");
        EXPECT_EQ(caption_at(group, 1), "A");
        EXPECT_EQ(group.child(1).id_text(), std::string(k.id_prefix) + "2");
        EXPECT_EQ(group.child(1).parent(), &group);
        // move_up(2) swaps rows 1 and 2, giving B, C, A.
        ASSERT_TRUE(model->move_up(2));
        EXPECT_EQ(caption_at(group, 1), "C");
        EXPECT_EQ(caption_at(group, 2), "A");
        EXPECT_EQ(test::cell(*model, 2, 0), QStringLiteral("A"));
        // Each move is announced as a removal and an insertion, each a reset of its own.
        EXPECT_EQ(window.call_names(), (names { "begin_reset", "end_reset", "expand", "begin_reset", "end_reset", "expand",
            "begin_reset", "end_reset", "expand", "begin_reset", "end_reset", "expand" }));
    }
}

TEST(screen_list_models, a_row_is_bold_while_its_screen_shows_something)
{
    for (const list_kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        zelta7 root;
        std::unique_ptr<screen_list_model> model(k.make(nullptr, root.panels[0].screens));
        ASSERT_TRUE(model->insertRow(0));
        ASSERT_TRUE(model->insertRow(0));
        EXPECT_FALSE(bold(*model, 0));
        EXPECT_FALSE(model->data(model->index(0, 0), Qt::FontRole).isValid());
        // Only the screen at row 1 is filled, so row 0 tells whether the rule looks at its own
        // screen alone.
        k.fill(model->root()->child(1));
        EXPECT_FALSE(bold(*model, 0));
        EXPECT_TRUE(bold(*model, 1));
        // Only the caption column is made bold; any settings column has no font.
        if (model->columnCount() > 1) {
            EXPECT_FALSE(model->data(model->index(1, 1), Qt::FontRole).isValid());
        }
    }
}

TEST(screen_list_models, settings_columns_show_the_captions_of_their_values)
{
    zelta7 root;
    panel_screens& screens = root.panels[0].screens;
    bar_screens_model bars(nullptr, &screens.bars());
    info_screens_model infos(nullptr, &screens.infos());
    bars.insertRow(0);
    infos.insertRow(0);
    // A new bar screen defaults to the vertical 6 orientation, and a new info screen to the
    // 48-cell kind.
    EXPECT_EQ(test::cell(bars, 0, 1), QStringLiteral("Vertical 6"));
    EXPECT_EQ(test::cell(infos, 0, 1), QStringLiteral("48"));
    screens.bars().at(0).orientation = bar_orientation_definition::horz12;
    // The large kind shows 24, its 6 by 4 cell count.
    screens.infos().at(0).kind = info_screen_kind_definition::large;
    EXPECT_EQ(test::cell(bars, 0, 1), QStringLiteral("Horizontal 12"));
    EXPECT_EQ(test::cell(infos, 0, 1), QStringLiteral("24"));
    // A new screen takes its numbered title as caption.
    EXPECT_EQ(test::cell(bars, 0, 0), QStringLiteral("Bargraphes 1"));
    // The bar list has only columns 0 and 1.
    EXPECT_FALSE(bars.data(bars.index(0, 2)).isValid());
    // A scheme with a background picture, or another colour, is no longer empty.
    msch_screens_model schemes(nullptr, &screens.mschs());
    schemes.insertRow(0);
    // The fill rules above cover elements and colour; a background image alone also makes a
    // scheme's row bold.
    screens.mschs().at(0).bg_image = { 1, 2, 3 };
    EXPECT_TRUE(bold(schemes, 0));
}
