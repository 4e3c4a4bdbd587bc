/*
 * Prints a failing exception's text to standard error and names the configuration backup file in
 * the private folder.
 */
#include "gui/shell/crash_report.h"

#include "platform/private_temp.h"

#include <cstdio>

namespace crashrpt {

void install() {}

void run(const void*, const std::exception& e)
{
    std::fprintf(stderr, "%s\n", e.what());
    std::fflush(stderr);
}

boost::filesystem::path config_backup_path()
{
    return platform::private_temp_dir() / "conf.zlt7";
}

} // namespace crashrpt
