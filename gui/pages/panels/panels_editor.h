// The page of the panel list: the configuration's operator panels by caption, from which the
// user opens a panel's own page. The page keeps nothing of its own.
#pragma once

#include "gui/framework/editor.h"

#include <QWidget>

#include <memory>

namespace Ui {
class panels_editor;
}

class panels_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    explicit panels_editor(QWidget* parent = nullptr);
    ~panels_editor() override;

    // u must be a panel list (std::bad_cast otherwise).
    void load(unit& u) override;
    void store(unit&) override {}
    QWidget* widget() override { return this; }
    bool can_copy() override { return false; }
    unit* copy() override { return nullptr; }
    bool can_paste(const unit&) override { return false; }
    void paste(const unit&) override {}

private:
    std::unique_ptr<Ui::panels_editor> ui_;
};
