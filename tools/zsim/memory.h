// The byte-addressed memory image of one simulated device.
//
// Every protocol the simulator speaks (zelbus, and Modbus with byte-addressed registers)
// reads and writes this one image, so what one protocol writes the other reads back. The
// image lives in process memory, or in a data file: then every read and write goes to the
// file's device memory, and what the host writes is in the file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace comm {
class datfile;
}

namespace zsim {

class memory {
public:
    explicit memory(std::uint32_t size, std::uint8_t fill = 0);
    ~memory();
    memory(memory&&) noexcept;
    memory& operator=(memory&&) noexcept;

    // Puts a data file behind the image: its device memory replaces the bytes held so far.
    // The image keeps its size; memory the file does not hold yet reads as zeros.
    void attach(std::unique_ptr<comm::datfile> file);
    comm::datfile* file() const noexcept { return file_.get(); }

    std::uint32_t size() const noexcept { return size_; }
    // False (and nothing copied) when the range leaves the image.
    bool read(std::uint32_t address, std::uint8_t* out, std::uint32_t count) const;
    bool write(std::uint32_t address, const std::uint8_t* data, std::uint32_t count);
    bool contains(std::uint32_t address, std::uint32_t count) const noexcept;

private:
    std::vector<std::uint8_t> bytes_;
    std::uint32_t size_;
    std::unique_ptr<comm::datfile> file_;
};

} // namespace zsim
