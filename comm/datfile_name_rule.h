// Which file names are device image files, and whose: "eepr", the device's serial number in
// four or five digits, ".dat", letters in any case ("EEPR0007.DAT" is device 7's). Opening
// such a file and verifying against one ask the same rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace comm {

struct datfile_name_match {
    // Everything in front of "eepr": the folder with its separator, and any leading part of
    // the file's own name.
    std::string head;
    std::uint32_t serial = 0;
};

// The rule holds for the end of the path only, so the serial always comes from the file's own
// name and never from a folder or a longer extension ("eepr0007.dat.bak" is no image file).
// The digits are ASCII digits; a UTF-8 path is matched byte by byte.
std::optional<datfile_name_match> match_datfile_name(const std::string& path);

} // namespace comm
