// The one translation helper of the model: every translatable text of the model passes
// through tr_utf8 or tr_format with its context and source text written out at the call, so
// that Qt's lupdate collects them all when told that both are translate calls:
//   lupdate -tr-function-alias translate+=tr_utf8,translate+=tr_format ...
#pragma once

#include <boost/format.hpp>

#include <initializer_list>
#include <string>

// A source text translated in a context with the application's translator, as UTF-8.
// Without an installed translation the source text comes back unchanged.
std::string tr_utf8(const char* context, const char* text);

// A translated format text filled with arguments. A translation whose placeholders do not
// fit the arguments must not turn a message into an error of its own: the source text is
// filled instead.
template <class... Args>
std::string tr_format(const char* context, const char* source, const Args&... args)
{
    const auto fill = [&](const std::string& text) {
        boost::format f(text);
        (void)std::initializer_list<int> { ((void)(f % args), 0)... };
        return f.str();
    };
    try {
        return fill(tr_utf8(context, source));
    } catch (const boost::io::format_error&) {
        return fill(source);
    }
}
