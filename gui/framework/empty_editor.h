// The page of every object without a page of its own: it shows nothing and changes nothing.
#pragma once

#include "gui/framework/editor.h"

#include <QScrollArea>

class empty_editor : public QScrollArea, public view_editor {
    Q_OBJECT
public:
    explicit empty_editor(QWidget* parent = nullptr);

    void load(unit&) override {}
    void store(unit&) override {}
    QWidget* widget() override { return this; }
    bool can_copy() override { return false; }
    unit* copy() override { return nullptr; }
    bool can_paste(const unit&) override { return false; }
    void paste(const unit&) override {}
};
