// A scheme and a faceplate edited only through the page's sheet, saved as a project file and
// opened again, hold what the edits should have made of them.
#include "msch_props_edit_support.h"

#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/schemes/msch_screen.h"

#include "support/gui_scripted_prompt.h"
#include "support/project_text.h"

#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace scheme_test;
using K = msch_element_definition;

std::string xml_of(const unit& u)
{
    // The node is named screen for every unit, so the faceplate is written under that name too.
    // Comparing this text as well as using operator== gives a failure message that shows the
    // differing fields.
    s11n::storage node;
    node.name() = "screen";
    u.save(node);
    std::ostringstream out;
    s11n::xml::write(out, node);
    return out.str();
}

// Adds nothing to sheet_fixture; the single test plays every edit through its helpers.
class sheet_round_trip : public sheet_fixture {};

TEST_F(sheet_round_trip, a_scheme_and_a_faceplate_edited_through_the_sheet_survive_a_project_file)
{
    panel& p = make_panel(device_code::panel_1601, 80);
    library_image lamp;
    lamp.name = "lamp.png";
    // The library picture is 30 by 20, and its x and y hold the same numbers. The banner's stored
    // image is expected to carry them, and the last check reads x back as 30.
    lamp.data = png_bytes(30, 20, Qt::yellow);
    lamp.x = 30;
    lamp.y = 20;
    p.screens.mschs().images.push_back(lamp);
    msch_screen& s = scheme();
    // A value on a hand-operated output with a list of names.
    auto* out = dynamic_cast<analog_output*>(root_->chans.find_channel(cnumber::parse("AO1.1")));
    ASSERT_NE(out, nullptr);
    out->enabled = true;
    out->psettings.items[0].enabled = true;
    out->is_hand = true;
    msch_element& v = add(s, K::value, 40, 60, 70, 17);
    v.channel = cnumber::parse("AO1.1");
    v.value_items.type = 2;
    add(s, K::banner, 40, 120, 200, 80).channel = cnumber::parse("AI1.2");
    add(s, K::button, 300, 60, 150, 60).channel = cnumber::parse("DO1.1");
    add(s, K::trend, 300, 200, 400, 200);
    p.screens.faces().resize(1);
    msch_face& f = p.screens.faces().at(0);
    f.face_size_x = 300;
    f.face_size_y = 200;
    add(f, K::value, 10, 50, 70, 17).channel = cnumber::parse("AI1.3");

    // What the edits below should make, before the page has touched anything.
    std::unique_ptr<msch_screen> want(static_cast<msch_screen*>(s.clone()));
    std::unique_ptr<msch_face> want_face(static_cast<msch_face*>(f.clone()));
    want->color = 0x001F;
    want->show_borders = true;
    want->off_x = 30;
    want->is_grid = true;
    msch_element& wv = want->at(0);
    // The precision entry index is stored as it is: choosing entry 2 gives value_prec 2.
    wv.value_prec = 2;
    wv.color = 0xF800;
    wv.value_items.items[0].name = to_panel_text("Насос 1");
    wv.channel = cnumber::parse("AI2.3");
    // No step below sets the icon directly; the test expects the sensor icon once the edits are
    // done.
    wv.icon = msch_icon_definition::sensor;
    msch_element& wb = want->at(1);
    wb.banner_items[0].text1 = to_panel_text("Авария");
    wb.banner_items[0].lims = 1;
    // Spinning the second priority's font size to 2 is expected to store 1, so that row shows the
    // stored size plus one.
    wb.banner_items[1].font_size = 1;
    wb.banner_items[0].ipath = "lamp.png";
    wb.banner_items[0].image = { lamp.data, 30, 20 };
    msch_element& wbt = want->at(2);
    wbt.move_button = true;
    // edit is never ticked below, yet it is expected to be set. The move number spun to 3 is
    // expected to be stored as 2, again one less than the row shows.
    wbt.edit = true;
    wbt.butt_move_num = 2;
    wbt.button_states.items[0].text = to_panel_text("Пуск");
    msch_element& wt = want->at(3);
    wt.trend.chans[1].chan = static_cast<std::uint32_t>(cnumber::parse("AO1.1").flat_index());
    wt.trend.chans[1].color = 0x07E0;
    want_face->face_size_x = 320;
    want_face->at(0).left = 20;

    // The scripted prompt answers the image dialog that the image row's button opens, so
    // answer_image must be queued before button_clicked.
    test::scripted_prompt prompt;
    show(s);
    bind_scheme(s, { sheet()->background_color_prop, sheet()->show_borders_prop, sheet()->offset_x_prop,
                       sheet()->grid_prop });
    // Colours are set straight through set_color_value on the sheet. Spins, checks, choices, texts
    // and pickers are played through their editors.
    sheet()->set_color_value(sheet()->background_color_prop, 0x001F);
    check(sheet()->show_borders_prop, true);
    spin(sheet()->offset_x_prop, 30);
    check(sheet()->grid_prop, true);

    // The name is typed before the channel moves to AI2.3. On an analog input the list rows are
    // closed, as the rows test shows, so the other order would open no editor for the name.
    bind(s.at(0), { sheet()->precision_prop, sheet()->color_prop, sheet()->names_prop, sheet()->channel_prop });
    choose(sheet()->precision_prop, 2);
    sheet()->set_color_value(sheet()->color_prop, 0xF800);
    show_rows({ sheet()->name_value_props[0].first });
    type(sheet()->name_value_props[0].first, QStringLiteral("Насос 1"));
    editor<TreeBox>(sheet()->channel_prop)->select(QStringLiteral("AI2.3"), Qt::UserRole);

    // Showing the two priority groups brings their sub-rows into view, so the message, limit, font
    // size and image rows can be opened.
    bind(s.at(1), { sheet()->priorities[0].group, sheet()->priorities[1].group });
    type(sheet()->priorities[0].message[0], QStringLiteral("Авария"));
    check(sheet()->priority_limit_props[0][0], true);
    spin(sheet()->priorities[1].font_size, 2);
    prompt.answer_image(QStringLiteral("lamp.png"));
    editor<imagepath>(sheet()->priorities[0].image)->button_clicked();

    bind(s.at(2), { sheet()->move_button_prop, sheet()->button_move_num_prop, sheet()->states[0].group });
    check(sheet()->move_button_prop, true);
    spin(sheet()->button_move_num_prop, 3);
    type(sheet()->states[0].text, QStringLiteral("Пуск"));

    bind(s.at(3), { sheet()->trends_prop });
    // Pen 2 takes AO1.1; the expectation stores its flat index, the form the trend pens hold.
    editor<TreeBox>(sheet()->trend_channel_props[1])->select(QStringLiteral("AO1.1"), Qt::UserRole);
    sheet()->set_color_value(sheet()->trend_color_props[1], 0x07E0);

    show(f);
    // The faceplate goes through bind_scheme like a scheme. Its width row becomes 320, and its
    // value's x, under the geometry group, becomes 20.
    bind_scheme(f, { sheet()->size_x_prop });
    spin(sheet()->size_x_prop, 320);
    bind(f.at(0), { sheet()->geometry_prop });
    spin(sheet()->x_prop, 20);

    // The canvas fits each element to its kind and the drawn size after every edit: the sizes
    // are the page's, not the sheet's.
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Copying the sizes from the live elements takes them out of the comparison, which then
        // covers every other field.
        want->at(i).width = s.at(i).width;
        want->at(i).height = s.at(i).height;
    }
    want_face->at(0).width = f.at(0).width;
    want_face->at(0).height = f.at(0).height;

    zelta7 opened;
    // The configuration is written as project text and read into a fresh root, so the checks see
    // only what the file holds.
    test::load_project_text(opened, test::project_text(*root_));
    const msch_screen& got = opened.panels[0].screens.mschs().at(0);
    const msch_face& got_face = opened.panels[0].screens.faces().at(0);
    EXPECT_EQ(xml_of(got), xml_of(*want));
    EXPECT_EQ(xml_of(got_face), xml_of(*want_face));
    EXPECT_TRUE(got == *want);
    EXPECT_TRUE(got_face == *want_face);
    EXPECT_EQ(got_face.at(0).left, 20);
    // The banner image's x comes from the library picture's x of 30.
    EXPECT_EQ(got.at(1).banner_items[0].image.x, 30u);
}

} // namespace
