// A translated format text filled with arguments.
//
// A translation whose placeholders do not fit the arguments must not turn a message into an
// error of its own: the source text is filled instead.
#pragma once

#include "zelta7/unit.h"

#include <boost/format.hpp>

#include <string>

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
