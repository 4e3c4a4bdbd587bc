// The storage tree: the neutral form in which every persistent piece of the configuration
// passes on its way to and from project files, the registry and the clipboard.
//
// A node has a name, a value and its children in insertion order. Values are UTF-8 texts, or
// raw bytes when the node is marked binary; typed values are turned into fixed text forms when
// put and parsed back when read. Names need not be unique; every lookup takes the first child
// of the name. Children live in a node-based list, so a child keeps its address for as long as
// it stays in its parent (the XML reader holds pointers to open nodes while it fills them, and
// error texts climb the parent pointers).
//
// The attributes of a project file, and its elements that hold nothing but attributes and
// such elements, make most of its nodes; the reader hands them over packed (packed_builder),
// and they stay in one block of names and values until a caller asks for them as nodes. get,
// get_binary and same_children read them in place; find, get_child, get_n and get_items turn
// only the packed children of the name asked for into nodes, and everything else that returns
// a node or an iterator (begin, remove_child, ...) first turns the whole block into ordinary
// children. Packed children made nodes stand before the others, in file order.
#pragma once

#include "common/basic_real.h"
#include "common/exception.h"
#include "common/string_case.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace s11n {

namespace detail {
// Blocks for the children lists' nodes, taken from large slabs and kept on free lists of the
// thread that frees them: a tree of a project file is a hundred thousand small nodes, made
// and dropped together, which the general heap serves slowly and with a header each. The
// slabs are kept for the next tree.
void* pool_allocate(std::size_t size);
void pool_deallocate(void* block, std::size_t size) noexcept;

// Bytes made by appending, in one block from malloc that grows by realloc: its room is never
// filled with zeros first, and a large block grows by remapping its pages rather than by a
// copy. The reader's packed children and the writer's text are built in such buffers.
class byte_buffer {
public:
    byte_buffer() = default;
    byte_buffer(byte_buffer&& other) noexcept;
    byte_buffer& operator=(byte_buffer&& other) noexcept;
    byte_buffer(const byte_buffer&) = delete;
    byte_buffer& operator=(const byte_buffer&) = delete;
    ~byte_buffer();

    const char* data() const { return data_; }
    std::size_t size() const { return used_; }
    void clear() { used_ = 0; }

    // Room for n more bytes at the end; commit says how far it was filled.
    char* room(std::size_t n)
    {
        if (capacity_ - used_ < n)
            grow(n);
        return data_ + used_;
    }
    void commit(const char* end) { used_ = static_cast<std::size_t>(end - data_); }
    // n more bytes at the end, which the caller fills at once.
    char* extend(std::size_t n)
    {
        char* at = room(n);
        used_ += n;
        return at;
    }
    // Gives the memory up, to be freed by std::free; the buffer is left empty with none.
    char* release() noexcept;

private:
    void grow(std::size_t n);

    char* data_ = nullptr;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
};

template <class T>
struct node_allocator {
    typedef T value_type;
    node_allocator() noexcept = default;
    template <class U>
    node_allocator(const node_allocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(pool_allocate(n * sizeof(T))); }
    void deallocate(T* block, std::size_t n) noexcept { pool_deallocate(block, n * sizeof(T)); }
    template <class U>
    bool operator==(const node_allocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const node_allocator<U>&) const noexcept
    {
        return false;
    }
};
} // namespace detail

class storage {
    // Keeps the constructor of children built in place to the tree's own use.
    struct child_tag {};

public:
    typedef std::list<storage, detail::node_allocator<storage>> children_type;
    typedef children_type::iterator iterator;
    typedef children_type::const_iterator const_iterator;

    // A required child is missing. Keeps the qualified name that was looked for.
    class no_child : public exception {
    public:
        no_child(const storage* node, const std::string& child_name);
        ~no_child() noexcept override;
        std::string name;
    };

    // A value does not parse as the type asked for. The texts are Russian and not translated.
    class cast_error : public exception {
    public:
        cast_error(const storage& node, const std::string& kind);
        ~cast_error() noexcept override;
    };

    // An empty root: no parent, empty name and value, not binary, no children.
    storage();
    storage(storage* parent, const std::string& name, const std::string& value);
    // A child made in its parent's list with its name (and value), copied once.
    storage(child_tag, storage* parent, std::string_view name);
    storage(child_tag, storage* parent, std::string_view name, std::string_view value);

    // Copies and moves take the subtree along and re-link its children to the new node. A copy
    // starts as a root, since it may outlive the tree it was copied from (error texts climb the
    // parent pointers); a node moved into being takes the source's parent pointer (children
    // are built with their parent and moved into its list); an assigned node keeps its own,
    // since it stays where it is in its tree.
    storage(const storage& other);
    storage(storage&& other) noexcept;
    storage& operator=(const storage& other);
    storage& operator=(storage&& other) noexcept;
    ~storage();

    std::string& name() { return name_; }
    const std::string& name() const { return name_; }
    std::string& value() { return value_; }
    const std::string& value() const { return value_; }
    void set_value(const std::string& value) { value_ = value; }
    bool is_binary() const { return binary_; }
    storage* parent() const { return parent_; }

    std::size_t size() const { return children_.size() + packed_count(); }
    iterator begin()
    {
        unpack();
        return children_.begin();
    }
    iterator end() { return children_.end(); }
    const_iterator begin() const
    {
        unpack();
        return children_.begin();
    }
    const_iterator end() const { return children_.end(); }
    // Removes all children; name, value and binary flag stay.
    void clear();

    // The names from the root down to this node joined by "." (a root with an empty name
    // gives a leading ".").
    std::string path() const;
    // The node's path, ".", and the name; with no node the bare name.
    static std::string qualified_name(const storage* node, const std::string& name);

    // ---- building -----------------------------------------------------------------------
    storage& add_child(std::string_view name);
    // Appends a child holding the text, unless the text is empty and keep_empty is false.
    // Never replaces a child of the same name. Leaves put before the node's first ordinary
    // child stay packed, as the reader's attributes do.
    void put(std::string_view name, const std::string& text, bool keep_empty = true);
    void put(std::string_view name, const char* text, bool keep_empty = true);
    // Typed values always append, in their fixed text forms.
    void put(std::string_view name, bool value);
    void put(std::string_view name, std::uint8_t value);
    void put(std::string_view name, int value);
    void put(std::string_view name, std::uint32_t value);
    void put(std::string_view name, std::int64_t value);
    void put(std::string_view name, float value);
    void put(std::string_view name, const basic_real<float, 5>& value);
    // A sub-object with a save(storage&) of its own: a new child of the name, into which the
    // object saves itself (an enumeration writes its key, a unit its keys and children). An
    // object that puts itself under a name (an enumeration, as a leaf) does so instead.
    template <class T, class = decltype(std::declval<const T&>().save(std::declval<storage&>()))>
    void put(std::string_view name, const T& object)
    {
        put_object(name, object, 0);
    }
    // Appends a child per name and value of the null-ended list of pairs (Expat's attribute
    // list), kept packed while the node has no other children.
    void put_attributes(const char* const* pairs);

    // The packed form of a node's first children, as the XML reader collects them: attributes,
    // and elements with no value whose children are all packed themselves.
    class packed_builder {
    public:
        void add_attribute(std::string_view name, std::string_view value);
        // Expat's texts, which end in a zero and come with no lengths: measured as they are
        // copied.
        void add_attribute(const char* name, const char* value);
        // Appends an element of the name holding the children in content, which is emptied.
        void add_element(std::string_view name, packed_builder& content);
        // The same with a copy of the children, which stay in content.
        void add_element_copy(std::string_view name, const packed_builder& content);
        // Gives the children to a node that has none yet, and empties this builder; false
        // (and nothing changed) when the node has children already or the form is too long.
        bool hand_to(storage& node);
        // The same with a copy of the children, which stay in this builder.
        bool copy_to(storage& node) const;
        bool empty() const { return count_ == 0; }
        void clear();

    private:
        // add_attribute of texts too long for its short way.
        void add_attribute_measured(const char* name, const char* value);
        // Whether the node can be given entries of the size: it has no children yet, and the
        // size fits a block.
        static bool can_take(const storage& node, std::size_t size);
        // The entries start after room for a block's header, which hand_to may write there.
        static constexpr std::size_t header_room = 16;
        // Every attribute of a file passes here.
        char* extend(std::size_t n)
        {
            if (count_ != 0)
                return bytes_.extend(n);
            return bytes_.extend(header_room + n) + header_room;
        }
        std::string_view entries() const
        {
            if (count_ == 0)
                return std::string_view();
            return std::string_view(bytes_.data() + header_room, bytes_.size() - header_room);
        }

        // Empty exactly while count_ is 0.
        detail::byte_buffer bytes_;
        std::uint32_t count_ = 0;
    };
    // Appends a binary child holding the bytes, unless they are empty and keep_empty is false.
    void put_binary(const std::string& name, const std::vector<std::uint8_t>& bytes,
                    bool keep_empty = true);
    // Removes the first child of the name with its subtree; none: no_child.
    void remove_child(const std::string& name);

    // True when both subtrees hold the same names, values, binary flags and children in the
    // same order. Nothing is unpacked: packed attributes equal only packed attributes with the
    // same bytes, so one content in two forms compares unequal (never the other way round).
    bool same_as(const storage& other) const;
    // True when both nodes' children hold the same names and values, with the same children
    // below them in the same order, whether they are packed attributes or nodes (this node's
    // own name and value, and every binary flag, are not compared). Nothing is unpacked: a
    // loader compares what a file holds with a built default this way.
    bool same_children(const storage& other) const;

    // A child as the writer sees it, packed or not, without making it a node: a node, or a
    // packed entry (an attribute, or an element whose own children are the entries of
    // content and whose value is empty).
    struct child_view {
        std::string_view name;
        std::string_view value;
        const storage* node = nullptr; // null for a packed entry
        std::string_view content;      // a packed element's children

        bool has_children() const
        {
            // Most nodes are leaves, and a leaf holds no packed block to look into.
            if (node == nullptr)
                return !content.empty();
            return !node->children_.empty() || (node->packed_ != nullptr && node->size() != 0);
        }
        bool is_binary() const { return node != nullptr && node->binary_; }

        static child_view of(const storage& node)
        {
            child_view view;
            view.name = node.name_;
            view.value = node.value_;
            view.node = &node;
            return view;
        }
    };

    // The children in list order, packed entries read where they stand; nothing is unpacked.
    class child_walk {
    public:
        explicit child_walk(const storage& node);
        explicit child_walk(const child_view& child)
            : child_walk(child.node != nullptr ? child_walk(*child.node) : child_walk(child.content))
        {
        }
        // False past the last child.
        bool next(child_view& child)
        {
            if (offset_ < size_) {
                const unsigned char first = static_cast<unsigned char>(entries_[offset_]);
                std::string_view value;
                offset_ = packed_entry(entries_, offset_, child.name, value);
                // A taken entry is the next of the nodes at the head of the list.
                if ((first & 1) == 0) {
                    child.node = nullptr;
                    const bool element = (first & 2) != 0;
                    child.value = element ? std::string_view() : value;
                    child.content = element ? value : std::string_view();
                    return true;
                }
            }
            if (list_ == end_)
                return false;
            child = child_view::of(*list_++);
            return true;
        }

    private:
        explicit child_walk(std::string_view content)
            : entries_(content.data()), size_(static_cast<std::uint32_t>(content.size()))
        {
        }
        const char* entries_ = nullptr;
        std::uint32_t size_ = 0;
        std::uint32_t offset_ = 0;
        const_iterator list_;
        const_iterator end_;
    };

    // A node holding a copy of the child as a walk shows it, under parent for its error texts
    // (it is not one of parent's children); a packed element's children stay packed.
    storage(storage* parent, const child_view& child);
    // Whether two children as walks show them hold the same: packed entries byte for byte,
    // nodes as same_as compares them. A packed entry never equals a node (as with same_as, one
    // content in two forms compares unequal, never the other way round).
    static bool same_child(const child_view& a, const child_view& b);

    // ---- finding ------------------------------------------------------------------------
    // Sets it to the first child of the name and returns true. None: no_child when required,
    // else false with it at end().
    bool find(const std::string& name, bool required, iterator& it);
    bool find(const std::string& name, bool required, const_iterator& it) const;
    storage& get_child(const std::string& name);
    const storage& get_child(const std::string& name) const;

    // ---- reading ------------------------------------------------------------------------
    // Converts the first child of the name into out and returns true; absent: false (or
    // no_child when required) and out untouched. A value that does not convert throws
    // cast_error and leaves out untouched. Works for every type read_value takes (below).
    template <class T>
    bool get(const std::string& name, T& out, bool required = false) const;

    // Converts the children of the name, in list order, into out until max values are
    // written; returns the iterator after the last one. Children of other names are skipped.
    template <class OutputIt>
    OutputIt get_n(const std::string& name, OutputIt out, std::size_t max) const;

    // A fixed sequence of equal elements under one repeated key, with no index stored: one
    // child of the name per element of [first, last), in order, each filled by the element's
    // save(storage&).
    template <class InputIt>
    void put_items(const std::string& name, InputIt first, InputIt last);

    // Loads the elements from first on, in order, from the children whose name equals name
    // exactly (each through the element's load(const storage&)); other children are skipped.
    // Stops after count elements or at the last child and returns the position after the
    // last element loaded; the elements after it keep their state. An element's error passes
    // through, and the elements loaded before it stay loaded.
    template <class ForwardIt>
    ForwardIt get_items(const std::string& name, ForwardIt first, std::size_t count) const;

    // Copies the bytes of the first child of the name into bytes; absent: false.
    bool get_binary(const std::string& name, std::vector<std::uint8_t>& bytes) const;

    // The conversion of get applied to the child at it.
    template <class T>
    static void value_as(const_iterator it, T& out);

    // The node's value as a number; a value that does not parse: cast_error with the kind
    // word of the cast.
    static bool bool_cast(const storage& node);
    static std::int64_t int_cast(const storage& node);
    static std::uint64_t uint_cast(const storage& node);
    // The first comma, only the first, is taken for a decimal point.
    static double float_cast(const storage& node);

private:
    // Reading the packed form (described in s11n.cpp), for the blocks and child_walk alike.
    // A length: seven bits a byte, low bits first; offset moves past it.
    static std::uint32_t packed_length(const char* data, std::uint32_t& offset)
    {
        std::uint32_t length = 0;
        for (unsigned shift = 0;; shift += 7) {
            const unsigned char b = static_cast<unsigned char>(data[offset++]);
            length |= static_cast<std::uint32_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0)
                return length;
        }
    }
    // The entry at offset of the entries at data: its name, and its value or (for an
    // element) its content; returns the offset of the next one.
    static std::uint32_t packed_entry(const char* data, std::uint32_t offset, std::string_view& name,
                                      std::string_view& value)
    {
        const std::uint32_t name_length = packed_length(data, offset) >> 2;
        const std::uint32_t value_length = packed_length(data, offset);
        const char* text = data + offset;
        name = std::string_view(text, name_length);
        value = std::string_view(text + name_length, value_length);
        return offset + name_length + value_length;
    }

    template <class T>
    auto put_object(std::string_view name, const T& object, int) -> decltype(object.put(*this, name))
    {
        return object.put(*this, name);
    }
    template <class T>
    void put_object(std::string_view name, const T& object, long)
    {
        object.save(add_child(name));
    }
    // Appends a leaf: packed while the node has no ordinary children and the name is new
    // among the packed ones, else a node.
    void put_leaf(std::string_view name, std::string_view text);
    bool put_packed(std::string_view name, std::string_view text);

    // The packed children: a count and the names and values, in one allocation.
    struct packed_block;
    struct packed_deleter {
        void operator()(packed_block* block) const;
    };

    // Points every child's parent at this node.
    void adopt();
    std::size_t packed_count() const;
    // Turns the packed attributes into ordinary children before the others.
    void unpack() const
    {
        if (packed_)
            unpack_now();
    }
    void unpack_now() const;
    // The value of the first packed attribute of the name. A packed element of the name is
    // taken out as a node instead and false returned: the list holds it then.
    bool packed_find(const std::string& name, std::string_view& value) const;
    static packed_block* copy_packed(const packed_block* block);
    // Makes this new child the packed entry: an attribute's name and value, or an element's
    // name and its own packed children.
    void fill_from_entry(std::string_view name, std::string_view value, bool element);
    bool find_listed(const std::string& name, bool required, const_iterator& it) const;
    // The first child of the name, or end(); the later children of the name follow it in the
    // list, so a walk from there meets them all while the other attributes stay packed.
    const_iterator first_named(const std::string& name) const;

    storage* parent_;
    std::string name_;
    std::string value_;
    bool binary_;
    // Both change while a const node unpacks; the tree is used by one thread at a time.
    mutable std::unique_ptr<packed_block, packed_deleter> packed_;
    mutable children_type children_;
};

// Conversions of one node's value for get, get_n and value_as. A type with a text form of
// its own adds an overload in this namespace or its own (found through the storage argument).
// Each leaves out untouched when the value does not convert.
void read_value(const storage& node, std::string& out);
void read_value(const storage& node, bool& out);
void read_value(const storage& node, std::uint8_t& out);     // int_cast, low 8 bits
void read_value(const storage& node, std::int32_t& out);     // int_cast, low 32 bits
void read_value(const storage& node, std::uint32_t& out);    // uint_cast, low 32 bits
void read_value(const storage& node, std::int64_t& out);     // int_cast
void read_value(const storage& node, float& out);            // float_cast narrowed
void read_value(const storage& node, basic_real<float, 5>& out);

// Types whose get never requires the child, whatever the caller passes (a sub-object that an
// older file may lack as a whole).
template <class T>
struct never_required : std::false_type {};

namespace detail {
// The built-in conversions of read_value straight from a packed attribute's text, with no
// node built for it: true when the text converted, false (and out untouched) when it takes
// the slow way or the type has a conversion of its own; read_value on a node then decides,
// with its errors.
bool read_text(std::string_view text, std::string& out);
bool read_text(std::string_view text, bool& out);
bool read_text(std::string_view text, std::uint8_t& out);
bool read_text(std::string_view text, std::int32_t& out);
bool read_text(std::string_view text, std::uint32_t& out);
bool read_text(std::string_view text, std::int64_t& out);
bool read_text(std::string_view text, float& out);
bool read_text(std::string_view text, basic_real<float, 5>& out);
template <class T>
bool read_text(std::string_view, T&)
{
    return false;
}

// The element type an output iterator takes: its value_type, or its container's for
// inserters, whose value_type is void.
template <class It, class = void>
struct output_value {
    typedef typename std::iterator_traits<It>::value_type type;
};
template <class It>
struct output_value<It, std::void_t<typename It::container_type>> {
    typedef typename It::container_type::value_type type;
};
} // namespace detail

template <class T>
bool storage::get(const std::string& name, T& out, bool required) const
{
    if (packed_) {
        std::string_view text;
        if (packed_find(name, text)) {
            if (detail::read_text(text, out))
                return true;
            // The attribute read through a node of its own that stands where its child
            // would, so that errors name it the same way.
            const storage attribute(const_cast<storage*>(this), name, std::string(text));
            read_value(attribute, out);
            return true;
        }
    }
    const_iterator it;
    if (!find_listed(name, required && !never_required<T>::value, it))
        return false;
    read_value(*it, out);
    return true;
}

template <class InputIt>
void storage::put_items(const std::string& name, InputIt first, InputIt last)
{
    for (; first != last; ++first)
        first->save(add_child(name));
}

template <class ForwardIt>
ForwardIt storage::get_items(const std::string& name, ForwardIt first, std::size_t count) const
{
    std::size_t loaded = 0;
    for (const_iterator it = first_named(name); it != end() && loaded < count; ++it) {
        if (it->name_ != name)
            continue;
        first->load(*it);
        ++first;
        ++loaded;
    }
    return first;
}

template <class OutputIt>
OutputIt storage::get_n(const std::string& name, OutputIt out, std::size_t max) const
{
    typedef typename std::remove_cv<typename detail::output_value<OutputIt>::type>::type value_t;
    std::size_t count = 0;
    for (const_iterator it = first_named(name); it != end() && count < max; ++it) {
        if (it->name_ != name)
            continue;
        value_t v {};
        read_value(*it, v);
        *out = v;
        ++out;
        ++count;
    }
    return out;
}

template <class T>
void storage::value_as(const_iterator it, T& out)
{
    read_value(*it, out);
}

} // namespace s11n
