/*
 * Holds the ten formula texts of the most complete configuration and writes them into the analog
 * outputs in order, eight per group, enabling all but the last.
 */
#include "support/full_config_formulas.h"

#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/zelta7.h"

namespace test {

namespace {

std::string max_of_32()
{
    // One channel and 31 constants with decimal commas give MAX 32 arguments: "MAX(AI40.8; 1,125;
    // 2,125; ...; 31,125)".
    std::string args = "AI40.8";
    for (int i = 1; i < 32; ++i)
        args += "; " + std::to_string(i) + ",125";
    return "MAX(" + args + ")";
}

} // namespace

const std::vector<std::string>& full_config_formula_texts()
{
    // Built once, on the first call, and returned by reference from then on.
    static const std::vector<std::string> texts {
        "AI1.1 * 2,5 + AI1.2 / (AI1.3 - 1) - -AI1.4 + -(AI1.5 - 0,00001)",
        "MAX(AI1.1; AI1.2; MIN(AI2.1; AI2.2)) + MEDIAN_SEL(AI3.1; AI3.2; AI3.3) - MEAN_SEL(1; 2) * PRIO_SEL(3)",
        "DELAY(AI1.1; 1,5; 1) + UP_HYSTER(AI1.2; 2; 0) + DOWN_HYSTER(AI1.3; 3; 1)",
        "IF(DI1.1; AI1.1; AI1.2) * ALARM(AI1.1; 1; 2; 3) + VALVE(AI1.1; AI1.2; AI1.3; AI1.4)",
        "ASK_LIM(AI1.1; 3) + ASK_LIM(AI1.2; 12; 0,5) + CHANNEL_STATE(AI1.1; 1) + DIFF(AO3.3; 60)",
        "TBL_SEL(TBL1; AI1.1) + TBL_APPROX(TBL2; AI1.2) + REG_GETPAR(REG1; 2) + REG100",
        "SIN(AI1.1) + SQRT(ABS(AI1.2)) + PWR(AI1.3; 2) + IDIV(AI1.4; 3) + EXP(LN(AI1.5)) + GET_INFO(1; 2)",
        "OR(DI1.1; DI1.2) + AND(DI1.3; DI1.4) + DSC_PACK(DI1.5; DI1.6) + BREAK(AI1.1; AI1.2) + SYS_ERROR()",
        max_of_32(),
        "AI8.8 * 1e+06 - 123456,7",
    };
    return texts;
}

void fill_formulas(zelta7& root)
{
    analog_output_groups& outputs = root.chans.analog_outputs();
    const std::vector<std::string>& texts = full_config_formula_texts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Text i goes to group i / 8, item i % 8, so the tenth text (i = 9) lands on group 1, item
        // 1, which is AO2.2.
        analog_output& out = outputs.item(i / 8).item(i % 8);
        // Only the output holding the last text is left disabled.
        out.enabled = i + 1 < texts.size();
        out.formula.text = texts[i];
    }
}

} // namespace test
