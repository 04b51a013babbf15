#pragma once
// The mapping between a controller position (0..1) and a parameter value through a MIDI CC assignment:
// the assignment's response curve and bounds over the parameter's own position mapping (P).
//
//   NormalizedToParamValue: P^-1(P(min) + (P(max) - P(min)) * forward(x))
//   ParamValueToNormalized: inverse(clip01((P(value) - P(min)) / (P(max) - P(min))))
//                           (no division when P(max) equals P(min))
//
// Pure functions: no allocation, callable from the render thread.

#include "Corvel/Audio/Plugin/IMIDICCSetting.h"
#include "Corvel/DataModel/Objects/IParamInfo.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

double NormalizedToParamValue(DataModel::Objects::IConstParamInfo const& info, IMIDICCSetting const& setting,
                              double position);
double ParamValueToNormalized(DataModel::Objects::IConstParamInfo const& info, IMIDICCSetting const& setting,
                              double value);

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
