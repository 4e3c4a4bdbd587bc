// Context help: a folder of HTML pages, "help" beside the executable, and the locations the
// windows name its pages by.
//
// A location keeps the form every window builds: "zcfg7.chm::/<page>.htm#<anchor>", or the
// bare "zcfg7.chm" for the start page ("index.htm"). Only this file knows how a location
// maps onto the folder. Page and anchor names are letters, digits, '_' and '-' only; a
// location of any other form, or one naming a page the folder lacks, opens the start page,
// so no text that reaches a location (a block name, a topic) can name a file outside the
// folder. The page is handed on as a local file URL with its anchor, never to a shell.
//
// Showing the page is a window's job (the desktop's browser, reached through the GUI
// library): this file resolves the location and hands the URL to the installed opener. The
// GUI installs the desktop opener; tests install their own. Without an opener, or when the
// executable's folder is unknown, showing help does nothing.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The help location of a topic: "zcfg7.chm::/%1.htm#ANCHOR1" with the topic for %1.
QString help_topic_path(const QString& topic);

// Opens a help location. owner: the native window id of the calling window; the desktop
// opener has no use for it.
void show_help(quintptr owner, const QString& path);

namespace platform {

// A resolved location: the page file (absolute when the folder is) and its anchor, empty
// for none.
struct help_page {
    QString file;
    QString anchor;
};

// The start page of folder.
QString help_start_page(const QString& folder);

// The page a location names inside folder; the start page for any location that is not
// the bare help file or a page of the folder in the form above.
help_page resolve_help(const QString& location, const QString& folder);

// The local file URL of a page, its anchor as the fragment.
QUrl help_url(const help_page& page);

// The folder the pages are looked up in: the one set by set_help_folder, else "help" beside
// the running executable; empty when the executable's folder is unknown.
QString help_folder();
// Tests point help at a folder of their own; an empty text restores the default. Returns
// the folder set before (empty for the default).
QString set_help_folder(const QString& folder);

using help_opener = std::function<void(quintptr owner, const QUrl& url)>;
// Installs the opener that show_help hands its URL to; returns the one installed before.
help_opener set_help_opener(help_opener opener);

} // namespace platform
