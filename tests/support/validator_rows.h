// A validator's messages as rows of text, kind, object and field, for tests that compare
// whole message lists (validator_texts.h compares the texts alone).
#pragma once

#include "common/validator.h"
#include "zelta7/unit.h"

#include <ostream>
#include <string>
#include <vector>

namespace test {

struct message_row {
    std::string text;
    int kind = validator::error;
    const unit* object = nullptr;
    int field = -1;

    friend bool operator==(const message_row& a, const message_row& b)
    {
        return a.text == b.text && a.kind == b.kind && a.object == b.object && a.field == b.field;
    }
    friend bool operator!=(const message_row& a, const message_row& b) { return !(a == b); }

    friend std::ostream& operator<<(std::ostream& out, const message_row& r)
    {
        return out << '{' << (r.kind == validator::error ? "error" : "warning") << " \"" << r.text << "\" on "
                   << (r.object != nullptr ? r.object->id_text() : std::string("null")) << " field " << r.field
                   << '}';
    }
};

inline message_row error_row(const std::string& text, const unit* object, int field)
{
    return { text, validator::error, object, field };
}

inline message_row warning_row(const std::string& text, const unit* object, int field)
{
    return { text, validator::warning, object, field };
}

// Every message of the store as a row, in the order they were added.
inline std::vector<message_row> rows_of(const validator& v)
{
    std::vector<message_row> out;
    for (const validator_message& m : v.messages)
        out.push_back({ m.text, static_cast<int>(m.kind), m.object, m.field });
    return out;
}

} // namespace test
