#pragma once
// Automatic audio I/O mapping of hosted plug-ins. CAutoAudioIOMapper holds the channel counts of the
// slot's owner: it widens a plug-in slot's request to them and decides, from the plug-in's own I/O
// description, whether surplus inputs form a side-chain bus and surplus outputs further output buses.
// CAutoAudioIOMappingFactory hands a new mapper to every slot that asks for "AudioInitConfig".
//
// AdjustInitInfo (P: the plug-in's process info, R: a copy of the proposal):
//   in = max(R.inputs, own inputs), out = max(R.outputs, own outputs), m = min(in, out)
//   out < in: P has no more inputs than outputs -> R.inputs = m, buses 1/1
//             else (in > 0) at least 2 input buses (the surplus as a side chain)
//   out > in: P has no more outputs than inputs -> R.inputs = R.outputs = m, buses 1/1
//             else (out >= 1) at least out / in output buses (2 when in is 0)
//   a proposal of exactly 1 in / 2 out always becomes 2/2 with buses 1/1.
// Immutable after construction; any thread may call it.

#include "Corvel/Audio/DSP/IAudioInitConfig.h"
#include "Corvel/Runtime/INamedObjectsFactory.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class CAutoAudioIOMapper : public virtual IAudioInitConfig
{
public:
  CAutoAudioIOMapper(int inputsCount, int outputsCount);
  CAutoAudioIOMapper(CAutoAudioIOMapper const& other);
  CAutoAudioIOMapper& operator=(CAutoAudioIOMapper const& other);
  ~CAutoAudioIOMapper() override;

  AudioInitSettings AdjustInitInfo(IProcessInfo const& plugin, AudioInitSettings const& proposed) const override;

  int GetInputsCount() const { return mInputsCount; }
  int GetOutputsCount() const { return mOutputsCount; }

private:
  int mInputsCount;
  int mOutputsCount;
};

class CAutoAudioIOMappingFactory : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
  // The name under which slots ask for a mapper.
  static char const* const kObjectName;

  // Keeps its own copy of prototype (none when null).
  explicit CAutoAudioIOMappingFactory(CAutoAudioIOMapper const* prototype);
  CAutoAudioIOMappingFactory(CAutoAudioIOMappingFactory const&) = delete;
  CAutoAudioIOMappingFactory& operator=(CAutoAudioIOMappingFactory const&) = delete;

  // A new CAutoAudioIOMapper with the prototype's counts (0 and 0 without one), as an IAudioInitConfig
  // pointer owned by the caller, when name is "AudioInitConfig" and interfaceID is IAudioInitConfig's;
  // otherwise null.
  void* CreateNamedObject(char const* name, char const* interfaceID) override;
  ~CAutoAudioIOMappingFactory() override;
  Runtime::IClonableNamedObjectsFactory* Clone() const override;

  CAutoAudioIOMapper const* GetPrototype() const { return mPrototype; }

private:
  CAutoAudioIOMapper* mPrototype;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
