// Where the configuration lies in the processor's memory.
//
// The configuration is one byte image in the processor, and every object that owns a part
// of it writes and reads that area itself. The processor type decides the layout: 801 has a
// larger settings block, larger analog and regulator areas and a larger program area, so most
// areas move; every other type code (785 among them) uses the first layout. The areas follow
// one another without gaps up to the access password; the link-port records of the RS-485
// link modules sit at one address in both layouts (for 785 beyond the end of its layout).
#pragma once

#include "zelta7/devices/device_codes.h"

#include <cstdint>

class processor;

// The areas of the processor image, in address order.
enum class image_area : std::uint32_t {
    module_records,     // 64 module records of 17 bytes, by bus address
    group_links,        // which module serves each channel group
    settings,           // the processor's settings block
    discrete_inputs,
    analog_inputs,
    discrete_outputs,
    analog_outputs,
    program_header,     // offsets of the program, cyclogram, task and table sub-areas
    program_image,      // program, cyclogram, programmed tasks and tables
    regulator_header,
    regulators,
    nodes,
    links,
    module_net_records, // network records of the Ethernet link modules
    password,
    link_port_records,  // port records of the RS-485 link modules; 16 bytes per module
};

struct image_area_layout {
    std::uint32_t base_785;
    std::uint32_t base_801;
    // For the program image area: the most its sub-areas may use. For the link-port records:
    // the size of one record.
    std::uint32_t size_785;
    std::uint32_t size_801;
};

const image_area_layout& image_area_info(image_area area);

// True for the type code whose image uses the second layout.
constexpr bool is_wide_layout(std::uint32_t processor_type) noexcept { return processor_type == device_code::processor_801; }

std::uint32_t image_area_base(image_area area, std::uint32_t processor_type);
std::uint32_t image_area_size(image_area area, std::uint32_t processor_type);

// The address, for a processor of that type, of the area that starts at address_785 in the
// first layout. Addresses that start no area, and every address of a processor using the
// first layout, are returned unchanged.
std::uint32_t processor_image_address(std::uint32_t address_785, std::uint32_t processor_type);
std::uint32_t processor_image_address(std::uint32_t address_785, const processor& proc);

// Whether a write of the module area first clears the whole network record area: the 801
// always does, a 785 from firmware letter 'D' on (older firmware has no such area).
bool clears_module_net_area(std::uint32_t processor_type, std::uint8_t modpo) noexcept;

// Bounds of the per-module records: a module record exists for bus addresses 0 to 63; a
// network or port record only for 1 to 31, the addresses whose record ends before the
// password.
constexpr std::uint32_t module_record_size = 17;
constexpr std::uint32_t module_record_count = 64;
constexpr std::uint32_t group_link_table_size = 320;
constexpr std::uint32_t module_net_record_size = 20;
constexpr std::uint32_t link_port_record_size = 16;
constexpr std::uint32_t module_net_area_size = 620;
constexpr std::uint32_t last_linked_module_address = 31;

// Device address of the network record of the Ethernet link module at bus address a (1 to 31).
std::uint32_t module_net_record_address(std::uint32_t bus_address, std::uint32_t processor_type);
// Device address of the port record of the RS-485 link module at bus address a (1 to 31).
std::uint32_t link_port_record_address(std::uint32_t bus_address);
