// Where the data file of one device lives. Apart from the data-file protocol, so that what
// only names a location (the exchange parameters) needs none of the file machinery.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>

namespace comm {

// The device's serial number (also the number in the file's name and header) and its folder.
struct datfile_location {
    std::uint32_t serial = 0;
    boost::filesystem::path path;
};

} // namespace comm
