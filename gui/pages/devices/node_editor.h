// The page of one network node: its IP address, the path of its own project file, the
// interface through which it is reached (801 processors only), and its lines pairing this
// configuration's channel groups with the node's, edited in the table with a group picker.
// From the node's project file the matched groups' channel settings and identifiers can be
// copied into this configuration.
#pragma once

#include "gui/framework/delegate.h"
#include "gui/framework/editor.h"
#include "gui/framework/shown_values.h"
#include "zelta7/devices/node.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace Ui {
class node_editor;
}
class QAction;
class QToolBar;
class channels;

// The cells of a node's lines: a picker of whole channel groups of this configuration.
class node_group_delegate : public delegate {
    Q_OBJECT
public:
    explicit node_group_delegate(QObject* parent = nullptr);

    // The configuration whose groups the picker offers; none: no editor.
    void set_channels(channels* chans) { chans_ = chans; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    channels* chans_ = nullptr;
};

class node_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    // The lines a node holds: one per channel group code.
    static constexpr int max_items = 160;

    explicit node_editor(QWidget* parent = nullptr);
    ~node_editor() override;

    // u must be a node (std::bad_cast otherwise).
    void load(unit& u) override;
    // Writes what the user changed since load: the address (read first; a text that is no
    // address refuses the store with "Wrong IP address format" and changes nothing), the path
    // and the interface; lines changed in the table are normalised through the node's device
    // record (one line per own group in group order, a later line for a group winning, lines
    // without both groups dropped). Lines nobody touched stay as the project holds them.
    void store(unit& u) override;
    QWidget* widget() override { return this; }
    bool can_copy() override { return true; }
    // The node as the page shows it, without its project file path.
    unit* copy() override;
    bool can_paste(const unit& u) override;
    // Shows the bound node again (the window has pasted into it) and announces it.
    void paste(const unit& u) override;
    // 0 the address; 1 to 160 the own group of line f, 161 to 320 its external group (made
    // current in the table); none for any other number.
    QWidget* field_widget(int f) override;

    // The handlers of the buttons and the tool bar, connected by the constructor.
    void add_item();
    void del_item();
    // Copy the current line's groups, or every line's, from the node's project file, after
    // the page is stored and the node found valid; errors are shown and change nothing.
    void copy_one();
    void copy_all();
    void select_config();
    void clear();
    void update_ctrls();

    QAction* add_action() const { return add_; }
    QAction* delete_action() const { return delete_; }
    QAction* copy_one_action() const { return copy_one_; }
    QAction* copy_all_action() const { return copy_all_; }

private:
    node* bound_node() const;
    QList<QWidget*> field_widgets() const;
    // The widgets and the lines as they are now become the base of the next store.
    void remember_shown();
    bool lines_edited(const node& n) const;
    void copy_from_file(bool all);

    std::unique_ptr<Ui::node_editor> ui_;
    QToolBar* toolbar_ = nullptr;
    QAction* add_ = nullptr;
    QAction* delete_ = nullptr;
    QAction* copy_one_ = nullptr;
    QAction* copy_all_ = nullptr;
    node_group_delegate* delegate_ = nullptr;
    shown_values shown_;
    std::vector<node_item> shown_lines_;
};
