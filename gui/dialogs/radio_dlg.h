// A question answered by choosing: a title, an optional message icon, a text, and one or two
// titled groups of exclusive choices with OK and Cancel. The caller runs it and, when it was
// accepted, asks each group which choice is checked.
#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class radio_dlg;
}
class QGroupBox;

class radio_dlg : public QDialog {
    Q_OBJECT
public:
    // icon: QMessageBox's numbering (0 none, 1 information, 2 warning, 3 critical, 4
    // question); any other number shows none. A group whose list is empty is hidden; each
    // shown group starts with its first choice checked.
    radio_dlg(QWidget* parent, const int& icon, const QString& title, const QString& text, const QString& title1,
              const QStringList& choices1, const QString& title2, const QStringList& choices2);
    ~radio_dlg() override;

    // The position of the first checked choice among the items of the group's layout; -1 when
    // none is checked (a hidden group) or the box is none of this dialog's groups.
    int checked_index(const QGroupBox* group) const;

    QGroupBox* radio_group() const;
    QGroupBox* radio_group_2() const;

    // The buttons' handlers. Not declared as slots: the form's by-name connection would take
    // the "on_" names for its own and complain.
    void on_ok();
    void on_cancel();

private:
    std::unique_ptr<Ui::radio_dlg> ui_;
};
