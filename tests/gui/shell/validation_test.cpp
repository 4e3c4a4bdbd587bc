// Validating from the main window: the boxes by message counts, the dock, and going from a
// message to its object.
#include "navigation_fixture.h"

#include "gui/shell/validator_editor.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/devices/modules.h"
#include "zelta7/program/subprogram.h"

#include <QAbstractItemModel>
#include <QDockWidget>
#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

namespace {

using ct = channel_type_definition;
using test::navigation_window;

// A text subprogram that does not compile: two errors about it.
void validation_broken_text(zelta7& root)
{
    subprogram s;
    s.set_caption("Broken");
    s.set_text("x = NOT(\n", false, true);
    root.prog.push_back(s);
}

// A module without its channel group: one warning per module.
void validation_module_without_group(zelta7& root, std::uint32_t address)
{
    root.modules.make_module(273, true).address = address;
}

// Two panels at one address on the same group, and a program using the group's first input:
// two errors and the same button warning twice, besides a warning about the block.
void validation_repeated_warning(zelta7& root)
{
    for (int i = 0; i < 2; ++i) {
        module& m = root.modules.make_module(1553, true);
        m.address = 41;
        m.set_group(ct::di, "DI1");
    }
    subprogram s;
    s.set_caption("Main");
    s.set_text("a = NOT(DI1.1)\n", false, true);
    root.prog.push_back(s);
}

class validation_window : public navigation_window {
protected:
    QDockWidget* dock() { return w().findChild<QDockWidget*>(QStringLiteral("ValidatorDock")); }
    validator_editor* view() { return w().findChild<validator_editor*>(); }
};

TEST_F(validation_window, message_counts_decide_the_box_and_the_result)
{
    struct validation_case {
        const char* name;
        std::function<void(zelta7&)> fill;
        bool interactive;
        // The button pressed; empty when the box needs no answer.
        const char* answer;
        bool result;
        // Expected box: none when the title is empty.
        const char* title;
        const char* text;
        QMessageBox::Icon icon;
        QStringList buttons;
        QList<int> disabled;
        bool has_parent;
        bool fixed;
    };
    const QStringList close { QStringLiteral("Close") };
    const QStringList cancel { QStringLiteral("Cancel") };
    const QStringList go_on { QStringLiteral("Continue"), QStringLiteral("Cancel") };
    const auto none = [](zelta7&) {};
    const auto errors = [](zelta7& r) { validation_broken_text(r); };
    const auto warnings = [](zelta7& r) {
        validation_module_without_group(r, 3);
        validation_module_without_group(r, 4);
    };
    const auto both = [](zelta7& r) {
        validation_broken_text(r);
        validation_module_without_group(r, 3);
    };
    const validation_case cases[] = {
        { "nothing, interactive", none, true, "", true, "Validation", "Validation success",
            QMessageBox::Information, close, {}, true, false },
        { "nothing, not interactive", none, false, "", true, "", "", QMessageBox::NoIcon, {}, {}, false, false },
        { "errors, interactive", errors, true, "Cancel", false, "Validation", "There is 2 errors and 0 warnings",
            QMessageBox::Information, cancel, {}, false, true },
        { "errors, not interactive", errors, false, "Cancel", false, "Validation",
            "There is 2 errors and 0 warnings", QMessageBox::Information, go_on, { 0 }, false, true },
        { "errors and warnings, not interactive", both, false, "Cancel", false, "Validation",
            "There is 2 errors and 1 warnings", QMessageBox::Information, go_on, { 0 }, false, true },
        { "warnings, interactive", warnings, true, "", true, "Validation", "There is 0 errors and 2 warnings",
            QMessageBox::Information, close, {}, true, false },
        { "warnings, not interactive, go on", warnings, false, "Continue", true, "Validation",
            "There is 0 errors and 2 warnings", QMessageBox::Question, go_on, {}, false, true },
        { "warnings, not interactive, cancelled", warnings, false, "Cancel", false, "Validation",
            "There is 0 errors and 2 warnings", QMessageBox::Question, go_on, {}, false, true },
        { "warnings, not interactive, box closed", warnings, false, nullptr, false, "Validation",
            "There is 0 errors and 2 warnings", QMessageBox::Question, go_on, {}, false, true },
    };
    for (const validation_case& c : cases) {
        SCOPED_TRACE(c.name);
        new_window();
        c.fill(root());
        w().rebuild_models();
        const std::size_t boxes_before = script.boxes().size();
        if (!c.answer)
            script.answer_button(QString());
        else if (*c.answer)
            script.answer_button(QLatin1String(c.answer));

        EXPECT_EQ(w().validate(c.interactive), c.result);

        if (!*c.title) {
            EXPECT_EQ(script.boxes().size(), boxes_before);
            EXPECT_TRUE(w().validation()->empty());
            continue;
        }
        ASSERT_EQ(script.boxes().size(), boxes_before + 1);
        const prompt_box& box = script.boxes().back();
        EXPECT_EQ(box.title, QLatin1String(c.title));
        EXPECT_EQ(box.text, QLatin1String(c.text));
        EXPECT_EQ(box.icon, c.icon);
        EXPECT_EQ(box.buttons, c.buttons);
        EXPECT_EQ(box.disabled_buttons, c.disabled);
        EXPECT_EQ(script.parents().back() == &w(), c.has_parent);
        EXPECT_EQ(box.flags.testFlag(Qt::MSWindowsFixedSizeDialogHint), c.fixed);
    }
}

TEST_F(validation_window, the_action_validates_interactively)
{
    validation_module_without_group(root(), 3);
    w().rebuild_models();
    w().validate();
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes()[0].text, QStringLiteral("There is 0 errors and 1 warnings"));
    EXPECT_EQ(script.boxes()[0].buttons, QStringList { QStringLiteral("Close") });
}

TEST_F(validation_window, messages_go_to_the_dock_once_each)
{
    validation_repeated_warning(root());
    w().rebuild_models();
    ASSERT_TRUE(dock()->isHidden());
    script.answer_button(QStringLiteral("Cancel"));

    EXPECT_FALSE(w().validate(true));

    // Five messages, of which the button warning twice.
    const validator& store = *w().validation();
    EXPECT_EQ(store.size(), 4u);
    int button_warnings = 0;
    for (const validator_message& m : store.messages)
        button_warnings += m.text == "Button A(DI1.1) not active but used in logic" ? 1 : 0;
    EXPECT_EQ(button_warnings, 1);
    EXPECT_EQ(script.boxes().back().text, QStringLiteral("There is 2 errors and 2 warnings"));
    EXPECT_FALSE(dock()->isHidden());
    EXPECT_EQ(view()->store(), &store);
    if (QAbstractItemModel* model = view()->findChild<QTreeView*>()->model()) {
        EXPECT_EQ(model->rowCount(), 4);
    }
}

TEST_F(validation_window, a_clean_run_leaves_the_dock_as_it_was)
{
    script.answer_button(QString());
    w().validate(true);
    EXPECT_TRUE(dock()->isHidden());
    EXPECT_EQ(view()->store(), nullptr);
}

TEST_F(validation_window, a_clean_run_after_messages_empties_the_table)
{
    validation_module_without_group(root(), 3);
    w().rebuild_models();
    w().validate(true);
    ASSERT_EQ(view()->store(), w().validation());
    root().modules.erase(root().modules.child_count() - 1);
    w().rebuild_models();
    w().validate(true);
    EXPECT_EQ(script.boxes().back().text, QStringLiteral("Validation success"));
    if (QAbstractItemModel* model = view()->findChild<QTreeView*>()->model()) {
        EXPECT_EQ(model->rowCount(), 0);
    }
}

TEST_F(validation_window, a_new_root_clears_the_dock)
{
    validation_module_without_group(root(), 3);
    w().rebuild_models();
    w().validate(true);
    ASSERT_NE(view()->store(), nullptr);
    QPointer<proxy_model> old_model = w().project_proxy();
    w().remember_saved();
    w().new_config();
    // The replaced root's tree model goes with it (the view deletes the model it drops).
    delete old_model.data();
    EXPECT_EQ(view()->store(), nullptr);
    EXPECT_EQ(view()->current_message().object, nullptr);
}

// Picks the row of the dock's table whose message is about object; false when the table has
// no such row.
bool validation_pick(validator_editor& view, const unit* object)
{
    QTreeView* table = view.findChild<QTreeView*>();
    QAbstractItemModel* model = table->model();
    const validator* store = view.store();
    if (!model || !store)
        return false;
    for (std::size_t i = 0; i < store->size(); ++i) {
        if (store->messages[i].object != object)
            continue;
        const QModelIndex index = model->index(static_cast<int>(i), 1);
        table->setCurrentIndex(index);
        emit table->clicked(index);
        return true;
    }
    return false;
}

TEST_F(validation_window, picking_a_message_goes_to_its_object_and_remembers_the_way_back)
{
    validation_module_without_group(root(), 3);
    w().rebuild_models();
    script.answer_button(QString());
    w().validate(true);
    ASSERT_NE(view()->findChild<QTreeView*>()->model(), nullptr);

    unit& start = root().regs;
    select(start);
    ASSERT_TRUE(validation_pick(*view(), &root().modules));
    EXPECT_EQ(current(), &root().modules);
    EXPECT_EQ(history_objects(), std::vector<unit*> { &start });

    // Back on the first object, the same message again: the history keeps one entry.
    select(start);
    ASSERT_TRUE(validation_pick(*view(), &root().modules));
    EXPECT_EQ(current(), &root().modules);
    EXPECT_EQ(history_objects(), std::vector<unit*> { &start });
}

TEST_F(validation_window, a_message_about_a_valve_goes_to_the_valve_in_the_tree)
{
    // A valve whose mode names an analog input where a discrete one belongs.
    root().valves.push_back(valve());
    root().valves.at(0).mode = cnumber(40, 0);
    w().rebuild_models();
    script.answer_button(QString());
    w().validate(true);
    ASSERT_TRUE(validation_pick(*view(), &root().valves.at(0)));
    EXPECT_EQ(current(), &root().valves.at(0));
}

} // namespace
