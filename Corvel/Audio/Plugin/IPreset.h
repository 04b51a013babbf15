#pragma once
// IPreset: a preset of a plug-in (name, load). The plug-in shell's preset entries and the factory presets
// of a hosted plug-in share the one interface declared with the preset files.

#include "Corvel/Serialization/IPreset.h"
