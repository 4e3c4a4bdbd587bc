#include "gui/shell/search_editor.h"

#include "gui/framework/gui_helpers.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/unit.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTableWidgetItem>
#include <QVBoxLayout>

#include <algorithm>

search_editor::search_editor(QWidget* parent) : QTableWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    table_ = new QTableWidget(this);
    table_->setColumnCount(2);
    table_->horizontalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setShowGrid(false);
    layout->addWidget(table_);
    connect(table_, &QTableWidget::cellClicked, this, &search_editor::selected);
    table_->installEventFilter(new sater(table_));
}

void search_editor::set_results(const zelta7* root, const std::vector<search_hit>& hits)
{
    const QSignalBlocker block_page(this);
    const QSignalBlocker block_table(table_);
    root_ = root;
    // Column 0 fits its texts. Left to the header's ResizeToContents mode, every cell set
    // measured the column anew over up to a thousand rows (seconds for a list of thousands),
    // and the table's settling after the fill measured it four times more: the rows are filled
    // with the column left alone, and it is sized once as that mode sizes it.
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    // The old rows go at once: emptied cell by cell, each would be announced to the view.
    table_->setRowCount(0);
    table_->setRowCount(static_cast<int>(hits.size()));
    int row = 0;
    // The hits of one object stand together, and naming an object is not cheap.
    const unit* named = nullptr;
    QString name;
    bool in_program = false;
    // Translated once for the whole list.
    const QString line_form = tr("Line %1:'%2'");
    for (const search_hit& hit : hits) {
        if (row == 0 || hit.object != named) {
            named = hit.object;
            name = named != nullptr ? to_qstring(named->display_name()) : QString();
            in_program = dynamic_cast<const subprogram*>(named) != nullptr;
        }
        table_->setItem(row, 0, new QTableWidgetItem(name));
        // One multi-argument arg(): a found text holding "%2" stays as it is.
        const QString found = to_qstring(hit.text);
        const QString text = in_program ? line_form.arg(QString::number(hit.line + 1), found)
                                        : QStringLiteral("'%1'").arg(found);
        table_->setItem(row, 1, new QTableWidgetItem(text));
        ++row;
    }
    const QAbstractItemView& view = *table_;
    const int fit = std::max(view.sizeHintForColumn(0), header->sectionSizeHint(0));
    header->resizeSection(0, std::clamp(fit, header->minimumSectionSize(), header->maximumSectionSize()));
}

void search_editor::select_row(int row)
{
    table_->setCurrentCell(row, 0);
}

sater::sater(QTableWidget* table) : QObject(table) {}

bool sater::eventFilter(QObject* watched, QEvent* event)
{
    auto* table = qobject_cast<QTableWidget*>(parent());
    if (watched != table || table == nullptr || event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    int row = table->currentRow();
    if (key == Qt::Key_Up)
        --row;
    else if (key == Qt::Key_Down)
        ++row;
    if (row < 0 || row >= table->rowCount())
        return false;
    emit table->cellClicked(row, 0);
    return true;
}
