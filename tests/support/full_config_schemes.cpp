/*
 * For each panel this works out a layout from the device type and software version, and uses it to
 * fill the mnemonic-scheme screens. 1601 panels get a library of three pictures. Every panel gets
 * two or three ordinary schemes from fill_scheme, and a screen of every kind from fill_every_kind
 * where the layout keeps kind data. Generation A panels also get three faceplates. The root
 * overload first sets up the channels the elements show: DO3.1 as a hand control output, and units
 * on AI1.3 and AO1.1. Each panel pass also marks AO1.1 as hand-operated. Element settings are
 * gated on the layout flags and version thresholds.
 */
#include "support/full_config_schemes.h"

#include "support/full_config_pictures.h"

#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include <string>

namespace test {

namespace {

using K = msch_element_definition;

// These are flags worked out from a panel by layout_of. tail and library both equal is_1601, and
// generation_a implies kind_data.
struct layout {
    bool is_1601;
    // The panel's modpo software version.
    int version;
    bool generation_a;
    bool kind_data;   // generations A, B and D
    bool tail;        // A and B
    bool library;     // A and B
};

// For example, a 1553 at 67 gives all flags false. A 1553 at 71 sets only kind_data. A 1601 at 78
// sets everything but generation_a, and a 1601 at 80 sets every flag.
layout layout_of(const panel& p)
{
    layout l {};
    l.is_1601 = p.ver.modif.value() == device_code::panel_1601;
    l.version = p.ver.modpo;
    l.generation_a = l.is_1601 && l.version >= 80;
    l.kind_data = l.is_1601 || l.version >= 71;
    l.tail = l.is_1601;
    l.library = l.is_1601;
    return l;
}

// This copies library entry i's name, bytes and stored x/y size into the given path and image.
// Callers pass i from 0 to 2 only where the layout has a library, because operator[] does not
// check the index.
void use_picture(const std::vector<library_image>& library, std::size_t i, std::string& name, image_data& into)
{
    name = library[i].name;
    into.buf = library[i].data;
    into.x = library[i].x;
    into.y = library[i].y;
}

// This places a fixed set of elements at fixed positions; only the first value element moves with
// the seed. Each block of settings is gated on a layout flag or version. Kinds from cbar on are
// added only on 1601 panels.
void fill_scheme(msch_screen& s, const layout& l, const std::vector<library_image>& library, int seed)
{
    // This adds an element of the kind, sets its top-left corner and returns it so the caller can
    // fill in the rest.
    const auto place = [&s](std::uint32_t kind, int x, int y) -> msch_element& {
        msch_element& e = s.add_element(kind);
        e.left = x;
        e.top = y;
        return e;
    };

    // The seed moves only this element's x; for example, seed 7 on the faceplate gives left 17.
    msch_element& value = place(K::value, 10 + seed, 20);
    value.color = 0xF800;
    value.transparent = false;
    value.bgcolor = 0x07E0;
    value.digits = 6;
    value.font_size = 2;
    value.set_banner_text("Давление");
    value.value_items.type = msch_list_type_definition::number;
    value.value_items.count = 3;
    value.value_items.numbers[0] = "1,5";
    value.value_items.numbers[1] = "12";
    value.value_items.numbers[2] = "0,25";
    value.value_items.prec = 2;
    value.value_items.ban_arrow_inp = true;
    // value_prec is set only from version 78, edit_chan only with kind data, and hide_elems only
    // on 1601 panels.
    if (l.version >= 78)
        value.value_prec = 2;
    if (l.kind_data)
        value.edit_chan = cnumber::parse("DO1.2");
    if (l.tail)
        value.hide_elems = cnumber::parse("DO2.1");

    // A names list counts its widest name only bound to a hand-operated analog output.
    msch_element& names = place(K::value, 200, 20);
    names.channel = cnumber::parse("AO1.1");
    names.value_items.type = msch_list_type_definition::names;
    // Generation A gets 12 names and other panels 4. The names at i % 3 == 0 (0, 3, 6, 9) use the
    // first text, and each value is i·10.
    names.value_items.count = l.generation_a ? 12 : 4;
    for (std::uint32_t i = 0; i < names.value_items.count; ++i) {
        names.value_items.items[i].name = i % 3 == 0 ? "Стоп " + std::to_string(i) : "Run " + std::to_string(i);
        names.value_items.items[i].value = std::to_string(i * 10);
    }

    msch_element& icon = place(K::icon, 40, 60);
    icon.channel = cnumber::parse("DO1.3");
    icon.icon = msch_icon_definition::valve;
    icon.dir = 1;
    icon.invers = 1;
    icon.font_size = 1;
    icon.width = 30;
    icon.height = 20;
    icon.set_banner_text("V1");
    // From version 73, a sensor icon and a fan with two state colours are added. Before that, a
    // second icon sets only direction and status.
    if (l.version >= 73) {
        msch_element& sensor = place(K::icon, 80, 60);
        sensor.icon = msch_icon_definition::sensor;
        sensor.status = 1;
        msch_element& fan = place(K::icon, 120, 60);
        fan.channel = cnumber::parse("DO1.4");
        fan.icon = msch_icon_definition::fan;
        fan.rotate_dir = 1;
        fan.transparent = false;
        fan.fan_states.items[0].color = 0x001F;
        fan.fan_states.items[1].color = 0xF81F;
        fan.fan_states.items[0].back_color = 0x4208;
        fan.fan_states.items[1].back_color = 0x8410;
    } else {
        msch_element& pump = place(K::icon, 80, 60);
        pump.dir = 3;
        pump.status = 1;
    }

    msch_element& banner = place(K::banner, 60, 100);
    banner.width = 90;
    banner.height = 18;
    // From version 71 the banner uses four items, with lims bits 1, 2, 4 and 8 and item 1 leaving
    // its second line empty. Before that it has a single text with its own font, colour and
    // limits.
    if (l.version >= 71) {
        for (std::size_t k = 0; k < 4; ++k) {
            msch_banner_item& b = banner.banner_items[k];
            b.text1 = "Авария " + std::to_string(k);
            b.text2 = k == 1 ? "" : "line two";
            b.lims = static_cast<std::uint8_t>(1u << k);
            b.status_type = k % 2;
            b.color = static_cast<std::uint16_t>(0x1111 * (k + 1));
            b.back_color = static_cast<std::uint16_t>(0x0F0F + k);
            b.is_transparent = k != 2;
            b.font_size = static_cast<std::uint8_t>(k);
            // Only the first two items take pictures, 0 and 1, and only on panels with a library.
            if (l.library && k < 2)
                use_picture(library, k, b.ipath, b.image);
        }
    } else {
        banner.set_banner_text("Alarm");
        banner.font_size = 1;
        banner.color = 0x00FF;
        banner.limits = 0x33;
    }

    msch_element& bar = place(K::bar, 300, 40);
    bar.width = 20;
    bar.height = 100;
    bar.dir = 2;
    bar.color_limits = true;

    msch_element& gauge = place(K::gauge, 340, 40);
    gauge.width = 90;
    gauge.height = 90;
    if (l.tail) {
        gauge.gauge_show_legend = true;
        gauge.gauge_show_value = true;
        gauge.legend_color = 0x7BEF;
        gauge.gauge_disc_color = 0x001F;
    }

    msch_element& stream = place(K::stream, 10, 200);
    stream.width = 200;
    stream.height = 6;
    stream.dir = 1;
    stream.status = 1;
    stream.dont_show_static = true;

    msch_element& trend = place(K::trend, 10, 220);
    trend.width = 300;
    trend.height = 150;
    trend.trend.period = 3;
    trend.trend.is_thick_trend = true;
    trend.trend.chans[0].chan = 641;
    trend.trend.chans[2].chan = 5;
    // Only channel 1's colour is gated; the raw channel numbers for channels 0 and 2 are set on
    // every layout.
    if (l.version >= 71)
        trend.trend.chans[1].color = 0x1234;

    msch_element& control = place(K::control, 400, 200);
    control.channel = cnumber::parse("REG3");
    control.font_size = 3;

    msch_element& button = place(K::button, 400, 250);
    // The button settings apply only where the layout keeps kind data.
    if (l.kind_data) {
        button.font_size = 2;
        button.confirm_button = true;
        button.move_button = true;
        button.butt_move_mode = 3;
        button.butt_move_num = 2;
        button.button_states.blocked_type = 1;
        button.button_states.items[0].set_text("Пуск");
        button.button_states.items[1].set_text("Stop");
        for (std::size_t k = 0; k < 4; ++k) {
            button.button_states.items[k].color = static_cast<std::uint16_t>(0x2100 + k);
            button.button_states.items[k].back_color = static_cast<std::uint16_t>(0xC618 - k);
        }
        button.edit_chan = cnumber::parse("DO1.1");
        // From version 76, library panels put picture 2 on the fourth button state.
        if (l.library && l.version >= 76)
            use_picture(library, 2, button.button_states.items[3].ipath, button.button_states.items[3].image);
        // Only generation A gets a second button that jumps to scheme 1 at 300,260.
        if (l.generation_a) {
            msch_element& jump = place(K::button, 500, 250);
            jump.mnemo_button = true;
            jump.butt_mnemo_num = 1;
            jump.mnemo_x = 300;
            jump.mnemo_y = 260;
        }
    }

    // Everything below is added only on 1601 panels.
    if (!l.is_1601)
        return;

    msch_element& cbar = place(K::cbar, 500, 40);
    cbar.width = 40;
    cbar.height = 120;
    cbar.dir = 3;
    cbar.legend_color = 0x18E3;
    cbar.grad_color = 0xFFE0;
    cbar.vert_size = 1;
    cbar.legend_pos = 1;
    cbar.ban_slider = true;
    cbar.trend.is_show_legend = false;
    cbar.value_items.type = msch_list_type_definition::number;
    cbar.value_items.count = 2;
    cbar.value_items.numbers[0] = "-10";
    cbar.value_items.numbers[1] = "99,5";
    cbar.value_items.prec = 4;

    msch_element& param = place(K::param, 560, 40);
    param.width = 60;
    param.height = 16;
    param.font_size = 3;
    param.param_type = 2;

    msch_element& cvalue = place(K::cvalue, 560, 80);
    cvalue.legend_color = 0x03E0;
    cvalue.iterf_type = 1;
    cvalue.value_items.type = msch_list_type_definition::number;
    cvalue.value_items.count = 1;
    cvalue.value_items.numbers[0] = "7";
    cvalue.value_items.ban_hand_inp = true;

    msch_element& radio = place(K::radio, 560, 120);
    radio.font_size = 1;
    radio.value_items.count = 3;
    for (std::size_t i = 0; i < 3; ++i) {
        radio.value_items.items[i].name = "Mode " + std::to_string(i);
        radio.value_items.items[i].value = std::to_string(i + 1);
    }
    radio.button_states.blocked_type = 2;
    radio.button_states.items[2].color = 0x8000;
    radio.button_states.items[2].back_color = 0x0010;

    msch_element& clock = place(K::time, 600, 10);
    clock.time_type = 1;
    clock.time_format = 0;
    clock.font_size = 2;
    if (l.version >= 79)
        clock.hide_elems = cnumber::parse("DO1.5");

    msch_element& image = place(K::image, 620, 300);
    image.width = 48;
    image.height = 48;
    // All eight image states get a value of k·5. The first three show library picture k together
    // with picture (k+1) % 3, so state 2 pairs pictures 2 and 0.
    for (std::size_t k = 0; k < 8; ++k) {
        msch_image_state& st = image.image_states[k];
        st.value = std::to_string(k * 5);
        st.speed = k % 2;
        st.use_one = k == 3;
        if (k < 3) {
            use_picture(library, k, st.ipath, st.image);
            use_picture(library, (k + 1) % 3, st.ipath2, st.image2);
        }
    }

    msch_element& cyclo = place(K::cyclo, 700, 400);
    cyclo.channel = cnumber::parse("STG2");
    cyclo.edit = true;
    cyclo.confirm_button = true;
}

// Whether the panel's layout offers the kind (the kinds its validation accepts there).
bool offers(const layout& l, std::uint32_t kind)
{
    // 1553 panels get none of the listed kinds. The 1601 kinds have thresholds at 74 and 78, and
    // param has none.
    switch (kind) {
    case K::cbar:
    case K::cvalue:
    case K::radio: return l.is_1601 && l.version >= 74;
    case K::param: return l.is_1601;
    case K::time:
    case K::image:
    case K::cyclo: return l.is_1601 && l.version >= 78;
    // Kinds not listed here are offered on every layout.
    default: return true;
    }
}

// The scheme that holds every kind the panel offers, each painted along its main paths: values
// by channel class (numbers, names, a regulator, both contacts and every output symbol), icons
// by channel group, bars and streams in their directions, buttons in their three modes, both
// clock formats, the three parameter texts, tiles of numbers, contacts and outputs, and pictures
// in banner, button and image states. Stored sizes are about those the painters draw, inside
// the smaller canvas, and no two elements overlap.
void fill_every_kind(msch_screen& s, const layout& l, const std::vector<library_image>& library)
{
    // Unlike the lambda in fill_scheme, this one also sets the stored width and height.
    const auto place = [&s](std::uint32_t kind, int x, int y, std::uint32_t w, std::uint32_t h) -> msch_element& {
        msch_element& e = s.add_element(kind);
        e.left = x;
        e.top = y;
        e.width = w;
        e.height = h;
        return e;
    };
    // This places an element, binds it to the parsed channel and gives it fixed colours on an
    // opaque background.
    const auto bound = [&](std::uint32_t kind, const char* chan, int x, int y, std::uint32_t w,
                           std::uint32_t h) -> msch_element& {
        msch_element& e = place(kind, x, y, w, h);
        e.channel = cnumber::parse(chan);
        e.color = 0x0010;
        e.bgcolor = 0xFFDF;
        e.transparent = false;
        return e;
    };
    // A panel without its library shows no pictures.
    const bool pictures = l.is_1601 && library.size() >= 3;
    // Below version 73, the sensor positions take pump icons and no fan is added.
    const bool sensors = l.version >= 73;

    // Values: an analog input, a names list of a hand-operated output, a regulator, both contacts.
    msch_element& number = bound(K::value, "AI1.3", 10, 10, 76, 22);
    // The elements along the top row run at y=10, each starting after the previous one's right
    // edge.
    number.digits = 6;
    number.font_size = 1;
    if (l.version >= 78)
        number.value_prec = 3;
    msch_element& names = bound(K::value, "AO1.1", 95, 10, 92, 22);
    names.font_size = 1;
    names.value_items.type = msch_list_type_definition::names;
    names.value_items.count = 3;
    const char* const name_texts[] = {"Stop", "Low", "Full speed"};
    const char* const name_values[] = {"0", "1,5", "10"};
    for (std::size_t i = 0; i < 3; ++i) {
        names.value_items.items[i].name = name_texts[i];
        names.value_items.items[i].value = name_values[i];
    }
    bound(K::value, "REG1", 195, 10, 92, 22).font_size = 1;
    bound(K::value, "DI1.1", 295, 10, 102, 31);
    bound(K::value, "DI1.2", 405, 10, 102, 31);
    bound(K::control, "REG1", 515, 10, 76, 22).font_size = 1;
    // Two clocks are added only where time is offered, that is, 1601 panels from version 78.
    if (offers(l, K::time)) {
        msch_element& long_clock = bound(K::time, "AI1.4", 600, 10, 76, 22);
        long_clock.font_size = 1;
        long_clock.time_format = 0;
        msch_element& short_clock = bound(K::time, "AI1.5", 685, 10, 40, 18);
        short_clock.time_format = 1;
        short_clock.time_type = 1;
    }

    // Output symbols: horn, lamp, valve, hand control, block and start.
    const char* const outputs[] = {"DO1.1", "DO2.1", "DO1.3", "DO3.1", "DO1.2", "DO1.4"};
    // The six outputs sit 80 apart at y=50 and are 75 wide; the last starts at x=410 and ends at
    // 485, before the buttons at 490.
    for (int i = 0; i < 6; ++i)
        bound(K::value, outputs[i], 10 + 80 * i, 50, 75, 33);

    // Buttons: a push button with a picture, a checkbox and a tumbler.
    const char* const button_texts[] = {"Пуск", "Auto", "Pump"};
    // butt_mode 0, 1 and 2 are placed at x 490, 585 and 680.
    for (std::uint32_t mode = 0; mode < 3; ++mode) {
        msch_element& b = place(K::button, 490 + 95 * static_cast<int>(mode), 45, 90, 44);
        b.butt_mode = mode;
        b.font_size = 1;
        b.button_states.items[0].set_text(button_texts[mode]);
        b.button_states.items[1].set_text("Off");
        for (std::size_t k = 0; k < 4; ++k) {
            // Only state 1 uses its own text and back colour; the other three share theirs.
            b.button_states.items[k].color = k == 1 ? 0xF800 : 0x0000;
            b.button_states.items[k].back_color = static_cast<std::uint16_t>(k == 1 ? 0x07E0 : 0xC618);
        }
        // Only the push button, mode 0, takes picture 2, and only from version 76 where pictures
        // are shown.
        if (mode == 0 && pictures && l.version >= 76)
            use_picture(library, 2, b.button_states.items[0].ipath, b.button_states.items[0].image);
    }

    // Icons by channel group: pump, valves of an output and of a regulator, fan, input symbols.
    const struct {
        const char* chan;
        int x;
        std::uint32_t w, h, icon, dir, invers;
        std::uint8_t font_size;
        const char* text;
    } icons[] = {
        {"DO1.6", 10, 50, 50, msch_icon_definition::pump, 1, 0, 1, "P"},
        {"DO1.7", 70, 28, 38, msch_icon_definition::valve, 0, 1, 1, "M"},
        {"DO1.8", 105, 30, 24, msch_icon_definition::valve, 3, 0, 0, "Z"},
        {"REG2", 145, 38, 27, msch_icon_definition::valve, 1, 0, 1, "R"},
        {"AI1.6", 245, 26, 26, sensors ? msch_icon_definition::sensor : msch_icon_definition::pump, 0, 0, 1, "T"},
        {"DI1.3", 280, 26, 26, sensors ? msch_icon_definition::sensor : msch_icon_definition::pump, 0, 0, 1, "K"},
    };
    // Every icon sits at y=95 with its own channel, size, symbol and text from the table.
    for (const auto& i : icons) {
        msch_element& icon = bound(K::icon, i.chan, i.x, 95, i.w, i.h);
        icon.icon = i.icon;
        icon.dir = i.dir;
        icon.invers = i.invers;
        icon.font_size = i.font_size;
        icon.set_banner_text(i.text);
    }
    // The fan sits at x=190, between the REG2 icon ending at 183 and the AI1.6 icon at 245.
    if (sensors) {
        msch_element& fan = bound(K::icon, "DO1.9", 190, 95, 48, 48);
        fan.icon = msch_icon_definition::fan;
        fan.font_size = 1;
        fan.fan_states.items[0].color = 0x001F;
        fan.fan_states.items[0].back_color = 0xFFE0;
        fan.fan_states.items[1].color = 0x07E0;
        fan.fan_states.items[1].back_color = 0x0000;
    }

    // A banner of four states; on the large panels the first two show pictures.
    msch_element& banner = bound(K::banner, "AI1.7", 320, 95, 130, 50);
    // From version 71, four items alternate between two colour pairs and two font sizes, and item
    // 3 has no second line.
    if (l.version >= 71) {
        const char* const first[] = {"Pump fault", "Low level", "Dry run", "Ready"};
        for (std::size_t k = 0; k < 4; ++k) {
            msch_banner_item& b = banner.banner_items[k];
            b.text1 = first[k];
            b.text2 = k == 3 ? "" : "line " + std::to_string(k + 2);
            b.color = static_cast<std::uint16_t>(k % 2 ? 0xFFFF : 0x0000);
            b.back_color = static_cast<std::uint16_t>(k % 2 ? 0x001F : 0xFFE0);
            b.is_transparent = false;
            b.font_size = static_cast<std::uint8_t>(k % 2);
            if (pictures && k < 2)
                use_picture(library, k, b.ipath, b.image);
        }
    } else {
        banner.set_banner_text("Pump fault");
        banner.font_size = 1;
    }

    // Bars in the four directions, a gauge, streams across and down, a trend.
    const struct {
        int x, y;
        std::uint32_t w, h, dir;
    } bars[] = {{10, 155, 20, 80, 0}, {40, 155, 20, 80, 2}, {70, 155, 80, 20, 1}, {70, 185, 80, 20, 3}};
    // The first two bars stand upright at 20×80 with directions 0 and 2. The other two lie at
    // 80×20 with directions 1 and 3, stacked 30 apart. Only direction 0 colours by limits.
    for (const auto& b : bars) {
        msch_element& bar = bound(K::bar, "AI1.8", b.x, b.y, b.w, b.h);
        bar.dir = b.dir;
        bar.color = 0x07E0;
        bar.color_limits = b.dir == 0;
    }
    msch_element& gauge = bound(K::gauge, "AI2.1", 160, 155, 90, 90);
    gauge.color = 0x0000;
    // The legend is shown only on 1601 panels.
    if (l.tail) {
        gauge.gauge_show_legend = true;
        gauge.legend_color = 0x001F;
    }
    msch_element& across = bound(K::stream, "DI1.4", 260, 155, 180, 6);
    across.dir = 1;
    across.color = 0x001F;
    msch_element& down = bound(K::stream, "DI1.5", 450, 155, 6, 120);
    down.dir = 2;
    down.color = 0xF800;
    down.transparent = true;
    msch_element& trend = bound(K::trend, "AI1.1", 270, 170, 170, 95);
    // Trend channels are stored as the flat index of the parsed channel, not as its text.
    trend.trend.chans[0].chan = static_cast<std::uint32_t>(cnumber::parse("AI1.3").flat_index());
    trend.trend.chans[1].chan = static_cast<std::uint32_t>(cnumber::parse("AI1.4").flat_index());
    if (l.version >= 71)
        trend.trend.chans[1].color = 0x001F;

    // The param elements run left to right, each 8 after the last: 10, 108 and 176, ending at 266.
    if (offers(l, K::param)) {
        const std::uint32_t widths[] = {90, 60, 90};
        int x = 10;
        for (std::uint32_t type = 0; type < 3; ++type) {
            msch_element& param = bound(K::param, "AI1.3", x, 255, widths[type], 26);
            param.font_size = 1;
            param.param_type = type;
            x += static_cast<int>(widths[type]) + 8;
        }
    }

    if (offers(l, K::cvalue)) {
        // Tiles of a number, a contact, a lamp and a start output.
        const char* const tiles[] = {"AI1.3", "DI1.2", "DO2.1", "DO1.4"};
        for (int i = 0; i < 4; ++i) {
            // The tiles form a 2 by 2 grid at x 230 or 405 and y 290 or 385; for example, i=3 goes
            // at 405,385.
            msch_element& tile = bound(K::cvalue, tiles[i], 230 + 175 * (i % 2), 290 + 95 * (i / 2), 166, 86);
            tile.legend_color = 0xF800;
        }
    }
    if (offers(l, K::cbar)) {
        // Upright with its legend on top and the slider grips of a hand-set output; lying with
        // its legend on the left.
        msch_element& upright = bound(K::cbar, "AO1.1", 600, 95, 127, 380);
        // The upright bar is 127×380 at x 600, with edit on and a number scale from 0 to 10.
        upright.legend_color = 0x0000;
        upright.grad_color = 0xF800;
        upright.color = 0x07E0;
        upright.legend_pos = 1;
        upright.edit = true;
        upright.value_items.type = msch_list_type_definition::number;
        upright.value_items.count = 2;
        upright.value_items.numbers[0] = "0";
        upright.value_items.numbers[1] = "10";
        msch_element& lying = bound(K::cbar, "AI1.3", 230, 490, 512, 82);
        lying.dir = 1;
        lying.legend_color = 0x0000;
        lying.color = 0x001F;
        lying.legend_pos = 0;
    }
    if (offers(l, K::radio)) {
        msch_element& radio = bound(K::radio, "AO1.1", 470, 170, 88, 64);
        radio.font_size = 1;
        radio.value_items.count = 3;
        for (std::size_t i = 0; i < 3; ++i) {
            radio.value_items.items[i].name = name_texts[i];
            radio.value_items.items[i].value = name_values[i];
        }
    }
    // The image element is always given eight values, k·10. The first three states take pictures
    // only where pictures are shown.
    if (offers(l, K::image)) {
        msch_element& image = place(K::image, 470, 240, 48, 48);
        for (std::size_t k = 0; k < 8; ++k) {
            msch_image_state& st = image.image_states[k];
            st.value = std::to_string(k * 10);
            if (k < 3 && pictures) {
                use_picture(library, k, st.ipath, st.image);
                use_picture(library, (k + 1) % 3, st.ipath2, st.image2);
            }
        }
    }
    // The STG1 element fills the space left free at 10,290 below the param row.
    if (offers(l, K::cyclo)) {
        msch_element& cyclo = bound(K::cyclo, "STG1", 10, 290, 206, 92);
        cyclo.color = 0x0000;
    }
}

} // namespace

// This returns size bytes, each worked out as seed + 7i + i/256 cut to 8 bits. For example, seed
// 0, i=300 gives 2101 mod 256 = 53.
std::vector<std::uint8_t> picture_bytes(std::size_t size, std::uint8_t seed)
{
    std::vector<std::uint8_t> out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8));
    return out;
}

void fill_schemes(panel& p)
{
    const layout l = layout_of(p);
    // AO1.1 is marked hand-operated only when the panel has a root and that channel is an analog
    // output; otherwise nothing changes.
    if (zelta7* root = p.root()) {
        if (auto* ao = dynamic_cast<analog_output*>(root->chans.find_channel(cnumber::parse("AO1.1"))))
            ao->is_hand = true;
    }
    msch_screens& list = p.screens.mschs();
    // The three library pictures are 16×44, 17×45 and 18×46, with seeds 0, 1 and 2. x and y record
    // each picture's size.
    if (l.library) {
        for (std::uint8_t i = 0; i < 3; ++i) {
            library_image image;
            image.name = "picture " + std::to_string(i + 1) + ".png";
            image.data = png_picture(16u + i, 44u + i, i);
            image.x = 16u + i;
            image.y = 44u + i;
            list.images.push_back(image);
        }
    }
    // 1601 panels get three schemes and 1553 panels two. Each scheme is pushed first and then
    // filled in place through list.at(i), with its index as the seed.
    const std::size_t schemes = l.is_1601 ? 3 : 2;
    for (std::size_t i = 0; i < schemes; ++i) {
        msch_screen s;
        s.set_caption("Схема насосной " + std::to_string(i + 1));
        s.color = static_cast<std::uint16_t>(0xFFDF - i);
        // Only the first scheme gets a background picture, sized 1024×718 on 1601 panels and
        // 773×591 otherwise; every scheme still gets the name back.png.
        if (i == 0)
            s.bg_image = l.is_1601 ? png_picture(1024, 718, 9) : png_picture(773, 591, 9);
        s.bg_image_name = "back.png";
        s.is_grid = true;
        s.step_x = 10;
        s.grid_color = 7;
        s.grid_style = 1;
        list.push_back(s);
        // The library pushed above is passed in, and fill_scheme reads it only when the layout has
        // one.
        fill_scheme(list.at(i), l, list.images, static_cast<int>(i));
    }
    // The old compact layout carries too little of the kinds' own settings to hold them.
    if (l.kind_data) {
        msch_screen s;
        s.set_caption(every_kind_caption);
        s.color = 0xE73C;
        list.push_back(s);
        // The every-kind screen is filled through the list's last element, the one just pushed.
        fill_every_kind(list.at(list.size() - 1), l, list.images);
    }
    // Generation A panels get three faceplates, 300 to 302 wide, each with a value element at
    // 10,50. Only the second is also filled by fill_scheme with seed 7.
    if (l.generation_a) {
        for (std::size_t i = 0; i < 3; ++i) {
            msch_face f;
            f.set_caption("Faceplate of pump " + std::to_string(i + 1));
            f.color = 0xEF7D;
            f.face_size_x = 300 + static_cast<std::uint32_t>(i);
            f.face_size_y = 200;
            p.screens.faces().push_back(f);
            msch_face& face = p.screens.faces().at(i);
            msch_element& v = face.add_element(K::value);
            v.left = 10;
            v.top = 50;
            if (i == 1)
                fill_scheme(face, l, list.images, 7);
        }
    }
}

// This works out the layout from the panel and uses the panel's own picture library.
void fill_every_kind(msch_screen& s, const panel& p)
{
    fill_every_kind(s, layout_of(p), p.screens.mschs().images);
}

// This sets up the channels the schemes show and then fills every panel in turn. DO3.1 must be a
// discrete output, or the reference dynamic_cast throws std::bad_cast.
void fill_schemes(zelta7& root)
{
    // The hand-control symbol needs a control output the operator sets by hand.
    auto& hand = dynamic_cast<discrete_output&>(*root.chans.find_channel(cnumber::parse("DO3.1")));
    // The type is set to control and is_hand to true.
    hand.type = tagged_enum<out_type_definition>(out_type_definition::control);
    hand.is_hand = true;
    // Units for the parameter, tile and column bar texts on the panels that show the channels.
    const struct {
        const char* chan;
        const char* unit;
    } units[] = {{"AI1.3", "kPa"}, {"AO1.1", "%"}};
    // Each unit is set on psettings items 0 and 3 of its channel.
    for (const auto& u : units)
        for (std::size_t p : {0u, 3u})
            root.chans.find_channel(cnumber::parse(u.chan))->psettings.items[p].set_eu(u.unit);
    // Every panel's layout is worked out separately, so each panel's version decides what its
    // schemes hold.
    for (std::size_t i = 0; i < 8; ++i)
        fill_schemes(root.panels[i]);
}

} // namespace test
