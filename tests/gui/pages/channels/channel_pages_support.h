// Configurations and a host window for the tests of the channel pages: the processor and its
// version letter, the modules that serve groups, and a page shown in the host window with its
// widgets found by object name.
#pragma once

#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "gui/framework/editor.h"
#include "gui/framework/user_input.h"
#include "support/gui_host_window.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/qxc_module.h"
#include "zelta7/devices/version.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLocale>
#include <QTest>
#include <QWidget>

#include <memory>
#include <sstream>
#include <string>

namespace test {

// A configuration of processor type cpu with the version letter.
inline std::unique_ptr<zelta7> page_config(std::uint32_t cpu = 801, char letter = 'S')
{
    auto root = std::make_unique<zelta7>();
    root->cpu.ver = version(module_modif(cpu));
    root->cpu.ver.modpo = static_cast<std::uint8_t>(letter);
    return root;
}

// A module of the type that serves the group (by its name, "AI3").
inline module& serve(zelta7& root, std::uint32_t type, const std::string& group)
{
    module& m = root.modules.make_module(type, false);
    m.set_group(module_type_group_slot(module_modif(type)), group);
    return m;
}

// A qx310 whose first port carries the group under the protocol (1 zelbus, 2 Modbus) with
// bus devices of the kind (0 converters, 1 controllers).
inline qxc_module& serve_qx310(zelta7& root, const std::string& group, std::uint32_t protocol, std::uint32_t kind)
{
    auto& qx = dynamic_cast<qxc_module&>(root.modules.make_module(1073, false));
    qx.qx310.names[0] = group;
    qx.qx310.protocol_types[0] = protocol_type(protocol);
    qx.qx310.bus_dev_types[0] = qx_bus_dev_type(kind);
    return qx;
}

inline analog_input& ai(zelta7& root, const char* ref)
{
    return dynamic_cast<analog_input&>(*root.chans.find_channel(cnumber::parse(ref)));
}

inline analog_output& ao(zelta7& root, const char* ref)
{
    return dynamic_cast<analog_output&>(*root.chans.find_channel(cnumber::parse(ref)));
}

inline discrete_input& di(zelta7& root, const char* ref)
{
    return dynamic_cast<discrete_input&>(*root.chans.find_channel(cnumber::parse(ref)));
}

inline discrete_output& dout(zelta7& root, const char* ref)
{
    return dynamic_cast<discrete_output&>(*root.chans.find_channel(cnumber::parse(ref)));
}

// What the project file keeps of an object, as text: two objects that the file cannot tell
// apart give the same text.
inline std::string file_text(const unit& u)
{
    s11n::storage tree;
    u.save(tree);
    tree.name() = "node";
    std::ostringstream out;
    s11n::xml::write(out, tree);
    return out.str();
}

// The texts of a combo's items in order.
inline QStringList combo_texts(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// A page in a host window, which owns it.
template <class Page>
class hosted {
public:
    hosted() : page_(new Page(&host_))
    {
        host_.resize(1300, 1000);
        host_.show();
    }

    Page& page() { return *page_; }
    host_window& host() { return host_; }
    void show(unit& u) { host_.show_page(*page_, u); }

    template <class W = QWidget>
    W* child(const char* name)
    {
        W* w = page_->template findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // As the user sees the widget: shown (its parents too) and usable.
    bool shown(const char* name) { return child(name)->isVisibleTo(page_); }
    bool enabled(const char* name) { return child(name)->isEnabled(); }

    // Picks the item of the value, as the user does.
    void choose(const char* combo, int value)
    {
        auto* c = child<QComboBox>(combo);
        const int i = c->findData(value);
        ASSERT_GE(i, 0) << combo << " " << value;
        c->setCurrentIndex(i);
        emit c->activated(i);
    }

    // Clicks the check box of a checkable group box.
    void click_group(const char* name)
    {
        auto* g = child<QGroupBox>(name);
        QTest::keyClick(g, Qt::Key_Space);
    }

private:
    host_window host_;
    Page* page_;
};

// The frame of a page's tests: the C locale (numbers with a point), a configuration of an
// 801 processor of the newest letter, the page in a host window, and no dialog player left
// behind.
template <class Page>
class page_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = QLocale();
        QLocale::setDefault(QLocale::c());
        root_ = page_config();
    }
    void TearDown() override
    {
        install_dialog_runner(nullptr);
        QLocale::setDefault(saved_);
    }

    template <class W = QWidget>
    W* w(const char* name)
    {
        return page_.template child<W>(name);
    }

    QLocale saved_;
    std::unique_ptr<zelta7> root_;
    hosted<Page> page_;
};

} // namespace test
