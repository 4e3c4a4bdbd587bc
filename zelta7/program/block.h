// One statement of a subprogram: an algorithm of the block catalogue applied to up to 32
// arguments, with its name, comment and 16-bit identifier.
//
// Blocks are never saved on their own: a subprogram keeps its blocks as program text, the
// program writes them into the device image, and the subprogram checks validate them. So a
// block's save, load, device and validation slots do nothing.
#pragma once

#include "common/array.h"
#include "zelta7/cnumber.h"
#include "zelta7/item_list.h"
#include "zelta7/program/block_type.h"
#include "zelta7/unit.h"

#include <cstdint>
#include <string>
#include <variant>

class validator;

// One argument: nothing, a number or a reference, possibly used inverted.
struct block_arg {
    std::variant<std::monostate, float, cnumber> value;
    // Used inverted: "~" in the program text, a bit of the inversion mask in the image.
    bool inverted = false;
    // Shown by the program identifier of the reference instead of its channel text; set by
    // the parsers when the argument was written that way. Not part of the image.
    bool by_id = false;

    block_arg() = default;
    explicit block_arg(float number, bool inv = false) : value(number), inverted(inv) {}
    explicit block_arg(const cnumber& ref, bool inv = false) : value(ref), inverted(inv) {}

    bool is_empty() const { return std::holds_alternative<std::monostate>(value); }
    bool is_number() const { return std::holds_alternative<float>(value); }
    bool is_ref() const { return std::holds_alternative<cnumber>(value); }
    // The number, or 0 when the argument holds none.
    float number() const;
    // The reference, or the empty reference when the argument holds none.
    cnumber ref() const;

    // Compares with other as argument `index` of owner; every difference goes into the store
    // when there is one. Inversions first ("Inv"); a reference to a subprogram by name only
    // needs one on the other side as well ("Public"); numbers agree to five significant
    // digits; anything else must be equal ("Value").
    bool check(validator* store, const block_arg& other, const unit& owner, int index) const;
    bool equals(const block_arg& other) const;

    friend bool operator==(const block_arg& a, const block_arg& b)
    {
        return a.value == b.value && a.inverted == b.inverted && a.by_id == b.by_id;
    }
    friend bool operator!=(const block_arg& a, const block_arg& b) { return !(a == b); }
};

class block : public leaf_unit {
public:
    static constexpr std::uint32_t max_args = 32;
    typedef array<block_arg, max_args> args_type;

    // Room for 32 arguments and the count of those in use; numbered from 0 (texts number
    // them from 1).
    args_type args;
    // The name in the program text; empty for an unnamed block.
    std::string name;
    // Written after the statement as "//" and the comment.
    std::string comment;
    tagged_enum<block_type_definition> algorithm;

    // A block of the catalogue's first algorithm.
    block();
    // An opcode missing from the catalogue becomes the first row's (AND).
    explicit block(std::uint32_t opcode, std::uint16_t id = 0);
    block(const block&) = default;
    block& operator=(const block&) = default;
    // A moved-from block keeps its arguments, algorithm and identifier; its four texts go
    // with the move. The target keeps its own parent link.
    block(block&& other) noexcept;
    block& operator=(block&& other) noexcept;
    ~block() override;

    // Appends a number, rounded to five decimal places (value_arg). A 33rd argument is
    // refused with std::out_of_range.
    void add_value_arg(float value, bool inverted = false);
    // The number that add_value_arg stores for value: the nearest multiple of value_step.
    static float value_arg(float value);
    static constexpr float value_step = 1.0f / 100000.0f;
    void add_ref_arg(const cnumber& ref, bool inverted = false);

    // No algorithm (NONE) or no argument.
    bool is_empty() const;
    // A block the generator fills the image with: NONE or AND with all 32 arguments, those
    // after the first all 1, all 2 or all 3.
    bool is_service() const;

    std::uint16_t id() const { return id_; }
    void set_id(std::uint16_t id) { id_ = id; }
    void set_name(const std::string& text) { name = text; }
    // The name of a block of a generated subprogram ("block%d" with its 1-based position).
    std::string aux_text() const { return aux_text_; }
    void set_aux_text(const std::string& text) { aux_text_ = text; }
    // The text naming the object whose formula or generator produced the block.
    std::string object_text() const { return object_text_; }
    void set_object_text(const std::string& text) { object_text_ = text; }

    // The name, or "block" and the 1-based position for an unnamed block ("block" alone
    // without a parent); with_algorithm adds " - " and the algorithm's key to a name.
    std::string title(bool with_algorithm) const;
    // The title without the algorithm for a block standing at a known position, without
    // searching the parent for it.
    std::string title_at(std::size_t position) const;

    // In a group subprogram a block stands for the subprogram whose caption hash its first
    // argument holds, and shows that subprogram's name ("Unknown" when there is none).
    // Otherwise its title.
    std::string display_name() const override;
    unit* clone() const override;

    // Compares the algorithm ("Algo Type", stops there), the argument counts ("Items count")
    // and every argument pair; differences go into the store about u. The identifier and the
    // texts are not compared.
    bool check_algorithm(validator* store, const block& other, const unit& u) const;
    bool equals(const block& other) const;

    // Every field, identifier and texts included.
    friend bool operator==(const block& a, const block& b);
    friend bool operator!=(const block& a, const block& b) { return !(a == b); }

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    void do_validate(validator& store) override;

private:
    std::uint16_t id_ = 0;
    std::string aux_text_;
    std::string object_text_;
};

// Block lists compare block by block with check_algorithm, about the list's owner.
template <>
struct item_compare<block> {
    static bool compare(validator* store, const block& a, const block& b, const unit* owner)
    {
        return a.check_algorithm(store, b, owner ? *owner : a);
    }
};
