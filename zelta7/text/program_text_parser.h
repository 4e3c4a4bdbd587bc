// Helpers of the road from program text to blocks that the editors share.
#pragma once

#include <string>

// The argument number minus 1 when the whole text is an argument name ("arg" and one or two
// digits, any case); -1 otherwise (arg0 and arg00 too).
int arg_index(const std::string& text);
// The channel, regulator, table or argument reference a name begins with, when the rest is
// a "_" suffix: "arg2_speed" gives "arg2". Empty when the text is no such name.
std::string reference_base_name(const std::string& text);
// At most max_bytes of text, cut so that no UTF-8 character is split.
std::string utf8_prefix(const std::string& text, std::size_t max_bytes);
