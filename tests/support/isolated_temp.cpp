// Every test process gets a temporary folder of its own, so that tests which read the
// exceptions log or other fixed-name files never see records of tests running beside them.
#include <boost/filesystem.hpp>

#include <cstdlib>
#include <string>

namespace {

struct isolated_temp {
    std::string dir;
    isolated_temp()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/zcfg7-test-XXXXXX";
        if (char* made = ::mkdtemp(pattern.data())) {
            dir = made;
            ::setenv("TMPDIR", dir.c_str(), 1);
        }
    }
    ~isolated_temp()
    {
        if (!dir.empty()) {
            boost::system::error_code ec;
            boost::filesystem::remove_all(dir, ec);
        }
    }
};

const isolated_temp the_isolated_temp;

} // namespace
