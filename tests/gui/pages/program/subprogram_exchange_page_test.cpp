// Export and import on the subprogram page: the import dialog's form and its file choice with
// the refusals of unreadable and oversized files, a subprogram exported to a file and imported
// over another one, and a cancelled import that changes nothing.
#include "subprogram_page_fixture.h"

#include "gui/framework/user_input.h"
#include "gui/pages/program/import_sub_dlg.h"

#include "support/temp_dir.h"

#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace page_test;

namespace {

// Adds a temporary directory for the files that the tests write and read, and clears the dialog
// runner when each test ends.
class exchange_page_test : public page_fixture {
protected:
    // The runner installed in one test captures that test's locals by reference. Clearing it here
    // keeps a later dialog from calling into objects that no longer exist.
    ~exchange_page_test() override { install_dialog_runner(nullptr); }

    // Joins a file name onto the temporary directory. For example, "one.help" becomes the
    // directory path followed by /one.help, as a QString the prompt and QFile accept.
    QString path(const char* name) const { return QString::fromStdString((dir.path() / name).string()); }

    test::temp_dir dir;
};

// Finds the dialog's text box by its object name "txt". It returns null if there is none, and
// every caller dereferences the result directly.
QPlainTextEdit* text_of(QDialog& d)
{
    return d.findChild<QPlainTextEdit*>(QStringLiteral("txt"));
}

} // namespace

TEST_F(exchange_page_test, the_dialog_takes_text_and_files_and_refuses_what_it_cannot_read)
{
    // The dialog is built directly, with the page as parent, rather than through the import
    // button. No runner is needed, and its buttons can be clicked while it is not running modally.
    import_sub_dlg d(page);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Import subprogram"));
    // Pins the dialog's fixed size exactly.
    EXPECT_EQ(d.size(), QSize(413, 181));
    EXPECT_FALSE(d.windowFlags() & Qt::WindowContextHelpButtonHint);
    auto* ok = d.findChild<QPushButton*>(QStringLiteral("ok"));
    auto* close = d.findChild<QPushButton*>(QStringLiteral("close"));
    auto* browse = d.findChild<QPushButton*>(QStringLiteral("browse"));
    ASSERT_TRUE(ok && close && browse);
    EXPECT_EQ(ok->text(), QStringLiteral("ok"));
    EXPECT_EQ(browse->text(), QStringLiteral("Choose file..."));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(close->autoDefault());
    // With no text, ok is disabled. Any non-empty text enables it, and clearing the text disables
    // it again at the end of this test.
    EXPECT_FALSE(ok->isEnabled());
    text_of(d)->setPlainText(QStringLiteral("<subprogram/>"));
    EXPECT_TRUE(ok->isEnabled());

    // A file's content replaces the text.
    QFile file(path("one.help"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<subprogram caption=\"\xD0\x9D\xD0\xB0\xD1\x81\xD0\xBE\xD1\x81\"/>");
    file.close();
    // The scripted prompt answers the next open-file question with this path, and browse is what
    // asks it.
    prompt.answer_file(file.fileName());
    browse->click();
    // The expected text is built with fromUtf8, so the dialog's reading of the file is checked
    // against a UTF-8 decoding of its bytes.
    EXPECT_EQ(d.text(), QString::fromUtf8("<subprogram caption=\"Насос\"/>"));
    // asked() records each question as its kind followed by its title.
    EXPECT_EQ(prompt.asked().back(), "open_file_name: Open file");

    // A missing file and one over the bound are refused; the text stays.
    prompt.answer_file(path("missing.help"));
    browse->click();
    QFile big(path("big.help"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // The file is grown to one byte past the bound, so it is just too large.
    ASSERT_TRUE(big.resize(import_sub_dlg::max_file_bytes + 1));
    big.close();
    prompt.answer_file(big.fileName());
    browse->click();
    // Exactly two boxes are expected, one for each refused file and in order, so the earlier
    // successful read raised none.
    ASSERT_EQ(prompt.boxes().size(), 2u);
    EXPECT_EQ(prompt.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(prompt.boxes()[1].text.contains(QStringLiteral("larger than")));
    EXPECT_EQ(d.text(), QString::fromUtf8("<subprogram caption=\"Насос\"/>"));

    text_of(d)->clear();
    EXPECT_FALSE(ok->isEnabled());
}

TEST_F(exchange_page_test, a_subprogram_exported_from_the_page_is_imported_over_another)
{
    // Exports the text subprogram "Pumps" through the page's export button, after the save-file
    // answer has been scripted.
    show(sub(text_sub));
    prompt.answer_save_file(path("pumps.help"));
    find<QPushButton>("export_2")->click();
    EXPECT_EQ(prompt.asked().back(), "save_file_name: Export program");
    QFile file(path("pumps.help"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("caption=\"Pumps\""));

    // Over the other subprogram, under a caption of its own.
    QByteArray renamed = bytes;
    // The caption is changed in the exported bytes because "Pumps" still exists at text_sub. An
    // import under the same caption would clash with it.
    renamed.replace("caption=\"Pumps\"", "caption=\"Pumps_copy\"");
    show(sub(other_sub));
    // Clears the recorded calls so that the later search for "unit_changed" sees only calls made
    // by the import.
    window.clear_calls();
    // The runner stands in for the modal run. It fills the text box with the renamed export and
    // returns Accepted, as if the user had pasted the text and pressed ok.
    install_dialog_runner([&](QDialog& d) {
        text_of(d)->setPlainText(QString::fromUtf8(renamed));
        return int(QDialog::Accepted);
    });
    find<QPushButton>("import_2")->click();
    EXPECT_EQ(sub(other_sub).caption(), "Pumps_copy");
    // The imported subprogram takes the exported text, and the page shows both the new caption and
    // that text.
    EXPECT_EQ(sub(other_sub).get_text(), sub(text_sub).get_text());
    EXPECT_EQ(caption()->text(), QStringLiteral("Pumps_copy"));
    EXPECT_EQ(code()->toPlainText(), QString::fromStdString(sub(text_sub).get_text()));
    const auto names = window.call_names();
    EXPECT_NE(std::find(names.begin(), names.end(), "unit_changed"), names.end());
}

TEST_F(exchange_page_test, a_cancelled_or_empty_import_changes_nothing)
{
    show(sub(other_sub));
    // Copies the whole subprogram, so the comparison below covers every field and not only the
    // text.
    const subprogram before = sub(other_sub);
    // Rejected is a cancel. Accepted with the text box left untouched is the empty import. Both
    // must leave the subprogram equal to its copy.
    for (int result : { int(QDialog::Rejected), int(QDialog::Accepted) }) {
        // The runner captures result by value, so it stays valid after each pass of the loop.
        install_dialog_runner([result](QDialog&) { return result; });
        find<QPushButton>("import_2")->click();
        EXPECT_TRUE(sub(other_sub) == before) << result;
    }
}
