// Arbitrary bytes as a data file: opening it checks the header, and reads and verifies of
// any address end in data or an error, never a crash or a read outside the file. The first
// four bytes of the input are the serial number the file is opened for.
#include "comm/datfile.h"

#include <boost/filesystem.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return 0;
    static const boost::filesystem::path file =
        boost::filesystem::temp_directory_path() / ("zcfg7-fuzz-datfile-" + std::to_string(::getpid()));
    const std::uint32_t serial = data[0] | data[1] << 8 | data[2] << 16 | std::uint32_t(data[3]) << 24;
    const std::uint32_t address = data[4] | data[5] << 8 | data[6] << 16 | std::uint32_t(data[7] & 0x0F) << 24;
    {
        std::ofstream out(file.string(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 8), static_cast<std::streamsize>(size - 8));
    }
    try {
        comm::datfile f(nullptr, serial, file);
        std::array<std::uint8_t, 256> buffer {};
        f.read_memory(address, buffer.data(), buffer.size());
        f.read_id();
        f.read_flash_size();
        f.read_flash_kind();
    } catch (const std::exception&) {
    }
    boost::system::error_code ec;
    boost::filesystem::remove(file, ec);
    return 0;
}
