// The byte-addressed memory image of one simulated device.
//
// Every protocol the simulator speaks (zelbus now, Modbus registers later) reads and writes
// this one image, so what one protocol writes the other reads back. The image lives in
// process memory; a file backing (a device image file standing in for the device) belongs
// behind this class, where the protocols never see it.
#pragma once

#include <cstdint>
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

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace zsim
