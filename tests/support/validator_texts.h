// The texts of a validator's messages, for tests that compare them as a list.
#pragma once

#include "common/validator.h"

#include <string>
#include <vector>

class unit;

namespace test {

// Every message's text, in the order they were added.
inline std::vector<std::string> texts_of(const validator& v)
{
    std::vector<std::string> out;
    for (const validator_message& m : v.messages)
        out.push_back(m.text);
    return out;
}

// The texts of the messages about object only.
inline std::vector<std::string> texts_of(const validator& v, const unit* object)
{
    std::vector<std::string> out;
    for (const validator_message& m : v.messages)
        if (m.object == object)
            out.push_back(m.text);
    return out;
}

// Every message's text, with its field and kind in the same order.
inline std::vector<std::string> texts_of(const validator& v, std::vector<int>& fields, std::vector<int>& kinds)
{
    fields.clear();
    kinds.clear();
    for (const validator_message& m : v.messages) {
        fields.push_back(m.field);
        kinds.push_back(static_cast<int>(m.kind));
    }
    return texts_of(v);
}

} // namespace test
