// Painting of the block item. Every paint reads the scene's state (selection, hover, a link
// being drawn, the marked block, the view settings, the neighbours) and the debugger's state
// afresh; nothing is kept between paints.
#include "gui/pages/program/program_block.h"

#include "gui/framework/gui_helpers.h"
#include "gui/pages/program/program_scene.h"
#include "zelta7/cnumber.h"
#include "zelta7/debugger/watch_texts.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QScreen>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The diagram shapes painting tells apart.
enum : std::uint32_t { paint_none = 0, paint_init = 1, paint_rect = 2, paint_goto = 3, paint_if = 4,
                       paint_dyn_if = 5, paint_timeout = 6 };

// Light yellow marks the block where the debugger halted, both as the body fill in draw_body and
// as the halt pointer drawn left of the block.
QColor light_yellow()
{
    return QColor(Qt::yellow).lighter(160);
}

// A point size that keeps 12 points at 96 dots per inch on the primary screen.
double screen_points()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, or with a non-positive dot count, the size stays at 12. For
    // example, 144 logical dots per inch gives 12 / (144 / 96) = 8 points.
    const double dpi = screen ? screen->logicalDotsPerInch() : 96;
    return dpi > 0 ? 12 / (dpi / 96) : 12;
}

// A text that cnumber::parse rejects with std::out_of_range turns into a default cnumber. Any
// other exception from the parser passes on to the caller.
cnumber painted_reference(const std::string& text)
{
    try {
        return cnumber::parse(text);
    } catch (const std::out_of_range&) {
        return cnumber();
    }
}

// Channels, regulators and tables named as blocks carry no order number and no marker.
bool names_an_object(const std::string& name)
{
    const cnumber r = painted_reference(name);
    // An index other than cnumber::none only counts when its group lies below
    // cnumber::channel_codes; regulators and tables count whatever their index.
    return (r.index != cnumber::none && r.group < cnumber::channel_codes) || r.is_regulator() || r.is_table();
}

} // namespace

// Layers are painted in a fixed order, so later ones cover earlier ones: body, markers, pins, key
// text, name and hint, debug value, code text, order number, run text. The outer save here and the
// restore at the end keep font, pen and opacity changes from reaching the caller's painter.
void program_block::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // The caller's pen is taken before anything changes it, so pin lines, the halt pointer outline
    // and the debug value keep that pen while markers switch pens freely.
    const QPen given = painter->pen();
    const program_scene* s = owner_scene();
    // While the scene draws a new arrow, hover highlights move from names, labels and markers to
    // the pin ends an arrow can attach to.
    const bool linking = s && s->new_arrow;
    const bool active = debugging();
    // A dtype of paint_none is a plain schema block. Only such blocks get breakpoint dots, key
    // text, debug values, order numbers and input labels.
    const bool schema = dtype.value() == paint_none;
    const double w = width();
    const double h = height();

    painter->save();
    // Comments are dimmed through the item's own opacity, not the painter's.
    if (is_comment())
        setOpacity(0.5);
    // Antialiasing is off so that rectangles and pin lines stay crisp; draw_body turns it on only
    // for the rhombus, inside its own save and restore.
    painter->setRenderHint(QPainter::Antialiasing, false);

    draw_body(painter);
    if (is_comment())
        draw_resize_handle(painter);

    // Markers left of the body.
    const QRectF marker = point_marker_rect();
    // Every block with an operation gets a grey dot while debugging. The red breakpoint dot below
    // is drawn later, so it covers the grey one.
    if (active && type.value() != OP_NONE) {
        painter->setBrush(QBrush(Qt::lightGray, Qt::SolidPattern));
        painter->drawEllipse(marker);
    }
    if (schema && has_point) {
        painter->setBrush(QBrush(Qt::red, Qt::SolidPattern));
        painter->drawEllipse(marker);
        // A breakpoint with conditions gets a white cross with 5-unit arms on top of its red dot.
        if (!bpoint.conds.empty()) {
            painter->setPen(QPen(Qt::white, 2));
            painter->setBrush(QBrush(Qt::white));
            const QPointF c = marker.center();
            painter->drawLine(c, c + QPointF(5, 0));
            painter->drawLine(c, c - QPointF(5, 0));
            painter->drawLine(c, c + QPointF(0, 5));
            painter->drawLine(c, c - QPointF(0, 5));
        }
    }
    if (halted_here()) {
        // A 35 by 10 arrow pointing right, moved to x −80 to −45 and y −5 to 5, so it sits left of
        // the marker dot.
        QPolygonF halt({QPointF(0, 0), QPointF(30, 0), QPointF(35, 5), QPointF(30, 10), QPointF(0, 10), QPointF(0, 0)});
        halt.translate(-80, -5);
        painter->setPen(given);
        painter->setBrush(QBrush(light_yellow(), Qt::SolidPattern));
        painter->drawPolygon(halt);
    }

    painter->save();
    paint_inputs(painter, given, linking);
    // Hover highlights only show when no arrow is being drawn. The marker highlight is left out
    // where a breakpoint exists, so the red dot stays visible.
    if (!linking && type.value() != OP_NONE) {
        if (hover_kind == region_marker && !has_point) {
            painter->setPen(QPen(Qt::lightGray));
            painter->setBrush(QBrush(Qt::lightGray, Qt::SolidPattern));
            painter->drawEllipse(marker);
        }
        if (hover_kind == region_name) {
            painter->setPen(QPen(Qt::lightGray));
            painter->setBrush(QBrush(hover_color(region_name), Qt::SolidPattern));
            painter->drawRoundedRect(name_rect(), 5, 5);
        }
    }
    // Outputs are drawn 3 units wide while debugging, as inputs are. The end of an output is
    // framed only while it is hovered and no arrow is being drawn.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const int n = static_cast<int>(i);
        QPen line = given;
        if (active)
            line.setWidthF(3);
        painter->setPen(line);
        painter->drawLine(output_point(n), output_end(n));
        if (!linking && hover_kind == region_output_end && hover_output == n) {
            painter->setPen(QPen(hover_color(region_output_end)));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(pin_marker_rect(output_end(n)));
        }
    }
    // Undoes the pen and brush changes of the pin pass before the key and the name are painted.
    painter->restore();

    if (schema)
        paint_key(painter);
    paint_name_and_hint(painter);

    const schema_settings view = s ? s->settings() : schema_settings();
    // The watched value needs all four conditions: a schema block, an active debugger, the view
    // setting, and a value already read. It is drawn in italics at mid height from x = 5.
    if (schema && active && view.show_dbg_values && debug_watch.is_readed) {
        QFont italic;
        italic.setPointSizeF(screen_points());
        italic.setItalic(true);
        painter->setFont(italic);
        painter->setPen(given);
        painter->drawText(QPointF(5, h / 2), to_qstring(normalize_pin_text(watch_text(debug_watch, cnumber()))));
    }

    const std::uint32_t shape = dtype.value();
    // Decision and rectangle nodes show their code text from x = 40 to the right edge. The text is
    // wrapped and vertically centred in 20-point bold.
    if (shape == paint_rect || shape == paint_if || shape == paint_dyn_if) {
        painter->save();
        painter->setPen(QPen(Qt::darkGreen));
        QFont bold;
        bold.setBold(true);
        bold.setPointSize(20);
        painter->setFont(bold);
        const QString text = code_text();
        painter->drawText(QRectF(QPointF(40, 0), QPointF(w, h)), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
        if (!text.isEmpty() && text_height() > 80) {
            // A non-empty text taller than 80 gets a corner picture; is_small picks which of the
            // two images is used.
            const QPixmap fold(is_small ? QStringLiteral(":/images/msch_z_bottom.png") : QStringLiteral(":/images/msch_z_top.png"));
            painter->drawPixmap(corner_rect(), fold, QRectF(fold.rect()));
        }
        painter->restore();
    }

    // order is shown plus one, so order 0 reads "1". It sits right-aligned in a 19-unit strip at
    // the bottom of the block.
    if (schema && view.has_order && !is_comment() && !names_an_object(name)) {
        QFont bold;
        bold.setBold(true);
        bold.setPointSize(12);
        painter->setFont(bold);
        painter->setPen(QPen(Qt::darkBlue));
        painter->drawText(QRectF(QPointF(0, h - 20), QPointF(w, h - 1)), Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap,
                          QString::number(order + 1, 10));
    }

    if (!run_text.empty()) {
        // A scale of 0 (only from a hand-edited file) draws at the unscaled size.
        const double z = view.grid_scale / 100.0;
        QFont small;
        // The size is divided by the grid scale. For example, a grid_scale of 50 gives z = 0.5 and
        // 16 points, and 200 gives z = 2 and 4 points.
        small.setPointSizeF(z > 0 ? 8 / z : 8);
        painter->setFont(small);
        painter->setPen(QPen(Qt::darkBlue));
        painter->drawText(QRectF(QPointF(40, 0), QPointF(w, h)), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                          to_qstring(run_text));
    }
    painter->restore();
}

// Every input line is drawn. Only schema blocks go on to draw the inversion circle, the hover
// highlights and a label, and the label is shortened where it would run into a neighbouring block.
void program_block::paint_inputs(QPainter* painter, const QPen& given, bool linking)
{
    const program_scene* s = owner_scene();
    const bool active = debugging();
    const zelta7* root = configuration();
    const bool schema = dtype.value() == paint_none;
    // Outside a scene, or for diagram shapes, the neighbour list stays empty. The cut-off limit
    // then stays 0, the scene's left edge.
    std::vector<program_block*> neighbours;
    if (schema && s)
        neighbours = s->blocks();
    QFont label_font;
    label_font.setPointSizeF(screen_points());

    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const int n = static_cast<int>(i);
        const block_pin& pin = inputs[i];
        QPen line = given;
        if (active)
            line.setWidthF(3);
        painter->setPen(line);
        painter->drawLine(input_end(n), input_point(n));
        if (!schema)
            continue;

        // An inverted input gets a circle of radius 4 filled with the scene's background brush, so
        // the circle looks hollow over the line end.
        if (pin.inv) {
            painter->setPen(given);
            painter->setBrush(s ? s->backgroundBrush() : QBrush());
            painter->drawEllipse(input_point(n), 4, 4);
        }
        // While linking, only the hovered input end is framed. Otherwise the hovered label gets a
        // rounded highlight, or the hovered point gets a dot, which is black for an inverted
        // input.
        if (linking) {
            if (hover_kind == region_input_end && hover_input == n) {
                painter->setPen(QPen(hover_color(region_input_end)));
                painter->setBrush(Qt::NoBrush);
                painter->drawRect(pin_marker_rect(input_end(n)));
            }
        } else if (type.value() != OP_NONE && hover_input == n) {
            if (hover_kind == region_label) {
                painter->setPen(QPen(Qt::lightGray));
                painter->setBrush(QBrush(hover_color(region_label), Qt::SolidPattern));
                painter->drawRoundedRect(input_label_rect(n), 5, 5);
            } else if (hover_kind == region_point) {
                painter->setPen(QPen(Qt::lightGray));
                painter->setBrush(QBrush(pin.inv ? QColor(Qt::black) : hover_color(region_point), Qt::SolidPattern));
                painter->drawEllipse(input_marker_rect(n));
            }
        }

        QString text = to_qstring(pin_display_text(pin.text));
        // A label is bold and dark green when the program holds a name record for its text.
        // Without a configuration every label is plain black.
        const bool bold = root && root->prog.find_name_record(to_std_string(text), std::string()) != nullptr;
        label_font.setBold(bold);
        painter->setFont(label_font);
        painter->setPen(QPen(bold ? Qt::darkGreen : Qt::black));
        // The width is measured with one extra '1' as a margin. The box ends 35 units right of the
        // input end and is two point sizes tall, above the end point.
        const double tw = QFontMetricsF(label_font).boundingRect(text + QLatin1Char('1')).width();
        const QPointF e = input_end(n);
        const double ps = label_font.pointSizeF();
        const QRectF box(e.x() - tw, e.y() - 2 * ps, tw + 35, 2 * ps);

        // A label that would reach into a neighbour's area is cut and ends in "...".
        const QPointF at = mapToScene(input_point(n));
        double limit = 0;
        for (const program_block* other : neighbours) {
            if (other == this || other->is_comment())
                continue;
            const QRectF area = other->area_rect();
            if (area.contains(QPointF(at.x() - tw, at.y())))
                limit = std::max(limit, area.right());
        }
        // The width per character is estimated from the UTF-8 byte count, so non-ASCII text gets a
        // smaller estimate. For example, tw = 100 for 9 bytes gives 10 per character. With at.x =
        // 150 and limit = 80 there are 70 units, so 30 are too many and k = 3.
        if (tw > at.x() - limit) {
            const double bytes = static_cast<double>(to_std_string(text).size());
            const double per_character = tw / (bytes + 1);
            const int k = static_cast<int>((tw - (at.x() - limit)) / per_character);
            // Three characters more than k are chopped to make room for the dots. In the example,
            // 6 of 9 characters go and "abc..." remains. A text of k + 3 characters or fewer
            // becomes "..." alone.
            if (text.size() > k + 3)
                text.chop(k + 3);
            else
                text.clear();
            text += QStringLiteral("...");
        }
        painter->drawText(box, Qt::AlignRight, text);
    }
}

// Comment blocks hand their whole key area to paint_comments. Other blocks write their type key in
// upper case, one '_'-separated part per line at y = 25, 45, and so on.
void program_block::paint_key(QPainter* painter)
{
    const double w = width();
    painter->save();
    if (is_comment()) {
        paint_comments(painter);
        painter->restore();
        return;
    }
    painter->setPen(QPen(Qt::darkBlue));
    QFont bold;
    bold.setBold(true);
    // The key size follows the width: a width of 140 gives 20 points. A width under 7 gives 0, and
    // then no key is drawn.
    const int size = static_cast<int>(w / 7);
    if (size > 0) {
        bold.setPointSize(size);
        painter->setFont(bold);
        const double ps = bold.pointSize();
        const program_scene* s = owner_scene();
        const bool show_values = s && s->settings().show_dbg_values;
        const QStringList parts = QString::fromStdString(type.key()).toUpper().split(QLatin1Char('_'));
        // While debugging with values shown, a block with a multi-part key and fewer than two
        // inputs shows only its first part, trailed by dots.
        const bool first_only = parts.size() > 1 && debugging() && inputs.size() < 2 && show_values;
        for (int n = 0; n < parts.size(); ++n) {
            if (first_only && n > 0)
                break;
            QString part = parts[n];
            if (first_only) {
                // d counts how many more characters of the same size fit. For example, w = 140, ps
                // = 20 and "ADD" give (140 − 60) / 20 = 4, capped at 3, so "ADD..." is drawn. A
                // negative d also gives three dots.
                const int d = static_cast<int>((w - ps * part.size()) / ps);
                part += QString(d < 0 ? 3 : std::min(d, 3), QLatin1Char('.'));
            }
            // A part whose estimated width ps × length does not fit inside the block is skipped. n
            // still counts it, so a gap line is left.
            if (!part.isEmpty() && !(w > ps * part.size()))
                continue;
            // Blocks without an operation show their own name in place of the key part.
            const QString shown = type.value() == OP_NONE ? to_qstring(name) : part;
            painter->drawText(QPointF(5, 20 * n + 25), shown);
        }
    }
    painter->restore();
}

// Comment text is laid out in three bands, each two font heights tall, stacked from the top. Each
// band's text starts one font height from the left and a third of a font height down.
void program_block::paint_comments(QPainter* painter)
{
    const double w = width();
    painter->setPen(QPen(Qt::black));
    QFont plain;
    plain.setBold(false);
    plain.setPointSize(13);
    painter->setFont(plain);
    // Comment text is drawn at painter opacity 1.0.
    painter->setOpacity(1.0);
    const double fh = QFontMetricsF(plain).height();
    const std::string* bands[] = {&comment, &comment2, &comment3};
    for (int n = 0; n < 3; ++n) {
        const QRectF band(0, 2 * fh * n, w, 2 * fh);
        painter->drawText(band.adjusted(fh, fh / 3, 0, 0), to_qstring(*bands[n]));
    }
}

// Draws the block name 5 units above the body, except for comments, and the caption of the hovered
// input. Blocks without an operation instead show the identifier of the reference their name
// parses to, when it has one.
void program_block::paint_name_and_hint(QPainter* painter)
{
    painter->save();
    QFont font;
    font.setPointSize(12);
    painter->setFont(font);
    if (type.value() != OP_NONE) {
        if (!is_comment())
            painter->drawText(QPointF(0, -5), to_qstring(name));
        // A caption is looked up only for a hovered input from 0 to 99. Any other value, such as a
        // negative one when nothing is hovered, gives no caption.
        const std::string caption = hover_input >= 0 && hover_input <= 99
            ? argument_caption(type, hover_input, static_cast<int>(inputs.size()))
            : std::string();
        if (!caption.empty()) {
            const double fh = QFontMetricsF(font).height();
            // Wrapping counts each character as one font height wide. Once the running width
            // reaches 80, a line break goes before the current word and the count restarts at 0
            // without that word. For example, with fh = 20, "in" gives 45, then "value" gives 145,
            // so "value" starts the second line and widest becomes 145.
            double running = 5;
            double widest = 8 * fh;
            int lines = 1;
            QString text;
            for (const QString& word : to_qstring(caption).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                running += word.size() * fh;
                if (running >= 80) {
                    text += QLatin1Char('\n');
                    ++lines;
                    widest = std::max(widest, running);
                    running = 0;
                }
                text += word + QLatin1Char(' ');
            }
            // The hint box starts 30 right of and 60 above the label's bottom-right corner, and is
            // at most 180 wide. Its frame is drawn 10 lower and 10 further left than the text.
            const QPointF corner = input_label_rect(hover_input).bottomRight() + QPointF(30, -60);
            const QRectF box(corner, QSizeF(std::min(widest, 180.0), fh * lines));
            painter->setBrush(QBrush(QColor(240, 240, 240), Qt::SolidPattern));
            painter->drawRect(box.adjusted(-10, 10, 0, 10));
            painter->drawText(box, text);
            // Hides any standing tool tip so it does not cover the drawn hint.
            QToolTip::hideText();
        }
    } else if (const zelta7* root = configuration()) {
        const cnumber r = painted_reference(name);
        if (r.is_valid()) {
            // Only a valid reference with a non-empty identifier is shown; otherwise nothing is
            // drawn above the block.
            const prog_id record = root->prog.get_prog_id(r, false);
            if (!record.id.empty())
                painter->drawText(QPointF(0, -5), to_qstring(record.id));
        }
    }
    painter->restore();
}

// The pen turns light grey while the body is hovered, and 3 wide while debugging. The base fill is
// light yellow when halted here, green when public, and white otherwise.
void program_block::draw_body(QPainter* painter)
{
    const program_scene* s = owner_scene();
    const bool halted = halted_here();
    QPen pen(hover_kind == region_body ? Qt::lightGray : Qt::black);
    pen.setWidthF(debugging() ? 3 : 1.3);

    // In this fill choice, halted outranks public.
    QColor fill = halted ? light_yellow() : is_public ? QColor(Qt::green) : QColor(Qt::white);
    const std::uint32_t shape = dtype.value();
    if (shape != paint_none && s) {
        // The node right after the start and the node a dynamic condition's second branch
        // reaches are greyed.
        const std::vector<program_block*> all = s->blocks();
        for (const block_pin& pin : inputs) {
            // Inputs are linked by name: a pin's text is matched against block names, and the
            // first block with that name in the scene list is taken. A node fed from the start
            // shape, or named by the second output of a dynamic condition, gets the grey fill.
            const auto found = std::find_if(all.begin(), all.end(), [&pin](const program_block* b) { return b->name == pin.text; });
            if (found == all.end())
                continue;
            const program_block& from = **found;
            if (from.dtype.value() == paint_init
                || (from.dtype.value() == paint_dyn_if && from.outputs.size() > 1 && from.outputs[1].text == name))
                fill = QColor(Qt::lightGray);
        }
    }

    painter->save();
    painter->setPen(pen);
    painter->setBrush(QBrush(fill, Qt::SolidPattern));
    // The block whose name equals the scene's selected symbol gets a yellow pointer, 50 units
    // long, left of its body.
    if (shape == paint_none && s && name == s->selected_symbol) {
        const QPolygonF pointer({QPointF(-60, 10), QPointF(-20, 10), QPointF(-10, 20), QPointF(-20, 30), QPointF(-60, 30),
                                 QPointF(-60, 10)});
        painter->setBrush(QBrush(Qt::yellow, Qt::SolidPattern));
        painter->drawPolygon(pointer);
    }
    const QRectF body = body_rect();
    const double h = body.height();
    const double w = body.width();
    // The start shape is a rectangle with 10-unit rounded corners. The three condition shapes are
    // a rhombus through the body's edge midpoints. The rectangle shapes and schema blocks are a
    // plain rectangle, and shapes outside the enum draw no body.
    switch (shape) {
    case paint_init:
        painter->setBrush(QBrush(fill, Qt::SolidPattern));
        painter->drawRoundedRect(body, 10, 10, Qt::AbsoluteSize);
        break;
    case paint_if:
    case paint_dyn_if:
    case paint_timeout: {
        // Qt's high-quality antialiasing is the plain one now.
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setBrush(QBrush(fill, Qt::SolidPattern));
        const QPointF rhombus[] = {QPointF(0, h / 2), QPointF(w / 2, 0), QPointF(w, h / 2), QPointF(w / 2, h)};
        painter->drawConvexPolygon(rhombus, 4);
        break;
    }
    case paint_none:
    case paint_rect:
    case paint_goto: {
        if (isSelected()) {
            painter->setPen(QPen(Qt::transparent));
            painter->setBrush(QBrush(QColor(150, 210, 255), Qt::SolidPattern));
            // The selection halo is drawn first, 5 units beyond each side with no outline, so the
            // body covers all but a light blue frame.
            painter->drawRect(body.adjusted(-5, -5, 5, 5));
            painter->setPen(pen);
        }
        const QColor own = halted ? light_yellow() : watched() ? QColor(205, 240, 238) : is_public ? QColor(Qt::green)
                                                                                                  : QColor(Qt::white);
        painter->setBrush(QBrush(own, Qt::SolidPattern));
        painter->drawRect(body);
        if (is_comment()) {
            // A comment is painted a second time in its own colour, converted from the 16-bit 565
            // form.
            painter->setBrush(QBrush(color565_to_qcolor(color), Qt::SolidPattern));
            painter->drawRect(body);
        }
        break;
    }
    default:
        break;
    }
    painter->restore();
}

void program_block::draw_resize_handle(QPainter* painter)
{
    // The handle only appears on a selected block, and paint only calls this for comments.
    if (!isSelected())
        return;
    painter->save();
    painter->fillRect(resize_handle_rect(), Qt::yellow);
    painter->restore();
}

// Draws only the outline and the pin lines, with none of the scene or debugger state. The
// rectangle's top is raised by the pen width of 1, so it spans y from −1 to h − 1.
void program_block::paint_preview(QPainter* painter)
{
    QPen pen(Qt::black);
    pen.setWidthF(1);
    painter->setPen(pen);
    painter->setBrush(QBrush(Qt::white, Qt::SolidPattern));
    const double w = width();
    const double h = height();
    // The rectangle starts at y = −1, and its height h is unchanged.
    painter->drawRect(QRectF(0, -pen.widthF(), w, h));
    for (std::size_t i = 0; i < inputs.size(); ++i)
        painter->drawLine(input_end(static_cast<int>(i)), input_point(static_cast<int>(i)));
    for (std::size_t i = 0; i < outputs.size(); ++i)
        painter->drawLine(output_point(static_cast<int>(i)), output_end(static_cast<int>(i)));
}
