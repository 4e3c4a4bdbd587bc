#include "common/s11n.h"

#include <boost/format.hpp>
#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <limits>
#include <malloc.h>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace s11n {

namespace {

const char* const bool_kind = "логическим";
const char* const int_kind = "целым значением";
const char* const uint_kind = "целым значением без знака";
const char* const float_kind = "вещественным значением";

template <class T>
T cast_or_throw(const storage& node, const std::string& text, const char* kind)
{
    try {
        return boost::lexical_cast<T>(text);
    } catch (const boost::bad_lexical_cast&) {
        THROW_LOGGED(storage::cast_error(node, kind));
    }
}

// The fast paths below take only texts that the conversion above takes, with the value it
// gives; every other text goes the slow way, which accepts or refuses it as it always has.

bool has_nonzero_digit(const char* p, const char* end)
{
    for (; p != end && *p != 'e' && *p != 'E'; ++p)
        if (*p >= '1' && *p <= '9')
            return true;
    return false;
}

// An optional sign and at least one decimal digit, nothing else, within 64 bits.
bool plain_integer(std::string_view text, bool& negative, std::uint64_t& magnitude)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p == end || *p < '0' || *p > '9')
        return false;
    const auto result = std::from_chars(p, end, magnitude, 10);
    return result.ec == std::errc() && result.ptr == end;
}

// Digits with an optional point, at least one digit, an optional exponent with digits: the
// form the program writes and that both conversions read alike.
bool plain_real(std::string_view text, double& value)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    // A plus sign is left to the slow path.
    if (p != end && *p == '-')
        ++p;
    const char* const number = p;
    std::size_t digits = 0;
    while (p != end && *p >= '0' && *p <= '9')
        ++p, ++digits;
    if (p != end && *p == '.') {
        ++p;
        while (p != end && *p >= '0' && *p <= '9')
            ++p, ++digits;
    }
    if (digits == 0)
        return false;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-'))
            ++p;
        if (p == end || *p < '0' || *p > '9')
            return false;
        while (p != end && *p >= '0' && *p <= '9')
            ++p;
    }
    if (p != end)
        return false;
    double magnitude = 0;
    const auto result = std::from_chars(number, end, magnitude, std::chars_format::general);
    // Out of range (either way) is left to the slow path and its own judgement.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(magnitude)
        || (magnitude == 0 && has_nonzero_digit(number, end)))
        return false;
    value = *begin == '-' ? -magnitude : magnitude;
    return true;
}

// A double beyond the float range becomes an infinity of its sign instead of an undefined
// conversion.
float narrow(double value)
{
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
        return value > 0 ? std::numeric_limits<float>::infinity()
                         : -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// The casts' fast paths, for a node's value and for a packed attribute's text alike.
bool quick_bool(std::string_view text, bool& value)
{
    bool negative;
    std::uint64_t magnitude;
    if (!plain_integer(text, negative, magnitude) || !(magnitude == 0 || (magnitude == 1 && !negative)))
        return false;
    value = magnitude == 1;
    return true;
}

bool quick_int(std::string_view text, std::int64_t& value)
{
    bool negative;
    std::uint64_t magnitude;
    const std::uint64_t limit = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    if (!plain_integer(text, negative, magnitude) || magnitude > limit + (negative ? 1 : 0))
        return false;
    value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

bool quick_uint(std::string_view text, std::uint64_t& value)
{
    bool negative;
    std::uint64_t magnitude;
    if (!plain_integer(text, negative, magnitude))
        return false;
    // A minus sign wraps, as the conversion of unsigned numbers has always done.
    value = negative ? 0 - magnitude : magnitude;
    return true;
}

// Most values hold no comma and parse where they are.
bool quick_real(std::string_view text, double& value)
{
    return text.find(',') == std::string_view::npos && plain_real(text, value);
}

} // namespace

// ---- errors ---------------------------------------------------------------------------------

storage::no_child::no_child(const storage* node, const std::string& child_name)
    : exception(boost::format("Не найдено значение с именем %s")
                % storage::qualified_name(node, child_name)),
      name(storage::qualified_name(node, child_name))
{
}

storage::no_child::~no_child() noexcept = default;

storage::cast_error::cast_error(const storage& node, const std::string& kind)
    : exception(boost::format("%s=%s должно быть %s")
                % storage::qualified_name(node.parent(), node.name()) % node.value() % kind)
{
}

storage::cast_error::~cast_error() noexcept = default;

// ---- node pool ------------------------------------------------------------------------------

namespace detail {

namespace {

constexpr std::size_t pool_granule = 16;
constexpr std::size_t pool_largest = 256;
constexpr std::size_t pool_slab = 64 * 1024;
// Once a thread's trees hold this much, its slabs are large pages: a project file's tree is
// a hundred megabytes touched once, and taking it from the kernel 4 KiB at a time cost more
// than building the nodes.
constexpr std::size_t pool_large_after = 4 * 1024 * 1024;
constexpr std::size_t pool_large_slab = 2 * 1024 * 1024;

struct free_block {
    free_block* next;
};

struct node_pool {
    free_block* free[pool_largest / pool_granule] = {};
    char* slab_at = nullptr;
    std::size_t slab_left = 0;
    std::size_t slabs_total = 0;
};

// A new slab for the pool, of the size it gets; slabs are never given back.
char* new_slab(node_pool& pool, std::size_t& size)
{
    if (pool.slabs_total >= pool_large_after) {
        if (void* slab = std::aligned_alloc(pool_large_slab, pool_large_slab)) {
#ifdef MADV_HUGEPAGE
            ::madvise(slab, pool_large_slab, MADV_HUGEPAGE);
#endif
            size = pool_large_slab;
            pool.slabs_total += size;
            return static_cast<char*>(slab);
        }
    }
    size = pool_slab;
    pool.slabs_total += size;
    return static_cast<char*>(::operator new(pool_slab));
}

// Never destroyed: trees in static objects may outlive the thread's own objects at exit.
node_pool& this_thread_pool()
{
    static thread_local node_pool* pool = new node_pool;
    return *pool;
}

} // namespace

void* pool_allocate(std::size_t size)
{
    if (size == 0 || size > pool_largest)
        return ::operator new(size);
    const std::size_t slot = (size - 1) / pool_granule;
    node_pool& pool = this_thread_pool();
    if (free_block* block = pool.free[slot]) {
        pool.free[slot] = block->next;
        // The blocks of a freed tree lie scattered, and a tree is built a block after
        // another: the next one of the size is fetched while this one is filled.
        __builtin_prefetch(block->next, 1);
        return block;
    }
    const std::size_t rounded = (slot + 1) * pool_granule;
    if (pool.slab_left < rounded) {
        // What is left of the old slab, less than one block, stays unused.
        pool.slab_at = new_slab(pool, pool.slab_left);
    }
    void* block = pool.slab_at;
    pool.slab_at += rounded;
    pool.slab_left -= rounded;
    return block;
}

void pool_deallocate(void* block, std::size_t size) noexcept
{
    if (block == nullptr)
        return;
    if (size == 0 || size > pool_largest) {
        ::operator delete(block);
        return;
    }
    node_pool& pool = this_thread_pool();
    free_block*& head = pool.free[(size - 1) / pool_granule];
    head = new (block) free_block {head};
}

byte_buffer::byte_buffer(byte_buffer&& other) noexcept
    : data_(other.data_), used_(other.used_), capacity_(other.capacity_)
{
    other.data_ = nullptr;
    other.used_ = other.capacity_ = 0;
}

byte_buffer& byte_buffer::operator=(byte_buffer&& other) noexcept
{
    if (this != &other) {
        std::free(data_);
        data_ = other.data_;
        used_ = other.used_;
        capacity_ = other.capacity_;
        other.data_ = nullptr;
        other.used_ = other.capacity_ = 0;
    }
    return *this;
}

byte_buffer::~byte_buffer()
{
    std::free(data_);
}

char* byte_buffer::release() noexcept
{
    char* data = data_;
    data_ = nullptr;
    used_ = capacity_ = 0;
    return data;
}

void byte_buffer::grow(std::size_t n)
{
    const std::size_t capacity = std::max({capacity_ + capacity_ / 2, used_ + n, std::size_t(256)});
    void* block = std::realloc(data_, capacity);
    if (block == nullptr)
        throw std::bad_alloc();
    data_ = static_cast<char*>(block);
    capacity_ = capacity;
}

} // namespace detail

// ---- packed children ------------------------------------------------------------------------

// After the header, each entry is a packed attribute or a packed element. An attribute is its
// name's and its value's length followed by the name's and the value's bytes. An element is
// its name's length and the length of its content, the name, and the content: the entries of
// its own children, in the same form. A length is written seven bits a byte, low bits first,
// with the high bit set on every byte but the last: names and values are mostly a few bytes.
// The name's length is written times four; in the entry's first byte, bit 1 says whether the
// entry is an element and bit 0 whether it is taken.
//
// Every attribute stands before every element, as in the file. Attribute names are distinct;
// element names may repeat, and may be an attribute's. A node built by put holds attributes
// alone, in the same form (put keeps a repeated name, and every leaf put after an ordinary
// child, a node). The header's child_walk reads this form too.
//
// A loader that asks for one name as a node (find, get_child) gets the entries of that name
// alone: they are taken out of the block into ordinary children, and marked taken. The taken
// children stand first in the list, in the block's order, so that turning the rest into nodes
// later puts every child where it would have stood. The entries of one name are always taken
// together, so the first of a name is in the list exactly when all of them are.
struct storage::packed_block {
    std::uint32_t count;
    std::uint32_t size;   // bytes after the header
    std::uint32_t cursor; // where the next search starts: loaders read keys in file order
    std::uint32_t taken;  // entries taken out as children

    char* data() { return reinterpret_cast<char*>(this + 1); }
    const char* data() const { return reinterpret_cast<const char*>(this + 1); }

    static packed_block* make(std::uint32_t size)
    {
        // Most blocks are small (the few keys of a record) and come from the node pool; the
        // others from malloc, which knows their room (see capacity).
        const std::size_t total = sizeof(packed_block) + size;
        void* memory = total <= detail::pool_largest ? detail::pool_allocate(total) : std::malloc(total);
        if (memory == nullptr)
            throw std::bad_alloc();
        return start(memory, size);
    }

    // The block in memory that holds its entries after the header already: from malloc, and
    // past the pool's sizes, as free and capacity take it.
    static packed_block* start(void* memory, std::uint32_t size)
    {
        auto* block = static_cast<packed_block*>(memory);
        block->count = 0;
        block->size = size;
        block->cursor = 0;
        block->taken = 0;
        return block;
    }

    static void free(packed_block* block) noexcept
    {
        const std::size_t total = sizeof(packed_block) + block->size;
        if (total <= detail::pool_largest)
            detail::pool_deallocate(block, total);
        else
            std::free(block);
    }

    // The bytes after the header that the block's memory holds: puts append into the room
    // past size. Known without a field of its own, so that the many blocks of a loaded file
    // stay as small as they were: a pool block is its size rounded to the pool's granule, and
    // malloc tells the room of its own blocks.
    std::size_t capacity() const
    {
        const std::size_t total = sizeof(packed_block) + size;
        if (total <= detail::pool_largest)
            return (total + detail::pool_granule - 1) / detail::pool_granule * detail::pool_granule
                   - sizeof(packed_block);
        return ::malloc_usable_size(const_cast<packed_block*>(this)) - sizeof(packed_block);
    }

    // A block holding a copy of the entries, which are none of them taken.
    static packed_block* make(std::string_view entries)
    {
        packed_block* block = make(static_cast<std::uint32_t>(entries.size()));
        std::memcpy(block->data(), entries.data(), entries.size());
        block->count = count_entries(entries);
        return block;
    }

    static std::size_t length_size(std::size_t length)
    {
        std::size_t bytes = 1;
        for (; length >= 0x80; length >>= 7)
            ++bytes;
        return bytes;
    }

    static char* put_length(char* out, std::size_t length)
    {
        for (; length >= 0x80; length >>= 7)
            *out++ = static_cast<char>(0x80 | (length & 0x7F));
        *out++ = static_cast<char>(length);
        return out;
    }

    // The bytes an entry takes.
    static std::size_t entry_size(std::size_t name_length, std::size_t value_length)
    {
        return length_size(4 * name_length) + length_size(value_length) + name_length + value_length;
    }

    // An entry up to its value: the lengths and the name.
    static char* put_entry_head(char* out, const char* name, std::size_t name_length, std::size_t value_length,
                                bool element)
    {
        out = put_length(out, 4 * name_length + (element ? 2 : 0));
        out = put_length(out, value_length);
        std::memcpy(out, name, name_length);
        return out + name_length;
    }

    static char* put_entry(char* out, const char* name, std::size_t name_length, const char* value,
                           std::size_t value_length, bool element = false)
    {
        out = put_entry_head(out, name, name_length, value_length, element);
        // An element with no children has no bytes of content to point at.
        if (value_length != 0)
            std::memcpy(out, value, value_length);
        return out + value_length;
    }

    static std::uint32_t entry(const char* data, std::uint32_t offset, std::string_view& name,
                               std::string_view& value)
    {
        return packed_entry(data, offset, name, value);
    }

    static bool is_element(const char* data, std::uint32_t offset) { return (data[offset] & 2) != 0; }

    static std::uint32_t count_entries(std::string_view entries)
    {
        std::uint32_t count = 0;
        std::string_view name, value;
        for (std::uint32_t at = 0; at < entries.size(); at = entry(entries.data(), at, name, value))
            ++count;
        return count;
    }

    std::uint32_t entry(std::uint32_t offset, std::string_view& name, std::string_view& value) const
    {
        return entry(data(), offset, name, value);
    }

    bool is_element(std::uint32_t offset) const { return is_element(data(), offset); }
    bool is_taken(std::uint32_t offset) const { return (data()[offset] & 1) != 0; }

    void mark_taken(std::uint32_t offset)
    {
        data()[offset] = static_cast<char>(data()[offset] | 1);
        ++taken;
    }

    // The first entry of the name not taken yet, and its value (empty for an element): its
    // offset. A large block is searched through an index of its names; a small one from the
    // cursor round, where an element found that way may have another entry of its name
    // before it, so the search for it starts again from the top.
    // alone, when given, is set when the entry is known to be the only one of its name.
    bool find(const std::string& name, std::uint32_t& at, std::string_view& value, bool* alone = nullptr)
    {
        if (alone != nullptr)
            *alone = false;
        if (count >= indexed_from)
            return find_indexed(name, at, value, alone);
        const std::uint32_t start = (cursor & ~indexed) < size ? (cursor & ~indexed) : 0;
        std::string_view entry_name;
        for (std::uint32_t offset = start;;) {
            const std::uint32_t next = entry(offset, entry_name, value);
            if (entry_name == name && !is_taken(offset)) {
                if (is_element(offset) && offset != 0) {
                    for (std::uint32_t first = 0; first < offset;) {
                        const std::uint32_t after = entry(first, entry_name, value);
                        if (entry_name == name && !is_taken(first)) {
                            offset = first;
                            break;
                        }
                        first = after;
                    }
                    entry(offset, entry_name, value);
                }
                if (is_element(offset))
                    value = std::string_view();
                cursor = next | (cursor & indexed);
                at = offset;
                return true;
            }
            offset = next < size ? next : 0;
            if (offset == start)
                return false;
        }
    }

    // Loaders ask a record for its keys one by one, and many are absent (an older file, a
    // key the record writes only when set), which costs a search of the whole block each.
    static constexpr std::uint32_t indexed_from = 16;
    // In the cursor: an index of the block's names may be kept (see name_index).
    static constexpr std::uint32_t indexed = 0x80000000u;

    bool find_indexed(const std::string& name, std::uint32_t& at, std::string_view& value, bool* alone);
    class name_index;
};

namespace {

// Set whenever a block that some thread may have indexed is freed: an index is trusted only
// while the count is what it was when the index was made or last found still good, since a
// block freed by another thread may come back at the same address.
std::atomic<std::uint64_t> indexed_blocks_freed {0};

} // namespace

// The offsets of the first entries of the names of a few large blocks, the ones a loader is
// reading now (a record and the sub-objects it reads in between), per thread.
class storage::packed_block::name_index {
public:
    // The offset of the first entry of the name, and whether it is the only one; false when
    // the block has none.
    static bool first(packed_block& block, std::string_view name, std::uint32_t& offset, bool& alone)
    {
        name_index& index = of(block);
        const std::uint64_t hash = hash_of(name);
        std::string_view entry_name, value;
        for (std::size_t i = hash & index.mask_;; i = (i + 1) & index.mask_) {
            const std::uint64_t slot = index.slots_[i];
            if (slot == 0)
                return false;
            if ((slot >> 32) != (hash >> 32))
                continue;
            offset = (static_cast<std::uint32_t>(slot) & ~repeated) - 1;
            block.entry(offset, entry_name, value);
            if (entry_name == name) {
                alone = (static_cast<std::uint32_t>(slot) & repeated) == 0;
                return true;
            }
        }
    }

    // The block is being freed: its index goes, and the others stay good.
    static void forget(const packed_block* block)
    {
        const std::uint64_t before = indexed_blocks_freed.fetch_add(1, std::memory_order_relaxed);
        name_index* const indexes = cache();
        for (std::size_t i = 0; i < kept; ++i) {
            name_index& index = indexes[i];
            if (index.block_ == block)
                index.block_ = nullptr;
            else if (index.stamp_ == before)
                index.stamp_ = before + 1;
        }
    }

private:
    static constexpr std::size_t kept = 4;
    // In a slot, beside the offset (blocks are smaller than 2 GiB): more entries of the name
    // follow.
    static constexpr std::uint32_t repeated = 0x80000000u;

    // Never destroyed: trees in static objects may be freed after the thread's own objects.
    static name_index* cache()
    {
        static thread_local name_index* indexes = new name_index[kept];
        return indexes;
    }
    static std::uint64_t& clock()
    {
        static thread_local std::uint64_t uses = 0;
        return uses;
    }

    static std::uint64_t hash_of(std::string_view name)
    {
        // Eight bytes at a time: a loader hashes every name it asks for.
        constexpr std::uint64_t k = 0x9E3779B97F4A7C15u;
        const char* p = name.data();
        std::size_t left = name.size();
        std::uint64_t hash = left * k;
        for (; left >= 8; p += 8, left -= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            hash = (hash ^ word) * k;
            hash ^= hash >> 32;
        }
        std::uint64_t tail = 0;
        for (std::size_t i = 0; i < left; ++i)
            tail |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
        hash = (hash ^ tail) * k;
        // The low half picks the slot, the high half is kept in it; zero marks an empty slot.
        return hash ^ (hash >> 29);
    }

    static name_index& of(packed_block& block)
    {
        name_index* const indexes = cache();
        const std::uint64_t stamp = indexed_blocks_freed.load(std::memory_order_relaxed);
        name_index* oldest = &indexes[0];
        for (std::size_t i = 0; i < kept; ++i) {
            name_index& index = indexes[i];
            if (index.block_ == &block && index.size_ == block.size && index.count_ == block.count
                && index.stamp_ == stamp) {
                index.used_ = ++clock();
                return index;
            }
            if (index.used_ < oldest->used_)
                oldest = &index;
        }
        oldest->build(block, stamp);
        oldest->used_ = ++clock();
        return *oldest;
    }

    void build(packed_block& block, std::uint64_t stamp)
    {
        block.cursor |= indexed;
        block_ = &block;
        size_ = block.size;
        count_ = block.count;
        stamp_ = stamp;
        std::size_t table_size = 64;
        while (table_size < 2 * std::size_t(block.count))
            table_size *= 2;
        slots_.assign(table_size, 0);
        mask_ = table_size - 1;
        std::string_view name, value, other_name;
        for (std::uint32_t offset = 0; offset < block.size;) {
            const std::uint32_t next = block.entry(offset, name, value);
            const std::uint64_t hash = hash_of(name);
            for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
                std::uint64_t& slot = slots_[i];
                if (slot == 0) {
                    slot = (hash & 0xFFFFFFFF00000000u) | (std::uint64_t(offset) + 1);
                    break;
                }
                // A later entry of a name already indexed.
                if ((slot >> 32) == (hash >> 32)) {
                    block.entry((static_cast<std::uint32_t>(slot) & ~repeated) - 1, other_name, value);
                    if (other_name == name) {
                        slot |= repeated;
                        break;
                    }
                }
            }
            offset = next;
        }
    }

    const packed_block* block_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t count_ = 0;
    std::uint64_t stamp_ = 0;
    std::uint64_t used_ = 0;
    std::size_t mask_ = 0;
    std::vector<std::uint64_t> slots_;
};

// The entries of a name are taken together, so the first entry of the name is the one asked
// for unless it is taken.
bool storage::packed_block::find_indexed(const std::string& name, std::uint32_t& at, std::string_view& value,
                                         bool* alone)
{
    std::uint32_t offset;
    bool only = false;
    if (!name_index::first(*this, name, offset, only) || is_taken(offset))
        return false;
    if (alone != nullptr)
        *alone = only;
    std::string_view entry_name;
    entry(offset, entry_name, value);
    if (is_element(offset))
        value = std::string_view();
    at = offset;
    return true;
}

void storage::packed_deleter::operator()(packed_block* block) const
{
    if (block == nullptr)
        return;
    if (block->cursor & packed_block::indexed)
        packed_block::name_index::forget(block);
    packed_block::free(block);
}

storage::packed_block* storage::copy_packed(const packed_block* block)
{
    if (block == nullptr)
        return nullptr;
    packed_block* copy = packed_block::make(block->size);
    std::memcpy(static_cast<void*>(copy), block, sizeof(packed_block) + block->size);
    copy->cursor &= ~packed_block::indexed;
    return copy;
}

std::size_t storage::packed_count() const
{
    return packed_ ? packed_->count - packed_->taken : 0;
}

// The child made of an entry: an attribute's value, or an element's own packed children.
void storage::fill_from_entry(std::string_view name, std::string_view value, bool element)
{
    name_.assign(name.data(), name.size());
    if (!element)
        value_.assign(value.data(), value.size());
    else if (!value.empty())
        packed_.reset(packed_block::make(value));
}

void storage::put_attributes(const char* const* pairs)
{
    // The lengths are measured once; elements have few attributes, and the rare one with
    // more measures them again below.
    constexpr std::size_t kept = 32;
    std::size_t lengths[2 * kept];
    std::size_t size = 0;
    std::uint32_t count = 0;
    for (const char* const* a = pairs; a[0] != nullptr; a += 2, ++count) {
        const std::size_t name_length = std::strlen(a[0]);
        const std::size_t value_length = std::strlen(a[1]);
        if (count < kept) {
            lengths[2 * count] = name_length;
            lengths[2 * count + 1] = value_length;
        }
        size += packed_block::entry_size(name_length, value_length);
    }
    if (count == 0)
        return;
    // Packed attributes stand before all other children, so only a node without children
    // takes them packed; names are distinct, as XML has them.
    if (!children_.empty() || packed_ || size > 0x7FFFFFF0u) {
        for (const char* const* a = pairs; a[0] != nullptr; a += 2)
            put(a[0], std::string(a[1]), true);
        return;
    }
    packed_block* block = packed_block::make(static_cast<std::uint32_t>(size));
    char* out = block->data();
    std::uint32_t i = 0;
    for (const char* const* a = pairs; a[0] != nullptr; a += 2, ++i) {
        const std::size_t name_length = i < kept ? lengths[2 * i] : std::strlen(a[0]);
        const std::size_t value_length = i < kept ? lengths[2 * i + 1] : std::strlen(a[1]);
        out = packed_block::put_entry(out, a[0], name_length, a[1], value_length);
    }
    block->count = count;
    packed_.reset(block);
}

// ---- the reader's packed form ---------------------------------------------------------------

namespace {

// From this size on, a builder's entries are handed on in the memory they were built in, not
// copied: a project file's large maps pack whole, and copying them twice into fresh memory
// (into the parent's entries, then into its node's block) cost a load about two per cent.
constexpr std::size_t packed_kept_from = 64 * 1024;

} // namespace

void storage::packed_builder::add_attribute(std::string_view name, std::string_view value)
{
    packed_block::put_entry(extend(packed_block::entry_size(name.size(), value.size())), name.data(), name.size(),
                            value.data(), value.size());
    ++count_;
}

void storage::packed_builder::add_attribute(const char* name, const char* value)
{
    // Nearly every name and value of a file is a few bytes long: a strlen of each before the
    // copy read them twice and cost more than the copy. They are measured byte by byte as
    // they are copied instead, into room for an entry whose lengths take a byte each; a
    // longer one takes the general way.
    constexpr std::size_t longest_name = 31;
    constexpr std::size_t longest_value = 127;
    if (count_ == 0)
        bytes_.extend(header_room);
    char* const entry = bytes_.room(2 + longest_name + longest_value);
    char* const name_out = entry + 2;
    std::size_t name_length = 0;
    for (; name[name_length] != 0; ++name_length) {
        if (name_length == longest_name)
            return add_attribute_measured(name, value);
        name_out[name_length] = name[name_length];
    }
    char* const value_out = name_out + name_length;
    std::size_t value_length = 0;
    for (; value[value_length] != 0; ++value_length) {
        if (value_length == longest_value)
            return add_attribute_measured(name, value);
        value_out[value_length] = value[value_length];
    }
    // The lengths, each short enough for one byte, before the name copied in its place.
    packed_block::put_length(packed_block::put_length(entry, 4 * name_length), value_length);
    bytes_.commit(value_out + value_length);
    ++count_;
}

void storage::packed_builder::add_attribute_measured(const char* name, const char* value)
{
    // Nothing of the entry is kept: the room taken for the header goes with it.
    if (count_ == 0)
        bytes_.clear();
    add_attribute(std::string_view(name), std::string_view(value));
}

void storage::packed_builder::add_element(std::string_view name, packed_builder& content)
{
    const std::string_view children = content.entries();
    const std::size_t size = children.size();
    if (count_ != 0 || size < packed_kept_from) {
        add_element_copy(name, content);
    } else {
        // The first entry, and a large one: the content's memory becomes this builder's, the
        // children moved up in place past the entry's lengths and name.
        const std::size_t head = packed_block::entry_size(name.size(), size) - size;
        char* const at = content.bytes_.extend(head) - size;
        std::memmove(at + head, at, size);
        packed_block::put_entry_head(at, name.data(), name.size(), size, true);
        std::swap(bytes_, content.bytes_);
        ++count_;
    }
    content.clear();
}

void storage::packed_builder::add_element_copy(std::string_view name, const packed_builder& content)
{
    const std::string_view children = content.entries();
    packed_block::put_entry(extend(packed_block::entry_size(name.size(), children.size())), name.data(), name.size(),
                            children.data(), children.size(), true);
    ++count_;
}

bool storage::packed_builder::hand_to(storage& node)
{
    const std::string_view children = entries();
    if (children.size() < packed_kept_from) {
        if (!copy_to(node))
            return false;
    } else {
        if (!can_take(node, children.size()))
            return false;
        // The header goes into the room kept for it, and the memory is the block; this
        // builder starts its next entries in memory of its own.
        static_assert(header_room == sizeof(packed_block), "the block's header fills the room kept for it");
        packed_block* block = packed_block::start(bytes_.release(), static_cast<std::uint32_t>(children.size()));
        block->count = count_;
        node.packed_.reset(block);
    }
    clear();
    return true;
}

bool storage::packed_builder::copy_to(storage& node) const
{
    const std::string_view children = entries();
    if (count_ == 0)
        return true;
    if (!can_take(node, children.size()))
        return false;
    packed_block* block = packed_block::make(static_cast<std::uint32_t>(children.size()));
    std::memcpy(block->data(), children.data(), children.size());
    block->count = count_;
    node.packed_.reset(block);
    return true;
}

bool storage::packed_builder::can_take(const storage& node, std::size_t size)
{
    return node.children_.empty() && !node.packed_ && size <= 0x7FFFFFF0u;
}

void storage::packed_builder::clear()
{
    bytes_.clear();
    count_ = 0;
}

bool storage::packed_find(const std::string& name, std::string_view& value) const
{
    std::uint32_t offset;
    if (!packed_->find(name, offset, value))
        return false;
    if (!packed_->is_element(offset))
        return true;
    // An element is read through its node, which holds its children (a sub-object reads
    // them): it is taken out, and the caller finds it in the list.
    const_iterator taken;
    find(name, false, taken);
    return false;
}

void storage::unpack_now() const
{
    // The taken entries are the first children already; the others go in between them.
    auto place = children_.begin();
    std::string_view name, value;
    for (std::uint32_t offset = 0; offset < packed_->size;) {
        const bool taken = packed_->is_taken(offset);
        const bool element = packed_->is_element(offset);
        offset = packed_->entry(offset, name, value);
        if (taken) {
            ++place;
            continue;
        }
        storage& node = *children_.emplace(place);
        node.parent_ = const_cast<storage*>(this);
        node.fill_from_entry(name, value, element);
    }
    packed_.reset();
}

bool storage::same_as(const storage& other) const
{
    if (binary_ != other.binary_ || name_ != other.name_ || value_ != other.value_
        || children_.size() != other.children_.size() || !packed_ != !other.packed_)
        return false;
    if (packed_
        && (packed_->count != other.packed_->count || packed_->size != other.packed_->size
            || packed_->taken != other.packed_->taken || std::memcmp(packed_->data(), other.packed_->data(), packed_->size) != 0))
        return false;
    auto theirs = other.children_.begin();
    for (const storage& child : children_)
        if (!child.same_as(*theirs++))
            return false;
    return true;
}

storage::child_walk::child_walk(const storage& node)
    : entries_(node.packed_ ? node.packed_->data() : nullptr),
      size_(node.packed_ ? node.packed_->size : 0),
      list_(node.children_.begin()),
      end_(node.children_.end())
{
}

namespace {

bool same_walks(storage::child_walk mine, storage::child_walk theirs)
{
    storage::child_view child, other;
    for (;;) {
        const bool more = mine.next(child);
        if (more != theirs.next(other))
            return false;
        if (!more)
            return true;
        if (child.name != other.name || child.value != other.value)
            return false;
        if (!same_walks(storage::child_walk(child), storage::child_walk(other)))
            return false;
    }
}

} // namespace

bool storage::same_children(const storage& other) const
{
    if (size() != other.size())
        return false;
    return same_walks(child_walk(*this), child_walk(other));
}

void storage::clear()
{
    packed_.reset();
    children_.clear();
}

// ---- construction ---------------------------------------------------------------------------

storage::storage() : parent_(nullptr), binary_(false) {}

storage::storage(storage* parent, const std::string& name, const std::string& value)
    : parent_(parent), name_(name), value_(value), binary_(false)
{
}

storage::storage(storage* parent, const child_view& child) : parent_(parent), binary_(false)
{
    if (child.node != nullptr) {
        *this = *child.node;
        return;
    }
    const bool element = !child.content.empty();
    fill_from_entry(child.name, element ? child.content : child.value, element);
}

bool storage::same_child(const child_view& a, const child_view& b)
{
    if ((a.node == nullptr) != (b.node == nullptr))
        return false;
    if (a.node != nullptr)
        return a.node->same_as(*b.node);
    return a.name == b.name && a.value == b.value && a.content == b.content;
}

storage::storage(child_tag, storage* parent, std::string_view name)
    : parent_(parent), name_(name.data(), name.size()), binary_(false)
{
}

storage::storage(child_tag, storage* parent, std::string_view name, std::string_view value)
    : parent_(parent), name_(name.data(), name.size()), value_(value.data(), value.size()), binary_(false)
{
}

storage::storage(const storage& other)
    : parent_(nullptr),
      name_(other.name_),
      value_(other.value_),
      binary_(other.binary_),
      packed_(copy_packed(other.packed_.get())),
      children_(other.children_)
{
    adopt();
}

storage::storage(storage&& other) noexcept
    : parent_(other.parent_),
      name_(std::move(other.name_)),
      value_(std::move(other.value_)),
      binary_(other.binary_),
      packed_(std::move(other.packed_)),
      children_(std::move(other.children_))
{
    adopt();
}

storage& storage::operator=(const storage& other)
{
    if (this != &other) {
        storage copy(other);
        *this = std::move(copy);
    }
    return *this;
}

storage& storage::operator=(storage&& other) noexcept
{
    if (this != &other) {
        // Take everything out of other first: other may live inside this node's subtree,
        // which goes away with the old children at the end of this block.
        std::string name(std::move(other.name_));
        std::string value(std::move(other.value_));
        const bool binary = other.binary_;
        std::unique_ptr<packed_block, packed_deleter> packed(std::move(other.packed_));
        children_type children(std::move(other.children_));
        name_.swap(name);
        value_.swap(value);
        binary_ = binary;
        packed_.swap(packed);
        children_.swap(children);
        adopt();
    }
    return *this;
}

storage::~storage()
{
    // A tree is dropped a child after another, and each child lies elsewhere: the next one
    // is fetched while this one's subtree is freed.
    while (!children_.empty()) {
        const auto next = std::next(children_.begin());
        if (next != children_.end())
            __builtin_prefetch(&*next, 1);
        children_.pop_front();
    }
}

void storage::adopt()
{
    for (storage& child : children_)
        child.parent_ = this;
}

std::string storage::path() const
{
    if (parent_ == nullptr)
        return name_;
    return parent_->path() + "." + name_;
}

std::string storage::qualified_name(const storage* node, const std::string& name)
{
    if (node == nullptr)
        return name;
    return node->path() + "." + name;
}

// ---- building -------------------------------------------------------------------------------

storage& storage::add_child(std::string_view name)
{
    return children_.emplace_back(child_tag(), this, name);
}

bool storage::put_packed(std::string_view name, std::string_view text)
{
    // Packed children stand before the ordinary ones.
    if (!children_.empty())
        return false;
    const std::size_t entry = packed_block::entry_size(name.size(), text.size());
    packed_block* block = packed_.get();
    std::size_t size = 0;
    if (block != nullptr) {
        // Lookups in a block take an entry's name as unique among its attributes and every
        // attribute as standing before every element: a repeated name, or a block the
        // reader made with elements, takes the leaf as a node.
        // Most names differ in length or first byte from each before them: a record's
        // keys are looked through once per key.
        std::string_view entry_name, value;
        for (std::uint32_t offset = 0; offset < block->size;) {
            if (block->is_element(offset))
                return false;
            offset = block->entry(offset, entry_name, value);
            if (entry_name.size() == name.size() && (name.empty() || entry_name[0] == name[0])
                && entry_name == name)
                return false;
        }
        size = block->size;
    }
    if (size + entry > 0x7FFFFFF0u)
        return false;
    std::unique_ptr<packed_block, packed_deleter> old;
    if (block == nullptr || size + entry > block->capacity()) {
        // A block in the pool grows to the next granule (its size says which free list takes
        // it back); past the pool's sizes, by half at least, so that a wide node's keys
        // reallocate a few times, not once each.
        std::size_t capacity = size + entry;
        if (sizeof(packed_block) + capacity > detail::pool_largest)
            capacity = std::max(capacity, size + size / 2);
        // The size, which says how a block is freed, is set with the entry below: past the
        // pool's sizes the block holds more room than its entries fill.
        packed_block* grown = packed_block::make(static_cast<std::uint32_t>(capacity));
        if (block != nullptr) {
            std::memcpy(grown->data(), block->data(), size);
            grown->count = block->count;
        }
        // The old block goes once the entry is in: the texts may be views into it.
        old.reset(packed_.release());
        packed_.reset(grown);
        block = grown;
    }
    packed_block::put_entry(block->data() + size, name.data(), name.size(), text.data(), text.size());
    ++block->count;
    block->size = static_cast<std::uint32_t>(size + entry);
    return true;
}

void storage::put_leaf(std::string_view name, std::string_view text)
{
    if (!put_packed(name, text))
        children_.emplace_back(child_tag(), this, name, text);
}

void storage::put(std::string_view name, const std::string& text, bool keep_empty)
{
    if (text.empty() && !keep_empty)
        return;
    put_leaf(name, text);
}

void storage::put(std::string_view name, const char* text, bool keep_empty)
{
    const std::string_view view = text != nullptr ? std::string_view(text) : std::string_view();
    if (view.empty() && !keep_empty)
        return;
    put_leaf(name, view);
}

namespace {

// A decimal number's text, made in place.
template <class Integer>
std::string_view decimal(char (&text)[24], Integer value)
{
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string_view(text, static_cast<std::size_t>(result.ptr - text));
}

} // namespace

void storage::put(std::string_view name, bool value)
{
    put_leaf(name, value ? std::string_view("1") : std::string_view("0"));
}

void storage::put(std::string_view name, std::uint8_t value)
{
    char text[24];
    put_leaf(name, decimal(text, static_cast<unsigned>(value)));
}

void storage::put(std::string_view name, int value)
{
    char text[24];
    put_leaf(name, decimal(text, value));
}

void storage::put(std::string_view name, std::uint32_t value)
{
    char text[24];
    put_leaf(name, decimal(text, value));
}

void storage::put(std::string_view name, std::int64_t value)
{
    char text[24];
    put_leaf(name, decimal(text, value));
}

void storage::put(std::string_view name, float value)
{
    put(name, basic_real<float, 5>(value));
}

void storage::put(std::string_view name, const basic_real<float, 5>& value)
{
    char text[basic_real<float, 5>::text_room];
    put_leaf(name, std::string_view(text, static_cast<std::size_t>(value.to_chars(text) - text)));
}

void storage::put_binary(const std::string& name, const std::vector<std::uint8_t>& bytes,
                         bool keep_empty)
{
    if (bytes.empty() && !keep_empty)
        return;
    storage child(this, name, std::string(bytes.begin(), bytes.end()));
    child.binary_ = true;
    children_.push_back(std::move(child));
}

void storage::remove_child(const std::string& name)
{
    // The taken attributes are known by their places at the head of the list, which an
    // erase would shift.
    unpack();
    iterator it;
    find(name, true, it);
    children_.erase(it);
}

// ---- finding --------------------------------------------------------------------------------

bool storage::find(const std::string& name, bool required, iterator& it)
{
    const_iterator found;
    const bool ok = std::as_const(*this).find(name, required, found);
    // Erasing the empty range turns the position into a mutable one.
    it = children_.erase(found, found);
    return ok;
}

bool storage::find(const std::string& name, bool required, const_iterator& it) const
{
    if (packed_) {
        packed_block& block = *packed_;
        auto node = children_.begin();
        for (std::uint32_t i = 0; i < block.taken; ++i, ++node)
            if (node->name_ == name) {
                it = node;
                return true;
            }
        std::uint32_t first;
        std::string_view value;
        bool alone;
        if (block.find(name, first, value, &alone)) {
            // Only the entries of this name become nodes: a loader asks for a few of a
            // record's keys as nodes and reads the rest in place. One walk puts each where
            // it stands among the taken; a name known to have one entry needs the walk only
            // up to it, and none while nothing is taken.
            auto place = children_.begin();
            std::string_view entry_name;
            const_iterator found = children_.end();
            if (alone) {
                for (std::uint32_t offset = 0; block.taken != 0 && offset < first;) {
                    if (block.is_taken(offset))
                        ++place;
                    offset = block.entry(offset, entry_name, value);
                }
                const bool element = block.is_element(first);
                block.entry(first, entry_name, value);
                const auto child = children_.emplace(place);
                child->parent_ = const_cast<storage*>(this);
                child->fill_from_entry(entry_name, value, element);
                block.mark_taken(first);
                found = child;
            }
            for (std::uint32_t offset = 0; !alone && offset < block.size;) {
                const bool taken = block.is_taken(offset);
                const bool element = block.is_element(offset);
                const std::uint32_t next = block.entry(offset, entry_name, value);
                if (taken) {
                    ++place;
                } else if (offset >= first && entry_name == name) {
                    const auto child = children_.emplace(place);
                    child->parent_ = const_cast<storage*>(this);
                    child->fill_from_entry(entry_name, value, element);
                    block.mark_taken(offset);
                    if (found == children_.end())
                        found = child;
                }
                offset = next;
            }
            if (block.taken == block.count)
                packed_.reset();
            it = found;
            return true;
        }
    }
    return find_listed(name, required, it);
}

bool storage::find_listed(const std::string& name, bool required, const_iterator& it) const
{
    it = std::find_if(children_.begin(), children_.end(),
                      [&name](const storage& child) { return child.name_ == name; });
    if (it != children_.end())
        return true;
    if (required)
        THROW_LOGGED(no_child(this, name));
    return false;
}

storage::const_iterator storage::first_named(const std::string& name) const
{
    const_iterator it;
    find(name, false, it);
    return it;
}

storage& storage::get_child(const std::string& name)
{
    iterator it;
    find(name, true, it);
    return *it;
}

const storage& storage::get_child(const std::string& name) const
{
    const_iterator it;
    find(name, true, it);
    return *it;
}

// ---- reading --------------------------------------------------------------------------------

bool storage::get_binary(const std::string& name, std::vector<std::uint8_t>& bytes) const
{
    if (packed_) {
        std::string_view value;
        if (packed_find(name, value)) {
            bytes.assign(value.begin(), value.end());
            return true;
        }
    }
    const_iterator it;
    if (!find_listed(name, false, it))
        return false;
    bytes.assign(it->value_.begin(), it->value_.end());
    return true;
}

bool storage::bool_cast(const storage& node)
{
    bool value;
    if (quick_bool(node.value_, value))
        return value;
    return cast_or_throw<bool>(node, node.value_, bool_kind);
}

std::int64_t storage::int_cast(const storage& node)
{
    std::int64_t value;
    if (quick_int(node.value_, value))
        return value;
    return cast_or_throw<std::int64_t>(node, node.value_, int_kind);
}

std::uint64_t storage::uint_cast(const storage& node)
{
    std::uint64_t value;
    if (quick_uint(node.value_, value))
        return value;
    return cast_or_throw<std::uint64_t>(node, node.value_, uint_kind);
}

double storage::float_cast(const storage& node)
{
    double value;
    if (quick_real(node.value_, value))
        return value;
    std::string text(node.value_);
    const std::string::size_type comma = text.find(',');
    if (comma != std::string::npos)
        text[comma] = '.';
    if (plain_real(text, value))
        return value;
    return cast_or_throw<double>(node, text, float_kind);
}

namespace detail {

bool read_text(std::string_view text, std::string& out)
{
    out.assign(text.data(), text.size());
    return true;
}

bool read_text(std::string_view text, bool& out)
{
    return quick_bool(text, out);
}

bool read_text(std::string_view text, std::uint8_t& out)
{
    std::int64_t value;
    if (!quick_int(text, value))
        return false;
    out = static_cast<std::uint8_t>(value);
    return true;
}

bool read_text(std::string_view text, std::int32_t& out)
{
    std::int64_t value;
    if (!quick_int(text, value))
        return false;
    out = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return true;
}

bool read_text(std::string_view text, std::uint32_t& out)
{
    std::uint64_t value;
    if (!quick_uint(text, value))
        return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

bool read_text(std::string_view text, std::int64_t& out)
{
    return quick_int(text, out);
}

bool read_text(std::string_view text, float& out)
{
    double value;
    if (!quick_real(text, value))
        return false;
    out = narrow(value);
    return true;
}

bool read_text(std::string_view text, basic_real<float, 5>& out)
{
    double value;
    if (!quick_real(text, value))
        return false;
    out = narrow(value);
    return true;
}

} // namespace detail

void read_value(const storage& node, std::string& out)
{
    out = node.value();
}

void read_value(const storage& node, bool& out)
{
    out = storage::bool_cast(node);
}

void read_value(const storage& node, std::uint8_t& out)
{
    out = static_cast<std::uint8_t>(storage::int_cast(node));
}

void read_value(const storage& node, std::int32_t& out)
{
    out = static_cast<std::int32_t>(static_cast<std::uint32_t>(storage::int_cast(node)));
}

void read_value(const storage& node, std::uint32_t& out)
{
    out = static_cast<std::uint32_t>(storage::uint_cast(node));
}

void read_value(const storage& node, std::int64_t& out)
{
    out = storage::int_cast(node);
}

void read_value(const storage& node, float& out)
{
    out = narrow(storage::float_cast(node));
}

void read_value(const storage& node, basic_real<float, 5>& out)
{
    out = narrow(storage::float_cast(node));
}

} // namespace s11n
