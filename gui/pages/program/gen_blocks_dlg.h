// A ready-made listing shown read-only: the program page opens it with the listing of the
// blocks the program generates. The text can be read, searched, selected and copied.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class gen_blocks_dlg;
}

class gen_blocks_dlg : public QDialog {
    Q_OBJECT
public:
    gen_blocks_dlg(QWidget* parent, QString text);
    ~gen_blocks_dlg() override;

private:
    std::unique_ptr<Ui::gen_blocks_dlg> ui_;
};
