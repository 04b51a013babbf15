#pragma once
// Keeping a hosted plug-in's saved state while the slot's plug-in cannot be loaded, shared by the plug-in
// slot values. TState is the host's state copy (DeSerialize from a stream, GetData for the kept items).

#include <string>

#include "Corvel/Audio/Plugin/IAudioPlugin.h"
#include "Corvel/Audio/Plugin/SlotStateReport.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/IDataStream.h"

namespace Corvel {
namespace Audio {
namespace PluginHost {

// No plug-in is loaded: held is created when missing and, when outgoing (the same plug-in, going away) is
// given, takes its state.
template <class TState, class TAdapter>
void HoldPluginState(TState*& held, TAdapter* outgoing)
{
  if (held == nullptr)
    held = new TState();
  if (outgoing != nullptr)
  {
    Serialization::CMemDataObject state;
    outgoing->Serialize(state);
    held->DeSerialize(state);
  }
}

// A plug-in loaded: it receives the held state, which is dropped.
template <class TState, class TAdapter>
void HandOverPluginState(TState*& held, TAdapter& adapter)
{
  if (held == nullptr)
    return;
  adapter.DeSerialize(held->GetData());
  delete held;
  held = nullptr;
}

// A loaded plug-in reads its saved state: the item named item, else "plugin". A complete state it does not
// take (saved by another plug-in, or in another format) is left out alone: the plug-in keeps its own
// settings (its bypass, which a refused state may have set, put back), one line names it and the reason, and
// the slot's read goes on. False only when an incremental stream's item is refused.
inline bool ReadLoadedPluginState(Serialization::IReadDataStream const& stream, char const* item,
                                  Plugin::IAudioPlugin& adapter)
{
  const bool bypassed = adapter.GetProcessor().GetBypass();
  if (stream.ReadObject(item, adapter) || stream.ReadObject("plugin", adapter))
    return true;
  if (stream.IsIncremental())
    return false;
  adapter.GetProcessor().SetBypass(bypassed);
  const std::string line = std::string("The plug-in \"") + adapter.GetProductInfo().GetName() +
                           "\" is restored without its saved state, which it does not take (saved by another "
                           "plug-in, or in another format): it starts from its own settings.";
  Plugin::ReportSlotState(line.c_str(), stream.GetApplicativeContext());
  return true;
}

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
