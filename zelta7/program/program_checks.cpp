// The validation of the whole control program: every subprogram, then what only the program
// as a whole can see. Findings become messages; nothing here throws.
#include "common/float_equal.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/module_config.h"
#include "zelta7/devices/version.h"
#include "zelta7/image/generated_blocks.h"
#include "zelta7/image/program_header.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/program_checks.h"
#include "zelta7/zelta7.h"

#include <algorithm>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

const int error = validator::error;
const int warning = validator::warning;

// The algorithm's definition key, which every message below names as the algorithm.
std::string key_of(const block& b)
{
    return b.algorithm.definition().key;
}

// Guards each later args[0].ref(), since it is true only when a first argument exists and is a
// reference.
bool first_ref(const block& b)
{
    return b.args.size() > 0 && b.args[0].is_ref();
}

// regex_match must cover the whole name: "_x1" passes, while "1x", "a-b" and the empty name fail.
// The pattern is compiled once, on first use.
bool identifier_shaped(const std::string& name)
{
    static const std::regex shape("[A-Za-z_][A-Za-z0-9_]*");
    return std::regex_match(name, shape);
}

// The letters from which an algorithm runs on the processor; a block of such an algorithm
// is refused below its letter.
struct version_rule {
    std::uint32_t opcode;
    char letter;
};

// Scanned in full for every block, with letters compared as chars. A block of OP_TIMEOUT on
// version letter 'L' is refused, because 'L' < 'M'.
const version_rule version_rules[] = {
    {OP_CALL, 'D'},     {OP_GOTO, 'D'},          {OP_IF_GOTO, 'D'},       {OP_RETURN, 'D'},
    {OP_EXIT, 'D'},     {OP_IF_EXIT, 'D'},       {OP_FUNC_RES, 'D'},      {OP_GET_FIRST, 'I'},
    {OP_DSC_PACK, 'J'}, {OP_IS_BIT, 'L'},        {OP_DYN_CALL, 'M'},      {OP_DYN_GOTO, 'M'},
    {OP_DYN_IF_GOTO, 'M'}, {OP_TIMEOUT, 'M'},    {OP_VALVE, 'M'},         {OP_EXCEPTION_RUN, 'M'},
    {OP_EXCEPTION_STOP, 'M'}, {OP_LOGIC_ENABLE, 'M'}, {OP_LOGIC_DISABLE, 'M'}, {OP_VALUE_FORCE, 'M'},
    {OP_REG_MODE_ENABLE, 'M'}, {OP_REG_MODE_DISABLE, 'M'}, {OP_RIM_SELECT, 'N'}, {OP_RAW_VALUE, 'O'},
    {OP_EXP, 'P'},      {OP_GET_INFO, 'P'},      {OP_ID_STATE, 'P'},      {OP_RAMP, 'Q'},
    {OP_ENGINE, 'Q'},   {OP_VALVE1, 'Q'},        {OP_VALVE2, 'Q'},
};

// Blocks that keep state between runs, which a called subprogram may not hold.
const std::uint32_t stateful_opcodes[] = {OP_TRG, OP_FRQ, OP_ACK, OP_CLR_ACK, OP_FORCE_OFF, OP_DELAY,
                                          OP_TIMER, OP_COUNT, OP_SUM, OP_CALL, OP_DYN_CALL};

// The search helpers: blocks of s that write the output ref.
bool writes_output(const subprogram& s, const cnumber& ref)
{
    // Stops at the first block that writes ref, and skips blocks without arguments. Only the
    // RESULT, ENGINE, VALVE1 and VALVE2 algorithms count as writers.
    for (const block& b : s) {
        if (b.args.size() == 0)
            continue;
        const auto op = b.algorithm.value();
        // Bounds-checks i, so a VALVE2 block with a single argument is tested on args[0] only.
        const auto is = [&](std::size_t i) { return i < b.args.size() && b.args[i].is_ref() && b.args[i].ref() == ref; };
        if (op == OP_RESULT && is(0))
            return true;
        if ((op == OP_ENGINE || op == OP_VALVE1) && is(0))
            return true;
        if (op == OP_VALVE2 && (is(0) || is(1)))
            return true;
    }
    return false;
}

// Below 100 % on the checks' five-decimal grid.
bool fits(float percentage)
{
    // The value is rounded to steps of 0.00001 first, so a percentage that rounds to 100 counts as
    // not fitting.
    return round_to_step(percentage, 0.00001f) < 100.0f;
}

} // namespace

namespace program_checks {

// The limit for the processor type, less a reserve of 27 KiB (27648 bytes) when the version letter
// is below 'C' and 40 KiB (40960 bytes) otherwise.
std::uint32_t program_memory(const version& processor_version)
{
    const std::uint32_t type = processor_version.modif.value();
    return program_header::limit(type) - 1024u * (processor_version.modpo < 'C' ? 27u : 40u);
}

// Counts 12 for the subprogram, the caption length divided by 4 and rounded up, and 12 plus 4 per
// argument for each block. A caption of 5 characters gives 12 + 1 + 1 = 14, and a block of 2
// arguments then adds 20, for 34.
std::uint32_t image_estimate(const subprogram& s)
{
    const std::uint32_t length = static_cast<std::uint32_t>(s.caption().size());
    std::uint32_t n = 12 + length / 4 + (length % 4 != 0 ? 1 : 0);
    for (const block& b : s)
        n += 12 + 4 * static_cast<std::uint32_t>(b.args.size());
    return n;
}

void check_versions(const program& prog, validator& store, const subprogram& s, char letter, bool generated)
{
    const zelta7* r = prog.root();
    const std::uint32_t type = config_processor_type(r);
    // Without a root, the messages show the text of a default-constructed version.
    const std::string version_text = r ? r->cpu.ver.to_string() : version().to_string();
    for (std::size_t i = 0; i < s.size(); ++i) {
        const block& b = s.at(i);
        const auto op = b.algorithm.value();
        const std::string title = b.title_at(i);
        const std::string key = key_of(b);
        // Builds the message only when a rule fires. The generated form leaves out the block
        // title.
        const auto version_message = [&] {
            return generated
                ? tr_format("program", "in version %s of processor alogo %s can't be used", version_text, key)
                : tr_format("program", "%s: version %s of processor alogo %s can't be used", title, version_text, key);
        };
        // Each matching row adds its own error, attached to the subprogram with index -1 rather
        // than to the block.
        for (const version_rule& rule : version_rules)
            if (rule.opcode == op && letter < rule.letter)
                store.add(false, version_message(), &s, -1, error);
        // Checked whatever the version: the subprogram must be both called and dyn.
        if (op == OP_TIMEOUT && !(s.called && s.dyn))
            store.add(false, tr_format("program", "%s - %s: can be used only in called dynamic subprogram", title, key),
                      &s, -1, error);
        // Only the two-argument form is tied to version 'P'; other argument counts pass.
        if (op == OP_NODE_STATE && b.args.size() == 2 && letter < 'P')
            store.add(false,
                      tr_format("program", "%s: version %s of processor alogo %s can't be used with 2 args", title,
                                version_text, key),
                      &s, -1, error);
        // These algorithms are limited only on the 785 processor type; other types pass this
        // check.
        if ((op == OP_ARCSIN || op == OP_ARCCOS || op == OP_REWRITE_BLOCK) && type == device_code::processor_785
            && letter < 'R')
            store.add(false, version_message(), &s, -1, error);
        if (op == OP_CURR_USER && (type == device_code::processor_785 || type == device_code::processor_801)
            && letter < 'S')
            store.add(false, tr_format("program", "%s: in this processor version algo %s can't be used", title, key),
                      &s, -1, error);
        // The temperature sensor is read only by the 520 processor (type 801), as the text says.
        if (op == OP_SYS_TEMP && type != device_code::processor_801)
            store.add(false, tr_format("program", "%s: in processor 520 alogo %s can't be used", title, key), &s, -1,
                      error);
    }
}

// Keys compare through block::equals. A block reference is a position inside its own subprogram,
// so a key holding one is matched only against entries of the same subprogram. The first match
// gives one warning on the new entry's subprogram, naming the earlier entry's subprogram, and the
// new entry is dropped. The first occurrence therefore stays the one later entries are compared
// with.
void add_algoblock(validator& store, std::vector<algoblock_entry>& entries, const algoblock_entry& entry)
{
    const block& k = entry.key;
    bool has_block_ref = false;
    for (const block_arg& a : k.args)
        has_block_ref = has_block_ref || (a.is_ref() && a.ref().is_block());
    for (const algoblock_entry& e : entries) {
        if (!k.equals(e.key) || (has_block_ref && e.source != entry.source))
            continue;
        // check_algoblocks always builds SET_LIM keys with two arguments and the others with one,
        // so the index used here exists.
        const block_arg& channel_arg = k.algorithm.value() == OP_SET_LIM ? k.args[1] : k.args[0];
        std::string channel_text = channel_arg.ref().to_text();
        if (channel_arg.ref().is_block()) {
            const std::uint32_t index = channel_arg.ref().index;
            // A block reference is shown as that block's title in the entry's subprogram; an
            // out-of-range index shows as empty text.
            channel_text = index < entry.source->size() ? entry.source->at(index).title_at(index) : std::string();
        }
        store.add(false,
                  tr_format("program", "Block %s - algoblock %s for channel %s already exist in %s", k.name, key_of(k),
                            channel_text, e.source->id_text()),
                  entry.source, -1, warning);
        return;
    }
    entries.push_back(entry);
}

// Only the algorithm and its channel arguments go into the key, so two RESULT blocks for the same
// first reference count as duplicates whatever else they take. Blocks whose channel argument is
// not a reference are skipped. The name is copied only for the message.
void check_algoblocks(validator& store, const subprogram& s, std::vector<algoblock_entry>& entries)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        const block& b = s.at(i);
        const auto op = b.algorithm.value();
        block k(op);
        k.set_name(b.title_at(i));
        if (op == OP_DELAY || op == OP_PHY_DSC || op == OP_PHY_ANALOG || op == OP_RESULT) {
            if (!first_ref(b))
                continue;
            k.args.push_back(b.args[0]);
        } else if (op == OP_SET_LIM) {
            if (b.args.size() < 2 || !b.args[1].is_ref())
                continue;
            k.args.push_back(b.args[0]);
            k.args.push_back(b.args[1]);
        } else {
            continue;
        }
        add_algoblock(store, entries, algoblock_entry {k, &s});
    }
}

} // namespace program_checks

// The stages run in the order of their numbers. The error count is taken before stage 1, and stage
// 7 returns when any of stages 1 to 6 added an error, so stages 8 to 15 run only on a program free
// of those errors. r may be null, and then every channel-based check is skipped.
void program::do_validate(validator& store)
{
    using namespace program_checks;
    zelta7* r = root();
    // Read through r, which may be null here.
    const char letter = static_cast<char>(config_processor_modpo(r));
    const std::uint32_t type = config_processor_type(r);

    // 1, 2.
    const std::size_t errors = store.error_count();
    // An empty subprogram gets this one error in place of its own validation.
    for (subprogram& s : *this) {
        if (s.empty())
            store.add(false, tr_utf8("program", "Subprogram can't be empty"), &s, -1, error);
        else
            s.validate(store);
    }

    // 3.
    if (r)
        generate_blocks(*r, generated_);
    else
        generated_.clear_blocks();
    // generated_ is rebuilt from the root on every validation, or left without blocks when there
    // is no root, before it is validated like any subprogram.
    generated_.validate(store);

    // 4.
    const name_hash_record* collision = nullptr;
    // Finds the first name whose hash equals that of an earlier name, then stops both loops. With
    // names a, b and c where c hashes as a, collision is &names[2]. Only one collision is ever
    // reported.
    for (std::size_t i = 0; i < names.size() && !collision; ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (names[i].name_hash == names[j].name_hash) {
                collision = &names[i];
                break;
            }
    std::set<std::uint32_t> caption_hashes;
    for (const subprogram& s : *this) {
        const std::uint32_t hash = name_hash(s.caption());
        // The set's insert fails on a repeated hash, so the first subprogram with a given caption
        // hash is not flagged and each later one is.
        if (!caption_hashes.insert(hash).second)
            store.add(false, tr_format("program", "Subprogram %s caption hash dublicated", s.id_text()), &s, -1, error);
        // The collision error goes on the subprogram whose caption hash matches the colliding
        // name's cap_hash.
        if (collision && collision->cap_hash == hash)
            store.add(false,
                      tr_format("program",
                                "Block %s  hash collision, change block name (hash function from blocks with diffrent "
                                "names gives same value)",
                                collision->name),
                      &s, -1, error);
    }

    // 5.
    for (const subprogram& s : *this)
        check_versions(*this, store, s, letter, false);
    check_versions(*this, store, generated_, letter, true);

    // 6.
    for (const subprogram& s : *this) {
        // Stateful algorithms are refused only in called subprograms. Each error is pinned to the
        // block's index.
        if (!s.called)
            continue;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const block& b = s.at(i);
            const auto op = b.algorithm.value();
            if (std::find(std::begin(stateful_opcodes), std::end(stateful_opcodes), op) != std::end(stateful_opcodes))
                store.add(false,
                          tr_format("program", "%s: Using algoblock %s in called sub forbidden", b.title_at(i), key_of(b)),
                          &s, static_cast<int>(i), error);
        }
    }

    // What the image could not carry back from the processor is refused before a write.
    for (const subprogram& s : *this) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            const block& b = s.at(i);
            const auto op = b.algorithm.value();
            // These two algorithms are refused only when they have no arguments.
            if ((op == OP_NONE || op == OP_END) && b.args.size() == 0)
                store.add(false,
                          tr_format("program", "%s: algoblock %s without arguments can't be used", b.title_at(i),
                                    key_of(b)),
                          &s, static_cast<int>(i), error);
            // RETURN is refused outside called subprograms, on any version.
            if (op == OP_RETURN && !s.called)
                store.add(false,
                          tr_format("program", "%s: algoblock %s can be used only in called subprogram", b.title_at(i),
                                    key_of(b)),
                          &s, static_cast<int>(i), error);
        }
    }
    // Every public name must be identifier-shaped, and each bad name gets an error on the program.
    for (const name_hash_record& n : names)
        if (!identifier_shaped(n.name))
            store.add(false, tr_format("program", "Public name %s is not valid", n.name), this, -1, error);
    if (r) {
        // Applies only to enabled channels on version letters below 'C'. Of the limits it checks
        // LT and HT alone, and a hand limit is allowed even when it is editable.
        const auto editable_limits = [&](const channel& ch, const analog_limits& limits) {
            if (!ch.enabled || letter >= 'C')
                return;
            for (std::uint32_t code : {std::uint32_t(limit_definition::LT), std::uint32_t(limit_definition::HT)}) {
                const limit_param& lp = limits[code];
                if (lp.enabled && lp.editable && !lp.is_hand)
                    store.add(false,
                              tr_format("program", "Chan %s: editable limit %s can't be used in this processor version",
                                        cnumber::from_channel(ch).to_text(), limit_code(code).definition().key),
                              &ch, -1, error);
            }
        };
        r->chans.analog_inputs().for_each_channel([&](const analog_input& ch) { editable_limits(ch, ch.limits); });
        r->chans.analog_outputs().for_each_channel([&](const analog_output& ch) { editable_limits(ch, ch.limits); });
        r->chans.discrete_outputs().for_each_channel([&](const discrete_output& out) {
            // Only an enabled memory output of the block type, on version 'Q' or later, with a
            // formula and without a generated time set for force_off, is checked.
            if (!out.enabled || !out.is_mem || out.type.value() != out_type_definition::block || letter < 'Q'
                || generated_time_set(out.force_off) || out.fml.empty())
                return;
            // The reset must be a discrete output reference that also names an existing channel.
            if (!out.mem_reset.is_do() || !r->chans.find_channel(out.mem_reset))
                store.add(false,
                          tr_format("program", "Chan %s: memory reset %s is not a discrete output",
                                    cnumber::from_channel(out).to_text(), out.mem_reset.to_text()),
                          &out, -1, error);
        });
    }

    // 7.
    if (store.error_count() != errors)
        return;

    // 8.
    subprogram fresh(true);
    // A second generated set, built apart from generated_, that the stages below compare the
    // subprograms with. It has no blocks without a root.
    if (r)
        generate_blocks(*r, fresh);
    const auto fresh_has = [&](std::uint32_t opcode, const std::function<bool(const block&)>& match) {
        for (const block& f : fresh)
            if (f.algorithm.value() == opcode && match(f))
                return true;
        return false;
    };
    for (const subprogram& s : *this) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            const block& b = s.at(i);
            const auto op = b.algorithm.value();
            const std::string title = b.title_at(i);
            const auto same_block = [&] {
                store.add(false,
                          tr_format("program", "Block %s - same block for %s already exist in generated blocks", title,
                                    b.args[0].ref().to_text()),
                          &s, static_cast<int>(i), warning);
            };
            // A PHY block must start with a reference; otherwise it gets an error, not the
            // duplicate check.
            if (op == OP_PHY_DSC || op == OP_PHY_ANALOG) {
                if (!first_ref(b)) {
                    store.add(false,
                              tr_format("program", "Block %s - for block %s first arg must be chan or block", title,
                                        key_of(b)),
                              &s, static_cast<int>(i), error);
                } else if (fresh_has(op, [&](const block& f) { return first_ref(f) && f.args[0].ref() == b.args[0].ref(); })) {
                    same_block();
                }
            } else if (op == OP_DELAY && first_ref(b)) {
                // A generated DELAY matches only when its first reference is a channel.
                if (fresh_has(op, [&](const block& f) {
                        return first_ref(f) && f.args[0].ref().is_channel() && f.args[0].ref() == b.args[0].ref();
                    }))
                    same_block();
            } else if (op == OP_RESULT && first_ref(b)) {
                // A generated RESULT matches only when its second argument is a reference other
                // than its first.
                if (fresh_has(op, [&](const block& f) {
                        return first_ref(f) && f.args[0].ref() == b.args[0].ref() && f.args.size() > 1
                            && f.args[1].is_ref() && f.args[1].ref() != f.args[0].ref();
                    }))
                    same_block();
            } else if (op == OP_SET_LIM && b.args.size() > 1 && b.args[1].is_ref()) {
                // The first arguments are compared whole through equals, and the second ones by
                // reference.
                if (fresh_has(op, [&](const block& f) {
                        return f.args.size() >= 2 && f.args[0].equals(b.args[0]) && f.args[1].is_ref()
                            && f.args[1].ref() == b.args[1].ref();
                    }))
                    store.add(false,
                              tr_format("program", "Block %s - channel %s lims used in subprogram and in generated blocks",
                                        title, b.args[1].ref().to_text()),
                              &s, static_cast<int>(i), warning);
            }
        }
    }

    // 9.
    std::vector<algoblock_entry> entries;
    // One list is shared by all subprograms, so duplicates are found across subprograms; generated
    // blocks never enter it.
    for (const subprogram& s : *this)
        check_algoblocks(store, s, entries);

    // 10.
    std::vector<std::pair<const block*, const subprogram*>> outputs;
    // PHY blocks are collected from every subprogram and from fresh. Each output needs a writer
    // found in either.
    for (const subprogram& s : *this)
        for (const block& b : s)
            if (b.algorithm.value() == OP_PHY_DSC || b.algorithm.value() == OP_PHY_ANALOG)
                outputs.emplace_back(&b, &s);
    for (const block& b : fresh)
        if (b.algorithm.value() == OP_PHY_DSC || b.algorithm.value() == OP_PHY_ANALOG)
            outputs.emplace_back(&b, &fresh);
    for (const auto& o : outputs) {
        const block& b = *o.first;
        if (!first_ref(b))
            continue;
        const cnumber x = b.args[0].ref();
        if (r) {
            // PWM and RIM discrete outputs need no writer and are skipped.
            if (const auto* out = dynamic_cast<const discrete_output*>(r->chans.find_channel(x))) {
                const std::uint32_t t = out->type.value();
                if (t == out_type_definition::pwm || t == out_type_definition::rim)
                    continue;
            }
        }
        // Any subprogram or fresh that writes x satisfies the check.
        bool ok = writes_output(fresh, x);
        for (const subprogram& s : *this)
            ok = ok || writes_output(s, x);
        const unit* object = o.second;
        // A block from fresh, or from a subprogram whose compare with fresh returns true, is
        // reported on the program itself.
        if (o.second == &fresh || o.second->compare(nullptr, fresh, nullptr))
            object = this;
        store.add(ok,
                  tr_format("program", "Chan %s has block %s without Result", x.to_text(),
                            b.algorithm.value() == OP_PHY_DSC ? "Phy_DSC" : "Phy_Analog"),
                  object, 0, warning);
    }

    // 11.
    const version processor_version = r ? r->cpu.ver : version();
    // Percentages of the program memory: with 100000 bytes, g = 5000 and p = 20000, total is
    // 25.00.
    const float memory = static_cast<float>(program_memory(processor_version));
    const std::uint32_t g = image_estimate(fresh);
    std::uint32_t p = 0;
    for (const subprogram& s : *this)
        p += image_estimate(s);
    const float total = static_cast<float>(g + p) * 100.0f / memory;
    store.add(fits(total),
              tr_format("program", "Total program memory exceeded - %.2f perc: generated - %.2f perc, program - %.2f perc",
                        total, static_cast<float>(g) * 100.0f / memory, static_cast<float>(p) * 100.0f / memory),
              this, -1, error);

    // 12.
    if (r) {
        // Tables, tasks and stages are counted only when at least one of their sizes differs from
        // that of the default instance.
        const zelta7& pristine = zelta7::default_instance();
        const std::uint32_t tables = r->tables.image_size();
        const std::uint32_t tasks = r->tasks.image_size();
        const std::uint32_t stages = r->stages.image_size();
        if (tables != pristine.tables.image_size() || tasks != pristine.tasks.image_size()
            || stages != pristine.stages.image_size()) {
            const float whole = static_cast<float>(tables + tasks + stages + p + g) * 100.0f / memory;
            store.add(fits(whole), tr_format("program", "Total memory exceeded - %.2f perc", whole), this, -1,
                      error);
        }
    }

    // 13.
    for (const prog_id& id : ids) {
        // Empty ids are skipped. The error goes on the unit the reference resolves to, or on the
        // program when it resolves to nothing.
        if (id.id.empty())
            continue;
        const unit* object = r ? id.ref.resolve(r) : nullptr;
        if (!object)
            object = this;
        // Each id sharing a text reports the duplication itself, so three ids with one text give
        // three errors.
        const std::vector<prog_id> same = prog_ids_with_text(id.id);
        if (same.size() >= 2) {
            std::vector<cnumber> refs;
            for (const prog_id& d : same)
                refs.push_back(d.ref);
            store.add(false, tr_format("program", "%s have dublicated id - %s", join_ref_texts(refs), id.id), object, -1,
                      error);
        }
        // check_id_text must return 0 for the id to pass on this version letter.
        store.add(check_id_text(id.id, letter) == 0, tr_utf8("program", "Invalid id name"), object, -1, error);
    }

    // 14.
    std::set<std::string> called_captions;
    // Only called subprograms must have distinct captions.
    for (const subprogram& s : *this)
        if (s.called && !called_captions.insert(s.caption()).second)
            store.add(false, tr_format("program", "Sub %s : duplication", s.caption()), this, -1, error);

    // 15.
    const std::size_t block_limit = type == device_code::processor_801 ? 8190 : 4000;
    // The limit is 8190 blocks for processor type 801 and 4000 for every other type; the limit
    // itself is allowed.
    store.add(total_blocks() <= block_limit, tr_utf8("program", "Total blocks count exceeded"), this, -1, error);
}
