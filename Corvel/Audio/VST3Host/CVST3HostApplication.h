#pragma once
// CVST3HostApplication: the host application object handed to a hosted VST3 plug-in's component and
// controller. It names the host and creates no instances of its own. One per created plug-in, held by the
// plug-in adapter (reference-counted: a plug-in may keep its own reference).

#include "Platform/VST3/HostClasses.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {

class CVST3HostApplication : public Steinberg::Vst::HostApplication
{
public:
  static constexpr char const* kHostName = "Quorvane's VST3 Host";

  // Copies kHostName into name (at most 127 characters and the terminator); success.
  Steinberg::tresult getName(Steinberg::String128 name) override;
};

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
