#include "gui/shell/prompt.h"

#include "gui/dialogs/library_dlg.h"
#include "gui/framework/user_input.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QPushButton>

#include <vector>

namespace {

prompt* installed = nullptr;

} // namespace

prompt::~prompt() = default;

QString prompt::library_image(QWidget* parent, const QString& current, panel* library_panel)
{
    if (library_panel == nullptr)
        return QString();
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
    const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

int dialog_prompt::message(QWidget* parent, const prompt_box& box)
{
    QMessageBox m(box.icon, box.title, box.text, QMessageBox::NoButton, parent);
    if (box.flags)
        m.setWindowFlags(box.flags);
    std::vector<QPushButton*> pressed;
    for (const QString& label : box.buttons)
        pressed.push_back(m.addButton(label, QMessageBox::ActionRole));
    for (int i : box.disabled_buttons)
        if (i >= 0 && i < static_cast<int>(pressed.size()))
            pressed[static_cast<std::size_t>(i)]->setEnabled(false);
    if (box.default_button >= 0 && box.default_button < static_cast<int>(pressed.size()))
        m.setDefaultButton(pressed[static_cast<std::size_t>(box.default_button)]);
    if (box.escape_button >= 0 && box.escape_button < static_cast<int>(pressed.size()))
        m.setEscapeButton(pressed[static_cast<std::size_t>(box.escape_button)]);
    m.exec();
    for (std::size_t i = 0; i < pressed.size(); ++i)
        if (m.clickedButton() == pressed[i])
            return static_cast<int>(i);
    return -1;
}

QString dialog_prompt::save_file_name(QWidget* parent, const QString& caption, const QString& dir,
    const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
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
    return prompt::current().message(parent, box);
}
