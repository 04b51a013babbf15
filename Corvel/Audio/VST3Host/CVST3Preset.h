#pragma once
// CVST3Preset: one program of a hosted VST3 plug-in's root program list as a preset. Loading sets the
// program-change parameter to the program's normalized value, in the controller and through the
// component handler (so the host-side parameter and the processor follow).

#include "Corvel/Audio/Plugin/IPreset.h"
#include "Corvel/Core/CCharString.h"
#include "Platform/VST3/IEditController.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {

class CVST3Preset : public virtual Plugin::IPreset
{
public:
  // The identifier a preset never filled holds.
  static constexpr Steinberg::Vst::ParamID kNoParamID = 0xFFFFFFFFu;

  CVST3Preset();
  CVST3Preset(Steinberg::Vst::ParamID paramID, double value, Steinberg::Vst::IEditController* controller,
              Steinberg::Vst::IComponentHandler* handler, char const* name);
  CVST3Preset(CVST3Preset const& other);
  CVST3Preset& operator=(CVST3Preset const& other);
  ~CVST3Preset() override;

  char const* GetName() const override { return mName.GetText(); }
  // False for a preset never filled (identifier not below 2^31).
  bool Load() override;

  Steinberg::Vst::ParamID GetParamID() const { return mParamID; }
  double GetValue() const { return mValue; }

private:
  Steinberg::Vst::ParamID mParamID;
  double mValue;
  Steinberg::Vst::IEditController* mController;
  Steinberg::Vst::IComponentHandler* mHandler;
  Core::CCharString mName;
};

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
