// The program image: the byte form of the control program that the processor runs.
//
// Records follow each other without padding: the algorithm code, the count of argument words,
// the 16-bit block identifier, the reference and inversion masks, then the words. A record's
// position in the image is its block number, so packing turns block indexes into positions,
// calls by caption hash into positions of the called subprogram's first block, and names of
// other subprograms' blocks into their positions. Service records open the image, head each
// subprogram (with its caption), enter and leave called subprograms and close the image.
#pragma once

#include "zelta7/cnumber.h"
#include "zelta7/program/block.h"

#include <cstdint>
#include <string>
#include <vector>

class program;
class zelta7;

// A record as last packed or unpacked: the block as written, its subprogram's index (-1 for
// service and generated records) and the name hash that the debugger and the editors look
// it up by.
struct packed_block {
    block body;
    std::int32_t subprogram = -1;
    std::uint32_t hash = 0;

    // With hash -1 the hash is name_hash of the block's title.
    packed_block(const block& b, std::int32_t subprogram_index, std::int64_t name_hash_value);
};

// The records of the last image packed or unpacked, in record order. The program's write and
// the unpacker empty it; packing only appends, so the main window's and the editor's
// packings add to what is there.
std::vector<packed_block>& packed_blocks();

class program_impl {
public:
    using bytes = std::vector<std::uint8_t>;

    // The longest caption a header record carries.
    static constexpr std::size_t max_caption_bytes = 124;

    // The record opening the image: NONE, identifier 2, no arguments.
    static const block& start_block();
    // The record closing it: END, identifier 0, no arguments.
    static const block& end_block();

    static std::uint32_t record_size(const block& b);

    // Appends the whole image of the program.
    static void pack(bytes& out, const program& prog);

    // The position of every user subprogram's first block when the first header record is
    // at position first.
    static std::vector<std::uint32_t> subprogram_starts(const program& prog, std::uint32_t first);

    // Appends the records of every user subprogram, position being that of the next record;
    // advances it past them. With editor the program itself takes the shape the processor
    // runs (entry GOTO and RETURN in called subprograms, calls rewritten): pass a copy.
    static void pack_subprograms(bytes& out, program& prog, std::uint32_t& position,
                                 const std::vector<std::uint32_t>& starts, bool editor);

    // Appends one record and its packed_blocks entry. offset is added to block references
    // (not to argument 0 when first_absolute, nor to a DYN_CALL's argument 1); resolution
    // holds, per argument, the block a by-name argument resolved to.
    static void write_block_record(bytes& out, const block& b, std::uint32_t offset,
                                   const std::vector<cnumber>& resolution, bool first_absolute,
                                   std::int32_t subprogram_index, std::uint32_t hash);

    // Replaces target by the program decoded from image. The generated records are handed
    // to the recognisers, which carry their settings into root's channels, regulators and
    // valves. Throws program::invalid_format for an image this tool cannot have written and
    // program::argument_not_found for a block reference into no subprogram; target is
    // replaced only when everything decoded (root may have taken settings by then).
    static void unpack(const bytes& image, zelta7& root, program& target);

    // Reads one record from [position, end) into b and advances position; false when the
    // bytes run out first. Block references stay positions.
    static bool read_block_record(const std::uint8_t*& position, block& b, const std::uint8_t* end);

    // The caption words of a header record: the length, then the bytes four to a word. The
    // caption is cut to at most length bytes and never inside a UTF-8 character.
    static void set_text_args(block& b, const std::string& text, std::size_t length = max_caption_bytes);
    // The caption bytes a header record carries; never more than its words hold.
    static std::string text_from_args(const block& b);

    // The index of the user subprogram a CALL or DYN_CALL names by its caption hash; a block
    // naming none is refused with the subprogram check's text.
    static std::size_t called_subprogram(const program& prog, const block& b);
};

// The text of the subprogram that references every public name, so that the processor keeps
// each named block: lines "bdfsdf%d = add(" of up to 32 names. Only names declared by an
// existing subprogram and shaped as identifiers go in; empty when there are none.
std::string public_names_text(const program& prog);
