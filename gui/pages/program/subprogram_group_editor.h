// The page of a group's member: the member subprogram edited in place on a subprogram page of
// its own, and the member table's chooser of the subprogram a row calls.
#pragma once

#include "gui/framework/delegate.h"
#include "gui/framework/editor.h"
#include "gui/pages/program/subprogram_editor.h"

#include <QWidget>

#include <string>

class subprogram_group_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    // parent: the widget whose main window the change notices reach; the page itself is made
    // without a parent and placed by its owner.
    explicit subprogram_group_editor(QWidget* parent);
    ~subprogram_group_editor() override;

    QWidget* widget() override { return this; }
    // Shows the subprogram the member block names; one that names none, or the group itself,
    // leaves the page as it was.
    void load(unit& u) override;
    // Stores the member found at the load; the block follows its caption only when that
    // store succeeds.
    void store(unit& u) override;
    // The member's page lets go of the member too.
    void unbind() override;
    bool can_copy() override { return false; }
    unit* copy() override { return nullptr; }
    bool can_paste(const unit&) override { return false; }
    void paste(const unit&) override {}
    void focus_field(const validator_message& m) override;

    subprogram_editor page;

signals:
    void go_to(const unit& src, const std::string& sym, const std::string& body);

private:
    std::string member_caption_;
    // The member the last load showed; null when it found none or it went.
    unit_ref member_;
};

// The member table's editor: a combo of the subprograms a row may call.
class subprogram_group_delegate : public delegate {
    Q_OBJECT
public:
    subprogram_group_delegate(subprogram_editor* page, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    subprogram_editor* const page;

signals:
    void editor_created() const;
};
