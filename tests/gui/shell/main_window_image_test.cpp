// Device images written into data files by the window: the header's flash bytes by the
// panel's flash size, the password records by device type and letter, the cold-load flag,
// and nothing left open on any way out.
#include "gui/shell/main_window.h"

#include "comm/datfile.h"
#include "comm/datfile_location.h"
#include "gui/dialogs/progress_dlg.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/processor_image.h"
#include "zelta7/history/block_store.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/program/program_records.h"
#include "zelta7/zelta7.h"

#include "support/device_lists_keeper.h"
#include "support/error_text.h"
#include "support/exceptions_log.h"
#include "support/temp_dir.h"
#include "support/temp_registry.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <boost/filesystem.hpp>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

// Slot index of the panel under test in root.panels. make_panel also builds the module's bus
// address from it: 41 plus 1 gives 42.
constexpr std::size_t image_panel_slot = 1;

// Reads the whole file as raw bytes. If the file is missing, the vector is empty, and the callers'
// size checks and slice comparisons then fail instead of passing by accident.
std::vector<std::uint8_t> image_file_bytes(const fs::path& p)
{
    std::ifstream in(p.string(), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns n bytes starting at offset from. If the range runs past the end it returns an empty
// vector, which no expected value equals. For example, with 10 bytes, from 8 and n 4, 12 is
// greater than 10, so the result is empty.
std::vector<std::uint8_t> image_slice(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t n)
{
    if (from + n > bytes.size())
        return {};
    return std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(from + n));
}

// No progress dialog stays behind, whatever way the write ended.
bool image_progress_closed()
{
    // Only visible progress dialogs count. A dialog that still exists but is hidden does not fail
    // the check.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<progress_dlg*>(w) != nullptr && w->isVisible())
            return false;
    return true;
}

// Every write in a test goes into dir_, and kept_ lives as long as the fixture. Because a location
// is a serial plus this folder, reusing a serial rewrites the same file.
class image_files : public test::temp_registry {
protected:
    // The window's configuration with a panel of that type and letter at image_panel_slot,
    // its module on the bus.
    panel& make_panel(main_window& w, std::uint32_t type, std::uint8_t letter)
    {
        zelta7& root = *w.root();
        // Makes a module of the panel's type and gives it bus address 42 (41 plus the slot). This
        // is done before the panel in that slot gets its version.
        root.modules.make_module(type, false).address = static_cast<std::uint32_t>(41 + image_panel_slot);
        panel& p = root.panels[image_panel_slot];
        // The version starts from module_modif(type). Only its letter is replaced, so the panel
        // reports exactly the type and letter the case asks for.
        version v {module_modif(type)};
        v.modpo = letter;
        p.set_version(v);
        return p;
    }

    // The file the write made, read whole.
    std::vector<std::uint8_t> written(main_window& w, module_unit& device, std::uint32_t serial,
                                      const std::optional<std::string>& first, const std::string& second,
                                      bool cold = true)
    {
        // The serial and the temp folder together name the file. The password tests write twice
        // with one serial to compare a bare image with a full one at the same path.
        const comm::datfile_location target {serial, dir_.path()};
        w.write_image_files(device, target, first, second, cold);
        // The write has returned by now. So the bytes are whatever it left in the file that
        // datfile_name gives for this target with its flag set to true.
        return image_file_bytes(comm::datfile_name(target, true));
    }

    test::temp_dir dir_ {"zcfg7-image"};

private:
    test::device_lists_keeper kept_;
};

// The packed form of an eight-digit panel password: two digits per byte, low half first.
std::vector<std::uint8_t> image_packed_digits(const std::string& digits)
{
    std::vector<std::uint8_t> out;
    // i takes the values 0, 2, 4 and 6, so exactly four bytes come out and characters after the
    // eighth are ignored. For example, "12345678" packs to 0x21, 0x43, 0x65, 0x87.
    for (std::size_t i = 0; i + 1 < 8; i += 2)
        out.push_back(static_cast<std::uint8_t>((digits[i] - '0') | ((digits[i + 1] - '0') << 4)));
    return out;
}

} // namespace

TEST_F(image_files, the_header_takes_the_flash_codes_of_a_panel_and_none_for_the_processor)
{
    struct flash_case {
        std::uint32_t flash_size;
        std::uint8_t size_code;
        std::uint8_t kind_code;
    };
    // Each case is a flash size plus the two bytes expected at header offsets 284 and 285. The
    // test only requires that each size yields its own pair.
    const flash_case cases[] = {{0, 3, 2}, {1, 4, 2}, {2, 0, 3}};
    // serial is incremented before each write, so the three cases write files 21, 22 and 23 and
    // never reread an earlier one.
    std::uint32_t serial = 20;
    for (const flash_case& c : cases) {
        // A fresh window per case, so neither the previous panel nor the previous write's state
        // carries over.
        main_window w;
        panel& p = make_panel(w, device_code::panel_1553, 71);
        p.flash_size = tagged_enum<flash_size_definition>(c.flash_size);
        const std::vector<std::uint8_t> bytes = written(w, p, ++serial, std::nullopt, std::string());
        // The file must hold at least 287 bytes before offsets 284 and 285 can be indexed.
        ASSERT_GT(bytes.size(), 286u);
        EXPECT_EQ(bytes[284], c.size_code) << c.flash_size;
        EXPECT_EQ(bytes[285], c.kind_code) << c.flash_size;
        // The panel's identification stands in the header.
        EXPECT_EQ(bytes[20], 6u);
        // The six bytes at offset 21 are compared with the version's own pack(). So the header has
        // to follow whatever version the panel carries.
        EXPECT_EQ(image_slice(bytes, 21, 6), p.ver.pack());
        // Even after a successful write, no progress dialog may stay visible and the window must
        // be back to idle.
        EXPECT_TRUE(image_progress_closed());
        EXPECT_TRUE(w.idle());
    }

    // The processor gets no flash codes: both bytes are zero. Its identification still comes from
    // cpu.ver.
    main_window w;
    const std::vector<std::uint8_t> bytes = written(w, w.root()->cpu, 30, std::nullopt, std::string());
    ASSERT_GT(bytes.size(), 286u);
    EXPECT_EQ(bytes[284], 0u);
    EXPECT_EQ(bytes[285], 0u);
    EXPECT_EQ(image_slice(bytes, 21, 6), w.root()->cpu.ver.pack());
    // No override cursor may be left on the application after the write.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(image_files, the_cold_load_request_goes_into_the_root)
{
    main_window w;
    // Both writes use one root. The first passes false and the flag reads false; the second passes
    // true and it reads true. This checks that the argument is what sets the flag, in both
    // directions.
    written(w, w.root()->cpu, 40, std::nullopt, std::string(), false);
    EXPECT_FALSE(w.root()->cold_restart());
    written(w, w.root()->cpu, 41, std::nullopt, std::string(), true);
    EXPECT_TRUE(w.root()->cold_restart());
}

TEST_F(image_files, a_processor_takes_its_password_only_from_letter_p_on)
{
    const std::string password = "24681357abcdefgh";
    main_window w;
    processor& cpu = w.root()->cpu;

    // 'N': no slot for a device password; the file is the one written without any.
    cpu.ver.modpo = 'N';
    // Both writes use serial 50, so with_n replaces bare_n at the same path. Equal bytes show that
    // letter 'N' dropped both passwords.
    const std::vector<std::uint8_t> bare_n = written(w, cpu, 50, std::nullopt, std::string());
    const std::vector<std::uint8_t> with_n = written(w, cpu, 50, password, "13572468");
    EXPECT_TRUE(bare_n == with_n);
    // Besides equality, the first eight password characters must not appear anywhere in the file.
    EXPECT_EQ(test::count(std::string(with_n.begin(), with_n.end()), "24681357"), 0u);

    // 'P': the device password's first eight bytes at the processor's password address.
    cpu.ver.modpo = 'P';
    const comm::datfile_location target {51, dir_.path()};
    w.write_image_files(cpu, target, password, "13572468", true);
    comm::datfile file(w.root(), target);
    // The slot size is 8, so only the first eight of the sixteen characters can be stored.
    const std::uint32_t size = device_password_size(file);
    ASSERT_EQ(size, 8u);
    const std::vector<std::uint8_t> bytes = image_file_bytes(file.file_path());
    // The password address is relative to file.base(). Adding the base gives the offset within the
    // bytes just read.
    const std::uint32_t at = file.base() + device_password_address(file);
    EXPECT_EQ(image_slice(bytes, at, 8), std::vector<std::uint8_t>(password.begin(), password.begin() + 8));
    // The record read back is sixteen bytes: the eight stored characters followed by eight zero
    // bytes.
    const device_password back = read_device_password(file);
    EXPECT_EQ(std::string(back.begin(), back.begin() + 8), "24681357");
    EXPECT_EQ(std::string(back.begin() + 8, back.end()), std::string(8, '\0'));
}

TEST_F(image_files, panel_passwords_follow_the_type_and_letter)
{
    const std::string first = "12345678";
    const std::string second = "87654321";
    struct password_case {
        std::uint32_t type;
        std::uint8_t letter;
        bool second_written;
    };
    // For each panel type, an earlier letter writes only the first password. The letter after it,
    // and 'P' on the third type, writes both.
    const password_case cases[] = {
        {device_code::panel_1553, 'F', false},
        {device_code::panel_1553, 'G', true},
        {device_code::panel_1585, 'F', false},
        {device_code::panel_1585, 'H', true},
        {device_code::panel_1601, 'P', true},
    };
    // Each case takes the next serial (61 to 65). Within a case, the bare write and the full write
    // share that serial and therefore that file.
    std::uint32_t serial = 60;
    for (const password_case& c : cases) {
        main_window w;
        panel& p = make_panel(w, c.type, c.letter);
        // The bare image has a second password but no first one. The second must then be left out,
        // so this image shows the slots with no passwords in them.
        const std::vector<std::uint8_t> bare = written(w, p, ++serial, std::nullopt, second);
        const std::vector<std::uint8_t> bytes = written(w, p, serial, first, second);
        const comm::datfile_location target {serial, dir_.path()};
        comm::datfile file(w.root(), target);
        // Both slot addresses depend on the panel and are relative to the file's base, like the
        // processor's password address.
        const std::uint32_t slot0 = file.base() + panel_password_address(p, 0);
        const std::uint32_t slot1 = file.base() + panel_password_address(p, 1);
        const std::string label = std::to_string(c.type) + char(c.letter);
        // An eight-digit slot holds four packed bytes. Any other length uses a sixteen-byte field
        // with the text first and zeros after it.
        if (device_password_length(p.ver) == 8) {
            EXPECT_EQ(image_slice(bytes, slot0, 4), image_packed_digits(first)) << label;
            // When the letter takes no second password, slot 1 must keep exactly the bytes of the
            // bare image.
            EXPECT_EQ(image_slice(bytes, slot1, 4), c.second_written ? image_packed_digits(second) : image_slice(bare, slot1, 4)) << label;
        } else {
            std::vector<std::uint8_t> field0(16, 0), field1(16, 0);
            std::copy(first.begin(), first.end(), field0.begin());
            std::copy(second.begin(), second.end(), field1.begin());
            EXPECT_EQ(image_slice(bytes, slot0, 16), field0) << label;
            EXPECT_EQ(image_slice(bytes, slot1, 16), c.second_written ? field1 : image_slice(bare, slot1, 16)) << label;
        }
        // Outside the two slots the image is the one written without passwords.
        std::vector<std::uint8_t> masked = bytes;
        // n is the slot width for this layout: 4 packed bytes or 16 text bytes. Copying the bare
        // bytes over both slots undoes the passwords, so any other difference fails the
        // comparison.
        const std::size_t n = device_password_length(p.ver) == 8 ? 4 : 16;
        std::copy_n(bare.begin() + slot0, n, masked.begin() + slot0);
        std::copy_n(bare.begin() + slot1, n, masked.begin() + slot1);
        EXPECT_TRUE(masked == bare) << label;
        // Read back through the data file as the device would give it.
        const std::vector<std::uint8_t> back = read_panel_password(file, p, 0);
        EXPECT_EQ(std::string(back.begin(), back.begin() + 8), first) << label;
    }
}

TEST_F(image_files, without_a_first_password_nothing_password_related_is_written)
{
    main_window w;
    panel& p = make_panel(w, device_code::panel_1601, 'P');
    // Serial 70 is written twice: once with a second password, once with an empty one. Identical
    // bytes, with no trace of "87654321", show that the second password is ignored without a
    // first.
    const std::vector<std::uint8_t> none = written(w, p, 70, std::nullopt, "87654321");
    const std::vector<std::uint8_t> empty_second = written(w, p, 70, std::nullopt, std::string());
    EXPECT_TRUE(none == empty_second);
    EXPECT_EQ(test::count(std::string(none.begin(), none.end()), "87654321"), 0u);
}

TEST_F(image_files, a_refused_password_leaves_no_dialog_and_no_password_in_the_log)
{
    main_window w;
    panel& p = make_panel(w, device_code::panel_1553, 'G');
    const comm::datfile_location target {80, dir_.path()};
    // An eight-digit slot takes digits only.
    const std::string text = test::error_text([&] { w.write_image_files(p, target, std::string("pw-x9Q7z"), "1", true); });
    EXPECT_EQ(text, "The password must consist of eight digits");
    // The refused password must not reach the log in any form that contains its text.
    EXPECT_EQ(test::count(test::read_log(), "pw-x9Q7z"), 0u);
    // The failure path must close the progress dialog, return the window to idle and remove the
    // override cursor, just like success.
    EXPECT_TRUE(image_progress_closed());
    EXPECT_TRUE(w.idle());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
