// The byte-addressed memory image of one simulated device.
//
// Every protocol the simulator speaks (zelbus now, Modbus registers later) reads and writes
// this one image, so what one protocol writes the other reads back. The image lives in
// process memory; a file backing (a device image file standing in for the device) can be put
// behind load and save without touching the protocols.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zsim {

class memory {
public:
    explicit memory(std::uint32_t size, std::uint8_t fill = 0);

    std::uint32_t size() const noexcept { return static_cast<std::uint32_t>(bytes_.size()); }
    // False (and nothing copied) when the range leaves the image.
    bool read(std::uint32_t address, std::uint8_t* out, std::uint32_t count) const;
    bool write(std::uint32_t address, const std::uint8_t* data, std::uint32_t count);
    bool contains(std::uint32_t address, std::uint32_t count) const noexcept;

    // Copies a file's bytes into the image from address 0 (at most the image's size); false
    // when the file cannot be read.
    bool load(const std::string& path);
    // Writes the whole image to a file.
    bool save(const std::string& path) const;

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace zsim
