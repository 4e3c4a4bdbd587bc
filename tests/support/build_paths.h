// Where the tests and benchmarks find the source tree and the programs they start. The build
// writes these places into zcfg7_paths.txt beside each test and benchmark executable, and the
// executable reads them at run time: compiled in, the build folder's absolute path would make
// every test file differ between two clones and defeat the compiler cache.
#pragma once

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace test {

namespace build_paths_detail {

inline std::string executable_dir()
{
    std::string buf(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", &buf[0], buf.size() - 1);
    if (n <= 0)
        throw std::runtime_error("the test executable's own path is unknown");
    buf.resize(static_cast<std::size_t>(n));
    const auto slash = buf.rfind('/');
    return slash == std::string::npos ? std::string(".") : buf.substr(0, slash);
}

// key=value lines; a missing file or key is an error, never an empty path that would send a
// test to the wrong place.
inline std::string lookup(const std::string& key)
{
    const std::string file = executable_dir() + "/zcfg7_paths.txt";
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("cannot read " + file + ": rebuild to write it");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, key.size() + 1, key + "=") == 0 && line.size() > key.size() + 1)
            return line.substr(key.size() + 1);
    throw std::runtime_error(file + " names no " + key);
}

} // namespace build_paths_detail

// The repository's root.
inline const std::string& source_dir()
{
    static const std::string path = build_paths_detail::lookup("source");
    return path;
}

// The build folder's root.
inline const std::string& build_dir()
{
    static const std::string path = build_paths_detail::lookup("build");
    return path;
}

// The device simulator's executable.
inline const std::string& zsim_path()
{
    static const std::string path = build_paths_detail::lookup("zsim");
    return path;
}

// The program's executable.
inline const std::string& zcfg7_path()
{
    static const std::string path = build_paths_detail::lookup("zcfg7");
    return path;
}

} // namespace test
