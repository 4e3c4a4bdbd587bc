// The list of the forty groups of one channel kind (discrete inputs, analog inputs,
// discrete outputs, analog outputs). A group learns its channel kind from the list that
// holds it.
//
// channel_groups is the part that does not depend on the kind; channel_groups_impl adds the
// array of groups, the file operations, the validation and the verification against the
// device; each kind's list class adds its display name, clone, type and the writing and
// reading of its whole channel area.
#pragma once

#include "common/s11n.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/unit_enumerable.h"
#include "zelta7/unit_list.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class validator;

class channel_groups : public unit_enumerable<channel_group, channel_groups> {
public:
    static constexpr std::size_t group_count = 40;

    // The type of the list's channels: di, ai, do or ao.
    virtual tagged_enum<channel_type_definition> type() const = 0;
    // The same as a plain channel_type_definition value.
    std::uint32_t channel_type() const { return type().value(); }

    // The file key of the list's groups: the type key followed by "group" (digroup,
    // aigroup, dogroup, aogroup).
    std::string item_key() const;

protected:
    // The list of the same type in the reference configuration into which the processor's
    // verification has read the device; null when there is none.
    const channel_groups* reference_list() const;
};

template <class G, std::size_t N = channel_groups::group_count>
class channel_groups_impl : public unit_array<G, N, channel_groups, std::array> {
public:
    std::size_t item_count() const override { return N; }
    G& item(std::size_t i) override { return this->items_[i]; }
    const G& item(std::size_t i) const override { return this->items_[i]; }

    // The channels of every group in device order (group 0 channel 0 first).
    template <class F>
    void for_each_channel(F f)
    {
        for (G& g : this->items_)
            for (std::size_t i = 0; i < G::channel_count; ++i)
                f(g.item(i));
    }
    template <class F>
    void for_each_channel(F f) const
    {
        for (const G& g : this->items_)
            for (std::size_t i = 0; i < G::channel_count; ++i)
                f(g.item(i));
    }

    // Each channel with its record in area, records of size bytes in device order: put writes
    // the record of a channel, get reads a channel from its record.
    template <class F>
    void put_records(std::vector<std::uint8_t>& area, std::size_t size, F put) const
    {
        std::uint8_t* record = area.data();
        for_each_channel([&](const auto& ch) {
            put(ch, record);
            record += size;
        });
    }
    template <class F>
    void get_records(const std::vector<std::uint8_t>& area, std::size_t size, F get)
    {
        const std::uint8_t* record = area.data();
        for_each_channel([&](auto& ch) {
            get(ch, record);
            record += size;
        });
    }

    // Compares each channel with its counterpart in reference; every difference goes into
    // report. True when all are equal.
    bool compare_channels(validator& report, const channel_groups_impl& reference) const
    {
        bool ok = true;
        for (std::size_t g = 0; g < N; ++g)
            for (std::size_t i = 0; i < G::channel_count; ++i)
                if (!item(g).item(i).compare(&report, reference.item(g).item(i)))
                    ok = false;
        return ok;
    }

protected:
    // One child per group, in order.
    void do_save(s11n::storage& node) const override
    {
        node.put_items(this->item_key(), this->items_.begin(), this->items_.end());
    }

    // Groups without a child of their own keep their state; children past the N-th and
    // children of other names are ignored.
    void do_load(const s11n::storage& node) override
    {
        node.get_items(this->item_key(), this->items_.begin(), N);
    }

    void do_validate(validator& store) override
    {
        for (G& g : this->items_)
            g.validate(store);
    }

    // Each channel against the one of the same position in the device's copy of the list.
    void do_verify(validator& report, protocol&) override
    {
        if (const auto* device = dynamic_cast<const channel_groups_impl*>(this->reference_list()))
            compare_channels(report, *device);
    }
};
