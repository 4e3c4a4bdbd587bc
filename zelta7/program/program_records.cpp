/*
 * Fills in the shared records' hashes from their texts at construction and keeps the process-wide
 * caption list.
 */
#include "zelta7/program/program_records.h"

#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"

// Both hashes are taken here, so name_hash never keeps unset; the :: picks the free function over
// the member of the same name.
name_hash_record::name_hash_record(const std::string& n, const std::string& caption, bool is_fake)
    : name(n), cap_hash(::name_hash(caption)), name_hash(::name_hash(n)), fake(is_fake)
{
}

indexed_block::indexed_block(const ::block& b, std::uint32_t sub, std::uint32_t h)
    : blk(b), sub_index(sub), hash(h == none ? ::name_hash(b.title(false)) : h)
{
}

std::vector<std::string>& subprogram_names()
{
    static std::vector<std::string> names;
    return names;
}

void update_subprogram_names(const program& p)
{
    std::vector<std::string> names;
    names.reserve(p.size());
    for (const subprogram& s : p)
        names.push_back(s.caption());
    // The list is built aside and then swapped in, so subprogram_names() never holds a partial
    // list.
    subprogram_names().swap(names);
}
