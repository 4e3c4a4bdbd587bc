// A fresh private folder below the temporary one for a test to write into; it goes, with
// everything in it, when the object does.
#pragma once

#include <boost/filesystem.hpp>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace test {

class temp_dir {
public:
    // The folder's name is prefix followed by a few random characters.
    explicit temp_dir(const std::string& prefix = "zcfg7-test")
    {
        std::string pattern = (boost::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(&pattern[0]) == nullptr)
            throw std::runtime_error("no temporary folder could be made from " + pattern);
        path_ = pattern;
    }
    ~temp_dir()
    {
        boost::system::error_code ec;
        boost::filesystem::remove_all(path_, ec);
    }
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    const boost::filesystem::path& path() const { return path_; }

private:
    boost::filesystem::path path_;
};

} // namespace test
