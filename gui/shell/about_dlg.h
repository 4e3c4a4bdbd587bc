// The About box of the Help menu: the program's picture and name, the version of the
// running executable, and the project's notice with a link that opens in the browser.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class about_dlg;
}

class about_dlg : public QDialog {
    Q_OBJECT
public:
    explicit about_dlg(QWidget* parent = nullptr);
    ~about_dlg() override;

    // The label's link handler. Not declared as a slot: the form's by-name connection would
    // take its "on_" name for its own and complain.
    void on_open_url(const QString& link);

private:
    std::unique_ptr<Ui::about_dlg> ui_;
};
