#pragma once
// VST3FUnknown: the reference-counted identity of a host-side object handed to VST3 plug-ins. An object that
// implements several plug-in interfaces answers FUnknown's identifier with this face.

#include "Platform/VST3/FUnknown.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {

class VST3FUnknown : public Steinberg::FUnknown
{
};

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
