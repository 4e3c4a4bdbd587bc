// A prompt for widget tests: answers come from a script queued by the test, each question is
// recorded, and a hook runs while the "dialog" is open (to check what must not happen then).
// Installed for its lifetime.
#pragma once

#include "gui/shell/prompt.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace test {

class scripted_prompt : public prompt {
public:
    scripted_prompt();
    ~scripted_prompt() override;

    void answer_file(const QString& name) { files_.push_back(name); }
    void answer_colour(const QColor& c) { colours_.push_back(c); }
    // An empty name cancels the library dialog.
    void answer_image(const QString& name) { images_.push_back(name); }
    // Runs inside each question, as if the user were looking at the dialog.
    std::function<void()> while_open;

    // "open_file_name: caption", "colour: title" and "library_image: current", in order.
    const std::vector<std::string>& asked() const { return asked_; }

    QString open_file_name(QWidget* parent, const QString& caption, const QString& dir,
        const QString& filter) override;
    QColor colour(QWidget* parent, const QColor& initial, const QString& title) override;
    QString library_image(QWidget* parent, const QString& current, panel* library_panel) override;

private:
    std::deque<QString> files_;
    std::deque<QColor> colours_;
    std::deque<QString> images_;
    std::vector<std::string> asked_;
};

} // namespace test
