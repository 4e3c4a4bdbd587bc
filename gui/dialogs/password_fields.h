// The 16-byte password field that panels and the processor keep, to and from a line edit. Its
// form depends on the device: the processor's text then zero bytes, a numeric panel's digits
// over a fixed filler, a text panel's characters in the panel's character set. The password
// edits of 8-character devices take digits only.
//
// Password bytes are secrets: they are compared without an early exit, overwritten once used,
// and never written into a log, an exception or a validator text.
#pragma once

#include <QIntValidator>

#include <array>
#include <cstddef>
#include <cstdint>

class QLineEdit;
class version;

using password_field = std::array<std::uint8_t, 16>;

// What a numeric panel keeps under the digits of its password; a panel below letter 'N'
// stores it alone for "no password".
constexpr char password_filler[] = "5831497265318429";

// Both throw std::out_of_range for a type code the module catalogue lacks.
password_field password_from_edit(const version& ver, const QLineEdit& edit);
void password_to_edit(const version& ver, QLineEdit& edit, const password_field& field);

// The field a panel of that version stores when it has no password: the filler below letter
// 'N', 16 zero bytes from it.
password_field empty_panel_password(const version& ver);

// Whether the first n bytes (at most 16) of a and b are equal. Every one of the n bytes is
// looked at whatever the earlier ones hold, so the time taken tells nothing about where two
// passwords part.
bool same_password(const password_field& a, const password_field& b, std::size_t n);

// A password of 8 characters is a whole number of up to eight digits: no sign, no group
// separators, which an integer validator of the locale would let through and which no such
// device can store.
class password_digits_validator : public QIntValidator {
    Q_OBJECT
public:
    explicit password_digits_validator(QObject* parent);
    State validate(QString& input, int& pos) const override;
};

// Overwrites size bytes with zeros through volatile stores, which the compiler may not drop
// as dead even when the buffer is about to go.
void wipe_bytes(void* data, std::size_t size);
inline void wipe(password_field& field)
{
    wipe_bytes(field.data(), field.size());
}

// A password field that is wiped on every way out of its scope.
class wiped_field {
public:
    wiped_field() = default;
    explicit wiped_field(const password_field& f) : field(f) {}
    wiped_field(const wiped_field&) = delete;
    wiped_field& operator=(const wiped_field&) = delete;
    ~wiped_field() { wipe(field); }

    password_field field {};
};
