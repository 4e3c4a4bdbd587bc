/*
 * Builds the program page's toolbars and the list whose items are dragged onto the diagram. Each
 * toolbar constructor ends with insert_at_top, so in a vertical layout the most recently built
 * toolbar sits above the others. Toolbar actions are wired by slot name to the parent widget, or,
 * for zoom, to the nearest subprogram_editor ancestor. dragListView paints a preview of the
 * dragged block type at the schema's grid scale while the schema tab is current, and otherwise
 * drags like a plain list view.
 */
#include "gui/pages/program/subprogram_toolbars.h"

#include "gui/framework/eater.h"
#include "gui/pages/program/program_block.h"
#include "gui/pages/program/program_scene.h"
#include "gui/pages/program/subprogram_editor.h"
#include "zelta7/program/subprogram.h"

#include <QAction>
#include <QDrag>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Filler that expands horizontally, pushing whatever is added after it to the far end of the
// toolbar.
QWidget* expanding_spacer(QWidget* parent, QSizePolicy::Policy vertical)
{
    auto* spacer = new QWidget(parent);
    spacer->setSizePolicy(QSizePolicy::Expanding, vertical);
    return spacer;
}

// An action without text or icon that never reacts: a gap between groups of buttons.
void add_gap(QToolBar* bar)
{
    QAction* gap = bar->addAction(QString());
    gap->setEnabled(false);
}

} // namespace

// A parent without a layout, or with a layout other than a vertical box, leaves the toolbar
// unplaced by this call.
void insert_at_top(QToolBar* toolbar)
{
    QWidget* parent = toolbar->parentWidget();
    if (auto* column = parent ? qobject_cast<QVBoxLayout*>(parent->layout()) : nullptr)
        column->insertWidget(0, toolbar);
}

// ---- subprogram_toolbar ---------------------------------------------------------------------

subprogram_toolbar::subprogram_toolbar(QWidget* parent) : QToolBar(parent)
{
    // QT_TR_NOOP only marks the strings for extraction; tr translates them at run time, and the
    // actions are parented to the toolbar.
    const auto make = [this](const char* text, const char* icon) {
        return new QAction(QIcon(QString::fromLatin1(icon)), tr(text), this);
    };
    add_to_group_action = make(QT_TR_NOOP("Add to group"), ":/images/add_in_group.png");
    remove_from_group_action = make(QT_TR_NOOP("Remove from group"), ":/images/rem_from_group.png");
    add_action = make(QT_TR_NOOP("Add"), ":/images/add.png");
    remove_action = make(QT_TR_NOOP("Remove"), ":/images/delete.png");
    set_text_action = make(QT_TR_NOOP("Set text"), ":/images/set_text.png");
    set_schema_action = make(QT_TR_NOOP("Set schema"), ":/images/set_schema.png");

    // These string-based connections are resolved at run time, so a parent lacking one of the
    // slots leaves that action unconnected with a warning instead of failing the build.
    connect(add_to_group_action, SIGNAL(triggered()), parent, SLOT(on_insert_ref_clicked()));
    connect(remove_from_group_action, SIGNAL(triggered()), parent, SLOT(on_remove_ref_clicked()));
    connect(add_action, SIGNAL(triggered()), parent, SLOT(on_insert_unit_clicked()));
    connect(remove_action, SIGNAL(triggered()), parent, SLOT(on_remove_unit_clicked()));
    connect(set_text_action, SIGNAL(triggered()), parent, SLOT(on_set_text_clicked()));
    connect(set_schema_action, SIGNAL(triggered()), parent, SLOT(on_set_schema_clicked()));

    addAction(add_action);
    addAction(remove_action);
    remove_action->setEnabled(false);
    add_gap(this);
    addAction(add_to_group_action);
    addAction(remove_from_group_action);
    add_gap(this);
    addAction(set_text_action);
    addAction(set_schema_action);
    // The spacer pushes the two move actions added below to the right end.
    addWidget(expanding_spacer(this, QSizePolicy::Minimum));

    move_up_action = make(QT_TR_NOOP("Move item up in group"), ":/images/msch_z_up.png");
    move_down_action = make(QT_TR_NOOP("Move item down in group"), ":/images/msch_z_down.png");
    addAction(move_up_action);
    addAction(move_down_action);
    connect(move_up_action, SIGNAL(triggered()), parent, SLOT(on_move_up_ref_clicked()));
    connect(move_down_action, SIGNAL(triggered()), parent, SLOT(on_move_down_ref_clicked()));

    insert_at_top(this);
}

// ---- zoom_toolbar ---------------------------------------------------------------------------

zoom_toolbar::zoom_toolbar(QWidget* parent) : QToolBar(parent)
{
    zoom_in_action = new QAction(QIcon(QStringLiteral(":/images/zoomin.png")), tr("Zoom+"), this);
    zoom_out_action = new QAction(QIcon(QStringLiteral(":/images/zoomout.png")), tr("Zoom-"), this);
    addWidget(expanding_spacer(this, QSizePolicy::Preferred));
    scale_field = new QLineEdit(this);
    scale_field->setObjectName(QStringLiteral("scale_field"));
    scale_field->setMaximumWidth(45);
    scale_field->setAlignment(Qt::AlignRight);
    // Read-only, so the field only shows what set_scale writes.
    scale_field->setReadOnly(true);
    connect(scale_field, &QLineEdit::editingFinished, this, &zoom_toolbar::on_scale_changed);
    addAction(zoom_in_action);
    addWidget(scale_field);
    addAction(zoom_out_action);
    insert_at_top(this);

    // Searches from parent itself upward and stops at the first subprogram_editor; with none, the
    // zoom actions stay unconnected.
    for (QObject* up = parent; up; up = up->parent()) {
        if (auto* page = qobject_cast<subprogram_editor*>(up)) {
            connect(zoom_in_action, SIGNAL(triggered()), page, SLOT(zplus_clicked()));
            connect(zoom_out_action, SIGNAL(triggered()), page, SLOT(zminus_clicked()));
            break;
        }
    }
}

void zoom_toolbar::set_scale(unsigned percent)
{
    // For 150 the field reads 150%.
    scale_field->setText(QStringLiteral("%1%").arg(percent));
}

void zoom_toolbar::on_scale_changed() {}

// ---- diagram_toolbar ------------------------------------------------------------------------

diagram_toolbar::diagram_toolbar(QWidget* parent) : QToolBar(parent)
{
    for (const tagged_enum_row& row : block_diagram_type_definition::values()) {
        if (row.value == 0)
            continue;
        // Value 1 gets the rounded rectangle, values 4 to 6 the rhomb, and every other nonzero
        // value the plain rectangle.
        const char* icon = ":/images/rect.png";
        if (row.value == 1)
            icon = ":/images/rrect.png";
        else if (row.value >= 4 && row.value <= 6)
            icon = ":/images/rhomb.png";
        const QString caption = QString::fromStdString(row.caption);
        auto* action = new QAction(QIcon(QString::fromLatin1(icon)), caption, this);
        action->setCheckable(true);
        // The caption in the data lets a handler tell the checkable actions apart.
        action->setData(caption);
        addAction(action);
        // widgetForAction gives null when the action has no button, and then no filter is
        // installed.
        if (QWidget* button = widgetForAction(action))
            button->installEventFilter(new Eater(this));
    }
    insert_at_top(this);
}

// ---- dragListView ---------------------------------------------------------------------------

dragListView::dragListView(QWidget* parent, program_scene* s)
    : QListView(parent), scene(s), page(qobject_cast<subprogram_editor*>(parent))
{
}

QPixmap dragListView::drag_picture(std::uint32_t algorithm) const
{
    // A throwaway block of the given type is built in the scene just for painting, and is
    // destroyed on return.
    const auto block = std::make_unique<program_block>(scene, block_type(algorithm), std::string());
    const QRectF area = block->area_rect();
    QImage picture(static_cast<int>(area.width()), static_cast<int>(area.height()), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.translate(80, 40);
        const ::subprogram* shown = page ? page->subprogram() : nullptr;
        // Grid scale is in percent: the shown subprogram's 150 gives a factor of 1.5, and with no
        // page or subprogram 75 gives 0.75.
        const float f = static_cast<float>(shown ? shown->scheme_settings.grid_scale : 75) / 100.0f;
        painter.scale(f, f);
        block->paint_preview(&painter);
    }
    return QPixmap::fromImage(picture);
}

void dragListView::startDrag(Qt::DropActions supported)
{
    // Without a subprogram_editor parent, or off the schema tab, the list drags the default way.
    if (!page || !page->schema_tab_current()) {
        QListView::startDrag(supported);
        return;
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // The item's UserRole value is the block type to preview; its display text becomes the mime
    // data's text.
    const QPixmap pixmap = drag_picture(static_cast<std::uint32_t>(current.data(Qt::UserRole).toInt()));
    auto* data = new QMimeData;
    data->setText(current.data(Qt::DisplayRole).toString());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(pixmap);
    // Centring the hot spot makes the preview hang centred on the cursor.
    drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2));
    // exec blocks until the drop ends and offers copying only; the drag takes ownership of the
    // mime data.
    drag->exec(Qt::CopyAction);
}
