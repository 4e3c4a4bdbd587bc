// The block dialog and the code dialog of a flow node: their forms by object name, the name
// checks, the settings kept only on OK, what a block takes back from an accepted dialog, and
// the code dialog with a page standing in for the subprogram page and with the real one.
#include "gesture_fixture.h"

#include "gui/framework/object_props.h"
#include "gui/pages/editor_pages.h"
#include "gui/pages/program/block_dlg.h"
#include "gui/pages/program/prog_block_dlg.h"
#include "gui/pages/program/prog_blocks_props_editor.h"
#include "gui/pages/program/sub_code_editor.h"
#include "gui/pages/program/subprogram_editor.h"
#include "gui/shell/editor_registry.h"
#include "zelta7/program/block.h"
#include "zelta7/program/program.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace scene_test;

namespace {

// Stands in for the subprogram page: stores a fixed program text.
class stand_in_code_page : public test::page<> {
public:
    using page::page;
    // Counts every store and writes the fixed text only into a subprogram unit. Tests use the
    // count to see that each accept stores the page once, even when the accept is refused.
    void store(unit& u) override
    {
        ++stores;
        if (auto* s = dynamic_cast<subprogram*>(&u))
            s->set_text(text, true, true);
    }
    // Records the unit shown, so a test can check the page was given the dialog's copy.
    void load(unit& u) override { loaded = &u; }

    // The first block is named "mixer", so a node whose code is stored from this page is expected
    // to take that name.
    std::string text = "mixer = ADD(1)";
    int stores = 0;
    unit* loaded = nullptr;
};

// The refusal an accept throws; empty when it accepts.
std::string refusal_of(QDialog& dlg)
{
    // Only std::exception is caught; anything else propagates. The dialog's result is left as it
    // was, so callers check it separately.
    try {
        dlg.accept();
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

class block_dialogs_test : public gesture_fixture {
protected:
    // Removes any maker a test installed. Such a maker can capture a test's local variables by
    // reference, so it must not outlive the test.
    ~block_dialogs_test() override { install_subprogram_editor_maker(nullptr); }

    // QSettings storage persists across tests and runs. Removing the dialog's group lets a test
    // see the default column width and geometry.
    static void settings_clear()
    {
        QSettings s(QStringLiteral("zcfg7"), QString());
        s.remove(QStringLiteral("schema_block_dlg"));
    }
};

} // namespace

TEST_F(block_dialogs_test, the_block_dialogs_form)
{
    settings_clear();
    program_block* b = add(OP_AND, "gate", QPointF(400, 400));
    // The dialog is built over the scene; its parent is the page.
    block_dlg dlg(scene, b);
    EXPECT_EQ(dlg.objectName(), QStringLiteral("block_dlg"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Block props"));
    EXPECT_TRUE(dlg.isModal());
    EXPECT_FALSE(dlg.isSizeGripEnabled());
    EXPECT_EQ(dlg.parentWidget(), page);
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowContextHelpButtonHint);
    auto* column = dlg.findChild<QVBoxLayout*>(QStringLiteral("verticalLayout"));
    auto* row = dlg.findChild<QHBoxLayout*>(QStringLiteral("horizontalLayout_2"));
    auto* buttons = dlg.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_TRUE(column && row && buttons);
    EXPECT_EQ(column->itemAt(0)->widget(), dlg.props());
    EXPECT_EQ(row->sizeConstraint(), QLayout::SetMaximumSize);
    // The first item of the row takes 20 parts of the space and the second takes 1.
    EXPECT_EQ(row->stretch(0), 20);
    EXPECT_EQ(row->stretch(1), 1);
    EXPECT_EQ(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Close);
    EXPECT_TRUE(buttons->centerButtons());
    // The sheet edits the dialog's copy in dialog mode, the name column 100 wide.
    ASSERT_NE(dlg.sheet(), nullptr);
    EXPECT_TRUE(dlg.sheet()->in_block_dialog());
    // The sheet works on edited(), a copy, so a closed dialog leaves b untouched.
    EXPECT_EQ(dlg.sheet()->block(), &dlg.edited());
    EXPECT_EQ(dlg.props()->tree_widget()->columnWidth(0), 100);
}

// "BLOCK1" is another block, and "pump" and "gate" are registered public names. Clashes ignore
// case, as "Block1" and "PUMP" show, and the message repeats the name as typed. b may keep "gate"
// even though a public name holds it.
TEST_F(block_dialogs_test, names_of_other_blocks_and_public_names_are_refused)
{
    program_block* b = add(OP_AND, "gate", QPointF(400, 400));
    add(OP_OR, "BLOCK1", QPointF(800, 400));
    root->prog.register_name("pump", "Other", false);
    root->prog.register_name("gate", "Other", false);
    struct name_case {
        const char* name;
        const char* refusal;
    };
    const name_case cases[] = {
        {"Block1", "Block: name Block1 duplication"},
        {"PUMP", "Block: name PUMP duplication"},
        // The name the block has, even when a public name holds it.
        {"gate", nullptr},
        {"valve", nullptr},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog for each case, so one case's edit cannot carry into the next.
        block_dlg dlg(scene, b);
        dlg.edited().name = c.name;
        EXPECT_EQ(refusal_of(dlg), c.refusal ? c.refusal : "");
        // A refused accept leaves QDialog's initial Rejected result.
        EXPECT_EQ(dlg.result(), c.refusal ? QDialog::Rejected : QDialog::Accepted);
    }
}

// A rejected dialog saves nothing, so the width of 150 is lost. The accepted one saves the column
// under "splitter" along with the geometry, and the next dialog restores both.
TEST_F(block_dialogs_test, the_geometry_and_the_column_are_kept_only_on_ok)
{
    settings_clear();
    program_block* b = add(OP_AND, "gate", QPointF(400, 400));
    {
        block_dlg dlg(scene, b);
        dlg.props()->tree_widget()->setColumnWidth(0, 150);
        dlg.reject();
    }
    {
        block_dlg dlg(scene, b);
        EXPECT_EQ(dlg.props()->tree_widget()->columnWidth(0), 100);
        dlg.props()->tree_widget()->setColumnWidth(0, 170);
        dlg.resize(420, 380);
        dlg.accept();
    }
    QSettings s(QStringLiteral("zcfg7"), QString());
    EXPECT_EQ(s.value(QStringLiteral("schema_block_dlg/splitter")).toInt(), 170);
    EXPECT_TRUE(s.contains(QStringLiteral("schema_block_dlg/geometry")));
    block_dlg again(scene, b);
    EXPECT_EQ(again.props()->tree_widget()->columnWidth(0), 170);
    EXPECT_EQ(again.size(), QSize(420, 380));
}

// a feeds both of b's inputs inverted, and c reads b. The scripted answer renames b, comments it,
// turns input 1 into the constant 7 and lowers it. All of this must land as one undo step, with
// the links rebuilt.
TEST_F(block_dialogs_test, an_accepted_dialog_is_one_edit_of_the_block_and_its_links)
{
    program_block* a = add(OP_AND, "a", QPointF(200, 400));
    program_block* b = add(OP_SUB, "b", QPointF(600, 400));
    b->inputs[0] = block_pin {0, true, "a"};
    b->inputs[1] = block_pin {0, true, "a"};
    program_block* c = add(OP_OR, "c", QPointF(1000, 400));
    c->inputs[0].text = "b";
    scene->rebuild_arrows();
    // The baseline snapshot, so the count below measures only the dialog's edit.
    scene->push_undo();
    std::vector<const QGraphicsItem*> changed;
    QObject::connect(scene, &program_scene::element_changed, [&changed](const QGraphicsItem* i) { changed.push_back(i); });
    answer_dialog([](QDialog& d) {
        auto& dlg = dynamic_cast<block_dlg&>(d);
        program_block& edited = dlg.edited();
        edited.name = "diff";
        edited.comment = "difference";
        edited.inputs[1].text = "7";
        edited.setZValue(-3);
        dlg.accept();
        return dlg.result();
    });
    const std::size_t n = snapshots();
    b->open_properties();
    EXPECT_EQ(b->name, "diff");
    EXPECT_EQ(b->comment, "difference");
    EXPECT_EQ(b->zValue(), -3);
    // Its reader names it anew; its inputs keep their inversions.
    EXPECT_EQ(c->inputs[0].text, "diff");
    EXPECT_TRUE(b->inputs[0].inv);
    EXPECT_TRUE(b->inputs[1].inv);
    EXPECT_EQ(b->inputs[1].text, "7");
    // Only input 0's link from a remains, since input 1 now reads a constant.
    EXPECT_EQ(scene->arrows(b).size(), 1u);
    EXPECT_NE(scene->find_arrow(b, a, 0), nullptr);
    EXPECT_NE(scene->find_arrow(c, b, 0), nullptr);
    // Name, comment, input and z order together take exactly one step.
    EXPECT_EQ(snapshots(), n + 1);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.back(), b);

    // Closed: nothing changes.
    answer_dialog([](QDialog& d) {
        dynamic_cast<block_dlg&>(d).edited().name = "other";
        return int(QDialog::Rejected);
    });
    b->open_properties();
    EXPECT_EQ(b->name, "diff");
    EXPECT_EQ(snapshots(), n + 1);
}

// The names in use are "step" and "wait". Setting the editor puts the page first in the dialog's
// column and reparents it to the dialog.
TEST_F(block_dialogs_test, the_code_dialogs_form_and_its_first_block_check)
{
    const std::vector<std::string> in_use {"step", "wait"};
    prog_block_dlg dlg(page, in_use);
    EXPECT_EQ(dlg.objectName(), QStringLiteral("prog_block_dlg"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("About"));
    EXPECT_TRUE(dlg.isModal());
    EXPECT_FALSE(dlg.isSizeGripEnabled());
    auto* buttons = dlg.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* row = dlg.findChild<QHBoxLayout*>(QStringLiteral("horizontalLayout_2"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->sizeConstraint(), QLayout::SetMaximumSize);

    auto* code = new stand_in_code_page;
    dlg.set_editor(code);
    EXPECT_EQ(dlg.findChild<QVBoxLayout*>(QStringLiteral("verticalLayout"))->itemAt(0)->widget(), code);
    EXPECT_EQ(code->parentWidget(), &dlg);
    dlg.prog.resize(2);

    struct code_case {
        const char* text;
        const char* refusal;
    };
    // An empty text passes. The check is exact, so "STEP" is accepted, and only the first block is
    // checked, so a later "wait" block passes.
    const code_case cases[] = {
        {"", nullptr},
        {"step = ADD(1)", "Block with name step is already in use."},
        // Exactly, and the first block only.
        {"STEP = ADD(1)", nullptr},
        {"go = ADD(1)\nwait = ADD(2)", nullptr},
    };
    for (const code_case& c : cases) {
        SCOPED_TRACE(c.text);
        code->text = c.text;
        // Reset before each accept, so an earlier Accepted result cannot hide a refusal.
        dlg.setResult(QDialog::Rejected);
        const int stores = code->stores;
        EXPECT_EQ(refusal_of(dlg), c.refusal ? c.refusal : "");
        EXPECT_EQ(dlg.result(), c.refusal ? QDialog::Rejected : QDialog::Accepted);
        // The page is stored once even when the accept is refused, so the store comes before the
        // check.
        EXPECT_EQ(code->stores, stores + 1);
    }
    // No names in use: any.
    const std::vector<std::string> none;
    prog_block_dlg free_dlg(page, none);
    free_dlg.prog.resize(1);
    // No page is set here: the text goes straight into the program, and the accept still succeeds.
    free_dlg.prog.at(0).set_text("step = ADD(1)", true, true);
    free_dlg.accept();
    EXPECT_EQ(free_dlg.result(), QDialog::Accepted);
}

TEST_F(block_dialogs_test, a_nodes_code_is_edited_in_the_dialog_and_names_the_node)
{
    show_scene(diagram);
    program_block* step = node(2, "step", QPointF(400, 400), "step = ADD(1)");
    program_block* other = node(2, "other", QPointF(400, 800), "other = ADD(2)\nmore = ADD(3)");
    // Without the subprogram page nothing opens.
    double_click(body(step));
    EXPECT_TRUE(dialogs.empty());

    stand_in_code_page* made = nullptr;
    install_subprogram_editor_maker([&made](QWidget* parent) {
        made = new stand_in_code_page(parent);
        return made;
    });
    diagram->push_undo();
    // Entry count after the baseline step, so the accepted edit must add exactly one.
    const std::size_t n = diagram->history.entries.size();
    answer_dialog([&](QDialog& d) {
        auto& dlg = dynamic_cast<prog_block_dlg&>(d);
        EXPECT_EQ(dlg.editor(), made);
        // The page shows the dialog's copy of the code; the other nodes' names are known.
        EXPECT_EQ(made->loaded, &dlg.prog.at(0));
        EXPECT_EQ(dlg.prog.at(0).get_text(), "step = ADD(1)");
        EXPECT_NE(dlg.prog.find_name_record("other", std::string()), nullptr);
        // Node other's second block is recorded as "other_more", its node name joined to the block
        // name.
        EXPECT_NE(dlg.prog.find_name_record("other_more", std::string()), nullptr);
        EXPECT_EQ(dlg.size(), page->size());
        dlg.accept();
        return dlg.result();
    });
    double_click(body(step));
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(step->name, "mixer");
    EXPECT_EQ(step->code.at(0).get_text(), "mixer = ADD(1)");
    EXPECT_EQ(diagram->history.entries.size(), n + 1);

    // Cancelled: the code stays.
    answer_dialog([](QDialog&) { return int(QDialog::Rejected); });
    double_click(body(other));
    EXPECT_EQ(other->code.at(0).get_text(), "other = ADD(2)\nmore = ADD(3)");
    EXPECT_EQ(other->name, "other");
}

TEST_F(block_dialogs_test, the_program_edits_a_nodes_code_on_a_subprogram_page_in_dialog_mode)
{
    show_scene(diagram);
    program_block* step = node(2, "step", QPointF(400, 400), "step = ADD(1)");
    node(2, "other", QPointF(400, 800), "other = ADD(2)");
    // The program's own maker, which registering the pages installs.
    const std::size_t rows = editor_registry().size();
    // Registering installs the program's subprogram page maker. The resize then drops the rows it
    // added, so the registry is left as before with the maker kept.
    register_editor_pages();
    editor_registry().resize(rows);
    answer_dialog([&](QDialog& d) {
        auto& dlg = dynamic_cast<prog_block_dlg&>(d);
        auto* code_page = dynamic_cast<subprogram_editor*>(dlg.editor());
        EXPECT_NE(code_page, nullptr);
        // Stops here rather than use a null page after the failed check.
        if (!code_page)
            return int(QDialog::Rejected);
        EXPECT_TRUE(code_page->dialog_mode);
        EXPECT_EQ(code_page->code_editor()->toPlainText(), QStringLiteral("step = ADD(1)"));
        EXPECT_FALSE(code_page->code_editor()->isReadOnly()) << "a node's code is always editable";
        // The page's text is judged as its blocks: a first block named like another node.
        code_page->code_editor()->setPlainText(QStringLiteral("other = ADD(5)"));
        EXPECT_EQ(refusal_of(dlg), "Block with name other is already in use.");
        // An accepted text; the node takes "blend" from it.
        code_page->code_editor()->setPlainText(QStringLiteral("blend = ADD(1; 2)"));
        dlg.accept();
        return dlg.result();
    });
    double_click(body(step));
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(step->name, "blend");
    EXPECT_EQ(step->code.at(0).get_text(), "blend = ADD(1; 2)");
}
