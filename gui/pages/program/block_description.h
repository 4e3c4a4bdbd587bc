// The description of a block algorithm that the tool tips of blocks and the code editors show:
// its caption, key and argument captions, one argument in bold while it is being typed.
#pragma once

#include "zelta7/program/block_type.h"

#include <string>

struct block_description {
    std::string text;
    // The algorithm's largest argument count.
    int argc = 0;
    // The lines of text.
    int lines = 0;
};

// The description of op with sep between its lines ("<br/>" for rich text, "\n" for plain
// text), the argument at index current highlighted (-1: none).
//
// Until the code editor brings the descriptions, the text is empty and has no lines; argc is
// already the algorithm's.
block_description block_html_description(block_type op, const std::string& sep, int current);
