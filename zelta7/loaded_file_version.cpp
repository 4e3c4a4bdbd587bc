/*
 * Defines the loaded build number, all bits set until a file loads.
 */
#include "zelta7/loaded_file_version.h"

std::uint32_t loaded_file_version = 0xFFFFFFFFu;
