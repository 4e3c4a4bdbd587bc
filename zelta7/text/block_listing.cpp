/*
 * Renders each block of a subprogram as one padded text line for a readable listing, and counts
 * the blocks shaped like service blocks.
 */
#include "zelta7/text/block_listing.h"

#include "zelta7/program/block.h"
#include "zelta7/program/program_parser.h"
#include "zelta7/program/subprogram.h"

#include <boost/format.hpp>

void list_blocks(const subprogram& s, std::string& text, int& service_count)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        const block& b = s.at(i);
        const bool service = b.is_service();
        std::string statement;
        if (service)
            statement = "Service block";
        else if (b.is_empty() && b.algorithm.value() != OP_SYS_ERROR)
            statement = "EMPTY BLOCK";
        else
            statement = program_parser::str_at(b, i, false, true, true, std::string());
        // Padding example: block 7 gives "block7  = " followed by the statement padded to 30
        // characters.
        text += (boost::format("%sblock%-3s= %-30s") % (service ? "////" : "") % (i + 1) % statement).str();
        text += "\n";
        // This count checks only the algorithm and the argument count, independently of
        // is_service.
        if (b.algorithm.value() == OP_NONE && b.args.size() == block::max_args)
            ++service_count;
    }
}
