/*
 * Defines the interface's virtual destructor out of line.
 */
#include "gui/framework/debug_link_source.h"

debug_link_source::~debug_link_source() = default;
