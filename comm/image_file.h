// A device image file opened to be read as a whole device: the processor's or a panel's
// memory as the export or a device dump left it.
//
// The data-file protocol reads memory past the file's end as zeros (the emulator's files grow
// as they are written). A cut image would then read as a device holding empty lists, and
// would replace a project's lists without a word; here a read that reaches past the end is a
// read error instead.
#pragma once

#include "comm/datfile.h"

#include <cstdint>

namespace comm {

class image_file : public datfile {
public:
    // Opens the file at file_path, which must carry serial_number in its header.
    image_file(zelta7* root, std::uint32_t serial_number, const boost::filesystem::path& file_path);

    // datfile::read_error ("Data read error") when the range ends past the file's end.
    void read_memory(std::uint32_t address, void* buffer, std::uint32_t size) override;

private:
    std::uint64_t size_ = 0;
};

} // namespace comm
