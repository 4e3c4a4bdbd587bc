/*
 * Tests the prompt seam. A scripted prompt installs itself as prompt::current for its scope,
 * answers each question with the answer queued for it and records what was asked.
 * name_with_filter_extension gives a name without an extension the first extension of the chosen
 * filter. dialog_prompt::save_file_name runs its file dialog through an installable runner and
 * asks before replacing an existing file of the final name.
 */
#include "gui/shell/prompt.h"

#include "gui/framework/user_input.h"

#include "support/gui_scripted_prompt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>

namespace {

TEST(prompt, a_scripted_prompt_answers_while_installed)
{
    // Kept so the check after the scope can show that the script puts the earlier prompt back when
    // it goes.
    prompt* before = &prompt::current();
    {
        test::scripted_prompt script;
        EXPECT_EQ(&prompt::current(), &script);
        script.answer_file(QStringLiteral("/tmp/a.png"));
        script.answer_colour(QColor(Qt::red));
        int open_count = 0;
        // while_open runs once for each question asked while the script is installed, so the two
        // questions below bring the count to 2.
        script.while_open = [&] { ++open_count; };
        EXPECT_EQ(prompt::current().open_file_name(nullptr, QStringLiteral("Open"), {}, {}), QStringLiteral("/tmp/a.png"));
        EXPECT_EQ(prompt::current().colour(nullptr, QColor(), QStringLiteral("Colour")), QColor(Qt::red));
        EXPECT_EQ(open_count, 2);
        EXPECT_EQ(script.asked(), (std::vector<std::string> { "open_file_name: Open", "colour: Colour" }));
    }
    EXPECT_EQ(&prompt::current(), before);
    EXPECT_NE(dynamic_cast<dialog_prompt*>(&prompt::current()), nullptr);
}

TEST(prompt, a_saved_name_takes_the_extension_of_the_chosen_filter_when_it_has_none)
{
    // A name that already has an extension keeps it. A trailing dot takes the filter's extension
    // ("/p/boiler." becomes "/p/boiler.zlt7"), and a dot in a folder name doesn't count
    // ("/p.d/any" becomes "/p.d/any.dat"). Only the first pattern is used ("*.png *.bmp" gives
    // ".png"). "*" or an empty filter adds nothing, and an empty name stays empty.
    const struct {
        const char* name;
        const char* filter;
        const char* expected;
    } cases[] = {
        { "/p/boiler", "Configuration files (*.zlt7)", "/p/boiler.zlt7" },
        { "/p/boiler.zlt7", "Configuration files (*.zlt7)", "/p/boiler.zlt7" },
        { "/p/boiler.old", "Configuration files (*.zlt7)", "/p/boiler.old" },
        { "/p/boiler.", "Configuration files (*.zlt7)", "/p/boiler.zlt7" },
        { "/p/report", "Excel files (*.xlsx)", "/p/report.xlsx" },
        { "/p/image", "Pictures (*.png *.bmp)", "/p/image.png" },
        { "/p/any", "All files (*)", "/p/any" },
        { "/p/any", "", "/p/any" },
        { "/p.d/any", "Data files (*.dat)", "/p.d/any.dat" },
        { "", "Data files (*.dat)", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(name_with_filter_extension(QString::fromUtf8(c.name), QString::fromUtf8(c.filter)).toStdString(),
                  c.expected) << c.name << " / " << c.filter;
}

// The dialog's answer as typed, without the extension, against an existing file of the final
// name: the replace question names the final file; No shows the dialog again.
TEST(prompt, the_save_question_asks_about_the_name_it_gives_back)
{
    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("save-names"));
    QDir().mkpath(folder);
    const QString typed = QDir(folder).filePath(QStringLiteral("boiler"));
    QFile existing(typed + QStringLiteral(".zlt7"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    int shown = 0;
    // The runner replaces the dialog's modal loop: it picks a file and accepts without showing
    // anything, and counts each run.
    install_dialog_runner([&](QDialog& d) {
        auto* files = dynamic_cast<QFileDialog*>(&d);
        EXPECT_NE(files, nullptr);
        ++shown;
        // The second time the user types a new name.
        files->selectFile(shown == 1 ? typed : QDir(folder).filePath(QStringLiteral("fresh")));
        return int(QDialog::Accepted);
    });
    test::scripted_prompt script;
    // No refuses to replace boiler.zlt7, so the dialog runs a second time and picks fresh.
    script.answer_button(QStringLiteral("No"));
    dialog_prompt dialogs;
    const QString name = dialogs.save_file_name(nullptr, QStringLiteral("Save config"), folder,
        QStringLiteral("Configuration files (*.zlt7)"));
    // The runner captures this test's locals by reference, so it is removed before they go.
    install_dialog_runner(nullptr);
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_TRUE(script.boxes()[0].text.startsWith(QStringLiteral("boiler.zlt7 already exists"))) << script.boxes()[0].text.toStdString();
    EXPECT_EQ(name, QDir(folder).filePath(QStringLiteral("fresh.zlt7")));

    // Yes keeps the existing file's name.
    shown = 0;
    install_dialog_runner([&](QDialog& d) {
        ++shown;
        dynamic_cast<QFileDialog&>(d).selectFile(typed);
        return int(QDialog::Accepted);
    });
    // Yes agrees to the replacement, so a single run gives back the typed name with the extension
    // added.
    script.answer_button(QStringLiteral("Yes"));
    EXPECT_EQ(dialogs.save_file_name(nullptr, QStringLiteral("Save config"), folder,
                  QStringLiteral("Configuration files (*.zlt7)")),
        typed + QStringLiteral(".zlt7"));
    EXPECT_EQ(shown, 1);
    // A cancelled dialog gives nothing.
    install_dialog_runner([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_TRUE(dialogs.save_file_name(nullptr, QStringLiteral("Save config"), folder,
                    QStringLiteral("Configuration files (*.zlt7)")).isEmpty());
    install_dialog_runner(nullptr);
}

} // namespace
