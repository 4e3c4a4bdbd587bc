// The "Editing id" dialog: the engineer types a new program identifier for a channel or
// another object the program text can name. It refuses an identifier that the program
// already uses, as a public name or as another object's identifier; the syntax is judged by
// whoever writes the identifier (check_ids).
#pragma once

#include "zelta7/cnumber.h"

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class change_id_dlg;
}
class program;

class change_id_dlg : public QDialog {
    Q_OBJECT
public:
    // own: the object whose identifier is edited. Its own record is left out of the search,
    // so changing only the letter case of its identifier is no duplicate.
    change_id_dlg(QWidget* parent, const program* prog, const std::string& current, const cnumber& own);
    ~change_id_dlg() override;

    // The typed text as UTF-8, exactly as typed.
    std::string id_text() const;

    // The "ok" button's checks; accepts when they pass. Not a slot by name: the form's
    // by-name connection would take its "on_" name for its own.
    void on_ok();

private:
    std::unique_ptr<Ui::change_id_dlg> ui_;
    const program* prog_;
    std::string current_;
    cnumber own_;
};
