/*
 * Builds the text of an algorithm's argument list from its definition row, as HTML or plain text
 * according to the separator. Algorithms with more than three fixed arguments put each caption on
 * its own line; others break long lists as the text grows. While an argument is typed, repeating
 * captions are numbered up to it and the rest collapses into "...".
 */
#include "gui/framework/block_description.h"

#include "common/string_case.h"
#include "gui/framework/program_text_helpers.h"

#include <boost/format.hpp>

namespace {

// Long argument lists break onto a new line once the text reaches this many characters, and
// again every further step.
constexpr std::size_t first_break = 300;
constexpr std::size_t break_step = 100;

} // namespace

block_description block_html_description(block_type op, const std::string& sep, int current)
{
    // Any separator other than a newline counts as HTML.
    const bool html = sep != "\n";
    const block_info& row = op.definition();
    const std::vector<std::string>& captions = row.arg_captions;
    const int max = static_cast<int>(row.max_args);
    const int count = static_cast<int>(captions.size());
    const bool variadic = is_variadic_block(op);
    const bool n_of_m = op == OP_NOFM || op == OP_GET_FIRST;
    const bool call = op == OP_CALL;
    const bool multi = count > 3 && !variadic && !n_of_m && !call;
    const bool typing = current != -1;

    block_description d;
    d.argc = max;
    std::string& text = d.text;
    const auto append = [&](const std::string& s, bool bold) {
        text += bold && html ? "<b>" + s + "</b>; " : s + "; ";
    };
    // A numbered caption: the first one's text without its number, then i.
    const auto numbered = [](const std::string& caption, int i) {
        // Drops the caption's last character and appends i: "arg1" with i = 3 gives "arg3", and an
        // empty caption gives just "3".
        return (boost::format("%s%d") % caption.substr(0, caption.empty() ? 0 : caption.size() - 1) % i).str();
    };

    if (html)
        text += "<img src=\":/images/brick.png\" width=\"16\" height=\"16\"></img>";
    text += " " + row.caption + sep + sep + "  ";
    text += html ? "<b>" + to_upper(row.key) + "</b> " : to_upper(row.key) + " ";
    if (!captions.empty())
        text += "(";

    d.lines = 2;
    std::size_t limit = first_break;
    for (int i = 0; i < max; ++i) {
        // Variadic and n-of-m algorithms number the first caption for each argument typed so far.
        // CALL numbers its second caption from argument 1, so argument 0 keeps its own caption.
        if (typing && i <= current && (variadic || n_of_m) && count > 0) {
            append(numbered(captions[0], i), i == current);
        } else if (typing && call && i >= 1 && i <= current && count > 1) {
            append(numbered(captions[1], i), i == current);
        } else if (i < count) {
            const bool last = i == count - 1;
            // While typing, the last caption of variadic and CALL lists, and the last two of
            // n-of-m lists once past argument 1, are left out so the "..." form below can stand
            // for them.
            const bool left_out = typing
                && ((last && (variadic || call)) || (n_of_m && current >= 2 && i >= count - 2));
            if (!left_out) {
                append(captions[static_cast<std::size_t>(i)], i == current);
                if (multi) {
                    text += sep;
                    ++d.lines;
                }
            }
        }
        // limit grows by break_step after each break, so breaks fall near 300, 400, 500 characters
        // of text, markup included.
        if (!multi && text.size() >= limit) {
            text += sep;
            ++d.lines;
            limit += break_step;
        }
    }

    if (typing) {
        const bool more_follow = current < max - 1;
        // GET_FIRST repeats its arguments too: it takes the form that names its last one.
        if (n_of_m && current >= 2 && more_follow && count > 0) {
            append("...", true);
            append(captions.back(), true);
        } else if ((variadic || (call && current >= 2)) && more_follow) {
            append("...", true);
        }
    }

    if (!captions.empty()) {
        // The separator after the last multi-line caption and the final "; " are removed before
        // the closing parenthesis.
        if (multi && text.size() >= sep.size() && text.compare(text.size() - sep.size(), sep.size(), sep) == 0)
            text.erase(text.size() - sep.size());
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "; ") == 0)
            text.erase(text.size() - 2);
        text += ")";
    }
    return d;
}
