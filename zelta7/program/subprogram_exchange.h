// Moving a subprogram between projects: an export file holds the subprogram with the
// identifiers and public names its arguments use, and the import checks them against the
// project it goes into.
#pragma once

#include "common/s11n.h"
#include "zelta7/cnumber.h"

#include <cstddef>
#include <string>
#include <vector>

class program;
class subprogram;

// One identifier or public name an exported subprogram uses.
struct id_name_entry {
    // The file holds no more entries of one kind than this; later ones are not read.
    static constexpr std::size_t max_entries = 10000;

    cnumber ref;
    std::string name;

    // "cnum" (the reference's text) and "name", also when empty.
    void save(s11n::storage& node) const;
    // The children present replace their fields; an unparsable "cnum" gives the empty reference.
    void load(const s11n::storage& node);
    // Appends the children of node named exactly key, in document order, up to max_entries.
    static void read_all(const s11n::storage& node, const std::string& key, std::vector<id_name_entry>& out);
};

// The export file of s, a subprogram of p: root "subprogram" with everything the subprogram
// saves, then an "id_names" entry per argument written by its identifier and a "global_names"
// entry per argument naming a public block whose name p knows. The entries come from the
// blocks; a subprogram whose blocks were not built yet has them built from its text on a copy
// (a text that does not parse stops the export with the parser's message).
s11n::storage export_subprogram(const program& p, const subprogram& s);

// Replaces target, a subprogram of p, by the subprogram of an export file's text (an XML
// document whose root is "subprogram"). The file's identifiers must mean in p what they meant
// where it came from; the ones p lacks are registered and stay. Its public names serve the
// loading only. The caption must not be empty, nor longer than 31 characters, nor hash like
// another subprogram's; a changed caption moves group rows and name records as a rename does.
// Any failure throws, target and p's identifier and name lists left as they were. False, with
// nothing changed, when target is not among p's subprograms.
bool import_subprogram(program& p, subprogram& target, const std::string& text);
