// What the emulator start remembers per user (Qt settings of organisation "zcfg7", group
// "EmulSettings"), and the emulator's command line and data files.
#pragma once

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

struct emulator_settings {
    // The emulator executable's full path, with native separators.
    std::string emulfolder;
    // The emulator's own settings file, as typed; empty for none.
    std::string settfolder;
    // Index in the dialog's panel list: 0 "None", n the configuration's panel n - 1.
    int pan = 0;
    // Start the program stopped.
    bool init_stop = false;

    static emulator_settings load();
    void save() const;
};

// Where the emulator's data files go: the private per-user temporary folder, the processor
// under location number 1, a panel under 2.
constexpr unsigned emulator_cpu_serial = 1;
constexpr unsigned emulator_panel_serial = 2;

// "--auto", "--cpu" and the processor's file, "--panel" and the panel's file (when one is
// given), "--emul" and the settings path (when not empty), "--stop" "1".
std::vector<std::string> emulator_arguments(const boost::filesystem::path& cpu_file,
                                            const boost::filesystem::path& panel_file,
                                            const std::string& settings_file);
