// All channels of an installation: one list of forty groups for each kind (discrete inputs,
// analog inputs, discrete outputs, analog outputs), 1680 channels.
//
// The root's child "channels". It saves and loads the four lists under their own keys,
// writes, reads and verifies them in the order of the processor's image, compares two
// channel sets, and runs the channel checks with the two that need the whole configuration
// (input groups nothing serves, discrete outputs sharing a memory cell). It is also where
// the rest of the program finds a channel or a group from a reference or a group name.
#pragma once

#include "common/exception.h"
#include "zelta7/cnumber.h"
#include "zelta7/unit.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class analog_input_groups;
class analog_output_groups;
class channel;
class channel_group;
class channel_groups;
class discrete_input_groups;
class discrete_output_groups;

class channels : public unit {
public:
    // "Channel group %s not found"
    class no_group : public exception {
    public:
        explicit no_group(const std::string& name);
        no_group(const no_group&) = default;
        ~no_group() noexcept override;
    };
    // "Channel %s not found"
    class no_channel : public exception {
    public:
        explicit no_channel(const std::string& name);
        no_channel(const no_channel&) = default;
        ~no_channel() noexcept override;
    };

    channels();
    channels(const channels& other);
    // Copy and swap: the old lists go with the copy.
    channels& operator=(const channels& other);
    ~channels() override;

    // Exchanges the lists and links each list to its new owner.
    void swap(channels& other) noexcept;

    std::size_t child_count() const override { return 4; }
    // 0 discrete inputs, 1 analog inputs, 2 discrete outputs, 3 analog outputs; any other
    // index is std::out_of_range "channels".
    const unit& child(std::size_t i) const override;
    unit& child(std::size_t i) override;
    std::string display_name() const override;
    unit* clone() const override;

    discrete_input_groups& discrete_inputs() { return *di_; }
    const discrete_input_groups& discrete_inputs() const { return *di_; }
    analog_input_groups& analog_inputs() { return *ai_; }
    const analog_input_groups& analog_inputs() const { return *ai_; }
    discrete_output_groups& discrete_outputs() { return *do_; }
    const discrete_output_groups& discrete_outputs() const { return *do_; }
    analog_output_groups& analog_outputs() { return *ao_; }
    const analog_output_groups& analog_outputs() const { return *ao_; }

    // The four lists equal pairwise; every pair is compared.
    bool compare(const channels& other) const;

    // The channel_type_definition value of a reference's group code: di, ai, do, ao, or err
    // for a code of no channel group.
    static std::uint32_t channel_type_of(const cnumber& ref);
    // The list of a channel type (ai, pi and ni share the analog input list); null for err.
    channel_groups* group_list(std::uint32_t type);
    const channel_groups* group_list(std::uint32_t type) const;
    // Group index (0-based) of that list; null without a list or past its 40 groups.
    channel_group* group_at(std::uint32_t type, std::size_t index);
    const channel_group* group_at(std::uint32_t type, std::size_t index) const;

    // The channel a reference designates; null for a whole group or anything else.
    channel* find_channel(const cnumber& ref);
    const channel* find_channel(const cnumber& ref) const;
    // The same on a container that may be missing.
    static channel* find_channel_ref(channels* chans, const cnumber& ref);
    static const channel* find_channel_ref(const channels* chans, const cnumber& ref);
    // The group a reference to a whole group designates; null otherwise.
    channel_group* find_group(const cnumber& ref);
    const channel_group* find_group(const cnumber& ref) const;
    // The group a name such as ai3 or DO12 designates, in any letter case; null for no such
    // group. A number too large for 32 bits raises std::out_of_range.
    channel_group* find_group(const std::string& name);
    const channel_group* find_group(const std::string& name) const;

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    void do_validate(validator& store) override;

private:
    void link_lists();
    void check_unserved_groups(validator& store) const;
    void check_shared_memory_cells(validator& store) const;

    // Deleted in the reverse order: analog outputs first, discrete inputs last.
    std::unique_ptr<discrete_input_groups> di_;
    std::unique_ptr<analog_input_groups> ai_;
    std::unique_ptr<discrete_output_groups> do_;
    std::unique_ptr<analog_output_groups> ao_;
};
