// A scheme of every kind its panel offers, put together on the page (each kind tool dropped, a
// channel dropped, every filled element of another scheme pasted, pictures included): the
// project file brings it back equal, and showing and painting it, in every state its elements
// have, leaves it as it was saved.
#include "scheme_page_support.h"

#include "common/validator.h"
#include "zelta7/process/regulator_list.h"

#include "support/full_config_schemes.h"
#include "support/validator_texts.h"

#include <QAction>
#include <QToolBar>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace scheme_test;

struct trip_case {
    std::uint32_t type;
    std::uint8_t version;
    std::size_t kinds; // the kind tools the panel offers
};

class scheme_round_trip : public page_fixture, public ::testing::WithParamInterface<trip_case> {
protected:
    // The enabled kind tools of the shown scheme, in the row's order.
    std::vector<std::uint32_t> offered_kinds() const
    {
        std::vector<std::uint32_t> kinds;
        for (const QAction* a : page_->toolbar()->actions())
            if (a->objectName().startsWith(QLatin1String("tool_")) && a->isEnabled())
                kinds.push_back(a->data().toUInt());
        return kinds;
    }
    // The canvas of the shown scheme s, every element painted in each of its eight states, each
    // state chosen as the state menu chooses it for the current element.
    std::vector<QImage> paint_every_state(msch_screen& s)
    {
        std::vector<QImage> pictures;
        void (msch_canvas::*const states[])() = { &msch_canvas::on_menu_state1, &msch_canvas::on_menu_state2,
            &msch_canvas::on_menu_state3, &msch_canvas::on_menu_state4, &msch_canvas::on_menu_state5,
            &msch_canvas::on_menu_state6, &msch_canvas::on_menu_state7, &msch_canvas::on_menu_state8 };
        for (auto state : states) {
            for (msch_element& e : s) {
                canvas()->set_current(&e);
                (canvas()->*state)();
            }
            canvas()->set_current(nullptr);
            pictures.push_back(canvas()->grab().toImage());
        }
        return pictures;
    }
};

// Every field of the element as one text, the sub-records included, whether the project file
// keeps it for the kind or not: what painting must leave as it found it.
std::string fields_of(const msch_element& e)
{
    std::ostringstream o;
    const auto picture = [&o](const image_data& d) { o << d.buf.size() << ':' << d.x << 'x' << d.y << ' '; };
    o << e.type.value() << ' ' << e.left << ' ' << e.top << ' ' << e.width << ' ' << e.height << ' '
      << e.channel.to_text() << ' ' << e.color << ' ' << e.bgcolor << ' ' << e.transparent << ' ' << e.digits << ' '
      << e.value_prec.value() << ' ' << e.icon.value() << ' ' << e.banner_text << ' ' << int(e.font_size) << ' '
      << int(e.limits) << ' ' << e.color_limits << ' ' << e.dir.value() << ' ' << e.status.value() << ' '
      << e.invers.value() << ' ' << e.edit << ' ' << e.dont_show_static << ' ' << e.rotate_dir.value() << ' '
      << e.trend.period.value() << e.trend.is_show_legend << e.trend.is_thick_trend << ' ';
    for (const msch_trend_chan& t : e.trend.chans)
        o << t.chan << '/' << t.color << ' ';
    const msch_element_value_items& v = e.value_items;
    o << v.ban_hand_inp << v.ban_arrow_inp << v.type.value() << v.prec.value() << ' ' << v.count << ' ';
    for (std::size_t i = 0; i < v.capacity; ++i)
        o << v.items[i].name << '=' << v.items[i].value << ';' << v.numbers[i] << ' ';
    for (const msch_banner_item& b : e.banner_items) {
        o << b.text1 << '|' << b.text2 << '|' << b.ipath << ' ' << int(b.lims) << b.status_type.value() << ' '
          << b.color << ' ' << b.back_color << b.is_transparent << int(b.font_size) << ' ';
        picture(b.image);
    }
    for (const msch_button_states* states : { &e.button_states, &e.fan_states }) {
        o << states->blocked_type.value() << ' ';
        for (const msch_button_state& b : states->items) {
            o << b.text << '|' << b.ipath << ' ' << b.color << ' ' << b.back_color << ' ';
            picture(b.image);
        }
    }
    o << e.confirm_button << e.move_button << e.butt_mode.value() << e.butt_move_mode.value() << ' '
      << e.butt_move_num << ' ' << e.edit_chan.to_text() << ' ' << e.mnemo_button << e.butt_mnemo_num << ' '
      << e.mnemo_x << ' ' << e.mnemo_y << ' ' << e.legend_color << ' ' << e.vert_size.value()
      << e.legend_pos.value() << e.ban_slider << ' ' << e.grad_color << ' ' << e.param_type.value()
      << e.iterf_type.value() << e.time_type.value() << e.time_format.value() << ' ';
    for (const msch_image_state& st : e.image_states) {
        o << st.ipath << '|' << st.ipath2 << '|' << st.value << st.speed.value() << st.use_one << ' ';
        picture(st.image);
        picture(st.image2);
    }
    o << e.hide_elems.to_text() << ' ' << e.gauge_disc_color << e.gauge_show_value << e.gauge_show_legend
      << e.is_ref_num << ' ' << e.ref_chan.to_text();
    return o.str();
}

std::vector<std::string> fields_of(const msch_screen& s)
{
    std::vector<std::string> out;
    for (const msch_element& e : s)
        out.push_back(fields_of(e));
    return out;
}

// The first element whose fields differ, before and after; empty when all are alike.
std::string first_change(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    if (before.size() != after.size())
        return "the element count changed";
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i])
            return "element " + std::to_string(i + 1) + ":\n" + before[i] + "\n" + after[i];
    return std::string();
}

std::size_t pictures_of(const msch_screen& s)
{
    std::size_t n = 0;
    for (const msch_element& e : s) {
        for (const msch_banner_item& b : e.banner_items)
            n += b.image.buf.empty() ? 0 : 1;
        for (const msch_button_state& b : e.button_states.items)
            n += b.image.buf.empty() ? 0 : 1;
        for (const msch_image_state& st : e.image_states)
            n += (st.image.buf.empty() ? 0 : 1) + (st.image2.buf.empty() ? 0 : 1);
    }
    return n;
}

TEST_P(scheme_round_trip, a_scheme_of_every_kind_filled_on_the_page_survives_the_file_and_painting)
{
    const trip_case c = GetParam();
    panel& p = set_panel(*root_, 0, c.type, c.version);
    root_->regs.resize(2);
    root_->stages.resize(1);
    test::fill_schemes(p);
    msch_screens& schemes = p.screens.mschs();
    msch_screen* source = nullptr;
    for (msch_screen& s : schemes)
        if (s.caption == test::every_kind_caption)
            source = &s;
    ASSERT_NE(source, nullptr);
    schemes.push_back(msch_screen());
    msch_screen& target = schemes.at(schemes.size() - 1);

    // The filled scheme as the project holds it, shown and painted in every state: nothing of it
    // changes (its clocks hold another digit count than their formats give).
    const std::vector<std::string> filled_fields = fields_of(*source);
    const std::string filled_text = test::project_text(*root_);
    show(*source);
    paint_every_state(*source);
    host_->commit();
    EXPECT_EQ(first_change(filled_fields, fields_of(*source)), "");
    EXPECT_TRUE(test::same_project_text(test::project_text(*root_), filled_text));

    // Every filled element onto the clipboard.
    key(canvas(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(canvas()->selection().size(), source->size());
    ASSERT_TRUE(shortcut(canvas(), Qt::Key_C, Qt::ControlModifier));

    // Each kind tool and a channel dropped onto the new scheme, then the clipboard pasted.
    show(target);
    const std::vector<std::uint32_t> kinds = offered_kinds();
    ASSERT_EQ(kinds.size(), c.kinds);
    int at = 0;
    for (std::uint32_t kind : kinds) {
        EXPECT_TRUE(drop(canvas(), QString::number(kind), QPoint(30 + 60 * (at % 10), 420 + 50 * (at / 10))))
            << kind;
        ++at;
    }
    ASSERT_TRUE(drop(canvas(), QStringLiteral("AI1.2"), QPoint(700, 500)));
    ASSERT_TRUE(shortcut(canvas(), Qt::Key_V, Qt::ControlModifier));
    ASSERT_EQ(target.size(), kinds.size() + 1 + source->size());
    std::set<std::uint32_t> held;
    for (const msch_element& e : target)
        held.insert(e.type.value());
    EXPECT_EQ(held, std::set<std::uint32_t>(kinds.begin(), kinds.end()));
    const bool large = c.type == device_code::panel_1601;
    EXPECT_EQ(pictures_of(target) > 0, large);
    EXPECT_EQ(pictures_of(target), pictures_of(*source));
    host_->commit();
    const std::vector<std::string> stored_fields = fields_of(target);
    show(target);
    const std::vector<QImage> painted = paint_every_state(target);
    EXPECT_EQ(first_change(stored_fields, fields_of(target)), "");
    // The states are shown: the banners' second state is not their first.
    EXPECT_FALSE(painted[0] == painted[1]);

    const std::string text = test::project_text(*root_);
    zelta7 loaded;
    test::load_project_text(loaded, text);
    msch_screen& back = loaded.panels[0].screens.mschs().at(schemes.size() - 1);
    validator differences(&loaded);
    EXPECT_TRUE(target.compare(&differences, back)) << test::texts_of(differences).front();
    EXPECT_EQ(first_change(fields_of(target), fields_of(back)), "");
    ASSERT_EQ(back.size(), target.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        const msch_element& a = target.at(i);
        const msch_element& b = back.at(i);
        SCOPED_TRACE(a.display_name());
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_TRUE(b.banner_items[k].image == a.banner_items[k].image);
            EXPECT_TRUE(b.button_states.items[k].image == a.button_states.items[k].image);
        }
        for (std::size_t k = 0; k < 8; ++k) {
            EXPECT_TRUE(b.image_states[k].image == a.image_states[k].image);
            EXPECT_TRUE(b.image_states[k].image2 == a.image_states[k].image2);
        }
    }

    // The loaded scheme looks as the saved one did, and painting it changes nothing of it.
    const std::vector<std::string> saved_fields = fields_of(back);
    show(back);
    const std::vector<QImage> painted_back = paint_every_state(back);
    EXPECT_EQ(first_change(saved_fields, fields_of(back)), "");
    ASSERT_EQ(painted_back.size(), painted.size());
    for (std::size_t i = 0; i < painted.size(); ++i)
        EXPECT_TRUE(painted_back[i] == painted[i]) << "state " << i;
    host_->commit();
    EXPECT_TRUE(test::same_project_text(test::project_text(loaded), text));
    EXPECT_TRUE(test::same_project_text(test::project_text(*root_), text));
}

INSTANTIATE_TEST_SUITE_P(panels, scheme_round_trip,
    ::testing::Values(trip_case { device_code::panel_1601, 80, 16 }, trip_case { device_code::panel_1601, 76, 13 },
        trip_case { device_code::panel_1553, 75, 9 }),
    [](const auto& info) {
        return "type_" + std::to_string(info.param.type) + "_v" + std::to_string(info.param.version);
    });

} // namespace
