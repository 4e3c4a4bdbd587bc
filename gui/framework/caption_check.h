// Captions of list objects (regulators, tables, programmed tasks) are unique within their
// list. Two captions are the same when they are equal after dropping the blanks at both ends
// and folding the letters as block names fold them (Latin letters in any case); an object
// without a caption counts with its default one. The texts themselves stay as typed.
#pragma once

#include <cstddef>
#include <string>

// The form in which captions are compared.
std::string normalised_caption(const std::string& text);

// Whether an element of list other than the one at self (-1: none of them) has text as its
// caption. List: size() and at(i) with caption_or_default().
template <class List>
bool caption_used(const List& list, int self, const std::string& text)
{
    const std::string wanted = normalised_caption(text);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (static_cast<int>(i) != self && normalised_caption(list.at(i).caption_or_default()) == wanted)
            return true;
    return false;
}

// The program's exception "Same caption already exist", translated in context.
[[noreturn]] void throw_caption_used(const char* context);

// Throws it when caption_used holds.
template <class List>
void check_caption_unused(const List& list, int self, const std::string& text, const char* context)
{
    if (caption_used(list, self, text))
        throw_caption_used(context);
}
