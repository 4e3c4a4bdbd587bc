// What the USB export dialogs hand to whoever writes the device images: the chosen devices with
// their serial numbers, the folder and the passwords that go into the images.
#pragma once

#include "gui/dialogs/password_fields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class module_unit;

// What the one-device USB export dialog gives as its `directory`: the serial number and the
// folder as typed (no trimming, no separator conversion).
struct usb_export_dest {
    std::uint32_t serial = 0;
    std::u16string dir;
};

// One chosen device of the all-devices USB export dialog; the processor, when chosen, comes
// first, then the panels in the order of their modules.
struct usb_export_target {
    module_unit* device = nullptr;
    std::uint32_t serial = 0;
    std::u16string dir;
    std::optional<password_field> pass;
    std::optional<password_field> admin_pass;
};

// What an accepted one-device USB export dialog holds: `module`, `directory` and
// `passwords(false)` / `passwords(true)`.
struct usb_export_choice {
    module_unit* module = nullptr;
    usb_export_dest dest;
    std::optional<password_field> pass;
    std::optional<password_field> admin_pass;
};

// What an accepted all-devices USB export dialog holds: `targets` and `directory`.
struct usb_export_all_choice {
    std::vector<usb_export_target> targets;
    std::u16string dir;
};
