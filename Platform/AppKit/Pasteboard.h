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

#include "Platform/AppKit/AppKit.h"

// [NSPasteboard generalPasteboard]: the shared object, never freed.
id NSPasteboardGeneral();
