#include "zelta7/formulas/formula_render.h"

#include "common/string_case.h"
#include "zelta7/cnumber.h"
#include "zelta7/formulas/aout_formula_grammar.h"
#include "zelta7/formulas/formula_block_types.h"
#include "zelta7/program/block.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program_records.h"
#include "zelta7/program/subprogram.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

struct item {
    std::string text;
    cnumber ref;
    std::uint32_t type = 0;
    bool number = false;
};

bool same_float(float a, float b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string called_name(float value)
{
    // A value no integer holds (a damaged device image) names no subprogram; converting it
    // would be undefined.
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18f)
        return "#";
    const auto hash = static_cast<std::uint32_t>(static_cast<std::int64_t>(value)) & 0xFFFFu;
    for (const std::string& name : subprogram_names())
        if (name_hash(name) == hash)
            return name;
    // No formula reads "#": the status of the text says the call is not known.
    return "#" + std::to_string(hash);
}

// The catalogue key as formulas write it.
std::string key_of(std::uint32_t type) { return to_upper(tagged_enum<block_type_definition>::key(type)); }

std::string joined(const std::vector<item>& args, std::size_t from, const char* separator)
{
    std::string out;
    for (std::size_t i = from; i < args.size(); ++i) {
        if (i > from)
            out += separator;
        out += args[i].text;
    }
    return out;
}

bool result_of(const item& arg, std::initializer_list<std::uint32_t> types)
{
    return arg.ref.is_block() && std::find(types.begin(), types.end(), arg.type) != types.end();
}

std::string parenthesised(const item& arg, std::initializer_list<std::uint32_t> types)
{
    return result_of(arg, types) ? "(" + arg.text + ")" : arg.text;
}

// The text of one block from the items of its arguments, in argument order.
std::string block_text(std::uint32_t type, const std::vector<item>& a)
{
    const std::size_t n = a.size();
    const std::string key = n <= block::max_args ? key_of(type) : std::string();
    const auto call = [&](const char* separator) { return key + "(" + joined(a, 0, separator) + ") "; };
    switch (type) {
    case OP_SUB:
        if (n == 2)
            return a[0].text + " - " + parenthesised(a[1], {OP_ADD, OP_SUB});
        return std::string();
    case OP_MUL:
    case OP_DIV:
        if (n != 2)
            return std::string();
        if (type == OP_MUL && a[1].text == "-1") {
            // "-2" would read back as the constant -2, not as its product with -1.
            if (a[0].number && a[0].text.compare(0, 1, "-") != 0)
                return "-(" + a[0].text + ")";
            return "-" + parenthesised(a[0], {OP_ADD, OP_SUB, OP_MUL, OP_DIV});
        }
        return parenthesised(a[0], {OP_ADD, OP_SUB, OP_MUL, OP_DIV}) + (type == OP_MUL ? " * " : " / ")
            + parenthesised(a[1], {OP_ADD, OP_SUB, OP_MUL, OP_DIV});
    case OP_TBL_APPROX:
    case OP_TBL_SEL:
    case OP_REG_GETPAR:
        return n == 2 ? call(";") : std::string();
    case OP_IF:
    case OP_DELAY:
    case OP_UP_HYSTER:
    case OP_DOWN_HYSTER:
        return n == 3 ? call(";") : std::string();
    case OP_ASK_LIM:
        return n == 2 || n == 3 ? call(";") : std::string();
    case OP_ALARM:
    case OP_VALVE:
        return n == 4 ? call(";") : std::string();
    default:
        break;
    }
    if (formula_list_has(formula_block_types_alt(false), type))
        return n == 2 ? call("; ") : std::string();
    if (formula_list_has(formula_block_types(false), type))
        return n == 1 ? call("; ") : std::string();
    switch (type) {
    case OP_SYS_ERROR:
    case OP_RETURN:
        return n == 0 ? key + "() " : std::string();
    case OP_ADD:
        if (n == 1)
            return a[0].text + " ";
        // A sum or difference on the right keeps its parentheses, or it would read back
        // as an operation on the left sum.
        if (n == 2)
            return a[0].text + " + " + parenthesised(a[1], {OP_ADD, OP_SUB});
        return std::string();
    case OP_CALL:
        if (n == 1)
            return call("; ");
        if (n >= 2 && n <= 4)
            return "call" + std::to_string(n) + "(" + joined(a, 0, "; ") + ") ";
        return std::string();
    default:
        break;
    }
    if (formula_list_has(formula_variable_count_types(), type))
        return n >= 1 ? call("; ") : std::string();
    return std::string();
}

// Trailing zeros of the fraction of every number written with a comma; channel texts keep
// their point and are left alone.
std::string without_trailing_zeros(const std::string& text)
{
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const bool after_digit = !out.empty() && std::isdigit(static_cast<unsigned char>(out.back()));
        if (c == ',' && after_digit && i + 1 < text.size()
            && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            std::size_t end = i + 1;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
                ++end;
            std::string fraction = text.substr(i + 1, end - i - 1);
            while (!fraction.empty() && fraction.back() == '0')
                fraction.pop_back();
            if (!fraction.empty())
                out += "," + fraction;
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace

std::string render_number(float value, constant_place place)
{
    // The compiler rounds an operation's constants to the five-decimal grid, which moves
    // many short decimals off the float they parse to: the text is judged by the value its
    // compilation gives, so that "0,3" comes back as typed and not as the float's noise.
    // A value no text compiles to (an image written by other means) keeps the shortest text
    // that reads as it; nine significant digits always do.
    const auto compiled = [place](float read) {
        return place == constant_place::operand ? block::value_arg(read) : read;
    };
    std::string compiles_to;
    std::string reads_as;
    std::string nine;
    // Near the float's last digits the value's own digits can round to a text of the
    // neighbouring grid point; the five-decimal numbers of its grid point and the two beside
    // it give the text the user typed. Of two texts alike in length the later is kept, so
    // its own grid point comes last.
    std::vector<double> sources {static_cast<double>(value)};
    const double point = std::floor(static_cast<double>(value) / static_cast<double>(block::value_step) + 0.5);
    if (place == constant_place::operand && std::isfinite(point))
        for (const double near : {point - 1, point + 1, point})
            sources.push_back(near / 100000.0);
    std::ostringstream out;
    for (const double source : sources)
        for (int precision = 9; precision >= 1; --precision) {
            out.str(std::string());
            out.precision(precision);
            out << source;
            const std::string candidate = out.str();
            if (nine.empty())
                nine = candidate;
            float back = 0;
            if (!read_formula_number(candidate, back))
                continue;
            if (same_float(compiled(back), value) && (compiles_to.empty() || candidate.size() <= compiles_to.size()))
                compiles_to = candidate;
            if (same_float(back, value) && (reads_as.empty() || candidate.size() <= reads_as.size()))
                reads_as = candidate;
        }
    std::string text = !compiles_to.empty() ? compiles_to : !reads_as.empty() ? reads_as : nine;
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

std::string render(const subprogram& blocks)
{
    std::vector<item> items;
    for (std::size_t position = 0; position < blocks.size(); ++position) {
        const block& b = blocks.at(position);
        const std::uint32_t type = b.algorithm.value();
        std::vector<item> args;
        for (std::size_t i = 0; i < b.args.size(); ++i) {
            const block_arg& a = b.args[i];
            item arg;
            if (type == OP_CALL && i == 0 && a.is_number()) {
                arg.text = called_name(a.number());
            } else if (a.is_ref() && a.ref().is_block()) {
                // The item of an earlier block; a reference to none renders as nothing.
                for (auto it = items.rbegin(); it != items.rend(); ++it)
                    if (it->ref == a.ref()) {
                        arg = *it;
                        break;
                    }
            } else if (a.is_ref()) {
                arg.text = a.ref().to_text();
            } else if (a.is_number()) {
                // Only a formula that is one operand alone compiles to an ADD of one argument.
                const bool alone = type == OP_ADD && b.args.size() == 1;
                arg.text = render_number(a.number(), alone ? constant_place::whole_formula : constant_place::operand);
                arg.number = true;
            }
            args.push_back(arg);
        }
        // The limit mask comes first in the block and second in the text.
        if (type == OP_ASK_LIM && args.size() >= 2 && b.args[0].is_number() && b.args[1].is_ref())
            std::swap(args[0], args[1]);
        item own;
        own.text = block_text(type, args);
        own.ref = cnumber(cnumber::block_code, static_cast<std::uint32_t>(position));
        own.type = type;
        items.push_back(own);
    }
    if (items.empty())
        return std::string();
    return without_trailing_zeros(items.back().text);
}
