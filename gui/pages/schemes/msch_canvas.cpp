/*
 * Draws one scheme or faceplate sheet (an msch_screen) and edits its elements by mouse, keys,
 * drops, clipboard, z-order and alignment commands. Each paint, and refresh_drawn_rects outside
 * painting, records a rectangle per element in drawn_rects_; hit-testing, handles, selection marks
 * and adopt_drawn_geometry all read that map afterwards. The handlers share screen_, current_ (the
 * element bound to the property sheet), selection_ (pointers into the sheet's elements), and
 * mouse_mode_ with handle_, which a press sets and later moves and the release read. Edits end in
 * push_history, which snapshots every element; undo and redo rebuild the list, so every element
 * pointer is cleared first. set_screen binds a sheet, and most handlers do nothing while none is
 * bound.
 */
#include "gui/pages/schemes/msch_canvas.h"

#include "common/translation.h"
#include "gui/dialogs/radio_dlg.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/median3.h"
#include "gui/framework/stored_picture.h"
#include "gui/framework/user_input.h"
#include "gui/pages/schemes/msch_props_editor.h"
#include "gui/pages/schemes/panel_font.h"
#include "gui/shell/prompt.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/process/cyclogram.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/schemes/converter.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPicture>
#include <QToolTip>

#include <algorithm>
#include <limits>

// The tools' and painters' pictures live in a resource of the static GUI library; naming its
// initialiser here links it in wherever the canvas is.
static void init_scheme_resources()
{
    // The static local's initialiser runs once per process, so Q_INIT_RESOURCE is called only when
    // the first canvas is built and later canvases skip it.
    static const bool done = [] {
        Q_INIT_RESOURCE(schemes);
        return true;
    }();
    (void)done;
}

namespace {

// The constructor loads these into pictures_ in this order, so a picture's position in pictures_
// is its position in this list.
const char* const picture_names[] = { ":/images/msch_fan.png", ":/images/msch_fan32.png",
    ":/images/msch_lamp_icn.png", ":/images/msch_sound_icn.png", ":/images/msch_valve_icn.png",
    ":/images/msch_button_icn.png" };

// handle_colour fills the corner handles and the faceplate's resize square; mark_colour outlines
// the selected and current elements.
const QColor handle_colour(205, 20, 20);
const QColor mark_colour(25, 20, 200);

// Stored sizes are unsigned. Anything above INT_MAX becomes INT_MAX instead of wrapping negative
// in QRect and signed arithmetic: 0x80000000 gives 0x7FFFFFFF, not a negative int.
int to_int(std::uint32_t v)
{
    return static_cast<int>(std::min<std::uint32_t>(v, 0x7FFFFFFF));
}

// The middle of three unsigned values.
std::uint32_t median3u(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    // Traced: a=5, b=9, c=2 takes the first branch, max(2, min(5,9)) = 5. a=1, b=7, c=4 takes the
    // second, max(1, min(7,4)) = 4.
    return a >= c ? std::max(c, std::min(a, b)) : std::max(a, std::min(b, c));
}

// Only Shift, Ctrl, Alt and Meta are compared, so keypad and similar flags are ignored. Ctrl+Shift
// is not "exactly Ctrl", and Ctrl alone is.
bool exactly(Qt::KeyboardModifiers m, Qt::KeyboardModifier wanted)
{
    return (m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == wanted;
}

// The rectangle as stored in the element, which can differ from the one painting records in
// drawn_rects_.
QRect element_rect(const msch_element& e)
{
    return QRect(e.left, e.top, to_int(e.width), to_int(e.height));
}

} // namespace

// Kind none and anything past cyclo are refused. Kinds 10 to 13 appear only on panel_1601 panels,
// and below version 74 only kind 11 of them does. Kinds 14 and up need version 78. Example: on a
// panel_1601 of version 73, kind 12 gives false and kind 11 gives true.
bool msch_kind_shown(std::uint32_t kind, std::uint32_t device_type, int version)
{
    if (kind == msch_element_definition::none || kind > msch_element_definition::cyclo)
        return false;
    const bool large = device_type == device_code::panel_1601;
    if (kind >= 10 && kind <= 13) {
        if (!large)
            return false;
        if (version < 74 && kind != 11)
            return false;
    }
    if (kind >= 14 && version < 78)
        return false;
    return true;
}

// Checked against the panel's version and the project root's lists. Kind 8 needs version 68 or
// more, a panel that is not of device type 1585, and a non-empty regs list. Kind 16 needs a
// non-empty stages list. A null root refuses both.
bool msch_kind_enabled(std::uint32_t kind, const panel& p, const zelta7* root)
{
    const int v = p.ver.modpo;
    if ((kind == 7 || kind == 8) && v < 68)
        return false;
    if (kind == 9 && v < 71)
        return false;
    if (kind == 16 && (root == nullptr || root->stages.size() == 0))
        return false;
    if (kind == 8 && (p.is_device_type_1585() || root == nullptr || root->regs.size() == 0))
        return false;
    return true;
}

// ---- construction and binding ------------------------------------------------------------

msch_canvas::msch_canvas(QWidget* parent, msch_props_editor* props) : QWidget(parent), props_(props)
{
    // The resources must be registered before the loop below loads pictures from them.
    init_scheme_resources();
    setObjectName(QStringLiteral("canvas"));
    // A starting size only; update_size later sets the size from the bound sheet.
    setFixedSize(1024, 718);
    setFocusPolicy(Qt::ClickFocus);
    setAutoFillBackground(true);
    // Mouse tracking sends moves with no button held to mouseMoveEvent, which shows the hover
    // tooltip in mode 0.
    setMouseTracking(true);
    setAcceptDrops(true);
    for (const char* name : picture_names)
        pictures_.emplace_back(QString::fromLatin1(name));
    // The filter takes the canvas as its QObject parent, so it is destroyed with the canvas. It
    // catches the clipboard shortcuts before any window shortcut can take them.
    installEventFilter(new canvas_ater(this));
}

msch_canvas::~msch_canvas() = default;

// Every pointer into the previous sheet's elements is dropped, and the history is bound to the new
// sheet's own, so each sheet undoes only its own edits. is_face_ is cached here for the size and
// margin rules.
void msch_canvas::set_screen(msch_screen* scheme)
{
    screen_ = scheme;
    is_face_ = scheme != nullptr && scheme->is_face();
    current_ = nullptr;
    selection_.clear();
    drawn_rects_.clear();
    mouse_mode_ = 0;
    handle_ = -1;
    history_ = scheme != nullptr ? &scheme->history : nullptr;
}

panel* msch_canvas::screen_panel() const
{
    return screen_ != nullptr ? find_parent_panel(*screen_) : nullptr;
}

// With no bound sheet or no parent panel, the version reads -1 and the type reads 0 below; these
// values fail every version and type test in this file.
int msch_canvas::panel_version() const
{
    const panel* p = screen_panel();
    return p != nullptr ? p->ver.modpo : -1;
}

std::uint32_t msch_canvas::panel_type() const
{
    const panel* p = screen_panel();
    return p != nullptr ? p->ver.modif.value() : 0;
}

// A faceplate's width is its own stored size. A scheme's width is the large size on panels of type
// 1601 and the normal size otherwise. With no sheet it is the normal width.
int msch_canvas::canvas_width() const
{
    if (screen_ == nullptr)
        return to_int(msch_canvas_size::width);
    if (is_face_)
        return to_int(screen_->face_size_x);
    const panel* p = screen_panel();
    return to_int(p != nullptr && p->is_device_type_1601() ? msch_canvas_size::large_width : msch_canvas_size::width);
}

// Same rule as the width: the faceplate's stored height, else the large or normal scheme height by
// panel type.
int msch_canvas::canvas_height() const
{
    if (screen_ == nullptr)
        return to_int(msch_canvas_size::height);
    if (is_face_)
        return to_int(screen_->face_size_y);
    const panel* p = screen_panel();
    return to_int(p != nullptr && p->is_device_type_1601() ? msch_canvas_size::large_height : msch_canvas_size::height);
}

// fit refits every element before refresh_drawn_rects records the rectangles, so the recorded
// rectangles reflect the fitted sizes. adopt_drawn_geometry runs after the refresh because it
// reads drawn_rects_, and it changes only the selected elements.
void msch_canvas::update_size(bool fit)
{
    setFixedSize(canvas_width(), canvas_height());
    if (screen_ != nullptr) {
        QPalette pal = palette();
        // The window role fills the background that autoFillBackground paints, in the sheet's
        // colour converted from 565.
        pal.setColor(QPalette::Window, color565_to_qcolor(screen_->color));
        setPalette(pal);
        if (fit)
            fit_all_elements();
        refresh_drawn_rects();
        // Binding the sheet to a selected element refreshes the canvas too; only an edit may
        // give the element the size it is drawn at.
        if (fit)
            adopt_drawn_geometry();
    }
    update();
}

void msch_canvas::load_props(bool element)
{
    // With element true and a current element, the element is bound; otherwise the sheet is. When
    // no sheet is bound either, the editor is bound to null and nothing is loaded.
    unit* u = element && current_ != nullptr ? static_cast<unit*>(current_) : static_cast<unit*>(screen_);
    props_->bind(u);
    if (u != nullptr)
        props_->load(*u);
}

// Setting the element that is already current reloads and emits nothing. Setting null always
// clears the selection, even when current_ was already null.
void msch_canvas::set_current(msch_element* e)
{
    if (e != current_) {
        current_ = e;
        load_props(e != nullptr);
        if (e != nullptr)
            emit element_changed(e);
    }
    if (e == nullptr)
        selection_.clear();
}

void msch_canvas::show_screen_props()
{
    load_props(false);
    emit element_changed(nullptr);
}

void msch_canvas::select_only(msch_element* e)
{
    selection_.clear();
    if (e != nullptr)
        selection_.push_back(e);
}

void msch_canvas::clear_selection()
{
    selection_.clear();
}

msch_element* msch_canvas::element_at(const QPoint& p) const
{
    if (screen_ == nullptr)
        return nullptr;
    // Walks from last to first, so where elements overlap the last one painted, which is the
    // topmost, wins. An element with no recorded rectangle yet is skipped. With an empty sheet the
    // loop never runs.
    for (std::size_t i = screen_->size(); i-- > 0;) {
        msch_element& e = screen_->at(i);
        const auto r = drawn_rects_.find(&e);
        // normalized() makes a recorded rectangle with negative width or height still hit.
        if (r != drawn_rects_.end() && r->normalized().contains(p))
            return &e;
    }
    return nullptr;
}

QRect msch_canvas::handle_rect(const QRect& r, int corner)
{
    // Corners are numbered clockwise from the top left: 0 top left, 1 top right, 2 bottom right, 3
    // bottom left. QRect from two points is inclusive, so the handle is 11 by 11: a corner at
    // (100,50) gives (95,45) to (105,55).
    const QPoint c = corner == 0 ? r.topLeft() : corner == 1 ? r.topRight() : corner == 2 ? r.bottomRight() : r.bottomLeft();
    return QRect(QPoint(c.x() - 5, c.y() - 5), QPoint(c.x() + 5, c.y() + 5));
}

QRect msch_canvas::face_handle_rect() const
{
    // An 11 by 11 square at the bottom right, 6 px in from the edges: on a 512 by 359 faceplate it
    // covers (501,348) to (511,358).
    return QRect(canvas_width() - 6 - 5, canvas_height() - 6 - 5, 11, 11);
}

// These kinds get no corner handles drawn by draw_handles.
bool msch_canvas::has_handles(std::uint32_t kind)
{
    switch (kind) {
    case 1: case 2: case 8: case 13: case 14: case 16:
        return false;
    default:
        return true;
    }
}

// The selected element earliest in the sheet's list, which is painted first. Indices are compared
// as unsigned, so a negative index counts as the largest. It is the reference box for relative
// alignment and gets the red mark.
const msch_element* msch_canvas::min_position_element() const
{
    const msch_element* best = nullptr;
    for (const msch_element* e : selection_)
        if (best == nullptr || static_cast<unsigned>(e->index()) < static_cast<unsigned>(best->index()))
            best = e;
    return best;
}

// A button's faceplate when it opens one that the panel has.
const msch_screen* msch_canvas::opened_face(const msch_element* e) const
{
    // Only a button element with a faceplate button, whose number lies inside the panel's
    // faceplate list, yields a faceplate. Every other case gives null, so callers need no range
    // checks of their own.
    if (e == nullptr || e->type.value() != msch_element_definition::button || !e->has_mnemo_button())
        return nullptr;
    const panel* p = screen_panel();
    if (p == nullptr || e->butt_mnemo_num >= p->screens.faces().size())
        return nullptr;
    return &p->screens.faces().at(e->butt_mnemo_num);
}

// ---- painting ----------------------------------------------------------------------------

void msch_canvas::paintEvent(QPaintEvent*)
{
    // Without a sheet nothing is painted beyond the widget's own background fill.
    if (screen_ == nullptr)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), color565_to_qcolor(screen_->color));
    painter.setRenderHint(QPainter::Antialiasing, true);
    paint_pass(painter);
}

// Rebuilds drawn_rects_ outside paintEvent, because release, drops, z-order, alignment and undo
// need rectangles for the present element list before the next repaint. Each entry starts as the
// stored rectangle before the element's painter runs on the recording. adopt_drawn_geometry later
// copies these entries back into the elements.
void msch_canvas::refresh_drawn_rects()
{
    if (screen_ == nullptr)
        return;
    // Only the rectangles count here; a recording has no pixels to spend time on.
    QPicture recording;
    QPainter painter(&recording);
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawn_rects_.clear();
    for (msch_element& e : *screen_) {
        drawn_rects_[&e] = element_rect(e);
        draw_elements(e, painter);
    }
}

void msch_canvas::paint_pass(QPainter& painter)
{
    // Cleared on every paint so entries for removed elements do not linger; reserve(8) is only a
    // capacity hint.
    drawn_rects_.clear();
    drawn_rects_.reserve(8);
    const int w = canvas_width();
    const int h = canvas_height();
    // The order of the steps below is the stacking order: background, faceplate frame, grid,
    // resize square, faceplate preview, elements with borders, rubber band, selection marks,
    // current mark, handles. Each later step is painted over the earlier ones.
    if (background_ && !background_->isNull())
        painter.drawImage(QRect(0, 0, w, h), *background_);
    if (is_face_)
        draw_face_frame(painter);
    draw_grid(painter);
    // The resize square shows only while no element is current; a press on it makes no element
    // current.
    if (is_face_ && current_ == nullptr) {
        painter.save();
        painter.setBrush(QBrush(handle_colour));
        painter.drawRect(face_handle_rect());
        painter.restore();
    }
    draw_face_preview(painter);
    for (msch_element& e : *screen_) {
        drawn_rects_[&e] = element_rect(e);
        draw_elements(e, painter);
        if (screen_->show_borders) {
            painter.save();
            painter.setPen(QColor(25, 25, 25));
            painter.setBrush(Qt::NoBrush);
            // The border uses the rectangle recorded for the element, after its painter has run.
            painter.drawRect(drawn_rects_.value(&e));
            painter.restore();
        }
    }
    // A press leaves a 0 by 0 band (p to p minus one), which isEmpty reports, so nothing is drawn
    // until a drag stretches it.
    if (!rubber_band_.isEmpty()) {
        painter.save();
        painter.setPen(Qt::DashLine);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rubber_band_.normalized());
        painter.restore();
    }
    draw_selection(painter);
    draw_current(painter);
    // The handles of every selected element are painted last, so they sit above all elements.
    for (const msch_element* e : selection_)
        draw_handles(painter, *e);
}

void msch_canvas::draw_face_frame(QPainter& painter)
{
    const QRect frame(0, 0, canvas_width(), canvas_height());
    // The frame is the whole canvas, and the bar runs along its top. Its 40 px height matches the
    // top margin that clamp_to_canvas keeps on faceplates, so elements stay below the bar.
    draw_caption_bar(painter, frame, 0, 0, canvas_width(), to_qstring(screen_->caption),
        color565_to_qcolor(screen_->color));
}

void msch_canvas::draw_caption_bar(QPainter& painter, const QRect& frame, int x, int y, int width,
    const QString& caption, const QColor& fill)
{
    painter.save();
    // A null frame, as the preview passes, skips the black 1 px border and inner fill; the bar is
    // drawn either way.
    if (!frame.isNull()) {
        painter.fillRect(frame, Qt::black);
        painter.fillRect(frame.adjusted(1, 1, -1, -1), fill);
    }
    const QRect bar(x, y, width, 40);
    painter.setPen(Qt::black);
    painter.setBrush(QColor(240, 240, 240));
    painter.drawRect(bar);
    painter.setFont(msch_paint::panel_font(23, false));
    // The caption starts 69 px right of the bar's left edge and is centred vertically.
    painter.drawText(bar.adjusted(69, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
    painter.restore();
}

void msch_canvas::draw_grid(QPainter& painter)
{
    if (!screen_->is_grid)
        return;
    const int w = canvas_width();
    const int h = canvas_height();
    // The grid is drawn into a transparent image that is then laid over the canvas. The max with 1
    // keeps the image non-null for a zero width or height.
    QImage grid(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32);
    grid.fill(0x00FFFFFFu);
    {
        QPainter gp(&grid);
        // The stored values are taken directly as Qt::GlobalColor and Qt::PenStyle numbers.
        const auto colour = static_cast<Qt::GlobalColor>(screen_->grid_color.value());
        const auto style = static_cast<Qt::PenStyle>(screen_->grid_style.value());
        gp.setPen(QPen(QBrush(colour, Qt::SolidPattern), 0.1, style));
        // Steps of 0 would draw without end; the sheet keeps them at 1 or more.
        const int sx = std::max(1, to_int(screen_->step_x));
        const int sy = std::max(1, to_int(screen_->step_y));
        // Example: w = 1024 and sx = 20 give i from 0 to 51, so lines run at x = 0, 20 … 1020.
        for (int i = 0; i <= w / sx; ++i)
            gp.drawLine(i * sx, 0, i * sx, h);
        for (int i = 0; i <= h / sy; ++i)
            gp.drawLine(0, i * sy, w, i * sy);
    }
    painter.drawImage(QRect(0, 0, w, h), grid);
}

void msch_canvas::draw_face_preview(QPainter& painter)
{
    const msch_screen* face = opened_face(current_);
    if (face == nullptr)
        return;
    // The preview area is the current button's mnemo_x and mnemo_y, with the opened faceplate's
    // size. The press and move handlers drag the same rectangle in mouse mode 3.
    const QRect area(to_int(current_->mnemo_x), to_int(current_->mnemo_y), to_int(face->face_size_x),
        to_int(face->face_size_y));
    painter.save();
    painter.fillRect(area, QBrush(Qt::black, Qt::Dense7Pattern));
    painter.restore();
    // No frame is passed, so only the caption bar is drawn over the shaded area, and the empty
    // fill colour is never used.
    draw_caption_bar(painter, QRect(), area.x(), area.y(), area.width(), to_qstring(face->caption), QColor());
}

void msch_canvas::draw_selection(QPainter& painter)
{
    if (selection_.empty())
        return;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(mark_colour, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (const msch_element* e : selection_)
        painter.drawRect(drawn_rects_.value(e));
    // With two or more selected, the lowest-index element gets a 2 px red outline; it is the
    // reference box that on_rel_align aligns the others to.
    if (selection_.size() >= 2) {
        const msch_element* lowest = min_position_element();
        painter.setPen(QPen(Qt::red, 2));
        painter.drawRect(drawn_rects_.value(lowest));
    }
}

void msch_canvas::draw_current(QPainter& painter)
{
    if (current_ == nullptr)
        return;
    // value() gives a null rectangle when the current element has no entry yet.
    const QRect r = drawn_rects_.value(current_);
    painter.setPen(QPen(mark_colour, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(QBrush(Qt::black, Qt::Dense7Pattern));
    painter.drawRect(r);
    draw_handles(painter, *current_);
}

void msch_canvas::draw_handles(QPainter& painter, const msch_element& e)
{
    if (!has_handles(e.type.value()))
        return;
    painter.setBrush(QBrush(handle_colour));
    const QRect r = drawn_rects_.value(&e);
    for (int c = 0; c < 4; ++c)
        painter.drawRect(handle_rect(r, c));
}

void msch_canvas::draw_elements(const msch_element& e, QPainter& painter)
{
    painter.save();
    // Dispatch by kind number. Kind 2 is further split by its channel: channels for which is_do
    // holds go by icon, channels of group 160 take the icon-text painter with mode 1, and the rest
    // take paint_icon_other. Unlisted kinds draw nothing.
    switch (e.type.value()) {
    case 1: paint_value(e, painter); break;
    case 2: {
        const cnumber& ch = e.channel;
        if (ch.is_do()) {
            switch (e.icon.value()) {
            case msch_icon_definition::pump: paint_icon(e, painter); break;
            case msch_icon_definition::valve: paint_icon_text(e, painter, 0); break;
            case msch_icon_definition::fan: paint_icon_style3(e, painter); break;
            default: break;
            }
        } else if (ch.group == 160) {
            paint_icon_text(e, painter, 1);
        } else {
            paint_icon_other(e, painter);
        }
        break;
    }
    case 3: paint_banner(e, painter); break;
    case 4: paint_bar(e, painter); break;
    case 5: paint_gauge(e, painter); break;
    case 6: paint_stream(e, painter); break;
    case 7: paint_trend(e, painter); break;
    case 8: paint_control(e, painter); break;
    case 9: paint_button(e, painter); break;
    case 10: paint_cbar(e, painter); break;
    case 11: paint_param(e, painter); break;
    case 12: paint_cvalue(e, painter); break;
    case 13: paint_radio(e, painter); break;
    case 14: paint_time(e, painter); break;
    case 15: paint_image(e, painter); break;
    case 16: paint_cyclo(e, painter); break;
    default: break;
    }
    painter.restore();
}

// ---- mouse -------------------------------------------------------------------------------

msch_element* msch_canvas::find_handle(const QPoint& p)
{
    // handle_ is reset on every search, so a miss leaves -1. Only the selected elements' handles
    // are tested, in selection order, and the first hit wins.
    handle_ = -1;
    for (msch_element* e : selection_) {
        const QRect r = drawn_rects_.value(e);
        for (int c = 0; c < 4; ++c)
            if (handle_rect(r, c).contains(p)) {
                handle_ = c;
                return e;
            }
    }
    return nullptr;
}

void msch_canvas::mousePressEvent(QMouseEvent* event)
{
    if (screen_ == nullptr)
        return;
    const QPoint p = event->pos();
    // The right button only opens the state menu of the current element; it changes neither the
    // selection nor the mouse mode.
    if (event->button() == Qt::RightButton) {
        if (current_ != nullptr)
            show_state_menu(p);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Handles are tested before element bodies, so a handle lying over a neighbour resizes the
    // selected element.
    msch_element* el = find_handle(p);
    bool face_size = false;
    if (el == nullptr) {
        // The faceplate resize square: no element stays current or selected, handle_ becomes -2,
        // and mouse_mode_ becomes 1 further down so moves resize the faceplate.
        if (is_face_ && face_handle_rect().contains(p)) {
            set_current(nullptr);
            selection_.clear();
            handle_ = -2;
            face_size = true;
        } else {
            el = element_at(p);
            // A press inside the current button's faceplate preview, with no element under it,
            // starts mode 3, a drag of the preview. It returns before set_current, so the button
            // stays current.
            const msch_screen* face = opened_face(current_);
            if (el == nullptr && face != nullptr
                && QRect(to_int(current_->mnemo_x), to_int(current_->mnemo_y), to_int(face->face_size_x),
                       to_int(face->face_size_y))
                       .contains(p)) {
                mouse_mode_ = 3;
                press_point_ = last_point_ = p;
                return;
            }
        }
    }
    // A press on empty space passes null here, which clears the selection.
    if (!face_size)
        set_current(el);
    const bool ctrl = exactly(event->modifiers(), Qt::ControlModifier);
    // Cases: Ctrl-click on a selected element removes it from the selection, leaves no element
    // current and starts no drag. A plain click on a selected element keeps the group and drags it
    // (mode 1). A click on an unselected element replaces the selection, or adds to it with Ctrl.
    // Empty space starts a rubber band (mode 2).
    const bool selected
        = current_ != nullptr && std::find(selection_.begin(), selection_.end(), current_) != selection_.end();
    if (selected) {
        mouse_mode_ = 1;
        if (ctrl) {
            selection_.erase(std::find(selection_.begin(), selection_.end(), current_));
            current_ = nullptr;
            load_props(false);
            mouse_mode_ = 0;
        }
    } else if (current_ != nullptr) {
        mouse_mode_ = 1;
        if (!ctrl)
            selection_.clear();
        selection_.push_back(current_);
    } else {
        mouse_mode_ = handle_ == -2 ? 1 : 2;
    }
    press_point_ = last_point_ = p;
    // The band starts empty at the press point; moves set its bottom right.
    rubber_band_ = QRect(p, QPoint(p.x() - 1, p.y() - 1));
    update();
}

void msch_canvas::mouseMoveEvent(QMouseEvent* event)
{
    // A locked sheet ignores every move, including rubber bands and tooltips.
    if (screen_ == nullptr || screen_->locked)
        return;
    const QPoint pos = event->pos();
    // The delta is measured from last_point_, which is reset at the end of each handled move, so
    // successive steps add up to the whole drag.
    const int dx = pos.x() - last_point_.x();
    const int dy = pos.y() - last_point_.y();
    if (mouse_mode_ == 1) {
        // Resizing these kinds by a handle does nothing; the move returns before anything is
        // changed.
        if (handle_ >= 0 && current_ != nullptr) {
            switch (current_->type.value()) {
            case 1: case 2: case 13: case 14: case 16:
                return;
            default:
                break;
            }
        }
        msch_element* c = current_;
        // Each lambda moves one edge, and only when x_in_canvas or y_in_canvas accepts the edge's
        // new position. The left and top edges also change the size so the opposite edge stays
        // put: left 100, width 50 and dx = 10 give left 110 and width 40, with the right edge
        // still at 150.
        const auto left_edge = [&] {
            if (x_in_canvas(c->left + dx)) {
                c->left += dx;
                c->width = static_cast<std::uint32_t>(to_int(c->width) - dx);
            }
        };
        const auto top_edge = [&] {
            if (y_in_canvas(c->top + dy)) {
                c->top += dy;
                c->height = static_cast<std::uint32_t>(to_int(c->height) - dy);
            }
        };
        const auto right_edge = [&] {
            if (x_in_canvas(c->left + to_int(c->width) + dx))
                c->width = static_cast<std::uint32_t>(to_int(c->width) + dx);
        };
        const auto bottom_edge = [&] {
            if (y_in_canvas(c->top + to_int(c->height) + dy))
                c->height = static_cast<std::uint32_t>(to_int(c->height) + dy);
        };
        if (handle_ >= 0 && c != nullptr) {
            // Corner 0 moves the left and top edges, 1 the right and top, 2 the right and bottom,
            // 3 the left and bottom.
            if (handle_ == 0 || handle_ == 3)
                left_edge();
            if (handle_ == 1 || handle_ == 2)
                right_edge();
            if (handle_ == 0 || handle_ == 1)
                top_edge();
            if (handle_ == 2 || handle_ == 3)
                bottom_edge();
        } else if (handle_ == -2) {
            // The faceplate size goes through median3 with 100 and 512 for the width and 100 and
            // 359 for the height. The sheet's properties are reloaded so the fields follow the
            // drag.
            screen_->face_size_x = static_cast<std::uint32_t>(median3(512, to_int(screen_->face_size_x) + dx, 100));
            screen_->face_size_y = static_cast<std::uint32_t>(median3(359, to_int(screen_->face_size_y) + dy, 100));
            load_props(false);
            emit element_changed(nullptr);
        } else if (handle_ == -1) {
            // Dragging a body moves the whole selection by the same delta. Each element goes
            // through median3 with 0 and the canvas size less its own size, so each is limited on
            // its own.
            for (msch_element* e : selection_) {
                e->left = median3(0, e->left + dx, canvas_width() - to_int(e->width));
                e->top = median3(0, e->top + dy, canvas_height() - to_int(e->height));
            }
        }
        // After any of these, the current element is clamped to the canvas and refitted by
        // fit_element.
        if (current_ != nullptr) {
            clamp_to_canvas(*current_);
            fit_element(*current_);
        }
    } else if (mouse_mode_ == 3) {
        // Mode 3 moves the preview, going through median3 with 0 and the canvas size less the
        // faceplate's size.
        if (const msch_screen* face = opened_face(current_)) {
            current_->mnemo_x = static_cast<std::uint32_t>(
                median3(0, to_int(current_->mnemo_x) + dx, canvas_width() - to_int(face->face_size_x)));
            current_->mnemo_y = static_cast<std::uint32_t>(
                median3(0, to_int(current_->mnemo_y) + dy, canvas_height() - to_int(face->face_size_y)));
        }
    } else if (mouse_mode_ == 2) {
        // The band may be inverted while dragging up or left; drawing and release normalise it.
        rubber_band_.setBottomRight(pos);
    } else {
        // Mode 0 is a hover with no button held, tracked because of setMouseTracking.
        show_tooltip(pos, event->globalPos());
    }
    update();
    last_point_ = pos;
}

void msch_canvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (screen_ == nullptr || event->button() != Qt::LeftButton) {
        mouse_mode_ = 0;
        return;
    }
    // The rectangles of the last move are taken as drawn even when no repaint came between
    // the move and the release.
    if (mouse_mode_ == 1 || mouse_mode_ == 3)
        refresh_drawn_rects();
    // The drawn rectangles become the selected elements' stored geometry and the property fields
    // follow. A step is pushed only when the pointer ended more than 1 px from the press, by
    // squared distance: (1,0) gives 1 and pushes nothing, while (1,1) gives 2 and pushes a step.
    if (mouse_mode_ == 1 && current_ != nullptr) {
        adopt_drawn_geometry();
        props_->update_geometry();
        update();
        const QPoint d = press_point_ - last_point_;
        if (d.x() * d.x() + d.y() * d.y() > 1)
            push_history();
        // With the grid and its magnet on, every selected element is snapped to the grid.
        if (screen_->is_grid && screen_->is_magnete)
            for (msch_element* e : selection_)
                snap_to_grid(*e, screen_->step_x, screen_->step_y);
    } else if (mouse_mode_ == 3) {
        adopt_drawn_geometry();
        props_->update_geometry();
        update();
    } else if (mouse_mode_ == 2) {
        // Only elements whose stored rectangle lies wholly inside the band are selected. The
        // inclusive corner left + width - 1 matches QRect's contains: an element at (10,10) of
        // size 20 gives (10,10) to (29,29), which a band from (5,5) to (29,29) holds.
        const QRect band = rubber_band_.normalized();
        selection_.clear();
        for (msch_element& e : *screen_) {
            const QRect own(QPoint(e.left, e.top),
                QPoint(e.left + to_int(e.width) - 1, e.top + to_int(e.height) - 1));
            if (band.contains(own))
                selection_.push_back(&e);
        }
        // With exactly one element caught, it becomes current and its properties are shown; with
        // none or several, the sheet's properties are shown.
        if (selection_.size() == 1) {
            msch_element* only = selection_.front();
            set_current(only);
        } else {
            show_screen_props();
        }
        // The band collapses to an empty rectangle at its corner, so it is no longer drawn.
        rubber_band_ = QRect(band.topLeft(), QPoint(band.left() - 1, band.top() - 1));
        update();
    }
    // Every release, handled or not, ends the drag mode.
    mouse_mode_ = 0;
}

void msch_canvas::show_tooltip(const QPoint& p, const QPoint& global)
{
    // The tooltip takes the first element in list order whose stored rectangle holds the point.
    const msch_element* found = nullptr;
    for (const msch_element& e : *screen_)
        if (element_rect(e).contains(p)) {
            found = &e;
            break;
        }
    if (found == nullptr) {
        QToolTip::hideText();
        return;
    }
    QString channels;
    if (found->type.value() == msch_element_definition::trend) {
        QStringList parts;
        // Each pen's flat channel index is turned into a reference. Pens whose chan is 0xFFFFFFFF,
        // or whose reference is not valid, are left out; the rest are joined with ';'.
        for (const msch_trend_chan& pen : found->trend.chans) {
            const cnumber ref = cnumber::from_flat_index(pen.chan);
            if (pen.chan != 0xFFFFFFFFu && ref.is_valid())
                parts << to_qstring(ref.to_display_text());
        }
        channels = parts.join(QLatin1Char(';'));
    } else {
        channels = to_qstring(found->channel.to_display_text());
    }
    const QString caption = to_qstring(found->type.caption());
    const std::uint32_t kind = found->type.value();
    const bool fan = kind == msch_element_definition::icon && found->icon.value() == msch_icon_definition::fan;
    QString text;
    if ((kind == msch_element_definition::banner && panel_version() >= 71) || fan
        || kind == msch_element_definition::button) {
        // The state is shown counting from 1. A fan uses bit 0 of preview_state, two states; the
        // other kinds use the low two bits, four states. Example: preview_state 6 shows 1 on a fan
        // and 3 on a banner.
        const std::uint32_t shown = fan ? (found->preview_state & 1) + 1 : (found->preview_state & 3) + 1;
        text = tr("%1(%2) st.%3").arg(caption, channels).arg(shown);
    } else {
        text = QStringLiteral("%1(%2)").arg(caption, channels);
    }
    QToolTip::showText(global, text, this);
}

void msch_canvas::show_state_menu(const QPoint& p)
{
    if (current_ == nullptr)
        return;
    QMenu menu(tr("Context menu"), this);
    const int v = panel_version();
    const std::uint32_t kind = current_->type.value();
    // The number of states offered: 4 for banners from version 71; 4 for buttons on panel_1601
    // from version 74, else 2; 2 for fan icons; 8 for images. Any other kind gets 0 and an empty
    // menu.
    int count = 0;
    if (kind == msch_element_definition::banner && v >= 71)
        count = 4;
    else if (kind == msch_element_definition::button)
        count = panel_type() == device_code::panel_1601 && v >= 74 ? 4 : 2;
    else if (kind == msch_element_definition::icon && current_->icon.value() == msch_icon_definition::fan)
        count = 2;
    else if (kind == msch_element_definition::image)
        count = 8;
    using slot = void (msch_canvas::*)();
    // The array's order matches the loop index, so action i is connected to the slot of state i +
    // 1.
    const slot state_slots[8] = { &msch_canvas::on_menu_state1, &msch_canvas::on_menu_state2, &msch_canvas::on_menu_state3,
        &msch_canvas::on_menu_state4, &msch_canvas::on_menu_state5, &msch_canvas::on_menu_state6,
        &msch_canvas::on_menu_state7, &msch_canvas::on_menu_state8 };
    for (int i = 0; i < count; ++i) {
        QAction* a = menu.addAction(tr("State%1").arg(i + 1));
        a->setObjectName(QStringLiteral("state%1").arg(i + 1));
        a->setCheckable(true);
        // The action is checked when preview_state equals its zero-based index.
        a->setChecked(static_cast<int>(current_->preview_state) == i);
        connect(a, &QAction::triggered, this, state_slots[i]);
    }
    run_menu(menu, mapToGlobal(p));
}

void msch_canvas::set_view_state(int state)
{
    // The state is stored without a range check or a repaint.
    if (current_ != nullptr)
        current_->preview_state = static_cast<std::uint32_t>(state);
}

// ---- keys --------------------------------------------------------------------------------

void msch_canvas::keyPressEvent(QKeyEvent* event)
{
    if (screen_ == nullptr)
        return;
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // With nothing selected, any key, and Escape always, first clears the current element and the
    // selection and shows the sheet's properties. The key is then handled as usual: Ctrl+A still
    // selects everything, and Escape falls through to the last branch and is passed on.
    if (selection_.empty() || key == Qt::Key_Escape) {
        current_ = nullptr;
        selection_.clear();
        load_props(false);
        emit element_changed(nullptr);
        // Dropping the selection edits nothing, so nothing is refitted.
        update_size(false);
    }
    // Delete is always accepted, even when nothing is selected to delete.
    if (key == Qt::Key_Delete) {
        if (!selection_.empty())
            delete_selection();
        event->accept();
        return;
    }
    const bool ctrl = exactly(mods, Qt::ControlModifier);
    if (ctrl && key == Qt::Key_D && !selection_.empty()) {
        duplicate();
        event->accept();
    } else if ((key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down)
        && !selection_.empty()) {
        move_selection(key, mods);
        event->accept();
    } else if (ctrl && key == Qt::Key_A && screen_->size() > 0) {
        selection_.clear();
        for (msch_element& e : *screen_)
            selection_.push_back(&e);
        update_size(false);
        event->accept();
    } else if (ctrl && key == Qt::Key_Z) {
        undo();
        event->accept();
        update_size();
    } else if (ctrl && key == Qt::Key_Y) {
        redo();
        event->accept();
        update_size();
    } else {
        // Keys the canvas has no use for go on to the page and the window.
        event->ignore();
    }
}

void msch_canvas::delete_selection()
{
    // Selected elements are gathered by index, the rest are copied out, and the sheet is emptied
    // and refilled. Every element object is therefore new, which is why the selection and current
    // pointers are dropped before the refill.
    std::vector<int> gone;
    for (const msch_element* e : selection_)
        gone.push_back(e->index());
    std::deque<msch_element> kept;
    for (const msch_element& e : *screen_)
        if (std::find(gone.begin(), gone.end(), e.index()) == gone.end())
            kept.push_back(e);
    selection_.clear();
    current_ = nullptr;
    screen_->resize(0);
    for (const msch_element& e : kept)
        screen_->push_back(e);
    // The rectangles are recorded again for the new element objects before the repaint and the
    // history step.
    refresh_drawn_rects();
    load_props(false);
    update();
    push_history();
    emit element_changed(nullptr);
}

void msch_canvas::move_selection(int key, Qt::KeyboardModifiers mods)
{
    // Ctrl moves 5 px, Alt 10 px, and otherwise 1 px. Ctrl+Alt is neither exactly Ctrl nor exactly
    // Alt, so it moves 1 px.
    const int step = exactly(mods, Qt::ControlModifier) ? 5 : exactly(mods, Qt::AltModifier) ? 10 : 1;
    for (msch_element* e : selection_) {
        if (key == Qt::Key_Left)
            e->left -= step;
        else if (key == Qt::Key_Up)
            e->top -= step;
        else if (key == Qt::Key_Right)
            e->left += step;
        else
            e->top += step;
        // Each element is clamped on its own, so a group pressed against an edge can close up.
        clamp_to_canvas(*e);
    }
    push_history();
    update_size();
    // The property fields show geometry only when exactly one element is selected.
    if (selection_.size() == 1 && current_ != nullptr)
        props_->update_geometry();
}

// ---- z-order and alignment ---------------------------------------------------------------

namespace {

// The table value the triggering action carries; false when no action triggered the slot.
bool action_value(const QObject* sender, std::uint32_t& value)
{
    const auto* action = qobject_cast<const QAction*>(sender);
    if (action == nullptr)
        return false;
    // The action's data is read as an int and reinterpreted as the unsigned table value.
    value = static_cast<std::uint32_t>(action->data().toInt());
    return true;
}

// Positions and sizes from a project file may be anything: sums of them stay inside the
// stored range instead of overflowing.
int clamped_position(std::int64_t v)
{
    // Example: a left of 2147483000 plus a width of 1000 is 2147484000 in 64 bits, which becomes
    // 2147483647 instead of wrapping negative.
    return static_cast<int>(std::max<std::int64_t>(std::numeric_limits<std::int32_t>::min(),
        std::min<std::int64_t>(std::numeric_limits<std::int32_t>::max(), v)));
}

std::int64_t half_of(std::uint32_t size)
{
    // Rounds down: a width of 15 gives 7.
    return static_cast<std::int64_t>(size / 2);
}

struct align_box {
    std::int64_t left, top, width, height;
};

// Writes the aligned coordinate of e within the reference box r (an element or the canvas).
void align_to(msch_element& e, std::uint32_t how, const align_box& r)
{
    const std::int64_t w = e.width;
    const std::int64_t h = e.height;
    switch (how) {
    case msch_rel_align_definition::bottom: e.top = clamped_position(r.top + r.height - h); break;
    case msch_rel_align_definition::left: e.left = clamped_position(r.left); break;
    case msch_rel_align_definition::right: e.left = clamped_position(r.left + r.width - w); break;
    case msch_rel_align_definition::top: e.top = clamped_position(r.top); break;
    case msch_rel_align_definition::vcenter:
        e.top = clamped_position(r.top + r.height / 2 - half_of(e.height));
        break;
    case msch_rel_align_definition::hcenter:
        e.left = clamped_position(r.left + r.width / 2 - half_of(e.width));
        break;
    // Values outside the table leave the element unchanged.
    default: break;
    }
}

} // namespace

void msch_canvas::on_z_order()
{
    std::uint32_t raw = 0;
    if (screen_ == nullptr || current_ == nullptr || !action_value(sender(), raw))
        return;
    // i is the current element's place in the list and j its place after the move; n is unchanged
    // by every case.
    const msch_z_order order(raw);
    const std::size_t i = static_cast<std::size_t>(current_->index());
    const std::size_t n = screen_->size();
    std::size_t j = i;
    // The selection goes to the moved element alone, and the old pointers may not survive
    // the list's removal and insertion.
    selection_.clear();
    drawn_rects_.clear();
    switch (order.value()) {
    case msch_z_order_definition::z_bottom:
    case msch_z_order_definition::z_top: {
        // The element is copied before removal; then it is inserted at the front for z_bottom or
        // appended for z_top. After one removal and one append the list again has n elements, so
        // the appended copy sits at n - 1.
        const msch_element moved = *current_;
        // The element object itself goes: the sheet must let go of it as well.
        current_ = nullptr;
        screen_->remove(i);
        if (order.value() == msch_z_order_definition::z_bottom) {
            screen_->insert(0, moved);
            j = 0;
        } else {
            screen_->push_back(moved);
            j = n - 1;
        }
        break;
    }
    case msch_z_order_definition::z_down:
        // z_down swaps with the previous element; at index 0, j equals i and the swap changes
        // nothing.
        j = i == 0 ? i : i - 1;
        screen_->swap_elements(i, j);
        break;
    default:
        // Any other order value swaps with the next element; at the last index, j equals i and
        // nothing changes. Example: n = 5 and i = 4 give j = 4 and no history step.
        j = i + 1 == n ? i : i + 1;
        screen_->swap_elements(i, j);
        break;
    }
    // The pointer is taken from the list afresh, after the removal or swap.
    msch_element* now = &screen_->at(j);
    set_current(now);
    select_only(now);
    refresh_drawn_rects();
    update();
    // A move that leaves the order as it was is no step of its own to undo.
    if (j != i)
        push_history();
    props_->update_geometry();
}

void msch_canvas::on_rel_align()
{
    std::uint32_t raw = 0;
    // Relative alignment needs at least two elements. The reference is the lowest-index selected
    // element, itself one of those aligned, and it stays where it is.
    if (screen_ == nullptr || selection_.size() < 2 || !action_value(sender(), raw))
        return;
    align_selection(msch_rel_align(raw).value(), min_position_element());
}

void msch_canvas::on_abs_align()
{
    std::uint32_t raw = 0;
    if (screen_ == nullptr || selection_.empty() || !action_value(sender(), raw))
        return;
    // Absolute alignment uses the whole canvas as the box, so even one selected element can be
    // aligned.
    align_selection(msch_abs_align(raw).value(), nullptr);
}

void msch_canvas::align_selection(std::uint32_t how, const msch_element* reference)
{
    // The reference is one of the aligned elements: its box is taken before any moves.
    const align_box r = reference != nullptr
        ? align_box { reference->left, reference->top, reference->width, reference->height }
        : align_box { 0, 0, canvas_width(), canvas_height() };
    bool moved = false;
    for (msch_element* e : selection_) {
        const int left = e->left;
        const int top = e->top;
        align_to(*e, how, r);
        // moved records whether any element's left or top changed, so an alignment that moves
        // nothing adds no history step.
        moved = moved || e->left != left || e->top != top;
    }
    refresh_drawn_rects();
    update();
    if (moved)
        push_history();
    if (current_ != nullptr)
        props_->update_geometry();
}

// ---- clipboard, limits, drops ------------------------------------------------------------

canvas_ater::canvas_ater(msch_canvas* canvas) : QObject(canvas), canvas_(canvas) {}

bool canvas_ater::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+C and Ctrl+Insert copy, and Ctrl+V and Shift+Insert paste, during the shortcut
    // override. Returning true after accepting consumes the override, so no window shortcut for
    // the same keys fires.
    if (watched == canvas_ && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers m = key->modifiers();
        const bool ctrl = exactly(m, Qt::ControlModifier);
        if (ctrl && (key->key() == Qt::Key_C || key->key() == Qt::Key_Insert)) {
            canvas_->copy();
            key->accept();
            return true;
        }
        if ((ctrl && key->key() == Qt::Key_V) || (exactly(m, Qt::ShiftModifier) && key->key() == Qt::Key_Insert)) {
            canvas_->paste();
            key->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void msch_canvas::copy()
{
    if (selection_.empty())
        return;
    // The clipboard holds copies, not pointers, so later moves or deletions do not change what
    // gets pasted. Each copy replaces the earlier contents.
    clipboard_.clear();
    for (const msch_element* e : selection_)
        clipboard_.push_back(*e);
}

std::uint32_t msch_canvas::element_limit() const
{
    // max_msch_elements(nullptr) is the limit with no panel, which used_element_count compares
    // against.
    return max_msch_elements(screen_panel());
}

std::uint32_t msch_canvas::used_element_count() const
{
    if (screen_ == nullptr)
        return 0;
    const panel* p = screen_panel();
    // The larger limit is shared by all schemes (or all faceplates) of the panel.
    if (p != nullptr && max_msch_elements(p) != max_msch_elements(nullptr))
        return is_face_ ? p->screens.faces().total_elements() : p->screens.mschs().total_elements();
    return static_cast<std::uint32_t>(screen_->size());
}

void msch_canvas::show_limit_message() const
{
    ask(nullptr, QMessageBox::NoIcon, QString(), tr("Mnemo max elements count %1 exceeded.").arg(element_limit()),
        { QStringLiteral("OK") }, 0, 0);
}

void msch_canvas::paste()
{
    if (screen_ == nullptr || clipboard_.empty())
        return;
    // Checked before anything is added: 95 used plus 6 copied against a limit of 100 refuses the
    // whole paste, and no element is added.
    if (used_element_count() + clipboard_.size() > element_limit()) {
        show_limit_message();
        return;
    }
    selection_.clear();
    // Pasted copies keep the positions they were copied at. The selection becomes the new copies,
    // and no element is made current.
    for (const msch_element& e : clipboard_) {
        screen_->push_back(e);
        selection_.push_back(&screen_->at(screen_->size() - 1));
    }
    push_history();
    update_size();
}

void msch_canvas::duplicate()
{
    // The same limit rule as paste, counting the selected elements to be copied.
    if (used_element_count() + selection_.size() > element_limit()) {
        show_limit_message();
        return;
    }
    // All copies are made and offset by the sheet's off_x and off_y before any is appended. The
    // last copy is reported through element_changed.
    std::vector<msch_element> copies;
    for (const msch_element* e : selection_) {
        copies.push_back(*e);
        copies.back().left += screen_->off_x;
        copies.back().top += screen_->off_y;
    }
    selection_.clear();
    for (const msch_element& e : copies) {
        screen_->push_back(e);
        selection_.push_back(&screen_->at(screen_->size() - 1));
    }
    push_history();
    update_size();
    if (!selection_.empty())
        emit element_changed(selection_.back());
}

std::uint32_t msch_canvas::dropped_kind(const QString& text, bool& refused, std::string& channel) const
{
    // Outputs are reset first, so a refusal leaves channel empty.
    refused = false;
    channel.clear();
    const cnumber ref = cnumber::parse(to_std_string(text));
    // Text that parses as a channel reference makes a value element bound to that channel. A
    // reference with no index, or with a group of 160 or more, is refused.
    if (ref.is_valid()) {
        if (ref.index == cnumber::none || ref.group >= 160) {
            refused = true;
            return 0;
        }
        channel = to_std_string(text);
        return msch_element_definition::value;
    }
    bool number = false;
    // Otherwise the trimmed text must be an unsigned kind number that the panel both shows and
    // enables. Example: "5 " gives kind 5 when that kind is allowed.
    const std::uint32_t n = text.trimmed().toUInt(&number);
    const panel* p = screen_panel();
    // Only a kind the tool row offers on this panel: anything else (a group's name, text of
    // another program) would make an element that draws nothing.
    if (!number || p == nullptr || !msch_kind_shown(n, p->ver.modif.value(), p->ver.modpo)
        || !msch_kind_enabled(n, *p, screen_->root())) {
        refused = true;
        return 0;
    }
    return n;
}

void msch_canvas::dragEnterEvent(QDragEnterEvent* event)
{
    if (screen_ == nullptr || !event->mimeData()->hasFormat(QStringLiteral("text/plain")))
        return;
    bool refused = false;
    std::string channel;
    // The text is judged on entry as well as on the drop, so a drag the drop would refuse is not
    // accepted here either.
    dropped_kind(event->mimeData()->text(), refused, channel);
    if (!refused)
        event->acceptProposedAction();
}

void msch_canvas::dropEvent(QDropEvent* event)
{
    if (screen_ == nullptr || !event->mimeData()->hasFormat(QStringLiteral("text/plain")))
        return;
    bool refused = false;
    std::string channel;
    const std::uint32_t kind = dropped_kind(event->mimeData()->text(), refused, channel);
    if (refused)
        return;
    // The dropped kind is recorded before the limit check, so it is kept even when the limit
    // refuses the drop.
    current_kind_ = msch_kind(kind);
    if (used_element_count() + 1 > element_limit()) {
        show_limit_message();
        return;
    }
    const QPoint d = event->pos();
    // The new element starts at the drop point, is clamped into the canvas, and is snapped when
    // the magnet is on. It then takes the dropped channel, if any.
    msch_element e(kind);
    e.left = d.x();
    e.top = d.y();
    clamp_to_canvas(e);
    if (screen_->is_grid && screen_->is_magnete)
        snap_to_grid(e, screen_->step_x, screen_->step_y);
    if (!channel.empty())
        e.channel = cnumber::parse(channel);
    screen_->push_back(e);
    // The appended element becomes current and the only selection, with no drag in progress.
    msch_element* added = &screen_->at(screen_->size() - 1);
    handle_ = -1;
    set_current(added);
    mouse_mode_ = 0;
    select_only(added);
    press_point_ = last_point_ = d;
    rubber_band_ = QRect(d, QPoint(d.x() - 1, d.y() - 1));
    // The rectangles are recorded and copied into the new element, so its stored size is the size
    // it is drawn at before history is pushed.
    refresh_drawn_rects();
    adopt_drawn_geometry();
    update();
    event->acceptProposedAction();
    update_size();
    push_history();
    // Focus moves to the canvas so the next keys act on the new element.
    setFocus();
}

// ---- geometry rules ----------------------------------------------------------------------

void msch_canvas::clamp_to_canvas(msch_element& e) const
{
    const int W = canvas_width();
    const int H = canvas_height();
    // A faceplate keeps a 1 px margin on each side and a 40 px top margin for its caption bar; a
    // scheme keeps none.
    const int m = is_face_ ? 1 : 0;
    const int t = is_face_ ? 40 : 0;
    // The position is bounded first, then the size is limited to the space available, then the
    // position is shifted so the far edge also fits. Example: on a 512 wide faceplate, left 500
    // and width 50 give a right edge of 550, bounded to 511, so left becomes 461.
    e.left = median3(m, e.left, W - m);
    e.top = median3(t, e.top, H - m);
    e.height = static_cast<std::uint32_t>(median3(0, to_int(e.height), H - m - t));
    e.width = static_cast<std::uint32_t>(median3(0, to_int(e.width), W - m));
    e.left = median3(m, e.left + to_int(e.width), W - m) - to_int(e.width);
    e.top = median3(t, e.top + to_int(e.height), H - m) - to_int(e.height);
}

void msch_canvas::snap_to_grid(msch_element& e, std::uint32_t sx, std::uint32_t sy) const
{
    // Steps of 0 are raised to 1 so the divisions below stay defined.
    sx = std::max(1u, sx);
    sy = std::max(1u, sy);
    // gx and gy name the grid cell that holds the element's top left corner; nodes are that cell's
    // four corners, in the same clockwise order as the element's corners.
    const std::uint32_t gx = static_cast<std::uint32_t>(e.left) / sx;
    const std::uint32_t gy = static_cast<std::uint32_t>(e.top) / sy;
    const double nodes[4][2] = { { double(gx * sx), double(gy * sy) }, { double((gx + 1) * sx), double(gy * sy) },
        { double((gx + 1) * sx), double((gy + 1) * sy) }, { double(gx * sx), double((gy + 1) * sy) } };
    const double l = e.left;
    const double t = e.top;
    const double w = e.width;
    const double h = e.height;
    const double corners[4][2] = { { l, t }, { l + w, t }, { l + w, t + h }, { l, t + h } };
    int best = 0;
    double best_d = std::hypot(corners[0][0] - nodes[0][0], corners[0][1] - nodes[0][1]);
    // Each element corner is compared with the matching node. Distances are rounded to 1e-5, and
    // <= lets a later corner win a tie. Example with a step of 10: left 23, top 47, size 15 by 10
    // gives nodes (20,40), (30,40), (30,50) and (20,50). Corners 0 and 3 tie at about 7.62, so
    // corner 3 wins.
    for (int i = 0; i < 4; ++i) {
        const double d = std::hypot(corners[i][0] - nodes[i][0], corners[i][1] - nodes[i][1]);
        if (std::floor(d * 100000 + 0.5) <= std::floor(best_d * 100000 + 0.5)) {
            best = i;
            best_d = d;
        }
    }
    const int nx = static_cast<int>(nodes[best][0]);
    const int ny = static_cast<int>(nodes[best][1]);
    const int iw = to_int(e.width);
    const int ih = to_int(e.height);
    // The element is moved so the chosen corner lands on its node. In the example, corner 3 goes
    // to (20,50), so left becomes 20 and top becomes 50 - 10 = 40.
    switch (best) {
    case 0: e.left = nx; e.top = ny; break;
    case 1: e.left = nx - iw; e.top = ny; break;
    case 2: e.left = nx - iw; e.top = ny - ih; break;
    default: e.left = nx; e.top = ny - ih; break;
    }
    // The snapped position is clamped again, since a node may lie outside the canvas margins.
    clamp_to_canvas(e);
}

void msch_canvas::fit_all_elements()
{
    if (screen_ == nullptr)
        return;
    // fit_element runs on each element of the sheet, selected or not.
    for (msch_element& e : *screen_)
        fit_element(e);
}

void msch_canvas::adopt_drawn_geometry()
{
    const int W = canvas_width();
    const int H = canvas_height();
    // Only selected elements take the recorded rectangle as their stored geometry.
    for (msch_element* e : selection_) {
        const QRect r = drawn_rects_.value(e).normalized();
        switch (e->type.value()) {
        // Kinds 1, 3, 9 and 13 take the position bounded by 0 and the canvas size, and the drawn
        // size as is, with negative sizes becoming 0.
        case 1: case 3: case 9: case 13:
            e->left = median3(0, r.left(), W);
            e->top = median3(0, r.top(), H);
            e->width = static_cast<std::uint32_t>(std::max(0, r.width()));
            e->height = static_cast<std::uint32_t>(std::max(0, r.height()));
            break;
        default:
            // Other kinds have their size bounded between 2 and the canvas size, then are shifted
            // back so they end inside the canvas. Example: W = 1024, a rectangle at left 1000 and
            // width 50 leaves 24 px, which is less than 50, so left becomes 974.
            e->left = median3(W, r.left(), 0);
            e->top = median3(H, r.top(), 0);
            e->width = median3u(static_cast<std::uint32_t>(W), static_cast<std::uint32_t>(r.width()), 2);
            e->height = median3u(static_cast<std::uint32_t>(H), static_cast<std::uint32_t>(r.height()), 2);
            if (W - e->left < to_int(e->width))
                e->left = W - to_int(e->width);
            if (H - e->top < to_int(e->height))
                e->top = H - to_int(e->height);
            break;
        }
        update();
    }
}

// ---- history -----------------------------------------------------------------------------

void msch_canvas::push_history()
{
    if (screen_ == nullptr || history_ == nullptr)
        return;
    // Every element of the sheet is copied into the step.
    std::deque<msch_element> copies(screen_->begin(), screen_->end());
    std::vector<std::int32_t> positions;
    // Each selected element is stored by its position in its parent's child list, or -1 when none
    // is found, so undo can rebuild the selection by position.
    for (const msch_element* e : selection_) {
        std::int32_t found = -1;
        if (e->parent() != nullptr)
            for (std::size_t i = 0; i < e->parent()->child_count(); ++i)
                if (&e->parent()->child(i) == e) {
                    found = static_cast<std::int32_t>(i);
                    break;
                }
        positions.push_back(found);
    }
    history_->push(copies, positions);
}

void msch_canvas::restore_history(int position)
{
    // Positions outside the stored states are ignored.
    if (screen_ == nullptr || history_ == nullptr || position < 0
        || static_cast<std::size_t>(position) >= history_->states.size())
        return;
    // Every element is replaced: nothing may keep pointing at the old ones.
    selection_.clear();
    current_ = nullptr;
    drawn_rects_.clear();
    screen_->resize(0);
    for (const msch_element& e : history_->states[static_cast<std::size_t>(position)])
        screen_->push_back(e);
    // Stored positions outside the restored list are skipped.
    for (std::int32_t i : history_->selections[static_cast<std::size_t>(position)])
        if (i >= 0 && static_cast<std::size_t>(i) < screen_->size())
            selection_.push_back(&screen_->at(static_cast<std::size_t>(i)));
    refresh_drawn_rects();
    // After a restore no element is current and the sheet's properties are shown.
    show_screen_props();
}

void msch_canvas::undo()
{
    if (history_ == nullptr)
        return;
    // The sheet is rebuilt only when the position actually moved, so an undo with nothing earlier
    // left touches no element.
    const std::int32_t before = history_->position;
    history_->undo();
    if (history_->position != before)
        restore_history(history_->position);
}

void msch_canvas::redo()
{
    if (history_ == nullptr)
        return;
    const std::int32_t before = history_->position;
    history_->redo();
    if (history_->position != before)
        restore_history(history_->position);
}

// ---- background --------------------------------------------------------------------------

bool msch_canvas::import_background(const QString& path)
{
    if (screen_ == nullptr)
        return false;
    // The target size is the canvas size, which depends on the sheet and the panel type.
    const std::uint32_t W = static_cast<std::uint32_t>(canvas_width());
    const std::uint32_t H = static_cast<std::uint32_t>(canvas_height());
    // An empty path clears the stored picture.
    if (path.isEmpty()) {
        screen_->bg_image.clear();
    } else {
        const std::string file = to_std_string(path);
        const auto size = converter::image_size(file);
        // Oversized when either side is larger: a 1200 by 600 picture on a 1024 by 718 canvas
        // counts as oversized and the message says "exceeds".
        const bool oversized = size.first > W || size.second > H;
        std::vector<std::uint8_t> bytes;
        // A picture of exactly the canvas size is converted without asking.
        if (size.first == W && size.second == H) {
            converter::convert(file, W, H, bytes);
        } else {
            radio_dlg dialog(this, 4, tr("Image opening"),
                tr("The upload image sizes %1 %2x%3 pixels.")
                    .arg(oversized ? tr("exceeds") : tr("less than"))
                    .arg(W)
                    .arg(H),
                tr("Choose action:"),
                { tr("Centre image on the canvas of mnemonic scheme%1").arg(oversized ? tr(" and crop it") : QString()),
                    tr("%1 image size and keep aspect ratio").arg(oversized ? tr("Reduce") : tr("Stretch")) },
                QString(), {});
            // A cancelled dialog returns false before anything in the sheet is changed.
            if (run_dialog(dialog) == 0)
                return false;
            // The first choice, centre, calls load_scaled; the second, keep the aspect ratio,
            // calls convert.
            if (dialog.checked_index(dialog.radio_group()) == 0)
                converter::load_scaled(file, W, H, bytes, 1);
            else
                converter::convert(file, W, H, bytes);
        }
        screen_->bg_image = std::move(bytes);
    }
    // The stored name is set only when loading succeeds. On failure the bytes stay in the sheet
    // but the name is cleared.
    const bool ok = load_background(screen_->bg_image);
    screen_->bg_image_name = ok ? to_std_string(path) : std::string();
    return ok;
}

bool msch_canvas::load_background(const std::vector<std::uint8_t>& bytes)
{
    bool ok = false;
    // Empty bytes remove the background and return false, so clearing through import_background
    // also returns false and clears the name.
    if (bytes.empty()) {
        background_.reset();
    } else {
        // The bytes come from a project file: a picture declaring more than the largest panel
        // screen is not decoded at all. One of another panel's size (a panel whose module
        // record is missing) is scaled into the canvas as any other.
        QImage picture = decode_stored_picture(bytes);
        ok = !picture.isNull();
        // A failed decode warns the user, but the null image is still stored; paint_pass skips a
        // null background.
        if (!ok)
            ask(nullptr, QMessageBox::Warning, tr("Message"), tr("Can't load image"), { QStringLiteral("OK") }, 0, 0);
        background_ = std::make_unique<QImage>(std::move(picture));
    }
    // Emitted in every case, empty bytes and failures included.
    emit element_changed(nullptr);
    return ok;
}
