/*
 * Compares captions in a trimmed, upper-cased form and raises the shared translated, logged error
 * for a duplicate caption.
 */
#include "gui/framework/caption_check.h"

#include "common/exception.h"
#include "common/string_case.h"
#include "common/translation.h"
#include "zelta7/text/text_scan.h"

std::string normalised_caption(const std::string& text)
{
    return to_upper(text_scan::trim(text));
}

void throw_caption_used(const char* context)
{
    THROW_LOGGED(exception(tr_utf8(context, "Same caption already exist")));
}
