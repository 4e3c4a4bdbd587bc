/*
 * Runs the analog output formula editor. A code editor is fed with the program's identifiers for
 * completion. A block catalogue is filtered by group through a proxy model, and a description pane
 * carries a help link. Every text change rebuilds an aout_formula from the trimmed text and shows
 * its status against prog_. Splitter states and window geometry are read from the per-user
 * settings when the dialog opens and written back when it closes by OK or Cancel.
 */
#include "gui/dialogs/aout_formula_dlg.h"

#include "gui/dialogs/formula_code_editor.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/dialog_geometry.h"
#include "gui/framework/gui_helpers.h"
#include "gui/models/block_info_model.h"
#include "gui/shell/main_window.h"
#include "platform/help.h"
#include "ui_aout_formula_dlg.h"
#include "zelta7/formulas/aout_formula.h"
#include "zelta7/program/program.h"

#include <QSettings>
#include <QShortcut>
#include <QTextCharFormat>
#include <QTextCursor>

namespace {

// Group shared by load_settings and save_settings, which use the same keys under it, so a key
// renamed in only one of them loses the saved layout.
const QString settings_group = QStringLiteral("aout_fml_dlg");

// The catalogue row of an opcode; the first row for one the catalogue lacks.
const block_info& catalogue_row(std::uint32_t opcode)
{
    for (const block_info& row : block_type_definition::values())
        if (row.value == opcode)
            return row;
    return *block_type_definition::values().begin();
}

// E.g. "  \tabs(x) \n" gives "abs(x) \n": only the white space before the first other character
// goes, and an all-space text gives an empty string.
QString without_leading_space(const QString& text)
{
    int start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    return text.mid(start);
}

} // namespace

aout_formula_dlg::aout_formula_dlg(QWidget* parent, const std::string& text, const program* prog)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
      ui_(std::make_unique<Ui::aout_formula_dlg>()), prog_(prog)
{
    ui_->setupUi(this);

    editor_ = new formula_code_editor(this);
    // Without a program the completion lists are set empty rather than left as they were.
    if (prog)
        editor_->set_completion_sources(prog->ids, prog->names);
    else
        editor_->set_completion_sources({}, {});
    editor_->setObjectName(QStringLiteral("formula"));
    // The editor is made in code and added to the form's programmed_blocks layout.
    ui_->programmed_blocks->layout()->addWidget(editor_);
    // The text is set before textChanged is connected below, so loading it does not itself run
    // update_ctrls.
    editor_->setPlainText(to_qstring(text));

    connect(editor_, &QPlainTextEdit::textChanged, this, &aout_formula_dlg::update_ctrls);
    connect(ui_->ok, &QPushButton::clicked, this, &aout_formula_dlg::on_ok);
    connect(ui_->cancel, &QPushButton::clicked, this, &aout_formula_dlg::on_cancel);

    fill_combo<block_group_definition>(ui_->blocks_group);
    connect(ui_->blocks_group, QOverload<int>::of(&QComboBox::activated), this, &aout_formula_dlg::blocks_group_changed);

    proxy_ = new block_info_proxy_model(ui_->blocks_list, true);
    // The list starts on the first group of the definitions; blocks_group_changed switches it when
    // the user picks another entry in the combo.
    proxy_->set_group(block_group_definition::values().begin()->value);
    ui_->blocks_list->setModel(proxy_);

    connect(ui_->blocks_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &aout_formula_dlg::block_selection_changed);
    connect(ui_->blocks_list, &QListView::doubleClicked, this, &aout_formula_dlg::insert_block);
    connect(ui_->block_description, &QTextBrowser::anchorClicked, this, &aout_formula_dlg::on_anchor_clicked);

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, &aout_formula_dlg::on_help);

    load_settings();
    install_wheel_filters(this);
    editor_->setFocus();
    // Because the initial setPlainText came before the connection, this call is what shows the
    // starting text's status.
    update_ctrls();
}

aout_formula_dlg::~aout_formula_dlg() = default;

std::string aout_formula_dlg::text() const
{
    return to_std_string(without_leading_space(editor_->toPlainText()));
}

void aout_formula_dlg::update_ctrls()
{
    // Parsed anew from the trimmed text on each change; prog_ may be null when the dialog was
    // opened without a program.
    const aout_formula formula(text());
    ui_->status->setText(to_qstring(aout_formula_status_text(formula.status(prog_))));
}

void aout_formula_dlg::load_settings()
{
    // save_settings opens the same store and group, so the two must agree on names.
    QSettings settings(QStringLiteral("zcfg7"), QString());
    settings.beginGroup(settings_group);
    ui_->splitter->restoreState(settings.value(QStringLiteral("vsplitter")).toByteArray());
    ui_->splitter_2->restoreState(settings.value(QStringLiteral("hsplitter")).toByteArray());
    // A stored geometry is applied only when one is present; otherwise the form's own size stands.
    if (has_geometry(settings))
        setGeometry(load_geometry(settings));
}

void aout_formula_dlg::save_settings()
{
    QSettings settings(QStringLiteral("zcfg7"), QString());
    settings.beginGroup(settings_group);
    settings.setValue(QStringLiteral("vsplitter"), ui_->splitter->saveState());
    settings.setValue(QStringLiteral("hsplitter"), ui_->splitter_2->saveState());
    save_geometry(settings, geometry());
}

void aout_formula_dlg::blocks_group_changed(int)
{
    proxy_->set_group(combo_value<block_group_definition>(ui_->blocks_group).value());
}

void aout_formula_dlg::on_anchor_clicked(const QUrl&)
{
    // The key is the current list item's display text, so the help page follows the highlighted
    // block.
    const QString key = ui_->blocks_list->currentIndex().data().toString();
    // Resolved in the help folder beside the executable; a key without a page opens the
    // start page.
    show_help(effectiveWinId(), QStringLiteral("zcfg7.chm::/block_%1.htm#ANCHOR1").arg(key));
    // Rebuilds the current block's description after the link was handled, so the pane shows the
    // block again.
    block_selection_changed(ui_->blocks_list->currentIndex(), QModelIndex());
}

void aout_formula_dlg::block_selection_changed(const QModelIndex& current, const QModelIndex&)
{
    QTextBrowser* browser = ui_->block_description;
    browser->clear();
    // An invalid index, e.g. when the filtered list is empty, leaves the pane cleared.
    if (!current.isValid())
        return;
    // The proxy index is mapped to the source model, whose user role holds the opcode looked up in
    // the catalogue.
    const block_info& row
        = catalogue_row(static_cast<std::uint32_t>(proxy_->mapToSource(current).data(Qt::UserRole).toInt()));

    QTextCursor cursor = browser->textCursor();
    QTextCharFormat bold;
    bold.setFontWeight(75);
    cursor.insertText(to_qstring(row.key) + QLatin1Char('\n'), bold);
    // Resets the format so the lines after the bold key are plain.
    cursor.setCharFormat(QTextCharFormat());
    // E.g. min_args 2 and max_args 2 give "2"; 1 and 3 give "from 1 to 3".
    const QString args = row.min_args == row.max_args
        ? QString::number(row.max_args)
        : tr("from %1 to %2").arg(row.min_args).arg(row.max_args);
    cursor.insertText(tr("Type: %1\nGroup: %2\nArguments: %3").arg(to_qstring(row.caption), to_qstring(row.group.caption()), args));
    cursor.insertText(QStringLiteral("\n"));
    browser->setTextCursor(cursor);
    browser->insertHtml(tr("<a href=\"help\">Help</a>"));
}

void aout_formula_dlg::insert_block(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    editor_->setFocus();
    QTextCursor cursor = editor_->textCursor();
    // The call is appended at the end of the text, not at the caret.
    cursor.movePosition(QTextCursor::End);
    const block_info& row
        = catalogue_row(static_cast<std::uint32_t>(proxy_->mapToSource(index).data(Qt::UserRole).toInt()));
    cursor.insertText(to_qstring(row.key) + QStringLiteral("()"));
    // One step left puts the caret between the parentheses: key "abs" inserts "abs()" and leaves
    // the caret after "abs(".
    cursor.movePosition(QTextCursor::Left);
    editor_->setTextCursor(cursor);
}

void aout_formula_dlg::on_ok()
{
    // Both buttons save the layout, so a cancelled edit still keeps splitter and window changes.
    save_settings();
    accept();
}

void aout_formula_dlg::on_cancel()
{
    save_settings();
    reject();
}

void aout_formula_dlg::on_help()
{
    show_help(effectiveWinId(), help_topic_path(QStringLiteral("formula_ao_edit")));
}
