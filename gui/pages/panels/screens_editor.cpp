/*
 * The page that edits a panel's six screen lists, one QTableView per QToolBox item, each showing a
 * model made on the matching group of panel_screens. load binds screens_ and gives every view a
 * fresh model. The tool bar actions then act on the current item's model. After a successful
 * removal or move, the panel's screen buttons are renumbered with removal_map or exchange_map, so
 * they keep opening the same screens. update_ctrls enables the actions from the row count and
 * capacity. It shows the faceplate list only for 1601 panels whose software version is at least
 * faceplates_version.
 */
#include "gui/pages/panels/screens_editor.h"

#include "common/translation.h"
#include "gui/framework/confirm_remove.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/units_toolbar.h"
#include "gui/models/screen_list_models.h"
#include "gui/shell/prompt.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_screens.h"
#include "zelta7/schemes/screen_buttons.h"

#include <QAction>
#include <QHeaderView>
#include <QMainWindow>
#include <QTableView>

#include <algorithm>

namespace {

// Faceplates come with the 1601 panels from this software version.
constexpr std::uint8_t faceplates_version = 80;

// Index i holds the untranslated title of list i, in the order that item_of and make_model use.
// The titles are translated as the items are added.
const char* const titles[screens_editor::list_count] = {
    QT_TRANSLATE_NOOP("screens_editor", "Trend Screens"),
    QT_TRANSLATE_NOOP("screens_editor", "Bar Screens"),
    QT_TRANSLATE_NOOP("screens_editor", "Info Screens"),
    QT_TRANSLATE_NOOP("screens_editor", "State Screens"),
    QT_TRANSLATE_NOOP("screens_editor", "Scheme Screens"),
    QT_TRANSLATE_NOOP("screens_editor", "Faces Screens"),
};

// The tool box item of each list; its screen list has the same position.
constexpr int face_item = 5;

// The item that shows the object's list; -1 for an object of another type.
int item_of(const unit& u)
{
    // The panel_screens object itself maps to the trend screens.
    if (dynamic_cast<const panel_screens*>(&u) || dynamic_cast<const trend_screens*>(&u))
        return 0;
    if (dynamic_cast<const bar_screens*>(&u))
        return 1;
    if (dynamic_cast<const info_screens*>(&u))
        return 2;
    if (dynamic_cast<const state_screens*>(&u))
        return 3;
    if (dynamic_cast<const msch_screens*>(&u))
        return 4;
    if (dynamic_cast<const msch_faces*>(&u))
        return face_item;
    return -1;
}

// Looks up source in the given translation context and converts the result to a QString.
QString text(const char* context, const char* source)
{
    return to_qstring(tr_utf8(context, source));
}

} // namespace

screens_editor::screens_editor(QWidget* parent) : QToolBox(parent)
{
    // Without a main window, no activation is connected, and activating a row opens nothing.
    QMainWindow* window = main_window_of(parent);
    for (int i = 0; i < list_count; ++i) {
        auto* view = new QTableView(this);
        view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        if (window != nullptr)
            connect(view, SIGNAL(activated(QModelIndex)), window, SLOT(on_activate(QModelIndex)));
        views_[static_cast<std::size_t>(i)] = view;
        addItem(view, text("screens_editor", titles[i]));
    }
    // The tool box lays its items out anew whenever one is added: the tool bar goes into
    // its layout once they are all there.
    toolbar_ = new units_toolbar(this, true, true);
    connect(this, &QToolBox::currentChanged, this, &screens_editor::update_ctrls);
}

void screens_editor::load(unit& u)
{
    // When u is a group rather than panel_screens, its parent must be the panel_screens. Otherwise
    // the reference dynamic_cast throws std::bad_cast.
    screens_ = dynamic_cast<panel_screens*>(&u);
    if (screens_ == nullptr)
        screens_ = &dynamic_cast<panel_screens&>(*u.parent());
    // Each load replaces the models of all six views, not only the model of the shown list.
    for (int i = 0; i < list_count; ++i)
        set_view_model(view(i), make_model(*screens_, i));
    const int item = item_of(u);
    // For an object of another type, the current item stays as it was.
    if (item >= 0)
        setCurrentIndex(item);
    update_ctrls();
}

screen_list_model* screens_editor::make_model(panel_screens& screens, int item)
{
    switch (item) {
    case 0: return new trend_screens_model(this, &screens.trends());
    case 1: return new bar_screens_model(this, &screens.bars());
    case 2: return new info_screens_model(this, &screens.infos());
    case 3: return new state_screens_model(this, &screens.states());
    case 4: return new msch_screens_model(this, &screens.mschs());
    // Item 5 and any out-of-range value get the faceplate model.
    default: return new msch_faces_model(this, &screens.faces());
    }
}

panel* screens_editor::owner() const
{
    // Null before the first load, or when the parent of screens_ is not a panel.
    return screens_ != nullptr ? dynamic_cast<panel*>(screens_->parent()) : nullptr;
}

screen_list_model* screens_editor::current_model(bool make)
{
    const int item = currentIndex();
    if (item < 0 || item >= list_count)
        return nullptr;
    QTableView* v = view(item);
    auto* model = qobject_cast<screen_list_model*>(v->model());
    // An existing model is returned as it is. With make false, a view without a model gives null.
    if (model != nullptr || !make)
        return model;
    panel* p = bound() != nullptr ? find_parent_panel(*bound()) : nullptr;
    if (p == nullptr)
        return nullptr;
    // screens_ is rebound to the bound panel's screens, and only the current item gets a new
    // model.
    screens_ = &p->screens;
    model = make_model(p->screens, item);
    set_view_model(v, model);
    return model;
}

void screens_editor::update_ctrls(int)
{
    const int item = currentIndex();
    // Nothing is updated while the current page is not one of the six views.
    if (item < 0 || item >= list_count || currentWidget() != view(item))
        return;
    const screen_list_model* model = current_model(false);
    const int rows = model != nullptr ? model->rowCount() : 0;
    // With no model, Add stays enabled because insert_unit_clicked makes one. Otherwise Add needs
    // free capacity: for example, 8 rows in a list of capacity 8 disable it.
    toolbar_->insert_action->setEnabled(model == nullptr || rows < model->capacity());
    toolbar_->remove_action->setEnabled(model != nullptr && rows != 0);
    // Moving needs at least two rows.
    toolbar_->move_up_action->setEnabled(model != nullptr && rows > 1);
    toolbar_->move_down_action->setEnabled(model != nullptr && rows > 1);
    if (const panel* p = owner()) {
        const bool faces = p->type_code() == device_code::panel_1601 && p->ver.modpo >= faceplates_version;
        view(face_item)->setVisible(faces);
        // A disabled current item gives way to the next enabled one, which runs this again.
        setItemEnabled(face_item, faces);
    }
}

void screens_editor::insert_unit_clicked()
{
    if (screen_list_model* model = current_model(true)) {
        // The new screen is appended after the last row.
        model->insertRows(model->rowCount(), 1);
        // The model's reset has cleared the current row by now: the first row becomes current.
        QTableView* v = view(currentIndex());
        const QModelIndex current = v->currentIndex();
        v->setCurrentIndex(model->index(current.isValid() ? current.row() : 0, 0));
    }
    update_ctrls();
}

void screens_editor::remove_unit_clicked()
{
    const int item = currentIndex();
    screen_list_model* model = current_model(false);
    const QModelIndex current = model != nullptr ? view(item)->currentIndex() : QModelIndex();
    // With nothing current, only the controls are refreshed.
    if (!current.isValid() || current.row() >= model->rowCount()) {
        update_ctrls();
        return;
    }
    const int row = current.row();
    const auto list = static_cast<screen_list>(item);
    panel* p = owner();
    if (p != nullptr) {
        // A non-empty usage text names the buttons that open this screen. It is shown, and the
        // screen is kept.
        const std::string usage = screen_usage(*p, list, static_cast<std::size_t>(row));
        if (!usage.empty()) {
            ask(this, QMessageBox::Information, text("cyclo", "Remove can't possible"), to_qstring(usage),
                { text("cyclo", "Close") });
            return;
        }
    }
    bool confirmed = false;
    // A faceplate is confirmed by its display name. The other lists ask Yes/No, and only button 0,
    // Yes, confirms.
    if (item == face_item && screens_ != nullptr) {
        confirmed = confirm_remove(this, screens_->faces().at(static_cast<std::size_t>(row)).display_name());
    } else {
        constexpr int yes = 0;
        confirmed = ask(nullptr, QMessageBox::Question, text("screens_editor", "Removing element"),
                        text("screens_editor", "Remove?"),
                        { text("screens_editor", "Yes"), text("screens_editor", "No") }, yes, 1)
            == yes;
    }
    if (confirmed) {
        // The count is taken before the removal, so the map covers the old positions.
        const std::size_t count = static_cast<std::size_t>(model->rowCount());
        if (model->removeRow(row) && p != nullptr)
            renumber_screen_buttons(*p, list, removal_map(count, static_cast<std::size_t>(row)));
        // The row above becomes current, or row 0 when the first row was removed.
        view(item)->setCurrentIndex(model->index(std::max(row - 1, 0), 0));
    }
    update_ctrls();
}

void screens_editor::move(bool up)
{
    const int item = currentIndex();
    screen_list_model* model = current_model(false);
    const QModelIndex current = model != nullptr ? view(item)->currentIndex() : QModelIndex();
    if (current.isValid()) {
        const int row = current.row();
        const int count = model->rowCount();
        // At the ends of the list, neighbour is -1 or count. It is used only when the model
        // reports a move.
        const int neighbour = up ? row - 1 : row + 1;
        const bool moved = up ? model->move_up(row) : model->move_down(row);
        // The current row follows the moved screen. For example, with 4 rows, row 3 moving down
        // stays row 3, and row 0 moving up stays row 0.
        const int shown = up ? std::max(row - 1, 0) : (row + 1 < count ? row + 1 : row);
        view(item)->setCurrentIndex(model->index(shown, 0));
        if (moved) {
            // The buttons' positions for row and neighbour are exchanged, matching the swap in the
            // list.
            if (panel* p = owner())
                renumber_screen_buttons(*p, static_cast<screen_list>(item),
                                        exchange_map(static_cast<std::size_t>(count), static_cast<std::size_t>(row),
                                                     static_cast<std::size_t>(neighbour)));
        }
    }
    update_ctrls();
}

void screens_editor::move_up_unit_clicked()
{
    move(true);
}

void screens_editor::move_down_unit_clicked()
{
    move(false);
}
