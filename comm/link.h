// The byte transport under the wire protocols: write a whole frame, read a given number of
// bytes, drop whatever is pending and start afresh.
#pragma once

#include <cstdint>
#include <string>

namespace comm {

class link {
public:
    link(const link&) = delete;
    link& operator=(const link&) = delete;
    virtual ~link();

    // Drops pending data and re-arms the link; may throw.
    virtual void reset() = 0;
    // True when all count bytes went out. Transport failures are reported here, not thrown.
    virtual bool write(const std::uint8_t* bytes, std::uint32_t count) = 0;
    // True when exactly count bytes arrived in time; received tells how many did (where the
    // link knows it).
    virtual bool read(std::uint8_t* destination, std::uint32_t count, std::uint32_t& received) = 0;
    // The text of the link's last error; empty where the link keeps none.
    virtual std::string error_text() const;

    // False for a serial line, true for a network connection.
    bool network() const noexcept { return network_; }

protected:
    explicit link(bool network) noexcept : network_(network) {}

private:
    bool network_;
};

} // namespace comm
