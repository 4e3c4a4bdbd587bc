// The installation's eight operator panels. The list never grows or shrinks; panel i answers
// at bus address 41 + i, and only the panels with a module at that address are checked.
#pragma once

#include "zelta7/panels/panel.h"
#include "zelta7/unit_list.h"

#include <deque>
#include <vector>

class zelta7;

class panel_list : public unit_list<panel, unit, std::deque<panel>> {
public:
    static constexpr std::size_t panel_count = 8;

    // Eight panels with the addresses 11 to 18 and the IP addresses 192.168.0.211 to 218.
    panel_list();

    std::string display_name() const override;
    unit* clone() const override;

    panel& operator[](std::size_t i) { return container()[i]; }
    const panel& operator[](std::size_t i) const { return container()[i]; }

    // Pairwise panel comparison.
    bool compare(validator* report, const panel_list& other) const;

protected:
    void do_save(s11n::storage& node) const override;
    // The "panel" children in document order fill the panels from the first; the rest keep
    // their contents.
    void do_load(const s11n::storage& node) override;
    // Each panel is a device of its own, written when it is the target.
    void do_write(protocol&) override {}
    void do_read(protocol&) override {}
    void do_verify(validator&, protocol&) override {}
    void do_validate(validator& store) override;
};

// The panels the module list puts on the bus: for every operator panel module (1553, 1585,
// 1601), in list order, the panel its bus address names (panel i answers at 41 + i). A panel
// module at an address that names no panel is left out.
std::vector<panel*> configured_panels(zelta7& root);
std::vector<const panel*> configured_panels(const zelta7& root);
