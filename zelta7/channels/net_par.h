// Where the value of a channel lives on the network of a communication module's port: the
// external device, the address space and data type, the byte order of analog values, the
// polling mode and the parameter address. Every channel carries one; it matters only while
// the channel's group is bound to such a port.
#pragma once

#include "common/s11n.h"
#include "common/tagged_enum.h"

#include <cstdint>
#include <type_traits>
#include <vector>

class channel;
class validator;

// Address spaces, named after the Modbus read functions 1 to 4.
struct qx_addr_space_definition {
    TAGGED_ENUM_NAME(qx_addr_space_definition);
    static std::vector<tagged_enum_row> build();
    static const std::vector<tagged_enum_row>& values();
    // The spaces of discrete values (coils, discrete inputs): rows 0 and 1.
    static const std::vector<tagged_enum_row>& discrete_values();
    // The spaces of analog values (holding and input registers): rows 2 and 3.
    static const std::vector<tagged_enum_row>& analog_values();
};

struct qx_data_size_definition {
    TAGGED_ENUM_NAME(qx_data_size_definition);
    enum : std::uint32_t { real = 0, int_ = 1 };
    static std::vector<tagged_enum_row> build();
    static const std::vector<tagged_enum_row>& values();
};

// Byte orders of a 4-byte analog value; the captions show the order.
struct qx_reverse_analog_definition {
    TAGGED_ENUM_NAME(qx_reverse_analog_definition);
    static std::vector<tagged_enum_row> build();
    static const std::vector<tagged_enum_row>& values();
};

class net_par {
public:
    std::uint32_t dev_addr = 1;
    tagged_enum<qx_addr_space_definition> data_space {2};
    tagged_enum<qx_data_size_definition> data_size {qx_data_size_definition::real};
    bool single_poll = false;
    tagged_enum<qx_reverse_analog_definition> reverse_analog {0};
    std::uint32_t par_addr = 1;

    // The keys, into and from the channel's child "net_par". An absent key keeps its field;
    // an enumeration key of another letter case is the same key, an unknown one fails.
    void save(s11n::storage& node) const;
    void load(const s11n::storage& node);

    // Compares with other for channel, stopping at the first difference, which goes into
    // store as an error (null: compare only). On a zelbus port only the two addresses count;
    // otherwise the address space too, and for analog channels the data type, polling mode
    // and byte order.
    bool check(validator* store, const net_par& other, const channel& ch) const;

    // The 4 bytes of a channel record. A zelbus parameter address travels 1 lower than it is
    // shown; only the named bits of byte 1 are touched.
    void to_device(std::uint8_t* bytes, bool modbus) const;
    void from_device(const std::uint8_t* bytes, bool modbus);
};

namespace s11n {
// Older files may lack the whole child.
template <>
struct never_required<net_par> : std::true_type {};
} // namespace s11n

// Lets s11n::storage::get read the parameters from a child node.
void read_value(const s11n::storage& node, net_par& out);
