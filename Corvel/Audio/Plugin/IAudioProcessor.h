#pragma once
// IAudioProcessor: the audio side of a hosted plug-in (VST 2, VST3 or Audio Unit) loaded into a mixer
// channel's plug-in slot: its I/O description, tail and latency, set-up, start and stop, block processing,
// bypass and parameters. The format back ends implement it; the DSP framework's processor I/O map runs a
// processor through it.
//
//   Init (setup, rate: stops, configures, starts) -> Process per block; any change of rate, block size or
//   channel map repeats Init.

#include "Corvel/Audio/DSP/IFilter.h"
#include "Corvel/Audio/DSP/IIOConfiguration.h"
#include "Corvel/Audio/DSP/IProcessInfo.h"
#include "Corvel/Audio/Plugin/ProcessorSetup.h"
#include "Corvel/Containers/IVector.h"
#include "Corvel/DataModel/Objects/IParamInfo.h"
#include "Corvel/DataModel/TICaptureObject.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class IAudioProcessor
{
public:
  typedef DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo> CParam;

  // The plug-in's I/O description.
  virtual DSP::IProcessInfo const& GetIOInfo() const = 0;
  // The configuration in use since the last Init.
  virtual DSP::IIOConfiguration const& GetIOConfiguration() const = 0;
  // Tail in samples; -1 when the plug-in does not tell.
  virtual int GetTailSamples() const = 0;
  virtual int GetLatencySamples() const = 0;
  // Stops, applies rate, block size, configuration and channel counts, then starts.
  virtual void Init(ProcessorSetup const& setup, double sampleRate) = 0;
  virtual void Start() = 0;
  // Processes one block from the context's input streams into its output streams.
  virtual void Process(DSP::CProcessContext const& context) = 0;
  virtual void Reserved() = 0;
  virtual void Stop() = 0;
  virtual void SetBypass(bool bypassed) = 0;
  virtual bool GetBypass() const = 0;
  virtual Containers::IConstVector<CParam> const& GetParams() const = 0;
  virtual Containers::IVector<CParam>& GetParams() = 0;
  // Ignored unless 0 <= index < the parameter count.
  virtual void SetParamValue(int index, double value) = 0;
  virtual ~IAudioProcessor() {}
  // Between blocks (never while Process runs): grows what the processor keeps for its latency, such as the
  // host bypass's delay line, to the latency it reports now. Nothing by default.
  virtual void ReserveLatencyRoom() {}
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
