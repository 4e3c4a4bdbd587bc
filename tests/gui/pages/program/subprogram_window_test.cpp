// The subprogram and group pages in the real main window: a visit changes nothing, edits made
// on them survive the project file, a text edit alone asks to be saved, elements and symbols
// reach the page, block help opens its topic, and an old file's schemas pass the page on open.
#include "program_window_support.h"

#include "gui/framework/gui_helpers.h"
#include "gui/models/proxy_model.h"
#include "gui/pages/program/sub_code_editor.h"
#include "gui/pages/program/subprogram_editor.h"
#include "gui/pages/program/subprogram_group_editor.h"
#include "gui/pages/program/subprogram_toolbars.h"
#include "zelta7/channels/channel.h"
#include "zelta7/loaded_file_version.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"

#include "support/full_config.h"
#include "support/full_config_diagrams.h"
#include "support/help_capture.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include <algorithm>

namespace {

class subprogram_window : public test::program_pages_window {
protected:
    subprogram_editor& sub_page() { return dynamic_cast<subprogram_editor&>(*w().current_page()); }
    subprogram* by_caption(const std::string& caption) { return prog().find_subprogram_by_hash(name_hash(caption)); }
    // Opens a project of one subprogram, "Pumps", with text; reparse builds its blocks.
    void open_pumps(const std::string& text, bool reparse = false)
    {
        zelta7 config;
        subprogram pumps;
        pumps.set_caption("Pumps");
        pumps.set_text(text, reparse, true);
        config.prog.push_back(pumps);
        open(config);
    }
    // The row that stands for a subprogram: its own, or its group's call of it.
    void show(const subprogram& s)
    {
        if (const block* call = prog().group_member_block(name_hash(s.caption())))
            select(*call);
        else
            select(s);
    }
};

} // namespace

TEST_F(subprogram_window, a_visit_of_every_subprogram_and_member_changes_nothing)
{
    open(*test::make_full_config());
    const QByteArray before = saved_bytes();
    int visited = 0;
    for (const subprogram& s : prog()) {
        const QModelIndex row = w().project_proxy()->index_of(&s);
        if (row.isValid()) {
            select(s);
            ++visited;
            // The page's tabs are visited too.
            if (s.view.value() == SUBPROGRAM_SCHEMA) {
                EXPECT_TRUE(sub_page().schema_tab_current());
            }
        }
        for (const block& b : s)
            if (s.type.value() == SUBPROGRAM_GROUP && w().project_proxy()->index_of(&b).isValid()) {
                select(b);
                ++visited;
            }
    }
    EXPECT_GE(visited, 10);
    select(root().tables);
    EXPECT_FALSE(w().is_modified());
    EXPECT_TRUE(saved_bytes() == before);
}

TEST_F(subprogram_window, edits_made_only_through_the_pages_survive_the_file)
{
    zelta7 config;
    config.cpu.ver.modpo = 'S';
    subprogram pumps;
    pumps.set_caption("Pumps");
    pumps.set_text("a = AND(DI1.1; DI1.2)", false, true);
    config.prog.push_back(pumps);
    subprogram group;
    group.set_caption("Group1");
    group.type = subprogram_type(SUBPROGRAM_GROUP);
    config.prog.push_back(group);
    test::full_config::fill_diagrams(config);
    open(config);

    select(*by_caption("Pumps"));
    auto* code = sub_page().code_editor();
    code->setPlainText(QStringLiteral("a = AND(DI1.1; DI1.3)\nb = NOT(a)"));
    field<QPlainTextEdit>("description")->setPlainText(QStringLiteral("Feeds the boiler"));
    QTest::keyClicks(field<QLineEdit>("caption"), QStringLiteral("_1"));

    // The group takes Pumps as a member, then gets a new one.
    select(*by_caption("Group1"));
    sub_page().group_toolbar()->add_to_group_action->trigger();
    subprogram_group_model* members = sub_page().group_model();
    ASSERT_NE(members, nullptr);
    members->setData(members->index(0, 0), static_cast<int>(by_caption("Pumps_1")->index()), Qt::EditRole);
    sub_page().group_toolbar()->add_action->trigger();

    // The schema zoomed in.
    select(*by_caption(test::full_config::schema_caption));
    const std::uint32_t scale = by_caption(test::full_config::schema_caption)->scheme_settings.grid_scale;
    sub_page().schema_zoom()->zoom_in_action->trigger();
    select(root().tables);

    zelta7 loaded;
    ASSERT_NO_FATAL_FAILURE(save_and_load("edited.zlt7", loaded));
    program& back = loaded.prog;
    for (subprogram& s : back)
        s.rebuild_blocks();
    const subprogram* renamed = back.find_subprogram_by_hash(name_hash("Pumps_1"));
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->get_text(), "a = AND(DI1.1; DI1.3)\nb = NOT(a)");
    EXPECT_EQ(renamed->description, "Feeds the boiler");
    const subprogram* g = back.find_subprogram_by_hash(name_hash("Group1"));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->size(), 2u);
    EXPECT_EQ(back.group_of_hash(name_hash("Pumps_1")), g);
    EXPECT_EQ(back.find_subprogram_by_hash(name_hash(test::full_config::schema_caption))->scheme_settings.grid_scale,
              scale + 5);
    EXPECT_EQ(back.size(), 5u);
}

TEST_F(subprogram_window, a_text_edit_alone_asks_to_be_saved_on_closing)
{
    open(*test::make_full_config());
    select(prog().at(0));
    sub_page().code_editor()->moveCursor(QTextCursor::End);
    // A blank at the end would be no edit: the text is kept without outer white space.
    sub_page().code_editor()->insertPlainText(QStringLiteral("\nx40 = NOT(x39)"));
    prompt_.answer_button(QStringLiteral("Cancel"));
    w().close();
    ASSERT_FALSE(prompt_.boxes().empty());
    EXPECT_EQ(prompt_.boxes().back().text, QStringLiteral("Save configuration?"));
}

TEST_F(subprogram_window, an_element_goes_into_the_text_at_the_cursor)
{
    open_pumps("a = NOT(");
    select(prog().at(0));
    sub_page().code_editor()->moveCursor(QTextCursor::End);
    auto* elements = static_cast<proxy_model*>(w().elements_tree()->model());
    const unit* channel = root().chans.find_channel(cnumber::parse("DI1.2"));
    const QModelIndex row = elements->index_of(channel);
    ASSERT_TRUE(row.isValid());
    w().on_insert_element(row);
    EXPECT_EQ(sub_page().code_editor()->toPlainText(), QStringLiteral("a = NOT(DI1.2"));

    // No other page takes elements.
    select(root().tables);
    w().on_insert_element(row);
    EXPECT_EQ(prog().at(0).get_text(), "a = NOT(DI1.2");
}

TEST_F(subprogram_window, a_message_and_a_search_hit_show_their_place)
{
    open_pumps("a = NOT(DI1.1)\nb = AND(a; DI1.5)\nc = OR(b; 1)", true);
    // Validation builds the blocks a message points at.
    prog().at(0).rebuild_blocks();

    // A search hit hands its text to the page, which finds it.
    w().on_navigate(prog().at(0), "DI1.5", true);
    ASSERT_EQ(w().current_page(), static_cast<view_editor*>(&sub_page()));
    EXPECT_EQ(sub_page().code_editor()->textCursor().selectedText(), QStringLiteral("DI1.5"));

    // A message about a block shows the block's line.
    validator_message m;
    m.object = &prog().at(0);
    m.field = 2;
    sub_page().focus_field(m);
    EXPECT_EQ(sub_page().code_editor()->textCursor().block().text(), QStringLiteral("c = OR(b; 1)"));
}

TEST_F(subprogram_window, a_stop_of_the_debugger_shows_its_statement)
{
    open_pumps("a = NOT(DI1.1)\nb = AND(a; DI1.5)", true);
    select(root().tables);
    w().navigate(break_point(break_point::at_block, 0, name_hash("b"), "b = AND(a; DI1.5)", "b"));
    ASSERT_EQ(w().current_page(), static_cast<view_editor*>(&sub_page()));
    EXPECT_EQ(sub_page().code_editor()->textCursor().block().text(), QStringLiteral("b = AND(a; DI1.5)"));
}

TEST_F(subprogram_window, block_help_opens_the_blocks_topic)
{
    test::help_capture help;
    open_pumps("");
    select(prog().at(0));
    QMetaObject::invokeMethod(&sub_page(), "show_block_help", Q_ARG(QString, QStringLiteral("timer")));
    ASSERT_EQ(help.opened_pages().size(), 1u);
    EXPECT_TRUE(help.opened_pages().front().url.toString().contains(QStringLiteral("block_timer.htm")))
        << help.opened_pages().front().url.toString().toStdString();
    // A key is a topic name only: a path in it opens the start page.
    QMetaObject::invokeMethod(&sub_page(), "show_block_help", Q_ARG(QString, QStringLiteral("../../etc/passwd")));
    ASSERT_EQ(help.opened_pages().size(), 2u);
    EXPECT_FALSE(help.opened_pages().back().url.toString().contains(QStringLiteral("passwd")));
}

TEST_F(subprogram_window, an_old_files_schemas_pass_the_page_on_open)
{
    // A schema of a build before the complete records: its statements and no layout yet.
    zelta7 config;
    subprogram schema;
    schema.set_caption("Old_schema");
    schema.view = subprogram_view(SUBPROGRAM_SCHEMA);
    schema.set_text("x = NOT(DI1.1)\ny = AND(x; DI1.2)", true, true);
    config.prog.push_back(schema);
    s11n::storage tree;
    config.save(tree);
    s11n::storage::iterator distr;
    ASSERT_TRUE(tree.find("distr", false, distr));
    distr->set_value("1.0.0.8000");
    const QString path = file("old.zlt7");
    s11n::xml::write_file(QFile::encodeName(path).toStdString(), tree);
    make_window();
    ASSERT_TRUE(w().open_file(path));
    EXPECT_EQ(loaded_file_version, first_unparsed_text_build);
    const subprogram& upgraded = prog().at(0);
    ASSERT_EQ(upgraded.poses.size(), 2u) << "laid out by the page";
    EXPECT_EQ(upgraded.size(), 0u) << "its blocks come again from the records' text when needed";
    EXPECT_EQ(join_record_texts(upgraded.poses), "x = not(DI1.1)\ny = and(x; DI1.2)\n");
}

TEST_F(subprogram_window, copy_takes_the_texts_selection_and_paste_puts_it_at_the_cursor)
{
    open_pumps("a = NOT(DI1.1)\nb = AND(a; DI1.5)");
    select(prog().at(0));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    sub_page().code_editor()->setFocus();
    QTextCursor c = sub_page().code_editor()->textCursor();
    c.setPosition(4);
    c.setPosition(14, QTextCursor::KeepAnchor);
    sub_page().code_editor()->setTextCursor(c);
    w().copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("NOT(DI1.1)"));
    EXPECT_EQ(prog().size(), 1u) << "the page's selection, not a new subprogram";

    sub_page().code_editor()->moveCursor(QTextCursor::End);
    sub_page().paste(prog().at(0));
    EXPECT_EQ(sub_page().code_editor()->toPlainText(), QStringLiteral("a = NOT(DI1.1)\nb = AND(a; DI1.5)NOT(DI1.1)"));
}
