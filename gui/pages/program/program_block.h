// One block of a subprogram on a program scene: a function block of a schema, a node of a flow
// diagram, or a free comment box (a block of type EXCEPTION_RUN, 112).
//
// The item keeps its own working copy of what the scene later writes back into the
// subprogram's records (name, algorithm, pins, flags, break point, shape, code, comments) and
// the transient state of the editor (hover, debug value, order number). It holds no pointer
// into the scene: the scene, the subprogram it shows and the configuration root above that are
// looked up whenever they are needed, and the debugger's state is read from the root at every
// paint, hover and tool tip.
//
// A schema block (shape none) has its inputs on the left and its output on the right; a flow
// node is entered from above and left below or beside. Links are texts: an input's text names
// what feeds it (a number, a reference, a block or an argument), a node's output names the node
// it leads to.
#pragma once

#include "zelta7/debugger/break_point.h"
#include "zelta7/debugger/watch.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/program.h"

#include <QGraphicsEffect>
#include <QGraphicsItem>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QColor;
class program_arrow;
class program_scene;
class subprogram;
class zelta7;
struct block_arg;

namespace comm {
class zelbus;
}

// One input or output of a block item.
struct block_pin {
    // The output of the feeding block, as the diagram records keep it; items leave it 0.
    std::uint32_t source_output = 0;
    // The input is used inverted.
    bool inv = false;
    // What the pin is connected to, in the program text's form.
    std::string text = "0";
};

class program_block : public QObject, public QGraphicsItem {
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    // The regions of hover_kind: the part of the item under the mouse.
    enum : int {
        region_none = -1,
        region_label = 0,      // an input's label
        region_point = 1,      // an input's point on the body (the inversion spot)
        region_name = 2,
        region_input_end = 3,  // an input's free end
        region_output_end = 4, // an output's free end
        region_body = 5,
        region_marker = 6      // the break point marker
    };

    // An item of the type, named name, with the type's smallest number of inputs and one
    // output (a comment gets no pins), placed by the scroll bars of the scene's first view (0
    // without a scene or a view). The caller adds it to the scene.
    program_block(program_scene* scene, block_type type, const std::string& name);
    // The value copy the scene keeps in its copy buffer and snapshots and the block dialog
    // edits: what the item shows and saves, without outputs, break point conditions, hover or
    // debug state, flags, position or tool tip. It serves as the source of assign_properties.
    program_block(const program_block& other);
    program_block& operator=(const program_block&) = delete;
    ~program_block() override;

    // Takes, in this order, the name, public flag, the three comments, type, colour, inputs,
    // order, is_new, route_pending, shape, code, has_point, press_pos and the stored size;
    // the outputs, break point and is_small stay.
    void assign_properties(const program_block& other);

    // Makes the item a flow node of the shape: type NONE and the shape's pins (init: no
    // input, one output, named "_init"; rect_any, DYNGOTO, ROMB_TIMEOUT: one in, one out;
    // ROMB_IF, ROMB_DYNIFGOTO: one in, two out; none keeps the pins).
    void set_diagram_type(block_diagram_type shape);

    bool is_comment() const { return type.value() == OP_EXCEPTION_RUN; }

    // ---- size and geometry (item coordinates) ----------------------------------------------
    // The drawn size by shape; a schema block is at least as high as its inputs need.
    double width() const;
    double height() const;
    // 40 per line of run_text, or of the code when run_text is empty.
    double text_height() const;
    // Only store the size that schema blocks and comments draw.
    void set_width(double w) { stored_width = w; }
    void set_height(double h) { stored_height = h; }

    // The free end of pin i, where arrows attach, and its end on the body. A shape without
    // pins there gives (0, 0).
    QPointF input_end(int i) const;
    QPointF input_point(int i) const;
    QPointF output_end(int i) const;
    QPointF output_point(int i) const;

    // The 20 by 20 square centred on p.
    static QRectF pin_marker_rect(const QPointF& p);
    QRectF input_marker_rect(int i) const;
    // The place of input i's label, left of the body above its pin line.
    QRectF input_label_rect(int i) const;
    QRectF name_rect() const;
    // The folding control of a tall rect_any node.
    QRectF corner_rect() const;
    // Where break point and debug markers are drawn.
    QRectF point_marker_rect() const;
    QRectF body_rect() const;
    QRectF resize_handle_rect() const;
    // In scene coordinates: the space the block takes for routing and for the labels of its
    // neighbours (the body and its pin columns; a comment's body alone).
    QRectF area_rect() const;

    QRectF boundingRect() const override;
    // The hit area: pin ends, labels, name, body and marker.
    QPainterPath shape() const override;
    QPainterPath build_shape() const;

    // ---- pin texts ---------------------------------------------------------------------------
    // A numeric text (a comma read as the decimal point) in the program's short number form:
    // five significant digits below 1, six below 100000, else the program text's number form.
    // Any other text unchanged.
    static std::string normalize_pin_text(const std::string& text);
    static void set_pin_text(block_pin& pin, const std::string& text);
    // The pin that shows argument index of a stored block of opcode in sub: "0" for the called
    // subprogram of a call, "???" for what cannot be shown.
    static block_pin pin_from_argument(const zelta7* root, const ::subprogram* sub, const block_arg* arg,
                                       std::uint32_t opcode, int index);
    // What a pin text shows: a reference with its registered identifier, or an identifier with
    // its reference; the text itself otherwise.
    std::string pin_display_text(const std::string& text) const;
    // The caption of argument i of a block of type with count inputs, numbered where the
    // catalogue lists a run of like arguments.
    static std::string argument_caption(block_type type, int i, int count);

    // ---- texts ---------------------------------------------------------------------------
    // The tool tip, set as plain text.
    void update_tooltip();
    // Reads the block's value through the debugger into debug_text ("name = value" forms);
    // the plain name while nothing is debugged. Device errors pass on.
    void update_debug_text(comm::zelbus& link);
    // Reads the block's output value into debug_watch and returns it. Device errors pass on.
    float read_debug_value(comm::zelbus& link);

    // The scene keeps its blocks in the order they joined it; a block moved by an edit stays
    // inside the scene rectangle, margins for its pins and for the group it moves with.
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

    // ---- interaction -------------------------------------------------------------------------
    // The region under an item point: hover_kind, hover_input and hover_output.
    void hit_test(const QPointF& pos);
    // Renames the block and writes the new name into the pins its arrows join; force renames
    // to the same name too. An empty name renames nothing.
    void rename(const std::string& new_name, bool force);
    // The block dialog; when accepted the block takes what it edited.
    void open_properties();
    // The names of the scene's blocks but those named name, in the scene's order.
    static std::vector<std::string> other_block_names(const program_scene* scene, const std::string& name);
    // The drawn size of a schema block or comment, the item told of its new bounds.
    void resize_to(double w, double h);
    // Drops inputs from the end or appends empty ones (no inversion, no text).
    void set_input_count(std::size_t count);

public slots:
    void inv_changed(bool is_inv, int pin);
    void breakpoint_changed();
    // A new text of input pin: relinked and stored; with updating it is relinked even when
    // the text is the same.
    void pin_editing_finished(const QString& text, int pin, bool updating);
    void pin_editing_finished(const QString& text, int pin);

public:

    // ---- painting --------------------------------------------------------------------------
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void draw_body(QPainter* painter);
    // The yellow handle of a selected comment.
    void draw_resize_handle(QPainter* painter);
    // Body and pin lines only, for the palette's drag picture.
    void paint_preview(QPainter* painter);

    // ---- fields: the declaration order is the order of destruction in reverse --------------
    // The size a schema block or comment is drawn at ("width", "height" of the record).
    double stored_width = 0;
    double stored_height = 0;
    std::string name;
    block_type type;
    bool is_public = false;
    std::vector<block_pin> inputs;
    std::vector<block_pin> outputs;
    bool has_point = false;
    break_point bpoint;
    // The position in the scene's execution order; shown from 1.
    std::uint32_t order = 0;
    bool is_new = false;
    // The body colour as a panel colour word; white.
    std::uint16_t color = 0xFFFF;
    // The block's arrows wait to be routed again.
    bool route_pending = false;
    // Scene points of a press, and of the start and the latest move of a drag or resize.
    QPointF press_pos;
    QPointF start_pos;
    QPointF current_pos;
    // 1 while the mouse resizes a comment.
    std::int32_t resize_state = -1;
    block_diagram_type dtype;
    // The code of a flow node: the text of its first subprogram.
    program code;
    // Shown in a rect_any node in place of its code; never copied or saved.
    std::string run_text;
    // A rect_any node is drawn folded to its smallest height.
    bool is_small = true;
    std::string comment;
    std::string comment2;
    std::string comment3;
    int hover_kind = region_none;
    int hover_input = -1;
    int hover_output = -1;
    // Margins (left, top, right, bottom) the scene keeps a moved group of items inside.
    std::array<double, 4> group_margins {};
    QGraphicsBlurEffect blur;
    QGraphicsDropShadowEffect shadow;
    // The last value text read while debugging.
    QString debug_text;
    // The watch through which the output value is read while debugging.
    watch debug_watch;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    // The code dialog of a flow node.
    void edit_code();
    // After an edit: a comment refitted, the scene told, the item repainted with its tool tip.
    void told_edited();
    // The arrows into input pin.
    std::vector<program_arrow*> arrows_into(int pin) const;
    // The cursor the hover set on the application, given back when the mouse leaves or the
    // item goes.
    bool cursor_pushed_ = false;
    // The tool tip's plain text.
    QString tooltip_text() const;
    program_scene* owner_scene() const;
    ::subprogram* shown_subprogram() const;
    zelta7* configuration() const;
    bool debugging() const;
    // The debugger stopped at this block of the shown subprogram.
    bool halted_here() const;
    // Debugging, and the block is named after a channel that takes a hand value.
    bool watched() const;
    QString code_text() const;
    void paint_inputs(QPainter* painter, const QPen& given, bool linking);
    void paint_key(QPainter* painter);
    void paint_comments(QPainter* painter);
    void paint_name_and_hint(QPainter* painter);
};

// The fill of a highlighted region of kind.
QColor hover_color(int kind);
