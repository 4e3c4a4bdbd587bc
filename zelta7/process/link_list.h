// Links: how the processor reaches the other nodes of the network (an IPv4 address, the
// protocol spoken with the node and its device address there), and their fixed list of 32.
//
// In the processor the links are 32 records of 8 bytes: the four octets in address order,
// the device address's low byte, bit 0 of byte 5 for Modbus, two zero bytes.
#pragma once

#include "comm/exch_params.h"
#include "common/tagged_enum.h"
#include "zelta7/item_list.h"
#include "zelta7/unit_list.h"

#include <boost/asio/ip/address_v4.hpp>
#include <boost/operators.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

class validator;

class lnk : public leaf_unit, boost::equality_comparable<lnk> {
public:
    static constexpr std::size_t record_size = 8;
    using record = std::array<std::uint8_t, record_size>;

    // "LNK%d" with index + 1.
    static std::string format_id(std::uint32_t index);

    std::string display_name() const override;
    std::string id_text() const override;
    unit* clone() const override;

    // "Addr", "Ptype", "Net num"; all three always run.
    bool compare(validator* store, const lnk& other) const;
    friend bool operator==(const lnk& a, const lnk& b) { return a.compare(nullptr, b); }

    record pack() const;
    void unpack(const record& r);

    boost::asio::ip::address_v4 addr;
    tagged_enum<protocol_type_definition> ptype;
    std::uint32_t net_num = 1;

protected:
    void do_save(s11n::storage& node) const override;
    // Every key optional; a bad address, protocol key or number fails the load.
    void do_load(const s11n::storage& node) override;
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    // What the record cannot carry: a device address over 255, a protocol other than zelbus
    // or Modbus.
    void do_validate(validator& store) override;
};

class link_list : public unit_list<lnk, unit, std::deque<lnk>> {
public:
    static constexpr std::size_t capacity = 32;
    static constexpr std::uint32_t area_size = capacity * lnk::record_size;

    // 32 default links.
    link_list();
    link_list(const link_list& other);
    link_list& operator=(const link_list& other);
    ~link_list() override;

    std::string display_name() const override;
    std::string id_text() const override;
    unit* clone() const override;

    // The link area as the list writes it: records for the links, zeros behind them.
    std::array<std::uint8_t, area_size> pack() const;
    // Grows the list to 32 links first, then sets every link from its record.
    void unpack(const std::array<std::uint8_t, area_size>& area);

    // The device address of the link area for a processor of that type.
    static std::uint32_t area_address(std::uint32_t processor_type);

protected:
    void do_save(s11n::storage& node) const override;
    // The k-th "link" child into the k-th link, at most 32; links without a child stay. A
    // list that holds fewer than 32 links is grown to 32 first.
    void do_load(const s11n::storage& node) override;
    void do_write(protocol& p) override;
    // Reads the whole area before it changes a link.
    void do_read(protocol& p) override;
    // Against the links of the configuration a processor verification read the device into:
    // the project's links with the first records, the records behind them expected empty.
    void do_verify(validator& report, protocol& p) override;
    void do_validate(validator& store) override;
};
