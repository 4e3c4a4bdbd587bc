/*
 * Packs a program into the processor's image and gives the record readers and caption helpers that
 * the unpacker uses. pack writes the start record, then the generated blocks with their calls
 * turned into positions, then pack_subprograms' records, then the END record. Every record goes
 * through write_block_record, which also appends a packed_blocks entry, so that list follows the
 * image in record order. subprogram_starts works out positions ahead of time from the same layout
 * that pack_subprograms writes (header, entry GOTO if called, blocks, RETURN if called), and the
 * two must agree for calls to land on the right record.
 */
#include "zelta7/image/program_impl.h"

#include "common/translation.h"
#include "platform/little_endian.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"

#include <boost/format.hpp>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

// Copies the float's bits unchanged into a word, with no numeric conversion; caption lengths and
// caption bytes travel as float arguments this way.
std::uint32_t float_bits(float f)
{
    std::uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

float bits_float(std::uint32_t w)
{
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// Four bytes read as one little-endian word.
std::uint32_t get_u32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(platform::little_endian(p, 4));
}

// Holds max_args default-constructed entries; service and generated records pass it, so none of
// their by-name arguments gets a resolved position.
const std::vector<cnumber>& unset_resolution()
{
    static const std::vector<cnumber> none(block::max_args);
    return none;
}

std::uint32_t block_ref(std::uint32_t index) { return index; }

// Wraps a position as a block-group reference.
cnumber block_position(std::uint32_t position) { return cnumber(cnumber::block_code, block_ref(position)); }

// A block reference with its base added. The sum must still be a position: one that would
// run into the group bits names no block.
std::uint32_t block_word(const cnumber& ref, std::uint32_t offset)
{
    // Example: a reference to index 10 with offset 5 gives (block_code << 16) | 15; index 0xFFFF
    // with offset 1 gives 0x10000, which would spill into the group bits, so the result is none.
    if (!ref.is_valid())
        return cnumber::none;
    const std::uint64_t index = std::uint64_t(ref.index) + offset;
    if (index > 0xFFFFu)
        return cnumber::none;
    return (cnumber::block_code << 16) | static_cast<std::uint32_t>(index);
}

} // namespace

// A hash of -1 means the hash is taken from the title; any other value is cut to 32 bits.
packed_block::packed_block(const block& b, std::int32_t subprogram_index, std::int64_t name_hash_value)
    : body(b), subprogram(subprogram_index),
      hash(name_hash_value == -1 ? name_hash(b.title(false)) : static_cast<std::uint32_t>(name_hash_value))
{
}

// A function-local static that is built on first use and shared by every packing and unpacking.
std::vector<packed_block>& packed_blocks()
{
    static std::vector<packed_block> list;
    return list;
}

const block& program_impl::start_block()
{
    // The unpacker compares records with this block through equals, so changing its code or
    // identifier changes what counts as the image's opening record.
    static const block b(OP_NONE, 2);
    return b;
}

const block& program_impl::end_block()
{
    static const block b(OP_END, 0);
    return b;
}

std::uint32_t program_impl::record_size(const block& b)
{
    // A 12-byte head plus one 4-byte word per argument; for example, three arguments give 24
    // bytes.
    return 12 + 4 * static_cast<std::uint32_t>(b.args.size());
}

void program_impl::write_block_record(bytes& out, const block& b, std::uint32_t offset,
                                      const std::vector<cnumber>& resolution, bool first_absolute,
                                      std::int32_t subprogram_index, std::uint32_t hash)
{
    // k counts the words actually written and also indexes the mask bits, so because empty
    // arguments are skipped, bit k refers to the k-th written word and not to argument k.
    std::uint8_t scratch[4 * block::max_args];
    std::uint32_t k = 0;
    std::uint32_t ref_mask = 0;
    std::uint32_t inv_mask = 0;
    // A DYN_CALL's argument 1 is the callee's end position, which pack inserts already absolute.
    const bool dyn_call = b.algorithm.value() == OP_DYN_CALL;
    for (std::size_t i = 0; i < b.args.size(); ++i) {
        const block_arg& a = b.args[i];
        if (a.is_empty())
            continue;
        std::uint32_t word;
        if (a.is_number()) {
            word = float_bits(a.number());
        } else {
            ref_mask |= 1u << k;
            const cnumber ref = a.ref();
            // A by-name argument takes its position from resolution; when the resolution is
            // missing or invalid, none is written.
            if (ref.group == cnumber::subprogram_code) {
                const cnumber resolved = i < resolution.size() ? resolution[i] : cnumber();
                word = resolved.is_valid() ? resolved.pack() : cnumber::none;
            } else if (ref.group == cnumber::block_code) {
                // Relative references get the record's offset added; a call's target and a
                // DYN_CALL's end are already positions.
                const bool absolute = (i == 0 && first_absolute) || (i == 1 && dyn_call);
                word = block_word(ref, absolute ? 0 : offset);
            } else {
                word = ref.pack();
            }
        }
        if (a.inverted)
            inv_mask |= 1u << k;
        platform::put_little_endian(scratch + 4 * k, word, 4);
        ++k;
    }
    std::uint8_t head[12];
    // Only the low byte of the algorithm code is stored; head[1] is the count of words written,
    // not the count of arguments.
    head[0] = static_cast<std::uint8_t>(b.algorithm.value() & 0xFFu);
    head[1] = static_cast<std::uint8_t>(k);
    platform::put_little_endian(head + 2, b.id(), 2);
    platform::put_little_endian(head + 4, ref_mask, 4);
    platform::put_little_endian(head + 8, inv_mask, 4);
    out.insert(out.end(), head, head + 12);
    out.insert(out.end(), scratch, scratch + 4 * k);
    // Each record leaves exactly one entry, which keeps packed_blocks parallel to the image.
    packed_blocks().emplace_back(b, subprogram_index, hash);
}

bool program_impl::read_block_record(const std::uint8_t*& position, block& b, const std::uint8_t* end)
{
    // Works on a local pointer, so position moves only when the whole record was read.
    const std::uint8_t* p = position;
    if (end - p < 12)
        return false;
    b.algorithm = tagged_enum<block_type_definition>(block(p[0]).algorithm);
    // read_records refuses counts above max_args before it calls this, so the cap matters only to
    // other callers.
    const std::uint32_t n = std::min<std::uint32_t>(p[1], block::max_args);
    b.set_id(static_cast<std::uint16_t>(platform::little_endian(p + 2, 2)));
    const std::uint32_t ref_mask = get_u32(p + 4);
    const std::uint32_t inv_mask = get_u32(p + 8);
    p += 12;
    // A tail too short for the words gives false and leaves position where it was.
    if (static_cast<std::size_t>(end - p) < 4 * std::size_t(n))
        return false;
    b.args.clear();
    for (std::uint32_t k = 0; k < n; ++k, p += 4) {
        const std::uint32_t word = get_u32(p);
        const bool inverted = (inv_mask >> k) & 1u;
        // Bit k of the reference mask decides whether word k is decoded as a reference or as a
        // float's bits.
        if ((ref_mask >> k) & 1u)
            b.args.push_back(block_arg(cnumber::unpack(word), inverted));
        else
            b.args.push_back(block_arg(bits_float(word), inverted));
    }
    position = p;
    return true;
}

void program_impl::set_text_args(block& b, const std::string& text, std::size_t length)
{
    // Example: "abcé" is five bytes, with é as 0xC3 0xA9; with length 4, m starts at 4, text[4] is
    // the continuation byte 0xA9, so m drops to 3 and the caption is "abc".
    std::size_t m = std::min({text.size(), length, max_caption_bytes});
    // Never cut inside a character, so that the caption read back is still UTF-8.
    while (m > 0 && m < text.size() && (static_cast<unsigned char>(text[m]) & 0xC0u) == 0x80u)
        --m;
    b.args.clear();
    // An empty caption leaves no arguments at all, not even a length word.
    if (m == 0)
        return;
    // The length goes in as raw bits: 5 bytes give a first word of 5, then two words, with the
    // last one padded with zero bytes.
    b.args.push_back(block_arg(bits_float(static_cast<std::uint32_t>(m))));
    for (std::size_t i = 0; i < m; i += 4) {
        std::uint8_t word[4] = {0, 0, 0, 0};
        std::memcpy(word, text.data() + i, std::min<std::size_t>(4, m - i));
        b.args.push_back(block_arg(bits_float(get_u32(word))));
    }
}

std::string program_impl::text_from_args(const block& b)
{
    if (b.args.size() == 0)
        return std::string();
    // held is the number of bytes the caption words can carry; the length word is cut to that and
    // to max_caption_bytes.
    const std::size_t held = 4 * (b.args.size() - 1);
    const std::size_t m = std::min<std::size_t>({float_bits(b.args[0].number()), held, max_caption_bytes});
    std::string text;
    for (std::size_t i = 1; i < b.args.size(); ++i) {
        std::uint8_t word[4];
        platform::put_little_endian(word, float_bits(b.args[i].number()), 4);
        text.append(reinterpret_cast<const char*>(word), 4);
    }
    // Cuts off the zero padding of the last word.
    text.resize(m);
    return text;
}

std::size_t program_impl::called_subprogram(const program& prog, const block& b)
{
    if (b.args.size() > 0 && b.args[0].is_number()) {
        const float x = b.args[0].number();
        // The range check keeps the conversion to int64 defined; only the low 16 bits are kept,
        // and the first subprogram whose caption's name_hash equals that key wins.
        if (std::isfinite(x) && std::fabs(x) < 9.0e18f) {
            const std::uint32_t key = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::trunc(x))) & 0xFFFFu;
            for (std::size_t i = 0; i < prog.size(); ++i)
                if (name_hash(prog.at(i).caption()) == key)
                    return i;
        }
    }
    // Reached for a non-number or non-finite argument 0 and for a hash that no caption matches.
    THROW_LOGGED(exception(
        (boost::format(tr_utf8("program", "Block %s : CALL block Subprogram doesn't exist")) % b.title(true)).str()));
}

std::vector<std::uint32_t> program_impl::subprogram_starts(const program& prog, std::uint32_t first)
{
    // Example with first 5: a called subprogram A with 3 blocks starts at 7 (header 5, entry GOTO
    // 6) and ends with its RETURN at 10; then B, not called, with 2 blocks has its header at 11
    // and starts at 12.
    std::vector<std::uint32_t> starts;
    starts.reserve(prog.size());
    std::uint32_t p = first;
    for (const subprogram& s : prog) {
        const std::uint32_t c = s.called ? 1 : 0;
        const std::uint32_t start = p + 1 + c;
        starts.push_back(start);
        p = start + static_cast<std::uint32_t>(s.size()) + c;
    }
    return starts;
}

void program_impl::pack(bytes& out, const program& prog)
{
    const block& start = start_block();
    // The start record sits at position 0, so generated blocks occupy positions 1 to g and the
    // first header sits at g+1.
    write_block_record(out, block(start), 0, unset_resolution(), false, -1, name_hash(start.title(false)));

    const subprogram& gen = prog.generated();
    const std::uint32_t g = static_cast<std::uint32_t>(gen.size());
    const std::vector<std::uint32_t> starts = subprogram_starts(prog, g + 1);
    for (const block& b : gen) {
        const std::uint32_t hash = name_hash(b.aux_text());
        const auto op = b.algorithm.value();
        if (op == OP_CALL || op == OP_DYN_CALL) {
            const std::size_t s = called_subprogram(prog, b);
            block copy(b);
            // Argument 0 becomes the callee's first position; first_absolute below keeps offset 1
            // from being added to it.
            copy.args[0] = block_arg(block_position(starts[s]));
            if (op == OP_DYN_CALL) {
                const subprogram& callee = prog.at(s);
                // For a called callee this is the position just past its RETURN; for others it is
                // the position just past its last block.
                const std::uint32_t end = starts[s] + static_cast<std::uint32_t>(callee.size()) + (callee.called ? 1 : 0);
                copy.args.insert(copy.args.begin() + 1, block_arg(block_position(end)));
            }
            // Offset 1 turns the generated blocks' own indexes into positions.
            write_block_record(out, copy, 1, unset_resolution(), true, -1, hash);
        } else {
            write_block_record(out, b, 1, unset_resolution(), false, -1, hash);
        }
    }

    std::uint32_t position = g + 1;
    // Without editor the subprograms are only read.
    pack_subprograms(out, const_cast<program&>(prog), position, starts, false);

    const block& end = end_block();
    // END takes the position after the last subprogram record.
    write_block_record(out, block(end), position, unset_resolution(), false, -1, name_hash(end.title(false)));
}

void program_impl::pack_subprograms(bytes& out, program& prog, std::uint32_t& position,
                                    const std::vector<std::uint32_t>& starts, bool editor)
{
    // Sizes taken before any editor insertion, so the DYN_CALL ends below use the subprograms' own
    // block counts.
    std::vector<std::uint32_t> counts;
    counts.reserve(prog.size());
    for (const subprogram& s : prog)
        counts.push_back(static_cast<std::uint32_t>(s.size()));

    for (std::size_t si = 0; si < prog.size(); ++si) {
        subprogram& s = prog.at(si);
        const std::int32_t index = static_cast<std::int32_t>(si);

        // A header is NONE with identifier 1; the unpacker tells it from the start record
        // (identifier 2) by that.
        block header(OP_NONE, 1);
        set_text_args(header, s.caption());
        write_block_record(out, header, position, unset_resolution(), false, -1, name_hash(header.title(false)));
        ++position;

        if (s.called) {
            block entry(OP_GOTO, 0);
            // With the entry at position P, index 2+size plus offset P lands past the body and the
            // RETURN, so code running into the subprogram skips it while calls enter at P+1; dyn
            // travels as the inversion flag.
            entry.add_ref_arg(block_position(2 + static_cast<std::uint32_t>(s.size())), s.dyn);
            if (editor) {
                s.insert(0, entry);
            }
            write_block_record(out, entry, position, unset_resolution(), false, -1, name_hash(entry.title(false)));
            ++position;
        }

        for (std::size_t bi = 0; bi < s.size(); ++bi) {
            const block& b = s.at(bi);
            block c(b);
            // By-name arguments are found by hash, then name, then block place, and become that
            // block's absolute position; names that find nothing stay unresolved.
            std::vector<cnumber> resolution(b.args.size());
            for (std::size_t ai = 0; ai < b.args.size(); ++ai) {
                const block_arg& a = b.args[ai];
                if (!a.is_ref() || a.ref().group != cnumber::subprogram_code)
                    continue;
                const std::string name = prog.name_by_hash(a.ref().index);
                if (name.empty())
                    continue;
                const program::block_place place = prog.find_block_by_name(name);
                if (place.first >= 0)
                    resolution[ai] = block_position(starts[static_cast<std::size_t>(place.first)]
                                                    + static_cast<std::uint32_t>(place.second));
            }
            const std::uint32_t hash = name_hash(b.title_at(bi));
            const auto op = c.algorithm.value();
            if (op == OP_CALL || op == OP_DYN_CALL) {
                const std::size_t callee = called_subprogram(prog, c);
                c.args[0] = block_arg(block_position(starts[callee]));
                if (op == OP_DYN_CALL) {
                    // An empty resolution entry is inserted alongside the new argument so that
                    // resolution stays aligned with the arguments.
                    c.args.insert(c.args.begin() + 1, block_arg(block_position(starts[callee] + counts[callee])));
                    resolution.insert(resolution.begin() + 1, cnumber());
                }
                write_block_record(out, c, position, resolution, true, index, hash);
                if (editor)
                    s.at(bi) = c;
            } else {
                if (op == OP_EXIT || op == OP_IF_EXIT)
                    c.add_ref_arg(block_position(static_cast<std::uint32_t>(s.size())));
                write_block_record(out, c, position, resolution, false, index, hash);
            }
        }
        // Added once after the blocks, since each block was written with the first block's
        // position as its offset.
        position += static_cast<std::uint32_t>(s.size());

        if (s.called) {
            // The unpacker counts a RETURN as this service record only when a header or the END
            // follows it.
            block ret(OP_RETURN, 0);
            if (editor)
                s.push_back(ret);
            write_block_record(out, ret, position, unset_resolution(), false, -1, name_hash(ret.title(false)));
            ++position;
        }
    }
}
