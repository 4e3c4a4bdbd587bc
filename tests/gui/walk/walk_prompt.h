// The walk's answers to every question the program asks, drawn from the walk's generator and
// each written below the step that asked it. Installed for its lifetime.
#pragma once

#include "gui/shell/prompt.h"

#include "walk_state.h"

namespace walk {

class walk_prompt : public prompt {
public:
    explicit walk_prompt(state& s);
    ~walk_prompt() override;
    walk_prompt(const walk_prompt&) = delete;
    walk_prompt& operator=(const walk_prompt&) = delete;

    // A random button among the enabled ones, now and then none (the box closed). While the
    // walk checks the project, the box's escape button: the check answers nothing at random.
    int message(QWidget* parent, const prompt_box& box) override;
    // The walk's save file, or cancelled.
    QString save_file_name(QWidget* parent, const QString& caption, const QString& dir,
        const QString& filter) override;
    // Always cancelled: no operation of the walk writes a folder of files.
    QString existing_directory(QWidget* parent, const QString& caption, const QString& dir) override;
    // The walk's last saved project, or cancelled.
    QString open_file_name(QWidget* parent, const QString& caption, const QString& dir,
        const QString& filter) override;
    QStringList open_file_names(QWidget* parent, const QString& caption, const QString& dir,
        const QString& filter) override;
    QColor colour(QWidget* parent, const QColor& initial, const QString& title) override;
    QString library_image(QWidget* parent, const QString& current, panel* library_panel) override;
    std::optional<QString> text_question(QWidget* parent, const QString& title, const QString& label,
        const QString& initial) override;

    // The boxes shown while the walk checked the project.
    const QStringList& boxes_while_checking() const { return checking_boxes_; }

private:
    // An error box that tells of a fault in the program's code, not of the user's input:
    // an exception that is not the program's own, or one of the standard library's.
    static bool tells_of_a_fault(const prompt_box& box);

    state& state_;
    QStringList checking_boxes_;
};

} // namespace walk
