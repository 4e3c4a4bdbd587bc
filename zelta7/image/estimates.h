// Estimates of the program's size without generating its blocks: the block count that the
// memory check adds up and the byte size of the image. They follow the generators with
// simplified rules per object; the write enforces the real limits.
#pragma once

#include <cstdint>

class program;
class subprogram;

// Adds the record size of a block of n arguments to a running total.
void block_record_size(std::uint32_t& total, std::uint32_t argument_count);

// 12, the caption counted in words, and the record of every block.
std::uint32_t subprogram_image_size(const subprogram& s);

template <class It>
std::uint32_t subprograms_image_size(It first, It last)
{
    std::uint32_t n = 0;
    for (; first != last; ++first)
        n += subprogram_image_size(*first);
    return n;
}

// The generated blocks the configuration of the program asks for.
std::uint32_t generated_block_count(const program& prog);
// The bytes of the program image: the generated records by estimate, then every user
// subprogram.
std::uint32_t program_image_size(const program& prog);
// The generated records alone.
std::uint32_t generated_image_size(const program& prog);
