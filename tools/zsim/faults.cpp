/*
 * Maps fault names to kinds through one table, and keeps a mutex-guarded list of pending faults
 * that services draw from for each request. Entries are stored in the order added, whether add
 * gets them already split or as text to parse. take returns the first entry matching the command
 * byte and uses up one of its count; clear drops them all.
 */
#include "faults.h"

#include <cstdlib>

namespace zsim {

namespace {

struct fault_row {
    fault_kind kind;
    const char* name;
};

// The order of this table is the order fault_names lists the names in. fault_kind::none has no
// row, so fault_name returns "none" for it.
const fault_row fault_rows[] = {
    {fault_kind::refuse, "refuse"},
    {fault_kind::bad_sum, "sum"},
    {fault_kind::bad_crc, "crc"},
    {fault_kind::data_crc, "data-crc"},
    {fault_kind::silence, "silence"},
    {fault_kind::partial, "partial"},
    {fault_kind::echo, "echo"},
    {fault_kind::noise, "noise"},
    {fault_kind::flood, "flood"},
    {fault_kind::other_address, "other-address"},
    {fault_kind::foreign, "foreign"},
    {fault_kind::short_reply, "short"},
};

} // namespace

fault_kind fault_from_name(const std::string& name)
{
    for (const auto& row : fault_rows)
        if (name == row.name)
            return row.kind;
    return fault_kind::none;
}

const char* fault_name(fault_kind kind)
{
    for (const auto& row : fault_rows)
        if (row.kind == kind)
            return row.name;
    return "none";
}

std::string fault_names()
{
    std::string names;
    for (const auto& row : fault_rows) {
        if (!names.empty())
            names += ", ";
        names += row.name;
    }
    return names;
}

void fault_plan::add(fault_kind kind, int count, int command)
{
    std::lock_guard<std::mutex> lock(guard_);
    entries_.push_back({kind, count, command});
}

bool fault_plan::add(const std::string& text)
{
    const auto first = text.find(':');
    // With no colon, substr(0, npos) takes the whole text as the kind, and the count stays 1 for
    // any command.
    const fault_kind kind = fault_from_name(text.substr(0, first));
    if (kind == fault_kind::none)
        return false;
    int count = 1;
    int command = -1;
    if (first != std::string::npos) {
        const auto second = text.find(':', first + 1);
        // The count text is what lies between the first and second colons, or everything after the
        // first colon when there is no second.
        const std::string count_text = text.substr(first + 1, second == std::string::npos
                                                                  ? std::string::npos
                                                                  : second - first - 1);
        if (count_text == "always") {
            count = -1;
        } else {
            char* end = nullptr;
            // "3x" fails the end check, and "0" or a negative number fails count < 1; "always"
            // maps to -1, which never runs out.
            count = static_cast<int>(std::strtol(count_text.c_str(), &end, 10));
            if (count_text.empty() || *end != '\0' || count < 1)
                return false;
        }
        if (second != std::string::npos) {
            const std::string command_text = text.substr(second + 1);
            char* end = nullptr;
            // The command is hexadecimal, so "sum:2:b7" applies to the next two requests with
            // command byte 0xB7 and to no other.
            command = static_cast<int>(std::strtol(command_text.c_str(), &end, 16));
            if (command_text.empty() || *end != '\0' || command < 0 || command > 0xFF)
                return false;
        }
    }
    add(kind, count, command);
    return true;
}

void fault_plan::clear()
{
    std::lock_guard<std::mutex> lock(guard_);
    entries_.clear();
}

fault_kind fault_plan::take(std::uint8_t command)
{
    std::lock_guard<std::mutex> lock(guard_);
    // Entries are tried in the order they were added, so an earlier entry for any command hides a
    // later one for a specific command until it runs out.
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->command >= 0 && it->command != command)
            continue;
        const fault_kind kind = it->kind;
        // A negative count is never decremented, so an "always" entry stays. kind is copied before
        // the erase because the erase invalidates the iterator.
        if (it->count > 0 && --it->count == 0)
            entries_.erase(it);
        return kind;
    }
    return fault_kind::none;
}

} // namespace zsim
