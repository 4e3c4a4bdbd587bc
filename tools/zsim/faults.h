// Faults the simulator injects on request, to drive the host's error handling.
//
// A fault applies to the next requests (optionally only those with one command byte) until
// its count runs out. The service decides what the device does (a refused command is not
// carried out); the transport decides what goes over the wire.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace zsim {

enum class fault_kind {
    none,
    refuse,        // the reply is the command byte and '*'; the command is not carried out
    bad_sum,       // serial: the frame's sum byte is wrong
    bad_crc,       // serial: the frame's CRC is wrong
    data_crc,      // memory read: the CRC of the data is wrong
    silence,       // no reply at all
    partial,       // the first half of the reply frame, then nothing
    echo,          // the request frame comes back first, then the reply
    noise,         // a few stray bytes before the reply frame
    flood,         // more than ten thousand stray bytes and no frame
    other_address, // TCP: the reply carries another device's address
    foreign,       // the reply's command byte is not the request's
    short_reply,   // a well-framed reply cut to half its content
};

// "refuse", "silence", ...; none for an unknown name.
fault_kind fault_from_name(const std::string& name);
const char* fault_name(fault_kind kind);
// The names of all faults, for the help text.
std::string fault_names();

class fault_plan {
public:
    // count < 0: for ever. command < 0: any command.
    void add(fault_kind kind, int count, int command);
    // Parses "KIND[:COUNT[:CMD]]" (COUNT a number or "always", CMD hexadecimal); false when
    // malformed.
    bool add(const std::string& text);
    void clear();
    // The fault for a request with this command byte; uses one count of it.
    fault_kind take(std::uint8_t command);

private:
    struct entry {
        fault_kind kind;
        int count;
        int command;
    };
    std::mutex guard_;
    std::vector<entry> entries_;
};

} // namespace zsim
