// Hand values written from a schema into the simulator over TCP and over a serial line: the
// value read and shown, limited to an analog output's scale, the bytes the simulator receives,
// one link at a time borrowed from the debug session for each command, nothing for inputs or
// channels that take no hand value; and the tool tip of the hovered block renewed by the
// scene's refresh, the hover itself reading nothing.
#include "gesture_fixture.h"

#include "comm/zelbus.h"
#include "gui/framework/debug_link_source.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/program/block.h"

#include "support/zsim_support.h"

#include <QLineEdit>
#include <QComboBox>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace scene_test;

namespace {

std::string float_hex(float v)
{
    std::uint8_t b[4];
    std::memcpy(b, &v, sizeof b);
    char text[9];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", b[0], b[1], b[2], b[3]);
    return text;
}

// Opens a link for each pass, as the window does for a serial line, and lets it go after:
// counts the passes and how many links were ever open at once.
class opening_source : public debug_link_source {
public:
    opening_source(zelta7& root, test::wire w, test::zsim_process& sim, const test::pty_pair* pty)
        : root_(root), wire_(w), sim_(sim), pty_(pty)
    {
    }

    bool lend(const pass& reads) override
    {
        if (root_.debug.run_state == debug_data::not_running)
            return false;
        ++lends;
        ++open_;
        most_open = std::max(most_open, open_);
        struct closing {
            int& open;
            ~closing() { --open; }
        } close_after {open_};
        const std::unique_ptr<comm::zelbus> link = test::connect_zelbus(wire_, sim_, pty_);
        link->root = &root_;
        reads(*link);
        return true;
    }

    int lends = 0;
    int most_open = 0;

private:
    zelta7& root_;
    test::wire wire_;
    test::zsim_process& sim_;
    const test::pty_pair* pty_;
    int open_ = 0;
};

class scene_hand_value_test : public gesture_fixture, public ::testing::WithParamInterface<test::wire> {
protected:
    scene_hand_value_test()
    {
        if (GetParam() == test::wire::serial) {
            pty_ = std::make_unique<test::pty_pair>();
            sim_ = std::make_unique<test::zsim_process>(std::vector<std::string> {}, pty_->device_end());
        } else {
            sim_ = std::make_unique<test::zsim_process>();
        }
        source_ = std::make_unique<opening_source>(*root, GetParam(), *sim_, pty_.get());
        scene->set_link_source(source_.get());

        auto* ao = dynamic_cast<analog_output*>(root->chans.find_channel(cnumber(120, 0)));
        ao->enabled = true;
        ao->is_hand = true;
        ao->scale = {0.0f, 100.0f};
        auto* dout = dynamic_cast<discrete_output*>(root->chans.find_channel(cnumber(81, 2)));
        dout->enabled = true;
        dout->is_hand = true;
        dout->type = tagged_enum<out_type_definition>(out_type_definition::control);
        // An analog output without its hand flag.
        dynamic_cast<analog_output*>(root->chans.find_channel(cnumber(120, 1)))->enabled = true;
        add(OP_NONE, "AO1.1", QPointF(200, 200));
        add(OP_NONE, "DO2.3", QPointF(600, 200));
        add(OP_NONE, "AO1.2", QPointF(1000, 200));
        add(OP_NONE, "DI1.1", QPointF(1400, 200));
        root->debug.target = debug_data::target_device;
        root->debug.run_state = debug_data::running;
        sim_->control("channel 120 0 42.5 0");
    }

    // The hand value dialog's answer: what it showed, then the text typed (analog) or the
    // choice (discrete: 0 on, 1 off).
    void answer_value(const QString& typed, int choice, QString* shown)
    {
        answer_dialog([=](QDialog& d) {
            EXPECT_STREQ(d.metaObject()->className(), "write_hand_value_dlg");
            auto* value = d.findChild<QLineEdit*>(QStringLiteral("value"));
            if (shown && value)
                *shown = value->text();
            if (value && !value->isHidden())
                value->setText(typed);
            if (auto* on_off = d.findChild<QComboBox*>(QStringLiteral("do_value")))
                on_off->setCurrentIndex(choice);
            return int(QDialog::Accepted);
        });
    }
    std::string last_request() { return sim_->control("last"); }
    unsigned long requests() { return sim_->count(); }

    std::unique_ptr<test::pty_pair> pty_;
    std::unique_ptr<test::zsim_process> sim_;
    std::unique_ptr<opening_source> source_;
};

} // namespace

TEST_P(scene_hand_value_test, an_analog_output_gets_its_value_limited_to_its_scale)
{
    // The command: the value read and shown, the typed one written, each through a link of
    // its own, never two at once.
    QString shown;
    answer_value(QStringLiteral("55.5"), 0, &shown);
    scene->select_item(scene->find_block("AO1.1"));
    scene->on_menu_set_hand_value();
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(shown, QStringLiteral("42.5"));
    EXPECT_EQ(last_request(), "1400780000" + float_hex(55.5f));
    EXPECT_EQ(source_->lends, 2);
    EXPECT_EQ(source_->most_open, 1);

    // The value is limited to the scale on the five-decimal grid, then put on it.
    struct analog_case {
        float value;
        const char* sent;
    };
    for (const analog_case& c : {analog_case {123.456789f, "100.00000"}, analog_case {12.3456789f, "12.34568"},
                                 analog_case {-3.0f, "0.00000"}, analog_case {100.000004f, "100.00000"}}) {
        SCOPED_TRACE(c.value);
        source_->lend([&](comm::zelbus& link) { program_scene::send_hand_value(link, cnumber(120, 0), *root, c.value); });
        const std::string request = last_request();
        ASSERT_EQ(request.size(), 18u);
        EXPECT_EQ(request.substr(0, 10), "1400780000");
        std::uint8_t bytes[4];
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<std::uint8_t>(std::stoul(request.substr(10 + 2 * static_cast<std::size_t>(i), 2), nullptr, 16));
        float sent = 0;
        std::memcpy(&sent, bytes, sizeof sent);
        EXPECT_EQ(QString::number(static_cast<double>(sent), 'f', 5).toStdString(), c.sent);
    }
}

TEST_P(scene_hand_value_test, a_discrete_output_gets_on_or_off_and_inputs_get_nothing)
{
    for (int choice : {0, 1}) {
        answer_value(QString(), choice, nullptr);
        scene->select_item(scene->find_block("DO2.3"));
        scene->on_menu_set_hand_value();
        EXPECT_EQ(last_request(), std::string("1200510002") + (choice == 0 ? "01" : "00"));
    }
    // An input, or an output that takes no hand value: no dialog, nothing sent.
    const unsigned long before = requests();
    const int lends = source_->lends;
    for (const char* name : {"DI1.1", "AO1.2"}) {
        scene->select_item(scene->find_block(name));
        scene->on_menu_set_hand_value();
    }
    EXPECT_EQ(requests(), before);
    EXPECT_EQ(source_->lends, lends);
    // Cancelled: read, not written.
    answer_dialog([](QDialog&) { return int(QDialog::Rejected); });
    scene->select_item(scene->find_block("AO1.1"));
    scene->on_menu_set_hand_value();
    EXPECT_EQ(source_->lends, lends + 1);
    EXPECT_NE(last_request().substr(0, 2), "14");
}

TEST_P(scene_hand_value_test, a_double_click_on_an_outputs_block_while_debugging_writes_its_hand_value)
{
    QString shown;
    answer_value(QStringLiteral("7"), 0, &shown);
    double_click(body(scene->find_block("AO1.1")));
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(last_request(), "1400780000" + float_hex(7.0f));
    // Not on an input's block.
    const unsigned long before = requests();
    double_click(body(scene->find_block("DI1.1")));
    EXPECT_EQ(requests(), before);
}

INSTANTIATE_TEST_SUITE_P(wires, scene_hand_value_test, ::testing::Values(test::wire::tcp, test::wire::serial));

namespace {

block named_block(std::uint32_t code, const std::string& name)
{
    block b(code);
    b.name = name;
    return b;
}

class scene_hover_test : public gesture_fixture {};

} // namespace

TEST_F(scene_hover_test, the_hovered_blocks_tool_tip_is_renewed_by_the_refresh_not_by_the_hover)
{
    test::zsim_process sim;
    const std::unique_ptr<comm::zelbus> link = test::connect_zelbus(test::wire::tcp, sim, nullptr);
    link->root = root.get();
    auto& image = packed_blocks();
    image.clear();
    image.emplace_back(program_impl::start_block(), -1, 0xFFFFFFFF);
    image.emplace_back(named_block(OP_ADD, "pump"), 1, -1);
    image.emplace_back(program_impl::end_block(), -1, 0xFFFFFFFF);
    sim.control("block 1 7.5 0");
    struct kept_source : debug_link_source {
        zelta7* root = nullptr;
        comm::zelbus* link = nullptr;
        int lends = 0;
        bool lend(const pass& reads) override
        {
            if (root->debug.run_state == debug_data::not_running)
                return false;
            ++lends;
            reads(*link);
            return true;
        }
    } source;
    source.root = root.get();
    source.link = link.get();
    scene->set_link_source(&source);
    shown().view = subprogram_view(SUBPROGRAM_SCHEMA);
    shown().scheme_settings.show_dbg_values = false;
    program_block* pump = add(OP_ADD, "pump", QPointF(400, 400));
    root->debug.target = debug_data::target_emulator;
    root->debug.run_state = debug_data::running;

    move(body(pump));
    EXPECT_EQ(scene->hovered(), pump);
    EXPECT_EQ(source.lends, 0) << "a hover reads nothing";
    scene->on_update_timer();
    EXPECT_EQ(source.lends, 1);
    EXPECT_EQ(pump->debug_text, QStringLiteral("pump = 7.5"));
    EXPECT_TRUE(pump->toolTip().contains(QStringLiteral("7.5")));
    // Away from it the refresh reads nothing while the values are not shown.
    move(QPointF(1600, 1600));
    EXPECT_EQ(scene->hovered(), nullptr);
    scene->on_update_timer();
    EXPECT_EQ(source.lends, 1);
    root->debug.run_state = debug_data::not_running;
    image.clear();
}
