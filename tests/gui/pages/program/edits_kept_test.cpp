// What the subprogram and group pages keep of an edit is what the project file holds and what
// opening it shows: a caption the panels cannot show is refused as an empty one, a caption is
// shown as kept as soon as it is stored, and the group's member buttons change the file
// exactly as the table showed, and a page shown again stores the group as it is.
#include "program_window_support.h"

#include "gui/pages/program/subprogram_editor.h"
#include "gui/shell/application.h"
#include "gui/pages/program/subprogram_toolbars.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"

#include "support/full_config.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolBar>

namespace {

class edits_kept : public test::program_pages_window {
protected:
    subprogram_editor& sub_page() { return dynamic_cast<subprogram_editor&>(*w().current_page()); }
    subprogram* by_caption(const std::string& caption) { return prog().find_subprogram_by_hash(name_hash(caption)); }
    QLineEdit* caption_field() { return sub_page().findChild<QLineEdit*>(QStringLiteral("caption")); }
    void type_caption(const QString& text)
    {
        QLineEdit* edit = caption_field();
        edit->setFocus();
        edit->selectAll();
        // Each character as a key press with its text, as a keyboard of any layout types it.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &release);
        }
    }
    // Saves into a file of the test's folder and opens it in a new window.
    void save_and_reopen()
    {
        const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("kept.zlt7"));
        QFile(path).open(QIODevice::WriteOnly);
        ASSERT_TRUE(w().save_config(path));
        make_window();
        ASSERT_TRUE(w().open_file(path));
    }
    std::vector<std::string> member_captions(const subprogram& group)
    {
        std::vector<std::string> out;
        for (const block& row : group) {
            std::uint32_t h = 0;
            const subprogram* member = first_arg_hash(row, h) ? prog().find_subprogram_by_hash(h) : nullptr;
            out.push_back(member ? member->caption() : std::string("?"));
        }
        return out;
    }
};

} // namespace

// A caption of characters the panels lack keeps nothing: it is refused as an empty caption,
// and the subprogram keeps its caption in the page, the tree and the file.
TEST_F(edits_kept, a_caption_the_panels_cannot_show_is_refused_as_empty)
{
    open(*test::make_full_config());
    select(*by_caption("Sub3"));
    for (const QString& typed : { QStringLiteral("عربى"), QStringLiteral("عربى   ") }) {
        type_caption(typed);
        try {
            sub_page().store(*sub_page().subprogram());
            ADD_FAILURE() << "stored " << typed.toStdString();
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), "Caption must be not empty");
        }
        EXPECT_EQ(sub_page().subprogram()->caption(), "Sub3");
    }
    type_caption(QStringLiteral("Sub3"));
    select(prog());
    save_and_reopen();
    ASSERT_NE(by_caption("Sub3"), nullptr);
    EXPECT_EQ(by_caption("Sub3")->caption(), "Sub3");
}

// A caption kept in another form than typed shows as kept once stored: the trailing blanks
// go, characters the panels lack become blanks.
TEST_F(edits_kept, a_stored_caption_shows_as_the_file_keeps_it)
{
    open(*test::make_full_config());
    select(*by_caption("Sub3"));
    type_caption(QStringLiteral("Pumps  "));
    sub_page().store(*sub_page().subprogram());
    EXPECT_EQ(caption_field()->text(), QStringLiteral("Pumps"));
    type_caption(QStringLiteral("Pump عربى line"));
    sub_page().store(*sub_page().subprogram());
    const QString shown = caption_field()->text();
    select(prog());
    save_and_reopen();
    const subprogram* kept = by_caption(shown.toStdString());
    ASSERT_NE(kept, nullptr) << shown.toStdString();
    select(*kept);
    EXPECT_EQ(caption_field()->text(), shown);
}

// "Remove from group" removes the current member row, or nothing without one; either way the
// reopened project shows the group as the table showed it after the press, and a press that
// removed nothing leaves the group's text as the project holds it.
TEST_F(edits_kept, remove_from_group_keeps_what_the_table_shows)
{
    for (const bool with_current : { false, true }) {
        SCOPED_TRACE(with_current ? "a member current" : "no member current");
        open(*test::make_full_config());
        subprogram* group = by_caption("Group_of_subprograms");
        ASSERT_NE(group, nullptr);
        const std::string text_before = group->get_text();
        select(*group);
        auto* table = sub_page().findChild<QTableView*>(QStringLiteral("groups"));
        ASSERT_NE(table, nullptr);
        w().activateWindow();
        if (with_current)
            table->setCurrentIndex(table->model()->index(0, 0));
        QToolBar* bar = sub_page().group_toolbar();
        QTest::mouseClick(bar->widgetForAction(sub_page().group_toolbar()->remove_from_group_action), Qt::LeftButton);
        QApplication::processEvents();
        const std::vector<std::string> shown = member_captions(*sub_page().subprogram());
        EXPECT_EQ(shown.size(), with_current ? 0u : 1u);
        select(prog());
        if (!with_current) {
            EXPECT_EQ(by_caption("Group_of_subprograms")->get_text(), text_before);
        }
        save_and_reopen();
        EXPECT_EQ(member_captions(*by_caption("Group_of_subprograms")), shown);
    }
}

// "Add to group" puts an empty row, which no store takes; once the user takes the edit back
// (the page shows the project's values again), the page stores the group as the project holds
// it and lets the user go.
TEST_F(edits_kept, a_group_shown_again_after_a_refused_row_stores_as_it_is)
{
    open(*test::make_full_config());
    subprogram* group = by_caption("Group_of_subprograms");
    ASSERT_NE(group, nullptr);
    const std::string text_before = group->get_text();
    select(*group);
    w().activateWindow();
    QToolBar* bar = sub_page().group_toolbar();
    const std::size_t rows = group->size();
    QTest::mouseClick(bar->widgetForAction(sub_page().group_toolbar()->add_to_group_action), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(sub_page().subprogram()->size(), rows + 1);
    bool stored = false;
    application::deliver([&] {
        stored = w().commit_editor();
        return true;
    });
    EXPECT_FALSE(stored) << "an empty member row is no member";
    ASSERT_FALSE(prompt_.boxes().empty());
    EXPECT_EQ(prompt_.boxes().back().text, QStringLiteral("Group element 2 doestn't exist"));
    w().show_current_editor();
    EXPECT_TRUE(w().commit_editor());
    EXPECT_EQ(by_caption("Group_of_subprograms")->get_text(), text_before);
    EXPECT_EQ(by_caption("Group_of_subprograms")->size(), rows) << "the empty row stays behind";
}
