#include "zelta7/formulas/aout_formula.h"

#include "common/s11n.h"
#include "zelta7/program/subprogram.h"

std::pair<std::uint32_t, std::string> aout_formula::status(const program*) const
{
    if (text.empty())
        return {empty, std::string()};
    return {status_, message_};
}

subprogram aout_formula::to_subprogram(const program*) const { return subprogram(true); }

bool aout_formula::compare(validator*, const aout_formula& other, const unit*) const
{
    return text == other.text;
}

void aout_formula::save(s11n::storage& node) const { node.put("text", text); }

void aout_formula::load(const s11n::storage& node) { node.get("text", text); }
