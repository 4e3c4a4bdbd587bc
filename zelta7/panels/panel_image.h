// A panel's memory image: the header block with the panel's own settings, the two access
// password slots, the panel number byte, the masks of trends and statistics to clear on old
// panels, and the root copy every panel verification reads the device into.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class panel;
class protocol;
class version;
class zelta7;

constexpr std::uint32_t panel_header_base = 2048;
constexpr std::uint32_t panel_header_size_70 = 88;
constexpr std::uint32_t panel_header_size = 108;
constexpr std::uint32_t panel_processor_block = 1408;

// The header block of a panel: 88 bytes below software version 71, 108 from it.
std::uint32_t panel_header_size_of(const panel& p);
std::vector<std::uint8_t> pack_panel_header_70(const panel& p);
std::vector<std::uint8_t> pack_panel_header_v1(const panel& p);
std::vector<std::uint8_t> pack_panel_header_v2(const panel& p);
// The packer for p's version.
std::vector<std::uint8_t> pack_panel_header(const panel& p);
void unpack_panel_header_70(panel& p, const std::uint8_t* block);
void unpack_panel_header_v1(panel& p, const std::uint8_t* block);
void unpack_panel_header_v2(panel& p, const std::uint8_t* block);
// The unpacker chosen by size and by `by`'s verpo (the verification's project panel).
void unpack_panel_header(panel& target, const panel& by, const std::uint8_t* block, std::uint32_t size);

// The panel index (0 to 7) an image holds. A byte other than 41 to 48 is a read error.
int read_panel_number(protocol& p, const version& v);

// Slot 0 or 1. A packed (eight-digit) slot refuses a password whose first eight characters
// are not all digits before anything is sent.
void write_panel_password(protocol& p, const std::string& password, const panel& pn, int slot);
std::vector<std::uint8_t> read_panel_password(protocol& p, const panel& pn, int slot);
std::uint32_t panel_password_address(const panel& pn, int slot);

// Panels below software version 69: which trends and statistics items to clear.
std::vector<std::uint8_t> trend_clear_mask(const panel& pn, protocol& p);
std::vector<std::uint8_t> stat_clear_mask(const panel& pn, protocol& p);

// A copy of the root the protocol serves, whose panel at pn's position has pn's version, so
// that it reads the same addresses; the protocol's root points at the copy until the end of
// the scope.
class panel_root_copy {
public:
    panel_root_copy(protocol& p, const panel& pn);
    panel_root_copy(const panel_root_copy&) = delete;
    panel_root_copy& operator=(const panel_root_copy&) = delete;
    ~panel_root_copy();

    zelta7& root() { return *copy_; }
    panel& target() { return *target_; }

private:
    protocol& p_;
    zelta7* previous_;
    std::unique_ptr<zelta7> copy_;
    panel* target_ = nullptr;
    std::unique_ptr<panel> loose_;
};
