#pragma once
// Functions shared by the plug-in core and the hosting code: channel counts of an I/O configuration, and
// handing a newly created object (a custom-property value such as a plug-in slot) its context. The
// conversions between a MIDI position and a parameter value are in MIDICCValueMapping.h.

#include "Corvel/Audio/DSP/IAudioInit.h"
#include "Corvel/Audio/DSP/IIOConfiguration.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/DataModel/Objects/ICustomPropertyInfo.h"
#include "Corvel/Runtime/IDynamicObject.h"
#include "Corvel/Runtime/INamedObjectsFactory.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class IPluginGUIConnections;

// The data type of the plug-in state in the object clipboard: "Preset_" followed by the package's
// "<manufacturer>_<family>_<variant>", or without package information the product's
// "<manufacturer>_<short name>_", or nothing more without either.
void PresetClipboardTypeName(IPluginGUIConnections const& connections, Core::CCharString& out);

// A count of 0 takes the other count; both 0 give 2 and 2.
void NormalizeChannelCounts(int& inputs, int& outputs);
// The configuration's input and output counts, normalised.
void GetChannelCounts(DSP::IIOConfiguration const& configuration, int& inputs, int& outputs);

// Gives object what it answers for, skipping each step whose argument is null or whose interface the object
// does not answer (looked up by identifier through GetMember):
//   IMetadataConnect: the objects factory of the property info;
//   IPreferencesConnect: preferences (which must outlive the connection);
//   ISampleRateConnect: the sample rate of settings, when it differs from the object's;
//   IAudioInit: a copy of settings.
// Sets param to value, limited to its range and type, as one edit of its own: only when that differs from
// the current value, inside a gesture (begin, value, end), so that a host hears each changed parameter once
// and no unchanged one. A gesture already open (the user is dragging the control) stays open. Returns
// whether the value changed.
bool SetParamAsEdit(DataModel::Objects::ICaptureParam& param, double value);

void SetObjectContext(Runtime::IDynamicObject& object, DataModel::Objects::IConstCustomPropertyInfo const* info,
                      Runtime::INamedObjectsFactory* preferences, DSP::AudioInitSettings const* settings);

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
