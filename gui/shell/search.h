// Finding a text anywhere in the configuration: identifiers, descriptions, captions,
// formulas, subprogram lines and what the operator panels show. A channel named with mixed
// Latin and Cyrillic letters is found whichever keyboard layout typed the query, because
// both sides are lower-cased and the Cyrillic look-alikes read as their Latin twins.
#pragma once

#include <QString>

#include <string>
#include <vector>

class unit;
class zelta7;

// One place where a search found its query.
struct search_hit {
    const unit* object = nullptr; // not owned: an object of the configuration searched
    std::string text;             // the whole text that holds the query, UTF-8
    int line = -1;                // 0-based line of a subprogram's text; -1 everywhere else
};

// The twelve small Cyrillic letters that look like Latin ones become those Latin letters
// (а a, е e, р p, с c, х x, о o, в b, к k, м m, н h, т t, у y); nothing else changes.
QString fold_search_text(QString text);

// Whether query occurs in text (UTF-8) once both are lower-cased and folded. An empty query
// occurs in every text.
bool search_text_matches(const std::string& text, const std::string& query);

// Every hit of query in the configuration, in the order the results list them: channels by
// flat address, subprograms, regulators, stages, programmed tasks, tables, then panels.
// Disabled channels, regulators, stages and panel records, and the texts of a panel that no
// module of the bus stands for, are left out. An empty query finds nothing.
std::vector<search_hit> collect_search_hits(const zelta7& root, const std::string& query);
