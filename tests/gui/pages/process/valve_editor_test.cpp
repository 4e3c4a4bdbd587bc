// The valve page in a host window: a picker per field offering its kind only, the references
// loaded and written back only where the user changed them, kinds not enforced at store, and
// the field numbers of validation messages.
#include "gui/pages/process/valve_editor.h"

#include "gui/framework/tree_box.h"
#include "gui/models/proxy_model.h"
#include "zelta7/process/valve.h"
#include "zelta7/zelta7.h"

#include "support/gui_host_window.h"
#include "support/gui_widgets.h"

#include <gtest/gtest.h>

#include <QTreeView>

namespace {

using test::child;

class valve_page : public ::testing::Test {
protected:
    void SetUp() override
    {
        valve v;
        std::uint32_t k = 0;
        for (const valve::field_row& f : valve::fields()) {
            switch (f.required) {
            case valve::kind::dinp: v.*f.member = cnumber(0, k); break;
            case valve::kind::dout: v.*f.member = cnumber(80 + k / 8, k % 8); break;
            case valve::kind::aout: v.*f.member = cnumber(120, k % 8); break;
            }
            ++k;
        }
        root.valves.push_back(v);
        page = new valve_editor(&host);
        page->make_emitter(page);
        host.show();
        host.show_page(*page, root.valves.at(0));
    }
    TreeBox* picker(int n) const { return static_cast<TreeBox*>(page->field_widget(n)); }

    // Outlives the window that shows it.
    zelta7 root;
    test::host_window host;
    valve_editor* page = nullptr;
};

TEST_F(valve_page, each_picker_offers_its_kind_and_shows_its_reference)
{
    const struct {
        const char* name;
        int field;
        const char* takes;
        const char* refuses;
    } cases[] = {
        { "prior_pos", 0, "DO2.3", "DI1.1" }, { "mode", 1, "do1.1", "AO1.1" }, { "avar", 4, "DI3.2", "DO1.1" },
        { "lim_open_timeout", 8, "AO1.2", "DO1.1" }, { "lamp_close", 14, "DO1.1", "DI1.1" },
    };
    for (const auto& c : cases) {
        TreeBox* box = child<TreeBox>(*page, c.name);
        EXPECT_EQ(picker(c.field), box) << c.name;
        EXPECT_TRUE(box->validate(QString::fromLatin1(c.takes))) << c.name;
        EXPECT_FALSE(box->validate(QString::fromLatin1(c.refuses))) << c.name;
        EXPECT_EQ(treebox_get_signal(*box), root.valves.at(0).*valve::fields()[static_cast<std::size_t>(c.field)].member)
            << c.name;
    }
    EXPECT_EQ(page->field_widget(15), nullptr);
    EXPECT_EQ(page->field_widget(-1), nullptr);
    // A PWM output is a discrete output like any other.
    auto* proxy = qobject_cast<proxy_model*>(picker(0)->tree()->model());
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->kind_mask() & (proxy_model::pwm_outputs | proxy_model::not_pwm_outputs),
              proxy_model::pwm_outputs | proxy_model::not_pwm_outputs);
}

TEST_F(valve_page, store_writes_the_edited_pickers_and_keeps_a_reference_of_another_kind)
{
    valve& v = root.valves.at(0);
    // A reference the pickers cannot show stays as the project holds it.
    v.lamp_open = cnumber(cnumber::regulator_code, 3);
    host.show_page(*page, v);
    const valve before = v;
    ASSERT_TRUE(host.commit());
    EXPECT_TRUE(v == before);

    // Typed by hand into an emptied picker: a reference of another kind.
    picker(1)->on_clear();
    picker(1)->line()->setText(QStringLiteral("DI2.1"));
    picker(4)->on_clear();
    ASSERT_TRUE(host.commit());
    valve expected = before;
    expected.mode = cnumber(1, 0);
    expected.avar = cnumber();
    EXPECT_TRUE(v == expected);
    EXPECT_EQ(v.mode, cnumber(1, 0));
    EXPECT_FALSE(v.avar.is_valid());
    EXPECT_EQ(v.lamp_open, cnumber(cnumber::regulator_code, 3));
}

} // namespace
