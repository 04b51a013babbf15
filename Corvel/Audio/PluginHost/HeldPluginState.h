#pragma once
// Keeping a hosted plug-in's saved state while the slot's plug-in cannot be loaded, shared by the plug-in
// slot values. TState is the host's state copy (DeSerialize from a stream, GetData for the kept items).

#include "Corvel/Serialization/CMemDataObject.h"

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

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
