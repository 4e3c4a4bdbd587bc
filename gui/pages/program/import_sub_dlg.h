// The text of a subprogram export file, chosen from a file or pasted, before it is imported.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class import_sub_dlg;
}

class import_sub_dlg : public QDialog {
    Q_OBJECT
public:
    // Files larger than this are refused: an export file is a few kilobytes.
    static constexpr qint64 max_file_bytes = 16 * 1024 * 1024;

    explicit import_sub_dlg(QWidget* parent);
    ~import_sub_dlg() override;

    QString text() const;

    // The handlers of the buttons and the text. Not declared as slots: the form's by-name
    // connection would take their "on_" names for its own and complain.
    void on_ok();
    // A file's whole content into the text; a file that cannot be read, or is too large,
    // is refused with a message and the text stays.
    void on_browse();
    void on_text_changed();

private:
    std::unique_ptr<Ui::import_sub_dlg> ui_;
};
