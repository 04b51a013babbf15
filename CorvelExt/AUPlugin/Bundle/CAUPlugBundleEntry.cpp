// The bundle's only exported symbol: the component entry, forwarded unchanged to the adapter's entry.
// Compiled into each deliverable (not into the adapter library), so the symbol exists once per bundle.

#include "CorvelExt/AUPlugin/CAUPlug.h"

extern "C" __attribute__((visibility("default"))) OSStatus CAUPlugEntry(ComponentParameters* params, void* storage)
{
  return CorvelExt::AUPlugin::CAUPlugEntry(params, storage);
}
