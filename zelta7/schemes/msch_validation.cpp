// The checks of one mnemonic scheme or faceplate against the panel that holds it, the rest of
// the configuration and the panel's image library and faceplates. Every message is about the
// scheme; its field is the position of the element the editor selects (0 or -1 where the
// message is about the scheme as a whole).
#include "zelta7/schemes/msch_screen.h"

#include "common/float_equal.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/node.h"
#include "zelta7/devices/node_list.h"
#include "zelta7/panels/panel.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/zelta7.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using K = msch_element_definition;

// Signed 64-bit copies of the canvas sizes, so the bounds compare in the same type as the
// coordinate sums below and no unsigned wrap can occur.
constexpr std::int64_t canvas_width = msch_canvas_size::width;
constexpr std::int64_t canvas_height = msch_canvas_size::height;
constexpr std::int64_t large_canvas_width = msch_canvas_size::large_width;
constexpr std::int64_t large_canvas_height = msch_canvas_size::large_height;
// The title bar of a faceplate takes its top 40 rows.
constexpr std::int64_t faceplate_title = 40;
// The entries of the extra string area (the names of long value lists).
constexpr std::uint64_t extra_strings = 1500;
// A names list keeps its first 8 names in the element's record.
constexpr std::uint32_t record_names = 8;

// Strict on all four sides, so a point on the element's border is outside: for left 10 and width
// 20 only x from 11 to 29 passes. Two elements that only touch at an edge therefore do not overlap
// here.
bool point_in_element(std::int64_t x, std::int64_t y, const msch_element& e)
{
    return e.left < x && x < e.left + std::int64_t(e.width) && e.top < y && y < e.top + std::int64_t(e.height);
}

// Inclusive on both ends, unlike point_in_element: a corner exactly on the border still counts, so
// an element at left 753 with width 20 (right edge 773) fits the small canvas.
bool point_on_canvas(std::int64_t x, std::int64_t y, bool large)
{
    const std::int64_t w = large ? large_canvas_width : canvas_width;
    const std::int64_t h = large ? large_canvas_height : canvas_height;
    return 0 <= x && x <= w && 0 <= y && y <= h;
}

// x runs from 0 to the faceplate's width, but y starts at the title height. A corner at y 30 on a
// faceplate counts as outside even though it lies within face_size_y.
bool point_in_faceplate(std::int64_t x, std::int64_t y, const msch_screen& face)
{
    return 0 <= x && x <= std::int64_t(face.face_size_x) && faceplate_title <= y && y <= std::int64_t(face.face_size_y);
}

// The value's place on the 0.00001 grid the list checks compare on.
float grid_of(float value)
{
    return five_decimal_grid(value);
}

// A parsed list value with the item it came from; item points into the element's value_items, so
// an entry must not outlive the element.
struct list_entry {
    float value;
    const msch_value_item* item;
};

// Compares grid positions rather than raw floats, so two values in the same 0.00001 step count as
// equal. std::is_sorted then accepts equal neighbours and leaves them to the duplicate check.
bool value_less_5(const list_entry& a, const list_entry& b)
{
    return grid_of(a.value) < grid_of(b.value);
}

// A number as the messages show it: rounded to 0.00001, six significant digits.
double shown(float value)
{
    return static_cast<double>(round_to_step(value, 0.00001f));
}

std::string model_name(std::uint32_t type_code)
{
    // The caption of the module type code, used to name the panel model in messages.
    return module_modif(type_code).caption();
}

// The reported overlaps as a matrix of unordered pairs: the same answer as a search of the list
// of reported pairs, without its cost growing with the number of overlaps.
class reported_pairs {
public:
    // An n by n bit matrix; both indices must be below n, which do_validate ensures by building it
    // from the element count.
    explicit reported_pairs(std::size_t n) : n_(n), bits_(n * n, false) {}
    bool pair_reported(std::size_t a, std::size_t b) const { return bits_[a * n_ + b]; }
    void add(std::size_t a, std::size_t b)
    {
        // Both orders are set, so after add(2, 5) the pass with a 5 and b 2 finds the pair and
        // gives no second message.
        bits_[a * n_ + b] = true;
        bits_[b * n_ + a] = true;
    }

private:
    std::size_t n_;
    std::vector<bool> bits_;
};

// Whether b strictly contains the centre of a or a the centre of b, whether both start at the
// same point, or whether b strictly contains one of a's corners or edge middles. Not symmetric:
// the pair loop asks it both ways round.
bool overlaps(const msch_element& a, const msch_element& b)
{
    // Elements with the same top-left point count as overlapping even with zero width or height.
    // Those sizes would fail every strict interior test below, because left < x < left + 0 never
    // holds.
    if (a.left == b.left && a.top == b.top)
        return true;
    const std::int64_t al = a.left;
    const std::int64_t at = a.top;
    const std::int64_t aw = a.width;
    const std::int64_t ah = a.height;
    const std::int64_t bl = b.left;
    const std::int64_t bt = b.top;
    // The centres use integer halving. For a at left 10 and width 21 the centre x is 10 + 10 = 20.
    if (point_in_element(al + aw / 2, at + ah / 2, b)
        || point_in_element(bl + std::int64_t(b.width) / 2, bt + std::int64_t(b.height) / 2, a))
        return true;
    // The four corners, then the four edge midpoints. Because the test is strict, a corner lying
    // on b's border does not count: a at left 0 and width 10 has its right corners at x 10, which
    // is not inside b at left 10.
    const std::int64_t points[8][2] = {
        { al, at }, { al, at + ah }, { al + aw, at }, { al + aw, at + ah },
        { al + aw / 2, at }, { al, at + ah / 2 }, { al + aw / 2, at + ah }, { al + aw, at + ah / 2 },
    };
    for (const auto& pt : points)
        if (point_in_element(pt[0], pt[1], b))
            return true;
    return false;
}

// What a scheme's checks read of its panel and configuration.
struct check_context {
    // Filled in by do_validate. version is taken from the panel's modpo, and all the numeric
    // thresholds in check_element (68, 71, 73, 74, 78, 80) compare against it. verpo only gates
    // the font-size check.
    const msch_screen& scheme;
    validator& store;
    const panel& pn;
    const zelta7* root;
    std::uint32_t modif;
    int version; // the software version letter
    int verpo;

    bool is_1601() const { return modif == device_code::panel_1601; }

    // Without a configuration root this gives null. The dynamic_casts in check_element then give
    // null too, and every check that needs a channel object is skipped.
    const channel* find_channel(const cnumber& ref) const
    {
        return root != nullptr ? root->chans.find_channel(ref) : nullptr;
    }

    // Every message names the scheme as its object. The result of store.add is handed back, and
    // callers use it as the condition for checks that depend on this one.
    bool add(bool ok, const std::string& text, int field, int kind) const
    {
        return store.add(ok, text, &scheme, field, kind);
    }
};

// Only the first used() items are read. With numbers true the text comes from the numbers column,
// otherwise from each item's own value.
std::vector<list_entry> list_entries(const msch_element& e, bool numbers)
{
    std::vector<list_entry> out;
    const msch_element_value_items& v = e.value_items;
    for (std::size_t i = 0; i < v.used(); ++i) {
        const std::string& text = numbers ? v.numbers[i] : v.items[i].value;
        out.push_back({ number_from_text(text, ","), &v.items[i] });
    }
    return out;
}

// The checks of a names list (numbers false) or a numbered list bound to a hand-set output.
void check_value_list(const check_context& c, const msch_element& e, int i, const analog_output& ao, bool numbers)
{
    const std::string name = e.display_name();
    const std::string chan = e.channel.to_text();
    const std::vector<list_entry> entries = list_entries(e, numbers);

    // Each entry is compared with all the entries before it, on the grid. The loop stops at the
    // first repeat, so a list gets at most one duplicate message.
    for (std::size_t k = 1; k < entries.size(); ++k) {
        const float g = grid_of(entries[k].value);
        const bool repeated = std::any_of(entries.begin(), entries.begin() + std::ptrdiff_t(k),
                                          [g](const list_entry& x) { return grid_of(x.value) == g; });
        if (repeated) {
            c.add(false, tr_format("validator", "Screen element %s value %g dublicated", name, shown(entries[k].value)),
                  i, validator::error);
            break;
        }
    }

    // Membership uses float_equal on the raw values, not grid positions, unlike the duplicate and
    // range checks.
    const auto has = [&entries](float wanted) {
        return std::any_of(entries.begin(), entries.end(),
                           [wanted](const list_entry& x) { return float_equal(x.value, wanted); });
    };
    const float low = ao.scale.low;
    const float high = ao.scale.high;
    // With an initial value set, that value must be in the list, and a names list must also be in
    // ascending order. Without one, the scale's low bound must be in the list instead.
    if (ao.has_init_value) {
        const float init = ao.init_value;
        c.add(has(init),
              tr_format("validator", "Screen element %s channel %s init value %g not in list", name, chan, shown(init)),
              i, validator::error);
        // Already in order when a stable sort by value would leave the entries where they are;
        // equal values stay as they stand (the duplicate check reports them).
        if (!numbers)
            c.add(std::is_sorted(entries.begin(), entries.end(), value_less_5),
                  tr_format("validator", "Screen element %s name values must be in ascend order", name), i,
                  validator::error);
    } else {
        c.add(has(low),
              tr_format("validator", "Screen element %s channel %s scale low %g not in list", name, chan, shown(low)),
              i, validator::error);
    }

    // The range test runs once for each entry, so every entry that lies off the grid interval from
    // low to high adds its own message.
    const float low_grid = grid_of(low);
    const float high_grid = grid_of(high);
    for (const list_entry& x : entries) {
        const float g = grid_of(x.value);
        c.add(!(g < low_grid || g > high_grid),
              tr_format("validator", "Screen element %s channel %s out of scale", name, chan), i, validator::error);
    }
}

// The digits the scale's larger bound needs before the decimal point.
std::uint32_t scale_digits(const channel* ch)
{
    // Only analog inputs and outputs carry a scale; any other channel, or none, needs 0 digits.
    const ::scale* s = nullptr;
    if (const auto* ai = dynamic_cast<const analog_input*>(ch))
        s = &ai->scale;
    else if (const auto* ao = dynamic_cast<const analog_output*>(ch))
        s = &ao->scale;
    if (s == nullptr)
        return 0;
    const double low = std::fabs(static_cast<double>(round_to_step(s->low, 0.00001f)));
    const double high = std::fabs(static_cast<double>(round_to_step(s->high, 0.00001f)));
    // Both bounds zero means no digits are needed. A single zero bound becomes -HUGE_VAL, so the
    // other bound decides.
    if (low == 0 && high == 0)
        return 0;
    const double larger = std::max(low == 0 ? -HUGE_VAL : std::log10(low), high == 0 ? -HUGE_VAL : std::log10(high));
    // The floor of log10 plus one gives the integer digit count. For high 250: log10 is 2.39, plus
    // 1 is 3.39, giving 3. For 1000 the result is 4. For 0.5 it is 0.69, giving 0, which the
    // return keeps at 0 whenever the value would be negative.
    const double digits = std::trunc(larger + 1);
    return digits < 0 ? 0u : static_cast<std::uint32_t>(digits);
}

bool in_library(const panel& pn, const std::string& image)
{
    // An exact, case-sensitive match against the names in the panel's scheme image library.
    const std::vector<library_image>& library = pn.screens.mschs().images;
    return std::any_of(library.begin(), library.end(), [&image](const library_image& l) { return l.name == image; });
}

void check_element(const check_context& c, const msch_element& e, int i)
{
    // i is both the element's position and the field of every message, except the node message,
    // which uses 0.
    const std::uint32_t kind = e.type.value();
    const std::string name = e.display_name();
    const std::string chan = e.channel.to_text();
    const channel* ch = c.find_channel(e.channel);
    const auto* ao = dynamic_cast<const analog_output*>(ch);
    const auto* dout = dynamic_cast<const discrete_output*>(ch);
    // Buttons that only jump to a scheme or faceplate need no valid channel, so their channel
    // reference is not checked.
    const bool plain_jump = kind == K::button && (e.has_move_button() || e.has_mnemo_button());

    // Channel reference.
    if (e.channel.group == cnumber::regulator_code) {
        // Regulator references are refused on type-1585 panels. The regulator reference itself is
        // checked only where that passes.
        if (c.add(!c.pn.is_device_type_1585(),
                  tr_format("validator", "Screen element %s in panel type %s can't be controls", name,
                            model_name(device_code::panel_1585)),
                  i, validator::error))
            c.store.check_regulator_ref(e.channel, &c.scheme, name, i, validator::error);
    } else if (kind != K::trend && !plain_jump) {
        // Trends and plain jump buttons are skipped, and a bad reference here is only a warning.
        c.store.check_ref(e.channel, &c.scheme, name, i, validator::warning, true);
    }

    // Edit channel.
    if ((kind == K::value || kind == K::button || kind == K::cbar || kind == K::cvalue || kind == K::radio)
        && e.edit_chan.is_valid())
        c.store.check_ref(e.edit_chan, &c.scheme, name, i, validator::warning, true);

    // Digits.
    if (kind == K::value && (e.channel.is_ai() || e.channel.is_ao())) {
        // A names list on a hand-set output from version 71 shows names rather than numbers, so
        // the digit rule is waived for it.
        const bool named_hand = ao != nullptr && ao->is_hand && c.version >= 71
            && e.value_items.type.value() == msch_list_type_definition::names;
        if (!named_hand)
            c.add(e.digits >= scale_digits(ch),
                  tr_format("validator", "Screen element %s must has at least digits as in scale", name), i,
                  validator::error);
    }

    // The panel keeps at most 40 entries of a list; the write refuses more.
    c.add(e.value_items.count <= msch_element_value_items::capacity,
          tr_format("validator", "Screen element %s items count exceeded %d", name,
                    static_cast<int>(msch_element_value_items::capacity)),
          i, validator::error);

    // Value lists of hand-set analog outputs.
    const bool hand_ao = e.channel.is_ao() && ao != nullptr && ao->enabled && ao->is_hand;
    // A value element from version 71 may take either list type. Radio elements are checked only
    // for names lists and cvalue elements only for numbered lists.
    const std::uint32_t list = e.value_items.type.value();
    const bool value_71 = c.version >= 71 && kind == K::value;
    if ((value_71 || kind == K::radio) && hand_ao && list == msch_list_type_definition::names)
        check_value_list(c, e, i, *ao, false);
    if ((value_71 || kind == K::cvalue) && hand_ao && list == msch_list_type_definition::number)
        check_value_list(c, e, i, *ao, true);

    // Buttons and controls.
    if (kind == K::button) {
        // A hand-set discrete output behind a button must be of the CONTROL type only when the
        // button edits it.
        if (dout != nullptr && dout->is_hand)
            c.add(!e.edit || dout->type.value() == out_type_definition::control,
                  tr_format("validator", "Screen element %s channel %s must be CONTROL", name, chan), i,
                  validator::warning);
        // From version 80 a faceplate button either refers to a channel or carries a faceplate
        // index. The placement is checked only for a valid index.
        if (c.version >= 80 && e.has_mnemo_button()) {
            if (e.is_ref_num) {
                c.store.check_ref(e.ref_chan, &c.scheme, name, i, validator::warning, true);
            } else {
                const msch_faces& faces = c.pn.screens.faces();
                if (c.add(e.butt_mnemo_num < faces.size(),
                          tr_format("validator", "Screen element %s mnemo num not exist", name), i,
                          validator::error)) {
                    const msch_face& f = faces.at(e.butt_mnemo_num);
                    // The coordinates are widened to 64 bits so the sums cannot wrap. They are
                    // checked against the large canvas whatever the panel type: mnemo_x 600 with a
                    // face 512 wide gives 1112, over 1024.
                    const std::uint64_t x = e.mnemo_x;
                    const std::uint64_t y = e.mnemo_y;
                    c.add(x <= large_canvas_width && x + f.face_size_x <= large_canvas_width,
                          tr_format("validator", "Screen element %s face right side out of canvas", name), i,
                          validator::error);
                    c.add(y <= large_canvas_height && y + f.face_size_y <= large_canvas_height,
                          tr_format("validator", "Screen element %s bottom side out of canvas", name), i,
                          validator::error);
                }
            }
        }
    } else if (kind == K::control && c.root != nullptr) {
        // Only regulators that are found are checked. A panel whose index falls outside 0 to 7
        // always gets the warning, since panel_enabled is read only for those indices.
        if (const regulator* r = c.root->regs.find(e.channel)) {
            const int at = c.pn.index();
            const bool shown_here = at >= 0 && at < 8 && r->panel.panel_enabled[std::size_t(at)];
            c.add(shown_here,
                  tr_format("validator", "Screen element %s - %s must be enabled in panel", name,
                            e.channel.to_display_text()),
                  i, validator::warning);
        }
    }

    // Library images.
    const auto image_check = [&](const std::string& image) {
        // An empty picture name means no picture and is not looked up.
        if (!image.empty())
            c.add(in_library(c.pn, image),
                  tr_format("validator", "Screen element %s image %s not in library", name, image), i,
                  validator::warning);
    };
    // Banner pictures are checked only on type-1601 panels; button-state pictures are checked on
    // every panel.
    if (kind == K::banner && c.is_1601())
        for (const msch_banner_item& b : e.banner_items)
            image_check(b.ipath);
    if (kind == K::button)
        for (const msch_button_state& b : e.button_states.items)
            image_check(b.ipath);

    // Kinds by version and panel type.
    const bool fan = kind == K::icon && e.icon.value() == msch_icon_definition::fan;
    const std::string version_text = c.pn.ver.to_string();
    // A fan below version 73 gets this message as well as the FAN message below.
    const bool too_new = (c.version < 68 && (kind == K::trend || kind == K::control))
        || (c.version < 71 && kind == K::button) || (c.version < 73 && fan);
    c.add(!too_new, tr_format("validator", "Element %s can't be in version %s", name, version_text), i,
          validator::error);
    const bool kind_1601 = kind == K::cbar || kind == K::cvalue || kind == K::radio;
    // cbar, cvalue, radio and param elements exist only on type-1601 panels. The next check also
    // requires version 74 there for the first three.
    c.add(c.is_1601() || !(kind_1601 || kind == K::param),
          tr_format("validator", "Element %s can't be in panel %s", name, model_name(c.modif)), i, validator::error);
    c.add(!(c.is_1601() && kind_1601 && c.version < 74),
          tr_format("validator", "Element %s can't be in this version panel %s", name,
                    model_name(device_code::panel_1601)),
          i, validator::error);
    // Time, image and cyclo elements need a type-1601 panel at version 78 or later.
    if (kind == K::time || kind == K::image || kind == K::cyclo)
        c.add(c.is_1601() && c.version >= 78,
              tr_format("validator", "Element %s can't be in this version panel %s", name, model_name(c.modif)), i,
              validator::error);
    c.add(!(c.version < 73 && fan), tr_format("validator", "Element %s can't be FAN in version %s", name, version_text),
          i, validator::error);

    // Channel against edit channel.
    if ((kind == K::value && c.is_1601()) || kind == K::button || kind_1601 || c.version < 71)
        c.add(!(e.edit_chan.group == e.channel.group && e.edit_chan.index == e.channel.index),
              tr_format("validator", "Element %s chan matching edit chan", name), i, validator::warning);

    // Parameter kind.
    if (kind == K::param)
        c.add(!(e.param_type.value() == 2 && !e.channel.is_ai() && !e.channel.is_ao()),
              tr_format("validator", "Element %s may be SCALE for ai or ao chan", name), i, validator::error);

    // Font size.
    if (c.verpo < 2) {
        // Below verpo 2 the panel takes font sizes of at most 5.
        const int size = e.font_size_for(-1);
        c.add(size <= 5,
              tr_format("validator", "Element %s can't have fontsize %d in this version panel %s", name, size,
                        model_name(c.modif)),
              i, validator::error);
    }

    // Pulse outputs.
    if (dout != nullptr) {
        // The check applies to every element bound to a discrete output, whatever its kind.
        const std::uint32_t t = dout->type.value();
        c.add(t != out_type_definition::pwm && t != out_type_definition::rim,
              tr_format("validator", "Screen element %s channel %s can't be RIM or PWM", name, chan), i,
              validator::error);
    }

    // Panel editing against network nodes.
    if (e.edit && c.root != nullptr && ((dout != nullptr && dout->is_hand) || (ao != nullptr && ao->is_hand))) {
        // The channel's group is named by its parent's id text, or empty without a parent. A
        // non-negative node number means a network node configures that group, which conflicts
        // with editing on the panel.
        const std::string group = ch->parent() != nullptr ? ch->parent()->id_text() : std::string();
        const int node = c.root->nodes.find_channel_node(group);
        if (node >= 0)
            c.add(false,
                  tr_format("node", "Element %s: assigned edit attribute but chan %s group configured in %s", name,
                            chan, node_caption(node)),
                  0, validator::error);
    }
}

} // namespace

// Outside a panel nothing is checked. The store's root is preferred, and the scheme's own root is
// used otherwise.
void msch_screen::do_validate(validator& store)
{
    const panel* pn = find_parent_panel(*this);
    if (pn == nullptr)
        return;
    const check_context c { *this, store, *pn, store.root != nullptr ? store.root : root(), pn->ver.modif.value(),
                            pn->ver.modpo, pn->ver.verpo };

    // Field -1 marks a message about the whole scheme rather than one element.
    c.add(size() <= max_msch_elements(pn), tr_utf8("validator", "Elements count exceeded for this version"), -1,
          validator::error);

    for (std::size_t i = 0; i < size(); ++i)
        check_element(c, container()[i], static_cast<int>(i));

    // Overlaps: every ordered pair, each unordered pair reported once, in the order found. A
    // scheme of 800 elements may give some 320000 messages: the names are made once.
    const std::size_t n = size();
    // The names are made once, since each one may appear in many overlap messages.
    std::vector<std::string> names;
    names.reserve(n);
    for (const msch_element& e : *this)
        names.push_back(e.display_name());
    reported_pairs reported(n);
    // Ordered pairs, because overlaps is not symmetric. If only overlaps(3, 1) holds, the message
    // comes at a 3, b 1 and names element 3 first.
    for (std::size_t a = 0; a < n; ++a) {
        const msch_element& ea = container()[a];
        for (std::size_t b = 0; b < n; ++b) {
            if (a == b || reported.pair_reported(a, b))
                continue;
            const msch_element& eb = container()[b];
            if (!overlaps(ea, eb))
                continue;
            // The program has always shown this text untranslated: "%s и %s пересекаются".
            c.add(false, names[a] + " и " + names[b] + " пересекаются", 0, validator::warning);
            reported.add(a, b);
        }
    }

    // Schemes use the canvas of the panel type. Faceplates use their own size, less the title
    // rows.
    const bool large = pn->is_device_type_1601();
    for (const msch_element& e : *this) {
        const std::int64_t l = e.left;
        const std::int64_t t = e.top;
        const std::int64_t r = l + std::int64_t(e.width);
        const std::int64_t b = t + std::int64_t(e.height);
        const std::int64_t corners[4][2] = { { l, t }, { l, b }, { r, t }, { r, b } };
        // One message per element, given when any of its four corners falls outside.
        bool inside = true;
        for (const auto& pt : corners)
            inside = inside && (is_face() ? point_in_faceplate(pt[0], pt[1], *this) : point_on_canvas(pt[0], pt[1], large));
        c.add(inside, tr_format("validator", "%s out of canvas", e.display_name()), 0, validator::error);
    }

    // From version 80, each names list on an analog output with more than 8 names puts the rest in
    // the shared area. Two lists of 20 use 12 + 12 = 24 of the 1500 entries. Below 80 the sum
    // stays 0, so the check passes.
    std::uint64_t extra = 0;
    if (c.version >= 80)
        for (const msch_element& e : *this)
            if (e.type.value() == K::value && e.channel.is_ao()
                && e.value_items.type.value() == msch_list_type_definition::names && e.value_items.count > record_names)
                extra += e.value_items.count - record_names;
    c.add(extra <= extra_strings, tr_utf8("validator", "Extra string counts exceeded"), -1, validator::error);

    // An empty scheme is only a warning, given after all the other checks.
    c.add(!empty(), tr_utf8("validator", "No any elements"), -1, validator::warning);
}
