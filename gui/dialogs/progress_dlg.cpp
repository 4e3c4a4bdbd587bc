#include "gui/dialogs/progress_dlg.h"

#include "common/exception.h"
#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/shell/prompt.h"
#include "platform/taskbar.h"
#include "zelta7/unit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

progress_dlg::progress_dlg(QWidget* parent)
    : QDialog(parent), taskbar_(std::make_unique<platform::taskbar_progress>())
{
    setObjectName(QStringLiteral("progress_dlg"));
    auto* layout = new QVBoxLayout(this);
    phase_label_ = new QLabel(to_qstring(tr_utf8("progress_dlg", "Phase")), this);
    phase_label_->setObjectName(QStringLiteral("phase_label"));
    phase_bar_ = new QProgressBar(this);
    phase_bar_->setObjectName(QStringLiteral("phase_bar"));
    stage_label_ = new QLabel(to_qstring(tr_utf8("progress_dlg", "Stage")), this);
    stage_label_->setObjectName(QStringLiteral("stage_label"));
    stage_bar_ = new QProgressBar(this);
    stage_bar_->setObjectName(QStringLiteral("stage_bar"));
    interrupt_ = new QPushButton(to_qstring(tr_utf8("progress_dlg", "Interrupt")), this);
    interrupt_->setObjectName(QStringLiteral("interrupt"));
    layout->addWidget(phase_label_);
    layout->addWidget(phase_bar_);
    layout->addWidget(stage_label_);
    layout->addWidget(stage_bar_);
    auto* buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(interrupt_);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(buttons);
    setWindowTitle(to_qstring(tr_utf8("progress_dlg", "Data communication")));
    // A title bar and nothing on it: no close, minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    taskbar_->set_indeterminate();

    // Modal but without an event loop of its own: the operation runs in the caller, and the
    // dialog's events are delivered from step.
    setModal(true);
    show();
    connect(interrupt_, &QPushButton::clicked, this, &progress_dlg::set_interrupt);
}

progress_dlg::~progress_dlg()
{
    phase_label_->clear();
    stage_label_->clear();
    phase_bar_->setValue(phase_bar_->maximum());
    stage_bar_->setValue(stage_bar_->maximum());
    taskbar_->clear();
    taskbar_.reset();
}

void progress_dlg::hold_painting()
{
    // Some operations report thousands of stages a second (the hot check one per object and
    // per block), and laying out and painting the bars and labels for each cost many times
    // the work. They take every value at once, but show it at most every few hundredths of a
    // second: no one reads faster, and a slow operation's reports are further apart anyway.
    constexpr qint64 interval_ms = 40;
    const bool show_now = !painted_.isValid() || painted_.elapsed() >= interval_ms;
    if (show_now)
        painted_.start();
    if (show_now == !held_)
        return;
    held_ = !show_now;
    for (QWidget* w : {static_cast<QWidget*>(phase_label_), static_cast<QWidget*>(phase_bar_),
                       static_cast<QWidget*>(stage_label_), static_cast<QWidget*>(stage_bar_)})
        w->setUpdatesEnabled(show_now);
    layout()->setEnabled(show_now);
    // What the labels asked for while the layout was off is laid out at the next step.
    if (show_now)
        layout()->invalidate();
}

bool progress_dlg::step()
{
    check_interrupt();
    QApplication::processEvents();
    return false;
}

void progress_dlg::set_title(const std::string& text)
{
    setWindowTitle(to_qstring(text));
}

void progress_dlg::set_phase_range(int count)
{
    check_interrupt();
    hold_painting();
    phase_label_->clear();
    phase_bar_->setRange(0, count);
    phase_bar_->setValue(0);
    step();
}

void progress_dlg::set_phase_text(const std::string& text)
{
    check_interrupt();
    hold_painting();
    phase_label_->setText(to_qstring(text));
    step();
}

void progress_dlg::next_phase()
{
    hold_painting();
    phase_bar_->setValue(phase_bar_->value() + 1);
    step();
    taskbar_->set_value(phase_bar_->value(), phase_bar_->maximum());
}

void progress_dlg::set_stage_range(int count)
{
    check_interrupt();
    hold_painting();
    stage_label_->clear();
    stage_bar_->setRange(0, count);
    stage_bar_->setValue(0);
    step();
}

void progress_dlg::set_stage_text(const std::string& text)
{
    check_interrupt();
    hold_painting();
    stage_label_->setText(to_qstring(text));
    step();
}

void progress_dlg::next_stage()
{
    hold_painting();
    stage_bar_->setValue(stage_bar_->value() + 1);
    step();
}

bool progress_dlg::ask(const std::string& text, const std::string& title)
{
    prompt_box box;
    box.icon = QMessageBox::Question;
    box.title = to_qstring(title);
    box.text = to_qstring(text);
    box.buttons << QStringLiteral("OK") << QStringLiteral("Cancel");
    box.default_button = 1;
    box.escape_button = 1;
    return prompt::current().message(this, box) == 0;
}

void progress_dlg::reset_bar(int n)
{
    hold_painting();
    stage_label_->clear();
    stage_bar_->setRange(0, n);
    stage_bar_->setValue(0);
}

void progress_dlg::check_interrupt()
{
    if (interrupted_)
        THROW_LOGGED(unit::interrupt_exception(tr_utf8("progress_dlg", "Iterrupt operation")));
}

void progress_dlg::set_interrupt()
{
    interrupted_ = true;
}

void progress_dlg::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(e);
}

void progress_dlg::closeEvent(QCloseEvent* e)
{
    if (e->spontaneous()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
