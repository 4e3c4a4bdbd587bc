#include "gui/pages/program/block_clipboard.h"

#include <QCoreApplication>

namespace {

std::vector<clipboard_entry>& list()
{
    static std::vector<clipboard_entry> kept;
    return kept;
}

// The copies are items: they go with the application rather than after it.
void drop_copies()
{
    list().clear();
}

} // namespace

std::vector<clipboard_entry>& block_clipboard::entries()
{
    static const bool registered = [] {
        qAddPostRoutine(drop_copies);
        return true;
    }();
    (void)registered;
    return list();
}
