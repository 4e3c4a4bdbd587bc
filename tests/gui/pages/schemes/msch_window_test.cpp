// The scheme page in the main window: the window's Copy and Paste work on the canvas's
// selection while the project tree has no focus, and an auto-save waits while one of the
// property sheet's editors is open and binds the sheet again afterwards.
#include "scheme_page_support.h"

#include "gui/framework/object_props.h"
#include "gui/framework/tree_box.h"
#include "gui/models/proxy_model.h"
#include "gui/pages/schemes/msch_props_editor.h"
#include "gui/shell/editor_registry.h"
#include "gui/shell/main_window.h"
#include "platform/private_temp.h"

#include <QTreeView>

#include <boost/filesystem/operations.hpp>

#include <typeindex>

namespace {

using namespace scheme_test;
namespace fs = boost::filesystem;

std::size_t backups_in(const fs::path& folder)
{
    std::size_t n = 0;
    boost::system::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        n += it->path().extension() == ".zlt7" ? 1 : 0;
    return n;
}

class scheme_window : public test::project_file_test {
protected:
    void SetUp() override
    {
        test::project_file_test::SetUp();
        QSettings(QStringLiteral("zcfg7"), QString()).clear();
        rows_before_ = editor_registry().size();
        editor_registry().push_back({ [](QWidget* parent) -> view_editor* { return new msch_screen_editor(parent); },
            { std::type_index(typeid(msch_screen)), std::type_index(typeid(msch_face)) } });
        clear_backups();
        window_ = std::make_unique<main_window>(QStringList { QStringLiteral("zcfg7") });
        window_->resize(1200, 900);
        window_->show();
        panel& p = set_panel(*window_->root(), 0, device_code::panel_1553, 75);
        p.screens.mschs().resize(1);
        add(p.screens.mschs().at(0), 4, 100, 100, 40, 80);
        add(p.screens.mschs().at(0), 5, 300, 100, 60, 60);
        window_->rebuild_models();
    }
    void TearDown() override
    {
        window_.reset();
        editor_registry().resize(rows_before_);
        clear_backups();
        test::project_file_test::TearDown();
    }
    void clear_backups()
    {
        boost::system::error_code ec;
        const fs::path folder = platform::private_temp_dir();
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".zlt7")
                fs::remove_all(it->path(), ec);
    }

    msch_screen& scheme() { return window_->root()->panels[0].screens.mschs().at(0); }
    msch_screen_editor* show_scheme()
    {
        const QModelIndex row = window_->project_proxy()->index_of(&scheme());
        if (!row.isValid())
            return nullptr;
        window_->project_tree()->setCurrentIndex(row);
        return dynamic_cast<msch_screen_editor*>(window_->current_page());
    }

    std::size_t rows_before_ = 0;
    std::unique_ptr<main_window> window_;
};

TEST_F(scheme_window, the_windows_copy_and_paste_take_the_canvas_selection)
{
    msch_screen_editor* page = show_scheme();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->bound(), &scheme());
    click(page->canvas(), QPoint(320, 130));
    page->canvas()->setFocus();
    window_->copy();
    ASSERT_EQ(page->canvas()->clipboard().size(), 1u);
    EXPECT_EQ(page->canvas()->clipboard()[0].type.value(), 5u);
    // The window enables Paste by its clipboard file of schemes, which a copy made with the
    // tree's focus writes; the page then pastes its own elements.
    QApplication::setActiveWindow(window_.get());
    window_->project_tree()->setFocus();
    if (!window_->project_tree()->hasFocus())
        GTEST_SKIP() << "no keyboard focus on this platform";
    window_->copy();
    EXPECT_EQ(page->canvas()->clipboard().size(), 1u);
    page->canvas()->setFocus();
    window_->paste();
    ASSERT_EQ(scheme().size(), 3u);
    EXPECT_EQ(scheme().at(2).left, 300);
}

TEST_F(scheme_window, an_auto_save_waits_for_an_open_property_editor_and_binds_the_sheet_again)
{
    msch_screen_editor* page = show_scheme();
    ASSERT_NE(page, nullptr);
    window_->root()->cpu.zone += 1;
    auto* tree = page->findChild<object_props*>(QStringLiteral("props_tree"));
    ASSERT_NE(tree, nullptr);
    property_manager manager;
    QtVariantProperty* reference = manager.addProperty(property_manager::cnumber_type_id(), QStringLiteral("Channel"));
    QWidget host;
    delete tree->factory()->createEditor(&manager, reference, &host);
    TreeBox::idle = false;
    window_->on_autosave_timer();
    TreeBox::idle = true;
    EXPECT_EQ(backups_in(platform::private_temp_dir()), 0u);

    // An element current while the sheet shows the scheme: the auto-save binds it to the
    // element again.
    page->canvas()->set_current(&scheme().at(1));
    page->props()->bind(&scheme());
    window_->on_autosave_timer();
    EXPECT_EQ(backups_in(platform::private_temp_dir()), 1u);
    EXPECT_EQ(page->props()->bound(), &scheme().at(1));
}

} // namespace
