/*
 * Builds a readable listing of the processor's blocks. The generated blocks come first, through
 * list_blocks, which also counts the service blocks. Only if the validator reports no errors does
 * it list each subprogram of a copy of the program, with references renumbered to global block
 * numbers. subprogram_starts gives each subprogram's first global number, and the running counter
 * r carries the printed numbering from one subprogram to the next. Rewriting happens on the copy,
 * so root.prog keeps its references; the original is still read to recover each call's source
 * statement.
 */
#include "zelta7/text/program_listing.h"

#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/program/block.h"
#include "zelta7/program/program.h"
#include "zelta7/program/program_parser.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/text/block_listing.h"
#include "zelta7/zelta7.h"

#include <boost/format.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace {


// A block-kind reference carrying the given global index.
cnumber block_ref(std::uint32_t index)
{
    return cnumber(cnumber::block_code, index);
}

// The source statement of the first CALL (or DYN_CALL) of own at or after from; the
// position after it goes into from. Nothing when there is none.
std::optional<std::string> call_source(const subprogram& own, std::uint32_t op, std::size_t& from)
{
    // The scan resumes at from, so repeated calls pair the n-th call block of the copy with the
    // n-th call of the original subprogram; the statement is written without a name, with block
    // numbers, not strictly.
    for (std::size_t i = from; i < own.size(); ++i)
        if (own.at(i).algorithm.value() == op) {
            from = i + 1;
            return program_parser::str_at(own.at(i), i, false, true, false, std::string());
        }
    return std::nullopt;
}

// One subprogram of the program copy, its block references made global.
void list_own_blocks(std::string& text, program& copy, const program& prog, std::size_t k,
    const std::vector<std::uint32_t>& starts, std::uint32_t& r)
{
    subprogram& s = copy.at(k);
    // starts[k] is the global number of this subprogram's first block: local block i becomes i +
    // start.
    const std::uint32_t start = starts[k];
    const std::uint32_t called = s.called ? 1 : 0;
    // The heading advances r too, so the first block of this subprogram is printed two above the
    // incoming value of r.
    ++r;
    text += (boost::format("** sub%1% **  %2%") % (k + 1) % s.caption()).str();
    text += "\n";
    std::vector<cnumber> open_jumps;
    std::size_t call_from = 0;
    for (std::size_t bi = 0; bi < s.size(); ++bi) {
        block& b = s.at(bi);
        const std::uint32_t op = b.algorithm.value();
        std::optional<cnumber> target;
        // Only an IF_GOTO whose last argument is a reference opens an indented jump. The target is
        // copied before the arguments are rewritten, so it stays a local index that can be
        // compared with bi below.
        if (op == OP_IF_GOTO && b.args.size() > 0 && b.args[b.args.size() - 1].is_ref())
            target = b.args[b.args.size() - 1].ref();

        std::string source;
        for (std::size_t i = 0; i < b.args.size(); ++i) {
            block_arg& a = b.args[i];
            if (!a.is_ref())
                continue;
            const cnumber ref = a.ref();
            if (ref.is_block()) {
                // A call's first argument names the callee, a dynamic call's second its end.
                if (((op == OP_CALL || op == OP_DYN_CALL) && i == 0) || (op == OP_DYN_CALL && i == 1))
                    continue;
                // For example, with start 40, local block 3 becomes block 43.
                a.value = block_ref(ref.index + start);
            } else if (ref.is_subprogram()) {
                // The source column keeps the statement as it stood at the first name reference,
                // before that reference is rewritten; later name references do not replace it.
                if (source.empty())
                    source = program_parser::str_at(b, bi, false, true, false, std::string());
                // Hash to name, then name to the (subprogram, block) place that declares it.
                const program::block_place place = copy.find_block_by_name(copy.name_by_hash(ref.index));
                // A name no block bears keeps its reference: the listing still shows the line.
                if (place.first >= 0) {
                    const std::size_t si = static_cast<std::size_t>(place.first);
                    // For example, a block at place 4 of a called subprogram starting at 50
                    // becomes block 53.
                    a.value = block_ref(starts[si] - (copy.at(si).called ? 1 : 0) + static_cast<std::uint32_t>(place.second));
                }
            }
        }
        // The end of the subprogram is where EXIT goes; a block already full shows as it is.
        if ((op == OP_EXIT || op == OP_IF_EXIT) && b.args.size() < block::max_args)
            b.add_ref_arg(block_ref(start - 2 * called + static_cast<std::uint32_t>(s.size())));

        std::string statement;
        if (b.is_service())
            statement = tr_utf8("program_editor", "Service block");
        else if ((op == OP_NONE || b.args.size() == 0) && op != OP_RETURN && op != OP_SYS_ERROR)
            statement = "EMPTY BLOCK";
        else
            statement = program_parser::str_at(b, bi, false, true, false, std::string());

        // For calls, the source column shows the original program's statement, found by the
        // running call_from scan.
        if (op == OP_CALL || op == OP_DYN_CALL)
            if (std::optional<std::string> call = call_source(prog.at(k), op, call_from))
                source = *call;

        // Only the innermost open jump is checked: reaching its target closes it before the
        // indentation is written, five spaces per jump still open.
        if (!open_jumps.empty() && open_jumps.back().is_block() && open_jumps.back().index == bi)
            open_jumps.pop_back();
        for (std::size_t n = 0; n < open_jumps.size(); ++n)
            text += "     ";
        ++r;
        text += (boost::format("block%-3s= %-30s;  %s;   %s") % r % statement % source % b.title_at(bi)).str();
        text += "\n";
        // The jump is pushed after printing, so the IF_GOTO line itself is not indented by its own
        // jump.
        if (target)
            open_jumps.push_back(*target);
    }
    text += "\n";
    // The end line prints r + 1 without advancing r, so the next subprogram's heading takes that
    // same number.
    text += (boost::format("block%-3s: %-30s;  %s") % (r + 1) % tr_utf8("program_editor", "Subprogram end") % "").str();
    text += "\n********************\n";
}

} // namespace

std::string program_listing(zelta7& root)
{
    subprogram gen(true);
    // The generated blocks are built into a fresh subprogram and listed before any validation.
    program::generate_blocks(root, gen);
    std::string text;
    int services = 0;
    list_blocks(gen, text, services);
    const std::uint32_t g = static_cast<std::uint32_t>(gen.size());

    validator store(&root);
    root.validate(store);
    // Any validator error ends the listing after the generated part, without own blocks and
    // without the service count line.
    if (count_errors(store.messages.begin(), store.messages.end()) > 0) {
        text += "\n" + tr_utf8("program_editor", "*Validator has errors*") + "\n";
        return text;
    }
    text += "\n" + tr_utf8("program_editor", "** OWN BLOCKS **") + "\n";

    const program& prog = root.prog;
    // g + 1 is passed as the first number after the generated blocks.
    const std::vector<std::uint32_t> starts = program_impl::subprogram_starts(prog, g + 1);
    program copy(prog);
    std::uint32_t r = g + 1;
    for (std::size_t k = 0; k < copy.size(); ++k)
        list_own_blocks(text, copy, prog, k, starts, r);
    text += (boost::format(tr_utf8("program_editor", "Service blocks count: %d")) % services).str();
    return text;
}
