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

// The description of op with sep between its lines: "<br/>" gives rich text with the block
// picture and the key and current argument in bold, "\n" plain text without either. current
// is the index of the argument being typed, -1 for none. For the algorithms that repeat an
// argument, the arguments up to the current one are numbered from 0 and the rest stands as
// "...".
block_description block_html_description(block_type op, const std::string& sep, int current);
