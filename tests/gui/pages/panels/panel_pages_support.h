// Helpers of the panel page and dialog tests: panels of a type and version on the bus, whole
// objects compared through what they save, widgets found by object name, and the user of
// modal dialogs played in the test.
#pragma once

#include "common/s11n.h"
#include "gui/framework/user_input.h"
#include "zelta7/devices/modules.h"
#include "zelta7/panels/panel.h"
#include "zelta7/zelta7.h"

#include "support/gui_dialog_script.h"
#include "support/gui_host_window.h"
#include "support/gui_widgets.h"
#include "support/project_text.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QSettings>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace panel_test {

// Panel slot of root given a version record; with a module, the module list carries the
// panel's type code at its bus address.
inline panel& set_panel(zelta7& root, std::size_t slot, std::uint32_t code, std::uint8_t verpo, std::uint8_t modpo,
                        bool with_module = true)
{
    panel& p = root.panels[slot];
    version v {module_modif(code)};
    v.verpo = verpo;
    v.modpo = modpo;
    p.set_version(v);
    if (with_module)
        root.modules.make_module(code, false).address = static_cast<std::uint32_t>(41 + slot);
    return p;
}

// What the object saves: two objects that save alike are alike to the project file.
inline s11n::storage saved(const unit& u)
{
    s11n::storage tree;
    tree.name() = "saved";
    u.save(tree);
    return tree;
}

inline ::testing::AssertionResult same(const unit& a, const unit& b)
{
    if (saved(a).same_as(saved(b)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the objects save differently";
}

using test::child;
using test::dialog_script;

// Each test its own registry and its own per-user settings; the state a project load leaves
// behind is put back.
class fixture : public test::project_file_test {
protected:
    void SetUp() override
    {
        test::project_file_test::SetUp();
        QSettings(QStringLiteral("zcfg7"), QString()).clear();
    }
};

// A page of class Page in the host window, over a configuration of the test's own.
template <class Page>
class page_fixture : public fixture {
protected:
    void SetUp() override
    {
        fixture::SetUp();
        root_ = std::make_unique<zelta7>();
        host_ = std::make_unique<test::host_window>();
        page_ = new Page(host_.get());
        host_->resize(1000, 1000);
        host_->show();
        page_->make_emitter(page_);
    }
    void TearDown() override
    {
        host_.reset();
        root_.reset();
        fixture::TearDown();
    }

    // Shows u on the page as the main window does, and forgets the calls that made.
    void show(unit& u)
    {
        host_->show_page(*page_, u);
        host_->clear_calls();
    }
    template <class W>
    W* w(const char* name)
    {
        return child<W>(*page_, name);
    }

    std::unique_ptr<zelta7> root_;
    std::unique_ptr<test::host_window> host_;
    Page* page_ = nullptr;
};

} // namespace panel_test
