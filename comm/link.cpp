/*
 * Gives the link base its destructor and an empty default error text.
 */
#include "comm/link.h"

namespace comm {

link::~link() = default;

std::string link::error_text() const { return std::string(); }

} // namespace comm
