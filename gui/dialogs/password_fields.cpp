/*
 * Converts between a line edit's text and the 16-byte password field in one of three layouts,
 * which password_kind_of picks from the device version for both directions alike. Processor text
 * is copied over zero bytes, numeric-panel digits over the filler, and text-panel characters go
 * through the panel text codec. Each temporary copy of the secret made here, UTF-8 bytes or
 * std::string, is zeroed by wipe_bytes before it is dropped.
 */
#include "gui/dialogs/password_fields.h"

#include "comm/panel_text_codec.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/version.h"

#include <QByteArray>
#include <QLineEdit>
#include <QString>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace {

enum class password_kind { processor, numeric_panel, text };

// The catalogue lookup comes first, so an unknown type code throws before any comparison.
password_kind password_kind_of(const version& ver)
{
    if (module_kind(ver.modif) == module_type_definition::processor)
        return password_kind::processor;
    const std::uint32_t code = ver.modif.value();
    // A panel_1601 counts as numeric only while its modpo is below 78; every other device that is
    // not the processor gets the text layout.
    if (code == device_code::panel_1553 || code == device_code::panel_1585
        || (code == device_code::panel_1601 && ver.modpo < 78))
        return password_kind::numeric_panel;
    return password_kind::text;
}

password_field password_filler_field()
{
    // Only the filler's first 16 characters are copied and its terminating zero is left out, so
    // this field holds no zero byte.
    password_field f {};
    std::memcpy(f.data(), password_filler, f.size());
    return f;
}

// The bytes of a text, overwritten when they go.
class wiped_utf8 {
public:
    explicit wiped_utf8(QByteArray bytes) : bytes_(std::move(bytes)) {}
    // Copying is refused so that one object alone holds the bytes and wipes them.
    wiped_utf8(const wiped_utf8&) = delete;
    wiped_utf8& operator=(const wiped_utf8&) = delete;
    ~wiped_utf8() { wipe_bytes(bytes_.data(), static_cast<std::size_t>(bytes_.size())); }
    QByteArray& bytes() { return bytes_; }

private:
    QByteArray bytes_;
};

} // namespace

password_field password_from_edit(const version& ver, const QLineEdit& edit)
{
    const password_kind kind = password_kind_of(ver);
    const QString text = edit.text();
    wiped_utf8 utf8(text.toUtf8());
    password_field field {};
    if (kind == password_kind::text) {
        // One byte per character; more than the field holds is cut.
        const auto n = static_cast<std::uint32_t>(std::min<int>(text.size(), static_cast<int>(field.size())));
        std::string plain(utf8.bytes().constData(), static_cast<std::size_t>(utf8.bytes().size()));
        panel_text_encode(plain, field.data(), n);
        wipe_bytes(&plain[0], plain.size());
        return field;
    }
    if (kind == password_kind::numeric_panel)
        field = password_filler_field();
    // At most 16 UTF-8 bytes are copied; a longer input is cut there.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(utf8.bytes().size()), field.size());
    std::memcpy(field.data(), utf8.bytes().constData(), n);
    return field;
}

void password_to_edit(const version& ver, QLineEdit& edit, const password_field& field)
{
    // A zero byte ends the text: it is the processor's padding, never a typed character.
    const auto end = std::find(field.begin(), field.end(), std::uint8_t(0));
    if (password_kind_of(ver) != password_kind::text) {
        // Every byte up to there, a numeric panel's filler included: the edit's maximum
        // length keeps the characters that count.
        wiped_utf8 bytes(QByteArray(reinterpret_cast<const char*>(field.data()), static_cast<int>(end - field.begin())));
        edit.setText(QString::fromUtf8(bytes.bytes().constData(), bytes.bytes().size()));
        return;
    }
    // A field with no zero byte is decoded over all 16 bytes.
    std::string text = panel_text_decode(field.data(), static_cast<std::uint32_t>(end - field.begin()));
    edit.setText(QString::fromStdString(text));
    wipe_bytes(&text[0], text.size());
}

password_field empty_panel_password(const version& ver)
{
    return ver.modpo < 'N' ? password_filler_field() : password_field {};
}

password_digits_validator::password_digits_validator(QObject* parent) : QIntValidator(0, 99999999, parent) {}

QValidator::State password_digits_validator::validate(QString& input, int& pos) const
{
    // Any character that is not a digit, a sign or group separator included, makes the input
    // invalid before the integer check; an empty input passes this loop and is judged by
    // QIntValidator.
    for (const QChar c : input)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return Invalid;
    return QIntValidator::validate(input, pos);
}

bool same_password(const password_field& a, const password_field& b, std::size_t n)
{
    // n is capped at 16. For "12" against "13" with n 2, the first bytes XOR to 0 and the second
    // to 1, so difference ends as 1 and the result is false; n 0 gives true.
    n = std::min(n, a.size());
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < n; ++i)
        difference = static_cast<std::uint8_t>(difference | (a[i] ^ b[i]));
    return difference == 0;
}

void wipe_bytes(void* data, std::size_t size)
{
    volatile std::uint8_t* p = static_cast<volatile std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i)
        p[i] = 0;
}
