// Plays the user of the modal dialogs a widget test makes the program run: while the script
// lives, every dialog run through run_dialog is shown, its title kept, and answered by the
// script's function, which gets the dialog and returns its result.
#pragma once

#include "gui/framework/user_input.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

namespace test {

class dialog_script {
public:
    explicit dialog_script(std::function<int(QDialog&)> answer)
    {
        install_dialog_runner([this, answer](QDialog& d) {
            titles.push_back(d.windowTitle().toStdString());
            d.show();
            return answer(d);
        });
    }
    ~dialog_script() { install_dialog_runner(nullptr); }
    dialog_script(const dialog_script&) = delete;
    dialog_script& operator=(const dialog_script&) = delete;

    std::vector<std::string> titles;
};

} // namespace test
