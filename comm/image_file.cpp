/*
 * Takes the image's size once when it opens and refuses any memory read that ends past it.
 */
#include "comm/image_file.h"

#include <boost/filesystem/operations.hpp>

namespace comm {

image_file::image_file(zelta7* root, std::uint32_t serial_number, const boost::filesystem::path& file_path)
    : datfile(root, serial_number, file_path)
{
    // A size that cannot be read becomes read_error, not a filesystem exception.
    boost::system::error_code ec;
    const std::uintmax_t size = boost::filesystem::file_size(this->file_path(), ec);
    if (ec)
        THROW_LOGGED(read_error());
    size_ = size;
}

void image_file::read_memory(std::uint32_t address, void* buffer, std::uint32_t size)
{
    // Summed in 64 bits so the sum cannot wrap; a range that ends exactly at the file's end
    // passes.
    if (std::uint64_t(base()) + address + size > size_)
        THROW_LOGGED(read_error());
    datfile::read_memory(address, buffer, size);
}

} // namespace comm
