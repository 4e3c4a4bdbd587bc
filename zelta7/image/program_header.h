// The 32-byte header in front of the processor's program area.
//
// The program area holds four areas one after another: the packed program, the cyclogram, the
// programmed tasks and the value tables. The header keeps five cumulative offsets into the
// area (program, cyclogram, tasks, tables, end); during a processor write each area's writer
// sets the offset of the next one, so the areas are written in that order. Words 5 to 7 mean
// nothing to the tool and travel back unchanged. No offset may pass the program memory.
#pragma once

#include "common/exception.h"

#include <array>
#include <cstdint>
#include <memory>

class protocol;

class program_header {
public:
    // "Program size exceeded"
    class size_error : public exception {
    public:
        size_error();
        size_error(const size_error&) = default;
        ~size_error() noexcept override;
    };

    static constexpr std::uint32_t byte_size = 32;
    using bytes = std::array<std::uint8_t, byte_size>;

    // All words zero, for a processor of that type code.
    explicit program_header(std::uint32_t processor_type = 785) noexcept;

    // The device addresses of the header and of the area behind it.
    static std::uint32_t header_address(std::uint32_t processor_type);
    static std::uint32_t area_base(std::uint32_t processor_type);
    // 180000 bytes, 360000 for the 801.
    static std::uint32_t limit(std::uint32_t processor_type);

    std::uint32_t processor_type() const noexcept { return processor_type_; }
    std::uint32_t word(std::size_t i) const { return words_.at(i); }

    // Reads the header of the processor that the protocol's configuration describes (its type
    // code becomes this header's).
    void read(protocol& p);
    void write(protocol& p) const;

    // The stored form, little-endian words.
    bytes to_bytes() const;
    void from_bytes(const bytes& b) noexcept;

    // Each setter fixes the end of its area from the one before and checks it.
    void set_program_size(std::uint32_t n);
    void set_cyclogram_size(std::uint32_t n);
    void set_tasks_size(std::uint32_t n);
    void set_tables_size(std::uint32_t n);

    // The difference of the two offsets around the area, after checking both. An area whose
    // end lies before its start is as implausible as one beyond the memory: size_error.
    std::uint32_t program_size() const;
    std::uint32_t cyclogram_size() const;
    std::uint32_t tasks_size() const;
    std::uint32_t tables_size() const;

    // Area base plus the area's offset.
    std::uint32_t program_address() const;
    std::uint32_t cyclogram_address() const;
    std::uint32_t tasks_address() const;
    std::uint32_t tables_address() const;

    // size_error when the offset passes the limit; the limit itself passes.
    void check_size(std::uint32_t offset) const;

    // The eight words sum to 0.
    bool is_empty() const noexcept;

private:
    std::uint32_t area_size(std::size_t first) const;
    void set_end(std::size_t word, std::uint32_t n);

    std::array<std::uint32_t, 8> words_ {};
    std::uint32_t processor_type_;
};

// The header that the running processor write is building, which the configuration's program
// holds. When the write has set none, the device's header is read and kept there, so that the
// areas written next land where the device's header has them and go on from each other.
std::shared_ptr<program_header> writing_header(protocol& p);
