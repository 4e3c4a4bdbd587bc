/*
 * Tests turning a help location into a page file and anchor inside a help folder, turning that
 * result into a local file URL, and show_help passing the URL to an installed opener. A location
 * is either the bare "zcfg7.chm", "zcfg7.chm::/page.htm" with an optional "#anchor", or whatever
 * help_topic_path builds from a topic name. The fixture builds a temporary folder whose name holds
 * a space and a '#', four pages inside it and outside.htm beside it. Any location that is
 * malformed, names a missing page or points beyond the folder must give index.htm with no anchor.
 * set_help_folder and set_help_opener return the value they replace, and the tests put that value
 * back so other tests see the global state unchanged.
 */
#include "platform/help.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <vector>

namespace {

// A help folder with a start page and a few pages, and a page outside it that a location
// must never reach.
class help_resolve_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // decodeName turns the local 8-bit file name into a QString.
        base = QFile::decodeName(tmp.path().c_str());
        // A folder name with characters a URL must escape.
        ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("my help #1")));
        folder = QDir(base).filePath(QStringLiteral("my help #1"));
        for (const char* page : { "index.htm", "mwa_analog_inp.htm", "mwa_common_pu1-3.htm", "block_AND2.htm" })
            touch(QDir(folder).filePath(QLatin1String(page)));
        touch(QDir(base).filePath(QStringLiteral("outside.htm")));
    }

    // Returns void so ASSERT_TRUE can be used inside it; every page holds the same small HTML
    // text.
    static void touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html></html>");
    }

    // The full path of a page in the help folder, used both for expected results and for topics
    // that are absolute paths.
    QString page(const char* name) const { return QDir(folder).filePath(QLatin1String(name)); }

    test::temp_dir tmp { "zcfg7-help" };
    QString base;
    QString folder;
};

TEST_F(help_resolve_test, locations_of_pages_in_the_folder_resolve_to_the_page_and_its_anchor)
{
    struct row {
        QString location;
        const char* file;
        QString anchor;
    };
    // Each row gives a location, the page it must open and its anchor;
    // help_topic_path("mwa_analog_inp") opens mwa_analog_inp.htm with anchor ANCHOR1, and
    // .arg("AND2") builds "zcfg7.chm::/block_AND2.htm#ANCHOR1".
    const std::vector<row> rows {
        { QStringLiteral("zcfg7.chm"), "index.htm", QString() },
        { help_topic_path(QStringLiteral("mwa_analog_inp")), "mwa_analog_inp.htm", QStringLiteral("ANCHOR1") },
        { help_topic_path(QStringLiteral("mwa_common_pu1-3")), "mwa_common_pu1-3.htm", QStringLiteral("ANCHOR1") },
        { QStringLiteral("zcfg7.chm::/block_%1.htm#ANCHOR1").arg(QStringLiteral("AND2")), "block_AND2.htm", QStringLiteral("ANCHOR1") },
        { QStringLiteral("zcfg7.chm::/mwa_analog_inp.htm"), "mwa_analog_inp.htm", QString() },
        { QStringLiteral("zcfg7.chm::/mwa_analog_inp.htm#other_2"), "mwa_analog_inp.htm", QStringLiteral("other_2") },
        // A page the folder lacks opens the start page rather than a browser's error.
        { help_topic_path(QStringLiteral("no_such_page")), "index.htm", QString() },
        { QStringLiteral("zcfg7.chm::/block_%1.htm#ANCHOR1").arg(QStringLiteral("XOR9")), "index.htm", QString() },
    };
    for (const row& r : rows) {
        const platform::help_page p = platform::resolve_help(r.location, folder);
        EXPECT_EQ(p.file, page(r.file)) << r.location.toStdString();
        EXPECT_EQ(p.anchor, r.anchor) << r.location.toStdString();
    }
}

TEST_F(help_resolve_test, any_other_topic_or_location_opens_the_start_page)
{
    const QString outside = QDir(base).filePath(QStringLiteral("outside.htm"));
    // Topics with parent steps, an encoded slash, spaces, a '#', control characters, absolute
    // paths, an empty or "." name, a non-ASCII letter and shell syntax must all fall back to the
    // start page.
    const QStringList topics {
        QStringLiteral("../outside"),
        QStringLiteral("..%2Foutside"),
        QStringLiteral("a b"),
        QStringLiteral("x.htm#"),
        QStringLiteral("mwa_analog_inp.htm#ANCHOR1"),
        QStringLiteral("mwa_analog_inp\n"),
        QString::fromUtf8("mwa_analog_inp\0x", 16),
        outside.left(outside.size() - 4),
        page("mwa_analog_inp"),
        QString(),
        QStringLiteral("."),
        QStringLiteral("\u0430nalog"),
        QStringLiteral("$(touch x)"),
    };
    QStringList locations;
    for (const QString& t : topics)
        locations << help_topic_path(t);
    // Raw locations: plain paths, a trailing newline, an upper-case "ZCFG7.CHM", a missing '/'
    // after "::", an empty or spaced anchor, another .chm name and a file URL; the upper-case one
    // shows the name match is case-sensitive.
    locations << outside << page("mwa_analog_inp.htm") << QStringLiteral("help/mwa_analog_inp.htm") << QString()
              << QStringLiteral("zcfg7.chm\n") << QStringLiteral("ZCFG7.CHM::/mwa_analog_inp.htm")
              << QStringLiteral("zcfg7.chm::/mwa_analog_inp.htm#ANCHOR1\n")
              << QStringLiteral("zcfg7.chm::/mwa_analog_inp.htm#a b")
              << QStringLiteral("zcfg7.chm::/mwa_analog_inp.htm#")
              << QStringLiteral("zcfg7.chm::mwa_analog_inp.htm#ANCHOR1")
              << QStringLiteral("other.chm::/mwa_analog_inp.htm#ANCHOR1")
              << QStringLiteral("file:///etc/passwd");
    for (const QString& location : locations) {
        const platform::help_page p = platform::resolve_help(location, folder);
        EXPECT_EQ(p.file, page("index.htm")) << location.toStdString();
        EXPECT_TRUE(p.anchor.isEmpty()) << location.toStdString();
    }
}

TEST_F(help_resolve_test, the_url_is_a_local_file_url_with_the_anchor_as_its_fragment)
{
    // Resolves a topic and builds its URL in one step, the same path show_help takes.
    const QUrl with = platform::help_url(platform::resolve_help(help_topic_path(QStringLiteral("mwa_analog_inp")), folder));
    EXPECT_TRUE(with.isLocalFile());
    EXPECT_EQ(with.toLocalFile(), page("mwa_analog_inp.htm"));
    EXPECT_EQ(with.fragment(), QStringLiteral("ANCHOR1"));
    // The '#' of the folder's name is part of the path, not the anchor.
    EXPECT_TRUE(with.toString(QUrl::FullyEncoded).contains(QStringLiteral("my%20help%20%231/mwa_analog_inp.htm#ANCHOR1")))
        << with.toString(QUrl::FullyEncoded).toStdString();

    const QUrl start = platform::help_url(platform::resolve_help(QStringLiteral("zcfg7.chm"), folder));
    EXPECT_EQ(start.toLocalFile(), page("index.htm"));
    // With no anchor the URL has no fragment at all, not an empty one.
    EXPECT_FALSE(start.hasFragment());
}

TEST_F(help_resolve_test, show_help_hands_the_resolved_url_to_the_installed_opener_and_does_nothing_without_one)
{
    std::vector<std::pair<quintptr, QUrl>> opened;
    // Both setters return the value they replace; those values are put back at the end of the
    // test.
    const QString folder_before = platform::set_help_folder(folder);
    // The opener captures opened by reference, so it must be replaced before opened goes out of
    // scope at the end of the test.
    platform::help_opener before = platform::set_help_opener([&](quintptr owner, const QUrl& url) { opened.emplace_back(owner, url); });

    show_help(42, help_topic_path(QStringLiteral("mwa_analog_inp")));
    // A topic that climbs out of the folder still reaches the opener, but as the start page.
    show_help(7, help_topic_path(QStringLiteral("../outside")));
    ASSERT_EQ(opened.size(), 2u);
    // The owner value passes through unchanged alongside the URL.
    EXPECT_EQ(opened[0].first, 42u);
    EXPECT_EQ(opened[0].second.toLocalFile(), page("mwa_analog_inp.htm"));
    EXPECT_EQ(opened[0].second.fragment(), QStringLiteral("ANCHOR1"));
    EXPECT_EQ(opened[1].first, 7u);
    EXPECT_EQ(opened[1].second.toLocalFile(), page("index.htm"));

    // An empty help_opener makes show_help do nothing, so the count stays at 2.
    platform::set_help_opener(platform::help_opener());
    show_help(1, QStringLiteral("zcfg7.chm"));
    EXPECT_EQ(opened.size(), 2u);

    platform::set_help_opener(std::move(before));
    // Returning the folder set at the start shows that nothing else changed it during the test.
    EXPECT_EQ(platform::set_help_folder(folder_before), folder);
}

TEST(help_folder, lies_beside_the_running_executable_unless_a_test_sets_one)
{
    // The folder that holds the running executable, found through the link at /proc/self/exe.
    const QString own = QFile::decodeName(boost::filesystem::read_symlink("/proc/self/exe").parent_path().c_str());
    // An empty folder clears the override, so help_folder falls back to "help" beside the
    // executable.
    const QString before = platform::set_help_folder(QString());
    EXPECT_EQ(platform::help_folder(), QDir(own).filePath(QStringLiteral("help")));
    platform::set_help_folder(QStringLiteral("/somewhere/else"));
    EXPECT_EQ(platform::help_folder(), QStringLiteral("/somewhere/else"));
    platform::set_help_folder(before);
}

} // namespace
