// The program image read back: records become subprograms again, and the generated records
// give their settings back to the configuration through the recognisers.
#include "common/exception.h"
#include "common/string_case.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/image/recognizers.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/zelta7.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Every refusal of the image goes through here.
[[noreturn]] void invalid_format()
{
    THROW_LOGGED(program::invalid_format());
}

bool in_catalogue(std::uint32_t opcode)
{
    // A linear search of the algorithm catalogue; the opcode must equal a listed value.
    for (const block_info& row : block_type_definition::values())
        if (row.value == opcode)
            return true;
    return false;
}

// Every record up to and including the END record that closes the image. A user END block
// has that record's shape, so only the last one of the records that parse closes the image;
// anything this tool cannot have written is refused here, before a single record is
// interpreted.
std::vector<block> read_records(const program_impl::bytes& image)
{
    std::vector<block> records;
    // closing holds the count of records up to the last END parsed; anything after it is cut off.
    std::size_t closing = 0;
    const std::uint8_t* p = image.data();
    const std::uint8_t* const end = p + image.size();
    // Parsing stops at the first unknown code, an over-large count or a short tail. Example:
    // START, ADD, END, SUB, END, junk gives closing 5, so the user's END at 3 stays inside.
    while (end - p >= 12 && p[1] <= block::max_args && in_catalogue(p[0])) {
        block b;
        if (!program_impl::read_block_record(p, b, end))
            break;
        const bool is_end = b.equals(program_impl::end_block());
        records.push_back(std::move(b));
        if (is_end)
            closing = records.size();
    }
    // Refused when no END parsed before the stop.
    if (closing == 0)
        invalid_format();
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(closing), records.end());
    return records;
}

bool is_header(const block& b)
{
    // Headers are NONE records with identifier 1; the start record has identifier 2.
    return b.algorithm.value() == OP_NONE && b.id() == 1;
}

bool is_start(const block& b)
{
    // A header is never taken for the start, whatever equals makes of it.
    return !is_header(b) && b.equals(program_impl::start_block());
}

// The caption of a header record; its length word must fit the record and the limit.
std::string caption_of(const block& b)
{
    // An empty header stands for an empty caption, as set_text_args writes one.
    if (b.args.size() == 0)
        return std::string();
    for (const block_arg& a : b.args)
        if (!a.is_number())
            invalid_format();
    float length_bits = b.args[0].number();
    std::uint32_t length;
    static_assert(sizeof length == sizeof length_bits, "a caption word is 32 bits");
    std::memcpy(&length, &length_bits, 4);
    // The length word's raw bits: with two caption words, 8 bytes pass and 9 refuse the image, as
    // does anything over max_caption_bytes.
    if (length > program_impl::max_caption_bytes || length > 4 * (b.args.size() - 1))
        invalid_format();
    return program_impl::text_from_args(b);
}

void add_caption_name(const std::string& caption)
{
    // Each caption is registered once, in first-seen order.
    std::vector<std::string>& captions = subprogram_names();
    if (std::find(captions.begin(), captions.end(), caption) == captions.end())
        captions.push_back(caption);
}

// The entry a generated or subprogram block leaves in packed_blocks: named as its place.
void record_body_block(const block& b, std::size_t position, std::int32_t subprogram)
{
    block copy(b);
    // The name is 1-based by position: position 0 gives "block1"; the hash is taken from the
    // upper-cased name.
    const std::string title = (boost::format("block%d") % (position + 1)).str();
    copy.set_name(title);
    copy.set_aux_text(title);
    packed_blocks().emplace_back(copy, subprogram, name_hash(to_upper(title)));
}

void record_service_block(const block& b)
{
    packed_blocks().emplace_back(b, -1, name_hash(to_upper(b.title(false))));
}

// The index of the subprogram that starts exactly at the position a call holds.
std::size_t called_at(const block_arg& a, const std::vector<std::uint32_t>& starts)
{
    // A call target must be a block reference equal to some subprogram start; anything else
    // refuses the image.
    if (!a.is_ref() || !a.ref().is_block())
        invalid_format();
    const auto it = std::find(starts.begin(), starts.end(), a.ref().index);
    if (it == starts.end())
        invalid_format();
    return static_cast<std::size_t>(it - starts.begin());
}

// The recognisers of the generated section, offered each record in their fixed order.
class generated_section {
public:
    generated_section(zelta7& root, const program& prog)
        : limits_(root.chans, root.tables), regs_(root.regs), phy_(root), aout_(root.chans, prog),
          dout_(root.chans), valves_(root.valves)
    {
    }

    // True when some recogniser takes the record at position g.
    bool offer(const std::vector<block>& records, std::size_t index, std::uint32_t g)
    {
        const block& b = records[index];
        // The recogniser that took the previous record is asked first, so a pattern spanning
        // several records stays with it.
        if (current_ != none && take(current_, b, g))
            return true;
        // The recognisers are tried in enum order, and the first that takes the record wins and
        // becomes current.
        for (int r = limits; r <= valves; ++r) {
            // A valve network is taken whole before the output stages may claim its blocks.
            if (r == douts && valve_recognizer::whole_network_at(records, index)) {
                if (take(valves, b, g)) {
                    current_ = valves;
                    return true;
                }
            }
            if (take(r, b, g)) {
                current_ = r;
                return true;
            }
        }
        return false;
    }

    const aout_formula_recognizer& formulas() const { return aout_; }

private:
    enum { none = -1, limits = 0, regulators, phy, aouts, douts, valves };

    bool take(int r, const block& b, std::uint32_t g)
    {
        switch (r) {
        case limits: return limits_.feed(b);
        case regulators: return regs_.feed(b);
        case phy: return phy_.feed(b);
        case aouts:
            // Inside the section the pattern start follows the formulas already read.
            if (!aout_.in_section())
                aout_.set_pattern_start(g + 1);
            return aout_.feed(b);
        case douts: return dout_.feed(b);
        case valves: return valves_.feed(b);
        default: return false;
        }
    }

    limit_chain_recognizer limits_;
    regulator_block_recognizer regs_;
    aout_phy_recognizer phy_;
    aout_formula_recognizer aout_;
    dout_recognizer dout_;
    valve_recognizer valves_;
    // Stays none until some recogniser takes a record.
    int current_ = none;
};

} // namespace

void program_impl::unpack(const bytes& image, zelta7& root, program& target)
{
    // Cleared first, so packed_blocks holds only this image's records, even after a refusal
    // partway through.
    packed_blocks().clear();
    const std::vector<block> records = read_records(image);
    // The image must open with the start record.
    if (records.empty() || !is_start(records.front()))
        invalid_format();

    // A copy of target keeps its other settings while its subprograms and names are emptied.
    program result(target);
    result.resize(0);
    result.names.clear();
    subprogram& generated = result.generated();
    generated.clear_blocks();

    generated_section section(root, target);
    subprogram current;
    bool have_sub = false;
    bool entry_possible = false;
    // The position of the next generated record; after the loop it is the first header's position.
    std::uint32_t g = 1;
    bool in_generated = true;

    for (std::size_t i = 0; i < records.size(); ++i) {
        const block& b = records[i];
        if (i == 0) {
            // The start record stays as generated block 0, before the recognised blocks.
            generated.push_back(b);
            record_service_block(b);
            continue;
        }
        // A second start record anywhere refuses the image.
        if (is_start(b))
            invalid_format();
        // A header closes the open subprogram, opens the next one and ends the generated section.
        if (is_header(b)) {
            if (have_sub) {
                result.push_back(current);
                current = subprogram();
            }
            const std::string caption = caption_of(b);
            current.set_caption(caption);
            add_caption_name(caption);
            have_sub = true;
            entry_possible = true;
            in_generated = false;
            record_service_block(b);
            continue;
        }
        // read_records cut the records at the closing END, so the last record is that END; the
        // open subprogram is stored first.
        if (i + 1 == records.size()) {
            if (have_sub)
                result.push_back(current);
            record_service_block(b);
            break;
        }
        // Before the first header every record is generated, and one no recogniser takes refuses
        // the image.
        if (in_generated) {
            generated.push_back(b);
            record_body_block(b, generated.size() - 1, -1);
            if (!section.offer(records, i, g))
                invalid_format();
            ++g;
            continue;
        }
        const auto op = b.algorithm.value();
        // Only a GOTO directly after a header is the entry; its inversion carries dyn.
        if (op == OP_GOTO && entry_possible && current.empty()) {
            entry_possible = false;
            current.called = true;
            current.dyn = b.args.size() >= 1 && b.args[0].inverted;
            record_service_block(b);
            continue;
        }
        entry_possible = false;
        // The service RETURN closes a called subprogram; any other RETURN is the user's.
        if (op == OP_RETURN && current.called && (is_header(records[i + 1]) || i + 2 == records.size())) {
            record_service_block(b);
            continue;
        }
        block kept(b);
        // Drops the exit target that packing appended.
        if (op == OP_EXIT || op == OP_IF_EXIT) {
            if (kept.args.size() == 0)
                invalid_format();
            kept.args.erase(kept.args.end() - 1);
        }
        current.push_back(kept);
        record_body_block(kept, current.size() - 1, static_cast<std::int32_t>(result.size()));
    }

    // A lone subprogram without blocks is dropped, so an image with no user blocks unpacks to no
    // subprograms.
    if (result.size() == 1 && result.at(0).empty())
        result.resize(0);
    result.link_children();

    // Positions back into indexes, calls and names.
    const std::vector<std::uint32_t> starts = subprogram_starts(result, g);
    std::uint32_t p = g;
    for (std::size_t si = 0; si < result.size(); ++si) {
        subprogram& s = result.at(si);
        const std::uint32_t c = s.called ? 1 : 0;
        // p becomes the position of this subprogram's first block.
        p += 1 + c;
        for (std::size_t bi = 0; bi < s.size(); ++bi) {
            block& b = s.at(bi);
            const auto op = b.algorithm.value();
            if (op == OP_DYN_CALL) {
                if (b.args.size() < 2)
                    invalid_format();
                // Drops the end position that packing inserted.
                b.args.erase(b.args.begin() + 1);
            }
            for (std::size_t ai = 0; ai < b.args.size(); ++ai) {
                block_arg& a = b.args[ai];
                if (ai == 0 && (op == OP_CALL || op == OP_DYN_CALL)) {
                    const std::size_t k = called_at(a, starts);
                    a = block_arg(static_cast<float>(name_hash(result.at(k).caption())));
                    continue;
                }
                if (!a.is_ref() || !a.ref().is_block())
                    continue;
                const std::int64_t q = a.ref().index;
                // Example: with p 7 and 3 blocks, q 9 becomes local index 2.
                if (q >= p && q - p < static_cast<std::int64_t>(s.size())) {
                    a.value = cnumber(cnumber::block_code, static_cast<std::uint32_t>(q - p));
                    continue;
                }
                // Otherwise the owning subprogram is searched for; its block is named and
                // registered, and the argument becomes a by-name reference.
                std::size_t k = 0;
                while (k < result.size()
                       && !(q >= starts[k] && q - starts[k] < static_cast<std::int64_t>(result.at(k).size())))
                    ++k;
                const std::string name = k < result.size()
                    ? result.public_block_name(static_cast<int>(k), static_cast<int>(q - starts[k]))
                    : std::string();
                // The reported block number is q's 1-based distance from the current subprogram's
                // first block.
                if (name.empty())
                    THROW_LOGGED(program::argument_not_found(
                        b.title(false), (boost::format("Block %d") % (q - p + 1)).str()));
                subprogram& owner = result.at(k);
                owner.at(static_cast<std::size_t>(q - starts[k])).set_name(name);
                result.register_name(name, owner.caption(), false);
                a.value = cnumber::from_subprogram(name);
            }
        }
        // Steps past the blocks and, for a called subprogram, its RETURN.
        p += static_cast<std::uint32_t>(s.size()) + c;
    }

    // Calls inside the recognised formulas name their subprograms by caption hash again.
    std::vector<std::pair<analog_output*, subprogram>> formulas = section.formulas().pairs();
    for (auto& pair : formulas) {
        for (block& f : pair.second) {
            const auto op = f.algorithm.value();
            if ((op != OP_CALL && op != OP_DYN_CALL) || f.args.size() == 0 || !f.args[0].is_ref())
                continue;
            const std::size_t k = called_at(f.args[0], starts);
            const block_arg hash(static_cast<float>(name_hash(result.at(k).caption())));
            // Generated blocks equal to the formula block, compared before it changes, get the
            // same hash.
            for (block& b : generated)
                if (b.equals(f))
                    b.args[0] = hash;
            f.args[0] = hash;
        }
    }

    // The formula texts, rendered from the blocks in the company of the subprograms they
    // may call.
    program scratch(result);
    // Each formula is appended to scratch as one more subprogram, so its calls resolve against the
    // unpacked subprograms; the last one appended is the formula being rendered.
    for (auto& pair : formulas) {
        scratch.push_back(pair.second);
        scratch.link_children();
        analog_output& out = *pair.first;
        out.formula.text.clear();
        out.formula.set_from_subprogram(scratch.at(scratch.size() - 1));
        // A formula that renders to text no longer counts as set by hand.
        if (!out.formula.text.empty())
            out.is_hand = false;
    }

    // target changes only here, once everything has decoded.
    target = result;
}
