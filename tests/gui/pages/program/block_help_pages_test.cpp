// The build writes a help page for every key of the block catalogue beside the program, which
// the help location of Ctrl+F1 ("block_<key>.htm" at "ANCHOR1") finds.
#include "platform/help.h"
#include "zelta7/program/block_type.h"

#include "support/build_paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

TEST(block_help_pages, every_catalogue_key_has_its_page)
{
    const QString folder = QString::fromStdString(test::build_dir() + "/help");
    for (const block_info& row : block_type_definition::values()) {
        const QString key = QString::fromStdString(row.key);
        SCOPED_TRACE(row.key);
        const platform::help_page p = platform::resolve_help(help_topic_path(QStringLiteral("block_") + key), folder);
        EXPECT_EQ(QFileInfo(p.file).fileName(), QStringLiteral("block_%1.htm").arg(key));
        EXPECT_EQ(p.anchor, QStringLiteral("ANCHOR1"));
        QFile page(p.file);
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("<h1 id=\"ANCHOR1\">%1</h1>").arg(key.toUpper())));
        for (const std::string& caption : row.arg_captions)
            EXPECT_TRUE(text.contains(QString::fromStdString(caption).toHtmlEscaped())) << caption;
    }
}
