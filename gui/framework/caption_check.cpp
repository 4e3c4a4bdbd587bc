#include "gui/framework/caption_check.h"

#include "common/exception.h"
#include "common/string_case.h"
#include "common/translation.h"

std::string normalised_caption(const std::string& text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return to_upper(text.substr(first, last - first));
}

void throw_caption_used(const char* context)
{
    THROW_LOGGED(exception(tr_utf8(context, "Same caption already exist")));
}
