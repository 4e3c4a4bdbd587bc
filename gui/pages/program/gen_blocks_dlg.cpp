/*
 * Fills the listing dialog: the given text goes into the form's text view, made read-only, with a
 * close button and a height capped at 700.
 */
#include "gui/pages/program/gen_blocks_dlg.h"

#include "ui_gen_blocks_dlg.h"

#include "gui/pages/program/key_press_eater.h"
#include "gui/shell/main_window.h"

#include <QPushButton>

gen_blocks_dlg::gen_blocks_dlg(QWidget* parent, QString text)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::gen_blocks_dlg>())
{
    ui_->setupUi(this);
    ui_->label->document()->setPlainText(text);
    // Find keys work in the view, and a search that finds nothing is reported in the status label.
    ui_->label->installEventFilter(new KeyPressEater(this, ui_->status));
    ui_->label->setReadOnly(true);
    setMaximumHeight(700);
    connect(ui_->close, &QPushButton::clicked, this, &QWidget::close);
    install_wheel_filters(this);
}

gen_blocks_dlg::~gen_blocks_dlg() = default;
