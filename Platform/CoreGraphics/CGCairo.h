#pragma once
// Stand-in additions that connect CoreGraphics contexts to cairo on this machine: a window-style context
// over any cairo surface (what a view hands its painting code), and saving a bitmap context as PNG.

#include <cairo.h>

#include "Platform/CoreGraphics/CoreGraphics.h"

// A context that draws into surface (not a bitmap context: CGContextGetType gives kCGContextTypeWindow).
// The base space has its origin at the bottom-left corner of the height given. Takes a reference of surface.
CGContextRef CGContextCreateWithCairoSurface(cairo_surface_t* surface, int height);

// Writes the pixels of a bitmap context as a PNG file (32-bit ARGB). Returns whether the file was written.
bool CGBitmapContextWritePNG(CGContextRef context, char const* path);

// For the Core Text stand-in, which draws glyphs with cairo: the context's cairo state in user space, with
// pixels written from outside brought in (null for null). Every call is followed by CGContextEndCairoDrawing,
// which makes the drawing visible in the context's pixels.
cairo_t* CGContextBeginCairoDrawing(CGContextRef context);
void CGContextEndCairoDrawing(CGContextRef context);
bool CGContextGetShouldAntialias(CGContextRef context);
