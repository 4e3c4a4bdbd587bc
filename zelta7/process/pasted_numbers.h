// A column of numbers pasted into a value table from another program: the text is split at
// runs of blanks (spaces, tabs, line ends) and each part read as a number with '.' or ',' as
// its decimal point, whatever the locale. One part that is no finite number a float can hold
// refuses the whole text, so that a paste never writes half of what the user meant.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct pasted_numbers {
    std::vector<float> values;
    // The first part that is no number; the values are then empty.
    std::optional<std::string> refused;
};

pasted_numbers parse_pasted_numbers(const std::string& text);
