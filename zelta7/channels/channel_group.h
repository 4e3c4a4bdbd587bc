// A group of channels of one kind: 16 discrete inputs, 8 analog inputs, 10 discrete outputs
// or 8 analog outputs, held by value. Groups are never resized: the position of a channel
// in its group, and of the group in its list, is the channel's identity.
//
// channel_group is the part that does not depend on the kind; channel_group_impl adds the
// array of channels and the file operations; each kind's group class adds its clone.
#pragma once

#include "common/s11n.h"
#include "zelta7/channels/channel.h"
#include "zelta7/unit_enumerable.h"
#include "zelta7/unit_list.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class channel_groups;

class channel_group : public unit_enumerable<channel, channel_group> {
public:
    std::string caption;

    // "%s%d": the key of type in capitals and group_index + 1 (DI1 to DI40, AI1, DO7, AO40).
    // type is a channel_type_definition value; one the table does not hold raises the
    // enumeration's invalid-value error.
    static std::string name(std::uint32_t group_index, std::uint32_t type);

    std::string get_caption() const { return caption; }
    void set_caption(const std::string& text)
    {
        if (&text != &caption)
            caption = text;
    }

    // "Group DI1", or "Group DI1 - <caption>".
    std::string display_name() const override;
    // DI1 to AO40, from the list's type and the group's position.
    std::string id_text() const override;

    // The list holding the group; null outside one.
    const channel_groups* list() const;
    // The list's type (channel_type_definition); err outside a list.
    std::uint32_t type() const;
    // The file key of the group's channels: "dinput", "ainput", "doutput" or "aoutput".
    std::string item_key() const;

    bool has_enabled_channels() const;
    bool is_discrete() const;
    bool is_analog() const;
    bool is_input() const;
    bool is_output() const;

protected:
    // The enabled channels, when there are any.
    void do_validate(validator& store) override;
};

template <class X, std::size_t N>
class channel_group_impl : public unit_array<X, N, channel_group, std::array> {
public:
    static constexpr std::size_t channel_count = N;

    std::size_t item_count() const override { return N; }
    X& item(std::size_t i) override { return this->items_[i]; }
    const X& item(std::size_t i) const override { return this->items_[i]; }

    // The channel pairs of the two groups, as a list compares its groups.
    bool compare(validator* store, const channel_group_impl& other) const
    {
        return this->verify(store, other, this);
    }

protected:
    // "caption", kept also when empty, then one child per channel in order.
    void do_save(s11n::storage& node) const override
    {
        node.put("caption", this->caption, true);
        node.put_items(this->item_key(), this->items_.begin(), this->items_.end());
    }

    // Without "caption" the caption stays; channels without a child of their own keep
    // their state, and children past the N-th are ignored.
    void do_load(const s11n::storage& node) override
    {
        node.get("caption", this->caption);
        node.get_items(this->item_key(), this->items_.begin(), N);
    }

    // Channels reach the device only through their list.
    void do_write(protocol&) override {}
    void do_read(protocol&) override {}
    void do_verify(validator&, protocol&) override {}
};
