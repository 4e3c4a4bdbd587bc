// What the window remembers of objects (the way back, the Back target, the messages of the
// validation and the verification, the search hits, the hot-block chooser) after the objects
// were removed, moved or given new settings the way the pages and the window do it: each
// entry goes with its object, or names it at its new place.
#include "navigation_fixture.h"

#include "common/s11n.h"
#include "gui/framework/user_input.h"
#include "gui/models/regulators_model.h"
#include "gui/shell/search_editor.h"
#include "gui/shell/validator_dlg.h"
#include "gui/shell/validator_editor.h"
#include "platform/private_temp.h"
#include "zelta7/process/regulator_list.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The regulators' page as far as the window's Copy and Paste need it.
class copying_page : public test::focus_recording_page {
public:
    using focus_recording_page::focus_recording_page;
    bool can_copy() override { return true; }
    bool can_paste(const unit&) override { return true; }
};

// What becomes of the watched regulator (the third of four) after an edit.
enum class fate { moved, stayed, gone };

struct edit_case {
    const char* what;
    std::function<void(main_window&, regulator_list&)> edit;
    fate expected;
    std::size_t place;  // where the regulator is afterwards, unless it is gone
    bool first_stays;   // the first regulator is still at place 0
    std::size_t messages; // the dock's messages left of eight, two about each regulator
};

void PrintTo(const edit_case& e, std::ostream* os)
{
    *os << e.what;
}

const std::string watched_caption = "needle pump";

class kept_window : public testing::TestWithParam<edit_case> {
protected:
    void SetUp() override
    {
        QSettings(QStringLiteral("zcfg7"), QString()).clear();
        proxy_model::active = false;
        proxy_model::assigned = false;
        rows_before_ = editor_registry().size();
        editor_registry().push_back({ [this](QWidget* parent) { return regulator_page_ = new copying_page(parent); },
            { std::type_index(typeid(regulator)) } });
        editor_registry().push_back({ [](QWidget* parent) { return new test::focus_recording_page(parent); },
            { std::type_index(typeid(discrete_input)) } });
        window_ = std::make_unique<main_window>();
        regs().resize(4);
        for (std::size_t i = 0; i < 4; ++i) {
            regs().at(i).enabled = true;
            regs().at(i).set_caption("R" + std::to_string(i));
        }
        regs().at(2).set_caption(watched_caption);
        w().rebuild_models();
    }

    void TearDown() override
    {
        install_dialog_runner(nullptr);
        window_.reset();
        editor_registry().resize(rows_before_);
        boost::system::error_code ignored;
        boost::filesystem::remove(platform::private_temp_dir() / "regulator_paste.log", ignored);
    }

    main_window& w() { return *window_; }
    regulator_list& regs() { return w().root()->regs; }
    QTreeView& tree() { return *w().project_tree(); }

    void select(const unit& u)
    {
        const QModelIndex r = w().project_proxy()->index_of(&u);
        ASSERT_TRUE(r.isValid()) << u.display_name();
        tree().setCurrentIndex(r);
    }

    const unit* current()
    {
        const QModelIndex c = tree().currentIndex();
        return c.isValid() ? w().project_proxy()->unit_at(c) : nullptr;
    }

    channel& chan(const char* name) { return *w().root()->chans.find_channel(cnumber::parse(name)); }

    QAction* action(const QString& text)
    {
        for (QAction* a : w().findChildren<QAction*>())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    void search(const QString& text)
    {
        for (QLineEdit* field : w().findChildren<QLineEdit*>())
            if (field->placeholderText() == QStringLiteral("Find")) {
                field->setText(text);
                QTest::keyClick(field, Qt::Key_Return);
                return;
            }
        ADD_FAILURE() << "no find field";
    }

    // Every holder gets the watched regulator: a validation with its two messages, a search
    // hit, the Back target, an entry of the way back and a verification message.
    void watch(regulator& r)
    {
        prompt_.answer_button(QString());
        w().validate(true);
        search(QString::fromStdString(watched_caption));
        ASSERT_EQ(w().search_hits().size(), 1u);
        select(r);
        w().navigate(QStringLiteral("DI1.1"));
        ASSERT_EQ(w().back_target(), &r);
        select(r);
        w().on_navigate(chan("DI1.2"), std::string(), true);
        ASSERT_EQ(w().navigation_history().size(), 1u);
        auto report = std::make_unique<validator>(w().root());
        report->add(false, "differs from the device", &r);
        report->add(false, "about the first", &regs().at(0));
        navigation_test_access::put_verification(w(), std::move(report));
        w().update_actions();
    }

    // The messages of the dock's store about an object of the regulator list, in order.
    std::vector<const unit*> message_objects()
    {
        std::vector<const unit*> out;
        for (const validator_message& m : w().validation()->messages)
            out.push_back(m.object);
        return out;
    }

    // Clicks the dock's first row about object; false when none is about it.
    bool click_message_about(const unit& object)
    {
        auto* table = w().findChild<validator_editor*>()->findChild<QTreeView*>();
        const validator* store = w().findChild<validator_editor*>()->store();
        for (std::size_t i = 0; store && i < store->size(); ++i)
            if (store->messages[i].object == &object) {
                const QModelIndex index = table->model()->index(static_cast<int>(i), 1);
                table->setCurrentIndex(index);
                emit table->clicked(index);
                return true;
            }
        return false;
    }

    search_editor& results() { return *w().findChild<search_editor*>(); }

    test::scripted_prompt prompt_;
    copying_page* regulator_page_ = nullptr;

private:
    std::size_t rows_before_ = 0;
    std::unique_ptr<main_window> window_;
};

void remove_on_the_page(main_window& w, regulator_list& list, int row)
{
    regulators_model model(&w, &list);
    ASSERT_TRUE(model.removeRow(row));
}

const edit_case regulator_edits[] = {
    { "a regulator before it removed on its page",
        [](main_window& w, regulator_list& l) { remove_on_the_page(w, l, 0); }, fate::moved, 1, false, 6 },
    { "a regulator after it removed on its page",
        [](main_window& w, regulator_list& l) { remove_on_the_page(w, l, 3); }, fate::stayed, 2, true, 6 },
    { "it removed on its page", [](main_window& w, regulator_list& l) { remove_on_the_page(w, l, 2); }, fate::gone, 0,
        true, 6 },
    { "it moved up on its page",
        [](main_window& w, regulator_list& l) {
            regulators_model model(&w, &l);
            ASSERT_TRUE(model.move_up(2));
        },
        fate::moved, 1, true, 8 },
    { "the regulator before it moved down over it",
        [](main_window& w, regulator_list& l) {
            regulators_model model(&w, &l);
            ASSERT_TRUE(model.move_down(1));
        },
        fate::moved, 1, true, 8 },
    { "the settings of another pasted over it",
        [](main_window& w, regulator_list& l) {
            const QModelIndex first = w.project_proxy()->index_of(&l.at(0));
            w.project_tree()->setCurrentIndex(first);
            w.copy();
            w.project_tree()->setCurrentIndex(w.project_proxy()->index_of(&l.at(2)));
            w.edit_paste_update();
            w.paste();
        },
        fate::stayed, 2, true, 8 },
    { "the list read anew, as a device read or a paste of the list replaces it",
        [](main_window& w, regulator_list& l) {
            s11n::storage saved;
            l.save(saved);
            w.on_begin_reset_model();
            l.load(saved);
            w.on_end_reset_model();
        },
        fate::gone, 0, false, 0 },
};

std::string case_name(const testing::TestParamInfo<edit_case>& info)
{
    std::string name;
    for (const char* c = info.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

TEST_P(kept_window, every_holder_follows_its_object_or_lets_it_go)
{
    const edit_case& e = GetParam();
    ASSERT_NO_FATAL_FAILURE(watch(regs().at(2)));
    ASSERT_EQ(w().validation()->size(), 8u);
    ASSERT_TRUE(click_message_about(regs().at(2)));
    select(chan("DI1.3"));

    ASSERT_NO_FATAL_FAILURE(e.edit(w(), regs()));
    select(chan("DI1.3"));
    const unit* place = e.expected == fate::gone ? nullptr : &regs().at(e.place);
    if (place) {
        EXPECT_EQ(regs().at(e.place).index(), static_cast<int>(e.place));
        // A paste gives the settings of the copy and the default caption.
        const bool pasted = std::string(e.what).find("pasted") != std::string::npos;
        EXPECT_EQ(regs().at(e.place).caption, pasted ? regulator::default_caption(static_cast<std::uint32_t>(e.place)) : watched_caption);
    }

    // The dock's messages: the two about the regulator name it at its place or are gone,
    // and no message names anything but an object of the configuration.
    const std::vector<const unit*> objects = message_objects();
    EXPECT_EQ(objects.size(), e.messages);
    for (const unit* o : objects)
        EXPECT_TRUE(o == nullptr || o->root() == w().root()) << o;
    EXPECT_EQ(std::count(objects.begin(), objects.end(), place), place ? 2 : 0);
    if (place) {
        ASSERT_TRUE(click_message_about(*place));
        EXPECT_EQ(current(), place);
        select(chan("DI1.3"));
    }

    // The search hit.
    const std::vector<search_hit>& hits = w().search_hits();
    ASSERT_EQ(hits.size(), place ? 1u : 0u);
    EXPECT_EQ(results().table()->rowCount(), place ? 1 : 0);
    emit results().selected(0, 0);
    EXPECT_EQ(current(), place ? place : &chan("DI1.3"));
    select(chan("DI1.3"));

    // The Back target.
    EXPECT_EQ(w().back_target(), place);
    w().back();
    EXPECT_EQ(current(), place ? place : &chan("DI1.3"));
    select(chan("DI1.3"));

    // The way back: the entry made before the edit and those the clicks above made. Going
    // back reaches the regulator while it is there, and never an object that went.
    std::vector<std::pair<unit*, QString>> history = w().navigation_history();
    EXPECT_EQ(std::count_if(history.begin(), history.end(), [&](const auto& h) { return h.first == place; }),
        place ? 1 : 0);
    while (!w().navigation_history().empty()) {
        const unit* expected = w().navigation_history().back().first;
        EXPECT_TRUE(expected == place || dynamic_cast<const channel*>(expected)) << expected->display_name();
        w().on_go_back();
        EXPECT_EQ(current(), expected);
    }
    QAction* go_back = action(QStringLiteral("&Go back"));
    ASSERT_NE(go_back, nullptr);
    EXPECT_FALSE(go_back->isEnabled());

    // The verification report lists what is left and goes to the message chosen.
    std::vector<const unit*> listed;
    install_dialog_runner([&](QDialog& d) {
        auto* dlg = dynamic_cast<validator_dlg*>(&d);
        auto* view = d.findChild<QTreeView*>(QStringLiteral("treeView"));
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            view->setCurrentIndex(view->model()->index(r, 0));
            listed.push_back(dlg->current_message().object);
        }
        view->setCurrentIndex(view->model()->index(0, 0));
        return 1;
    });
    select(chan("DI1.3"));
    w().verify_report();
    std::vector<const unit*> expected_listed;
    if (place)
        expected_listed.push_back(place);
    if (e.first_stays)
        expected_listed.push_back(&regs().at(0));
    EXPECT_EQ(listed, expected_listed);
    EXPECT_EQ(current(), expected_listed.empty() ? &chan("DI1.3") : expected_listed.front());
    EXPECT_TRUE(w().idle());
}

INSTANTIATE_TEST_SUITE_P(edits, kept_window, testing::ValuesIn(regulator_edits), case_name);

// The hot-block chooser is modal; an object that goes while it is open is not gone to, and
// one that moves is found at its new place.
class kept_window_hot : public kept_window {
protected:
    // Opens the chooser over the watched regulator and the first, picks the watched one, and
    // removes a regulator on its page while the dialog is open.
    void choose_after_removing(int row)
    {
        select(chan("DI1.3"));
        install_dialog_runner([this, row](QDialog& d) {
            // The regulators sort by their references: the watched one is the second row.
            auto* view = d.findChild<QTreeView*>(QStringLiteral("treeView"));
            EXPECT_EQ(view->model()->rowCount(), 2);
            remove_on_the_page(w(), regs(), row);
            view->setCurrentIndex(view->model()->index(1, 0));
            return 1;
        });
        EXPECT_FALSE(w().hot_blocks_dlg({ &regs().at(2), &regs().at(0) }, true, true));
        EXPECT_TRUE(w().idle());
    }
};

TEST_F(kept_window_hot, an_object_removed_meanwhile_is_not_gone_to)
{
    choose_after_removing(2);
    // The removal reset the tree, which left it without a current row; the chooser made none.
    EXPECT_EQ(current(), nullptr);
}

TEST_F(kept_window_hot, an_object_moved_meanwhile_is_gone_to_at_its_new_place)
{
    choose_after_removing(0);
    EXPECT_EQ(current(), &regs().at(1));
    EXPECT_EQ(regs().at(1).caption, watched_caption);
}

} // namespace
