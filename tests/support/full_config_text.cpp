#include "support/full_config_text.h"

#include "zelta7/program/block_type.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/program_records.h"
#include "zelta7/zelta7.h"

#include <string>
#include <vector>

namespace test {

namespace {

// An operand for argument i of a statement of the catalogue row, varied over the kinds the
// text knows: numbers in every notation, inverted references, channels, regulators, tables,
// subprogram arguments and the block names of the subprogram.
std::string operand(std::size_t i, std::size_t statement)
{
    static const char* const kinds[] = {"1.5",   "~DI1.2", "AI2.3",  "-0.25", "REG4", "~TBL2",
                                        "arg3",  "1e+06",  "DO1.1",  "~x0",   "AO1.2", "arg1_speed",
                                        "1e-05", "y0",     "~REG1",  "7"};
    const std::string k = kinds[(i + statement) % (sizeof kinds / sizeof kinds[0])];
    return k;
}

} // namespace

void fill_text(zelta7& root)
{
    program& p = root.prog;

    subprogram callee;
    callee.set_caption("Called_subprogram_with_a_long_caption_that_the_panels_still_show");
    callee.called = true;
    callee.description = "Computes a value from its two arguments and returns it to the caller";
    callee.set_text("public result_of_the_called_subprogram = ADD(arg1; arg2)", false, true);
    p.push_back(callee);

    // Every operation of the catalogue once, with as many arguments as it takes (at most 6).
    std::string text = "// every operation of the catalogue\nx0 = NOT(1)\ny0 = ADD(x0; 2,5)\n";
    std::size_t n = 0;
    for (const block_info& row : block_type_definition::values()) {
        if (row.value == OP_CALL || row.value == OP_DYN_CALL) {
            text += "call" + std::to_string(n) + " = " + row.key + "(" + callee.caption() + "; x0) // call\n";
            ++n;
            continue;
        }
        const std::size_t count = row.min_args == 0 && row.max_args == 0 ? 0 : std::min<std::size_t>(row.max_args == 0 ? 1 : row.max_args, 6);
        std::string args;
        for (std::size_t i = 0; i < count; ++i)
            args += (i ? "; " : "") + operand(i, n);
        text += "op" + std::to_string(n) + " = " + row.key + "(" + args + ")\n";
        ++n;
    }
    // The project file keeps texts without white space around them.
    text += "public exported_value = OR(x0; ~y0)";
    subprogram all;
    all.set_caption("Every_operation_of_the_catalogue_in_one_subprogram_with_a_long_caption");
    all.description = "Each statement uses another mix of argument kinds";
    all.set_text(text, false, true);
    // Folded statements: a collapsed range, an open one, and a range whose head the text has
    // lost (an editor keeps it until the folds are changed).
    std::vector<std::string> lines;
    for (std::size_t from = 0, nl = 0; nl != std::string::npos; from = nl + 1) {
        nl = text.find('\n', from);
        lines.push_back(text.substr(from, nl == std::string::npos ? std::string::npos : nl - from));
    }
    all.wraps = {{lines.at(1), lines.at(5), true}, {lines.at(7), lines.at(10), false},
                 {"// a folded line the text lost", lines.at(12), false}};
    p.push_back(all);

    subprogram group;
    group.set_caption("Group_of_subprograms");
    group.type = subprogram_type(SUBPROGRAM_GROUP);
    group.set_text("member = CALL(" + callee.caption() + ")", false, true);
    p.push_back(group);

    update_subprogram_names(p);
    for (std::size_t i = 0; i < p.size(); ++i)
        p.at(i).rebuild_blocks();
}

} // namespace test
