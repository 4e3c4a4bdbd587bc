// The text field of the analog output formula dialog: completion of the block names a formula
// may call (and, on Ctrl+Space inside a call, of the program's identifiers) and a floating
// description of the block whose call the cursor stands in, its current argument in bold.
//
// Only + - * / ( ) separate names here: a formula has no statements, so "=", ";" and the
// comparison characters stay part of the name before a "(" and such a name calls no block.
#pragma once

#include "zelta7/program/block_type.h"

#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>

#include <vector>

class QCompleter;
class QLabel;
class formula_code_editor;
struct name_hash_record;
struct prog_id;

// The completion list: a highlighted entry describes itself.
class formula_popup_view : public QListView {
    Q_OBJECT
public:
    explicit formula_popup_view(formula_code_editor* editor);

    formula_code_editor* const editor;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};

class formula_code_editor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit formula_code_editor(QWidget* parent);

    // Fixes the two vocabularies once: the program's names, then its identifier texts; and
    // the catalogue keys a formula may call.
    void set_completion_sources(const std::vector<prog_id>& prog_ids, const std::vector<name_hash_record>& names);
    // Disconnects the previous completer; the new one completes on this editor, case
    // insensitively, in a popup.
    void set_completer(QCompleter* c);
    QCompleter* completer() const { return completer_; }
    formula_popup_view* popup() const { return popup_; }
    // The hint shown now; null when none is.
    QLabel* hint_label() const;

    // The text from the document's start to the cursor (paragraph separators between lines).
    QString text_before_cursor() const;
    // The block whose call text ends in; NONE when there is none.
    static block_type find_call_block(const std::string& text);
    // Closes the hint and shows the description of type (none for NONE) at the editor point
    // (x, y), argument arg_index in bold (-1: none); a cursor past the block's last argument
    // shows nothing.
    void show_block_hint(int x, int y, block_type type, int arg_index);
    void popup_current_changed(const QModelIndex& current);

public slots:
    void insertCompletion(const QString& completion);
    void on_block_count_changed(int);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void hide_hint();
    // The cursor rectangle in the editor's coordinates.
    QRect cursor_rect() const;

    formula_popup_view* popup_ = nullptr;
    QPointer<QLabel> hint_;
    QCompleter* completer_ = nullptr;
    QStringList ident_words_;
    QStringList block_words_;
};
