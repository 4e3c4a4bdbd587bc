// The XML form of a storage tree: project files, auto-save and backup files, copied objects,
// exported subprograms and channel configuration files.
//
// The writer produces one exact byte layout: the declaration line, two blanks of indentation
// a level, simple unique leaves as attributes, binary values as base64 in CDATA, and CR LF for
// every line end (the files have always been Windows text files). It checks the whole tree
// before a stream gets the first byte, and before a file is replaced, so a tree whose file
// could not be read back never leaves a half-written file. The reader is Expat, with no
// external entities and no entity declarations at all.
#pragma once

#include "common/exception.h"
#include "common/s11n.h"

#include <boost/filesystem/path.hpp>
#include <expat.h>

#include <exception>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace s11n {
namespace xml {

class write_error : public exception {
public:
    write_error();
    ~write_error() noexcept override;
};

class read_error : public exception {
public:
    // "<text> at line <line>"
    read_error(const std::string& text, unsigned long line);
    // A file that cannot be opened or read.
    explicit read_error(const boost::format& message);
    ~read_error() noexcept override;
};

// Writes the declaration and the whole tree. write_error when the root has no name, when a
// written node's name is not an XML name, when a text value holds a character XML 1.0 cannot
// carry (control characters other than tab, LF and CR; invalid UTF-8) or when the stream
// fails. All but the last are found before anything is written.
void write(std::ostream& out, const storage& root);

// Reads a whole document into root: on success root holds the document element's name, its
// value and the tree below it; on read_error root is left as it was.
void read(std::istream& in, storage& root);

// Writes the tree to a file so that the file is either the old one or the whole new one: the
// text goes to a temporary file in the same folder while it is made, and that file is flushed
// to disk and renamed over the target. Any failure is write_error and leaves the target
// untouched, with no temporary file left.
void write_file(const boost::filesystem::path& path, const storage& root);

// Reads a file as read does; a file that cannot be opened is read_error. root is only
// changed when the whole file has been read.
void read_file(const boost::filesystem::path& path, storage& root);

// ---- writer steps ---------------------------------------------------------------------------

// Whether the child at it is written as an attribute of node's element: it has a name, no
// children, is not binary, no sibling shares its name and every byte of its value is 0x20 or
// above.
bool is_attribute(const storage& node, storage::const_iterator it);

// Replaces " & ' < > with their entity references; every other byte stays.
std::string escape(const std::string& text);

// Writes one node and its subtree at the given depth (two blanks a level). Nodes with an
// empty name are skipped with their subtrees.
void write_element(std::ostream& out, const storage& node, int depth);

// Throws write_error when a node that write would write has a name that is not an XML name or
// a text value that XML 1.0 cannot carry.
void check_tree(const storage& root);

// The packed form the reader gives a node's text, made straight from the node. A long list of
// records saved one after another is held as one block this way instead of as hundreds of
// thousands of nodes, and the writer makes the same text of either form.
class packer {
public:
    packer();
    ~packer();
    packer(const packer&) = delete;
    packer& operator=(const packer&) = delete;

    // Appends the node's children to content as the reader packs them from the node's text
    // (the attributes first, then the elements, each in their order) and returns true. False,
    // with content emptied, when the reader would need a node for it: the node or a child
    // written as an element holds a value or is binary, or has no name.
    bool pack(const storage& node, storage::packed_builder& content);

private:
    struct state;
    std::unique_ptr<state> state_;
};

// Base64 with "=" padding, a line feed after every 76 characters and after a shorter last
// line; empty input gives empty text.
std::string base64_encode(const std::string& bytes);
// Skips every character outside the base64 alphabet; a last group of 2 or 3 characters
// gives 1 or 2 bytes.
std::string base64_decode(const std::string& text);

// ---- reader ---------------------------------------------------------------------------------

struct reader_context {
    // An element becomes a node only when it must: when a child of it does, or when it ends
    // with a value or a child node. Until then its name and its packed children (attributes,
    // and the elements of it that did not become nodes) wait here.
    struct open_element {
        storage* node = nullptr;
        std::string name;
        storage::packed_builder packed;
        std::string text;
        std::string cdata;
    };

    explicit reader_context(storage& root) : root(&root) {}

    storage* root;
    // The open elements are the first depth entries; the ones above are spare.
    std::vector<open_element> stack;
    std::size_t depth = 0;
    bool in_cdata = false;
    // Set when the document declares entities; the parse is stopped.
    bool entity_declared = false;
    // Set when elements nest deeper than any project file does; the parse is stopped.
    bool too_deep = false;
    // An exception thrown inside a callback, carried past Expat's C frames.
    std::exception_ptr failure;
};

// Expat callbacks. Expat passes the parser; the reader_context is its user data.
void XMLCALL on_start_element(void* parser, const XML_Char* name, const XML_Char** attributes);
void XMLCALL on_end_element(void* parser, const XML_Char* name);
void XMLCALL on_character_data(void* parser, const XML_Char* data, int length);
void XMLCALL on_start_cdata(void* parser);
void XMLCALL on_end_cdata(void* parser);

// Leading and trailing blanks, tabs, line feeds, vertical tabs, form feeds and carriage
// returns removed.
std::string trim_text(const std::string& text);

// A text value as reading its file gives it back, when it is put under a name no sibling
// shares: as it is when it holds no byte below 0x20, being written as an attribute; else,
// written as element text, with every carriage return read as a line feed (one of a CR LF
// pair too) and without leading and trailing white space (trim_text). A page that stores a
// free text keeps this form, so that what it shows is what opening the file shows.
std::string read_back(const std::string& text);

} // namespace xml
} // namespace s11n
