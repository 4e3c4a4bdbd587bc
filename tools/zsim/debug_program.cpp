/*
 * Evaluates break-point conditions against the device's debug state and moves the debug program's
 * position. count_program_records sizes the program from the image, so that step_block can wrap at
 * its end. point_holds reads a point's entries one by one through entry_holds and compare, and
 * run_to_break walks the stored points starting from the current position. All state lives in the
 * device's debug_state. Both run_to_break and step_block clear running, so running must be set
 * again before run_to_break can stop anywhere.
 */
#include "debug_program.h"

#include "zelta7/devices/memory_map.h"
#include "platform/little_endian.h"

#include <cstring>
#include <ctime>

namespace zsim {

namespace {

// An op above 5 makes the condition false rather than an error, so an entry with an unknown op
// never stops the program.
template <typename T>
bool compare(std::uint8_t op, T a, T b)
{
    switch (op) {
    case 0:
        return a == b;
    case 1:
        return a != b;
    case 2:
        return a < b;
    case 3:
        return a <= b;
    case 4:
        return a > b;
    case 5:
        return a >= b;
    default:
        return false;
    }
}

// Copies the bytes of the word into a float instead of casting a pointer, which keeps within the
// aliasing rules; the word is read as an IEEE single.
float as_float(std::uint32_t bits)
{
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// An entry has the op in byte 0, the kind in byte 1, the sub-kind in byte 2, a little-endian
// reference in bytes 4..7 and a little-endian value in bytes 8..11. Byte 3 is never read.
bool entry_holds(const device& d, const std::uint8_t* e)
{
    const std::uint8_t op = e[0];
    const std::uint8_t kind = e[1];
    const std::uint8_t sub_kind = e[2];
    const std::uint32_t ref = static_cast<std::uint32_t>(platform::little_endian(e + 4, 4));
    const std::uint32_t word = static_cast<std::uint32_t>(platform::little_endian(e + 8, 4));
    // Sign-extends the value word, so 0xFFFFFFFF compares as -1, not as 4294967295.
    const auto integer = static_cast<std::int64_t>(static_cast<std::int32_t>(word));
    const debug_state& debug = d.debug();
    switch (kind) {
    case 1: // block value
    case 3: { // block status
        // A block never set by the host reads as value 0 and status 0, so a condition such as "=
        // 0" holds on an unknown block.
        const auto it = debug.blocks.find(static_cast<std::uint16_t>(ref));
        const double value = it == debug.blocks.end() ? 0.0 : it->second.first;
        const std::uint32_t status = it == debug.blocks.end() ? 0 : it->second.second;
        if (kind == 3)
            return compare<std::int64_t>(op, status, integer);
        // Sub-kind 0 compares the block's double with the word read as a single. Any other
        // sub-kind truncates the value toward zero first, so a value of 2.9 compared with 2 under
        // op 0 holds.
        return sub_kind == 0 ? compare<double>(op, value, as_float(word))
                             : compare<std::int64_t>(op, static_cast<std::int64_t>(value), integer);
    }
    case 2: // channel value
    case 4: { // channel status
        // The all-ones reference fails before any lookup, even under an op that would hold on the
        // default 0.
        if (ref == 0xFFFFFFFFu)
            return false;
        // The high half of the reference is the group and the low half the index: 0x00030007 looks
        // up channel (3, 7).
        const auto it = debug.channels.find({static_cast<std::uint16_t>(ref >> 16), static_cast<std::uint16_t>(ref & 0xFFFF)});
        const float value = it == debug.channels.end() ? 0.0f : it->second.first;
        const std::uint16_t status = it == debug.channels.end() ? 0 : it->second.second;
        if (kind == 4)
            return compare<std::int64_t>(op, status, integer);
        return sub_kind == 0 ? compare<float>(op, value, as_float(word))
                             : compare<std::int64_t>(op, static_cast<std::int64_t>(value), integer);
    }
    case 5: { // a cyclogram stage: the emulator runs none, so every stage is stopped (0)
        return compare<std::int64_t>(op, 0, integer);
    }
    case 6: { // the time of day of the device clock, in seconds
        const auto t = d.now();
        // 13:05:10 gives 13*3600 + 5*60 + 10 = 47110.
        return compare<std::int64_t>(op, t.hour * 3600 + t.minute * 60 + t.second, integer);
    }
    default:
        return false;
    }
}

} // namespace

// The header's two little-endian words give the start and end of the record area, as offsets from
// 32 bytes past the header. Each record is 12 bytes plus 4 bytes per unit of its second byte, so a
// record whose second byte is 3 takes 24 bytes.
std::uint32_t count_program_records(const memory& image, std::uint16_t processor_type)
{
    const std::uint32_t header = image_area_base(image_area::program_header, processor_type);
    std::uint8_t words[8];
    if (!image.read(header, words, sizeof words))
        return 0;
    const std::uint32_t first = static_cast<std::uint32_t>(platform::little_endian(words, 4));
    const std::uint32_t end = static_cast<std::uint32_t>(platform::little_endian(words + 4, 4));
    // Rejects an empty or reversed range, and one larger than the whole image, before any buffer
    // is allocated.
    if (end <= first || end - first > image.size())
        return 0;
    const std::uint32_t base = header + 32;
    std::vector<std::uint8_t> area(end - first);
    if (!image.read(base + first, area.data(), static_cast<std::uint32_t>(area.size())))
        return 0;
    std::uint32_t count = 0;
    std::size_t at = 0;
    // Only complete records count. Counting stops at the first record that runs past the end, and
    // trailing bytes shorter than 12 are ignored.
    while (at + 12 <= area.size()) {
        const std::size_t size = 12 + 4u * area[at + 1];
        if (at + size > area.size())
            break;
        at += size;
        ++count;
    }
    return count;
}

bool point_holds(const device& d, const std::vector<std::uint8_t>& point)
{
    // A point with fewer than two bytes, or with a count of 0, has no conditions and holds.
    if (point.size() < 2)
        return true;
    const std::uint8_t count = point[0];
    const bool all = point[1] == 1;
    if (count == 0)
        return true;
    for (std::uint8_t i = 0; i < count; ++i) {
        const std::size_t at = 2 + 12u * i;
        // An entry the point's bytes do not fully carry makes the point fail as soon as it is
        // reached, under either join.
        if (at + 12 > point.size())
            return false;
        const bool holds = entry_holds(d, point.data() + at);
        // Under join 1 the first failing entry decides false; under any other join the first
        // holding entry decides true. Reaching the end returns all: true when every entry held
        // under join 1, false when none held otherwise.
        if (all && !holds)
            return false;
        if (!all && holds)
            return true;
    }
    return all;
}

bool run_to_break(device& d)
{
    debug_state& debug = d.debug();
    // A stopped program, or one without break points, does not stop again here.
    if (!debug.running || debug.points.empty())
        return false;
    // The points after the position first, then from the start round to the position.
    auto candidate = debug.points.upper_bound(debug.position);
    // n limits the walk to one pass over all points, whichever one the walk starts at.
    for (std::size_t n = 0; n < debug.points.size(); ++n, ++candidate) {
        if (candidate == debug.points.end())
            candidate = debug.points.begin();
        if (point_holds(d, candidate->second)) {
            // The point's id becomes the position, so break-point ids and block positions share
            // one scale.
            debug.position = candidate->first;
            debug.running = false;
            return true;
        }
    }
    return false;
}

void step_block(device& d)
{
    debug_state& debug = d.debug();
    ++debug.steps;
    ++debug.position;
    // With block_count 10, position 9 goes to 0. With block_count 0 the position only increments,
    // wrapping at the end of its 16-bit range.
    if (debug.block_count > 0 && debug.position >= debug.block_count)
        debug.position = 0;
    debug.running = false;
}

} // namespace zsim
