// A schema made only by gestures (drops from the palette and the tree, links drawn with the
// mouse, the menu's comment and public flag, double clicks on a point and a name) survives the
// project file: stored, written, read back and shown again it is the same.
#include "gesture_fixture.h"

#include "gui/framework/mime_data.h"
#include "zelta7/loaded_file_version.h"
#include "zelta7/text/program_text_writer.h"

#include "support/project_text.h"
#include "support/through_xml.h"

#include <QGraphicsSceneDragDropEvent>
#include <QLineEdit>
#include <QMimeData>

#include <memory>

using namespace scene_test;

namespace {

// Saves the global loaded file version and the subprogram name list when the test starts and puts
// them back when it ends, so whatever the project text's writing and reading leaves in them does
// not reach later tests.
class scene_gestures_file_test : public gesture_fixture {
protected:
    scene_gestures_file_test() : saved_version_(loaded_file_version), saved_names_(subprogram_names()) {}
    ~scene_gestures_file_test() override
    {
        loaded_file_version = saved_version_;
        subprogram_names() = saved_names_;
    }

    void drop(QMimeData* data, QPointF at)
    {
        // The events only point at the data, so it is kept alive through all three and deleted
        // once the drop has been sent.
        const std::unique_ptr<QMimeData> owned(data);
        // The scene gets the same three events a real drag would bring, in the same order and all
        // at one point.
        for (QEvent::Type type : {QEvent::GraphicsSceneDragEnter, QEvent::GraphicsSceneDragMove, QEvent::GraphicsSceneDrop}) {
            QGraphicsSceneDragDropEvent e(type);
            e.setMimeData(data);
            e.setScenePos(at);
            e.setProposedAction(Qt::CopyAction);
            QCoreApplication::sendEvent(scene, &e);
        }
    }
    void drop_text(const char* text, QPointF at)
    {
        // A plain text drop; here the text "or" yields the third block, an OR.
        auto* data = new QMimeData;
        data->setText(QString::fromLatin1(text));
        drop(data, at);
    }

private:
    std::uint32_t saved_version_;
    std::vector<std::string> saved_names_;
};

} // namespace

TEST_F(scene_gestures_file_test, a_schema_made_by_gestures_comes_back_from_the_file)
{
    scene->load_subprogram(&shown());
    drop(new unit_mime_data(cnumber(0, 0)), QPointF(200, 300));
    drop(new block_mime_data(OP_AND), QPointF(700, 300));
    drop_text("or", QPointF(1200, 300));
    ASSERT_EQ(scene->blocks().size(), 3u);
    program_block* input = scene->find_block("DI1.1");
    // Blocks are listed in the order they were dropped, so index 1 is the AND and index 2 is the
    // OR.
    program_block* gate = scene->blocks()[1];
    program_block* out = scene->blocks()[2];

    // DI1.1 into the AND, the AND onto the OR's body (a second input).
    click(output(input));
    click(gate->mapToScene(gate->input_end(0)));
    click(output(gate));
    // The hover must be on the OR's body before the click, so that the link ends on the body and
    // adds an input rather than taking an existing one.
    move(body(out));
    click(body(out));
    ASSERT_EQ(out->inputs.size(), 2u);
    // The AND's input inverted, the OR renamed, made public; a comment.
    double_click(gate->mapToScene(gate->input_point(0)));
    // The answer is queued before the double click on the OR's name that opens the rename dialog.
    answer_dialog([](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("alarm"));
        return int(QDialog::Accepted);
    });
    double_click(out->mapToScene(QPointF(40, -10)));
    move(body(out));
    // The menu's choice is set before the right press that shows the menu.
    choose("Public");
    press(body(out), Qt::RightButton);
    release(body(out), Qt::RightButton);
    move(QPointF(400, 900));
    choose("Add comment");
    press(QPointF(400, 900), Qt::RightButton);
    release(QPointF(400, 900), Qt::RightButton);

    // The fourth block is the comment.
    ASSERT_EQ(scene->blocks().size(), 4u);
    EXPECT_EQ(out->name, "alarm");
    EXPECT_TRUE(out->is_public);
    EXPECT_EQ(out->inputs[1].text, gate->name);
    EXPECT_TRUE(gate->inputs[0].inv);
    EXPECT_EQ(gate->inputs[0].text, "DI1.1");
    EXPECT_EQ(scene->arrows().size(), 2u);

    // The drawn records are taken before storing, to compare with what comes back from the file.
    const std::vector<schema_block> drawn = records();
    scene->store(shown());
    const std::string file = test::project_text(*root);
    zelta7 back;
    test::load_project_text(back, file);
    // The page is bound, not shown, so the window's own page stays in place.
    auto* other = new test::page<>(&window);
    other->bind(&back.prog.at(1));
    schema_scene again(other);
    again.load_subprogram(&back.prog.at(1));
    subprogram copy;
    again.do_save(copy, false);
    // The records are compared index by index, so the read-back scene must keep the blocks in the
    // same order.
    ASSERT_EQ(copy.poses.size(), drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(drawn[i].name);
        EXPECT_EQ(copy.poses[i].name, drawn[i].name);
        EXPECT_EQ(copy.poses[i].body, drawn[i].body);
        EXPECT_EQ(copy.poses[i].x, drawn[i].x);
        EXPECT_EQ(copy.poses[i].y, drawn[i].y);
        EXPECT_EQ(copy.poses[i].routes.size(), drawn[i].routes.size());
    }
    EXPECT_EQ(again.arrows().size(), 2u);
    const std::string text = join_record_texts(back.prog.at(1).poses);
    EXPECT_NE(text.find("public alarm = or("), std::string::npos) << text;
    EXPECT_NE(text.find(" = and(~DI1.1)"), std::string::npos) << text;
    EXPECT_NE(again.find_block("Comment1"), nullptr);
    // Showing it again without an edit keeps the file.
    again.store(back.prog.at(1));
    EXPECT_EQ(test::text_difference(test::project_text(back), file), "");
}
