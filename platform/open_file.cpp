/*
 * Opens files through one replaceable opener kept in a function-local static, by default xdg-open
 * run by launch_detached; open_file passes every path to it and install_file_opener swaps it.
 */
#include "platform/open_file.h"

#include "platform/launch.h"

#include <utility>

namespace platform {

namespace {

bool desktop_opener(const std::string& path)
{
    return launch_detached("xdg-open", {path}) > 0;
}

file_opener& opener_in_use()
{
    // Built on first use, so open_file and install_file_opener share this one object.
    static file_opener opener = desktop_opener;
    return opener;
}

} // namespace

bool open_file(const std::string& path) noexcept
{
    try {
        if (path.empty())
            return false;
        const std::string argument = path.front() == '/' ? path : "./" + path;
        return opener_in_use()(argument);
    } catch (...) {
        return false;
    }
}

file_opener install_file_opener(file_opener opener)
{
    if (!opener)
        opener = desktop_opener;
    return std::exchange(opener_in_use(), std::move(opener));
}

} // namespace platform
