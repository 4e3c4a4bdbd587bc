// The byte areas that the process objects keep in the processor's program area: built by
// appending little-endian fields, and parsed by a reader that checks every field against the
// end of the area before it takes it (device data is outside input).
#pragma once

#include "zelta7/channels/channel_record.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

class area_writer {
public:
    void u8(std::uint32_t v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
    void u16(std::uint32_t v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // Rounded to five decimals first, as every real that goes to a device.
    void real(float v)
    {
        bytes.resize(bytes.size() + 4);
        channel_record::put_real(bytes.data() + bytes.size() - 4, v);
    }
    std::uint32_t size() const { return static_cast<std::uint32_t>(bytes.size()); }

    std::vector<std::uint8_t> bytes;
};

class area_reader {
public:
    // fail is called, and must throw, when a field runs past the end.
    area_reader(const std::vector<std::uint8_t>& area, std::function<void()> fail)
        : p_(area.data()), end_(area.data() + area.size()), fail_(std::move(fail))
    {
    }

    std::uint8_t u8()
    {
        need(1);
        return *p_++;
    }
    std::uint32_t u16()
    {
        need(2);
        const std::uint32_t v = p_[0] | static_cast<std::uint32_t>(p_[1]) << 8;
        p_ += 2;
        return v;
    }
    std::uint32_t u32()
    {
        need(4);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(p_[i]) << (8 * i);
        p_ += 4;
        return v;
    }
    float real()
    {
        need(4);
        const float v = channel_record::get_real(p_);
        p_ += 4;
        return v;
    }

    // The reader's failure, for a field whose value the area cannot hold.
    [[noreturn]] void fail()
    {
        fail_();
        throw std::out_of_range("area_reader");
    }

private:
    void need(std::size_t n)
    {
        if (static_cast<std::size_t>(end_ - p_) < n) {
            fail_();
            throw std::out_of_range("area_reader"); // a fail that returned reads nothing more
        }
    }

    const std::uint8_t* p_;
    const std::uint8_t* end_;
    std::function<void()> fail_;
};
