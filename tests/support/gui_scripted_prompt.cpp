/*
 * Answers the program's prompts for a test from queues of prepared answers, one queue per kind of
 * question. Each question is first logged in asked_, then the optional while_open hook runs as if
 * the dialog were open, and then the front answer is taken. An empty queue fails the test and
 * returns an empty or cancel value. The destructor uninstalls the prompt and fails the test for
 * any answer never used, so a test's queued answers must match the questions it causes.
 */
#include "support/gui_scripted_prompt.h"

#include "zelta7/panels/panel.h"

#include <gtest/gtest.h>

namespace test {

scripted_prompt::scripted_prompt()
{
    prompt::install(this);
}

scripted_prompt::~scripted_prompt()
{
    prompt::install(nullptr);
    EXPECT_TRUE(files_.empty()) << "file answers left unused";
    EXPECT_TRUE(file_lists_.empty()) << "file list answers left unused";
    EXPECT_TRUE(colours_.empty()) << "colour answers left unused";
    EXPECT_TRUE(images_.empty()) << "library image answers left unused";
    EXPECT_TRUE(buttons_.empty()) << "button answers left unused";
    EXPECT_TRUE(save_files_.empty()) << "save-file answers left unused";
    EXPECT_TRUE(directories_.empty()) << "folder answers left unused";
    EXPECT_TRUE(texts_.empty()) << "text answers left unused";
}

// Parent, directory and filter are ignored; only the caption is logged.
QString scripted_prompt::open_file_name(QWidget*, const QString& caption, const QString&, const QString&)
{
    asked_.push_back("open_file_name: " + caption.toStdString());
    if (while_open)
        while_open();
    if (files_.empty()) {
        ADD_FAILURE() << "unexpected file question: " << caption.toStdString();
        return QString();
    }
    QString answer = files_.front();
    files_.pop_front();
    return answer;
}

QStringList scripted_prompt::open_file_names(QWidget*, const QString& caption, const QString&, const QString&)
{
    asked_.push_back("open_file_names: " + caption.toStdString());
    if (while_open)
        while_open();
    if (file_lists_.empty()) {
        ADD_FAILURE() << "unexpected question for files: " << caption.toStdString();
        return QStringList();
    }
    QStringList answer = file_lists_.front();
    file_lists_.pop_front();
    return answer;
}

QColor scripted_prompt::colour(QWidget*, const QColor&, const QString& title)
{
    asked_.push_back("colour: " + title.toStdString());
    if (while_open)
        while_open();
    if (colours_.empty()) {
        ADD_FAILURE() << "unexpected colour question: " << title.toStdString();
        return QColor();
    }
    QColor answer = colours_.front();
    colours_.pop_front();
    return answer;
}

QString scripted_prompt::library_image(QWidget* parent, const QString& current, panel* library_panel)
{
    asked_.push_back("library_image: " + current.toStdString());
    if (while_open)
        while_open();
    // With real_library set, the question is still logged and hooked, but the base prompt answers
    // it and the queue is untouched.
    if (real_library)
        return prompt::library_image(parent, current, library_panel);
    if (images_.empty()) {
        ADD_FAILURE() << "unexpected library image question";
        return QString();
    }
    QString answer = images_.front();
    images_.pop_front();
    return answer;
}

void scripted_prompt::manage_library(QWidget* parent, panel* library_panel)
{
    asked_.push_back("manage_library: " + (library_panel ? library_panel->display_name() : std::string()));
    if (while_open)
        while_open();
    // This call has no answer queue: without real_library it only logs and runs the hook.
    if (real_library)
        prompt::manage_library(parent, library_panel);
}

int scripted_prompt::message(QWidget* parent, const prompt_box& box)
{
    // Parents and whole boxes are kept besides the log, so tests can check where a message
    // appeared and which buttons it had.
    parents_.push_back(parent);
    asked_.push_back("message: " + box.title.toStdString() + ": " + box.text.toStdString());
    boxes_.push_back(box);
    if (while_open)
        while_open();
    if (buttons_.empty()) {
        // A box with one button answers 0, its only button, without a queued answer; any other
        // unscripted box fails and returns -1.
        if (box.buttons.size() == 1)
            return 0;
        ADD_FAILURE() << "unexpected question: " << box.title.toStdString() << ": " << box.text.toStdString();
        return -1;
    }
    const QString label = buttons_.front();
    buttons_.pop_front();
    // An empty queued label plays a dismissed box and returns -1.
    if (label.isEmpty())
        return -1;
    // An unknown label fails and returns indexOf's -1; a disabled one fails but still returns its
    // index, so the caller acts on it.
    const int i = box.buttons.indexOf(label);
    if (i < 0)
        ADD_FAILURE() << "no button " << label.toStdString() << " in " << box.title.toStdString() << ": "
                      << box.buttons.join(QStringLiteral(", ")).toStdString();
    else if (box.disabled_buttons.contains(i))
        ADD_FAILURE() << "button " << label.toStdString() << " is disabled in " << box.title.toStdString();
    return i;
}

QString scripted_prompt::save_file_name(QWidget*, const QString& caption, const QString&, const QString&)
{
    asked_.push_back("save_file_name: " + caption.toStdString());
    if (while_open)
        while_open();
    if (save_files_.empty()) {
        ADD_FAILURE() << "unexpected save-file question: " << caption.toStdString();
        return QString();
    }
    QString answer = save_files_.front();
    save_files_.pop_front();
    return answer;
}

QString scripted_prompt::existing_directory(QWidget*, const QString& caption, const QString&)
{
    asked_.push_back("existing_directory: " + caption.toStdString());
    if (while_open)
        while_open();
    if (directories_.empty()) {
        ADD_FAILURE() << "unexpected folder question: " << caption.toStdString();
        return QString();
    }
    QString answer = directories_.front();
    directories_.pop_front();
    return answer;
}

std::optional<QString> scripted_prompt::text_question(QWidget*, const QString& title, const QString& label,
    const QString& initial)
{
    asked_.push_back("text_question: " + title.toStdString() + ": " + label.toStdString() + ": " + initial.toStdString());
    if (while_open)
        while_open();
    if (texts_.empty()) {
        ADD_FAILURE() << "unexpected text question: " << title.toStdString();
        return std::nullopt;
    }
    // The queue holds optionals, so a queued nullopt plays a cancelled question, the same value an
    // unscripted question returns.
    std::optional<QString> answer = texts_.front();
    texts_.pop_front();
    return answer;
}

} // namespace test
