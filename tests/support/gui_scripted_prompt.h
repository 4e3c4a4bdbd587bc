// A prompt for widget tests: answers come from a script queued by the test, each question is
// recorded, and a hook runs while the "dialog" is open (to check what must not happen then).
// Installed for its lifetime.
#pragma once

#include "gui/shell/prompt.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace test {

class scripted_prompt : public prompt {
public:
    scripted_prompt();
    ~scripted_prompt() override;

    void answer_file(const QString& name) { files_.push_back(name); }
    // The next question for several files; an empty list cancels it.
    void answer_files(const QStringList& names) { file_lists_.push_back(names); }
    void answer_colour(const QColor& c) { colours_.push_back(c); }
    // An empty name cancels the library dialog.
    void answer_image(const QString& name) { images_.push_back(name); }
    // The next message box is answered by pressing the button with this label (translated
    // text as shown); an empty label closes the box without a button.
    void answer_button(const QString& label) { buttons_.push_back(label); }
    // The next save-file and folder questions.
    void answer_save_file(const QString& name) { save_files_.push_back(name); }
    void answer_directory(const QString& name) { directories_.push_back(name); }
    // The next text question: accepted with this text, or cancelled.
    void answer_text(const QString& text) { texts_.push_back(text); }
    void cancel_text() { texts_.push_back(std::nullopt); }
    // Every message box shown, in order, whether answered from the script or not.
    const std::vector<prompt_box>& boxes() const { return boxes_; }
    // The parent widget of each of those boxes (null for a box without one).
    const std::vector<QWidget*>& parents() const { return parents_; }
    // Boxes with a single button (information and error boxes) need no answer: the script
    // presses their button when none is queued.
    // Runs inside each question, as if the user were looking at the dialog.
    std::function<void()> while_open;
    // The library questions open the real library dialog (run through run_dialog, which the
    // test plays) instead of taking the scripted image answers.
    bool real_library = false;

    // "open_file_name: caption", "open_file_names: caption", "colour: title", "library_image:
    // current", "manage_library: panel", "message: title: text", "save_file_name: caption",
    // "existing_directory: caption" and "text_question: title: label: initial text", in order.
    const std::vector<std::string>& asked() const { return asked_; }

    QString open_file_name(QWidget* parent, const QString& caption, const QString& dir,
        const QString& filter) override;
    QStringList open_file_names(QWidget* parent, const QString& caption, const QString& dir,
        const QString& filter) override;
    QColor colour(QWidget* parent, const QColor& initial, const QString& title) override;
    QString library_image(QWidget* parent, const QString& current, panel* library_panel) override;
    // Recorded with the panel's display name; the library is left as it is unless the real
    // library dialog was asked for.
    void manage_library(QWidget* parent, panel* library_panel) override;
    int message(QWidget* parent, const prompt_box& box) override;
    QString save_file_name(QWidget* parent, const QString& caption, const QString& dir,
        const QString& filter) override;
    QString existing_directory(QWidget* parent, const QString& caption, const QString& dir) override;
    std::optional<QString> text_question(QWidget* parent, const QString& title, const QString& label,
        const QString& initial) override;

private:
    std::deque<QString> files_;
    std::deque<QStringList> file_lists_;
    std::deque<QColor> colours_;
    std::deque<QString> images_;
    std::deque<QString> buttons_;
    std::deque<QString> save_files_;
    std::deque<QString> directories_;
    std::deque<std::optional<QString>> texts_;
    std::vector<prompt_box> boxes_;
    std::vector<QWidget*> parents_;
    std::vector<std::string> asked_;
};

} // namespace test
