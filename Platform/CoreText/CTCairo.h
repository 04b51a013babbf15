#pragma once
// Stand-in addition for the AppKit stand-in, whose controls draw with cairo: a line drawn straight onto a
// cairo context.

#include <cairo.h>

#include "Platform/CoreText/CoreText.h"

// Draws the line with its baseline origin at (x, y) of cr's user space (y growing downward) in cr's source;
// the line's own colour is not used.
void CTLineDrawWithCairo(CTLineRef line, cairo_t* cr, double x, double y);
