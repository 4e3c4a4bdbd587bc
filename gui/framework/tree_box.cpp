/*
 * Implements TreeBox, a reference picker: a line edit with a clear button, a "..." button that
 * opens a popup tree of its model, and a completer over the names it is given. Text reaches the
 * box by typing, completion, paste, drag and drop or a tree click, and these paths go through
 * select, which looks the item up by a model role, shows its display text and emits valueChanged.
 * compl_filter turns Space and Return in the line into posted custom events that customEvent
 * handles after the key. TreeBox::idle is false while a button, tree click or clear handler runs;
 * treebox_set_signal and treebox_get_signal convert between the box and a cnumber.
 */
#include "gui/framework/tree_box.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMimeData>
#include <QRegExp>
#include <QRegExpValidator>
#include <QScreen>
#include <QSizeGrip>
#include <QTreeView>
#include <QVBoxLayout>

// Static, so it is shared by every TreeBox.
bool TreeBox::idle = true;

namespace {

// Clears the idle flag for the length of a handler, exceptions included.
class busy_scope {
public:
    busy_scope() { TreeBox::idle = false; }
    // Leaving any scope sets idle back to true.
    ~busy_scope() { TreeBox::idle = true; }
    busy_scope(const busy_scope&) = delete;
    busy_scope& operator=(const busy_scope&) = delete;
};

void connect_to_main_window(QWidget* w, QObject* o)
{
    QMainWindow* window = main_window_of(w);
    if (!window)
        return;
    // Disconnecting first keeps repeated calls from connecting navigate to the window more than
    // once.
    QObject::disconnect(o, SIGNAL(navigate(const QString&)), window, SLOT(navigate(const QString&)));
    QObject::connect(o, SIGNAL(navigate(const QString&)), window, SLOT(navigate(const QString&)));
}

} // namespace

treebox_line::treebox_line(QWidget* parent) : QLineEdit(parent)
{
    // Drops go to the box, which validates them; the line itself takes none and offers no context
    // menu.
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void treebox_line::mouseDoubleClickEvent(QMouseEvent*)
{
    // The box's constructor connects this to the handler of the "..." button, so a double click
    // opens the popup.
    emit dbl_clicked();
}

tbutton::tbutton(TreeBox* box) : QToolButton(box), box_(box) {}

void tbutton::on_change_chan()
{
    // Asks for navigation to the reference the box currently holds.
    emit box_->navigate(box_->current_text());
}

compl_filter::compl_filter(TreeBox* box) : QObject(box), box_(box) {}

bool compl_filter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space) {
            // Space and Return are posted rather than handled here, so the box acts on them after
            // the line has processed the key.
            QCoreApplication::postEvent(box_, new QEvent(QEvent::Type(TreeBox::complete_event)));
        } else if (key->key() == Qt::Key_Return) {
            QCoreApplication::postEvent(box_, new QEvent(QEvent::Type(TreeBox::accept_event)));
        } else if ((key->key() == Qt::Key_V && (key->modifiers() & Qt::ControlModifier))
            || (key->key() == Qt::Key_Insert && (key->modifiers() & Qt::ShiftModifier))) {
            // A pasted program identifier (role 257) finds its channel too; the second select
            // decides what the box shows.
            const QString text = QApplication::clipboard()->text();
            box_->select(text, Qt::UserRole);
            box_->select(text, Qt::UserRole + 1);
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving the line selects the reference its text begins with, if it begins with one.
        box_->select_reference_at_head(box_->line()->text());
    }
    // No event is consumed: keys and focus changes reach the line as usual.
    return QObject::eventFilter(watched, event);
}

TreeBox::TreeBox(QWidget* parent) : QWidget(parent)
{
    if (parent)
        setFont(parent->font());
    layout_ = new QHBoxLayout(this);
    layout_->setSpacing(0);
    layout_->setContentsMargins(0, 0, 0, 0);

    line_ = new treebox_line(this);
    line_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    filter_ = new compl_filter(this);
    line_->installEventFilter(filter_);
    connect(line_, SIGNAL(textChanged(const QString&)), this, SLOT(on_edit_text_changed(const QString&)));

    // The clear button lies inside the line, placed at its right edge by resizeEvent and hidden
    // until update_clear_button shows it.
    clear_button_ = new QToolButton(line_);
    clear_button_->setIcon(QIcon(QStringLiteral(":images/clear_tree_box.png")));
    clear_button_->setCursor(Qt::ArrowCursor);
    clear_button_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; }"));
    clear_button_->hide();
    // Click focus keeps Tab from landing on the buttons.
    clear_button_->setFocusPolicy(Qt::ClickFocus);
    connect(clear_button_, SIGNAL(clicked()), this, SLOT(on_clear()));
    layout_->addWidget(line_);

    tool_button_ = new tbutton(this);
    tool_button_->setText(QStringLiteral("..."));
    tool_button_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    tool_button_->setFocusPolicy(Qt::ClickFocus);
    layout_->addWidget(tool_button_);

    // A Qt::Popup window closes on a click outside it; show_popup sets its geometry each time it
    // opens.
    popup_ = new QWidget(this, Qt::Popup);
    popup_layout_ = new QVBoxLayout(popup_);
    popup_layout_->setSpacing(0);
    popup_layout_->setContentsMargins(0, 0, 0, 0);
    tree_ = new QTreeView(popup_);
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree_->header()->hide();
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    size_grip_ = new QSizeGrip(tree_);
    tree_->setCornerWidget(size_grip_);
    popup_layout_->addWidget(tree_);

    setAcceptDrops(true);
    connect(tool_button_, SIGNAL(clicked()), this, SLOT(on_tool_button_clicked()));
    connect(tree_, SIGNAL(clicked(const QModelIndex&)), this, SLOT(on_tree_clicked(const QModelIndex&)));
    // A click on an item also expands it, whether or not it can be chosen.
    connect(tree_, SIGNAL(clicked(const QModelIndex&)), tree_, SLOT(expand(const QModelIndex&)));
    connect(line_, SIGNAL(dbl_clicked()), this, SLOT(on_tool_button_clicked()));
    setFocusPolicy(Qt::StrongFocus);
    // The line is the focus proxy, so focus given to the box goes to the line.
    setFocusProxy(line_);
}

QString TreeBox::no_value_text()
{
    // The translated text shown for no value; set_value, current_index and update_clear_button
    // treat it as no reference.
    return to_qstring(tr_utf8("TreeBox", "None"));
}

void TreeBox::set_model(QAbstractItemModel* model, const QStringList& completions)
{
    QAbstractItemModel* old_model = tree_->model();
    // The old selection model is read before setModel installs a new one, so it can be deleted
    // below.
    QItemSelectionModel* old_selection = tree_->selectionModel();
    tree_->setModel(model);
    auto* completer = new QCompleter(completions, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setFilterMode(Qt::MatchContains);
    QCompleter* old_completer = line_->completer();
    line_->setCompleter(completer);
    connect(completer, SIGNAL(activated(const QString&)), this, SLOT(on_completer(const QString&)));
    // Only a completer this box parented is deleted; one with another parent is left to its owner.
    if (old_completer && old_completer->parent() == this)
        old_completer->deleteLater();
    // Given the model it shows, the box keeps it: deleting it would leave the tree empty.
    if (old_selection && old_selection != tree_->selectionModel())
        delete old_selection;
    if (old_model && old_model != model)
        delete old_model;
}

void TreeBox::select(const QString& text, int role)
{
    set_value(text, role);
    emit valueChanged();
    // set_value may leave the line empty, so the clear button follows the text actually shown.
    update_clear_button(line_->text());
}

TreeBox::~TreeBox()
{
    // The line outlives this part of the box: the focus it loses while Qt deletes it must not
    // reach the box's handlers any more.
    line_->removeEventFilter(filter_);
}

void TreeBox::set_value(const QString& text, int role)
{
    // The line and the tree selection start empty, so the empty text, "None", a reference failing
    // validate or a missing model leave the box empty.
    line_->clear();
    tree_->reset();
    QAbstractItemModel* model = tree_->model();
    // Only with Qt::UserRole must the text pass validate; display texts are matched without that
    // check.
    if (!model || text.isEmpty() || text == no_value_text() || (role == Qt::UserRole && !validate(text)))
        return;
    // The whole tree is searched, case-insensitively as MatchFixedString does, and the first hit
    // wins: the line shows its display text while current_text returns its UserRole reference.
    const QModelIndexList hits = model->match(model->index(0, 0), role, text, -1,
        Qt::MatchRecursive | Qt::MatchWrap | Qt::MatchFixedString);
    if (hits.isEmpty()) {
        // Text the model does not hold is shown as it is.
        line_->setText(text);
        return;
    }
    tree_->setCurrentIndex(hits.first());
    line_->setText(hits.first().data(Qt::DisplayRole).toString());
}

QString TreeBox::current_text() const
{
    const QModelIndex index = current_index();
    // Without a current item the line's text stands for the reference, typed text included.
    if (index.isValid())
        return index.data(Qt::UserRole).toString();
    return line_->text();
}

QModelIndex TreeBox::current_index() const
{
    // "None" shown, or no selection model, means no item even if the view keeps a current index.
    if (line_->text() == no_value_text() || !tree_->selectionModel())
        return QModelIndex();
    return tree_->currentIndex();
}

bool TreeBox::validate(const QString& text) const
{
    QString copy = text;
    int pos = 0;
    // A validator set on the line takes precedence over the pattern; with neither every text
    // passes, the empty one included.
    if (const QValidator* v = line_->validator())
        return v->validate(copy, pos) == QValidator::Acceptable;
    if (!pattern_.isEmpty()) {
        // Acceptable means the whole text matches pattern_, case-sensitively.
        QRegExpValidator rx(QRegExp(pattern_, Qt::CaseSensitive, QRegExp::RegExp));
        return rx.validate(copy, pos) == QValidator::Acceptable;
    }
    return true;
}

QRect TreeBox::popup_geometry(const QPoint& anchor, int line_top, int popup_width, int line_width,
    int button_width, const QSize& screen)
{
    const int x = anchor.x();
    const int y = anchor.y();
    int w = popup_width;
    // Below the line is used when the popup fits there in both directions; otherwise it opens
    // above, its bottom one pixel over the line's top.
    if (y + popup_height <= screen.height() && x + w <= screen.width())
        return QRect(x, y, w, popup_height);
    int top = line_top - (popup_height + 1);
    int h = popup_height;
    if (top < 0) {
        // Too little room above cuts the height: popup_height 300 with line_top 200 gives top
        // -101, so height 199 at top 0.
        h += top;
        top = 0;
    }
    int left = x;
    // d is how much wider the popup is than line and button together; shifting left by d makes its
    // right edge meet the button's, and a left edge at or past the screen's loses the overflow
    // from the width, so x 20 and d 50 give left 0 and the width cut by 30.
    const int d = w - line_width - button_width;
    if (d >= 0 && d < screen.width()) {
        left = x - d;
        if (left <= 0) {
            w += left;
            left = 0;
        }
    }
    return QRect(left, top, w, h);
}

void TreeBox::show_popup()
{
    // A popup_width_ of zero makes the popup as wide as the line.
    const int w = popup_width_ ? popup_width_ : line_->width();
    const QPoint anchor = line_->mapToGlobal(line_->rect().bottomLeft());
    const int line_top = line_->mapToGlobal(QPoint(0, 0)).y();
    QScreen* screen = line_->screen() ? line_->screen() : QGuiApplication::primaryScreen();
    // Without any screen a very large size is used, so the popup always opens below the line.
    const QSize screen_size = screen ? screen->geometry().size() : QSize(1 << 20, 1 << 20);
    popup_->setGeometry(popup_geometry(anchor, line_top, w, line_->width(), tool_button_->width(), screen_size));
    popup_->show();
}

void TreeBox::on_tool_button_clicked()
{
    busy_scope busy;
    // The shown text is looked up by display name so the tree opens on the item the line names.
    if (line_->text() != no_value_text())
        set_value(line_->text(), Qt::DisplayRole);
    show_popup();
}

void TreeBox::on_tree_clicked(const QModelIndex& index)
{
    busy_scope busy;
    const QString text = index.data(Qt::UserRole).toString();
    // A disabled item, or one whose reference fails validate, is only expanded and the popup stays
    // open.
    if (validate(text) && (index.flags() & Qt::ItemIsEnabled)) {
        select(text, Qt::UserRole);
        popup_->close();
        emit valueChanged();
        emit activated();
    } else {
        tree_->expand(index);
    }
}

void TreeBox::on_edit_text_changed(const QString& text)
{
    update_clear_button(text);
}

void TreeBox::update_clear_button(const QString& text)
{
    // The button shows only when the box may be cleared and does not show "None"; an empty line
    // still shows it.
    clear_button_->setVisible(text != no_value_text() && allow_empty_);
}

void TreeBox::select_reference_at_head(const QString& text)
{
    // A reference is d or a, then i or o in either case, digits, a dot and digits, as "DI3.12"; it
    // must begin the first reference_length characters.
    static const QRegExp reference(QStringLiteral("([daDA][ioIO]\\d+[.]\\d+).*"));
    QRegExp rx = reference;
    const QString head = text.left(reference_length);
    if (rx.exactMatch(head))
        select(rx.cap(1), Qt::UserRole);
}

void TreeBox::on_completer(const QString& text)
{
    // Completions are display names that begin with the reference; a reference longer than
    // the shortest one completes too.
    static const QRegExp reference(QStringLiteral("([daDA][ioIO]\\d+[.]\\d+).*"));
    QRegExp rx = reference;
    const QString head = text.left(reference_length);
    // Without a reference at its head, the first reference_length characters are tried as a
    // reference and must then pass validate in set_value.
    select(rx.exactMatch(head) ? rx.cap(1) : head, Qt::UserRole);
}

void TreeBox::on_clear()
{
    busy_scope busy;
    // Clearing goes around select: the line and selection are emptied directly, then activated and
    // valueChanged are emitted.
    line_->setText(QString());
    tree_->reset();
    emit activated();
    emit valueChanged();
}

void TreeBox::customEvent(QEvent* event)
{
    if (event->type() == QEvent::Type(complete_event)) {
        // Space opens the completer's popup on what is typed.
        if (QCompleter* c = line_->completer())
            c->complete();
        return;
    }
    if (event->type() == QEvent::Type(accept_event)) {
        const QString text = line_->text();
        // Return on an empty line of a box that may be cleared clears the selection; any other
        // text is selected only when validate accepts it, and otherwise nothing happens.
        if (!text.isEmpty() || !allow_empty_) {
            if (validate(text)) {
                select(text, Qt::UserRole);
                emit valueChanged();
                emit activated();
            }
        } else {
            tree_->reset();
            emit valueChanged();
            emit activated();
        }
        return;
    }
    QWidget::customEvent(event);
}

void TreeBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize hint = clear_button_->sizeHint();
    const QRect r = line_->rect();
    // The clear button sits at the line's right end, about centred vertically.
    clear_button_->move(r.right() - hint.width(), (r.bottom() - hint.height()) / 2 + 1);
}

void TreeBox::focusInEvent(QFocusEvent* event)
{
    // Selecting the whole text lets typing replace the current reference.
    line_->setFocus();
    line_->selectAll();
    event->accept();
}

void TreeBox::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag is accepted only with a model and a text validate accepts.
    if (tree_->model() && validate(event->mimeData()->text()))
        event->acceptProposedAction();
}

void TreeBox::dropEvent(QDropEvent* event)
{
    const QString text = event->mimeData()->text();
    if (!validate(text))
        return;
    select(text, Qt::UserRole);
    popup_->close();
    emit activated();
    emit valueChanged();
    event->acceptProposedAction();
}

cnumber treebox_get_signal(const TreeBox& box)
{
    // The reference of the current item, or the line's text without one, is parsed as a cnumber.
    return cnumber::parse(to_std_string(box.current_text()));
}

void treebox_set_signal(TreeBox& box, const cnumber& c)
{
    // The connection is made afresh at each setting, so the box's navigate reaches the main window
    // it now lies in.
    connect_to_main_window(&box, &box);
    // A cnumber with no index and a group below channel_codes names a whole group and is shown
    // even when is_valid is false; any other invalid one shows "None".
    const bool whole_group = c.index == cnumber::none && c.group < cnumber::channel_codes;
    box.select(c.is_valid() || whole_group ? to_qstring(c.to_text()) : TreeBox::no_value_text(), Qt::UserRole);
}

void connect_navigate(QWidget* w, QObject* o)
{
    // Lets other widgets send their navigate signal to the main window of w.
    connect_to_main_window(w, o);
}
