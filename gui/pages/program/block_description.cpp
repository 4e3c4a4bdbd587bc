/*
 * Fills only argc, from the algorithm's max_args; text and lines stay empty.
 */
#include "gui/pages/program/block_description.h"

block_description block_html_description(block_type op, const std::string&, int)
{
    block_description d;
    d.argc = static_cast<int>(op.definition().max_args);
    return d;
}
