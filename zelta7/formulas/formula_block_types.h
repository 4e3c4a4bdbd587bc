// The block types the analog output formula language calls by name, and the question the
// block palette asks of them: which blocks may stand in a formula at all.
//
// Every list is built once, on first use, and holds catalogue opcodes in the order the
// language tries them.
#pragma once

#include <cstdint>
#include <vector>

// The one-argument functions (SIN ... CURR_USER); the same 19 types in both modes.
const std::vector<std::uint32_t>& formula_block_types(bool inline_mode);

// The two-argument functions: 15 types in output mode; in inline mode those 15 followed by
// 23 more (38 entries, CHANNEL_STATE twice).
const std::vector<std::uint32_t>& formula_block_types_alt(bool inline_mode);

// The calls that take all of their arguments in an output formula (MEAN_SEL, MEDIAN_SEL,
// PRIO_SEL, MAX, MIN, BREAK, OR, AND, DSC_PACK): the compiler gives each call a boundary
// operand and the renderer joins their arguments.
const std::vector<std::uint32_t>& formula_variable_count_types();

// The type is one of the lists of output mode or one of the fixed functions of the language.
bool is_formula_block(std::uint32_t block_type);

// The opcode is in the list.
bool formula_list_has(const std::vector<std::uint32_t>& list, std::uint32_t block_type);
