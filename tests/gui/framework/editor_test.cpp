/*
 * Tests the view_editor framework through caption_page, a page that edits a table's caption,
 * hosted in test::host_window, which records each unit_changed and unit_pasted call it receives.
 * The fixture puts one table captioned "Curve" into a fresh root, and each test adds a page to the
 * window and drives it through the window: show_page to load, commit to store and announce, the
 * page's emitter to notify and focus_field to jump to a field. A page's emitter reaches the window
 * only when the page is made with the window as its parent.
 */
#include "gui/framework/editor.h"
#include "gui/framework/empty_editor.h"

#include "support/gui_host_window.h"

#include "common/exception.h"
#include "common/validator.h"
#include "zelta7/process/table.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// A page over a table's caption that refuses an empty caption.
class caption_page : public QWidget, public view_editor {
public:
    explicit caption_page(QWidget* parent) : QWidget(parent), edit(new QLineEdit(this))
    {
        // The emitter is made while the parent is known;
        // an_emitter_made_outside_a_main_window_never_reaches_one shows that setting the parent
        // later does not connect it.
        make_emitter(this);
    }
    // can_leave and store refuse the same case; store throws before assigning, so a failed commit
    // leaves the caption as it was.
    bool can_leave() override { return !edit->text().isEmpty(); }
    void load(unit& u) override { edit->setText(QString::fromStdString(static_cast<table&>(u).caption)); }
    void store(unit& u) override
    {
        if (edit->text().isEmpty())
            throw std::runtime_error("The caption is empty");
        static_cast<table&>(u).caption = edit->text().toStdString();
    }
    QWidget* widget() override { return this; }
    // Copying is offered only once a unit is bound through the host.
    bool can_copy() override { return bound() != nullptr; }
    unit* copy() override { return nullptr; }
    bool can_paste(const unit& u) override { return dynamic_cast<const table*>(&u) != nullptr; }
    void paste(const unit&) override {}
    // Only field 0 has a widget; for any other number focus_field finds nothing and sends no key.
    QWidget* field_widget(int n) override { return n == 0 ? edit : nullptr; }

    QLineEdit* edit;
};

class key_recorder : public QObject {
public:
    // Only key presses are recorded, the modifiers and text from the last one; returning false
    // lets each event still reach the edit.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            keys.push_back(k->key());
            modifiers = k->modifiers();
            text = k->text();
        }
        return false;
    }
    std::vector<int> keys;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

class editor_test : public ::testing::Test {
protected:
    editor_test()
    {
        // The table is copied into root.tables, so curve() reads the stored child and not this
        // local.
        table t;
        t.caption = "Curve";
        root.tables.push_back(t);
    }
    table& curve() { return static_cast<table&>(root.tables.child(0)); }
    zelta7 root;
    test::host_window window;
};

TEST_F(editor_test, notify_emits_changed_then_pasted_by_its_bits)
{
    auto* page = new caption_page(&window);
    // The notify argument is a bit set: 1 announces a change, 2 a paste, 3 both with the change
    // first, and 0 nothing.
    const int whats[] = { 0, 1, 2, 3 };
    std::vector<std::string> expected[] = { {}, { "unit_changed" }, { "unit_pasted" }, { "unit_changed", "unit_pasted" } };
    for (int i = 0; i < 4; ++i) {
        window.clear_calls();
        page->emitter().notify(curve(), whats[i]);
        EXPECT_EQ(window.call_names(), expected[i]) << whats[i];
        for (const auto& c : window.calls())
            EXPECT_EQ(c.u, &curve());
    }
}

TEST_F(editor_test, an_emitter_made_outside_a_main_window_never_reaches_one)
{
    auto* page = new caption_page(nullptr);
    page->setParent(&window);
    page->emitter().notify(curve(), 3);
    EXPECT_TRUE(window.calls().empty());
    unit_changed_emitter alone(nullptr);
    alone.notify(curve(), 3);
    EXPECT_EQ(alone.parent(), nullptr);
}

TEST_F(editor_test, the_host_loads_stores_and_announces_the_bound_object)
{
    auto* page = new caption_page(&window);
    EXPECT_EQ(page->root(), nullptr);
    // With no page shown commit succeeds and calls neither the page nor the window.
    EXPECT_TRUE(window.commit()); // no page shown: nothing is called
    EXPECT_TRUE(window.calls().empty());
    window.show_page(*page, curve());
    EXPECT_EQ(page->edit->text(), QStringLiteral("Curve"));
    EXPECT_EQ(page->root(), &root);
    page->edit->setText(QStringLiteral("Pressure"));
    EXPECT_TRUE(window.commit());
    EXPECT_EQ(curve().caption, "Pressure");
    EXPECT_EQ(window.call_names(), std::vector<std::string> { "unit_changed" });

    window.clear_calls();
    page->edit->clear();
    // The exception from store passes through commit, and no announcement is made.
    EXPECT_THROW(window.commit(), std::runtime_error);
    EXPECT_EQ(curve().caption, "Pressure");
    EXPECT_FALSE(page->can_leave());
    EXPECT_TRUE(window.calls().empty());

    page->edit->setText(QStringLiteral("Level"));
    // Stores and announces directly, without going through commit.
    page->store_and_notify(curve());
    EXPECT_EQ(curve().caption, "Level");
    EXPECT_EQ(window.call_names(), std::vector<std::string> { "unit_changed" });
}

TEST_F(editor_test, the_empty_page_changes_nothing_and_still_announces)
{
    auto* page = new empty_editor(&window);
    window.show_page(*page, curve());
    EXPECT_TRUE(window.commit());
    EXPECT_EQ(curve().caption, "Curve");
    EXPECT_EQ(window.call_names(), std::vector<std::string> { "unit_changed" });
    EXPECT_FALSE(page->can_copy());
    EXPECT_FALSE(page->can_paste(curve()));
    EXPECT_EQ(page->copy(), nullptr);
    EXPECT_EQ(page->widget(), page);
}

TEST_F(editor_test, focus_field_focuses_the_fields_widget_and_presses_enter)
{
    auto* page = new caption_page(&window);
    window.show_page(*page, curve());
    // The window is shown and made active before focus_field sends its key, and events are
    // processed before the recorder is checked.
    window.show();
    QApplication::setActiveWindow(&window);
    key_recorder keys;
    page->edit->installEventFilter(&keys);
    validator_message m;
    m.field = 0;
    page->focus_field(m);
    QApplication::processEvents();
    EXPECT_EQ(keys.keys, std::vector<int> { Qt::Key_Enter });
    EXPECT_EQ(keys.modifiers, Qt::NoModifier);
    // The Enter press carries no modifiers and no text.
    EXPECT_TRUE(keys.text.isEmpty());
    m.field = 5;
    page->focus_field(m); // no widget for the field: nothing happens
    QApplication::processEvents();
    EXPECT_EQ(keys.keys.size(), 1u);
}

} // namespace
