#pragma once
// IFilter: the processing unit. Every processor, from a gain stage to the whole multiband mixer, is a
// filter; containers are filters made of filters. A filter describes itself (product info, input and output
// infos, I/O configurations), is set up once per sample rate and block size (Initialize, with a CFilterSetup),
// takes input values (ApplyChanges), processes blocks of 32-bit float streams (Process, or
// ProcessSilentInput when every input is silent) and publishes output values, strings, curves, surfaces and
// custom properties, the non-numeric ones with one dirty flag each (set by the filter, cleared by the reader).
//
// Calling order: read the infos; Initialize; per block, on the audio thread, Process or ProcessSilentInput
// with a CProcessContext; when the output refresh counter is due, UpdateOutputValues and UpdateOutputCurves
// and read the outputs; Reset when the host resets; Terminate before the filter is destroyed or set up with
// other resources. Latency and tail are valid after Initialize and may change after any block.
//
// Threads: processing, bypass changes and output reads run on the audio thread under the plug-in core's
// processing lock; Initialize and Terminate come from the owning thread and never overlap a block. Nothing
// called per block allocates once the filter is initialized with the right maximum block size; Process,
// ProcessSilentInput and Reset never throw.

#include <cstdint>

#include "Corvel/Audio/DSP/IAudioStream.h"
#include "Corvel/Audio/DSP/IFilterProductInfo.h"
#include "Corvel/Audio/DSP/ILegacyPresets.h"
#include "Corvel/Audio/DSP/IOConfigurations.h"
#include "Corvel/Audio/DSP/IOutputDataSync.h"
#include "Corvel/Audio/DSP/IProcessInfo.h"
#include "Corvel/Audio/MIDI/IMIDIEvent.h"
#include "Corvel/Audio/MIDI/IMIDITarget.h"
#include "Corvel/Containers/IValueVector.h"
#include "Corvel/Containers/IVector.h"
#include "Corvel/Core/IDirty.h"
#include "Corvel/DataModel/Objects/ICurveInfo.h"
#include "Corvel/DataModel/Objects/ICustomPropertyInfo.h"
#include "Corvel/DataModel/Objects/IDynamicPropertyValue.h"
#include "Corvel/DataModel/Objects/IParamInfo.h"
#include "Corvel/DataModel/Objects/IStringInfo.h"
#include "Corvel/DataModel/Objects/ISurfaceInfo.h"
#include "Corvel/Math/IBinaryFunction.h"
#include "Corvel/Math/IFunction.h"
#include "Corvel/Serialization/ISerializable.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class IConstFilterProperties;
class IConstFilterPropertiesVariations;
class ITransportInfo;

// The set-up record given to Initialize. Containers pass it on to their items with only the configuration
// index changed. The channel request fields come last: ioConfigurationIndex (-1: none chosen),
// inputChannels and outputChannels (negative: as many as the current configuration has; never more).
struct CFilterSetup : public CChannelRequest
{
  // Apply every input's default value right after set-up.
  bool mApplyDefaults = false;
  // The largest sample count of a block; negative: unspecified (users fall back to their own default).
  int mMaxBlockSize = -1;
  // Variation values prepared per parameter for each block.
  int mVariationsCount = 1;
};

// One block, as Process and ProcessSilentInput receive it. The caller owns everything it points to, valid
// only during the call. inputs and outputs may hold the same streams (in-place processing): a filter reads a
// sample before it writes the same position, or copies its input first.
struct CProcessContext
{
  // Null in ProcessSilentInput calls made while a filter is bypassed.
  Containers::IVector<IAudioStream>* mInputs = nullptr;
  Containers::IVector<IAudioStream>* mOutputs = nullptr;
  int mSampleCount = 0;
  // Input values of the block: start values, end values and their variations; null when nothing changed.
  IConstFilterPropertiesVariations const* mChanges = nullptr;
  // MIDI events of the block, each with its frame offset inside the block; may be null.
  Containers::IConstVector<MIDI::IConstMIDIEvent> const* mMIDIIn = nullptr;
  // Where the filter sends the MIDI events it produces; may be null.
  MIDI::IMIDITarget* mMIDIOut = nullptr;
  // The host's tempo, position and play state for the block; may be null.
  ITransportInfo* mTransport = nullptr;
};

class IFilter
{
public:
  // A new filter of the same class, copy-constructed from this one; owned by the caller.
  virtual IFilter* Clone() const = 0;
  virtual IConstFilterProductInfo const& GetProductInfo() const = 0;
  // Prepares processing at sampleRate; may be repeated at any time outside processing.
  virtual void Initialize(CFilterSetup const& setup, double sampleRate) = 0;
  // Releases what processing held; a later Initialize starts again.
  virtual void Terminate() = 0;

  // Automatable input parameters, in index order.
  virtual Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& GetInputParamInfos() const = 0;
  virtual Containers::IConstVector<DataModel::Objects::IConstStringInfo> const& GetInputStringInfos() const = 0;
  virtual Containers::IConstVector<DataModel::Objects::IConstCurveInfo> const& GetInputCurveInfos() const = 0;
  virtual Containers::IConstVector<DataModel::Objects::IConstSurfaceInfo> const& GetInputSurfaceInfos() const = 0;
  virtual Containers::IConstVector<DataModel::Objects::IConstCustomPropertyInfo> const&
  GetInputCustomPropertyInfos() const = 0;

  // Takes new input values of every kind; a kind with no value marked changed may be skipped.
  virtual void ApplyChanges(IConstFilterProperties const& values) = 0;

  virtual IProcessInfo const& GetProcessInfo() const = 0;
  // The configuration in use since Initialize.
  virtual IIOConfiguration const& GetCurrentIOConfiguration() const = 0;
  // Samples of output that may follow the end of the input; -1: infinite.
  virtual int GetTailLength() const = 0;
  // Samples by which the output lags the input.
  virtual int GetLatency() const = 0;

  // Processes one block: every output channel is written for the block's samples, cleared or marked silent.
  virtual void Process(CProcessContext const& context) noexcept = 0;
  // Processes a block of silent (or absent) input. Returns false when the filter only cleared its outputs
  // (its tail has run out), true when its outputs may hold sound.
  virtual bool ProcessSilentInput(CProcessContext const& context) noexcept = 0;
  // Clears the processing state (delays, envelopes, fades) without changing parameters.
  virtual void Reset() noexcept = 0;
  // Returns whether the filter produces its own bypassed output; false: a bypass manager does it.
  virtual bool HandlesBypass() const = 0;
  // Called whether or not the filter handles bypass; the state survives Initialize.
  virtual void SetBypass(bool bypassed) = 0;
  // Extra state saved with the plug-in state under "internalDSPState"; null: none.
  virtual Serialization::ISerializable* GetInternalState() = 0;
  // The filter's own output refresh counter; null: the plug-in core's counter is used.
  virtual IOutputDataSync* GetOutputDataSync() = 0;

  // Brings the output parameter values up to date; called before they are read.
  virtual void UpdateOutputValues() = 0;
  // Brings output strings, curves, surfaces and custom properties up to date and sets their dirty flags.
  virtual void UpdateOutputCurves() = 0;

  virtual Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& GetOutputParamInfos() const = 0;
  virtual Containers::IConstValueVector<double> const& GetOutputParamValues() const = 0;
  // A second, separate group of output parameters.
  virtual Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& GetOutputParamInfos2() const = 0;
  virtual Containers::IConstValueVector<double> const& GetOutputParamValues2() const = 0;

  // Output values of the other kinds refer to objects the filter owns, valid until the next
  // UpdateOutputCurves; each kind has one dirty flag per output, in the same order.
  virtual Containers::IConstVector<DataModel::Objects::IConstStringInfo> const& GetOutputStringInfos() const = 0;
  virtual Containers::IConstValueVector<char const*> const& GetOutputStrings() const = 0;
  virtual Containers::IVector<Core::IDirty>& GetOutputStringsDirty() = 0;
  virtual Containers::IConstVector<DataModel::Objects::IConstCurveInfo> const& GetOutputCurveInfos() const = 0;
  virtual Containers::IConstValueVector<Math::IFunction const&> const& GetOutputCurves() const = 0;
  virtual Containers::IVector<Core::IDirty>& GetOutputCurvesDirty() = 0;
  virtual Containers::IConstVector<DataModel::Objects::IConstSurfaceInfo> const& GetOutputSurfaceInfos() const = 0;
  virtual Containers::IConstValueVector<Math::IBinaryFunction const&> const& GetOutputSurfaces() const = 0;
  virtual Containers::IVector<Core::IDirty>& GetOutputSurfacesDirty() = 0;
  virtual Containers::IConstVector<DataModel::Objects::IConstCustomPropertyInfo> const&
  GetOutputCustomPropertyInfos() const = 0;
  virtual Containers::IConstValueVector<DataModel::Objects::IDynamicPropertyValue const&> const&
  GetOutputCustomProperties() const = 0;
  virtual Containers::IVector<Core::IDirty>& GetOutputCustomPropertiesDirty() = 0;

  // Built-in presets.
  virtual ILegacyPresets const& GetLegacyPresets() const = 0;
  // Returns 0 in every filter; nothing calls it.
  virtual intptr_t GetReserved() const = 0;
  // Index of the built-in preset loaded by default; -1: none.
  virtual int GetDefaultLegacyPresetIndex() const = 0;

  virtual ~IFilter() {}
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
