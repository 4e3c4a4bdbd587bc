// A configuration object written into a data file, read back and verified, as the export
// and the verification against a file do it.
#include "comm/datfile.h"
#include "common/s11n.h"
#include "common/validator.h"
#include "support/temp_dir.h"
#include "zelta7/unit.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <fstream>
#include <vector>

namespace fs = boost::filesystem;
using bytes = std::vector<std::uint8_t>;

namespace {

// One device record of 300 bytes at an odd address.
class record_unit : public leaf_unit {
public:
    static const std::uint32_t address = 0x1235;
    bytes value = bytes(300, 0);
    bool save_modules = false;

    std::string display_name() const override { return "Processor"; }
    unit* clone() const override { return new record_unit(*this); }

protected:
    void do_save(s11n::storage&) const override {}
    void do_load(const s11n::storage&) override {}
    void do_write(protocol& p) override
    {
        p.write_memory(address, value.data(), std::uint32_t(value.size()));
        if (save_modules)
            p.save_mod();
    }
    void do_read(protocol& p) override
    {
        p.read_memory(address, value.data(), std::uint32_t(value.size()));
    }
    void do_verify(validator& report, protocol& p) override
    {
        bytes on_device(value.size());
        p.read_memory(address, on_device.data(), std::uint32_t(on_device.size()));
        report.add(on_device == value, "Record", this);
    }
    void do_validate(validator&) override {}
};

} // namespace

TEST(datfile_unit, write_read_verify_and_a_refused_service)
{
    const test::temp_dir temp("zcfg7-datunit");
    const fs::path& dir = temp.path();
    const comm::datfile_location loc {321, dir};

    record_unit written;
    for (std::size_t i = 0; i < written.value.size(); ++i)
        written.value[i] = std::uint8_t(i * 7 + 3);
    {
        comm::datfile f(nullptr, loc, {'q', 0x03, 1, 'S', 0, 0x11});
        written.write(f);
    }

    {
        comm::datfile f(nullptr, loc);
        record_unit read;
        read.read(f);
        EXPECT_EQ(read.value, written.value);
        validator report;
        written.verify(report, f);
        EXPECT_TRUE(report.empty());
    }

    // A byte changed in the file is a difference; verifying leaves the file as it is.
    const fs::path file = comm::datfile_name(loc, true);
    {
        std::fstream io(file.string(), std::ios::binary | std::ios::in | std::ios::out);
        io.seekp(512 + record_unit::address + 10);
        io.put(char(0x5A));
    }
    const auto size_before = fs::file_size(file);
    {
        comm::datfile f(nullptr, loc);
        validator report;
        written.verify(report, f);
        EXPECT_EQ(report.size(), 1u);
    }
    EXPECT_EQ(fs::file_size(file), size_before);

    // A service a data file does not have fails the object's write with its name in front.
    {
        comm::datfile f(nullptr, loc);
        written.save_modules = true;
        try {
            written.write(f);
            ADD_FAILURE() << "written";
        } catch (const unit::write_error& e) {
            EXPECT_EQ(std::string(e.what()), "Processor: write error. Unsupported operation");
        }
    }
}
