#pragma once
// NSBundle stand-in: a bundle folder whose module is loaded when the bundle is first asked for, so that the
// classes the module makes at load register with the class runtime. NSBundle answers "classNamed:" (an
// NSString; the registered class of that name while the bundle's module is loaded, else Nil),
// "bundlePath" and "isLoaded". The module is Contents/MacOS/<executable>.so (or without the suffix), the
// executable being the Info.plist's CFBundleExecutable or the folder's name without its extension.
// Loaded modules stay loaded for the life of the process, as on the platform.

#include "Platform/AppKit/AppKit.h"

// [NSBundle bundleWithPath:path]: the one bundle object of a folder (owned by the runtime, never released
// by the caller), its module loaded on the first call; nil for a null or empty path or one that is not a
// folder.
id NSBundleWithPath(char const* path);
