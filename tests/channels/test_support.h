// Small helpers shared by the channel tests.
#pragma once

#include "common/s11n.h"
#include "common/validator.h"
#include "zelta7/unit.h"

#include <string>
#include <vector>

namespace channels_test {

// A stand-in owner for messages that have no channel to name.
class named_leaf : public leaf_unit {
public:
    explicit named_leaf(std::string name = "owner") : name_(std::move(name)) {}
    std::string display_name() const override { return name_; }
    unit* clone() const override { return new named_leaf(*this); }

protected:
    void do_save(s11n::storage&) const override {}
    void do_load(const s11n::storage&) override {}
    void do_write(protocol&) override {}
    void do_read(protocol&) override {}
    void do_verify(validator&, protocol&) override {}
    void do_validate(validator&) override {}

private:
    std::string name_;
};

// The names and values of a node's children, "name=value" in order.
inline std::vector<std::string> children_of(const s11n::storage& node)
{
    std::vector<std::string> out;
    for (const s11n::storage& c : node)
        out.push_back(c.name() + "=" + c.value());
    return out;
}

inline std::vector<std::string> texts_of(const validator& v)
{
    std::vector<std::string> out;
    for (const validator_message& m : v.messages)
        out.push_back(m.text);
    return out;
}

} // namespace channels_test
