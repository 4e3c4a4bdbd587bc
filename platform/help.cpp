/*
 * Turns help locations of the form zcfg7.chm::/topic.htm#anchor into local HTML files in a help
 * folder and hands the resulting file URL to an installed opener. The folder is an override if one
 * is set, else "help" beside the executable. The override and the opener live in function-local
 * statics; the setters replace them and return the previous value. show_help does nothing until
 * both a folder and an opener exist.
 */
#include "platform/help.h"

#include "platform/file_version_info.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

namespace {

QString& folder_override()
{
    static QString folder;
    return folder;
}

platform::help_opener& installed_opener()
{
    static platform::help_opener opener;
    return opener;
}

} // namespace

QString help_topic_path(const QString& topic)
{
    // Every topic path carries the fragment ANCHOR1.
    return QStringLiteral("zcfg7.chm::/%1.htm#ANCHOR1").arg(topic);
}

void show_help(quintptr owner, const QString& path)
{
    const QString folder = platform::help_folder();
    const platform::help_opener& open = installed_opener();
    if (folder.isEmpty() || !open)
        return;
    open(owner, platform::help_url(platform::resolve_help(path, folder)));
}

namespace platform {

QString help_start_page(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("index.htm"));
}

help_page resolve_help(const QString& location, const QString& folder)
{
    // Anchored on both ends (a trailing line break does not pass as the end of the text).
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("zcfg7\\.chm(?:::/([A-Za-z0-9_-]+)\\.htm(?:#([A-Za-z0-9_-]+))?)?")));
    const QRegularExpressionMatch m = form.match(location);
    // A bare "zcfg7.chm" matches without a topic capture. It falls back to the start page, as does
    // a topic whose file is missing. For example, "zcfg7.chm::/intro.htm#a" gives
    // <folder>/intro.htm with anchor "a".
    if (m.hasMatch() && m.lastCapturedIndex() >= 1) {
        const QString file = QDir(folder).filePath(m.captured(1) + QStringLiteral(".htm"));
        if (QFileInfo(file).isFile())
            return { file, m.captured(2) };
    }
    return { help_start_page(folder), QString() };
}

QUrl help_url(const help_page& page)
{
    QUrl url = QUrl::fromLocalFile(page.file);
    // An empty anchor leaves the URL without a fragment.
    if (!page.anchor.isEmpty())
        url.setFragment(page.anchor);
    return url;
}

QString help_folder()
{
    if (!folder_override().isEmpty())
        return folder_override();
    const boost::filesystem::path exe = module_file_name();
    // Empty when the executable path is unknown, which makes show_help do nothing.
    if (exe.empty() || !exe.has_parent_path())
        return QString();
    return QDir(QFile::decodeName(exe.parent_path().c_str())).filePath(QStringLiteral("help"));
}

QString set_help_folder(const QString& folder)
{
    return std::exchange(folder_override(), folder);
}

help_opener set_help_opener(help_opener opener)
{
    return std::exchange(installed_opener(), std::move(opener));
}

} // namespace platform
