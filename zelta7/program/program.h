// The controller's control program: the user's subprograms, the subprogram the program
// generates from the rest of the configuration, the names given to channels, regulators and
// tables for use in program text, and the public block names by which subprograms reference
// each other's blocks, all keyed by 16-bit name hashes.
#pragma once

#include "zelta7/program/program_errors.h"
#include "zelta7/program/program_records.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/process/table.h"
#include "zelta7/unit_list.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class history_data;
class program_header;
struct reset_record;

class program : public unit_list<subprogram, unit, std::deque<subprogram>>, public program_errors {
public:
    // A place of a block: {subprogram index, block index}, {-1, -1} for none.
    typedef std::pair<int, int> block_place;

    // Names given to channels, regulators and tables for use in program text.
    std::vector<prog_id> ids;
    // Public block names with the hashes of their names and declaring subprograms.
    std::vector<name_hash_record> names;
    // An editor option saved with the program; on in a new program.
    bool insert_id = true;
    // The header of the program's device image; copies of a program share it. Set by the
    // image code of the processor write.
    std::shared_ptr<program_header> header;
    // The device's tables as the processor write last read them before a soft restart;
    // empty until then. Copied with the program, never saved or compared.
    table_list device_tables;

    program();
    program(const program&) = default;
    program(program&&) = default;
    program& operator=(const program&) = default;
    program& operator=(program&&) = default;
    ~program() override;

    // The blocks generated from the configuration; rebuilt before saving, writing and
    // checking, never saved.
    subprogram& generated() { return generated_; }
    const subprogram& generated() const { return generated_; }

    // Links subprogram i; one without a caption gets "Subprogram %d" with its position.
    void link_child(std::size_t i) override;
    std::string display_name() const override;
    unit* clone() const override;

    // ---- structure ----------------------------------------------------------------------
    // A copy arranged for the program list: each group followed by the subprograms its
    // blocks name, and the subprograms of no group in their places.
    program grouped_copy() const;
    // The first subprogram whose caption hashes to hash; null when none does.
    subprogram* find_subprogram_by_hash(std::uint32_t hash);
    const subprogram* find_subprogram_by_hash(std::uint32_t hash) const;
    // The first block, by subprogram and block order, whose title is exactly name.
    block_place find_block_by_name(const std::string& name) const;
    // The first block of a group subprogram, other than excluded, whose first argument is
    // hash; null when none is.
    const block* group_member_block(std::uint32_t hash, const block* excluded = nullptr) const;
    // The group subprogram holding such a block; null when none does.
    subprogram* group_of_hash(std::uint32_t hash);
    // Removes from every group the first block whose first argument is hash.
    void remove_from_groups(std::uint32_t hash);
    // The blocks of the program for the memory check: the generated blocks and those of
    // every subprogram.
    std::size_t total_blocks() const;
    // The number of blocks the generator produces for the configuration.
    std::size_t generated_block_count() const;
    // The blocks whose identifiers a hot load of this program would renew against store;
    // the configuration stays as it is.
    std::vector<reset_record> changed_blocks(const history_data& store) const;
    // Fills target with the blocks generated for the configuration's channels, regulators
    // and other objects, after emptying it.
    static void generate_blocks(const zelta7& root, subprogram& target);

    // Both identifier lists equal (compared only without a store) and the subprogram lists
    // equal, differences going into the store about owner.
    bool equals(const program& other, validator* store, const unit* owner) const;

    // ---- program identifiers ------------------------------------------------------------
    // Sets, replaces or (with an empty text) removes the identifier of a channel, regulator,
    // table, task, stage or named subprogram; other references, whole groups included, are
    // ignored.
    void set_prog_id(const cnumber& ref, const std::string& text);
    // The record of ref; the empty record when there is none, or when only_valid is set and
    // the record is not valid.
    prog_id get_prog_id(const cnumber& ref, bool only_valid) const;
    // The reference of the first record whose text equals text ignoring case (valid ones
    // only when only_valid is set); the empty reference when none.
    cnumber find_prog_id(bool only_valid, const std::string& text) const;
    // Every valid record whose text equals text ignoring case.
    std::vector<prog_id> prog_ids_with_text(const std::string& text) const;
    // Exchanges the identifiers of two references, or moves one's to the other.
    void swap_prog_ids(const cnumber& a, const cnumber& b);
    // The record names an enabled regulator or channel, or an existing table.
    bool prog_id_valid(const prog_id& record) const;
    static bool prog_ids_equal(const std::vector<prog_id>& a, const std::vector<prog_id>& b);
    // 0 acceptable (or empty), 1 begins with a reserved prefix, 2 does not begin with a
    // letter, 3 holds something other than letters, digits and underscores.
    static int check_id_text(const std::string& text, char version_letter);
    // False when the text begins with a channel or object prefix or with the key of a
    // catalogue algorithm (IS_BIT only from processor version letter 'L').
    static bool has_no_service_prefix(const std::string& text, char version_letter);
    static std::string join_ref_texts(const std::vector<cnumber>& refs);

    // ---- public names -------------------------------------------------------------------
    // Replaces the record of name in the subprogram captioned caption, or adds it.
    void register_name(const std::string& name, const std::string& caption, bool fake);
    // Removes every record declared by the subprogram captioned caption.
    void remove_subprogram_names(const std::string& caption);
    // The record of name (in the subprogram captioned caption, when that is not empty).
    const name_hash_record* find_name_record(const std::string& name, const std::string& caption) const;
    std::string name_by_hash(std::uint32_t hash) const;
    bool name_hash_used(const std::string& name) const;
    // The name of public block b of subprogram a read back from the device: "pb%d_%d", or
    // with "_k%d" added until it names a record or a free hash; empty when none is found.
    std::string public_block_name(int a, int b) const;
    // False when a block of s refers to a subprogram name whose hash has no record.
    bool names_resolved(const subprogram& s) const;

    // ---- files of old builds ------------------------------------------------------------
    // The name hash of the first current subprogram caption whose name CRC is old_value;
    // old_value itself when none is.
    static std::uint32_t converted_hash(std::uint32_t old_value);
    // The hash of a break point of subprogram snum kept by an old build (a CRC of the
    // block's title) turned into the title's name hash; unchanged when no block matches.
    std::uint32_t rehash_break_point(std::uint32_t snum, std::uint32_t old_hash) const;
    // The conversion of an old build's blocks and break points, which the load runs after
    // reading such a file: subprogram hashes in the first arguments of group members and of
    // CALL and DYN_CALL blocks, and the hashes of the configuration's break points.
    void convert_old_file();

    friend bool operator==(const program& a, const program& b);
    friend bool operator!=(const program& a, const program& b) { return !(a == b); }

protected:
    void do_save(s11n::storage& node) const override;
    // Reads into a fresh program and takes its lists over only when everything has loaded.
    void do_load(const s11n::storage& node) override;
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    void do_validate(validator& store) override;

private:
    void load_fields(const s11n::storage& node);

    mutable subprogram generated_;
};

// The integer a block's first argument holds, as group rows and calls keep subprogram hashes
// there: the low 32 bits of the number truncated; false without a number there.
bool first_arg_hash(const block& b, std::uint32_t& hash);

// The break points of the configuration root's debugger data, as (subprogram number, name
// hash) pairs that the conversion of old files may rewrite in place.
std::vector<std::pair<std::uint32_t, std::uint32_t*>> root_break_point_hashes(zelta7& root);
