/*
 * Keeps the debugger's watch list and break-point list, both of fixed capacity, and stores them as
 * repeated "watches" and "break_pnts" children. Adding to either list is refused once it is full,
 * and a break point is also refused when an equal one is already there. Points are found by
 * subprogram number together with their program line, compared with all whitespace removed.
 */
#include "zelta7/debugger/debug_data.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

debug_data::debug_data()
{
    // load replaces this list completely, so a stored node without any "watches" children leaves
    // no watches at all.
    for (std::size_t i = 0; i < default_watches; ++i)
        watches.push_back(watch());
}

void debug_data::save(s11n::storage& node) const
{
    for (const watch& w : watches)
        w.save(node.add_child("watches"));
    for (const break_point& p : break_points)
        p.save(node.add_child("break_pnts"));
}

void debug_data::load(const s11n::storage& node)
{
    // Read aside: a record that fails leaves both lists as they were.
    array<watch, max_watches> loaded_watches;
    array<break_point, max_break_points> loaded_points;
    for (const s11n::storage& child : node) {
        if (child.name() == "watches") {
            // Records beyond capacity are skipped with continue, so records of the other kind that
            // come later are still read.
            if (loaded_watches.full())
                continue;
            watch w;
            w.load(child);
            loaded_watches.push_back(w);
        } else if (child.name() == "break_pnts") {
            if (loaded_points.full())
                continue;
            break_point p;
            p.load(child);
            loaded_points.push_back(p);
        }
    }
    // Both lists are replaced only after every record has loaded.
    watches = std::move(loaded_watches);
    break_points = std::move(loaded_points);
}

bool debug_data::add_watch(const watch& w)
{
    if (watches.full())
        return false;
    watches.push_back(w);
    return true;
}

bool debug_data::add_break_point(const break_point& p)
{
    if (break_points.full() || std::find(break_points.begin(), break_points.end(), p) != break_points.end())
        return false;
    break_points.push_back(p);
    return true;
}

void debug_data::remove_break_points(std::uint32_t snum)
{
    auto* it = break_points.begin();
    while (it != break_points.end()) {
        // erase returns the next element, so every point of subprogram snum goes, including ones
        // next to each other.
        if (it->snum == snum)
            it = break_points.erase(it);
        else
            ++it;
    }
}

void debug_data::drop_service_break_points()
{
    // Points with snum none are removed unless their line lacks "Service block"; those come back
    // at the end. For example A (snum 3), B (none, "Service block 2"), C (none, "x = 1") leaves A,
    // C.
    std::vector<break_point> kept;
    for (const break_point& p : break_points)
        if (p.str.find("Service block") == std::string::npos)
            kept.push_back(p);
    auto* it = break_points.begin();
    while (it != break_points.end()) {
        if (it->snum == break_point::none)
            it = break_points.erase(it);
        else
            ++it;
    }
    for (const break_point& p : kept)
        if (std::find(break_points.begin(), break_points.end(), p) == break_points.end())
            break_points.push_back(p);
}

namespace {

std::string without_blanks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
        if (!std::isspace(static_cast<unsigned char>(ch)))
            out += ch;
    return out;
}

} // namespace

const break_point* debug_data::find_break_point(const std::string& text, std::uint32_t snum) const
{
    // Spacing differences don't matter: "a = b" finds a point stored as "a=b". The first match is
    // returned.
    const std::string wanted = without_blanks(text);
    for (const break_point& p : break_points)
        if (p.snum == snum && without_blanks(p.str) == wanted)
            return &p;
    return nullptr;
}

break_point* debug_data::find_break_point(const std::string& text, std::uint32_t snum)
{
    // The const_cast only removes the const that the static_cast added to reuse the const
    // overload.
    return const_cast<break_point*>(static_cast<const debug_data&>(*this).find_break_point(text, snum));
}
