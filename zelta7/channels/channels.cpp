/*
 * Implements the channel container, which owns four group lists: discrete inputs, analog inputs,
 * discrete outputs and analog outputs. Each list is linked to the container as a child unit.
 * Storage, device writes, reads and verification all visit the lists in that same order. Lookups
 * map a reference's group code, or a group name, to one list and a position in it. Validation runs
 * each list's own checks, then two checks across lists that use the configuration root the
 * validator carries.
 */
#include "zelta7/channels/channels.h"

#include "common/s11n.h"
#include "common/string_case.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channel_environment.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/channels/check_environment.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"

#include <boost/format.hpp>
#include <boost/regex.hpp>

#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using type = channel_type_definition;

} // namespace

channels::no_group::no_group(const std::string& name)
    : exception((boost::format(tr_utf8("channels", "Channel group %s not found")) % name).str())
{
}

channels::no_group::~no_group() noexcept = default;

channels::no_channel::no_channel(const std::string& name)
    : exception((boost::format(tr_utf8("channels", "Channel %s not found")) % name).str())
{
}

channels::no_channel::~no_channel() noexcept = default;

channels::channels()
    : di_(new discrete_input_groups), ai_(new analog_input_groups), do_(new discrete_output_groups),
      ao_(new analog_output_groups)
{
    // Links the new lists as this unit's children, so it must come after they are created.
    link_lists();
}

channels::channels(const channels& other)
    : unit(other), di_(new discrete_input_groups(*other.di_)), ai_(new analog_input_groups(*other.ai_)),
      do_(new discrete_output_groups(*other.do_)), ao_(new analog_output_groups(*other.ao_))
{
    // Copied lists are not yet linked to this container, so they are linked here just as in the
    // default constructor.
    link_lists();
}

channels& channels::operator=(const channels& other)
{
    if (this != &other) {
        // The copy is made first and swapped in afterwards, so if copying throws, this object
        // keeps its lists unchanged.
        channels copy(other);
        swap(copy);
    }
    return *this;
}

channels::~channels()
{
    ao_.reset();
    do_.reset();
    ai_.reset();
    di_.reset();
}

void channels::swap(channels& other) noexcept
{
    di_.swap(other.di_);
    ai_.swap(other.ai_);
    do_.swap(other.do_);
    ao_.swap(other.ao_);
    // After the pointers trade places, each side links the lists it now holds. Without this the
    // lists would stay linked to the object that held them before.
    link_lists();
    other.link_lists();
}

void channels::link_lists()
{
    for (std::size_t i = 0; i < 4; ++i)
        link_child(i);
}

const unit& channels::child(std::size_t i) const
{
    // Each const overload here casts away const and reuses the non-const body; none of those
    // bodies change the container.
    return const_cast<channels*>(this)->child(i);
}

unit& channels::child(std::size_t i)
{
    switch (i) {
    case 0: return *di_;
    case 1: return *ai_;
    case 2: return *do_;
    case 3: return *ao_;
    // Only indices 0 to 3 name a list, matching child_count.
    default: THROW_LOGGED(std::out_of_range("channels"));
    }
}

std::string channels::display_name() const { return tr_utf8("channel", "Channels"); }

unit* channels::clone() const { return new channels(*this); }

bool channels::compare(const channels& other) const
{
    bool ok = di_->verify(nullptr, *other.di_, this);
    // Each verify call sits to the left of &&, so all four comparisons run even after a mismatch.
    ok = ai_->verify(nullptr, *other.ai_, this) && ok;
    ok = do_->verify(nullptr, *other.do_, this) && ok;
    ok = ao_->verify(nullptr, *other.ao_, this) && ok;
    return ok;
}

// ---- lookups ---------------------------------------------------------------------------------

std::uint32_t channels::channel_type_of(const cnumber& ref)
{
    // Group codes come in bands of forty per kind: 0–39 di, 40–79 ai, 80–119 do, 120–159 ao. For
    // example code 45 gives ai, 130 gives ao, and 160 or more gives err. No code maps to pi or ni.
    if (ref.group < 40)
        return type::di;
    if (ref.group < 80)
        return type::ai;
    if (ref.group < 120)
        return type::do_;
    if (ref.group < 160)
        return type::ao;
    return type::err;
}

channel_groups* channels::group_list(std::uint32_t t)
{
    switch (t) {
    case type::di: return di_.get();
    // pi and ni have no list of their own and resolve to the analog input list.
    case type::ai:
    case type::pi:
    case type::ni: return ai_.get();
    case type::do_: return do_.get();
    case type::ao: return ao_.get();
    default: return nullptr;
    }
}

const channel_groups* channels::group_list(std::uint32_t t) const
{
    return const_cast<channels*>(this)->group_list(t);
}

channel_group* channels::group_at(std::uint32_t t, std::size_t index)
{
    channel_groups* list = group_list(t);
    // A type without a list, or an index past the list's end, gives null rather than throwing.
    if (!list || index >= list->item_count())
        return nullptr;
    return &list->item(index);
}

const channel_group* channels::group_at(std::uint32_t t, std::size_t index) const
{
    return const_cast<channels*>(this)->group_at(t, index);
}

channel* channels::find_channel(const cnumber& ref)
{
    const std::uint32_t t = channel_type_of(ref);
    // For err no group index is taken; group_at still returns null because err has no list.
    const std::uint32_t g = t == type::err ? 0 : ref.group_index();
    channel_group* group = group_at(t, g);
    // The channel index is checked against the group's actual item count, so an index past the end
    // gives null.
    if (!group || ref.index >= group->item_count())
        return nullptr;
    return &group->item(ref.index);
}

const channel* channels::find_channel(const cnumber& ref) const
{
    return const_cast<channels*>(this)->find_channel(ref);
}

channel* channels::find_channel_ref(channels* chans, const cnumber& ref)
{
    return chans ? chans->find_channel(ref) : nullptr;
}

const channel* channels::find_channel_ref(const channels* chans, const cnumber& ref)
{
    return chans ? chans->find_channel(ref) : nullptr;
}

channel_group* channels::find_group(const cnumber& ref)
{
    // A reference to a single channel is not a group reference and gives null here.
    if (!ref.is_group())
        return nullptr;
    return group_at(channel_type_of(ref), ref.group_index());
}

const channel_group* channels::find_group(const cnumber& ref) const
{
    return const_cast<channels*>(this)->find_group(ref);
}

channel_group* channels::find_group(const std::string& name)
{
    static const boost::regex group_re(channel::group_name_regex());
    boost::smatch m;
    if (!boost::regex_match(name, m, group_re))
        return nullptr;
    // Keys in the type table are lower case, so the captured DO becomes do before the lookup.
    const std::string key = to_lower(m[1].str());
    std::uint32_t t = type::err;
    for (const tagged_enum_row& row : type::values())
        if (row.key == key)
            t = row.value;
    // Only the four kinds with a list of their own are accepted; pi3 or ni3 match a row but are
    // rejected here.
    if (t != type::di && t != type::ai && t != type::do_ && t != type::ao)
        return nullptr;
    // A number with more digits than unsigned long long holds makes std::stoull itself throw
    // std::out_of_range.
    const unsigned long long number = std::stoull(m[2].str());
    if (number > 0xFFFFFFFFull)
        THROW_LOGGED(std::out_of_range("channels::find_group"));
    // Group numbers in names count from 1, so 0 names no group. For example DO12 gives index 11 of
    // the discrete output list.
    if (number == 0)
        return nullptr;
    return group_at(t, static_cast<std::size_t>(number - 1));
}

const channel_group* channels::find_group(const std::string& name) const
{
    return const_cast<channels*>(this)->find_group(name);
}

// ---- storage and device ----------------------------------------------------------------------

void channels::do_save(s11n::storage& node) const
{
    di_->save(node.add_child("dinputs"));
    ai_->save(node.add_child("ainputs"));
    do_->save(node.add_child("doutputs"));
    ao_->save(node.add_child("aoutputs"));
}

void channels::do_load(const s11n::storage& node)
{
    s11n::storage::const_iterator it;
    // A missing key leaves that list as it was, rather than clearing it.
    if (node.find("dinputs", false, it))
        di_->load(*it);
    if (node.find("ainputs", false, it))
        ai_->load(*it);
    if (node.find("doutputs", false, it))
        do_->load(*it);
    if (node.find("aoutputs", false, it))
        ao_->load(*it);
}

void channels::do_write(protocol& p)
{
    di_->write(p);
    ai_->write(p);
    do_->write(p);
    ao_->write(p);
}

void channels::do_read(protocol& p)
{
    di_->read(p);
    ai_->read(p);
    do_->read(p);
    ao_->read(p);
}

void channels::do_verify(validator& report, protocol& p)
{
    di_->verify(report, p);
    ai_->verify(report, p);
    do_->verify(report, p);
    ao_->verify(report, p);
}

// ---- checks ----------------------------------------------------------------------------------

void channels::do_validate(validator& store)
{
    di_->validate(store);
    ai_->validate(store);
    do_->validate(store);
    ao_->validate(store);
    // The two checks across lists run only after every list has checked itself.
    check_unserved_groups(store);
    check_shared_memory_cells(store);
}

void channels::check_unserved_groups(validator& store) const
{
    // Group references held by any item of any network node, collected once and used for every
    // group.
    const std::vector<cnumber> served = config_node_groups(store.root);
    const channel_environment& env = channel_environment::current();
    const auto walk = [&](const channel_groups& list) {
        for (std::size_t g = 0; g < list.item_count(); ++g) {
            const channel_group& group = list.item(g);
            const cnumber ref = cnumber::parse(group.id_text());
            bool named = false;
            for (const cnumber& r : served)
                named = named || r == ref;
            for (std::size_t i = 0; i < group.item_count(); ++i) {
                const channel& ch = group.item(i);
                // A warning needs an enabled channel whose module type the environment reports as
                // 0, in a group no node serves. The loop stops at the first such channel, so each
                // group gets at most one warning.
                if (ch.enabled && env.group_module_type(ch) == 0 && !named) {
                    store.add(false,
                              (boost::format(tr_utf8("channels", "Group %s have enabled chans but not assigned to module"))
                               % group.id_text())
                                  .str(),
                              &group, 0, validator::warning);
                    break;
                }
            }
        }
    };
    // Only the two input lists are walked; output groups are never reported here.
    walk(*ai_);
    walk(*di_);
}

void channels::check_shared_memory_cells(validator& store) const
{
    // Records each memory cell together with the reference of the first output that claimed it.
    std::vector<std::pair<cnumber, std::uint32_t>> owners;
    for (std::size_t g = 0; g < do_->item_count(); ++g) {
        const discrete_output_group& group = do_->item(g);
        for (std::size_t i = 0; i < group.item_count(); ++i) {
            const discrete_output& out = group.item(i);
            // Only enabled outputs of block type with is_mem set take part.
            if (!out.enabled || out.type.value() != out_type_definition::block || !out.is_mem)
                continue;
            const cnumber ref = cnumber::from_channel(out);
            bool shared = false;
            for (const auto& owner : owners)
                if (owner.second == out.mem_cell) {
                    shared = true;
                    store.add(false,
                              (boost::format(tr_utf8("channels", "%s  and %s use same memory cell %d")) % ref.to_text()
                               % owner.first.to_text() % out.mem_cell)
                                  .str(),
                              &group, 0, validator::error);
                }
            if (!shared)
                owners.emplace_back(ref, out.mem_cell);
        }
    }
}
