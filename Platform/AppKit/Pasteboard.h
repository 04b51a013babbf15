#pragma once
// NSPasteboard: the general pasteboard, the process's one pasteboard, shared by every image and every
// application: its types in the order they were declared since the last declareTypes:owner:, a data block
// per type and a change count that every declareTypes:owner: raises.
//
// Answers "declareTypes:owner:" (NSArray of NSString, owner unused; the types are replaced and the change
// count raised, which it answers), "addTypes:owner:" (appends the types it lacks; answers the change count),
// "setData:forType:" (NSData for a declared type; BOOL), "dataForType:" (autoreleased NSData or nil),
// "types" (autoreleased NSArray copy) and "changeCount" (NSInteger). The test hooks
// (PasteboardTestHooks.h) put other applications' entries on it or take its service away. Main thread only.
//
// On a display, the pasteboard is the display's clipboard (the CLIPBOARD selection): declaring types takes
// the selection, and other programs read the text type's content (kPasteboardTextType, UTF-8) as
// UTF8_STRING or STRING; while another program owns the selection, "types" and "dataForType:" give that
// program's text as the text type (an answer is awaited for at most a second).

namespace Platform {
namespace AppKit {

// The pasteboard type of plain text in UTF-8.
constexpr char kPasteboardTextType[] = "public.utf8-plain-text";

} // namespace AppKit
} // namespace Platform

#include "Platform/AppKit/AppKit.h"

// [NSPasteboard generalPasteboard]: the shared object, never freed.
id NSPasteboardGeneral();
