/*
 * Implements the prompt interface: a process-wide pointer chooses between an installed prompt and
 * a dialog_prompt built on first use, and the helper boxes (inform, show_error, ask) and the save
 * question's replace box all go through prompt::current(). dialog_prompt maps each question to a
 * Qt standard dialog; message builds a QMessageBox from a prompt_box and turns the pressed button
 * back into its index. save_file_name loops between the file dialog and a replace question until a
 * name is accepted or the dialog is cancelled.
 */
#include "gui/shell/prompt.h"

#include "gui/dialogs/library_dlg.h"
#include "gui/framework/user_input.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QPushButton>

#include <vector>

namespace {

// Not owned; null means the dialog prompt is used.
prompt* installed = nullptr;

} // namespace

prompt::~prompt() = default;

QString prompt::library_image(QWidget* parent, const QString& current, panel* library_panel)
{
    if (library_panel == nullptr)
        return QString();
    // The last argument selects management mode: false here to pick one image, true in
    // manage_library.
    library_dlg dialog(parent, current, library_panel, false);
    return run_dialog(dialog) == QDialog::Accepted ? dialog.selected_name() : QString();
}

void prompt::manage_library(QWidget* parent, panel* library_panel)
{
    if (library_panel == nullptr)
        return;
    library_dlg dialog(parent, QString(), library_panel, true);
    run_dialog(dialog);
}

std::optional<QString> prompt::text_question(QWidget*, const QString&, const QString&, const QString&)
{
    return std::nullopt;
}

prompt& prompt::current()
{
    // Built on the first call and shared by every later call while no prompt is installed.
    static dialog_prompt dialogs;
    return installed ? *installed : dialogs;
}

void prompt::install(prompt* p)
{
    installed = p;
}

QString dialog_prompt::open_file_name(QWidget* parent, const QString& caption, const QString& dir,
    const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QStringList dialog_prompt::open_file_names(QWidget* parent, const QString& caption, const QString& dir,
    const QString& filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QColor dialog_prompt::colour(QWidget* parent, const QColor& initial, const QString& title)
{
    return QColorDialog::getColor(initial, parent, title);
}

std::optional<QString> dialog_prompt::text_question(QWidget* parent, const QString& title, const QString& label,
    const QString& initial)
{
    bool ok = false;
    // ok stays false only when the dialog is cancelled, so an empty text that was accepted still
    // comes back as a value, distinct from nullopt.
    const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

int dialog_prompt::message(QWidget* parent, const prompt_box& box)
{
    // No standard buttons: only the box's labels are added, each as ActionRole and in order, so
    // indexes in pressed match those of box.buttons.
    QMessageBox m(box.icon, box.title, box.text, QMessageBox::NoButton, parent);
    // A zero flags value keeps the box's own window flags.
    if (box.flags)
        m.setWindowFlags(box.flags);
    std::vector<QPushButton*> pressed;
    for (const QString& label : box.buttons)
        pressed.push_back(m.addButton(label, QMessageBox::ActionRole));
    // Indexes out of range in disabled_buttons, default_button or escape_button are ignored, not
    // rejected.
    for (int i : box.disabled_buttons)
        if (i >= 0 && i < static_cast<int>(pressed.size()))
            pressed[static_cast<std::size_t>(i)]->setEnabled(false);
    if (box.default_button >= 0 && box.default_button < static_cast<int>(pressed.size()))
        m.setDefaultButton(pressed[static_cast<std::size_t>(box.default_button)]);
    if (box.escape_button >= 0 && box.escape_button < static_cast<int>(pressed.size()))
        m.setEscapeButton(pressed[static_cast<std::size_t>(box.escape_button)]);
    m.exec();
    // The clicked button is matched back to its index; anything that is not one of the added
    // buttons gives -1.
    for (std::size_t i = 0; i < pressed.size(); ++i)
        if (m.clickedButton() == pressed[i])
            return static_cast<int>(i);
    return -1;
}

QString name_with_filter_extension(const QString& name, const QString& selected_filter)
{
    // An empty name, or one that already has a suffix such as "plan.old", comes back unchanged.
    if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    const int open = selected_filter.indexOf(QLatin1Char('('));
    const int close = selected_filter.lastIndexOf(QLatin1Char(')'));
    // Without a parenthesised part the whole filter is read as the pattern list; "Text (*.txt
    // *.log)" gives "*.txt *.log".
    const QString patterns = open >= 0 && close > open ? selected_filter.mid(open + 1, close - open - 1) : selected_filter;
    // Only the first pattern starting with "*." decides and later ones are never looked at:
    // "boiler" with "Text (*.txt *.log)" gives "boiler.txt", and so does "boiler.".
    for (const QString& pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!pattern.startsWith(QLatin1String("*.")))
            continue;
        const QString extension = pattern.mid(2);
        // A wildcard extension, as in "*.*", leaves the name alone.
        if (extension.isEmpty() || extension.contains(QLatin1Char('*')) || extension.contains(QLatin1Char('?')))
            return name;
        // A name typed with a dot at its end already says where the extension goes.
        return name.endsWith(QLatin1Char('.')) ? name + extension : name + QLatin1Char('.') + extension;
    }
    return name;
}

QString dialog_prompt::save_file_name(QWidget* parent, const QString& caption, const QString& dir,
    const QString& filter)
{
    // The file dialog of the desktop keeps a typed name as it is, so that "boiler" would be
    // written where the Open dialog's filter never shows it: the name takes the chosen
    // filter's extension, and the replace question is asked here about the name written.
    QString start = dir;
    for (;;) {
        QFileDialog dialog(parent, caption, start, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Qt's own overwrite question is turned off because it would ask about the typed name, not
        // the one with the extension added below.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (run_dialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        const QString name = name_with_filter_extension(dialog.selectedFiles().first(), dialog.selectedNameFilter());
        if (name.isEmpty() || !QFileInfo::exists(name))
            return name;
        prompt_box box;
        box.icon = QMessageBox::Warning;
        box.title = caption;
        box.text = QCoreApplication::translate("dialog_prompt", "%1 already exists.\nDo you want to replace it?")
                       .arg(QFileInfo(name).fileName());
        box.buttons << QCoreApplication::translate("dialog_prompt", "Yes") << QCoreApplication::translate("dialog_prompt", "No");
        box.default_button = 1;
        box.escape_button = 1;
        // Only "Yes" (index 0) accepts; "No" or closing the box reopens the file dialog at the
        // rejected name.
        if (prompt::current().message(parent, box) == 0)
            return name;
        start = name;
    }
}

QString dialog_prompt::existing_directory(QWidget* parent, const QString& caption, const QString& dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

void inform(QWidget* parent, const QString& title, const QString& text)
{
    prompt_box box;
    box.icon = QMessageBox::Information;
    box.title = title;
    box.text = text;
    // Translated in the "main_window" context, while show_error's "OK" is not translated.
    box.buttons << QCoreApplication::translate("main_window", "Close");
    box.default_button = 0;
    box.escape_button = 0;
    prompt::current().message(parent, box);
}

void show_error(QWidget* parent, const QString& title, const QString& text)
{
    prompt_box box;
    box.icon = QMessageBox::Critical;
    box.title = title;
    box.text = text;
    box.buttons << QStringLiteral("OK");
    box.default_button = 0;
    box.escape_button = 0;
    prompt::current().message(parent, box);
}

int ask(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
    const QStringList& buttons, int default_button, int escape_button)
{
    prompt_box box;
    box.icon = icon;
    box.title = title;
    box.text = text;
    box.buttons = buttons;
    box.default_button = default_button;
    box.escape_button = escape_button;
    // Default and escape indexes pass straight through; -1 sets none.
    return prompt::current().message(parent, box);
}
