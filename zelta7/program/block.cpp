/*
 * Implements block arguments and blocks: typed access to an argument's variant, a tolerant
 * comparison that reports differences into a validator scope, and a strict field-by-field
 * equality. Blocks build their argument lists through the add helpers, which round numbers.
 * check_algorithm runs the per-argument checks, and block-list comparison goes through it by way
 * of the item_compare specialisation.
 */
#include "zelta7/program/block.h"

#include "common/float_equal.h"
#include "common/validator.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"

#include <boost/format.hpp>

#include <algorithm>

// ---- block_arg ------------------------------------------------------------------------------

float block_arg::number() const
{
    // get_if yields null for the other alternatives, so empty and reference arguments read as 0
    // here and as the empty reference in ref().
    const float* f = std::get_if<float>(&value);
    return f ? *f : 0.0f;
}

cnumber block_arg::ref() const
{
    const cnumber* r = std::get_if<cnumber>(&value);
    return r ? *r : cnumber();
}

bool block_arg::check(validator* store, const block_arg& other, const unit& owner, int index) const
{
    // The prefix, e.g. "block2: Arg 3" for index 2, is built only when messages will be kept.
    std::string prefix;
    if (store) {
        const std::string arg_text = (boost::format(tr_utf8("block_arg", "Arg %d")) % (index + 1)).str();
        prefix = (boost::format("%s: %s") % owner.id_text() % arg_text).str();
    }
    // Messages are filed against the owner's parent (its subprogram) when it has one, else against
    // the owner itself.
    const unit* object = owner.parent() ? owner.parent() : &owner;
    const validator::scope s(store, object, prefix);

    // Programs are compared block by block, argument by argument: the messages are
    // translated only for a store that keeps them, translating costing more than comparing.
    if (!s.check(inverted == other.inverted, store ? tr_utf8("blocik_arg", "Inv") : std::string()))
        return false;
    // A subprogram reference here matches any subprogram reference on the other side; the two
    // indexes are not compared.
    if (is_ref() && ref().is_subprogram())
        return s.check(other.is_ref() && other.ref().is_subprogram(),
                       store ? tr_utf8("blocik_arg", "Public") : std::string());
    if (is_number() && other.is_number())
        return s.check(float_equal(number(), other.number()), store ? tr_utf8("blocik_arg", "Value") : std::string());
    // Mixed kinds, two empties or two references land here: the variant compares alternative and
    // value, so a number never equals a reference.
    return s.check(value == other.value, store ? tr_utf8("blocik_arg", "Value") : std::string());
}

bool block_arg::equals(const block_arg& other) const
{
    // The owner only names the messages, and nothing is recorded without a store.
    static const block nobody;
    return check(nullptr, other, nobody, 0);
}

// ---- block ----------------------------------------------------------------------------------

block::block() : algorithm(OP_AND) {}

block::block(std::uint32_t opcode, std::uint16_t id) : algorithm(opcode), id_(id) {}

// The base part and the arguments are copied from other, not moved, so other keeps them.
block::block(block&& other) noexcept
    : leaf_unit(other),
      args(other.args),
      name(std::move(other.name)),
      comment(std::move(other.comment)),
      algorithm(other.algorithm),
      id_(other.id_),
      aux_text_(std::move(other.aux_text_)),
      object_text_(std::move(other.object_text_))
{
}

block& block::operator=(block&& other) noexcept
{
    leaf_unit::operator=(other);
    args = other.args;
    // The texts are moved only between distinct objects; a self-move leaves them untouched.
    if (this != &other) {
        name = std::move(other.name);
        comment = std::move(other.comment);
    }
    algorithm = other.algorithm;
    id_ = other.id_;
    if (this != &other) {
        aux_text_ = std::move(other.aux_text_);
        object_text_ = std::move(other.object_text_);
    }
    return *this;
}

block::~block() = default;

void block::add_value_arg(float value, bool inverted)
{
    args.push_back(block_arg(value_arg(value), inverted));
}

float block::value_arg(float value)
{
    // E.g. 0.1234567 becomes about 0.12346, the nearest multiple of 1e-5.
    return round_to_step(value, value_step);
}

void block::add_ref_arg(const cnumber& ref, bool inverted)
{
    args.push_back(block_arg(ref, inverted));
}

bool block::is_empty() const
{
    return algorithm.value() == OP_NONE || args.size() == 0;
}

bool block::is_service() const
{
    const std::uint32_t op = algorithm.value();
    // Only a full block qualifies: with 31 arguments or fewer, or any other algorithm, the answer
    // is false. The first argument is never examined.
    if ((op != OP_NONE && op != OP_AND) || args.size() < max_args)
        return false;
    const block_arg& second = args[1];
    if (!second.is_number())
        return false;
    const float v = second.number();
    if (v != 1.0f && v != 2.0f && v != 3.0f)
        return false;
    // Exact float comparison with the second argument, so one 2.00001 among the 2s disqualifies
    // the block.
    for (std::size_t i = 2; i < args.size(); ++i)
        if (!args[i].is_number() || args[i].number() != v)
            return false;
    return true;
}

std::string block::title(bool with_algorithm) const
{
    if (name.empty()) {
        if (!parent())
            return "block";
        // index() is the 0-based position in the parent; the third block reads "block3".
        return "block" + std::to_string(index() + 1);
    }
    if (!with_algorithm)
        return name;
    return (boost::format("%s - %s") % name % algorithm.key()).str();
}

std::string block::title_at(std::size_t position) const
{
    return name.empty() ? "block" + std::to_string(position + 1) : name;
}

std::string block::display_name() const
{
    const subprogram* owner = dynamic_cast<const subprogram*>(parent());
    if (owner && owner->type.value() == SUBPROGRAM_GROUP) {
        const program* prog = dynamic_cast<const program*>(owner->parent());
        // The hash is the float truncated through a signed 64-bit integer, e.g. 4660.0 gives 4660.
        // A missing or non-number first argument, or an unmatched hash, gives "Unknown".
        if (prog && args.size() > 0 && args[0].is_number()) {
            const auto hash = static_cast<std::uint32_t>(static_cast<std::int64_t>(args[0].number()));
            if (const subprogram* called = prog->find_subprogram_by_hash(hash))
                return called->display_name();
        }
        return tr_utf8("subprogram", "Unknown");
    }
    return title(false);
}

unit* block::clone() const
{
    return new block(*this);
}

bool block::check_algorithm(validator* store, const block& other, const unit& u) const
{
    const validator::scope s(store, &u, store ? title(false) : std::string());
    // As in the arguments' check: messages only for a store.
    if (!s.check(algorithm == other.algorithm, store ? tr_utf8("block", "Algo Type") : std::string()))
        return false;
    // A count mismatch is recorded but not final: the common prefix is still compared, e.g. 3
    // against 5 arguments checks pairs 0 to 2.
    bool ok = s.check(args.size() == other.args.size(), store ? tr_utf8("block", "Items count") : std::string());
    const std::uint32_t n = std::min(args.size(), other.args.size());
    for (std::uint32_t i = 0; i < n; ++i)
        ok = args[i].check(store, other.args[i], *this, static_cast<int>(i)) && ok;
    return ok;
}

bool block::equals(const block& other) const
{
    return check_algorithm(nullptr, other, *this);
}

bool operator==(const block& a, const block& b)
{
    // Unlike equals, numbers compare exactly here, and by_id, the identifier and all texts must
    // match too.
    return a.args == b.args && a.name == b.name && a.comment == b.comment
        && a.algorithm == b.algorithm && a.id_ == b.id_ && a.aux_text_ == b.aux_text_
        && a.object_text_ == b.object_text_;
}

void block::do_save(s11n::storage&) const {}
void block::do_load(const s11n::storage&) {}
void block::do_write(protocol&) {}
void block::do_read(protocol&) {}
void block::do_verify(validator&, protocol&) {}
void block::do_validate(validator&) {}
