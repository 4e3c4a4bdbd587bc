// The 16-byte password field that panels and the processor keep, to and from a line edit. Its
// form depends on the device: the processor's text then zero bytes, a numeric panel's digits
// over a fixed filler, a text panel's characters in the panel's character set.
#pragma once

#include <array>
#include <cstdint>

class QLineEdit;
class version;

using password_field = std::array<std::uint8_t, 16>;

password_field password_from_edit(const version& ver, const QLineEdit& edit);
void password_to_edit(const version& ver, QLineEdit& edit, const password_field& field);
