// One named piece of the control program: its blocks in execution order, the program text
// they were parsed from, the diagram and text-view data, and how other subprograms may call
// it.
//
// Blocks are never saved: the project file keeps the text and the block identifiers, and the
// blocks are rebuilt from the text. A subprogram loaded from a current file therefore has no
// blocks until rebuild_blocks runs; the identifiers read with it wait for that rebuild.
#pragma once

#include "common/object_identity.h"
#include "zelta7/program/block.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/schema_data.h"
#include "zelta7/unit_list.h"

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

class subprogram : public unit_list<block, unit, std::deque<block>> {
public:
    // Comment records get these names, with their position, whenever they are loaded.
    static constexpr const char* comment_name_format = "Comment%d";
    static constexpr std::size_t max_comments = 5000;
    static constexpr std::size_t max_wraps = 10000;

    std::string description;
    // May be invoked by CALL or DYN_CALL blocks.
    bool called = false;
    // May be invoked by DYN_CALL.
    bool dyn = false;
    // One record per drawn block of the diagram.
    std::vector<schema_block> poses;
    std::vector<schema_block> comments;
    // The diagram's view settings, saved with the "sch_" prefix.
    schema_settings scheme_settings;
    // A second record of the same kind, saved with the bare keys.
    schema_settings view_settings;
    subprogram_type type;
    subprogram_view view;
    // Folded line ranges of the text editor.
    std::vector<subprogram_wrap> wraps;
    bool is_lock = false;
    // Kept for the editors: copied with the object, never saved.
    std::int32_t marker = -1;
    // The blocks were built from the text.
    bool valid = true;

    // generated: built by the program itself (generated blocks, formulas); never saved.
    explicit subprogram(bool generated = false);
    subprogram(const subprogram&) = default;
    subprogram& operator=(const subprogram&) = default;
    // A moved-from subprogram keeps its blocks (copied into the target), flags, view
    // settings, type, view and words; its texts and its layout, comment and fold lists go
    // with the move.
    subprogram(subprogram&& other);
    subprogram& operator=(subprogram&& other);
    ~subprogram() override;

    bool is_generated() const { return generated_; }

    // Tells this subprogram from every other one, also from one made later at its address. A
    // copy is another subprogram; a move and a load in place keep it with the contents. Never
    // saved or compared.
    std::uint64_t identity() const noexcept { return identity_.value(); }

    const std::string& caption() const { return caption_; }
    // Stores the caption as an operator panel shows it.
    void set_caption(const std::string& text);

    // A copy of the program text.
    std::string get_text() const { return text_; }
    // Stores the text. With reparse the blocks are first rebuilt from it by the program text
    // parser (structured: the text may hold conditional structures and formulas); when the
    // parser fails, the old text and blocks stay and the error passes on. Identifiers read
    // with the text from the project file go to the rebuilt blocks when the text is the one
    // they came with.
    void set_text(const std::string& text, bool reparse, bool structured);
    // Rebuilds the blocks from the text, or for a diagram from the bodies of its records, and
    // gives them the identifiers read from the project file. A parser failure leaves the
    // blocks and identifiers as they were and passes on.
    void rebuild_blocks();

    // Appends a new block of the algorithm with identifier 0 and links it. In a generated
    // subprogram the block is also named "block%d" by its position and carries owner_text,
    // the text naming the object that produced it.
    block& add_block(std::uint32_t algorithm, const std::string& owner_text = std::string());
    void clear_blocks() { resize(0); }

    // The first block whose title equals name ignoring ASCII case; null when none does.
    block* find_block(const std::string& name);
    const block* find_block(const std::string& name) const;

    // The texts of every block argument that refers to one channel, a regulator, a table, a
    // task or a stage, sorted and without repeats.
    std::set<std::string> used_references() const;

    // The comparison of device verification. Messages go into the store about owner when it
    // is an analog output (whose formula this subprogram is), otherwise about this
    // subprogram. True when everything compared agrees.
    bool compare(validator* store, const subprogram& other, const unit* owner) const;

    // Identifiers read from the project file that wait for the blocks to be rebuilt.
    const std::vector<std::uint16_t>& pending_ids() const { return pending_ids_; }

    // "Generated subprogram" for a generated one, nothing outside a program, "Group - %s"
    // for a group, otherwise the caption.
    std::string display_name() const override;
    unit* clone() const override;

    friend bool operator==(const subprogram& a, const subprogram& b);
    friend bool operator!=(const subprogram& a, const subprogram& b) { return !(a == b); }

protected:
    void do_save(s11n::storage& node) const override;
    // Reads into a copy and takes it over only when the whole subprogram has loaded.
    void do_load(const s11n::storage& node) override;
    // The blocks reach the device through the program image.
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    void do_validate(validator& store) override;

private:
    void load_fields(const s11n::storage& node);
    // Parses source into this subprogram's blocks; the old blocks, text and validity come
    // back when the parser fails.
    void parse_blocks(const std::string& source, bool structured);
    void apply_ids(const std::vector<std::uint16_t>& ids);

    std::string caption_;
    std::string text_;
    bool generated_;
    std::vector<std::uint16_t> pending_ids_;
    object_identity identity_;
};

// The text form of "ids": each identifier in lower-case hexadecimal followed by one blank.
std::string block_ids_text(const std::vector<std::uint16_t>& ids);
// Reads the numbers of an "ids" text up to the first item that is no hexadecimal number or
// does not fit into 16 bits.
std::vector<std::uint16_t> parse_block_ids(const std::string& text);
