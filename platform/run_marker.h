// Named run markers: a program that runs holds one, another asks whether it is held.
//
// A marker is a lock on a file named after it in the private per-user temporary folder
// (platform::private_temp_dir), so it belongs to one user. The lock goes with the process
// that holds it, however that process ends: a marker never outlives its program, even when
// the program is killed; the file itself may stay and means nothing by itself.
#pragma once

#include <string>

namespace platform {

// The emulator's marker: held while the emulator runs.
constexpr const char* emulator_marker_name = "EmulatorZelbusIPMutex";

class run_marker {
public:
    // Takes the marker. held() tells whether that worked (another holder, or no private
    // folder, leaves it unheld). Never throws.
    explicit run_marker(const std::string& name) noexcept;
    run_marker(const run_marker&) = delete;
    run_marker& operator=(const run_marker&) = delete;
    // Releases it.
    ~run_marker();

    bool held() const noexcept { return fd_ >= 0; }

    // Whether some process holds the marker now (this process's own holding counts).
    static bool exists(const std::string& name) noexcept;

private:
    int fd_ = -1;
};

} // namespace platform
