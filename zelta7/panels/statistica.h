// What an operator panel computes as statistics: up to 72 items, each an analog channel and
// a kind of statistic.
#pragma once

#include "common/tagged_enum.h"
#include "zelta7/cnumber.h"
#include "zelta7/item_list.h"
#include "zelta7/unit.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class panel;

struct stat_definition {
    TAGGED_ENUM_NAME(stat_definition);
    enum : std::uint32_t { no = 0, avg = 1, sums = 2, summ = 3, sumh = 4, keeping = 5 };
    static std::vector<tagged_enum_row> build();
    // Rows 0 to 4: what panels below software version 69 offer.
    static const std::vector<tagged_enum_row>& definitions_without_keeping();
};
using stat_kind = tagged_enum<stat_definition>;

struct stat_item {
    stat_kind type { stat_definition::avg };
    cnumber chan;

    void save(s11n::storage& node) const;
    void load(const s11n::storage& node);
    // "Type", then "Chan", prefixed with the reference text.
    bool compare(validator* store, const stat_item& other, const unit* owner) const;
    friend bool operator==(const stat_item& a, const stat_item& b) { return a.compare(nullptr, b, nullptr); }
};

class statistica : public leaf_unit, public item_list<stat_item, std::deque<stat_item>> {
public:
    static constexpr std::size_t capacity = 72;
    static constexpr std::uint32_t record_size = 4;
    static constexpr std::uint32_t area_size = capacity * record_size;

    using items_type = item_list<stat_item, std::deque<stat_item>>;
    using items_type::verify;
    using unit::verify;

    std::string display_name() const override;
    unit* clone() const override;

    // The area's address in the owning panel's image.
    static std::uint32_t area_address(const panel& p);
    // The 288 bytes of an item list, and the items of such an area (records without a kind
    // or of other channels than analog ones are dropped).
    static std::vector<std::uint8_t> pack(const items_type& items);
    static std::deque<stat_item> unpack(const std::uint8_t* area);

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    void do_validate(validator& store) override;

private:
    const panel* owner_panel() const;
};
