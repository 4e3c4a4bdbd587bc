// How one channel appears on the operator panels: one record per panel (panels 1 to 8 at the
// bus addresses 41 to 48) and the flag that keeps caption and unit alike on all of them.
//
// The texts are held in the form the panel can show, so that what the editors display, what
// is saved and what is compared with a panel's memory are the same text.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace s11n {
class storage;
}
class unit;
class validator;

class panel_settings {
public:
    static constexpr std::size_t panel_count = 8;

    bool enabled = false;  // shown on this panel
    std::string caption;   // panel form; set through set_caption
    std::string eu;        // engineering unit, panel form; set through set_eu
    bool alarm = false;    // raises an alarm on this panel
    bool arch = false;     // archived by the panel
    std::string screen;    // alarm screen; means something only while alarm is set

    void set_caption(const std::string& text);
    void set_eu(const std::string& text);

    // Each key is prefix + its name. The project file passes no prefix; the channel
    // configuration exports put their own in front.
    void save(s11n::storage& node, const std::string& prefix = std::string()) const;
    // Every key the node lacks resets its field, except the screen of a record without an
    // alarm, which keeps whatever it held.
    void load(const s11n::storage& node, const std::string& prefix = std::string());

    // Compares with other on behalf of channel; each difference is an error
    // "Panel settings: <field>" in store (null: compare only). Past the enabled flag only an
    // enabled record is compared.
    bool check(validator* store, const panel_settings& other, const unit* channel) const;
};

class panels_settings {
public:
    std::array<panel_settings, panel_settings::panel_count> items; // item i: panel i + 1
    bool name_eq = true; // caption and unit the same on every panel

    // "is_name_eq" into the channel's node, then the child "psettings" with one "panel" per
    // record.
    void save(s11n::storage& node) const;
    // From the channel's node, which must hold "psettings"; records without a "panel" child
    // keep their state, and so does name_eq without "is_name_eq".
    void load(const s11n::storage& node);

    // The flag and then every record pair, also after a difference.
    bool compare(validator* store, const panels_settings& other, const unit* channel) const;
};
