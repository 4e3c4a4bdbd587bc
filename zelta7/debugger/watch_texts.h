// The texts a watch shows: its value and its status, for the watch table, the diagram's
// blocks and the code editor's value margin; and the channel a watch text designates. Texts
// with words are translated in the context "watch_editor". Nothing here changes the
// configuration.
#pragma once

#include "zelta7/cnumber.h"
#include "zelta7/debugger/watch.h"

#include <cstdint>
#include <string>

class zelta7;

// Value not read yet, or marked not initialised by the device.
extern const char* const watch_no_value;  // "???????"
// Value marked invalid by the device.
extern const char* const watch_bad_value; // "*******"

// 0 "*******", 1 "???????", 2 the translated "norm", any other code empty.
std::string watch_status_text(int code);

// The range mark of a status word: empty without bit 0x2000, else "^*^*^*^" upwards (bit
// 0x0004) or "v*v*v*v" downwards, translated.
std::string watch_range_mark(std::uint32_t status);

// The reference a watch text designates: cnumber::parse of text when valid, else fallback
// (the watch table gives the reference whose program identifier is text, or none).
cnumber watch_reference(const std::string& text, const cnumber& fallback);

// Whether the watch's value is marked invalid: bit 0x8000 of the status for a valid
// reference (or a subprogram-name reference), else bit 0x0040.
bool watch_value_invalid(const watch& w, const cnumber& fallback);

// The status text of a watch whose parameter text is text.
std::string watch_value_text(const std::string& text, std::int32_t status, const cnumber& fallback);

// The value text of w.
std::string watch_text(const watch& w, const cnumber& fallback);

// The channel a watch text names: its parse when that is a single object below group 160,
// else the reference whose program identifier is text ignoring case; none when neither.
cnumber parse_watch_channel(const zelta7& root, const std::string& text);

// Whether reference names an existing channel that accepts a hand value: an enabled analog
// output without formula text, or an enabled control-type discrete output whose formula has
// no arguments, with its hand flag set.
bool watch_channel_exists(const zelta7& root, const cnumber& reference);
