// The subprogram page: its form, what a load shows, what a store writes and refuses, the
// controls by processor letter, kind of subprogram, dialog mode and debugger state, the zoom,
// and the page's helpers.
#include "subprogram_page_fixture.h"

#include "common/validator.h"
#include "gui/framework/object_props.h"
#include "gui/models/block_info_model.h"
#include "gui/pages/program/program_arrow.h"
#include "gui/pages/program/program_block.h"
#include "zelta7/channels/channel.h"
#include "zelta7/debugger/break_point.h"

#include <QComboBox>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QMenu>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <set>
#include <vector>

using namespace page_test;

namespace {

// Adds nothing to page_fixture; it gives the page's plain tests their own suite name.
class subprogram_page_test : public page_fixture {};

} // namespace

// Checks the form as built, before any subprogram is shown, so the tab index and toolbar state
// seen here are those of a fresh page.
TEST_F(subprogram_page_test, the_form_has_its_widgets_texts_and_tabs)
{
    EXPECT_EQ(page->objectName(), QStringLiteral("subprogram_editor"));
    const struct {
        const char* name;
        const char* text;
    } labels[] = {
        {"label", "&Caption"}, {"description_lb", "Description"}, {"label_5", "Programmed blocks"},
        {"label_4", "&Group"}, {"label_3", "Group &Blocks"}, {"label_2", "&Description"}, {"props_label", "Properties"},
    };
    for (const auto& l : labels)
        EXPECT_EQ(find<QLabel>(l.name)->text(), QLatin1String(l.text)) << l.name;
    // A label's buddy takes the focus when its mnemonic is pressed: Alt+C lands in the caption
    // field and Alt+B, from "Group &Blocks", in the palette.
    EXPECT_EQ(find<QLabel>("label")->buddy(), caption());
    EXPECT_EQ(find<QLabel>("label_3")->buddy(), page->palette());
    EXPECT_EQ(find<QPushButton>("export_2")->text(), QStringLiteral("Export..."));
    EXPECT_EQ(find<QPushButton>("import_2")->text(), QStringLiteral("Import..."));
    EXPECT_EQ(find<QCheckBox>("called")->text(), QStringLiteral("Called"));
    EXPECT_EQ(find<QCheckBox>("dyn")->text(), QStringLiteral("Dynamic"));
    EXPECT_EQ(find<QCheckBox>("is_show_debug_values")->text(), QStringLiteral("Is show debug values"));
    EXPECT_EQ(find<QGroupBox>("programmed_blocks")->title(), QStringLiteral("&Programmed blocks"));
    EXPECT_EQ(find<QGroupBox>("available_blocks")->title(), QStringLiteral("&Available blocks"));
    EXPECT_EQ(find<QGroupBox>("available_blocks")->maximumWidth(), 500);
    // The caption field holds at most 31 characters; the test of a longer caption relies on this
    // limit.
    EXPECT_EQ(caption()->maxLength(), 31);
    EXPECT_EQ(find<QPlainTextEdit>("description")->maximumHeight(), 40);

    // Only the text and the schema; the schema current until a subprogram is loaded.
    ASSERT_EQ(tabs()->count(), 2);
    EXPECT_EQ(tabs()->tabText(0), QStringLiteral("Text"));
    EXPECT_EQ(tabs()->tabText(1), QStringLiteral("Schema"));
    EXPECT_EQ(tabs()->currentIndex(), 1);
    EXPECT_NE(page->findChild<QGraphicsView*>(QStringLiteral("graphicsView_diagram")), nullptr)
        << "the diagram page lives on unseen";

    // The code editor and the palette replace the form's widgets of those names.
    EXPECT_EQ(page->findChild<sub_code_editor*>(QStringLiteral("texts")), code());
    EXPECT_EQ(code()->parentWidget(), find<QGroupBox>("programmed_blocks"));
    EXPECT_EQ(code()->document()->defaultFont().family(), QStringLiteral("Courier"));
    EXPECT_EQ(code()->document()->defaultFont().pointSize(), 12);
    EXPECT_EQ(find<QListView>("blocks_list"), page->palette());
    EXPECT_TRUE(page->palette()->dragEnabled());
    EXPECT_EQ(page->palette()->dragDropMode(), QAbstractItemView::DragOnly);

    // The block groups, "All" first.
    auto* groups_combo = find<QComboBox>("blocks_group");
    // Item data 0 stands for "All"; the palette's proxy reports group 0 after a changed block
    // resets the filter, so the two zeros are one value.
    ASSERT_GT(groups_combo->count(), 10);
    EXPECT_EQ(groups_combo->itemText(0), QStringLiteral("All"));
    EXPECT_EQ(groups_combo->itemData(0).toInt(), 0);

    // The properties sheet is the third pane beside the palette, none of them collapsible.
    auto* splitter = find<QSplitter>("splitter");
    // The palette, its description and the properties sheet share one splitter, and no pane can be
    // dragged shut.
    ASSERT_EQ(splitter->count(), 3);
    EXPECT_EQ(splitter->widget(2), page->props_sheet());
    for (int i = 0; i < splitter->count(); ++i)
        EXPECT_FALSE(splitter->isCollapsible(i));

    // Toolbars put themselves at the top of their layouts.
    auto* column = qobject_cast<QVBoxLayout*>(page->layout());
    ASSERT_NE(column, nullptr);
    // The group toolbar is item 0 of the page's column and the zoom toolbar item 0 of the schema
    // tab, ahead of the "Programmed blocks" label.
    EXPECT_EQ(column->itemAt(0)->widget(), bar());
    auto* schema_column = qobject_cast<QVBoxLayout*>(find<QWidget>("schema_tab")->layout());
    EXPECT_EQ(schema_column->itemAt(0)->widget(), page->schema_zoom());
    EXPECT_EQ(schema_column->itemAt(1)->widget(), find<QLabel>("label_5"));
}

TEST_F(subprogram_page_test, the_toolbars_hold_their_commands_in_order)
{
    // Lists each action's text in order; separators and embedded widgets have no text and show up
    // as empty strings.
    const auto texts = [](const QToolBar* t) {
        std::vector<std::string> out;
        for (const QAction* a : t->actions())
            out.push_back(a->text().toStdString());
        return out;
    };
    const std::vector<std::string> group_bar {
        "Add", "Remove", "", "Add to group", "Remove from group", "", "Set text", "Set schema", "",
        "Move item up in group", "Move item down in group"};
    EXPECT_EQ(texts(bar()), group_bar);
    EXPECT_FALSE(bar()->remove_action->isEnabled()) << "Remove starts disabled";
    // The list above has three empty entries but only two are counted here: a gap must have no
    // text, no icon and not be a widget action, so one empty entry fails that test.
    int gaps = 0;
    for (QAction* a : bar()->actions()) {
        if (a->text().isEmpty() && a->icon().isNull() && !qobject_cast<QWidgetAction*>(a)) {
            EXPECT_FALSE(a->isEnabled()) << "a gap never reacts";
            ++gaps;
        }
    }
    EXPECT_EQ(gaps, 2);

    // The empty entries here are actions without text, separators or embedded widgets alike.
    const std::vector<std::string> schema_bar {
        "", "Zoom+", "", "Zoom-", "ReRoute", "ReRoute current", "", "Properties", "Add pin", "Remove pin",
        "Remove block", "Mouse locking", ""};
    EXPECT_EQ(texts(page->schema_zoom()), schema_bar);
    // The scale is shown but never typed; only the zoom actions change it.
    EXPECT_TRUE(page->schema_zoom()->scale_field->isReadOnly());
    EXPECT_EQ(page->schema_zoom()->scale_field->maximumWidth(), 45);
    EXPECT_TRUE(page->schema_blocks_combo()->isEditable());
    EXPECT_EQ(page->schema_blocks_combo()->minimumWidth(), 150);
    // The alignment menu is offered by a flat button at the toolbar's end.
    auto* align = page->findChild<QToolButton*>(QStringLiteral("align_button"));
    ASSERT_NE(align, nullptr);
    EXPECT_EQ(align->menu(), page->align_menu());
    ASSERT_EQ(page->align_menu()->actions().size(), 2);
    EXPECT_EQ(page->align_menu()->actions().at(0)->menu()->actions().size(), 6);
    EXPECT_EQ(page->align_menu()->actions().at(1)->menu()->actions().size(), 6);
}

TEST_F(subprogram_page_test, a_load_shows_the_subprogram_in_its_view)
{
    // The flag is set before the load so the checkbox can only be checked by reading it from the
    // subprogram.
    sub(text_sub).scheme_settings.show_dbg_values = true;
    show(sub(text_sub));
    EXPECT_EQ(caption()->text(), QStringLiteral("Pumps"));
    EXPECT_EQ(find<QPlainTextEdit>("description")->toPlainText(), QStringLiteral("Starts the pumps"));
    EXPECT_TRUE(find<QCheckBox>("called")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("dyn")->isChecked());
    EXPECT_TRUE(find<QCheckBox>("is_show_debug_values")->isChecked());
    // A text subprogram switches the tabs to the text, index 0, away from the schema shown before
    // any load.
    EXPECT_EQ(tabs()->currentIndex(), 0);
    EXPECT_EQ(code()->toPlainText(), QStringLiteral("a = AND(DI1.1; DI1.2)\nb = NOT(a)"));
    EXPECT_FALSE(code()->isReadOnly());

    subprogram& schema = sub(schema_sub);
    show(schema);
    EXPECT_EQ(caption()->text(), QString::fromLatin1(test::full_config::schema_caption));
    EXPECT_EQ(tabs()->currentIndex(), 1);
    // The scene builds one block per pose of the subprogram.
    EXPECT_EQ(page->schema.blocks().size(), schema.poses.size());
    EXPECT_TRUE(code()->isReadOnly()) << "a schema's text is the schema's";
    // "None", then the blocks from the last to the first.
    QComboBox* list = page->schema_blocks_combo();
    ASSERT_EQ(list->count(), static_cast<int>(schema.poses.size()) + 1);
    EXPECT_EQ(list->itemText(0), QStringLiteral("None"));
    EXPECT_EQ(list->itemText(1), QString::fromStdString(page->schema.blocks().back()->name));
    EXPECT_EQ(list->itemData(1).toUInt(), schema.poses.size());
    // The field shows the grid scale with a percent sign, so a scale of 75 reads "75%".
    EXPECT_EQ(page->schema_zoom()->scale_field->text(),
              QStringLiteral("%1%").arg(schema.scheme_settings.grid_scale));
    auto* view = find<QGraphicsView>("graphicsView_schema");
    // The view's horizontal scale is the grid scale over 100, 75 giving 0.75; the expectation is
    // worked in float like the value it checks.
    EXPECT_DOUBLE_EQ(view->transform().m11(), static_cast<float>(schema.scheme_settings.grid_scale) / 100.0f);
}

TEST_F(subprogram_page_test, a_store_writes_the_fields_into_the_subprogram)
{
    show(sub(text_sub));
    type_caption(QStringLiteral("Feed pumps"));
    find<QPlainTextEdit>("description")->setPlainText(QStringLiteral("Feeds the boiler"));
    find<QCheckBox>("called")->setChecked(false);
    find<QCheckBox>("is_show_debug_values")->setChecked(true);
    code()->setPlainText(QStringLiteral("a = AND(DI1.1; DI1.3)"));
    // The cursor is moved after the text is set, because setting the text resets it; position 4
    // must come back as the stored marker.
    QTextCursor c = code()->textCursor();
    c.setPosition(4);
    code()->setTextCursor(c);
    page->store(sub(text_sub));

    const subprogram& s = sub(text_sub);
    EXPECT_EQ(s.caption(), "Feed pumps");
    EXPECT_EQ(s.description, "Feeds the boiler");
    EXPECT_FALSE(s.called);
    EXPECT_TRUE(s.scheme_settings.show_dbg_values);
    EXPECT_EQ(s.get_text(), "a = AND(DI1.1; DI1.3)");
    // The typed text differs from the loaded one in more than blanks, so the stored subprogram
    // keeps no blocks.
    EXPECT_EQ(s.size(), 0u) << "a changed text has its blocks rebuilt when needed";
    EXPECT_EQ(s.marker, 4);
    // The list of subprogram names follows the new caption at the same index.
    EXPECT_EQ(subprogram_names().at(text_sub), "Feed pumps");
}

TEST_F(subprogram_page_test, blanks_alone_keep_the_blocks_any_other_change_clears_them)
{
    // Each case sets a fresh two-block text, then stores another text. Extra spaces, tabs and
    // blanks inside parentheses vanish under remove_blanks, so the second case compares equal and
    // keeps both blocks. A blank line adds a newline, which remove_blanks keeps, so the third case
    // clears them, as does the changed argument in the fourth.
    const struct {
        const char* text;
        bool keeps;
    } cases[] = {
        {"a = AND(DI1.1; DI1.2)\nb = NOT(a)", true},
        {"a  =  AND(DI1.1;\tDI1.2)\nb = NOT( a )", true},
        {"a = AND(DI1.1; DI1.2)\n\nb = NOT(a)", false},
        {"a = AND(DI1.1; DI1.2)\nb = NOT(b)", false},
    };
    for (const auto& c : cases) {
        // Setting the text again each round restores the two blocks a previous case may have
        // cleared.
        sub(text_sub).set_text("a = AND(DI1.1; DI1.2)\nb = NOT(a)", true, true);
        ASSERT_EQ(sub(text_sub).size(), 2u);
        show(sub(text_sub));
        code()->setPlainText(QString::fromLatin1(c.text));
        page->store(sub(text_sub));
        EXPECT_EQ(sub(text_sub).size(), c.keeps ? 2u : 0u) << c.text;
        // Whether or not the blocks survive, the text is stored exactly as typed.
        EXPECT_EQ(sub(text_sub).get_text(), c.text);
    }
}

TEST_F(subprogram_page_test, a_refused_store_leaves_the_subprogram_as_it_was_loaded)
{
    // Blank captions are refused as empty, and "Valves" matches the other subprogram's caption
    // whatever its case or surrounding blanks.
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {
        {"", "Caption must be not empty"},
        {"   ", "Caption must be not empty"},
        {"valves", "Same caption already exist"},
        {"VALVES", "Same caption already exist"},
        {" Valves ", "Same caption already exist"},
    };
    for (const auto& c : cases) {
        show(sub(text_sub));
        code()->setPlainText(QStringLiteral("x = NOT(1)"));
        find<QPlainTextEdit>("description")->setPlainText(QStringLiteral("changed"));
        type_caption(QString::fromLatin1(c.typed));
        // Typing renames the subprogram at once, for the project tree; a text that keeps no
        // caption leaves it its own.
        subprogram typed;
        // A scratch subprogram applies the same caption rules as the page, so the expected live
        // caption follows from them: a blank text keeps nothing and leaves "Pumps".
        typed.set_caption(c.typed);
        EXPECT_EQ(sub(text_sub).caption(), typed.caption().empty() ? "Pumps" : typed.caption()) << c.typed;
        // refusal() hands back the text of the message the store gives; after it every field, the
        // renamed caption included, must be back as loaded.
        EXPECT_EQ(refusal(sub(text_sub)), c.message) << '"' << c.typed << '"';
        EXPECT_EQ(sub(text_sub).caption(), "Pumps") << c.typed;
        EXPECT_EQ(sub(text_sub).description, "Starts the pumps");
        EXPECT_EQ(sub(text_sub).get_text(), "a = AND(DI1.1; DI1.2)\nb = NOT(a)");
        EXPECT_EQ(sub(text_sub).size(), 2u);
        // Leaving the page is blocked while the form holds a caption the store refuses.
        EXPECT_FALSE(page->can_leave()) << "the page cannot be left";
    }
}

// Renaming a member must carry its new name into everything that refers to it: the hash in the
// group's first argument, the public name record under "m", and the program's lookup of the group
// by hash. Validation must then report nothing about groups.
TEST_F(subprogram_page_test, a_renamed_member_keeps_its_group)
{
    show(sub(member_a));
    type_caption(QStringLiteral("MemberC"));
    page->store(sub(member_a));
    EXPECT_EQ(sub(member_a).caption(), "MemberC");
    // first_arg_hash fills h only when it succeeds, which the assertion checks before h is
    // compared.
    std::uint32_t h = 0;
    ASSERT_TRUE(first_arg_hash(sub(group_sub).at(0), h));
    EXPECT_EQ(h, name_hash("MemberC"));
    const name_hash_record* record = prog().find_name_record("m", "MemberC");
    ASSERT_NE(record, nullptr) << "the member's public name follows it";
    EXPECT_EQ(record->cap_hash, name_hash("MemberC"));

    validator store;
    root->validate(store);
    for (const validator_message& m : store.messages)
        EXPECT_EQ(m.text.find("Group"), std::string::npos) << m.text;
    EXPECT_EQ(prog().group_of_hash(name_hash("MemberC")), &sub(group_sub));
}

TEST_F(subprogram_page_test, a_caption_longer_than_the_field_survives_a_visit)
{
    // The caption has 40 characters, longer than the field's limit of 31.
    const std::string long_caption = "A_caption_of_forty_characters_and_more__";
    sub(text_sub).set_caption(long_caption);
    const subprogram before = sub(text_sub);
    show(sub(text_sub));
    EXPECT_EQ(caption()->text().size(), 31);
    // Leaving the field ends its editing, as a click elsewhere does.
    emit caption()->editingFinished();
    ASSERT_TRUE(window.commit());
    EXPECT_EQ(sub(text_sub), before);

    // Typing and typing back what was shown keeps it too.
    show(sub(text_sub));
    // The field shows characters 0 to 30. End and Backspace drop character 30, and typing
    // long_caption[30] puts it back, so the field again equals what it showed and the full 40
    // characters stay.
    QTest::keyClick(caption(), Qt::Key_End);
    QTest::keyClick(caption(), Qt::Key_Backspace);
    QTest::keyClicks(caption(), QString::fromStdString(long_caption.substr(30, 1)));
    ASSERT_TRUE(window.commit());
    EXPECT_EQ(sub(text_sub).caption(), long_caption);
}

// The generated subprogram is shown read-only, without caption or export, and still offers the
// debug values checkbox.
TEST_F(subprogram_page_test, the_generated_subprogram_is_a_listing_that_stores_nothing)
{
    subprogram& gen = prog().generated();
    gen.set_text("block1 = AND(DI1.1)", false, false);
    show(gen);
    EXPECT_TRUE(code()->isReadOnly());
    EXPECT_FALSE(find<QPushButton>("export_2")->isVisibleTo(page));
    EXPECT_FALSE(caption()->isVisibleTo(page));
    EXPECT_TRUE(find<QCheckBox>("is_show_debug_values")->isVisibleTo(page));
    // A copy taken before typing lets the whole subprogram be compared after the store, which must
    // change nothing.
    const subprogram before = gen;
    code()->setPlainText(QStringLiteral("typed"));
    page->store(gen);
    EXPECT_EQ(gen, before);
}

namespace {

// One row of the table below: the six fields up to schema_view set the situation, and the fields
// from called on give what the page must then show, enable or lock.
struct controls_case {
    char letter;
    bool generated;
    bool group;
    bool dialog;
    bool running;
    bool schema_view;
    // What shows and what is enabled.
    bool called;
    bool dyn;
    bool schema_tab;
    bool palette;
    bool groups;
    bool read_only;
};

// Runs page_fixture's setup under a parameterized test so each row of the table gets a fresh page.
class controls_test : public page_fixture_on<::testing::TestWithParam<controls_case>> {};

} // namespace

TEST_P(controls_test, shown_editable_and_enabled)
{
    const controls_case& c = GetParam();
    // The processor letter is read from the configuration's version field, so it is set before the
    // subprogram is shown.
    root->cpu.ver.modpo = static_cast<std::uint8_t>(c.letter);
    root->debug.run_state = c.running ? debug_data::running : debug_data::not_running;
    // Dialog mode is fixed when the page is built, so the fixture's page is replaced by one built
    // with the dialog flag before anything is shown.
    if (c.dialog) {
        delete page;
        page = new subprogram_editor(&window, true);
    }
    // The generated subprogram and the group take precedence over the plain text subprogram, which
    // the schema_view flag can turn into a schema.
    subprogram* s = c.generated ? &prog().generated() : c.group ? &sub(group_sub) : &sub(text_sub);
    if (c.schema_view)
        s->view = subprogram_view(SUBPROGRAM_SCHEMA);
    show(*s);
    EXPECT_EQ(find<QCheckBox>("called")->isVisibleTo(page), c.called);
    EXPECT_EQ(find<QCheckBox>("dyn")->isVisibleTo(page), c.dyn);
    EXPECT_EQ(tabs()->isTabEnabled(1), c.schema_tab);
    EXPECT_EQ(find<QGroupBox>("available_blocks")->isVisibleTo(page), c.palette);
    EXPECT_EQ(groups()->isVisibleTo(page), c.groups);
    // The group toolbar and the group editor show together; the stacked widget shows only when
    // they do not.
    EXPECT_EQ(bar()->isVisibleTo(page), c.groups);
    EXPECT_EQ(find<QStackedWidget>("stackedWidget")->isVisibleTo(page), !c.groups);
    EXPECT_EQ(code()->isReadOnly(), c.read_only);
    // The caption's label shows only for an ordinary subprogram, not for a group or the generated
    // listing.
    EXPECT_EQ(find<QLabel>("label")->isVisibleTo(page), !c.group && !c.generated);
}

// Read off the rows: letter S shows both Called and Dynamic, L only Called, C neither. A schema
// view hides both, enables the schema tab and locks the text, except in the dialog. A running
// debugger locks the text, but not in the dialog, where both checkboxes hide. Only the group shows
// its editor, and neither it nor the generated listing shows the palette.
INSTANTIATE_TEST_SUITE_P(cases, controls_test,
    ::testing::Values(
        //            letter gen   grp    dlg    run    schema called dyn    tab    palette groups ro
        controls_case{'S', false, false, false, false, false, true, true, false, true, false, false},
        controls_case{'S', false, false, false, false, true, false, false, true, true, false, true},
        controls_case{'L', false, false, false, false, false, true, false, false, true, false, false},
        controls_case{'C', false, false, false, false, false, false, false, false, true, false, false},
        controls_case{'S', false, false, false, true, false, true, true, false, true, false, true},
        controls_case{'S', false, false, true, true, false, false, false, false, true, false, false},
        controls_case{'S', false, false, true, false, true, false, false, false, true, false, false},
        controls_case{'S', true, false, false, false, false, false, false, false, false, false, true},
        controls_case{'S', false, true, false, false, false, false, false, false, false, true, false}));

// A click on the checkbox writes into the subprogram at once, without a store: unchecking Called
// clears and disables Dynamic, and checking it again leaves Dynamic off.
TEST_F(subprogram_page_test, called_unchecked_clears_dynamic_and_checked_again_does_not_set_it)
{
    sub(text_sub).dyn = true;
    show(sub(text_sub));
    auto* called = find<QCheckBox>("called");
    auto* dyn = find<QCheckBox>("dyn");
    EXPECT_TRUE(dyn->isEnabled());
    // Dynamic was set before the load, so the first click proves it is cleared by the click and
    // not just never set.
    called->click();
    EXPECT_FALSE(sub(text_sub).called);
    EXPECT_FALSE(sub(text_sub).dyn);
    EXPECT_FALSE(dyn->isChecked());
    EXPECT_FALSE(dyn->isEnabled());
    called->click();
    EXPECT_TRUE(sub(text_sub).called);
    EXPECT_FALSE(sub(text_sub).dyn);
}

// Each case starts from a grid scale, applies zoom steps and expects a scale within 10 to 200. One
// step in from 75 gives 80; 198 and 200 stop at 200; five steps out from 30 pass 25, 20, 15 and 10
// and stay there.
TEST_F(subprogram_page_test, zoom_steps_stop_at_10_and_200)
{
    subprogram& s = sub(schema_sub);
    const struct {
        std::uint32_t from;
        int plus;
        int minus;
        std::uint32_t to;
    } cases[] = {{75, 1, 0, 80}, {198, 1, 0, 200}, {200, 3, 0, 200}, {30, 0, 5, 10}, {12, 0, 1, 10}, {3, 0, 1, 200}};
    for (const auto& c : cases) {
        s.scheme_settings.grid_scale = c.from;
        show(s);
        for (int i = 0; i < c.plus; ++i)
            page->schema_zoom()->zoom_in_action->trigger();
        for (int i = 0; i < c.minus; ++i)
            page->schema_zoom()->zoom_out_action->trigger();
        EXPECT_EQ(s.scheme_settings.grid_scale, c.to) << c.from;
        EXPECT_EQ(page->schema_zoom()->scale_field->text(), QStringLiteral("%1%").arg(c.to));
    }
}

// A message's field is the index of a block, here 1, which puts the cursor on the second line.
TEST_F(subprogram_page_test, a_message_shows_its_block_or_its_symbol)
{
    show(sub(text_sub));
    validator_message m;
    m.field = 1;
    page->focus_field(m);
    EXPECT_EQ(code()->textCursor().block().text(), QStringLiteral("b = NOT(a)"));

    // Past the blocks the symbol is looked for.
    show(sub(text_sub));
    // Field 7 lies past the two blocks, so the page searches the text for the message's symbol and
    // selects it.
    m.field = 7;
    m.symbol = "DI1.2";
    page->focus_field(m);
    EXPECT_EQ(code()->textCursor().selectedText(), QStringLiteral("DI1.2"));
}

// The inserted text depends on insert_id and on whether the element has an identifier in use.
// DI1.3 with insert_id gives its identifier "pump_ready", without insert_id its reference. REG2
// has no identifier and goes in as itself, and data naming no element inserts nothing.
TEST_F(subprogram_page_test, an_element_is_inserted_at_the_cursor_by_its_identifier_or_reference)
{
    prog().set_prog_id(cnumber::parse("DI1.3"), "pump_ready");
    // The channel is enabled so the identifier counts as in use.
    static_cast<channel*>(root->chans.find_channel(cnumber::parse("DI1.3")))->enabled = true;
    ASSERT_TRUE(prog().prog_id_valid(prog().get_prog_id(cnumber::parse("DI1.3"), false)))
        << "an identifier is inserted only for an object in use";
    const struct {
        const char* data;
        bool insert_id;
        const char* inserted;
    } cases[] = {
        {"DI1.3", true, "pump_ready"}, {"DI1.3", false, "DI1.3"}, {"REG2", true, "REG2"}, {"nothing", true, ""},
    };
    // The model owns the item appended to it; clearing it each round drops the previous case's
    // item.
    QStandardItemModel items;
    for (const auto& c : cases) {
        show(sub(text_sub));
        prog().insert_id = c.insert_id;
        code()->moveCursor(QTextCursor::End);
        items.clear();
        auto* item = new QStandardItem;
        item->setData(QString::fromLatin1(c.data), Qt::UserRole);
        items.appendRow(item);
        page->insert_element(items.index(0, 0));
        EXPECT_EQ(code()->toPlainText(), QStringLiteral("a = AND(DI1.1; DI1.2)\nb = NOT(a)") + QLatin1String(c.inserted))
            << c.data;
    }
}

// On the text a double click appends the row's name followed by "()" at the cursor; on a schema it
// changes nothing.
TEST_F(subprogram_page_test, a_double_click_on_the_palette_inserts_a_call_on_the_text_only)
{
    show(sub(text_sub));
    code()->moveCursor(QTextCursor::End);
    const QModelIndex row = page->palette()->model()->index(0, 0);
    emit page->palette()->doubleClicked(row);
    EXPECT_TRUE(code()->toPlainText().endsWith(row.data().toString() + QStringLiteral("()")));

    show(sub(schema_sub));
    const std::size_t blocks = page->schema.blocks().size();
    emit page->palette()->doubleClicked(row);
    EXPECT_EQ(page->schema.blocks().size(), blocks) << "blocks reach a schema by dragging";
}

// Selecting a palette row writes its name and its type, group and arguments into the description,
// which also holds a link whose target is "help".
TEST_F(subprogram_page_test, the_palette_row_is_described_with_a_help_link)
{
    show(sub(text_sub));
    const QModelIndex row = page->palette()->model()->index(0, 0);
    page->palette()->setCurrentIndex(row);
    const QString text = find<QTextBrowser>("block_description")->toPlainText();
    EXPECT_TRUE(text.startsWith(row.data().toString() + QStringLiteral("\nType: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nGroup: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nArguments: ")));
    EXPECT_TRUE(find<QTextBrowser>("block_description")->toHtml().contains(QStringLiteral("href=\"help\"")));
}

// A scratch settings store is cleared before and after, so no earlier run and no key left here
// affects the test.
TEST_F(subprogram_page_test, the_splitters_are_kept_in_the_settings)
{
    QSettings settings(QStringLiteral("zcfg7"), QStringLiteral("subprogram_page_test"));
    settings.clear();
    auto* outer = find<QSplitter>("splitter_2");
    outer->setSizes({600, 300});
    page->save_state(settings);
    EXPECT_TRUE(settings.contains(QStringLiteral("SubprogramEditor/vsplitter")));
    EXPECT_TRUE(settings.contains(QStringLiteral("SubprogramEditor/hsplitter")));
    const QByteArray saved = outer->saveState();
    outer->setSizes({300, 600});
    // Restoring must bring back the sizes saved before they were changed, comparing the splitter's
    // whole saved state.
    page->restore_state(settings);
    EXPECT_EQ(outer->saveState(), saved);
    settings.clear();
}

TEST_F(subprogram_page_test, helpers_list_blocks_match_captions_and_drop_blanks)
{
    // Spaces and tabs are dropped and the newline kept: " a\t=\nb " becomes "a=\nb".
    EXPECT_EQ(remove_blanks(QStringLiteral(" a\t=\nb ")), QStringLiteral("a=\nb"));
    // The index names the subprogram being renamed, whose own caption never counts as in use.
    EXPECT_TRUE(caption_hash_in_use(text_sub, prog(), name_hash("VALVES")));
    EXPECT_FALSE(caption_hash_in_use(other_sub, prog(), name_hash("Valves"))) << "its own caption";
    // An index past the list excludes no subprogram, and the result is still false.
    EXPECT_FALSE(caption_hash_in_use(prog().size(), prog(), name_hash("Valves"))) << "an index past the list";

    QComboBox combo;
    show(sub(schema_sub));
    // An empty list leaves only "None".
    fill_block_combo(&combo, {});
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("None"));
    const std::vector<program_block*> blocks = page->schema.blocks();
    fill_block_combo(&combo, blocks);
    // Blocks go into the combo from last to first, so the scene's first block is the combo's last
    // item, and a null block selects "None" at index 0.
    select_block_in_combo(&combo, page->schema, blocks.front());
    EXPECT_EQ(combo.currentIndex(), combo.count() - 1);
    select_block_in_combo(&combo, page->schema, nullptr);
    EXPECT_EQ(combo.currentIndex(), 0);
}

// Three signals are wired here by hand, while activated is wired by the page to the window above
// it. The calls the load makes are cleared first, so only the emits below are recorded.
TEST_F(subprogram_page_test, the_pages_signals_reach_the_window)
{
    // The page finds the window above it for its list's activations; the rest the window
    // connects as the main window does.
    QObject::connect(page, &subprogram_editor::go_to, &window, &test::host_window::on_go_to);
    QObject::connect(page, &subprogram_editor::breakpoint_added, &window, &test::host_window::on_add_point);
    QObject::connect(page, &subprogram_editor::watch_added, &window, &test::host_window::on_watch_added_in_fbd);
    show(sub(text_sub));
    window.clear_calls();

    emit code()->go_to("DI1.1", "a = AND(DI1.1; DI1.2)");
    emit page->schema.watch_added();
    root->debug.run_state = debug_data::running;
    // The two calls, one with the debugger running and one not, account between them for add_point
    // and the two unit_changed entries.
    page->emit_point_added();
    root->debug.run_state = debug_data::not_running;
    page->emit_point_added();
    QStandardItemModel items;
    items.appendRow(new QStandardItem(QStringLiteral("row")));
    emit page->activated(items.index(0, 0));

    // The window records each call by name, in the order it received them.
    const std::vector<std::string> expected {
        "go_to", "watch_added", "add_point", "unit_changed", "unit_changed", "activate"};
    EXPECT_EQ(window.call_names(), expected);
    ASSERT_FALSE(window.calls().empty());
    // The first call carries the unit shown and both of go_to's strings, joined with "|".
    EXPECT_EQ(window.calls().front().u, &sub(text_sub));
    EXPECT_EQ(window.calls().front().text, "DI1.1|a = AND(DI1.1; DI1.2)");

    // In the block dialog no window is above the page.
    subprogram_editor alone(nullptr, true);
    // A page with no parent has no window above it, so no connection exists and disconnecting
    // fails.
    EXPECT_FALSE(QObject::disconnect(&alone, SIGNAL(activated(QModelIndex)), nullptr, nullptr));
}

// The state vector lists Properties, Add pin, Remove pin, Remove block and ReRoute. A plain block
// enables Properties and Remove block, Add pin only below its algorithm's max_args inputs and
// Remove pin only above min_args. An arrow leaves only Remove block and ReRoute, no item only
// ReRoute, and a running debugger none.
TEST_F(subprogram_page_test, the_schema_commands_follow_the_changed_item_and_the_debugger)
{
    subprogram& s = sub(schema_sub);
    show(s);
    const std::vector<program_block*> blocks = page->schema.blocks();
    ASSERT_GE(blocks.size(), 2u);
    // A plain block (no reference, not a comment) and the arrows of the schema.
    program_block* plain = nullptr;
    // The loop keeps overwriting, so plain ends as the last block that is neither a comment nor a
    // reference and has a type.
    for (program_block* b : blocks)
        if (!b->is_comment() && !program_scene::is_reference_name(b->name) && b->type.value() != OP_NONE)
            plain = b;
    ASSERT_NE(plain, nullptr);
    const std::vector<program_arrow*> arrows = page->schema.arrows();
    ASSERT_FALSE(arrows.empty());
    const block_info& info = block_type(plain->type.value()).definition();

    // Read fresh on each call, so it reflects the actions' state at the moment of the check.
    const auto state = [&]() {
        return std::vector<bool> {page->properties_action->isEnabled(), page->add_pin_action->isEnabled(),
            page->remove_pin_action->isEnabled(), page->remove_block_action->isEnabled(),
            page->reroute_action->isEnabled()};
    };
    emit page->schema.element_changed(plain);
    EXPECT_EQ(page->schema_blocks_combo()->currentText(), QString::fromStdString(plain->name));
    EXPECT_EQ(state(), (std::vector<bool> {true, plain->inputs.size() < info.max_args,
                           info.min_args < plain->inputs.size(), true, true}));
    // An arrow puts the block combo back on "None".
    emit page->schema.element_changed(arrows.front());
    EXPECT_EQ(page->schema_blocks_combo()->currentIndex(), 0) << "an arrow selects \"None\"";
    EXPECT_EQ(state(), (std::vector<bool> {false, false, false, true, true}));
    emit page->schema.element_changed(nullptr);
    EXPECT_EQ(state(), (std::vector<bool> {false, false, false, false, true}));

    // While the debugger runs nothing of the schema is offered.
    root->debug.run_state = debug_data::running;
    emit page->schema.element_changed(plain);
    EXPECT_EQ(state(), (std::vector<bool> {false, false, false, false, false}));
    root->debug.run_state = debug_data::not_running;

    // The lock shows its state.
    const QImage open_icon = page->mouse_lock_action->icon().pixmap(16, 16).toImage();
    // Each trigger flips the subprogram's lock, and the icon's image differs from the unlocked one
    // while the lock is on.
    page->mouse_lock_action->trigger();
    EXPECT_TRUE(s.is_lock);
    EXPECT_NE(page->mouse_lock_action->icon().pixmap(16, 16).toImage(), open_icon);
    page->mouse_lock_action->trigger();
    EXPECT_FALSE(s.is_lock);
}

// A block changed in the schema clears the palette's group filter and selects the block's
// algorithm, even when the current group hides it.
TEST_F(subprogram_page_test, a_changed_block_shows_its_algorithm_in_the_palette_whatever_the_group)
{
    show(sub(schema_sub));
    program_block* block = page->schema.blocks().front();
    auto* groups_combo = find<QComboBox>("blocks_group");
    // A group that hides the block's algorithm.
    const std::uint32_t own = block_type(block->type.value()).definition().group.value();
    // Starting after "All" at index 0, this takes the first group that is not the block's own.
    int other = 1;
    while (static_cast<std::uint32_t>(groups_combo->itemData(other).toInt()) == own)
        ++other;
    groups_combo->setCurrentIndex(other);
    // Setting the index does not emit activated, which Qt reserves for the user's choice, so the
    // signal is emitted to make the page filter.
    emit groups_combo->activated(other);
    auto* proxy = static_cast<block_info_proxy_model*>(page->palette()->model());
    EXPECT_NE(proxy->group(), 0u);

    // The filter returns to group 0, all groups, so the algorithm's row can be current again.
    emit page->schema.element_changed(block);
    EXPECT_EQ(proxy->group(), 0u) << "back to all groups";
    // The current row's user data is the algorithm's type value, and the description starts with
    // the algorithm's key.
    EXPECT_EQ(static_cast<std::uint32_t>(page->palette()->currentIndex().data(Qt::UserRole).toInt()),
              block->type.value());
    EXPECT_TRUE(find<QTextBrowser>("block_description")
                    ->toPlainText()
                    .startsWith(QString::fromStdString(block_type(block->type.value()).definition().key)));
}
