// The small "Edit" dialog in which the user types one text of a block item: the block's
// identifier, or what one of its inputs is connected to. It only edits the text; the block item
// decides what the text means.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class pin_dlg;
}

// What an input text may hold: letters, digits, "_", "-", "," and ".", at most 31, or nothing.
// Nothing that could split or change the block's line of program text.
QString pin_text_pattern();
// A block identifier: a letter, then up to 30 letters, digits or underscores.
QString block_id_pattern();

class pin_dlg : public QDialog {
    Q_OBJECT
public:
    // input: the index of the input whose text is edited; -1 for the block identifier.
    pin_dlg(QWidget* parent, const QString& text, int input);
    ~pin_dlg() override;

    QString text() const;

private:
    std::unique_ptr<Ui::pin_dlg> ui_;
};
