// The device image file name rule: which paths name an image file and whose serial number
// they carry.
#include "comm/datfile_name_rule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct name_case {
    const char* path;
    bool matches;
    std::uint32_t serial;
    const char* head;
};

const name_case name_cases[] = {
    {"eepr0007.dat", true, 7, ""},
    {"EEPR0007.DAT", true, 7, ""},
    {"/media/usb/EePr1234.dAt", true, 1234, "/media/usb/"},
    {"/media/usb/eepr12345.dat", true, 12345, "/media/usb/"},
    // Five digits are held whole: no 16-bit truncation.
    {"/media/usb/eepr99999.dat", true, 99999, "/media/usb/"},
    {"/media/usb/eepr65536.dat", true, 65536, "/media/usb/"},
    {"/a/backup_eepr0042.dat", true, 42, "/a/backup_"},
    // Three and six digits, and a number beyond 32 bits.
    {"eepr123.dat", false, 0, ""},
    {"eepr123456.dat", false, 0, ""},
    {"eepr4294967296.dat", false, 0, ""},
    {"eepr99999999999999999999.dat", false, 0, ""},
    // The dot is a dot.
    {"eepr1234xdat", false, 0, ""},
    {"eepr1234_dat", false, 0, ""},
    // The serial comes from the file's own name only.
    {"eepr1234.dat.bak", false, 0, ""},
    {"/x/eepr1234.dat/image.dat", false, 0, ""},
    {"/x/eepr1234.dat5.dat", false, 0, ""},
    {"eepr1234.upl", false, 0, ""},
    {"epr1234.dat", false, 0, ""},
    {"1234.dat", false, 0, ""},
    {".dat", false, 0, ""},
    {"", false, 0, ""},
    // Digits of other scripts (Arabic-Indic one to four in UTF-8) are no serial.
    {"eepr\xd9\xa1\xd9\xa2\xd9\xa3\xd9\xa4.dat", false, 0, ""},
    {"eepr12 34.dat", false, 0, ""},
    {"eepr-1234.dat", false, 0, ""},
};

class datfile_name_rule : public ::testing::TestWithParam<name_case> {};

} // namespace

TEST_P(datfile_name_rule, matches_and_reads_the_serial)
{
    const name_case& c = GetParam();
    const auto match = comm::match_datfile_name(c.path);
    ASSERT_EQ(match.has_value(), c.matches) << c.path;
    if (!match)
        return;
    EXPECT_EQ(match->serial, c.serial) << c.path;
    EXPECT_EQ(match->head, c.head) << c.path;
}

INSTANTIATE_TEST_SUITE_P(paths, datfile_name_rule, ::testing::ValuesIn(name_cases));
