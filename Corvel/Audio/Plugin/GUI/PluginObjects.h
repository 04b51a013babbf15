#pragma once
// RegisterPluginObjects: publishes the plug-in's values, parameters, outputs, curves, strings, surfaces,
// custom properties and MIDI CC settings to a skin model under "dsp." and "midi.". The skin sees the
// plug-in side only through timer proxies on the model's timer provider; every proxied vector item gets a
// boolean "<name>.paused" switch. Everything created is owned by the model; the connections, their
// objects and the listener commands must outlive it.

#include "Corvel/Core/ICommand.h"

namespace Corvel {
namespace AppEngine {
class ISkinModel;
class ISkinModelExposure;
} // namespace AppEngine
namespace Audio {
namespace Plugin {

class IPluginGUIConnections;

// filter: only the names it accepts are created (null: everything). changeListener is attached to the
// value-changed event of every input object and MIDI setting object, secondChangeListener to the same
// except two-state input parameters; midiInputListener / midiOutputListener to the setting objects of the
// input / output parameters. Each listener may be null. polling is handed to every parameter proxy.
void RegisterPluginObjects(IPluginGUIConnections const& connections, AppEngine::ISkinModel& model,
                           AppEngine::ISkinModelExposure const* filter, Core::ICommand* changeListener,
                           Core::ICommand* secondChangeListener, Core::ICommand* midiInputListener,
                           Core::ICommand* midiOutputListener, bool polling);

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
