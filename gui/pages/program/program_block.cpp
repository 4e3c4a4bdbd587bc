/*
 * One block item of a program scene. It is a function block with inputs on the left and an output
 * on the right, a flow-diagram node chosen by dtype (init, rect, goto, if, dyn_if, timeout), or a
 * comment without pins. Width and height come from the type, the shape, the pin count and the code
 * text. Every pin end and point, label, name and marker rectangle, boundingRect and shape are
 * derived from those two sizes, so changing one size rule moves all of them. Pin texts are
 * normalized numbers or reference texts, and are displayed with their program ids. Through its
 * scene the item reaches the subprogram and its configuration, and reads debugger state, watch
 * values and breakpoints for its tooltip, debug text and the link colours.
 */
#include "gui/pages/program/program_block.h"

#include "comm/debugger/debug_operations.h"
#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/block_description.h"
#include "gui/pages/program/program_scene.h"
#include "zelta7/cnumber.h"
#include "zelta7/debugger/watch_texts.h"
#include "zelta7/program/block.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/text/program_text_writer.h"
#include "zelta7/zelta7.h"

#include <QColor>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QScrollBar>
#include <QStringList>
#include <QTextDocument>

#include <algorithm>
#include <stdexcept>

namespace {

// The pin geometry's unit: pins are 40 apart and stick out 40 from the body.
constexpr double pin_step = 40;

// A reference read from a text; none when the text is no reference or too long to be one.
cnumber block_reference(const std::string& text)
{
    // Only std::out_of_range is turned into an empty reference. Any other exception from parse
    // reaches the caller.
    try {
        return cnumber::parse(text);
    } catch (const std::out_of_range&) {
        return cnumber();
    }
}

// The diagram shapes by value.
enum : std::uint32_t { shape_none = 0, shape_init = 1, shape_rect = 2, shape_goto = 3, shape_if = 4,
                       // These values match the link_from values the arrow uses to pick its pen.
                       shape_dyn_if = 5, shape_timeout = 6 };

// The key of a block type as the diagrams show it, such as AND or TBL_SEL.
QString shown_key(block_type type)
{
    return QString::fromStdString(type.key()).toUpper();
}

} // namespace

// ---- construction and copies ----------------------------------------------------------------

program_block::program_block(program_scene* scene, block_type block_kind, const std::string& block_name)
    : name(block_name), type(block_kind), dtype(0)
{
    // A comment gets no pins. Any other block gets its definition's minimum number of inputs and
    // one output.
    setAcceptHoverEvents(true);
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    color = 0xFFFF;
    if (!is_comment()) {
        inputs.resize(type.definition().min_args);
        outputs.resize(1);
    }
    // The place is taken from the size before the stored size is set.
    double h = 0;
    double v = 0;
    // The item is placed two bounding sizes right of and below the view's scroll position. With
    // scroll values (100, 300) and a 260 by 140 bounding rectangle, it lands at (620, 580).
    // Without a view, the origin is used instead.
    if (scene && !scene->views().isEmpty()) {
        const QGraphicsView* view = scene->views().first();
        h = view->horizontalScrollBar()->value();
        v = view->verticalScrollBar()->value();
    }
    const QRectF bounds = boundingRect();
    setPos(h + 2 * bounds.width(), v + 2 * bounds.height());
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable | ItemSendsGeometryChanges
             | ItemSendsScenePositionChanges);
    // OP_EXCEPTION_RUN and OP_EXCEPTION_STOP blocks start 200 wide; every other block starts 80
    // wide.
    stored_width = type.value() == OP_EXCEPTION_RUN || type.value() == OP_EXCEPTION_STOP ? 200 : 80;
    stored_height = 80;
    // code always holds two entries here. code_text reads only the first.
    code.resize(2);
    update_tooltip();
}

// Only the block's properties are taken. The new item gets no position, item flags or scene, and
// joins a scene only when one adds it.
program_block::program_block(const program_block& other)
    : QObject(),
      QGraphicsItem(),
      stored_width(other.stored_width),
      stored_height(other.stored_height),
      name(other.name),
      type(other.type),
      is_public(other.is_public),
      inputs(other.inputs),
      has_point(other.has_point),
      order(other.order),
      is_new(other.is_new),
      // The block dialog edits a copy and gives it back with assign_properties, which takes
      // the colour: a copy without it would paint a comment white again.
      color(other.color),
      route_pending(other.route_pending),
      press_pos(other.press_pos),
      dtype(other.dtype),
      code(other.code),
      comment(other.comment),
      comment2(other.comment2),
      comment3(other.comment3)
{
    setAcceptHoverEvents(true);
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
}

program_block::~program_block()
{
    // Deleted while on a scene, the item leaves it without a scene change.
    if (program_scene* s = owner_scene())
        s->item_left(this);
    // Deleted under the mouse, it gets no leave event to give the cursor back.
    if (cursor_pushed_)
        QGuiApplication::restoreOverrideCursor();
}

// Copies the same properties as the copy constructor into an existing item, keeping its position,
// flags and scene. The tooltip is not rebuilt here.
void program_block::assign_properties(const program_block& other)
{
    name = other.name;
    is_public = other.is_public;
    comment = other.comment;
    comment2 = other.comment2;
    comment3 = other.comment3;
    type = other.type;
    color = other.color;
    inputs = other.inputs;
    order = other.order;
    is_new = other.is_new;
    route_pending = other.route_pending;
    dtype = other.dtype;
    code = other.code;
    has_point = other.has_point;
    press_pos = other.press_pos;
    stored_width = other.stored_width;
    stored_height = other.stored_height;
}

// Turning a block into a flow node clears its function type to OP_NONE. Init gets no input, one
// output and the name _init. Rect, goto and timeout get one of each; if and dyn_if get one input
// and two outputs. Any other shape keeps its current pins.
void program_block::set_diagram_type(block_diagram_type shape)
{
    type = block_type(OP_NONE);
    dtype = shape;
    switch (dtype.value()) {
    case shape_init:
        inputs.resize(0);
        outputs.resize(1);
        name = "_init";
        break;
    case shape_rect:
    case shape_goto:
    case shape_timeout:
        inputs.resize(1);
        outputs.resize(1);
        break;
    case shape_if:
    case shape_dyn_if:
        inputs.resize(1);
        outputs.resize(2);
        break;
    default:
        break;
    }
    update_tooltip();
}

// ---- size and geometry ----------------------------------------------------------------------

QString program_block::code_text() const
{
    return code.empty() ? QString() : to_qstring(code.at(0).get_text());
}

double program_block::text_height() const
{
    // Run text, when present, takes the place of the code. Each line is one pin step, so three
    // lines give 120.
    const QString text = run_text.empty() ? code_text() : to_qstring(run_text);
    return pin_step * text.split(QLatin1Char('\n')).size();
}

double program_block::width() const
{
    switch (dtype.value()) {
    case shape_none:
        return stored_width;
    // The width is half the longest line's length, raised to an even count, times 40, and at least
    // 160. A 19-character line gives 9, raised to 10, so 400; a 7-character line gives 4, so the
    // minimum of 160.
    case shape_rect: {
        const QString text = code_text();
        if (text.isEmpty())
            return run_text.empty() ? 160 : 800;
        int longest = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            longest = std::max(longest, static_cast<int>(line.size()));
        int n = longest / 2;
        if (n % 2)
            ++n;
        return std::max(pin_step * n, 160.0);
    }
    case shape_init:
        return 160;
    case shape_goto:
    case shape_if:
    case shape_dyn_if:
    case shape_timeout:
        return 320;
    default:
        return 0;
    }
}

double program_block::height() const
{
    switch (dtype.value()) {
    case shape_none:
        // A function block grows one pin step per input plus one step. Three inputs give 160,
        // which replaces a stored height of 80.
        return std::max(stored_height, pin_step * static_cast<double>(inputs.size()) + pin_step);
    case shape_rect:
        // A small rect without run text stays 80 high. Otherwise it is as tall as its text, at
        // least 80.
        if (is_small && run_text.empty())
            return 80;
        return std::max(text_height(), 80.0);
    case shape_init:
        return 40;
    case shape_goto:
    case shape_if:
    case shape_dyn_if:
    case shape_timeout:
        return 160;
    default:
        return 0;
    }
}

// A function block's input ends lie 40 left of the body, 40 apart from y = 40: input 2 ends at
// (-40, 120). A flow node's inputs end above the middle of its top edge, 40 per index higher.
// Shapes beyond timeout give (0, 0).
QPointF program_block::input_end(int i) const
{
    if (dtype.value() == shape_none)
        return QPointF(-pin_step, pin_step * i + pin_step);
    if (dtype.value() <= shape_timeout)
        return QPointF(width() / 2, -pin_step * (i + 1));
    return QPointF();
}

// This is the point on the body's edge where the pin meets it. The matching end lies one pin step
// further out.
QPointF program_block::input_point(int i) const
{
    if (dtype.value() == shape_none)
        return QPointF(0, pin_step * i + pin_step);
    if (dtype.value() <= shape_timeout)
        return QPointF(width() / 2, -pin_step * i);
    return QPointF();
}

namespace {

// Where an output of a flow node leaves it: downwards, to the right or to the left.
enum class output_side { down, right, left, nowhere };

// For dyn_if, output 0 goes down and output 1 to the right; for if, output 0 goes left and output
// 1 right. For timeout, every index goes right.
output_side side_of(std::uint32_t shape, int i)
{
    switch (shape) {
    case shape_rect:
    case shape_init:
    case shape_goto:
        return output_side::down;
    case shape_dyn_if:
        return i == 0 ? output_side::down : i == 1 ? output_side::right : output_side::nowhere;
    case shape_if:
        return i == 0 ? output_side::left : i == 1 ? output_side::right : output_side::nowhere;
    case shape_timeout:
        return output_side::right;
    default:
        return output_side::nowhere;
    }
}

} // namespace

// A function block's output ends lie 40 right of the body, 40 apart from y = 40. A goto node, 320
// by 160, has output 0 ending at (160, 200).
QPointF program_block::output_end(int i) const
{
    const double w = width();
    const double h = height();
    if (dtype.value() == shape_none)
        return QPointF(w + pin_step, pin_step * i + pin_step);
    switch (side_of(dtype.value(), i)) {
    case output_side::down: return QPointF(w / 2 + pin_step * i, h + pin_step);
    case output_side::right: return QPointF(w + pin_step, h / 2);
    case output_side::left: return QPointF(-pin_step, h / 2);
    default: return QPointF();
    }
}

QPointF program_block::output_point(int i) const
{
    const double w = width();
    const double h = height();
    if (dtype.value() == shape_none)
        return QPointF(w, pin_step * i + pin_step);
    switch (side_of(dtype.value(), i)) {
    case output_side::down: return QPointF(w / 2 + pin_step * i, h);
    case output_side::right: return QPointF(w, h / 2);
    case output_side::left: return QPointF(0, h / 2);
    default: return QPointF();
    }
}

QRectF program_block::pin_marker_rect(const QPointF& p)
{
    return QRectF(p.x() - 10, p.y() - 10, 20, 20);
}

QRectF program_block::input_marker_rect(int i) const
{
    return pin_marker_rect(input_point(i));
}

// The label sits left of the input point: 11 per displayed character, at least 40, ending 10 short
// of the point, in the 20 units above the pin line. An 8-character text on a function block spans
// x from -88 to -10. An index out of range gets the 40-wide minimum.
QRectF program_block::input_label_rect(int i) const
{
    const QPointF p = input_point(i);
    double length = pin_step;
    if (i >= 0 && static_cast<std::size_t>(i) < inputs.size())
        length = std::max(pin_step, 11.0 * static_cast<double>(pin_display_text(inputs[static_cast<std::size_t>(i)].text).size()));
    return QRectF(p.x() - length, p.y() - 20, length - 10, 20);
}

QRectF program_block::name_rect() const
{
    // The name sits above the body, 9 per character, at least as wide as the body.
    return QRectF(0, -20, std::max(9.0 * static_cast<double>(name.size()), width()), 20);
}

QRectF program_block::corner_rect() const
{
    return QRectF(width() - 20, 0, 20, 20);
}

QRectF program_block::point_marker_rect() const
{
    return QRectF(-30, -10, 20, 20);
}

QRectF program_block::body_rect() const
{
    return QRectF(0, 0, width(), height());
}

QRectF program_block::resize_handle_rect() const
{
    return QRectF(width() - 10, height() - 10, 20, 20);
}

// In scene coordinates. A pinned block's area is widened by 80 on each side for its pins and
// labels, and by 40 upwards for its name.
QRectF program_block::area_rect() const
{
    QRectF r = body_rect();
    if (!is_comment())
        r.adjust(-80, -40, 80, 0);
    return r.translated(scenePos());
}

// For a function block, the left margin is the widest input label (at least 50) plus 10, and 20 is
// added at the top for the name. A 80-wide block with a 5-character name gives x = -60 and a width
// of 80 + 80 + 50 + 20 = 230.
QRectF program_block::boundingRect() const
{
    if (is_comment())
        return body_rect();
    double labels = 50;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        labels = std::max(labels, input_label_rect(static_cast<int>(i)).width());
    const double w = width();
    const double name_width = std::max(9.0 * static_cast<double>(name.size()), w);
    return QRectF(-(labels + 10), -20, w + std::max(40.0, name_width) + labels + 20, height() + 20);
}

QPainterPath program_block::shape() const
{
    return build_shape();
}

// The shape covers every pin end, input label, the name, the body and the point marker, so a click
// on any of them hits the item.
QPainterPath program_block::build_shape() const
{
    QPainterPath path;
    // The union of the rectangles: where two overlap (an input's end and its label) the item
    // is hit too.
    path.setFillRule(Qt::WindingFill);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const int n = static_cast<int>(i);
        path.addRect(pin_marker_rect(input_end(n)));
        path.addRect(input_label_rect(n));
    }
    for (std::size_t i = 0; i < outputs.size(); ++i)
        path.addRect(pin_marker_rect(output_end(static_cast<int>(i))));
    path.addRect(name_rect());
    path.addRect(body_rect());
    path.addRect(point_marker_rect());
    return path;
}

// ---- pin texts ------------------------------------------------------------------------------

std::string program_block::normalize_pin_text(const std::string& text)
{
    QString q = to_qstring(text);
    q.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const float v = q.toFloat(&ok);
    if (!ok)
        return text;
    if (v > -1 && v < 1)
        return to_std_string(QString::number(v, 'g', 5));
    if (v > -100000 && v < 100000)
        return to_std_string(QString::number(v, 'g', 6));
    // An exponent with two decimals would change the value typed; the program text's own
    // form keeps six digits.
    return program_number_text(v);
}

void program_block::set_pin_text(block_pin& pin, const std::string& text)
{
    pin.text = normalize_pin_text(text);
}

block_pin program_block::pin_from_argument(const zelta7* root, const ::subprogram* sub, const block_arg* arg,
                                           std::uint32_t opcode, int index)
{
    std::string text;
    if ((opcode == OP_CALL || opcode == OP_DYN_CALL) && index == 0) {
        text = "0";
    } else if (arg == nullptr) {
        text = "???";
    } else if (arg->is_number()) {
        text = to_std_string(QString::number(static_cast<double>(arg->number()), 'g', 6));
    } else if (arg->is_ref()) {
        const cnumber r = arg->ref();
        const program* prog = root ? &root->prog : nullptr;
        if (arg->by_id) {
            const prog_id record = prog ? prog->get_prog_id(r, false) : prog_id();
            text = record.id.empty() ? r.to_text() : record.id;
        } else if (r.group == cnumber::block_code) {
            if (sub && r.index < sub->size())
                text = sub->at(r.index).title(false);
        } else if (r.group == cnumber::subprogram_code) {
            if (prog)
                text = prog->name_by_hash(r.index);
        } else if (r.is_channel() || r.is_group() || r.is_table() || r.is_regulator()) {
            text = r.to_text();
        } else if (r.is_argument()) {
            text = arg_name(static_cast<int>(r.index));
        }
    } else {
        text = "???";
    }
    block_pin pin;
    pin.inv = arg != nullptr && arg->inverted;
    pin.text = normalize_pin_text(text);
    return pin;
}

// Without a configuration the text is left as it is. A reference text gets its program id
// appended, and a program id gets its reference put in front. Any other text is returned
// unchanged.
std::string program_block::pin_display_text(const std::string& text) const
{
    const zelta7* root = configuration();
    if (root == nullptr)
        return text;
    const cnumber r = block_reference(text);
    if (r.is_valid()) {
        const prog_id record = root->prog.get_prog_id(r, false);
        if (!record.id.empty())
            return r.to_text() + " " + record.id;
        return text;
    }
    const cnumber named = root->prog.find_prog_id(false, text);
    if (named.is_valid())
        return named.to_text() + " " + text;
    return text;
}

// For OP_NOFM with four inputs, inputs 0 to 2 get the first caption's stem numbered 1 to 3, and
// input 3 gets the last caption. OP_DSC_PACK numbers from 0 instead. Input 0 of a call falls
// through to the first caption.
std::string program_block::argument_caption(block_type kind, int i, int count)
{
    const std::vector<std::string>& captions = kind.definition().arg_captions;
    // "Adding1" gives "Adding": the caption of a run of like arguments without its number.
    const auto stem = [&captions](std::size_t k) {
        if (k >= captions.size())
            return std::string();
        std::string s = captions[k];
        if (!s.empty())
            s.pop_back();
        return s;
    };
    switch (kind.value()) {
    case OP_DSC_PACK:
        return stem(0) + std::to_string(i);
    case OP_NOFM:
        if (i == count - 1)
            return captions.empty() ? std::string() : captions.back();
        return stem(0) + std::to_string(i + 1);
    case OP_AND:
    case OP_OR:
    case OP_ADD:
    case OP_MUL:
    case OP_MIN:
    case OP_MAX:
    case OP_BREAK:
    case OP_PRIO_SEL:
    case OP_MEAN_SEL:
    case OP_MEDIAN_SEL:
    case OP_GET_FIRST:
        return stem(0) + std::to_string(i + 1);
    case OP_CALL:
        if (i > 0)
            return stem(1) + std::to_string(i);
        break;
    default:
        break;
    }
    if (i >= 0 && static_cast<std::size_t>(i) < captions.size())
        return captions[static_cast<std::size_t>(i)];
    return std::string();
}

// ---- scene and debugger state ---------------------------------------------------------------

program_scene* program_block::owner_scene() const
{
    // The chain scene, subprogram and configuration gives null as soon as any link in it is
    // missing.
    return dynamic_cast<program_scene*>(scene());
}

::subprogram* program_block::shown_subprogram() const
{
    const program_scene* s = owner_scene();
    return s ? s->subprogram() : nullptr;
}

zelta7* program_block::configuration() const
{
    const ::subprogram* s = shown_subprogram();
    return s ? s->root() : nullptr;
}

bool program_block::debugging() const
{
    const zelta7* root = configuration();
    return root && root->debug.run_state != debug_data::not_running;
}

// True only when the current break point is a block break point with this subprogram's index and
// this block's name.
bool program_block::halted_here() const
{
    const ::subprogram* s = shown_subprogram();
    const zelta7* root = s ? s->root() : nullptr;
    if (root == nullptr)
        return false;
    const break_point p = root->debug.current_break_point();
    return p.type == break_point::at_block && static_cast<std::int64_t>(p.snum) == s->index() && p.bname == name;
}

// The name is read as a watch channel, and the answer is true only while the debugger runs and
// that channel exists.
bool program_block::watched() const
{
    const zelta7* root = configuration();
    if (root == nullptr || root->debug.run_state == debug_data::not_running)
        return false;
    return watch_channel_exists(*root, parse_watch_channel(*root, name));
}

// ---- texts ----------------------------------------------------------------------------------

QString program_block::tooltip_text() const
{
    // A flow node shows its code, or its name when it has none. A comment has no tooltip, and a
    // block named by a reference shows only "name = KEY".
    if (dtype.value() != shape_none) {
        const QString text = code_text();
        return text.isEmpty() ? to_qstring(name) : text;
    }
    if (is_comment())
        return QString();
    const QString head = to_qstring(name) + QStringLiteral(" = ") + shown_key(type);
    if (block_reference(name).is_valid())
        return head;

    QString text;
    if (!comment.empty()) {
        int on_line = 0;
        // Word lengths are counted without the spaces. A new line starts before the first word
        // that follows once the count passes 60.
        for (const QString& word : to_qstring(comment).split(QLatin1Char(' '))) {
            if (on_line > 60) {
                text += QLatin1Char('\n');
                on_line = 0;
            }
            text += word + QLatin1Char(' ');
            on_line += word.size();
        }
        text += QLatin1Char('\n');
    }
    text += head;
    if (!inputs.empty()) {
        text += QLatin1Char('(');
        for (const block_pin& pin : inputs)
            text += (pin.inv ? QStringLiteral("~") : QString()) + to_qstring(pin.text) + QLatin1Char(';');
        // The last ';' becomes ')', so inputs a and inverted b read "(a;~b)", and one input a
        // reads "(a)".
        text[text.size() - 1] = QLatin1Char(')');
    }
    if (has_point && !bpoint.conds.empty())
        text += QLatin1Char('\n') + to_qstring(condition_text(bpoint));
    if (debugging()) {
        text += QStringLiteral("\n\n") + to_qstring(tr_utf8("program_scene", "*** debug ***"));
        if (!debug_text.isEmpty())
            text += QLatin1Char('\n') + debug_text;
    }
    text += QStringLiteral("\n\n") + to_qstring(block_html_description(type, "\n", -1).text);
    return text;
}

void program_block::update_tooltip()
{
    // Names, comments and code come from files: never read as markup.
    const QString text = tooltip_text();
    setToolTip(text.isEmpty() ? QString() : Qt::convertFromPlainText(text));
}

void program_block::update_debug_text(comm::zelbus& link)
{
    ::subprogram* sub = shown_subprogram();
    const zelta7* root = sub ? sub->root() : nullptr;
    QString text = to_qstring(name);
    // root is only non-null when sub is, so sub->index() is reached only with a subprogram.
    if (root && root->debug.run_state != debug_data::not_running) {
        watch w;
        const cnumber r = block_reference(name);
        // A name that is a reference below the channel codes is read by its own text. Any other
        // name is read as a block of this subprogram, kind 3000 plus its index.
        if (r.index != cnumber::none && r.group < cnumber::channel_codes) {
            w.str_f = r.to_text();
        } else {
            w.type_s = 3000 + sub->index();
            w.str_f = name;
        }
        comm::read_watch(link, w);
        if (w.is_readed) {
            const cnumber read = block_reference(w.str_f);
            const QString value_text = to_qstring(watch_value_text(w.str_f, w.status, cnumber()));
            const QString number = QStringLiteral("%1").arg(static_cast<double>(w.value));
            // When the value text equals status text 1, only that text is shown. A valid reference
            // that is not a DO shows the number and the value text. Anything else shows the number
            // alone.
            if (value_text == to_qstring(watch_status_text(1)))
                text = QStringLiteral("%1 = %2").arg(to_qstring(name), value_text);
            else if (read.is_valid() && !read.is_do())
                text = QStringLiteral("%1 = %2, %3").arg(to_qstring(name), number, value_text);
            else
                text = QStringLiteral("%1 = %2").arg(to_qstring(name), number);
        }
    }
    debug_text = text;
    update_tooltip();
}

float program_block::read_debug_value(comm::zelbus& link)
{
    const ::subprogram* sub = shown_subprogram();
    watch w;
    // Without a subprogram there is no block number to ask for: kind 3000 - 1 would read a
    // value table instead.
    if (sub && sub->index() >= 0) {
        w.type_s = 3000 + sub->index();
        w.str_f = name;
        comm::read_watch(link, w);
    }
    // The watch is stored even when nothing was read; the arrow's paint reads it from debug_watch
    // for the link colour.
    debug_watch = w;
    return w.value;
}

// Kinds not listed here give black.
QColor hover_color(int kind)
{
    switch (kind) {
    case 0:
    case 1:
    case 2:
        return QColor(222, 232, 255);
    case 5:
    case 8:
        return QColor(Qt::lightGray);
    case 7:
        return QColor(150, 210, 255);
    case 10:
        return QColor(Qt::white);
    case 12:
        return QColor(Qt::green);
    case 13:
        return QColor(Qt::yellow).lighter(160);
    case 14:
        return QColor(205, 240, 238);
    case 15:
        return QColor(Qt::yellow);
    default:
        return QColor(Qt::black);
    }
}
