#pragma once
// IAudioPluginDefaultSettings: the settings of the plug-in that belong to the user rather than to a preset
// or a host project: the editor's skin, the default MIDI CC assignments of the input and output parameters,
// the refresh rate of output data and the MIDI channel of program changes. One object per loaded bundle,
// shared by every instance and thread of the process, kept in "global.pref" (CAudioPluginDefaultSettings).

#include "Corvel/Audio/Plugin/IMIDICCSetting.h"
#include "Corvel/Containers/IVector.h"
#include "Corvel/Core/IEventProvider.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class IAudioPluginDefaultSettings
{
public:
  // Resets to the defaults, then reads the settings file over them. False when there is no settings file
  // path, or the file is missing or malformed (the defaults stay), or an item in it was refused.
  virtual bool Load() = 0;
  // Writes the settings file (replacing it whole, never in place). False when there is no settings file
  // path or the write failed; the previous file then stays as it was.
  virtual bool Save() = 0;
  virtual void SetSkinFile(char const* path) = 0;
  // Copy type, channel, MIDI and automation flags, number, curve, maximum and minimum of each setting up
  // to the smaller count, then fire the matching change event.
  virtual void SetInputCCSettings(Containers::IConstVector<IMIDICCSetting> const& settings) = 0;
  virtual void SetOutputCCSettings(Containers::IConstVector<IMIDICCSetting> const& settings) = 0;
  // Fires the refresh-rate event when the rate changes.
  virtual void SetOutputRefreshRate(double rate) = 0;
  // -1 disabled, 0 every channel, 1 to 16 one channel.
  virtual void SetProgramChangeChannel(int channel) = 0;
  // out = a new copy of the skin file (array new; the caller frees it with array delete).
  virtual void GetSkinFile(char*& out) const = 0;
  virtual void GetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const = 0;
  virtual void GetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const = 0;
  virtual double GetOutputRefreshRate() const = 0;
  virtual int GetProgramChangeChannel() const = 0;
  // out = a new copy of the data path's default skin file.
  virtual void GetDefaultSkinFile(char*& out) const = 0;
  // Write the default assignments into settings (up to the smaller of its count and the parameter count).
  virtual void ResetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const = 0;
  virtual void ResetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const = 0;
  virtual double GetDefaultOutputRefreshRate() const = 0;
  virtual Core::IEventProvider& GetInputCCSettingsChangedEvent() = 0;
  virtual Core::IEventProvider& GetOutputCCSettingsChangedEvent() = 0;
  // Never fired by the settings themselves.
  virtual Core::IEventProvider& GetOtherChangedEvent() = 0;
  virtual Core::IEventProvider& GetOutputRefreshRateChangedEvent() = 0;
  virtual ~IAudioPluginDefaultSettings() {}
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
