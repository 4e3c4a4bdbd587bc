/*
 * Walks one configuration and collects every text that contains a query, once both are lower-cased
 * and folded so that Cyrillic look-alike letters compare equal to their Latin twins. A search_walk
 * is built once per search: it holds the normalized query and the growing hit list, and each
 * search_* function feeds it the texts of one area of the configuration. collect_search_hits calls
 * those functions in a fixed order, and that order is the order of the results. Every hit keeps
 * the text as it was found, not its folded form.
 */
#include "gui/shell/search.h"

#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/modules.h"
#include "zelta7/zelta7.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace {

// A small Cyrillic letter and the Latin letter it is folded to.
struct search_fold_pair {
    char16_t cyrillic;
    char16_t latin;
};

constexpr search_fold_pair search_fold_table[] = {
    {u'\u0430', u'a'}, {u'\u0435', u'e'}, {u'\u0440', u'p'}, {u'\u0441', u'c'},
    {u'\u0445', u'x'}, {u'\u043E', u'o'}, {u'\u0432', u'b'}, {u'\u043A', u'k'},
    {u'\u043C', u'm'}, {u'\u043D', u'h'}, {u'\u0442', u't'}, {u'\u0443', u'y'},
};

struct search_fold_range {
    char16_t first;
    char16_t last;
};

// The smallest and largest Cyrillic code in the table, found at compile time. The table runs from
// U+0430 to U+0445, so any character outside that span needs no lookup.
constexpr search_fold_range fold_range()
{
    search_fold_range range {search_fold_table[0].cyrillic, search_fold_table[0].cyrillic};
    for (const search_fold_pair& pair : search_fold_table) {
        range.first = pair.cyrillic < range.first ? pair.cyrillic : range.first;
        range.last = pair.cyrillic > range.last ? pair.cyrillic : range.last;
    }
    return range;
}

// Both the query and every searched text are compared in this form. Lower-casing comes first, so
// capital look-alikes become small ones and then fold as well.
QString search_normal_form(const QString& text)
{
    return fold_search_text(text.toLower());
}

// The query prepared once for the whole walk, and the list the walk fills.
class search_walk {
public:
    // The query is converted from UTF-8 and normalized here, once, rather than again for every
    // text tested.
    search_walk(const zelta7& root, const std::string& query)
        : root_(root), query_(search_normal_form(QString::fromUtf8(query.data(), static_cast<int>(query.size()))))
    {
    }

    // An empty text is skipped before any conversion. The hit stores the original text, not its
    // normalized form.
    void test(const unit& object, const std::string& text, int line = -1)
    {
        if (text.empty())
            return;
        if (search_normal_form(QString::fromUtf8(text.data(), static_cast<int>(text.size()))).contains(query_))
            hits.push_back(search_hit {&object, text, line});
    }

    // Panel i (0-based) is there when a module of the bus sits at its address.
    bool panel_present(std::size_t i) const
    {
        // The same index is used for the panel settings of channels and stages and for the panel
        // records. Panel i counts as present when a module is found at first_panel_address + i.
        return root_.modules.find_by_address(static_cast<std::uint32_t>(first_panel_address + i)) != nullptr;
    }

    std::string prog_id(const cnumber& ref) const { return root_.prog.get_prog_id(ref, false).id; }

    std::vector<search_hit> hits;

private:
    const zelta7& root_;
    const QString query_;
};

void search_channels(search_walk& walk, const zelta7& root)
{
    // Every flat address below the regulator base is tried. An address with no channel, or with a
    // disabled one, adds nothing.
    for (std::uint32_t address = 0; address < cnumber::regulator_base; ++address) {
        const cnumber ref = cnumber::from_flat_index(address);
        const channel* ch = root.chans.find_channel(ref);
        if (ch == nullptr || !ch->enabled)
            continue;
        walk.test(*ch, walk.prog_id(ref));
        walk.test(*ch, ch->descr);
        // Only the first matching kind adds its extra text: a discrete input's limit value, a
        // discrete output's formula, or an analog output's formula text.
        if (const auto* di = dynamic_cast<const discrete_input*>(ch))
            walk.test(*ch, di->limit.value);
        else if (const auto* dout = dynamic_cast<const discrete_output*>(ch))
            walk.test(*ch, dout->fml.str());
        else if (const auto* ao = dynamic_cast<const analog_output*>(ch))
            walk.test(*ch, ao->formula.text);
        // Panel setting p belongs to panel p. It is searched only when it is enabled and that
        // panel's module is on the bus.
        for (std::size_t p = 0; p < ch->psettings.items.size(); ++p) {
            const panel_settings& ps = ch->psettings.items[p];
            if (!ps.enabled || !walk.panel_present(p))
                continue;
            walk.test(*ch, ps.caption);
            walk.test(*ch, ps.eu);
        }
    }
}

// A query that names a channel (DI1.1) also finds the lines that use the channel's
// identifier; empty when the query names nothing with an identifier.
std::string search_reference_id(const search_walk& walk, const std::string& query)
{
    // Parsing can throw std::out_of_range for an over-long number; any other exception from
    // parsing passes on to the caller. An invalid reference also gives an empty identifier, which
    // turns the identifier search off.
    try {
        const cnumber ref = cnumber::parse(query);
        return ref.is_valid() ? walk.prog_id(ref) : std::string();
    } catch (const std::out_of_range&) {
        // A number too long for a reference: the query is plain text.
        return std::string();
    }
}

void search_subprograms(search_walk& walk, const zelta7& root, const std::string& query)
{
    const std::string id = search_reference_id(walk, query);
    const QString id_form = search_normal_form(QString::fromUtf8(id.data(), static_cast<int>(id.size())));
    for (const subprogram& s : root.prog) {
        walk.test(s, s.caption());
        const std::string text = s.get_text();
        std::size_t begin = 0;
        for (int line = 0;; ++line) {
            const std::size_t end = text.find('\n', begin);
            const std::string row = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
            walk.test(s, row, line);
            // The !id.empty() guard is needed because an empty form is contained in every row. A
            // hit here goes straight into the list, past the query test.
            if (!id.empty() && search_normal_form(QString::fromUtf8(row.data(), static_cast<int>(row.size()))).contains(id_form))
                walk.hits.push_back(search_hit {&s, row, line});
            if (end == std::string::npos)
                break;
            begin = end + 1;
        }
    }
}

void search_process(search_walk& walk, const zelta7& root)
{
    // Regulators are tested by identifier, description and caption, and disabled ones are skipped.
    // Tasks and tables below are searched without any enabled check.
    for (const regulator& r : root.regs) {
        if (!r.enabled)
            continue;
        walk.test(r, walk.prog_id(cnumber::from_regulator(r)));
        walk.test(r, r.descr);
        walk.test(r, r.caption_or_default());
    }
    // A stage adds only the captions of its enabled panel settings whose panel module is present.
    for (const stage& s : root.stages) {
        if (!s.is_enabled)
            continue;
        for (std::size_t p = 0; p < s.psettings.size(); ++p)
            if (s.psettings[p].enabled && walk.panel_present(p))
                walk.test(s, s.psettings[p].caption());
    }
    for (const prog_task& t : root.tasks)
        walk.test(t, t.caption_or_default());
    for (const table& t : root.tables) {
        walk.test(t, walk.prog_id(cnumber::from_table(t)));
        walk.test(t, t.descr);
        walk.test(t, t.caption_or_default());
    }
}

// Every text found in a scheme is credited to the scheme itself, not to the element. The version
// picks which banner text is searched.
void search_scheme(search_walk& walk, const msch_screen& scheme, int version)
{
    walk.test(scheme, scheme.caption);
    for (const msch_element& e : scheme) {
        // Value, banner and button elements carry searched texts; any other element type adds
        // nothing.
        switch (e.type.value()) {
        case msch_element_definition::value:
            for (const msch_value_item& item : e.value_items.items)
                walk.test(scheme, item.name);
            break;
        case msch_element_definition::banner:
            walk.test(scheme, e.text_for(version));
            for (const msch_banner_item& item : e.banner_items) {
                walk.test(scheme, item.text1);
                walk.test(scheme, item.text2);
            }
            break;
        case msch_element_definition::button:
            for (const msch_button_state& state : e.button_states.items)
                walk.test(scheme, state.text);
            break;
        default:
            break;
        }
    }
}

void search_panels(search_walk& walk, const zelta7& root)
{
    // i counts the panel records in order and gives each one its panel index for the presence
    // test.
    std::size_t i = 0;
    for (const panel& p : root.panels) {
        const std::size_t index = i++;
        // Button texts are tested before the presence check, so they are searched even for a panel
        // with no module on the bus.
        for (const panel_button& b : p.config.buttons)
            walk.test(p, b.text);
        if (!walk.panel_present(index))
            continue;
        // At most the first 72 trend records are looked at, or fewer when the panel has fewer.
        const std::size_t trends = std::min<std::size_t>(p.trends.child_count(), 72);
        for (std::size_t t = 0; t < trends; ++t)
            if (p.trends[t].enabled)
                walk.test(p.trends[t], p.trends[t].caption);
        for (const trend_screen& s : p.screens.trends())
            walk.test(s, s.caption);
        for (const bar_screen& s : p.screens.bars())
            walk.test(s, s.caption);
        for (const info_screen& s : p.screens.infos())
            walk.test(s, s.caption);
        for (const state_screen& s : p.screens.states()) {
            walk.test(s, s.caption);
            for (const std::string& caption : s.group_captions)
                walk.test(s, caption);
        }
        // Scheme screens are searched with the panel's modpo version.
        for (const msch_screen& s : p.screens.mschs())
            search_scheme(walk, s, p.ver.modpo);
        for (const rig& user : p.rigs)
            if (user.enabled)
                walk.test(user, user.caption());
    }
}

} // namespace

QString fold_search_text(QString text)
{
    // Every search folds every text it looks at: a character outside the look-alikes' range
    // is passed at a glance.
    constexpr search_fold_range range = fold_range();
    // text is the caller's copy, taken by value, and its characters are replaced in place.
    for (QChar& c : text) {
        if (c.unicode() < range.first || c.unicode() > range.last)
            continue;
        // A linear scan of the twelve pairs; the first match replaces the character.
        for (const search_fold_pair& pair : search_fold_table) {
            if (c.unicode() == pair.cyrillic) {
                c = QChar(pair.latin);
                break;
            }
        }
    }
    return text;
}

bool search_text_matches(const std::string& text, const std::string& query)
{
    // Both sides are normalized on each call. An empty query normalizes to an empty string, which
    // every text contains.
    return search_normal_form(QString::fromUtf8(text.data(), static_cast<int>(text.size())))
        .contains(search_normal_form(QString::fromUtf8(query.data(), static_cast<int>(query.size()))));
}

std::vector<search_hit> collect_search_hits(const zelta7& root, const std::string& query)
{
    // Returned before any walk is built, so an empty query finds nothing here, while
    // search_text_matches matches it everywhere.
    if (query.empty())
        return {};
    search_walk walk(root, query);
    // The order of these four calls is the order of the hits.
    search_channels(walk, root);
    search_subprograms(walk, root, query);
    search_process(walk, root);
    search_panels(walk, root);
    return std::move(walk.hits);
}
