/*
 * Tests the About dialog from several sides. One test checks its form: flags, layout tree, label
 * settings and the notice's link markup. Another checks that the version line matches the version
 * info of the running build and of the program's executable. A URL handler stands in for the
 * browser, so activating the notice's link shows where the link goes while the dialog stays open.
 * The last tests check the result each way of closing leaves, and that the main window's About
 * action runs the dialog modally with the window busy until it closes.
 */
#include "gui/shell/about_dlg.h"
#include "gui/shell/main_window.h"
#include "platform/file_version_info.h"
#include "support/build_paths.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {

// Receives what QDesktopServices would hand to the browser.
class url_sink : public QObject {
    Q_OBJECT
public:
    // Every URL handed over, in arrival order.
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by the method name given to setUrlHandler, so it has to stay a
    // slot taking a QUrl.
    void open(const QUrl& url) { urls << url; }
};

QLabel* label(const about_dlg& d, const char* name)
{
    // Returns nullptr when the dialog has no QLabel of that object name.
    return d.findChild<QLabel*>(QLatin1String(name));
}

TEST(about_dlg, the_form_is_as_designed)
{
    about_dlg d;
    EXPECT_EQ(d.objectName(), QStringLiteral("about_dlg"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(d.size(), QSize(411, 122));
    EXPECT_TRUE(d.isModal());
    EXPECT_FALSE(d.isSizeGripEnabled());
    const Qt::WindowFlags flags = d.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);

    auto* top = qobject_cast<QVBoxLayout*>(d.layout());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->objectName(), QStringLiteral("verticalLayout"));
    // The four items in order: icon and head row, version label, notice, button row.
    ASSERT_EQ(top->count(), 4);
    auto* head_row = qobject_cast<QHBoxLayout*>(top->itemAt(0)->layout());
    ASSERT_NE(head_row, nullptr);
    EXPECT_EQ(head_row->objectName(), QStringLiteral("horizontalLayout"));
    EXPECT_EQ(head_row->itemAt(0)->widget(), label(d, "icon"));
    EXPECT_EQ(head_row->itemAt(1)->widget(), label(d, "head"));
    EXPECT_EQ(head_row->stretch(0), 1);
    EXPECT_EQ(head_row->stretch(1), 9);
    EXPECT_EQ(top->itemAt(1)->widget(), label(d, "version"));
    // The notice has no object name checked here, so it is found by its place in the layout.
    QLabel* notice = qobject_cast<QLabel*>(top->itemAt(2)->widget());
    ASSERT_NE(notice, nullptr);
    auto* button_row = qobject_cast<QHBoxLayout*>(top->itemAt(3)->layout());
    ASSERT_NE(button_row, nullptr);
    EXPECT_EQ(button_row->objectName(), QStringLiteral("horizontalLayout_2"));
    EXPECT_EQ(button_row->sizeConstraint(), QLayout::SetMaximumSize);
    ASSERT_EQ(button_row->count(), 2);
    ASSERT_NE(button_row->itemAt(0)->spacerItem(), nullptr);
    EXPECT_EQ(button_row->itemAt(0)->spacerItem()->sizeHint(), QSize(40, 20));
    EXPECT_EQ(button_row->itemAt(0)->spacerItem()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    auto* buttons = qobject_cast<QDialogButtonBox*>(button_row->itemAt(1)->widget());
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->objectName(), QStringLiteral("buttonBox"));
    EXPECT_EQ(buttons->standardButtons(), QDialogButtonBox::Ok);
    EXPECT_TRUE(buttons->centerButtons());
    EXPECT_EQ(buttons->orientation(), Qt::Horizontal);

    QLabel* icon = label(d, "icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap(Qt::ReturnByValue).isNull());

    QLabel* head = label(d, "head");
    EXPECT_EQ(head->text(), QStringLiteral("Programm for ZELTA-7 configuration"));
    EXPECT_EQ(head->textFormat(), Qt::RichText);
    EXPECT_EQ(head->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(head->wordWrap());
    EXPECT_FALSE(head->hasScaledContents());

    EXPECT_EQ(label(d, "version")->alignment(), Qt::AlignCenter);

    EXPECT_EQ(notice->textFormat(), Qt::RichText);
    EXPECT_EQ(notice->alignment(), Qt::AlignCenter);
    // Links are not opened by the label itself: they come out through linkActivated, which the
    // link test below drives.
    EXPECT_FALSE(notice->openExternalLinks());
    EXPECT_TRUE(notice->text().contains(QStringLiteral("<a href=\"https://")));
    EXPECT_TRUE(notice->text().contains(QStringLiteral("color:#0000ff")));
    EXPECT_TRUE(notice->text().contains(QStringLiteral("text-decoration: underline")));
}

TEST(about_dlg, the_version_line_shows_the_build_s_version_as_the_program_and_its_project_files_carry_it)
{
    about_dlg d;
    const std::string own = file_version_info().version_text();
    EXPECT_EQ(label(d, "version")->text().toStdString(), "Version " + own);
    // The program's executable carries the same four numbers, and they are those of the build.
    EXPECT_EQ(file_version_info(test::zcfg7_path()).version_text(), own);
    // All zeros would mean the build was never stamped with a version.
    EXPECT_NE(own, "0.0.0.0");
}

TEST(about_dlg, the_link_opens_in_the_browser_and_the_dialog_stays_open)
{
    url_sink sink;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &sink, "open");
    {
        about_dlg d;
        d.show();
        QLabel* notice = nullptr;
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->text().contains(QStringLiteral("<a href=")))
                notice = l;
        ASSERT_NE(notice, nullptr);
        // 9 is the length of <a href=" so the link starts right after the opening quote and runs
        // to the next quote.
        const int at = notice->text().indexOf(QStringLiteral("<a href=\"")) + 9;
        const QString link = notice->text().mid(at, notice->text().indexOf(QLatin1Char('"'), at) - at);
        // The signal is emitted directly, as a click on the link would, and the handler must
        // receive it at once.
        emit notice->linkActivated(link);
        ASSERT_EQ(sink.urls.size(), 1);
        EXPECT_EQ(sink.urls[0], QUrl(link));
        EXPECT_TRUE(d.isVisible());
    }
    // Unregistered after the dialog's scope ends, so later tests reach the real handler again.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

TEST(about_dlg, ok_escape_and_the_close_box_all_close_it)
{
    {
        about_dlg d;
        d.show();
        QTest::mouseClick(d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    {
        about_dlg d;
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    {
        about_dlg d;
        d.show();
        // The result is set to Accepted first, so the Rejected checked below must come from
        // closing.
        d.setResult(QDialog::Accepted);
        EXPECT_TRUE(d.close());
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
}

TEST(about_dlg, the_about_action_shows_it_modally_over_the_main_window)
{
    main_window w(QStringList { QStringLiteral("zcfg7") });
    QAction* about = nullptr;
    for (QAction* a : w.findChildren<QAction*>())
        if (a->text() == QStringLiteral("&About"))
            about = a;
    ASSERT_NE(about, nullptr);

    bool seen = false;
    bool idle_while_open = true;
    // The action opens the dialog modally and trigger() only returns once it closes. This zero
    // timer therefore fires inside the dialog's loop, checks the dialog and accepts it. If no
    // dialog is found, seen stays false.
    QTimer::singleShot(0, [&] {
        auto* d = w.findChild<about_dlg*>();
        if (!d)
            return;
        seen = true;
        EXPECT_EQ(QApplication::activeModalWidget(), d);
        // Read while the dialog is open; the window must not report idle then, and must report
        // idle again afterwards.
        idle_while_open = w.idle();
        EXPECT_EQ(d->parentWidget(), &w);
        EXPECT_TRUE(d->isModal());
        d->accept();
    });
    about->trigger();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(idle_while_open);
    EXPECT_TRUE(w.idle());
}

} // namespace

#include "about_test.moc"
