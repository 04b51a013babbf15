/*
 * Holds one parameter value with the controller and handler it is meant for, and applies it to
 * both on Load. Neither pointer is reference-counted here, so both objects must outlive the preset
 * and its copies.
 */
#include "Corvel/Audio/VST3Host/CVST3Preset.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {

CVST3Preset::CVST3Preset() : mParamID(kNoParamID), mValue(0.0), mController(nullptr), mHandler(nullptr), mName("") {}

CVST3Preset::CVST3Preset(Steinberg::Vst::ParamID paramID, double value, Steinberg::Vst::IEditController* controller,
                         Steinberg::Vst::IComponentHandler* handler, char const* name)
    : mParamID(paramID), mValue(value), mController(controller), mHandler(handler), mName(name != nullptr ? name : "")
{
}

CVST3Preset::CVST3Preset(CVST3Preset const& other)
    : IPreset(), mParamID(other.mParamID), mValue(other.mValue), mController(other.mController),
      mHandler(other.mHandler), mName(other.mName)
{
}

CVST3Preset& CVST3Preset::operator=(CVST3Preset const& other)
{
  mParamID = other.mParamID;
  mValue = other.mValue;
  mController = other.mController;
  mHandler = other.mHandler;
  mName = other.mName;
  return *this;
}

CVST3Preset::~CVST3Preset() {}

bool CVST3Preset::Load()
{
  // Identifiers from 2^31 up are refused, which covers kNoParamID: 0x7FFFFFFF passes, 0x80000000
  // does not.
  if (mParamID >= 0x80000000u || mController == nullptr)
    return false;
  mController->setParamNormalized(mParamID, mValue);
  // setParamNormalized changes only the controller; without this call the host would not hear of
  // the change.
  if (mHandler != nullptr)
    mHandler->performEdit(mParamID, mValue);
  return true;
}

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
