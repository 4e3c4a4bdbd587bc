/*
 * Answers every question the program puts to the user during a walk: message boxes, save and open
 * file names, folders, colours, library images and text questions. Each answer that varies is
 * drawn from the shared state's dice in the order the questions arrive, and each answer is written
 * as an indented line with say, below the step that asked it. Message boxes also raise the state's
 * box count and may add to its fault list. Once the state is checking, boxes are recorded and
 * answered without any draw.
 */
#include "walk_prompt.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace walk {

namespace {

// The box's buttons in their own order, e.g. "[Yes|No|Cancel]", for the walk's line.
QString buttons_of(const prompt_box& box)
{
    return QLatin1Char('[') + box.buttons.join(QLatin1Char('|')) + QLatin1Char(']');
}

} // namespace

walk_prompt::walk_prompt(state& s) : state_(s)
{
    prompt::install(this);
}

walk_prompt::~walk_prompt()
{
    prompt::install(nullptr);
}

// A box titled with the unexpected-error title, as translated in either of the two contexts, is a
// fault whatever its icon; any other box counts only when it is critical and its text holds one of
// the markers below.
bool walk_prompt::tells_of_a_fault(const prompt_box& box)
{
    for (const char* context : { "application", "main_window" })
        if (box.title == QCoreApplication::translate(context, "An unexpected error occurred"))
            return true;
    if (box.icon != QMessageBox::Critical)
        return false;
    // What the standard library's and Boost's own exceptions say: an index out of range, a
    // failed conversion, an empty function, a wrong variant. No input of the user may lead
    // the program there.
    static const char* const markers[] = { "_M_range_check", "basic_string::", "map::at", "vector::", "deque::",
        "stoi", "stol", "stoul", "stod", "std::", "bad_function_call", "bad optional access", "bad_weak_ptr",
        "bad lexical cast", "boost::bad_" };
    for (const char* marker : markers)
        if (box.text.contains(QLatin1String(marker)))
            return true;
    return false;
}

int walk_prompt::message(QWidget*, const prompt_box& box)
{
    // Counted first, for every box, the checking phase included.
    ++state_.boxes;
    if (tells_of_a_fault(box))
        state_.faults.push_back("step " + std::to_string(state_.step) + ": " + box.title.toStdString() + ": "
            + box.text.toStdString());
    // While checking, the escape button is returned and nothing is drawn, so every box the check
    // meets is logged and kept in checking_boxes_ for the test to report.
    if (state_.checking) {
        checking_boxes_ << box.title + QStringLiteral(": ") + box.text;
        say(QStringLiteral("  box %1: %2 %3 -> %4")
                .arg(quoted(box.title), quoted(box.text), buttons_of(box), QString::number(box.escape_button)));
        return box.escape_button;
    }
    // Indices of the buttons not disabled, e.g. buttons OK, Apply, Cancel with Apply disabled give
    // {0, 2}.
    std::vector<int> enabled;
    for (int i = 0; i < box.buttons.size(); ++i)
        if (!box.disabled_buttons.contains(i))
            enabled.push_back(i);
    // With no enabled button the condition short-circuits and no draw is made; otherwise 10 in 100
    // draws close the box (-1), the rest pick one enabled index.
    const int answer = enabled.empty() || state_.roll.percent(10) ? -1 : state_.roll.one_of(enabled);
    say(QStringLiteral("  box %1: %2 %3 -> %4")
            .arg(quoted(box.title), quoted(box.text), buttons_of(box),
                answer < 0 ? QStringLiteral("closed") : quoted(box.buttons[answer])));
    return answer;
}

QString walk_prompt::save_file_name(QWidget*, const QString& caption, const QString&, const QString&)
{
    // Seventy in a hundred draws give the walk's own save path; an empty name stands for a
    // cancelled dialog.
    const QString answer = state_.roll.percent(70) ? state_.save_path : QString();
    say(QStringLiteral("  save file %1 -> %2").arg(quoted(caption), answer.isEmpty() ? QStringLiteral("cancel") : quoted(answer)));
    return answer;
}

QString walk_prompt::existing_directory(QWidget*, const QString& caption, const QString&)
{
    say(QStringLiteral("  folder %1 -> cancel").arg(quoted(caption)));
    return QString();
}

QString walk_prompt::open_file_name(QWidget*, const QString& caption, const QString&, const QString&)
{
    // Once a save has written the save path, opening reads that file; before then it reads the
    // starting project.
    const QString last = QFileInfo(state_.save_path).isFile() ? state_.save_path : state_.start_path;
    const QString answer = state_.roll.percent(70) ? last : QString();
    say(QStringLiteral("  open file %1 -> %2").arg(quoted(caption), answer.isEmpty() ? QStringLiteral("cancel") : quoted(answer)));
    return answer;
}

QStringList walk_prompt::open_file_names(QWidget*, const QString& caption, const QString&, const QString&)
{
    say(QStringLiteral("  open files %1 -> cancel").arg(quoted(caption)));
    return QStringList();
}

QColor walk_prompt::colour(QWidget*, const QColor&, const QString& title)
{
    // A default QColor is invalid and stands for a cancelled dialog; the three draws for red,
    // green and blue are made only in the 75 in 100 case.
    QColor answer;
    if (state_.roll.percent(75))
        answer = QColor(state_.roll.below(256), state_.roll.below(256), state_.roll.below(256));
    say(QStringLiteral("  colour %1 -> %2").arg(quoted(title), answer.isValid() ? answer.name() : QStringLiteral("cancel")));
    return answer;
}

QString walk_prompt::library_image(QWidget*, const QString& current, panel*)
{
    say(QStringLiteral("  library image %1 -> cancel").arg(quoted(current)));
    return QString();
}

std::optional<QString> walk_prompt::text_question(QWidget*, const QString& title, const QString& label,
    const QString& initial)
{
    // An empty optional is a cancelled question.
    std::optional<QString> answer;
    if (state_.roll.percent(70))
        answer = state_.roll.text();
    say(QStringLiteral("  text %1: %2 %3 -> %4")
            .arg(quoted(title), quoted(label), quoted(initial), answer ? quoted(*answer) : QStringLiteral("cancel")));
    return answer;
}

} // namespace walk
