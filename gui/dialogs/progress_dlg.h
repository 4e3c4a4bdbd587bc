// The modal progress dialog of device operations: phase and stage bars, the "Interrupt"
// button and the taskbar progress. It is the protocol's hook while an operation runs and the
// only way to stop one: Escape and the title bar cannot close it.
#pragma once

#include "comm/process_hook.h"

#include <QDialog>
#include <QElapsedTimer>

#include <memory>
#include <string>

class QCloseEvent;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;

namespace platform {
class taskbar_progress;
}

class progress_dlg : public QDialog, public process_hook {
    Q_OBJECT
public:
    // Builds, configures and shows the dialog (modal, not run with an event loop of its own).
    explicit progress_dlg(QWidget* parent);
    ~progress_dlg() override;

    bool step() override;
    void set_title(const std::string& text) override;
    void set_phase_range(int count) override;
    void set_phase_text(const std::string& text) override;
    void next_phase() override;
    void set_stage_range(int count) override;
    void set_stage_text(const std::string& text) override;
    void next_stage() override;
    bool ask(const std::string& text, const std::string& title) override;

    // Stage bar range 0..n, value 0, label cleared.
    void reset_bar(int n);
    // Throws unit::interrupt_exception ("Iterrupt operation") once "Interrupt" was pressed.
    void check_interrupt();
    bool interrupted() const { return interrupted_; }
    // The taskbar progress of the parent's window.
    const platform::taskbar_progress& taskbar() const { return *taskbar_; }

public slots:
    void set_interrupt();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // The window manager's close (Alt+F4 and the like) is refused as Escape is: only
    // "Interrupt" stops an operation.
    void closeEvent(QCloseEvent* e) override;

private:
    // Before each change of a bar or a label.
    void hold_painting();

    QLabel* phase_label_ = nullptr;
    QProgressBar* phase_bar_ = nullptr;
    QLabel* stage_label_ = nullptr;
    QProgressBar* stage_bar_ = nullptr;
    QPushButton* interrupt_ = nullptr;
    std::unique_ptr<platform::taskbar_progress> taskbar_;
    bool interrupted_ = false;
    QElapsedTimer painted_;
    bool held_ = false;
};
