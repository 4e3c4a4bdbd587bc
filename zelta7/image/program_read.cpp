// The program's read from the processor and its verification against a device.
#include "comm/protocol.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/devices/module_config.h"
#include "zelta7/history/block_id_manager.h"
#include "zelta7/history/block_store.h"
#include "zelta7/image/program_header.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/program/program.h"
#include "zelta7/zelta7.h"

#include <boost/format.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

// The subprogram the write appends for the public names: the default caption of its place,
// ADD blocks only, every argument a name of a block elsewhere, or the empty reference that a
// registered name no block carries is written as. Only that one is dropped, so a device
// written without it keeps its last subprogram.
bool is_public_names_subprogram(const program& prog, std::size_t index)
{
    const subprogram& s = prog.at(index);
    const std::string caption = (boost::format("%s %d") % tr_utf8("program", "Subprogram") % (index + 1)).str();
    if (s.empty() || s.caption() != caption)
        return false;
    for (const block& b : s) {
        if (b.algorithm.value() != OP_ADD || b.args.size() == 0)
            return false;
        for (const block_arg& a : b.args)
            if (!a.is_ref() || !(a.ref().is_subprogram() || a.ref().is_empty()))
                return false;
    }
    return true;
}

// The generated blocks read back take the names of the freshly generated ones, which the
// image does not carry; the start record stands before them.
void name_generated_blocks(subprogram& read, const subprogram& fresh)
{
    for (std::size_t i = 1; i < read.size() && i - 1 < fresh.size(); ++i)
        if (read.at(i).algorithm.value() == fresh.at(i - 1).algorithm.value())
            read.at(i).set_name(fresh.at(i - 1).title_at(i - 1));
}

} // namespace

void program::do_read(protocol& p)
{
    zelta7* r = p.root ? p.root : root();

    // 1, 2.
    program_header header;
    header.read(p);
    const std::uint32_t size = header.program_size();
    if (size == 0)
        return;
    program_impl::bytes image(size);
    p.read_memory(header.program_address(), image.data(), size);

    // The read works on copies of everything the recognisers fill in, and takes them over
    // only when it has succeeded.
    std::unique_ptr<zelta7> work(r ? new zelta7(*r) : new zelta7());
    work->prog = *this;
    const std::vector<packed_block> old_packed = packed_blocks();
    const std::vector<std::string> old_names = subprogram_names();
    try {
        // 3.
        program_impl::unpack(image, *work, work->prog);
        program& read = work->prog;

        // 4.
        const char letter = static_cast<char>(config_processor_modpo(work.get()));
        if (letter >= 'G' && read.size() > 0 && is_public_names_subprogram(read, read.size() - 1)) {
            read.resize(read.size() - 1);
            read.link_children();
        }

        // 5.
        subprogram fresh(true);
        generate_blocks(*work, fresh);
        name_generated_blocks(read.generated(), fresh);

        // 6. The block store takes the manager's history only once nothing can fail.
        program_write_store().feed(read);
        read.generated().clear_blocks();
        update_subprogram_names(read);
    } catch (...) {
        packed_blocks() = old_packed;
        subprogram_names() = old_names;
        throw;
    }

    block_store::replace(program_write_store().history);
    if (r) {
        r->chans.swap(work->chans);
        r->regs = work->regs;
        r->valves = work->valves;
    }
    *this = work->prog;
    if (r)
        r->link_children();
    link_children();
}

void program::do_verify(validator& report, protocol&)
{
    if (const zelta7* device = zelta7::device_copy())
        items_type::verify(&report, device->prog, this);
}
