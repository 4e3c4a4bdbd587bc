// The configuration's regulators (at most 100, the size of the reference group REG) and their
// area in the processor: the count at the area's base, then 100 record slots.
#pragma once

#include "zelta7/process/regulator.h"
#include "zelta7/unit_list.h"

#include <cstddef>
#include <deque>
#include <string>

class regulator_list : public unit_list<regulator, unit, std::deque<regulator>> {
public:
    static constexpr std::size_t capacity = 100;

    regulator_list();
    regulator_list(const regulator_list& other);
    regulator_list& operator=(const regulator_list& other);
    ~regulator_list() override;

    std::string display_name() const override;
    // The linked regulator carries its caption-or-default as caption.
    void link_child(std::size_t i) override;
    unit* clone() const override;

    // The regulator a reference of group REG designates; null for another group or an index
    // past the list.
    regulator* find(const cnumber& ref);
    const regulator* find(const cnumber& ref) const;
    // The regulator whose identifier equals text ignoring case.
    regulator* find(const std::string& text);
    const regulator* find(const std::string& text) const;

    // Reads the device's regulators into this list as a copy to compare with or to keep on a
    // hot load: the coefficients are rounded to five decimals, not trimmed for showing.
    void read_device_copy(protocol& p);

protected:
    void do_save(s11n::storage& node) const override;
    // At most 100 "regulator" children.
    void do_load(const s11n::storage& node) override;
    // Reads the device's regulators first (what a hot load keeps); refuses a processor
    // without a regulator area and a list longer than the area, writing nothing.
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    // "Output %s already used", then each regulator's checks.
    void do_validate(validator& store) override;

private:
    void read_records(protocol& p, bool for_project);
};
