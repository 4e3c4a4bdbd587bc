// The project-file form of a scheme element and its comparison with the panel's copy.
#include "zelta7/schemes/msch_element.h"

#include "common/s11n.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/zelta7.h"

#include <boost/format.hpp>

#include <algorithm>

namespace {

using s11n::storage;

void put_colour(storage& n, const char* key, std::uint16_t c)
{
    // Stores the 16-bit colour as text through color565_to_text; get_colour reads it back with the
    // matching color565_from_text.
    n.put(key, color565_to_text(c));
}

void put_ref(storage& n, const char* key, const cnumber& r)
{
    n.put(key, r.to_text());
}

// Writes a picture as three sibling keys "x", "y" and "buf" on n itself, not in a child. An image
// state puts two pictures on one node this way, which is why get_pictures has to split them by
// counting "x".
void put_picture(storage& n, const image_data& p)
{
    n.put("x", p.x);
    n.put("y", p.y);
    n.put_binary("buf", p.buf, false);
}

void get_colour(const storage& n, const char* key, std::uint16_t& c)
{
    // When the key is absent, c keeps whatever it held, so a default set before the call survives.
    std::string text;
    if (n.get(key, text))
        c = color565_from_text(text);
}

// The picture keys of a node holding one or two pictures: "x", "y" and "buf" after the second
// "x" belong to the second picture.
void get_pictures(const storage& n, image_data* first, image_data* second)
{
    // Keys are taken in the order they appear. For the children x, y, buf, x, y, buf, the first
    // three go to first and the last three go to second, because the second "x" moves the target.
    image_data* at = first;
    int xs = 0;
    for (const storage& child : n) {
        if (child.name() == "x") {
            // When second is null the target never moves, so a second "x" is read into the first
            // picture and overwrites its x.
            if (++xs == 2 && second != nullptr)
                at = second;
            // From the third "x" on, that key is skipped, but any "y" and "buf" after it are still
            // read into the current picture.
            if (xs > 2)
                continue;
            read_value(child, at->x);
        } else if (child.name() == "y") {
            read_value(child, at->y);
        } else if (child.name() == "buf") {
            at->buf.assign(child.value().begin(), child.value().end());
        }
    }
}

const storage* inner(const storage& outer, const char* key)
{
    // Gives a pointer to the child called key, or null when there is none. Callers use it to step
    // into the inner node of the "name inside name" nesting that the save functions write.
    storage::const_iterator it;
    return outer.find(key, false, it) ? &*it : nullptr;
}

// Loads the children called name into the array's slots in order; children beyond the
// array are left unread.
template <class Array, class Load>
void load_items(const storage& parent, const char* name, Array& items, Load load)
{
    // i counts only children called name, so other keys between them take no slot. With four slots
    // and six "items" children, the fifth and sixth are left unread. With fewer children, the
    // remaining slots keep their earlier content, so most callers fill defaults first.
    std::size_t i = 0;
    for (const storage& n : parent) {
        if (n.name() != name)
            continue;
        if (i >= items.size())
            break;
        load(n, items[i++]);
    }
}

// ---- sub-records ----------------------------------------------------------------------------

void save_trend(storage& node, const msch_element_trend& t)
{
    // A trend is saved as an outer "trend" node. An inner "trend" node holds the scalar settings,
    // and one "chans" child per pen sits beside it in the outer node. load_trend reads back the
    // same layout.
    storage& outer = node.add_child("trend");
    storage& in = outer.add_child("trend");
    t.period.put(in, "period");
    in.put("is_show_legend", t.is_show_legend);
    in.put("is_thick_trend", t.is_thick_trend);
    for (const msch_trend_chan& c : t.chans) {
        storage& pen = outer.add_child("chans");
        pen.put("chan", c.chan);
        put_colour(pen, "color", c.color);
    }
}

void load_trend(const storage& outer, msch_element_trend& t)
{
    // Pens are not reset before loading, so a slot with no matching "chans" child keeps its
    // previous channel and colour.
    const storage& in = outer.get_child("trend");
    in.get("period", t.period);
    in.get("is_show_legend", t.is_show_legend);
    in.get("is_thick_trend", t.is_thick_trend);
    load_items(outer, "chans", t.chans, [](const storage& pen, msch_trend_chan& c) {
        pen.get("chan", c.chan);
        get_colour(pen, "color", c.color);
    });
}

void save_value_items(storage& node, const msch_element_value_items& v)
{
    // The list sits two levels deep under "value_items". Numbers are repeated "numbers" keys, and
    // the "names" child holds "name" and "value" keys alternating item by item.
    storage& in = node.add_child("value_items").add_child("value_items");
    in.put("ban_hand_inp", v.ban_hand_inp);
    in.put("ban_arrow_inp", v.ban_arrow_inp);
    v.type.put(in, "type");
    v.prec.put(in, "prec");
    in.put("count", v.count);
    for (const std::string& n : v.numbers)
        in.put("numbers", n);
    storage& names = in.add_child("names");
    for (const msch_value_item& item : v.items) {
        names.put("name", item.name);
        names.put("value", item.value);
    }
}

void load_value_items(const storage& outer, msch_element_value_items& v)
{
    // Clears both lists before reading, so a shorter or missing list in the file leaves empty
    // entries and no leftovers from earlier content.
    v.numbers.fill(std::string());
    v.items.fill(msch_value_item());
    // When the inner node is missing, only the two lists are cleared; the flags, type, precision
    // and count keep their current values.
    const storage* in = inner(outer, "value_items");
    if (in == nullptr)
        return;
    in->get("ban_hand_inp", v.ban_hand_inp);
    in->get("ban_arrow_inp", v.ban_arrow_inp);
    in->get("type", v.type);
    in->get("prec", v.prec);
    in->get("count", v.count);
    in->get_n("numbers", v.numbers.begin(), v.numbers.size());
    const storage& names = in->get_child("names");
    // Names and values are collected as two separate ordered lists and then paired by index. This
    // matches save_value_items, which writes one name and one value per item in the same order.
    std::array<std::string, msch_element_value_items::capacity> name_texts;
    std::array<std::string, msch_element_value_items::capacity> value_texts;
    names.get_n("name", name_texts.begin(), name_texts.size());
    names.get_n("value", value_texts.begin(), value_texts.size());
    for (std::size_t i = 0; i < v.items.size(); ++i) {
        v.items[i].name = name_texts[i];
        v.items[i].value = value_texts[i];
    }
}

void save_banner_items(storage& node, const std::array<msch_banner_item, 4>& items)
{
    // Each of the four banner priorities becomes one "items" child. Font size and limits are
    // widened to int for storage.
    storage& in = node.add_child("banner_items").add_child("banner_items");
    for (const msch_banner_item& b : items) {
        storage& n = in.add_child("items");
        n.put("font_size", static_cast<int>(b.font_size));
        n.put("lims", static_cast<int>(b.lims));
        b.status_type.put(n, "status_type");
        put_colour(n, "color", b.color);
        put_colour(n, "back_color", b.back_color);
        n.put("is_transparent", b.is_transparent);
        n.put("ipath", b.ipath);
        n.put("text1", b.text1);
        n.put("text2", b.text2);
        put_picture(n, b.image);
    }
}

void load_banner_items(const storage& outer, std::array<msch_banner_item, 4>& items)
{
    // Resets all four priorities first, so priorities absent from the file come back as defaults.
    items.fill(msch_banner_item());
    const storage* in = inner(outer, "banner_items");
    if (in == nullptr)
        return;
    load_items(*in, "items", items, [](const storage& n, msch_banner_item& b) {
        n.get("font_size", b.font_size);
        n.get("lims", b.lims);
        n.get("status_type", b.status_type);
        get_colour(n, "color", b.color);
        get_colour(n, "back_color", b.back_color);
        n.get("is_transparent", b.is_transparent);
        n.get("ipath", b.ipath);
        n.get("text1", b.text1);
        n.get("text2", b.text2);
        get_pictures(n, &b.image, nullptr);
    });
}

void save_states(storage& node, const msch_button_states& s)
{
    // The node name comes from s.name, so the button states and the fan states of one element each
    // get their own key. blocked_type goes on the outer node, beside the inner list, not inside
    // it.
    storage& outer = node.add_child(s.name);
    storage& in = outer.add_child(s.name);
    for (const msch_button_state& b : s.items) {
        storage& n = in.add_child("items");
        put_colour(n, "color", b.color);
        put_colour(n, "back_color", b.back_color);
        n.put("text", b.text);
        n.put("ipath", b.ipath);
        put_picture(n, b.image);
    }
    s.blocked_type.put(outer, "blocked_type");
}

void load_states(const storage& outer, msch_button_states& s)
{
    // The state list is reset and reloaded only when the inner node exists, but blocked_type is
    // read from the outer node in either case.
    s.items.fill(msch_button_state());
    if (const storage* in = inner(outer, s.name.c_str()))
        load_items(*in, "items", s.items, [](const storage& n, msch_button_state& b) {
            get_colour(n, "color", b.color);
            get_colour(n, "back_color", b.back_color);
            n.get("text", b.text);
            n.get("ipath", b.ipath);
            get_pictures(n, &b.image, nullptr);
        });
    outer.get("blocked_type", s.blocked_type);
}

void save_image_states(storage& node, const std::array<msch_image_state, 8>& states)
{
    // Each state writes two pictures back to back on the same "items" node; the second set of x, y
    // and buf keys belongs to image2.
    storage& in = node.add_child("image_states").add_child("image_states");
    for (const msch_image_state& s : states) {
        storage& n = in.add_child("items");
        n.put("value", s.value);
        n.put("ipath", s.ipath);
        n.put("ipath2", s.ipath2);
        put_picture(n, s.image);
        put_picture(n, s.image2);
        s.speed.put(n, "speed");
        n.put("use_one", s.use_one);
    }
}

void load_image_states(const storage& outer, std::array<msch_image_state, 8>& states)
{
    // Resets all eight states first, so states missing from the file load as defaults.
    states.fill(msch_image_state());
    const storage* in = inner(outer, "image_states");
    if (in == nullptr)
        return;
    load_items(*in, "items", states, [](const storage& n, msch_image_state& s) {
        n.get("value", s.value);
        n.get("ipath", s.ipath);
        n.get("ipath2", s.ipath2);
        // Both targets are passed so the keys after the second "x" go to image2. The other loaders
        // pass null and read one picture.
        get_pictures(n, &s.image, &s.image2);
        n.get("speed", s.speed);
        n.get("use_one", s.use_one);
    });
}

} // namespace

// ---- element --------------------------------------------------------------------------------

void msch_element::do_save(storage& node) const
{
    // Writes the fields common to every kind first, then the kind-specific groups, then edit_chan
    // for every kind. do_load reads these keys back group for group.
    type.put(node, "type");
    node.put("left", static_cast<int>(left));
    node.put("top", static_cast<int>(top));
    node.put("width", width);
    node.put("height", height);
    put_ref(node, "channel", channel);
    put_colour(node, "color", color);
    put_colour(node, "bgcolor", bgcolor);
    node.put("transparent", transparent);
    dir.put(node, "dir");
    node.put("font_size", static_cast<int>(font_size));
    node.put("digits", digits);
    node.put("banner_text", banner_text);
    value_prec.put(node, "value_prec");
    icon.put(node, "icon");
    status.put(node, "status");
    invers.put(node, "invers");
    node.put("limits", static_cast<int>(limits));
    node.put("color_limits", color_limits);
    node.put("edit", edit);
    node.put("dont_show_static", dont_show_static);
    node.put("confirm_button", confirm_button);
    // Kinds without a case here, such as bar, stream, control or cyclo, store only the common
    // fields and edit_chan.
    switch (type.value()) {
    case msch_element_definition::trend: save_trend(node, trend); break;
    case msch_element_definition::value:
        save_value_items(node, value_items);
        put_ref(node, "hide_elems", hide_elems);
        break;
    case msch_element_definition::banner: save_banner_items(node, banner_items); break;
    case msch_element_definition::button:
        node.put("move_button", move_button);
        node.put("butt_move_num", butt_move_num);
        butt_move_mode.put(node, "butt_move_mode");
        butt_mode.put(node, "butt_mode");
        save_states(node, button_states);
        node.put("mnemo_button", mnemo_button);
        node.put("butt_mnemo_num", butt_mnemo_num);
        node.put("mnemo_x", mnemo_x);
        node.put("mnemo_y", mnemo_y);
        node.put("is_ref_num", is_ref_num);
        put_ref(node, "ref_chan", ref_chan);
        break;
    case msch_element_definition::icon:
        // Only fan icons store a rotation and a state list. Other icons add nothing beyond the
        // common fields.
        if (icon.value() == msch_icon_definition::fan) {
            rotate_dir.put(node, "rotate_dir");
            save_states(node, fan_states);
        }
        break;
    case msch_element_definition::cbar:
        put_colour(node, "legend_color", legend_color);
        vert_size.put(node, "vert_size");
        legend_pos.put(node, "legend_pos");
        node.put("ban_slider", ban_slider);
        put_colour(node, "grad_color", grad_color);
        // A colour bar reuses the trend and value-list layouts, so it loads through the same
        // helpers as the trend and value kinds.
        save_trend(node, trend);
        save_value_items(node, value_items);
        break;
    case msch_element_definition::param: param_type.put(node, "param_type"); break;
    case msch_element_definition::cvalue:
        put_colour(node, "legend_color", legend_color);
        save_value_items(node, value_items);
        iterf_type.put(node, "iterf_type");
        break;
    case msch_element_definition::radio:
        save_value_items(node, value_items);
        save_states(node, button_states);
        break;
    case msch_element_definition::time:
        time_type.put(node, "time_type");
        time_format.put(node, "time_format");
        put_ref(node, "hide_elems", hide_elems);
        break;
    case msch_element_definition::image: save_image_states(node, image_states); break;
    case msch_element_definition::gauge:
        put_colour(node, "legend_color", legend_color);
        put_colour(node, "gauge_disc_color", gauge_disc_color);
        node.put("gauge_show_legend", gauge_show_legend);
        node.put("gauge_show_value", gauge_show_value);
        break;
    default: break;
    }
    put_ref(node, "edit_chan", edit_chan);
}

void msch_element::do_load(const storage& node)
{
    // The kind is read before anything else because the switch below chooses which extra keys to
    // read from it.
    node.get("type", type);
    node.get("left", left);
    node.get("top", top);
    node.get("width", width);
    node.get("height", height);
    get_signal_ref(node, "channel", channel);
    get_colour(node, "color", color);
    get_colour(node, "bgcolor", bgcolor);
    node.get("transparent", transparent);
    node.get("dir", dir);
    node.get("font_size", font_size);
    node.get("digits", digits);
    node.get("value_prec", value_prec);
    // The banner text is passed through set_banner_text rather than assigned to the member, so
    // that setter's handling applies to loaded text as well.
    std::string text;
    node.get("banner_text", text);
    set_banner_text(text);
    node.get("icon", icon);
    node.get("status", status);
    node.get("invers", invers);
    node.get("limits", limits);
    node.get("color_limits", color_limits);
    node.get("edit", edit);
    node.get("dont_show_static", dont_show_static);
    node.get("confirm_button", confirm_button);

    // sub finds the outer child written by a save helper, and each load helper then steps into the
    // inner child of the same name. When the outer node is absent, the member keeps its current
    // content untouched, including any earlier list entries.
    const auto sub = [&node](const char* key) { return inner(node, key); };
    const auto value_list = [&]() {
        if (const storage* n = sub("value_items"))
            load_value_items(*n, value_items);
    };
    const auto trend_node = [&]() {
        if (const storage* n = sub("trend"))
            load_trend(*n, trend);
    };
    const auto states = [&](msch_button_states& s) {
        if (const storage* n = sub(s.name.c_str()))
            load_states(*n, s);
    };
    switch (type.value()) {
    case msch_element_definition::trend: trend_node(); break;
    case msch_element_definition::value:
        value_list();
        get_signal_ref(node, "hide_elems", hide_elems);
        break;
    case msch_element_definition::banner:
        if (const storage* n = sub("banner_items"))
            load_banner_items(*n, banner_items);
        break;
    case msch_element_definition::button:
        node.get("move_button", move_button);
        node.get("butt_move_num", butt_move_num);
        node.get("butt_move_mode", butt_move_mode);
        node.get("butt_mode", butt_mode);
        states(button_states);
        node.get("mnemo_button", mnemo_button);
        node.get("butt_mnemo_num", butt_mnemo_num);
        node.get("mnemo_x", mnemo_x);
        node.get("mnemo_y", mnemo_y);
        node.get("is_ref_num", is_ref_num);
        get_signal_ref(node, "ref_chan", ref_chan);
        break;
    case msch_element_definition::icon:
        // Unlike do_save, this reads the rotation and fan states for every icon. For non-fan icons
        // those keys were never written.
        node.get("rotate_dir", rotate_dir);
        states(fan_states);
        break;
    case msch_element_definition::cbar:
        get_colour(node, "legend_color", legend_color);
        node.get("vert_size", vert_size);
        node.get("legend_pos", legend_pos);
        node.get("ban_slider", ban_slider);
        get_colour(node, "grad_color", grad_color);
        trend_node();
        value_list();
        break;
    case msch_element_definition::param: node.get("param_type", param_type); break;
    case msch_element_definition::cvalue:
        get_colour(node, "legend_color", legend_color);
        value_list();
        node.get("iterf_type", iterf_type);
        break;
    case msch_element_definition::radio:
        value_list();
        states(button_states);
        break;
    case msch_element_definition::time:
        node.get("time_type", time_type);
        node.get("time_format", time_format);
        get_signal_ref(node, "hide_elems", hide_elems);
        break;
    case msch_element_definition::image:
        if (const storage* n = sub("image_states"))
            load_image_states(*n, image_states);
        break;
    case msch_element_definition::gauge:
        get_colour(node, "legend_color", legend_color);
        get_colour(node, "gauge_disc_color", gauge_disc_color);
        node.get("gauge_show_legend", gauge_show_legend);
        node.get("gauge_show_value", gauge_show_value);
        break;
    default: break;
    }
    get_signal_ref(node, "edit_chan", edit_chan);
}

// ---- comparison -----------------------------------------------------------------------------

namespace {

// The first n characters of a UTF-8 text.
std::string first_characters(const std::string& text, std::size_t n)
{
    // Counts characters by skipping UTF-8 continuation bytes (those matching 10xxxxxx) after each
    // lead byte. With n = 1 and a text that starts with a two-byte character, i stops at 2, so
    // both bytes are kept. A cut never splits a character.
    std::size_t i = 0;
    std::size_t count = 0;
    while (i < text.size() && count < n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
        ++count;
    }
    return text.substr(0, i);
}

bool picture_equal(const image_data& a, const image_data& b)
{
    // Pictures compare by their byte buffers only; differing x and y positions with equal bytes
    // count as equal.
    return a.buf == b.buf;
}

// "Image path": both names empty passes, one empty fails, else the bytes decide.
bool image_path_equal(const std::string& pa, const std::string& pb, const image_data& a, const image_data& b)
{
    // Example: "a" against "" fails without looking at the bytes. "a" against "b" passes when the
    // two buffers are equal, because only the bytes decide.
    if (pa.empty() && pb.empty())
        return true;
    if (pa.empty() || pb.empty())
        return false;
    return picture_equal(a, b);
}

std::string element_text(const char* text, int n)
{
    // The format text must take exactly one integer, as the "Element %d" captions below do.
    return (boost::format(text) % n).str();
}

} // namespace

bool msch_element::compare(validator* report, const msch_element& o, const unit* scheme, int version) const
{
    // Reports are filed against the scheme when one is given, otherwise against this element. All
    // scopes below share this target.
    const unit* object = scheme != nullptr ? scheme : this;
    const std::string id = id_text();
    const validator::scope s(report, object, id);
    const auto tr = [](const char* text) { return tr_utf8("msch_element", text); };

    // A type mismatch ends the comparison at once, because the remaining fields mean different
    // things for different kinds.
    if (!s.check(type.value() == o.type.value(), tr("Type")))
        return false;
    const unsigned kind = type.value();
    const bool editable = is_editable();
    bool ok = true;
    // s.check runs before the && so every field is checked and reported. ok only records whether
    // any check failed.
    const auto check = [&](bool condition, const std::string& text) { ok = s.check(condition, text) && ok; };

    // A trend has no channel of its own here; its pens' channels are compared in trend_settings
    // instead.
    if (kind != msch_element_definition::trend)
        check(channel == o.channel, tr("Channel"));
    check(left == o.left, tr("Left"));
    check(top == o.top, tr("Top"));
    // Skips the common colours where the kind keeps its colours elsewhere: banners from version 71
    // in each priority, buttons and fans in their state lists. A banner at version 70 still
    // compares color and bgcolor.
    const bool own_colours = !(kind == msch_element_definition::banner && version >= 71)
        && kind != msch_element_definition::button
        && !(kind == msch_element_definition::icon && icon.value() == msch_icon_definition::fan);
    if (own_colours) {
        check(color == o.color, tr("Color"));
        check(transparent == o.transparent, tr("Transparent"));
        // The background colour matters only when this element is opaque. A difference in
        // transparency is already reported on the line above.
        if (!transparent)
            check(bgcolor == o.bgcolor, tr("Bg color"));
    }

    const auto edit_check = [&]() {
        if (editable)
            check(edit == o.edit, tr("Edit"));
    };
    const auto digits_check = [&]() {
        // With a report, the check compares the display width that value_text_width computes for
        // this version and hand-input flag instead of the raw digit count. Without a root, the
        // flag is 0. Without a report, the digit counts must match exactly.
        if (report != nullptr) {
            const zelta7* r = root();
            const int hand = r != nullptr && ao_channel_flag(r->chans, *this, version) ? 1 : 0;
            check(value_text_width(version, hand) == o.value_text_width(version, hand), tr("Digits"));
        } else {
            check(digits == o.digits, tr("Digits"));
        }
    };
    const auto size_check = [&](const char* height_caption) {
        check(width == o.width, tr("Width"));
        check(height == o.height, tr(height_caption));
    };
    const auto number_list = [&](const validator::scope& vs) {
        // Only the shorter of the two used lengths is compared entry by entry. A difference in
        // length shows up through the "Items count" check instead.
        const std::size_t n = std::min(value_items.used(), o.value_items.used());
        const validator::scope numbers(report, object, tr_utf8("msch_element_value_items", "Number"));
        (void)vs;
        for (std::size_t i = 0; i < n; ++i)
            ok = numbers.check(value_items.numbers[i] == o.value_items.numbers[i],
                               element_text(tr_utf8("msch_element_value_items", "Element %d").c_str(),
                                            static_cast<int>(i + 1)))
                && ok;
    };
    const auto value_lists = [&]() {
        const auto trv = [](const char* text) { return tr_utf8("msch_element_value_items", text); };
        const msch_element_value_items& a = value_items;
        const msch_element_value_items& b = o.value_items;
        // The list's own fields are reported in a scope named by the element id, separate from the
        // element's scope s.
        const validator::scope vs(report, object, id);
        ok = vs.check(a.ban_hand_inp == b.ban_hand_inp, trv("Ban hand inp")) && ok;
        ok = vs.check(a.ban_arrow_inp == b.ban_arrow_inp, trv("Ban arrow inp")) && ok;
        ok = vs.check(a.type.value() == b.type.value(), trv("Type")) && ok;
        ok = vs.check(a.prec.value() == b.prec.value(), trv("Prec")) && ok;
        ok = vs.check(a.count == b.count, trv("Items count")) && ok;
        // Number lists compare the numbers, and name lists compare each name and value with
        // panel_text_equal. Any other list type compares only the header fields above.
        if (a.type.value() == msch_list_type_definition::number) {
            number_list(vs);
        } else if (a.type.value() == msch_list_type_definition::names) {
            const validator::scope names(report, object, trv("names"));
            const std::size_t n = std::min(a.used(), b.used());
            for (std::size_t i = 0; i < n; ++i) {
                const std::string text = element_text(trv("Element %d").c_str(), static_cast<int>(i + 1));
                ok = names.check(panel_text_equal(a.items[i].name, b.items[i].name), text) && ok;
                ok = names.check(panel_text_equal(a.items[i].value, b.items[i].value), text) && ok;
            }
        }
    };
    const auto trend_settings = [&]() {
        const auto trt = [](const char* text) { return tr_utf8("msch_element_trend", text); };
        check(trend.period.value() == o.trend.period.value(), trt("Period"));
        check(trend.is_show_legend == o.trend.is_show_legend, trt("Show legend"));
        check(trend.is_thick_trend == o.trend.is_thick_trend, trt("Thick trend"));
        // The scope has no caption. All four pens are always compared, whatever the period or
        // legend.
        const validator::scope pen(report, object);
        for (std::size_t i = 0; i < 4; ++i) {
            ok = pen.check(trend.chans[i].chan == o.trend.chans[i].chan, tr_utf8("trend_chan", "Chan")) && ok;
            // Pen colours are compared except when reporting for versions below 71; a comparison
            // without a report always includes them.
            if (!(report != nullptr && version < 71))
                ok = pen.check(trend.chans[i].color == o.trend.chans[i].color, tr_utf8("trend_chan", "Color")) && ok;
        }
    };
    const auto state_list = [&](const msch_button_states& a, const msch_button_states& b) {
        const auto trs = [](const char* text) { return tr_utf8("msch_element_button_state", text); };
        // The panel is looked up from the other element o, not from this one. With no panel found,
        // the check falls back to two states.
        const panel* pn = find_parent_panel(o);
        // Four states are compared only on a type-1601 panel with modpo 74 or above; otherwise
        // only the first two are. Example: the same panel at modpo 73 compares states 0 and 1.
        const bool four = pn != nullptr && pn->ver.modif.value() == device_code::panel_1601 && pn->ver.modpo >= 74;
        for (std::size_t i = 0; i < (four ? 4u : 2u); ++i) {
            const msch_button_state& x = a.items[i];
            const msch_button_state& y = b.items[i];
            check(x.color == y.color, trs("color"));
            check(x.back_color == y.back_color, trs("Back color"));
            check(panel_text_equal(x.text, y.text), trs("text"));
            // State pictures compare by bytes alone, unlike image states, which also look at
            // whether the paths are empty.
            check(picture_equal(x.image, y.image), trs("Image path"));
        }
        check(a.blocked_type.value() == b.blocked_type.value(), tr("Blocked type"));
    };

    switch (kind) {
    case msch_element_definition::value:
        digits_check();
        check(font_size == o.font_size, tr("Font size"));
        edit_check();
        // Value-list settings are compared only from version 71, the precision from 78 and the
        // hidden elements from 79.
        if (version >= 71)
            value_lists();
        check(edit_chan == o.edit_chan, tr("Edit chan"));
        if (version >= 78)
            check(value_prec.value() == o.value_prec.value(), tr("Value prec"));
        if (version >= 79)
            check(hide_elems == o.hide_elems, tr("Hide elements"));
        break;
    case msch_element_definition::icon:
        check(font_size == o.font_size, tr("Font size"));
        check(icon.value() == o.icon.value(), tr("Icon"));
        check(status.value() == o.status.value(), tr("Status"));
        // The record keeps 14 characters of the text.
        check(first_characters(banner_text, 14).size() == first_characters(o.banner_text, 14).size(),
              tr("Banner text"));
        // The first part is compared only when this element has a text; an empty text with a
        // non-empty other text is caught by the length check above.
        if (!banner_text.empty())
            check(panel_text_equal(banner_text.substr(0, 1), o.banner_text.substr(0, 1)), tr("Banner text[0]"));
        if (icon.value() == msch_icon_definition::fan) {
            check(transparent == o.transparent, tr("Transparent"));
            check(rotate_dir.value() == o.rotate_dir.value(), tr("Rotate directory"));
            state_list(fan_states, o.fan_states);
        } else if (icon.value() == msch_icon_definition::pump) {
            check(dir.value() == o.dir.value(), tr("dir"));
        } else if (icon.value() == msch_icon_definition::valve) {
            check(dir.value() == o.dir.value(), tr("dir"));
            check(invers.value() == o.invers.value(), tr("Valve type"));
        }
        break;
    case msch_element_definition::banner:
        size_check("Height");
        // From version 71 a banner compares its four priorities, each in its own scope captioned
        // with the id and the priority number starting at 1. Older versions compare the single
        // text and status instead.
        if (version >= 71) {
            const auto trb = [](const char* text) { return tr_utf8("msch_element_banner_items", text); };
            for (std::size_t i = 0; i < 4; ++i) {
                const validator::scope rs(report, object,
                                          (boost::format(trb("%s: Priority %d")) % id % (i + 1)).str());
                const msch_banner_item& a = banner_items[i];
                const msch_banner_item& b = o.banner_items[i];
                ok = rs.check(a.lims == b.lims, trb("Lims")) && ok;
                ok = rs.check(a.font_size == b.font_size, trb("Font size")) && ok;
                ok = rs.check(a.status_type.value() == b.status_type.value(), trb("St")) && ok;
                ok = rs.check(a.color == b.color, trb("color")) && ok;
                ok = rs.check(a.back_color == b.back_color, trb("Back color")) && ok;
                ok = rs.check(a.is_transparent == b.is_transparent, trb("Transparent")) && ok;
                ok = rs.check(picture_equal(a.image, b.image), trb("Image path")) && ok;
                ok = rs.check(panel_text_equal(a.text1, b.text1), trb("text")) && ok;
                ok = rs.check(panel_text_equal(a.text2, b.text2), trb("text")) && ok;
            }
        } else {
            check(font_size == o.font_size, tr("font size"));
            check(panel_text_equal(banner_text, o.banner_text), tr("Banner text"));
            check(status.value() == o.status.value(), tr("Status"));
            // ok covers every check made so far, including position and colours. Limits are
            // therefore compared only when all of those passed and the status is 0.
            if (ok && status.value() == 0)
                check(limits == o.limits, tr("Limits"));
        }
        break;
    case msch_element_definition::bar:
        size_check("height");
        check(color_limits == o.color_limits, tr("Color limits"));
        check(dir.value() == o.dir.value(), tr("dir"));
        break;
    case msch_element_definition::gauge:
        size_check("Height");
        // Gauge legend, disc and value settings exist only from version 80. The legend colour
        // counts only while this element shows its legend.
        if (version >= 80) {
            check(gauge_show_legend == o.gauge_show_legend, tr("Show legend"));
            if (gauge_show_legend)
                check(legend_color == o.legend_color, tr("Legend color"));
            check(gauge_disc_color == o.gauge_disc_color, tr("Disc color"));
            check(gauge_show_value == o.gauge_show_value, tr("Show value"));
        }
        break;
    case msch_element_definition::stream:
        size_check("Height");
        if (version >= 73) {
            check(dont_show_static == o.dont_show_static, tr("Dont show static"));
            check(status.value() == o.status.value(), tr("Status"));
        }
        break;
    case msch_element_definition::trend:
        size_check("height");
        trend_settings();
        break;
    case msch_element_definition::control:
        check(font_size == o.font_size, tr("Font size"));
        edit_check();
        break;
    case msch_element_definition::button:
        size_check("height");
        check(font_size == o.font_size, tr("Font size"));
        edit_check();
        check(move_button == o.move_button, tr("Move button"));
        check(confirm_button == o.confirm_button, tr("Confirmation button"));
        check(butt_mode.value() == o.butt_mode.value(), tr("Button mode"));
        check(butt_move_mode.value() == o.butt_move_mode.value(), tr("Button move mode"));
        check(butt_move_num == o.butt_move_num, tr("Button move num"));
        check(edit_chan == o.edit_chan, tr("Edit chan"));
        // Mnemo settings are compared from version 80, and their details only when this element
        // has the mnemo option on.
        if (version >= 80) {
            check(mnemo_button == o.mnemo_button, tr("Mnemo button"));
            if (mnemo_button) {
                check(butt_mnemo_num == o.butt_mnemo_num, tr("Button mnemo num"));
                check(mnemo_x == o.mnemo_x, tr("Button mnemo x"));
                check(mnemo_y == o.mnemo_y, tr("Button mnemo y"));
                check(is_ref_num == o.is_ref_num, tr("Button is ref"));
                check(ref_chan == o.ref_chan, tr("Button ref chan"));
            }
        }
        // The states are compared last, after all button fields, using the panel-dependent count
        // of two or four.
        state_list(button_states, o.button_states);
        break;
    case msch_element_definition::cbar: {
        const auto trv = [](const char* text) { return tr_utf8("msch_element_value_items", text); };
        size_check("height");
        check(color_limits == o.color_limits, tr("Color limits"));
        check(dir.value() == o.dir.value(), tr("dir"));
        check(legend_color == o.legend_color, tr("Legend color"));
        check(grad_color == o.grad_color, tr("Grad colors"));
        check(vert_size.value() == o.vert_size.value(), tr("Vertical size"));
        check(trend.is_show_legend == o.trend.is_show_legend, tr_utf8("msch_element_trend", "Show legend"));
        check(legend_pos.value() == o.legend_pos.value(), tr("Legend pos"));
        edit_check();
        check(edit_chan == o.edit_chan, tr("Edit chan"));
        check(value_items.type.value() == o.value_items.type.value(), trv("Type"));
        check(value_items.ban_hand_inp == o.value_items.ban_hand_inp, trv("Ban hand inp"));
        check(value_items.ban_arrow_inp == o.value_items.ban_arrow_inp, trv("Ban arrow inp"));
        check(ban_slider == o.ban_slider, tr("Ban slider"));
        check(value_items.prec.value() == o.value_items.prec.value(), tr("Prec"));
        check(value_items.count == o.value_items.count, trv("Items count"));
        // A colour bar compares its numbers even when its list type is names, unlike value_lists,
        // which picks by type.
        number_list(s);
        break;
    }
    case msch_element_definition::param:
        size_check("Height");
        check(font_size == o.font_size, tr("font size"));
        check(param_type.value() == o.param_type.value(), tr("Param type"));
        break;
    case msch_element_definition::cvalue:
        digits_check();
        check(font_size == o.font_size, tr("Font size"));
        check(legend_color == o.legend_color, tr("Legend color"));
        edit_check();
        value_lists();
        check(edit_chan == o.edit_chan, tr("Edit chan"));
        check(iterf_type.value() == o.iterf_type.value(), tr("Interface type"));
        break;
    case msch_element_definition::radio:
        check(font_size == o.font_size, tr("Font size"));
        edit_check();
        value_lists();
        check(edit_chan == o.edit_chan, tr("Edit chan"));
        check(button_states.blocked_type.value() == o.button_states.blocked_type.value(), tr("Blocked type"));
        // A radio compares only the colours of its third state, index 2, and the blocked type, not
        // the full state list.
        check(button_states.items[2].color == o.button_states.items[2].color, tr("Color"));
        check(button_states.items[2].back_color == o.button_states.items[2].back_color, tr("Backcolor"));
        break;
    case msch_element_definition::time:
        check(time_type.value() == o.time_type.value(), tr("Time type"));
        check(time_format.value() == o.time_format.value(), tr("Time format"));
        if (version >= 79)
            check(hide_elems == o.hide_elems, tr("Hide elements"));
        break;
    case msch_element_definition::image: {
        size_check("height");
        const auto tri = [](const char* text) { return tr_utf8("msch_element_image_states", text); };
        // Eight image states are compared when the channel group is 40 or more and the channel is
        // not a DO channel, otherwise two. Example: group 12 compares states 0 and 1 only.
        const std::size_t n = channel.group >= 40 && !channel.is_do() ? 8 : 2;
        for (std::size_t i = 0; i < n; ++i) {
            const validator::scope is(report, object, (boost::format(tri("%s: Num %d")) % id % (i + 1)).str());
            const msch_image_state& a = image_states[i];
            const msch_image_state& b = o.image_states[i];
            ok = is.check(a.value == b.value, tri("Num")) && ok;
            ok = is.check(a.speed.value() == b.speed.value(), tri("Speed")) && ok;
            ok = is.check(a.use_one == b.use_one, tri("Use one")) && ok;
            ok = is.check(image_path_equal(a.ipath, b.ipath, a.image, b.image), tri("Image path")) && ok;
            // The second picture is compared only when this element's state uses two pictures. A
            // use_one mismatch is already reported above.
            if (!a.use_one)
                ok = is.check(image_path_equal(a.ipath2, b.ipath2, a.image2, b.image2), tri("Image path2")) && ok;
        }
        break;
    }
    case msch_element_definition::cyclo:
        // Here the edit flag is always compared, while other kinds go through edit_check, which
        // depends on is_editable.
        check(edit == o.edit, tr("Edit"));
        check(confirm_button == o.confirm_button, tr("Confirmation button"));
        break;
    default: break;
    }
    // True only when the type matched and every check above passed; all failures have already gone
    // to the report.
    return ok;
}
