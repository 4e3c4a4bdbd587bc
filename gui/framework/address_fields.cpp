/*
 * Reads IPv4 and MAC addresses from line edits, and sizes masked line edits so their widest
 * possible text shows whole. A text that is no address raises a translated, logged exception
 * naming the field. widest_masked_text walks the field's input mask and picks, for each place, the
 * widest character the place takes. line_edit_width turns that text into a pixel width through the
 * field's style. fit_to_input_mask sets that width as the field's minimum and attaches one
 * mask_width_keeper child, which recomputes it on font, style and polish events.
 */
#include "gui/framework/address_fields.h"

#include "comm/tcp_link.h"
#include "common/exception.h"
#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/ip_fields.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

// The characters a place of an input mask takes; empty for a separator.
QString mask_place_characters(QChar place)
{
    static const QString digits = QStringLiteral("0123456789");
    static const QString hex = QStringLiteral("0123456789abcdefABCDEF");
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Only the width counts here, so each place class maps to a set of candidate characters; any
    // other mask character is copied as a separator.
    switch (place.unicode()) {
    case '0':
    case '9':
    case 'D':
    case 'd': return digits;
    case '#': return digits + QStringLiteral("+-");
    case 'H':
    case 'h': return hex;
    case 'B':
    case 'b': return QStringLiteral("01");
    case 'A':
    case 'a': return letters;
    case 'N':
    case 'n':
    case 'X':
    case 'x': return letters + digits;
    default: return QString();
    }
}

// Refits its field when the field's font or style changes.
class mask_width_keeper : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // Polish is included so the width is recomputed once the style has polished the field, not
        // only on later font or style changes.
        if (type == QEvent::FontChange || type == QEvent::StyleChange || type == QEvent::Polish)
            if (auto* field = qobject_cast<QLineEdit*>(watched))
                field->setMinimumWidth(line_edit_width(*field, widest_masked_text(*field)));
        // The event is never swallowed: the field still handles its own font or style change.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

std::string label_field_name(const QLabel* label)
{
    QString text = label->text();
    // Every ampersand goes, so "&Address:" becomes "Address:".
    text.remove(QLatin1Char('&'));
    return to_std_string(text.trimmed());
}

boost::asio::ip::address_v4 address_from_edit(const QLineEdit* edit, const std::string& field)
{
    const std::optional<boost::asio::ip::address_v4> address = ip_address_of(edit->text());
    // An empty result from ip_address_of means the text is no address; the message carries the
    // field name and the raw text.
    if (!address)
        THROW_LOGGED(exception(
            tr_format("editor", "%s: \"%s\" is not an IP address", field, to_std_string(edit->text()))));
    return *address;
}

mac_address mac_from_edit(const QLineEdit* edit, const std::string& field)
{
    const QString text = edit->text();
    static const QRegularExpression any_digit(QStringLiteral("[0-9A-Fa-f]"));
    // A field without any hexadecimal digit, such as a mask showing only colons and blanks, yields
    // a default mac_address instead of an error.
    if (!text.contains(any_digit))
        return mac_address {};
    static const QRegularExpression whole(QStringLiteral("^[0-9A-Fa-f]{1,2}(:[0-9A-Fa-f]{1,2}){5}$"));
    // Each of the six groups takes one or two digits: "1:2:3:4:5:6" and "12:34:56:78:9a:bc" pass,
    // while "12:34:56" or "123:4:5:6:7:8" throws.
    if (!whole.match(text).hasMatch())
        THROW_LOGGED(exception(tr_format("editor", "%s: \"%s\" is not a MAC address", field, to_std_string(text))));
    return comm::parse_mac(to_std_string(text));
}

QString widest_masked_text(const QLineEdit& field)
{
    // The mask up to its blank character; a backslash makes the next character a separator,
    // and the case marks take no place.
    const QString mask = field.inputMask().section(QLatin1Char(';'), 0, 0);
    const QFontMetrics metrics(field.font());
    QString widest;
    bool escaped = false;
    for (const QChar place : mask) {
        if (!escaped && place == QLatin1Char('\\')) {
            escaped = true;
            continue;
        }
        if (!escaped && (place == QLatin1Char('<') || place == QLatin1Char('>') || place == QLatin1Char('!')))
            continue;
        // An escaped character is a literal, so it gets no candidate set and is copied like a
        // separator.
        const QString takes = escaped ? QString() : mask_place_characters(place);
        escaped = false;
        if (takes.isEmpty()) {
            widest += place;
            continue;
        }
        // Starts with the first candidate and keeps only a strictly wider one, so ties keep the
        // earlier character.
        QChar chosen = takes.front();
        for (const QChar c : takes)
            if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(chosen))
                chosen = c;
        widest += chosen;
    }
    return widest;
}

int line_edit_width(const QLineEdit& field, const QString& text)
{
    const QFontMetrics metrics(field.font());
    int text_width = metrics.horizontalAdvance(text);
    // Kerning aside, each character's own advance: the widest of the two.
    int sum = 0;
    for (const QChar c : text)
        sum += metrics.horizontalAdvance(c);
    text_width = std::max(text_width, sum);
    // As a line edit lays out its text: two pixels on either side, one for the cursor, and
    // what the font's bearings let a character overhang.
    constexpr int side_margin = 2;
    const QMargins text_margins = field.textMargins();
    const QMargins contents = field.contentsMargins();
    const int width = text_width + 2 * side_margin + 1 + std::max(0, -metrics.minLeftBearing())
                      + std::max(0, -metrics.minRightBearing()) + text_margins.left() + text_margins.right()
                      + contents.left() + contents.right();
    // The style then adds its frame around this content size. Only the width of its answer is
    // used; the height passed is the font's line height.
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.rect = field.contentsRect();
    // A frameless field reports no frame width, so the style adds no frame.
    option.lineWidth = field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (field.isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    return field.style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, metrics.height()), &field).width();
}

void fit_to_input_mask(QLineEdit& field)
{
    // The width is set at once; the keeper only refreshes it on later changes.
    field.setMinimumWidth(line_edit_width(field, widest_masked_text(field)));
    const QString keeper_name = QStringLiteral("mask_width_keeper");
    // A second call on the same field finds the named child and installs no second filter.
    if (field.findChild<QObject*>(keeper_name, Qt::FindDirectChildrenOnly) != nullptr)
        return;
    // The keeper is the field's child, so it is deleted with the field.
    auto* keeper = new mask_width_keeper(&field);
    keeper->setObjectName(keeper_name);
    field.installEventFilter(keeper);
}
