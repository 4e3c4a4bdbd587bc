/*
 * Checks the image-area layout of the processor types 785 and 801. It confirms that consecutive
 * areas abut, and it pins the bases and sizes of the settings, program image, password and
 * per-module records. It also checks how an address in the 785 layout carries over to the 801
 * layout, and which processor and firmware letter clear the per-module network area. The
 * record-address helpers are tested at both ends of bus addresses 1 to 31 and just outside them.
 */
#include "zelta7/devices/memory_map.h"

#include "zelta7/devices/processor.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Areas from base 0 up to the program image, in address order; each must end exactly where the
// next begins.
const image_area address_run[] = {
    image_area::module_records, image_area::group_links, image_area::settings,
    image_area::discrete_inputs, image_area::analog_inputs, image_area::discrete_outputs,
    image_area::analog_outputs, image_area::program_header, image_area::program_image,
};

// Areas from the regulator header on; the password is checked apart, since on the 801 the
// link-port records sit between the network records and the password.
const image_area tail_run[] = {
    image_area::regulator_header, image_area::regulators, image_area::nodes,
    image_area::links, image_area::module_net_records,
};

} // namespace

// The areas follow one another without gaps in both layouts: from the module records to the
// program image, and from the regulator header to the password.
TEST(memory_map, areas_follow_one_another_in_both_layouts)
{
    for (std::uint32_t type : { 785u, 801u }) {
        for (std::size_t i = 0; i + 1 < std::size(address_run); ++i)
            EXPECT_EQ(image_area_base(address_run[i], type) + image_area_size(address_run[i], type),
                      image_area_base(address_run[i + 1], type))
                << type << " area " << i;
        for (std::size_t i = 0; i + 1 < std::size(tail_run); ++i)
            EXPECT_EQ(image_area_base(tail_run[i], type) + image_area_size(tail_run[i], type),
                      image_area_base(tail_run[i + 1], type))
                << type << " tail area " << i;
        // The program image reaches up to the regulator header, and its sub-areas may use at
        // most the program limit of the type.
        EXPECT_LE(image_area_base(image_area::program_image, type)
                      + image_area_size(image_area::program_image, type),
                  image_area_base(image_area::regulator_header, type));
    }
    // The settings block ends exactly where the discrete inputs begin.
    EXPECT_EQ(1408u + 48u, image_area_base(image_area::discrete_inputs, 785));
    // The 801's settings block is 136 bytes against the 785's 48, so the 801's discrete inputs
    // start 88 higher, at 1544 instead of 1456.
    EXPECT_EQ(1408u + 136u, image_area_base(image_area::discrete_inputs, 801));
    EXPECT_EQ(180000u, image_area_size(image_area::program_image, 785));
    // The doubled program image pushes the tail areas further on the 801: the regulator header
    // moves from 206796 to 392076.
    EXPECT_EQ(360000u, image_area_size(image_area::program_image, 801));
}

TEST(memory_map, password_and_link_port_records)
{
    // The 785 network records run up to its password; the 801's link-port records fill the
    // gap before its password.
    EXPECT_EQ(218912u + 620u, image_area_base(image_area::password, 785));
    // 620 is 31 network records of 20 bytes, one per bus address 1 to 31, so the 785 password
    // follows them directly at 219532.
    EXPECT_EQ(8u, image_area_size(image_area::password, 785));
    EXPECT_EQ(407596u, image_area_base(image_area::password, 801));
    EXPECT_EQ(8u, image_area_size(image_area::password, 801));
    // 407596 is the link-port base plus 31 records of 16 bytes.
    EXPECT_EQ(407100u + 31u * 16u, image_area_base(image_area::password, 801));
    EXPECT_EQ(407100u, image_area_base(image_area::link_port_records, 785));
    EXPECT_EQ(407100u, image_area_base(image_area::link_port_records, 801));
}

TEST(memory_map, maps_type_785_addresses_to_type_801)
{
    // One expected translation: an area base in the 785 layout and the same area's base in the 801
    // layout.
    struct mapping {
        std::uint32_t from, to;
    };
    // Every base of address_run and tail_run appears here, plus the password.
    const mapping table[] = {
        { 0, 0 }, { 1088, 1088 }, { 1408, 1408 }, { 1456, 1544 }, { 6576, 6664 },
        { 14256, 16904 }, { 19056, 21704 }, { 26736, 31944 }, { 26768, 31976 },
        { 206796, 392076 }, { 206800, 392080 }, { 218000, 404880 }, { 218656, 406224 },
        { 218912, 406480 }, { 219532, 407596 },
    };
    for (const mapping& m : table) {
        EXPECT_EQ(m.to, processor_image_address(m.from, 801)) << m.from;
        // Any type other than 801, including an unknown one such as 1234, returns the address
        // unchanged.
        EXPECT_EQ(m.from, processor_image_address(m.from, 785)) << m.from;
        EXPECT_EQ(m.from, processor_image_address(m.from, 1234)) << m.from;
    }
    processor proc;
    // A default-constructed processor maps like a non-801 type; setting ver.modif to 801 switches
    // it to the 801 mapping.
    EXPECT_EQ(1456u, processor_image_address(1456, proc));
    proc.ver.modif = 801u;
    EXPECT_EQ(1544u, processor_image_address(1456, proc));
    // Only area bases move: 1500 lies inside the discrete inputs but is no base, so it comes back
    // unchanged for either type, as does the link-port base.
    EXPECT_EQ(1500u, processor_image_address(1500, proc));
    EXPECT_EQ(1500u, processor_image_address(1500, 801));
    EXPECT_EQ(1500u, processor_image_address(1500, 785));
    EXPECT_EQ(407100u, processor_image_address(407100, 801));
}

TEST(memory_map, net_area_is_cleared_by_801_and_by_785_from_letter_d)
{
    // On the 785 the network area is cleared from letter 'D' on but not for 'C'; on the 801 it is
    // cleared for any letter.
    EXPECT_FALSE(clears_module_net_area(785, 'C'));
    EXPECT_TRUE(clears_module_net_area(785, 'D'));
    EXPECT_TRUE(clears_module_net_area(785, 'S'));
    EXPECT_TRUE(clears_module_net_area(801, 'C'));
    EXPECT_TRUE(clears_module_net_area(801, 'A'));
}

TEST(memory_map, per_module_records_exist_for_bus_addresses_1_to_31)
{
    // Record a sits at the network base + 20 * (a - 1), so address 31 gives 218912 + 600.
    EXPECT_EQ(218912u, module_net_record_address(1, 785));
    EXPECT_EQ(218912u + 20u, module_net_record_address(2, 785));
    EXPECT_EQ(406480u + 20u, module_net_record_address(2, 801));
    EXPECT_EQ(218912u + 600u, module_net_record_address(31, 785));
    // Link-port records are 16 bytes each from 407100: address 3 gives 407100 + 32 and address 31
    // gives 407100 + 480.
    EXPECT_EQ(407100u + 32u, link_port_record_address(3));
    EXPECT_EQ(407100u + 480u, link_port_record_address(31));
    // Both helpers reject 0 and anything above 31 with out_of_range, up to the largest 32-bit
    // value.
    for (std::uint32_t a : { 0u, 32u, 63u, 0xFFFFFFFFu }) {
        EXPECT_THROW(module_net_record_address(a, 785), std::out_of_range) << a;
        EXPECT_THROW(link_port_record_address(a), std::out_of_range) << a;
    }
}
