// Gives one operator panel the per-panel settings another panel has: for every channel of the
// chosen kinds, every regulator and every stage, the record of the source panel is copied over
// the record of the target panel; nothing else of the objects changes.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class panel_chan_copy_dlg;
}
class zelta7;

class panel_chan_copy_dlg : public QDialog {
    Q_OBJECT
public:
    // root is kept, not owned.
    panel_chan_copy_dlg(QWidget* parent, zelta7* root);
    ~panel_chan_copy_dlg() override;

public slots:
    // Copies what is checked from the "From" panel to the "To" panel, then closes; nothing
    // while both name the same panel.
    void on_copy();
    void update_controls(int);
    void update_controls();

private:
    std::unique_ptr<Ui::panel_chan_copy_dlg> ui_;
    zelta7* root_;
};
