// State and trend screens of the most complete configuration: on each panel as many as its
// groups hold on some panels, with group captions, cells of every channel kind, trend slots
// naming the panel's trends with their colours, and shift, scale and period away from the
// defaults. Only what the records carry is set, so that a written panel reads back equal.
#pragma once

class zelta7;

namespace test {

// Replaces the state and trend screens of root's eight panels (after fill_panels).
void fill_state_trend(zelta7& root);

} // namespace test
