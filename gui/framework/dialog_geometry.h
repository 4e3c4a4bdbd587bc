// A dialog's window rectangle kept in the per-user settings, so the dialog opens where the
// user left it. The caller opens the settings and enters the dialog's own group; the keys are
// "x", "y", "w" and "h" (integers) in that group.
#pragma once

class QRect;
class QSettings;

void save_geometry(QSettings& settings, const QRect& rect);

// The stored rectangle, pulled back to no further left or up than (50, 50) and no smaller
// than 100 x 100, so a window never comes back off the screen's corner or too small to grab.
// Raising the left or top edge keeps the right or bottom edge. Missing keys read as 0; call
// it only when has_geometry is true.
QRect load_geometry(const QSettings& settings);

// True when the current group holds all four keys.
bool has_geometry(const QSettings& settings);
