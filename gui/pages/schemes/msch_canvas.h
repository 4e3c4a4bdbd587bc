// The drawing surface of the scheme page: one scheme or faceplate at the panel's own pixel
// size, its elements drawn as the panel draws them, edited by mouse and keys, placed by drag
// and drop within the panel's element limit, undone and redone through the scheme's history,
// and a background picture imported from a file.
#pragma once

#include "zelta7/schemes/msch_element.h"
#include "zelta7/schemes/msch_enums.h"

#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QPainter;
class QPainterPath;
class channel;
class msch_props_editor;
class msch_screen;
class panel;
class zelta7;
struct msch_screen_history;

// Whether the panel's tool row carries the kind (by the panel's device type and software
// version) and whether it offers it there (by version, regulators and stages).
bool msch_kind_shown(std::uint32_t kind, std::uint32_t device_type, int version);
bool msch_kind_enabled(std::uint32_t kind, const panel& p, const zelta7* root);

// The size in pixels of n characters of the panel font at a size index.
QSize panel_text_size(int font_size, std::uint32_t device_type, int length, bool framed);

class msch_canvas : public QWidget {
    Q_OBJECT
public:
    msch_canvas(QWidget* parent, msch_props_editor* props);
    ~msch_canvas() override;

    void set_screen(msch_screen* scheme);
    msch_screen* screen() const { return screen_; }
    bool is_face() const { return is_face_; }
    msch_element* current() const { return current_; }
    const std::vector<msch_element*>& selection() const { return selection_; }
    const std::vector<msch_element>& clipboard() const { return clipboard_; }
    std::uint32_t current_kind() const { return current_kind_.value(); }
    void set_current_kind(std::uint32_t kind) { current_kind_ = msch_kind(kind); }
    const QImage* background() const { return background_.get(); }

    int canvas_width() const;
    int canvas_height() const;
    bool x_in_canvas(int x) const { return x >= 0 && x <= canvas_width(); }
    bool y_in_canvas(int y) const { return y >= 0 && y <= canvas_height(); }
    // fit false: the elements keep the sizes the project holds (showing a scheme changes nothing).
    void update_size(bool fit = true);

    void set_current(msch_element* e);
    void show_screen_props();
    void select_only(msch_element* e);
    void clear_selection();
    msch_element* element_at(const QPoint& p) const;
    QRect drawn_rect(const msch_element* e) const { return drawn_rects_.value(e); }

    static QRect handle_rect(const QRect& r, int corner);
    QRect face_handle_rect() const;
    static bool has_handles(std::uint32_t kind);
    const msch_element* min_position_element() const;

    // Clipboard and limits.
    void copy();
    void paste();
    void duplicate();
    std::uint32_t used_element_count() const;
    std::uint32_t element_limit() const;
    void show_limit_message() const;

    // Geometry rules every edit ends with.
    void clamp_to_canvas(msch_element& e) const;
    void snap_to_grid(msch_element& e, std::uint32_t sx, std::uint32_t sy) const;
    void fit_element(msch_element& e);
    void fit_all_elements();
    void adopt_drawn_geometry();

    // Edit history.
    void push_history();
    void restore_history(int position);
    void undo();
    void redo();

    // Background.
    bool import_background(const QString& path);
    bool load_background(const std::vector<std::uint8_t>& bytes);

    // Painting rules shared by the painters.
    panel* screen_panel() const;
    int panel_version() const;
    std::uint32_t panel_type() const;
    QSizeF content_size(const msch_element& e) const;
    QSizeF wide_box_size(int font_size) const;
    QSizeF narrow_box_size(int font_size) const;
    QSize banner_size(int font_size, const std::array<msch_banner_item, 4>& states) const;
    void paint_background(const msch_element& e, QPainter& painter, const QRect& r) const;
    QString channel_caption(const msch_element& e) const;
    QString channel_units(const msch_element& e) const;
    QString param_text(const msch_element& e) const;
    QString param_widest_line(const msch_element& e) const;
    static QImage tint_image(const QImage& mask, const QColor& colour);

    // The painters of the kinds; each may replace the element's drawn rectangle.
    void draw_elements(const msch_element& e, QPainter& painter);
    void paint_value(const msch_element& e, QPainter& painter);
    void paint_icon(const msch_element& e, QPainter& painter);
    void paint_icon_text(const msch_element& e, QPainter& painter, int flag);
    void paint_icon_style3(const msch_element& e, QPainter& painter);
    void paint_icon_other(const msch_element& e, QPainter& painter);
    void paint_banner(const msch_element& e, QPainter& painter);
    void paint_bar(const msch_element& e, QPainter& painter);
    void paint_gauge(const msch_element& e, QPainter& painter);
    void paint_stream(const msch_element& e, QPainter& painter);
    void paint_trend(const msch_element& e, QPainter& painter);
    void paint_control(const msch_element& e, QPainter& painter);
    void paint_button(const msch_element& e, QPainter& painter);
    void paint_cbar(const msch_element& e, QPainter& painter);
    void paint_param(const msch_element& e, QPainter& painter);
    void paint_cvalue(const msch_element& e, QPainter& painter);
    void paint_radio(const msch_element& e, QPainter& painter);
    void paint_time(const msch_element& e, QPainter& painter);
    void paint_image(const msch_element& e, QPainter& painter);
    void paint_cyclo(const msch_element& e, QPainter& painter);

    // What value elements and value tiles draw by their channel's kind.
    void paint_value_contact(const msch_element& e, QPainter& painter);
    void paint_value_number(const msch_element& e, QPainter& painter);
    void paint_value_output(const msch_element& e, QPainter& painter);
    void paint_cvalue_contact(const msch_element& e, QPainter& painter);
    void paint_cvalue_number(const msch_element& e, QPainter& painter);
    void paint_cvalue_output(const msch_element& e, QPainter& painter);
    static void add_signal_symbol(const QRect& r, QPainterPath& path, bool lamp);
    static void add_valve_symbol(const QRect& r, QPainterPath& path);
    static void paint_start_symbol(QPainter& painter, const QRect& r);
    // The clock's sample by its format; its length is the clock's digit count.
    static QString time_sample(const msch_element& e);

    // Pictures the painters use.
    const QImage& picture(int i) const { return pictures_[static_cast<std::size_t>(i)]; }

signals:
    void element_changed(const msch_element* e);

public slots:
    void on_z_order();
    void on_rel_align();
    void on_abs_align();
    void on_menu_state1() { set_view_state(0); }
    void on_menu_state2() { set_view_state(1); }
    void on_menu_state3() { set_view_state(2); }
    void on_menu_state4() { set_view_state(3); }
    void on_menu_state5() { set_view_state(4); }
    void on_menu_state6() { set_view_state(5); }
    void on_menu_state7() { set_view_state(6); }
    void on_menu_state8() { set_view_state(7); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void paint_pass(QPainter& painter);
    const channel* element_channel(const msch_element& e) const;
    // A tile's rectangle at the size of its interface type.
    QRect size_tile(const msch_element& e);
    void paint_tile_legend(const msch_element& e, QPainter& painter, const QRect& r);
    void draw_face_frame(QPainter& painter);
    void draw_caption_bar(QPainter& painter, const QRect& frame, int x, int y, int width, const QString& caption,
        const QColor& fill);
    void draw_grid(QPainter& painter);
    void draw_face_preview(QPainter& painter);
    void draw_selection(QPainter& painter);
    void draw_current(QPainter& painter);
    void draw_handles(QPainter& painter, const msch_element& e);
    void refresh_drawn_rects();
    msch_element* find_handle(const QPoint& p);
    const msch_screen* opened_face(const msch_element* e) const;
    void show_state_menu(const QPoint& p);
    void show_tooltip(const QPoint& p, const QPoint& global);
    void set_view_state(int state);
    void load_props(bool element);
    void delete_selection();
    void move_selection(int key, Qt::KeyboardModifiers modifiers);
    // Lines the selected elements up with the reference element, or with the canvas for null.
    void align_selection(std::uint32_t how, const msch_element* reference);
    // The kind a dragged text stands for: 0 with refused true when the canvas takes no such
    // text; the channel it names goes into channel.
    std::uint32_t dropped_kind(const QString& text, bool& refused, std::string& channel) const;

    msch_props_editor* props_;
    msch_screen* screen_ = nullptr;
    bool is_face_ = false;
    msch_element* current_ = nullptr;
    msch_kind current_kind_ { 1 };
    int mouse_mode_ = 0;
    int handle_ = -1;
    std::unique_ptr<QImage> background_;
    std::vector<QImage> pictures_;
    QRect rubber_band_;
    QPoint last_point_;
    QPoint press_point_;
    QHash<const msch_element*, QRect> drawn_rects_;
    std::vector<msch_element*> selection_;
    std::vector<msch_element> clipboard_;
    msch_screen_history* history_ = nullptr;
};

// Takes the copy and paste keys on the canvas before any shortcut of the window sees them.
class canvas_ater : public QObject {
public:
    explicit canvas_ater(msch_canvas* canvas);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    msch_canvas* canvas_;
};
