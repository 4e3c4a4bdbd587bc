// Discrete inputs: two-state inputs of the controller (contacts), 40 groups of 16, and the
// list that writes, reads and verifies their 640 device records as one memory area.
#pragma once

#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channel_groups.h"
#include "zelta7/channels/channel_limits.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class protocol;

struct contact_type_definition {
    TAGGED_ENUM_NAME(contact_type_definition);
    enum : std::uint32_t { nr = 0, nz = 1 };
    static std::vector<tagged_enum_row> build();
};

class discrete_input : public channel {
public:
    static constexpr std::size_t record_size = 8;

    tagged_enum<contact_type_definition> contact;
    discrete_limit limit;
    bool break_ = false; // "break" in the file
    float bounce = 0.0f;  // contact bounce time, seconds; the device keeps tenths in a byte

    // "([dD][iI])(\d+)[.](\d+)".
    static std::string name_regex();

    unit* clone() const override;

    // Takes l as the input's limit, its value text in the form the panel shows.
    void set_limit(const discrete_limit& l);

    // The 8-byte record; the buffer comes zero-filled and only the named bits are set.
    void to_device(std::uint8_t* record) const;
    // The fields the record holds; the limit and the description stay.
    void from_device(const std::uint8_t* record);

    // One error per differing field into store (null: compare only).
    bool compare(validator* store, const discrete_input& other) const;

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    void do_write(protocol&) override {}
    void do_read(protocol&) override {}
    void do_verify(validator&, protocol&) override {}
    void do_validate(validator& store) override;
};

class discrete_input_group : public channel_group_impl<discrete_input, 16> {
public:
    unit* clone() const override;
};

class discrete_input_groups : public channel_groups_impl<discrete_input_group> {
public:
    static constexpr std::size_t channel_total = 640;
    static constexpr std::size_t area_size = channel_total * discrete_input::record_size;

    // The area's device address for a processor type code.
    static std::uint32_t address(std::uint32_t processor_type);

    std::string display_name() const override;
    unit* clone() const override;
    tagged_enum<channel_type_definition> type() const override;

    // The whole area, area_size bytes, zero-filled first.
    std::vector<std::uint8_t> to_device() const;
    void from_device(const std::vector<std::uint8_t>& area);

protected:
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
};
