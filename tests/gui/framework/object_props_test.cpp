/*
 * Tests object_props, the property sheet that shows a props_editor's chosen properties. It covers
 * the order and expansion of top-level rows, replacing the editor factory with reset_manager,
 * in-place editors writing values back, the autosave flag while a file dialog is open, and
 * clearing the sheet when the shown editor is destroyed. sample_editor creates every property once
 * in its constructor, then picks the shown subset with clear_shown and add_shown before calling
 * show_properties. The fixture hosts the sheet as a window's central widget and restores
 * filepath::idle after each test.
 */
#include "gui/framework/color_combo.h"
#include "gui/framework/object_props.h"
#include "gui/framework/tree_box.h"
#include "gui/models/unit_model.h"

#include "zelta7/zelta7.h"

#include "support/gui_host_window.h"
#include "support/gui_scripted_prompt.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QSpinBox>
#include <QTreeWidget>

#include <stdexcept>

namespace {

// A sheet's editor as the block and scheme sheets make theirs: every property made once, a
// load choosing which are shown.
class sample_editor : public props_editor {
public:
    // The editor is parented to the sheet. Step is added as a sub-property of grid, so it appears
    // as grid's child row, not as a top-level one.
    explicit sample_editor(object_props* sheet) : props_editor(sheet), sheet_(sheet)
    {
        colour = addProperty(color_type_id(), QStringLiteral("Background color"));
        grid = addProperty(QVariant::Bool, QStringLiteral("Grid"));
        step = addProperty(QVariant::Int, QStringLiteral("Grid step"));
        grid->addSubProperty(step);
        kit_colour = addProperty(QVariant::Color, QStringLiteral("Kit color"));
        channel = addProperty(cnumber_type_id(), QStringLiteral("Channel"));
        file = addProperty(filepath_type_id(), QStringLiteral("Background filename"));
    }
    void load(unit&) override {}
    void store(unit&) override {}
    // Each call returns a new unit_model over this editor's own zelta7 root.
    QAbstractItemModel* signal_model(QtProperty*) override { return new unit_model(nullptr, &root, false); }

    // Replaces the shown list with props in the given order and shows this editor on the sheet
    // again.
    void show(std::initializer_list<QtProperty*> props)
    {
        clear_shown();
        for (QtProperty* p : props)
            add_shown(p);
        sheet_->show_properties(this);
    }

    QtVariantProperty* colour;
    QtVariantProperty* grid;
    QtVariantProperty* step;
    QtVariantProperty* kit_colour;
    QtVariantProperty* channel;
    QtVariantProperty* file;
    zelta7 root;

private:
    object_props* sheet_;
};

// Collects the top-level property names in row order.
QStringList top_names(const object_props& sheet)
{
    QStringList names;
    for (QtBrowserItem* item : sheet.topLevelItems())
        names << item->property()->propertyName();
    return names;
}

class object_props_test : public ::testing::Test {
protected:
    object_props_test()
    {
        sheet = new object_props(&window);
        window.setCentralWidget(sheet);
        window.resize(500, 400);
    }
    // Sets filepath::idle back to true so that a test which throws out of a file dialog cannot
    // pass its state on to the next test.
    ~object_props_test() override { filepath::idle = true; }

    test::host_window window;
    object_props* sheet;
};

// A new sheet has no factory until reset_manager is called. The factory it then creates is a child
// of the sheet, so it is deleted with it.
TEST_F(object_props_test, a_new_sheet_is_empty_with_interactive_columns_and_no_factory)
{
    EXPECT_EQ(sheet->resizeMode(), QtTreePropertyBrowser::Interactive);
    EXPECT_EQ(sheet->tree_widget()->header()->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_EQ(sheet->tree_widget()->columnCount(), 2);
    EXPECT_EQ(sheet->factory(), nullptr);
    EXPECT_EQ(sheet->current(), nullptr);
    EXPECT_TRUE(sheet->is_autosave_allowed());
    sheet->reset_manager();
    EXPECT_NE(sheet->factory(), nullptr);
    EXPECT_EQ(sheet->factory()->parent(), sheet);
}

TEST_F(object_props_test, shows_the_top_level_properties_in_order_expanded_but_kit_colours)
{
    sheet->reset_manager();
    auto* e = new sample_editor(sheet);
    EXPECT_EQ(static_cast<property_manager*>(e)->parent(), sheet);
    e->add_shown(e->colour);
    e->add_shown(e->grid);
    e->add_shown(e->kit_colour);
    // Adding a property a second time is ignored, and the property keeps the place of its first
    // showing.
    e->add_shown(e->colour); // each once, in the place of its first showing
    sheet->show_properties(e);
    EXPECT_EQ(sheet->current(), e);
    EXPECT_EQ(top_names(*sheet), (QStringList { "Background color", "Grid", "Kit color" }));
    const QList<QtBrowserItem*> items = sheet->topLevelItems();
    EXPECT_TRUE(sheet->isExpanded(items[1]));
    ASSERT_EQ(items[1]->children().size(), 1);
    EXPECT_EQ(items[1]->children()[0]->property(), e->step);
    // The colour property has four sub-rows, and it is the one top-level row left collapsed; grid,
    // with its step child, is expanded.
    EXPECT_FALSE(sheet->isExpanded(items[2])); // the kit's colour stays collapsed
    EXPECT_EQ(items[2]->children().size(), 4);
    EXPECT_EQ(sheet->factoryForManager(e), sheet->factory());

    QTreeWidgetItem* colour_row = sheet->tree_item(items[0]);
    EXPECT_EQ(colour_row->text(0), QStringLiteral("Background color"));
    // A colour value of 0 shows as "000000". 63488 (0xF800) shows as "0000ff" and 31 (0x1F) as
    // "ff0000", so the row text is not simply the value in hex.
    EXPECT_EQ(colour_row->text(1), QStringLiteral("000000"));
    e->set_color_value(e->colour, 63488);
    EXPECT_EQ(colour_row->text(1), QStringLiteral("0000ff"));
    // Values set with the manager's signals blocked show as well.
    static_cast<property_manager*>(e)->blockSignals(true);
    e->set_color_value(e->colour, 31);
    static_cast<property_manager*>(e)->blockSignals(false);
    EXPECT_EQ(colour_row->text(1), QStringLiteral("ff0000"));

    // Showing the same editor again rebuilds the sheet from its current list.
    e->show({ e->grid, e->colour });
    EXPECT_EQ(top_names(*sheet), (QStringList { "Grid", "Background color" }));
    EXPECT_TRUE(sheet->isExpanded(sheet->topLevelItems()[0]));
}

// show_properties(nullptr) empties the rows and current. A later reset deletes the old factory,
// which the QPointer sees as null, and leaves the new factory bound to no manager, since nothing
// is shown.
TEST_F(object_props_test, a_null_editor_empties_the_sheet_and_a_later_reset_only_replaces_the_factory)
{
    sheet->reset_manager();
    auto* e = new sample_editor(sheet);
    e->show({ e->colour, e->grid });
    sheet->show_properties(nullptr);
    EXPECT_TRUE(sheet->topLevelItems().isEmpty());
    EXPECT_EQ(sheet->tree_widget()->topLevelItemCount(), 0);
    EXPECT_EQ(sheet->current(), nullptr);

    QPointer<property_manager_factory> old = sheet->factory();
    sheet->reset_manager();
    EXPECT_TRUE(old.isNull());
    EXPECT_NE(sheet->factory(), nullptr);
    EXPECT_EQ(sheet->factoryForManager(e), nullptr);
    EXPECT_EQ(sheet->current(), nullptr);
}

// A reset while an editor is shown binds the new factory to that editor. The open in-place widget
// of the old factory is removed, and the item can then be edited again.
TEST_F(object_props_test, a_reset_while_showing_binds_the_new_factory_to_the_shown_editor)
{
    sheet->reset_manager();
    auto* e = new sample_editor(sheet);
    e->show({ e->channel });
    window.show();
    sheet->editItem(sheet->topLevelItems()[0]);
    QPointer<QWidget> open = sheet->item_editor(sheet->topLevelItems()[0]);
    ASSERT_TRUE(qobject_cast<TreeBox*>(open));

    sheet->reset_manager();
    EXPECT_EQ(sheet->factoryForManager(e), sheet->factory());
    // Widgets released with deleteLater only go once DeferredDelete events are processed, so the
    // QPointer is checked after this call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull()); // the old factory's editor went with it
    sheet->editItem(sheet->topLevelItems()[0]);
    EXPECT_NE(sheet->item_editor(sheet->topLevelItems()[0]), nullptr);
}

// Each property type opens its own editor inside the sheet: a colour combo, a spin box for the int
// sub-property and a TreeBox for the cnumber. Each writes its value straight back into the
// property.
TEST_F(object_props_test, each_editor_opens_in_the_sheet_and_writes_its_value_back)
{
    sheet->reset_manager();
    auto* e = new sample_editor(sheet);
    e->show({ e->colour, e->grid, e->channel, e->file });
    window.show();
    const QList<QtBrowserItem*> items = sheet->topLevelItems();

    sheet->editItem(items[0]);
    auto* combo = qobject_cast<QwwColorComboBox*>(sheet->item_editor(items[0]));
    ASSERT_NE(combo, nullptr);
    // setCurrentIndex does not emit activated, which QComboBox raises only for user choices, so
    // the test emits it by hand. Index 15 stores 63488.
    combo->setCurrentIndex(15);
    emit combo->activated(15);
    EXPECT_EQ(e->color_value(e->colour), 63488);

    sheet->editItem(items[1]->children()[0]);
    auto* spin = qobject_cast<QSpinBox*>(sheet->item_editor(items[1]->children()[0]));
    ASSERT_NE(spin, nullptr);
    spin->setValue(25);
    EXPECT_EQ(e->step->value().toInt(), 25);

    sheet->editItem(items[2]);
    auto* box = qobject_cast<TreeBox*>(sheet->item_editor(items[2]));
    ASSERT_NE(box, nullptr);
    // Selecting the item whose UserRole text is "DO1.2" stores cnumber(80, 1) and shows "DO1.2" in
    // the value column.
    box->select(QStringLiteral("DO1.2"), Qt::UserRole);
    EXPECT_EQ(e->signal_value(e->channel), cnumber(80, 1));
    EXPECT_EQ(sheet->tree_item(items[2])->text(1), QStringLiteral("DO1.2"));

    // A disabled property opens no editor.
    e->file->setEnabled(false);
    sheet->editItem(items[3]);
    EXPECT_EQ(sheet->item_editor(items[3]), nullptr);
}

// The while_open hook records the flag each time a dialog is open. Exactly one false is seen, and
// the flag is true before and after the dialog.
TEST_F(object_props_test, autosave_is_refused_while_a_sheet_editor_has_its_dialog_open)
{
    test::scripted_prompt prompt;
    sheet->reset_manager();
    auto* e = new sample_editor(sheet);
    e->show({ e->file });
    window.show();
    sheet->editItem(sheet->topLevelItems()[0]);
    auto* editor = qobject_cast<filepath*>(sheet->item_editor(sheet->topLevelItems()[0]));
    ASSERT_NE(editor, nullptr);

    std::vector<bool> allowed;
    prompt.while_open = [&] { allowed.push_back(sheet->is_autosave_allowed()); };
    prompt.answer_file(QStringLiteral("/pictures/tank.png"));
    EXPECT_TRUE(sheet->is_autosave_allowed());
    editor->button_clicked();
    EXPECT_EQ(allowed, std::vector<bool> { false });
    EXPECT_TRUE(sheet->is_autosave_allowed());
    EXPECT_EQ(e->filepath_value(e->file), QStringLiteral("/pictures/tank.png"));

    // A question that fails still gives the flag back.
    prompt.while_open = [] { throw std::runtime_error("dialog failed"); };
    prompt.answer_file(QString());
    EXPECT_THROW(editor->button_clicked(), std::runtime_error);
    EXPECT_TRUE(filepath::idle);
    EXPECT_TRUE(sheet->is_autosave_allowed());
    prompt.while_open = nullptr;
    // The empty answer queued before the throw was never consumed; this call consumes it so the
    // prompt ends with none left.
    prompt.open_file_name(nullptr, QString(), QString(), QString()); // use up the answer left
}

// Deleting the shown editor clears current and every row. The later reset and null show must not
// touch the deleted editor.
TEST_F(object_props_test, an_editor_destroyed_while_shown_leaves_an_empty_current)
{
    sheet->reset_manager();
    auto* e = new sample_editor(sheet);
    e->show({ e->colour, e->grid });
    delete e;
    EXPECT_EQ(sheet->current(), nullptr);
    EXPECT_TRUE(sheet->topLevelItems().isEmpty());
    sheet->reset_manager();
    sheet->show_properties(nullptr);
}

} // namespace
