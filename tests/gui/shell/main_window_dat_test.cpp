// Device image files opened into the main window's configuration: files written with the
// data-file creator, read as a processor's or a panel's image; every refusal leaves the
// project as it was.
#include "gui/shell/main_window.h"

#include "comm/datfile.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/history/block_store.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/program/program_records.h"
#include "zelta7/zelta7.h"

#include "support/device_lists_keeper.h"
#include "support/error_text.h"
#include "support/full_config.h"
#include "support/temp_dir.h"
#include "support/temp_registry.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <boost/filesystem.hpp>

#include <memory>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

constexpr std::size_t panel_position = 2;

version panel_version()
{
    version v {module_modif(device_code::panel_1553)};
    v.verpo = 1;
    v.modpo = 71;
    return v;
}

// A small installation of the default processor (a new project's type) with two
// regulators, a table and a panel at position 2 with its module on the bus.
std::unique_ptr<zelta7> installation_with_panel()
{
    auto root = std::make_unique<zelta7>();
    root->set_cold_restart(true);
    root->regs.resize(2);
    root->regs.at(1).enabled = true;
    root->tables.resize(1);
    root->prog.resize(2);
    root->modules.make_module(device_code::panel_1553, false).address = static_cast<std::uint32_t>(41 + panel_position);
    panel& p = root->panels[panel_position];
    p.set_version(panel_version());
    p.config.buttons[0].enabled = true;
    p.config.buttons[0].text = "Start";
    p.config.light_level = 12;
    return root;
}

class open_dat : public test::temp_registry {
protected:
    QString name_of(const fs::path& p) const { return QString::fromStdString(p.string()); }

    // The processor's image under its upper-case name.
    fs::path processor_image(zelta7& root, std::uint32_t serial)
    {
        const comm::datfile_location location {serial, dir_.path()};
        comm::datfile file(&root, location, root.cpu.ver.pack());
        root.cpu.write(file);
        return file.file_path();
    }

    fs::path panel_image(zelta7& root, std::size_t position, std::uint32_t serial)
    {
        const comm::datfile_location location {serial, dir_.path()};
        panel& p = root.panels[position];
        comm::datfile file(&root, location, p.ver.pack());
        p.write(file);
        return file.file_path();
    }

    // A file with nothing but the header of a device of that type.
    fs::path bare_image(std::uint32_t type_code, std::uint32_t serial)
    {
        zelta7 root;
        const comm::datfile_location location {serial, dir_.path()};
        comm::datfile file(&root, location, version(module_modif(type_code)).pack());
        return file.file_path();
    }

    test::temp_dir dir_ {"zcfg7-dat"};

private:
    test::device_lists_keeper kept_;
};

// The open ends with the window idle again and the normal cursor, also after an error.
void expect_left_clean(const main_window& w)
{
    EXPECT_TRUE(w.idle());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace

TEST_F(open_dat, a_processor_image_fills_the_project_and_keeps_the_texts_the_image_lacks)
{
    auto device = test::make_full_config();
    device->set_cold_restart(true);
    const std::size_t read_count = device->prog.size();
    ASSERT_GE(read_count, 3u);
    ASSERT_GE(device->regs.size(), 1u);
    const fs::path image = processor_image(*device, 4711);

    main_window w;
    zelta7* root = w.root();
    *root = *device;
    // The project holds two subprograms fewer than the image, with descriptions, and other
    // texts and values of its own.
    root->prog.resize(read_count - 2);
    for (std::size_t i = 0; i < root->prog.size(); ++i)
        root->prog.at(i).description = "Kept " + std::to_string(i);
    root->regs.at(0).descr = "Window loop";
    root->regs.at(0).Umax = device->regs.at(0).Umax + 7.0f;
    root->cpu.serial = 1;
    root->loaded = 0;
    const QString path_before = w.current_path();

    w.open_dat(name_of(image));

    EXPECT_EQ(w.root(), root);
    EXPECT_EQ(root->loaded, 1);
    EXPECT_EQ(root->cpu.serial, 4711u);
    EXPECT_EQ(root->regs.size(), device->regs.size());
    EXPECT_EQ(root->regs.at(0).Umax, device->regs.at(0).Umax);
    EXPECT_EQ(root->regs.at(0).descr, "Window loop");
    ASSERT_EQ(root->prog.size(), read_count);
    for (std::size_t i = 0; i < read_count; ++i)
        EXPECT_EQ(root->prog.at(i).description, i < read_count - 2 ? "Kept " + std::to_string(i) : std::string()) << i;
    EXPECT_EQ(root->prog.at(0).caption(), device->prog.at(0).caption());
    EXPECT_EQ(w.current_path(), path_before);
    EXPECT_TRUE(w.navigation_history().empty());
    EXPECT_FALSE(w.isWindowModified());
    expect_left_clean(w);
}

TEST_F(open_dat, a_panel_image_needs_the_processor_first_then_replaces_its_panel)
{
    auto device = installation_with_panel();
    const fs::path cpu_image = processor_image(*device, 4711);
    const fs::path pnl_image = panel_image(*device, panel_position, 12345);
    EXPECT_EQ(pnl_image.filename(), "EEPR12345.DAT");

    main_window w;
    ASSERT_EQ(w.root()->loaded, 0);
    const zelta7 fresh(*w.root());
    EXPECT_EQ(test::error_text([&] { w.open_dat(name_of(pnl_image)); }), "Processor must be extracted first");
    EXPECT_TRUE(*w.root() == fresh);
    expect_left_clean(w);

    // Into a new project: the processor's image makes the processor known.
    w.open_dat(name_of(cpu_image));
    EXPECT_EQ(w.root()->loaded, 1);
    EXPECT_EQ(w.root()->regs.size(), device->regs.size());

    exch_params link;
    link.use_tcp = true;
    link.tcp_host = "10.9.8.7";
    w.root()->panels[panel_position].comm = link;
    const zelta7 before(*w.root());
    w.open_dat(name_of(pnl_image));

    const panel& read = w.root()->panels[panel_position];
    EXPECT_EQ(read.serial, 12345u);
    EXPECT_EQ(read.ver.modif.value(), device_code::panel_1553);
    EXPECT_EQ(read.config.buttons[0].text, "Start");
    EXPECT_TRUE(read.config.buttons[0].enabled);
    EXPECT_EQ(read.config.light_level, 12);
    EXPECT_EQ(read.comm, link);
    for (std::size_t i = 0; i < panel_list::panel_count; ++i)
        if (i != panel_position) {
            EXPECT_TRUE(w.root()->panels[i].compare(nullptr, before.panels[i])) << i;
        }
    // The processor's side stays as the processor image left it.
    zelta7 expected(*w.root());
    expected.panels = before.panels;
    EXPECT_TRUE(expected == before);
    expect_left_clean(w);
}

TEST_F(open_dat, every_refusal_leaves_the_project_as_it_was)
{
    auto device = installation_with_panel();
    const fs::path cpu_image = processor_image(*device, 4711);

    // A panel image whose number byte names no panel.
    const fs::path bad_number = panel_image(*device, panel_position, 4712);
    {
        comm::datfile file(device.get(), comm::datfile_location {4712, dir_.path()});
        const std::uint8_t byte = 40;
        file.write_memory(device->panels[panel_position].image_address(panel_header_base) + 1, &byte, 1);
    }
    // The processor's image cut short, its name and header agreeing.
    const fs::path truncated = processor_image(*device, 4713);
    fs::resize_file(truncated, fs::file_size(truncated) / 3);
    const fs::path truncated_panel = panel_image(*device, panel_position, 4718);
    fs::resize_file(truncated_panel, fs::file_size(truncated_panel) * 2 / 3);
    // A header whose serial is not the name's.
    const fs::path other_serial = dir_.path() / "other" / "eepr4714.dat";
    fs::create_directories(other_serial.parent_path());
    fs::copy_file(cpu_image, other_serial);

    auto full = test::make_full_config();
    full->set_cold_restart(true);
    const fs::path full_image = processor_image(*full, 4717);

    struct refusal {
        const char* what;
        fs::path path;
        std::string message; // the whole message, or with a leading '~' a part of it
    };
    const std::vector<refusal> refusals = {
        {"no image name", cpu_image.parent_path() / "image.dat", "Invalid .DAT file name"},
        {"three digits", cpu_image.parent_path() / "eepr471.dat", "Invalid .DAT file name"},
        {"six digits", cpu_image.parent_path() / "eepr471100.dat", "Invalid .DAT file name"},
        {"an input module's image", bare_image(273, 4715), "Unknown .DAT file"},
        {"a link module's image", bare_image(device_code::qx410, 4716), "Unknown .DAT file"},
        {"a panel number below 41", bad_number, "Invalid panel number 40"},
        {"a truncated processor image", truncated, "~Data read error"},
        {"a truncated panel image", truncated_panel, "~Data read error"},
        {"another serial in the header", other_serial, "Invalid data format"},
        {"a missing file", dir_.path() / "eepr4799.dat", "Data read error"},
        // The processor's read checks the image against the project's processor type.
        {"another processor type", full_image, "~Module type mismatch"},
    };

    main_window w;
    w.open_dat(name_of(cpu_image));
    zelta7* root = w.root();
    root->regs.at(0).descr = "Window loop";
    root->prog.at(0).description = "Main loop";
    const zelta7 before(*root);
    for (const refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        const std::string message = test::error_text([&] { w.open_dat(name_of(r.path)); });
        EXPECT_NE(message, "no error");
        if (r.message[0] == '~') {
            EXPECT_NE(message.find(r.message.substr(1)), std::string::npos) << message;
        } else {
            EXPECT_EQ(message, r.message);
        }
        EXPECT_EQ(w.root(), root);
        EXPECT_TRUE(*root == before);
        EXPECT_EQ(root->loaded, before.loaded);
        EXPECT_EQ(root->cpu.serial, before.cpu.serial);
        EXPECT_EQ(root->regs.at(0).descr, "Window loop");
        EXPECT_EQ(root->prog.at(0).description, "Main loop");
        expect_left_clean(w);
    }
}
