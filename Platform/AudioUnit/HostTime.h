#pragma once
// CoreAudio's host clock: monotonic nanoseconds (the manual clock's reading while a test has it on).

#include "Platform/AudioUnit/AudioUnitTypes.h"

UInt64 AudioGetCurrentHostTime();
