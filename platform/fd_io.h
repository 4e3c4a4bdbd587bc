// Writing to a file descriptor without losing a short write.
#pragma once

#include <cstddef>

namespace platform {

// Writes all size bytes, going on after short writes and interrupted calls. Returns false on
// the first other failure, with errno telling why.
bool write_all(int fd, const void* data, std::size_t size);

} // namespace platform
