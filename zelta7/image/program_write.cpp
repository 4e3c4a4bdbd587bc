// The program's write into the processor: generate, check the block count, parse, pack and
// write the program area behind the header that the processor write keeps.
#include "comm/protocol.h"
#include "common/exception.h"
#include "common/translation.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/module_config.h"
#include "zelta7/image/program_header.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/history/block_id_manager.h"
#include "zelta7/history/block_store.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/program_parser.h"
#include "zelta7/zelta7.h"

#include <boost/format.hpp>

#include <regex>

namespace {

bool identifier_shaped(const std::string& name)
{
    static const std::regex shape("[A-Za-z_][A-Za-z0-9_]*");
    return std::regex_match(name, shape);
}

// Removes the public-names subprogram however the write ends.
class public_names_guard {
public:
    explicit public_names_guard(program& p) : prog_(p) {}
    public_names_guard(const public_names_guard&) = delete;
    public_names_guard& operator=(const public_names_guard&) = delete;
    ~public_names_guard() { remove(); }
    void added() { added_ = true; }
    void remove()
    {
        if (added_)
            prog_.resize(prog_.size() - 1);
        added_ = false;
    }

private:
    program& prog_;
    bool added_ = false;
};

} // namespace

std::string public_names_text(const program& prog)
{
    std::string text;
    std::size_t k = 0;
    for (const name_hash_record& r : prog.names) {
        bool declared = false;
        for (const subprogram& s : prog)
            if (name_hash(s.caption()) == r.cap_hash) {
                declared = true;
                break;
            }
        // A name of another shape would change the statement it stands in.
        if (!declared || !identifier_shaped(r.name))
            continue;
        if (k % 32 == 0) {
            if (!text.empty())
                text.back() = ')';
            text += (boost::format("\nbdfsdf%d = add(") % k).str();
        }
        text += r.name + ";";
        ++k;
    }
    if (!text.empty())
        text.back() = ')';
    return text;
}

void program::do_write(protocol& p)
{
    zelta7* const r = p.root ? p.root : root();
    // The header belongs to a processor write; without one the area's place is unknown.
    if (!header)
        THROW_LOGGED(exception(tr_utf8("program", "Program header is not set")));

    // 1. The records of this write replace those of the last one.
    packed_blocks().clear();
    block_id_manager& store = program_write_store();
    store.resets.clear();
    const block_history_hook_guard progress(p.hook);

    // 2.
    if (r)
        generate_blocks(*r, generated_);
    else
        generated_.clear_blocks();

    // 3. Not through the logging throw: the message is the whole report.
    const std::uint32_t type = config_processor_type(r);
    const std::size_t limit = type == device_code::processor_785 ? 4000 : 8190;
    std::size_t total = generated_.size();
    for (const subprogram& s : *this)
        total += s.size();
    if (total > limit)
        throw exception(tr_format("program", "Block counts %d exceed max counts %d", total, limit));

    // 4. The break points of service blocks are dropped at the end, after a write that
    // succeeded, as the block store is replaced: a failed write leaves them as they were.

    // 5. Subprograms loaded as text get their blocks; then the public names are referenced.
    for (subprogram& s : *this)
        if (s.empty() && (!s.get_text().empty() || !s.poses.empty()))
            s.rebuild_blocks();

    public_names_guard guard(*this);
    const char letter = static_cast<char>(config_processor_modpo(r));
    if (letter >= 'G' && !names.empty()) {
        const std::string text = public_names_text(*this);
        if (!text.empty()) {
            push_back(subprogram());
            guard.added();
            subprogram& s = at(size() - 1);
            s.clear_blocks();
            program_parser::parse(text, s, true);
            s.valid = true;
            s.set_text(text, false, true);
        }
    }

    // 6. The manager works on a copy: the block store changes only after a write that
    // succeeded (step 12).
    store.history = block_store::instance();

    // 7. Identifiers, only while nothing is being debugged: a debugging write must not move
    // the device's identifiers.
    if (r == nullptr || r->debug.target == debug_data::target_none) {
        if (r == nullptr || r->cold_restart())
            store.cold_update(*this);
        else
            store.update_changed(*this);
    }

    // 8.
    program_impl::bytes image;
    image.reserve(program_header::limit(type) - 1024u * (letter < 'C' ? 27u : 40u));
    program_impl::pack(image, *this);

    // 9, 10.
    header->set_program_size(static_cast<std::uint32_t>(image.size()));
    if (!image.empty())
        p.write_memory(header->program_address(), image.data(), static_cast<std::uint32_t>(image.size()));

    // 11.
    guard.remove();

    // 12.
    store.feed(*this);
    block_store::replace(store.history);

    // 4.
    if (r)
        r->debug.drop_service_break_points();
}
