// Small records that the program, its image code and the block-identifier manager share,
// and the process-wide list of the current program's subprogram captions.
#pragma once

#include "zelta7/cnumber.h"
#include "zelta7/program/block.h"

#include <cstdint>
#include <string>
#include <vector>

class program;

// A name the user gave a channel, regulator or table, usable in program text.
struct prog_id {
    cnumber ref;
    std::string id;

    prog_id() = default;
    prog_id(const cnumber& reference, const std::string& text) : ref(reference), id(text) {}

    friend bool operator==(const prog_id& a, const prog_id& b) { return a.ref == b.ref && a.id == b.id; }
    friend bool operator!=(const prog_id& a, const prog_id& b) { return !(a == b); }
};

// A public block name and the subprogram that declares it, by their 16-bit hashes.
struct name_hash_record {
    // Marks a name hash still to be computed.
    static constexpr std::uint32_t unset = 0xFFFFFFFFu;

    std::string name;
    // The hash of the declaring subprogram's caption (of the empty text when it has none).
    std::uint32_t cap_hash = 0;
    std::uint32_t name_hash = unset;
    // Set for the names the diagram editor registers for pins.
    bool fake = false;

    name_hash_record() = default;
    name_hash_record(const std::string& name, const std::string& caption, bool fake);

    friend bool operator==(const name_hash_record& a, const name_hash_record& b)
    {
        return a.name == b.name && a.cap_hash == b.cap_hash && a.name_hash == b.name_hash
            && a.fake == b.fake;
    }
    friend bool operator!=(const name_hash_record& a, const name_hash_record& b) { return !(a == b); }
};

// A block with the number of its subprogram (or none) and a name hash.
struct indexed_block {
    static constexpr std::uint32_t none = 0xFFFFFFFFu;

    ::block blk;
    std::uint32_t sub_index = none;
    std::uint32_t hash = 0;

    // With hash none the hash is that of the block's title (taken where the block stands, so
    // an unnamed block hashes as "block" and its position).
    indexed_block(const ::block& b, std::uint32_t sub_index, std::uint32_t hash);
};

// The captions of the current program's subprograms, in program order. The program's load,
// its device read and the subprogram editor keep it up to date; the text writer searches it.
std::vector<std::string>& subprogram_names();

// Replaces subprogram_names with the captions of the program's subprograms.
void update_subprogram_names(const program& p);
