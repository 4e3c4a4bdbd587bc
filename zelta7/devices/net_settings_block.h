// The processor's settings block: its record at device address 1408, 48 bytes for type 785
// and 136 for type 801. The panels receive a copy of it at the same address.
#pragma once

#include <cstdint>
#include <vector>

class processor;

// The block's length for the processor's type; 0 for a type without one.
std::uint32_t net_settings_block_size(const processor& cpu);
// Fills block (of net_settings_block_size bytes, zeroed first). A port setting outside its
// definition raises that enumeration's out-of-range error and leaves block as it was.
void pack_net_settings(const processor& cpu, std::vector<std::uint8_t>& block);
// The reverse, for a block read back from the device (of net_settings_block_size bytes;
// nothing changes for a block of another length). Port settings that their definitions lack
// become the definitions' first values. The interfaces' net addresses the block does not
// hold: the second LAN and the virtual interfaces take those of the first.
void unpack_net_settings(processor& cpu, const std::vector<std::uint8_t>& block);
