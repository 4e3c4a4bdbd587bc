// A main window with small recording pages for the classes that going to an object reaches,
// for the tests of validation and navigation.
#pragma once

#include "gui/shell/main_window.h"

#include "common/validator.h"
#include "gui/framework/editor.h"
#include "gui/models/proxy_model.h"
#include "gui/shell/editor_registry.h"
#include "support/gui_test_page.h"
#include "support/gui_scripted_prompt.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/process/regulator.h"
#include "zelta7/program/block.h"
#include "zelta7/zelta7.h"

#include <QSettings>
#include <QStackedWidget>
#include <QTreeView>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

// Reaches into main_window's page map and verification store directly, so tests can set state that
// no public call sets.
class navigation_test_access {
public:
    static void register_page(main_window& w, const std::type_info& type, view_editor* page)
    {
        // Replaces any page the window already holds for that type.
        w.editors_[std::type_index(type)] = page;
    }
    // The verification's store as a verification leaves it.
    static void put_verification(main_window& w, std::unique_ptr<validator> store)
    {
        w.verification_ = std::move(store);
        // keep runs after the move, so it takes the messages of the store just installed.
        w.verification_objects_.keep(w.verification_->messages);
    }
};

namespace test {

using navigation_page = test::focus_recording_page;

// Registers one recording page per class in page_classes(), then builds a window. The registry and
// the static filter flags are put back afterwards.
class navigation_window : public testing::Test {
protected:
    void SetUp() override
    {
        QSettings(QStringLiteral("zcfg7"), QString()).clear();
        // Both filter flags are static on proxy_model and would otherwise carry over from one test
        // to the next.
        proxy_model::active = false;
        proxy_model::assigned = false;
        // The registry size is recorded before adding rows, so TearDown cuts back to exactly this
        // size.
        rows_before_ = editor_registry().size();
        for (const std::type_info* type : page_classes())
            editor_registry().push_back(
                { [](QWidget* parent) { return new navigation_page(parent); }, { std::type_index(*type) } });
        new_window();
    }

    // A window of its own for each case, with a new configuration.
    void new_window()
    {
        // The old window is destroyed before the new one is built, so two windows never exist at
        // once.
        window_.reset();
        window_ = std::make_unique<main_window>();
        // Until the editor stack builds its pages from the registry, the pages are put in.
        for (const std::type_info* type : page_classes())
            if (!window_->page_for(*type))
                navigation_test_access::register_page(*window_, *type, new navigation_page(window_->editor_stack()));
    }

    void TearDown() override
    {
        window_.reset();
        editor_registry().resize(rows_before_);
        proxy_model::active = false;
        proxy_model::assigned = false;
    }

    static std::vector<const std::type_info*> page_classes();

    main_window& w() { return *window_; }
    zelta7& root() { return *window_->root(); }
    QTreeView& tree() { return *window_->project_tree(); }

    navigation_page& page(const std::type_info& type)
    {
        // A failed cast is reported with the type's name as a test failure.
        auto* p = dynamic_cast<navigation_page*>(window_->page_for(type));
        EXPECT_NE(p, nullptr) << type.name();
        return *p;
    }

    // Returns an invalid index when the unit has no row under the current filters.
    QModelIndex row(const unit& u) const { return window_->project_proxy()->index_of(&u); }

    void select(const unit& u)
    {
        const QModelIndex r = row(u);
        ASSERT_TRUE(r.isValid()) << u.display_name();
        tree().setCurrentIndex(r);
    }

    unit* current()
    {
        const QModelIndex c = tree().currentIndex();
        // The current index maps back to its unit. With no current index the result is nullptr.
        return c.isValid() ? window_->project_proxy()->unit_at(c) : nullptr;
    }

    std::vector<unit*> history_objects()
    {
        std::vector<unit*> out;
        // Each history entry pairs a unit with a text. Only the unit is kept here.
        for (const auto& entry : window_->navigation_history())
            out.push_back(entry.first);
        return out;
    }

    scripted_prompt script;

private:
    std::size_t rows_before_ = 0;
    std::unique_ptr<main_window> window_;
};

inline std::vector<const std::type_info*> navigation_window::page_classes()
{
    // The four classes that the navigation cases land on: channels, regulators, subprograms and
    // blocks.
    return { &typeid(discrete_input), &typeid(regulator), &typeid(subprogram), &typeid(block) };
}

} // namespace test
