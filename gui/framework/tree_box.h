// The one-line reference picker of the editor pages and property sheets: a line edit taking a
// typed reference with completion, a "..." button opening a popup tree of the objects that
// may be chosen, a clear button, and drops of dragged references. Its value is the chosen
// object's identifier text.
#pragma once

#include "zelta7/cnumber.h"

#include <QLineEdit>
#include <QModelIndex>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

class QHBoxLayout;
class QSizeGrip;
class QTreeView;
class QVBoxLayout;
class TreeBox;
class compl_filter;

class treebox_line : public QLineEdit {
    Q_OBJECT
public:
    explicit treebox_line(QWidget* parent = nullptr);

signals:
    void dbl_clicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class tbutton : public QToolButton {
    Q_OBJECT
public:
    explicit tbutton(TreeBox* box);

public slots:
    // Emits the box's navigate with its current text.
    void on_change_chan();

private:
    TreeBox* box_;
};

class TreeBox : public QWidget {
    Q_OBJECT
public:
    // Custom events: open the completion list; accept the typed text.
    static constexpr int complete_event = 1001;
    static constexpr int accept_event = 1002;
    // The length of the longest channel reference ("AI11.11").
    static constexpr int reference_length = 7;
    static constexpr int popup_height = 207;

    // False while a click of the "..." button, the tree or the clear button is handled.
    static bool idle;

    explicit TreeBox(QWidget* parent = nullptr);
    ~TreeBox() override;

    // Shows model in the popup tree and completes the line with completions. The box owns its
    // models: the one shown before is deleted, unless it is model itself.
    void set_model(QAbstractItemModel* model, const QStringList& completions);
    void select(const QString& text, int role);
    void set_value(const QString& text, int role);
    QString current_text() const;
    QModelIndex current_index() const;
    bool validate(const QString& text) const;
    void show_popup();

    // The translated "None": a line showing it counts as empty.
    static QString no_value_text();

    // Where the popup goes: below the line when it fits on the screen, else above it.
    static QRect popup_geometry(const QPoint& anchor, int line_top, int popup_width, int line_width,
        int button_width, const QSize& screen);

    bool allow_empty() const { return allow_empty_; }
    void set_allow_empty(bool on) { allow_empty_ = on; }
    int popup_width() const { return popup_width_; }
    void set_popup_width(int w) { popup_width_ = w; }
    const QString& pattern() const { return pattern_; }
    void set_pattern(const QString& p) { pattern_ = p; }

    treebox_line* line() const { return line_; }
    QToolButton* tool_button() const { return tool_button_; }
    QToolButton* clear_button() const { return clear_button_; }
    QWidget* popup() const { return popup_; }
    QTreeView* tree() const { return tree_; }

signals:
    void valueChanged();
    void activated();
    void navigate(const QString& text);

public slots:
    void on_tool_button_clicked();
    void on_tree_clicked(const QModelIndex& index);
    void on_edit_text_changed(const QString& text);
    void on_completer(const QString& text);
    void on_clear();

protected:
    void customEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class compl_filter;
    // Selects the channel reference at the head of text, as typed or completed.
    void select_reference_at_head(const QString& text);
    void update_clear_button(const QString& text);

    QHBoxLayout* layout_;
    QVBoxLayout* popup_layout_;
    treebox_line* line_;
    tbutton* tool_button_;
    QToolButton* clear_button_;
    QWidget* popup_;
    QTreeView* tree_;
    QSizeGrip* size_grip_;
    compl_filter* filter_ = nullptr;
    bool allow_empty_ = true;
    int popup_width_ = 0;
    QString pattern_;
};

// Keys of the box's line edit turned into the box's actions; never consumes an event.
class compl_filter : public QObject {
    Q_OBJECT
public:
    explicit compl_filter(TreeBox* box);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TreeBox* box_;
};

cnumber treebox_get_signal(const TreeBox& box);
void treebox_set_signal(TreeBox& box, const cnumber& c);
// Connects o's navigate(QString) to the main window above w, once.
void connect_navigate(QWidget* w, QObject* o);
