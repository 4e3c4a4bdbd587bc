// The channel tree as a page: for the configuration's channels, one of the four group lists or
// a single group, a tree of what it holds. It edits nothing; activating a row shows that
// object's page. Below the tree of the analog input and output lists a label tells which panel
// users may see and edit the channels' limits.
#pragma once

#include "gui/framework/editor.h"

#include <QTreeView>

class QLabel;

class channels_editor : public QTreeView, public view_editor {
    Q_OBJECT
public:
    explicit channels_editor(QWidget* parent = nullptr);

    void load(unit& u) override;
    void store(unit&) override {}
    QWidget* widget() override { return this; }
    bool can_copy() override { return false; }
    unit* copy() override { return nullptr; }
    bool can_paste(const unit&) override { return false; }
    void paste(const unit&) override {}

    // The panel users' rights on the limits, shown for the analog lists.
    QLabel* rights_label() const { return rights_; }

private:
    QLabel* rights_;
};
