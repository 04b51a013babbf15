#pragma once
// CBaseCoreDSPFilter: the base of every leaf filter (gain, peak meter, analyser, mixer channels). It
// implements the whole filter interface with neutral defaults, owns the info collections that describe the
// filter's inputs and outputs, resolves the channel counts at set-up and turns the block operations into a
// few hooks:
//
//   Initialize: store index and channels (negative: the configuration's count; never more), store the rate,
//               OnInitialize, apply the defaults when asked, silence counter 0, ResetState
//   Process:    silence counter 0, PreProcess (inputs, outputs, count, changes), ProcessBlock
//   ProcessSilentInput: see below
//   ApplyChanges: UpdateParams with all parameter values when some parameter is marked changed
//   Reset:      ResetState
//
// Silent input: a filter whose tail is finite (>= 0), which has already run on at least tail samples of
// silence and does not keep processing when silent (KeepsProcessingWhenSilent) skips the block: the start
// values of the block's changes are applied, SkipSamples (count), the outputs are cleared and marked
// silent, the end values are applied, and the result is false. Otherwise it processes the block on
// CEmptyStreams (whatever the context's inputs are) and returns true. With a tail of T and blocks of B,
// ceil(T / B) silent blocks are processed before skipping starts; a normal block starts the count again.
//
// Process, ProcessSilentInput, Reset and the processing hooks are noexcept and allocate nothing.
// Clone, GetProductInfo and GetProcessInfo are left to the concrete filter.

#include <cstdint>

#include "Corvel/Audio/DSP/IFilter.h"
#include "Corvel/Audio/DSP/IFilterProperties.h"
#include "Corvel/Audio/DSP/IFilterPropertiesVariations.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/DataModel/Objects/CCurveInfo.h"
#include "Corvel/DataModel/Objects/CCustomPropertyInfo.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/DataModel/Objects/CStringInfo.h"
#include "Corvel/DataModel/Objects/CSurfaceInfo.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class CBaseCoreDSPFilter : public virtual IFilter
{
public:
  template <class C, class I>
  using TInfos = CoreUtilities::TDynamicCollection<C, I, Containers::IConstVector<I>>;
  typedef TInfos<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo> CParamInfos;
  typedef TInfos<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo> CStringInfos;
  typedef TInfos<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo> CCurveInfos;
  typedef TInfos<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo> CSurfaceInfos;
  typedef TInfos<DataModel::Objects::CCustomPropertyInfo, DataModel::Objects::IConstCustomPropertyInfo>
      CCustomPropertyInfos;

  CBaseCoreDSPFilter();
  // Copies rate, tail, latency, bypass flag, channel counts, every info collection (deep), the silence
  // counter and the configuration index.
  CBaseCoreDSPFilter(CBaseCoreDSPFilter const& other);
  ~CBaseCoreDSPFilter() override;

  // --- IFilter ---
  void Initialize(CFilterSetup const& setup, double sampleRate) override;
  void Terminate() override;

  Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& GetInputParamInfos() const override;
  Containers::IConstVector<DataModel::Objects::IConstStringInfo> const& GetInputStringInfos() const override;
  Containers::IConstVector<DataModel::Objects::IConstCurveInfo> const& GetInputCurveInfos() const override;
  Containers::IConstVector<DataModel::Objects::IConstSurfaceInfo> const& GetInputSurfaceInfos() const override;
  Containers::IConstVector<DataModel::Objects::IConstCustomPropertyInfo> const&
  GetInputCustomPropertyInfos() const override;

  // UpdateParams with all of values' parameter values when one of them is marked changed; other kinds are
  // ignored.
  void ApplyChanges(IConstFilterProperties const& values) override;

  // The process info's configuration at the set-up index, or the process info itself when the index is
  // outside its configuration list.
  IIOConfiguration const& GetCurrentIOConfiguration() const override;
  int GetTailLength() const override;
  int GetLatency() const override;

  void Process(CProcessContext const& context) noexcept override;
  bool ProcessSilentInput(CProcessContext const& context) noexcept override;
  void Reset() noexcept override;
  bool HandlesBypass() const override;
  // Stores the state in mBypassed; nothing else.
  void SetBypass(bool bypassed) override;
  Serialization::ISerializable* GetInternalState() override;
  IOutputDataSync* GetOutputDataSync() override;

  // OnUpdateOutputValues, then OnOutputValuesUpdated.
  void UpdateOutputValues() override;
  void UpdateOutputCurves() override;

  // The output info collections; the value getters return shared, process-wide empty vectors until a
  // concrete filter overrides them.
  Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& GetOutputParamInfos() const override;
  Containers::IConstValueVector<double> const& GetOutputParamValues() const override;
  Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& GetOutputParamInfos2() const override;
  Containers::IConstValueVector<double> const& GetOutputParamValues2() const override;
  Containers::IConstVector<DataModel::Objects::IConstStringInfo> const& GetOutputStringInfos() const override;
  Containers::IConstValueVector<char const*> const& GetOutputStrings() const override;
  Containers::IVector<Core::IDirty>& GetOutputStringsDirty() override;
  Containers::IConstVector<DataModel::Objects::IConstCurveInfo> const& GetOutputCurveInfos() const override;
  Containers::IConstValueVector<Math::IFunction const&> const& GetOutputCurves() const override;
  Containers::IVector<Core::IDirty>& GetOutputCurvesDirty() override;
  Containers::IConstVector<DataModel::Objects::IConstSurfaceInfo> const& GetOutputSurfaceInfos() const override;
  Containers::IConstValueVector<Math::IBinaryFunction const&> const& GetOutputSurfaces() const override;
  Containers::IVector<Core::IDirty>& GetOutputSurfacesDirty() override;
  Containers::IConstVector<DataModel::Objects::IConstCustomPropertyInfo> const&
  GetOutputCustomPropertyInfos() const override;
  Containers::IConstValueVector<DataModel::Objects::IDynamicPropertyValue const&> const&
  GetOutputCustomProperties() const override;
  Containers::IVector<Core::IDirty>& GetOutputCustomPropertiesDirty() override;

  // A shared, empty list.
  ILegacyPresets const& GetLegacyPresets() const override;
  intptr_t GetReserved() const override;
  int GetDefaultLegacyPresetIndex() const override;

  // --- Hooks, in this order ---
  // Returns 0; nothing calls it.
  virtual intptr_t GetBaseReserved() const;
  // Takes the current parameter values (all of them) after some were marked changed.
  virtual void UpdateParams(Containers::IConstValueVector<double> const& values);
  // Called for each silent block that is skipped, with its length.
  virtual void SkipSamples(int count) noexcept;
  virtual void OnUpdateOutputValues();
  virtual void OnOutputValuesUpdated();
  // Called by Initialize after the channel counts and the sample rate are stored.
  virtual void OnInitialize(CFilterSetup const& setup);
  // Clears the processing state; called last by Initialize and by Reset.
  virtual void ResetState() noexcept;
  // The block itself.
  virtual void ProcessBlock(CProcessContext const& context) noexcept;
  // Returns whether silent blocks must be processed even after the tail has run out.
  virtual bool KeepsProcessingWhenSilent() const;
  // Called just before ProcessBlock, with the block's streams and changes (changes may be null).
  virtual void PreProcess(Containers::IVector<IAudioStream>& inputs, Containers::IVector<IAudioStream>& outputs,
                          int sampleCount, IConstFilterPropertiesVariations const* changes) noexcept;

  // Replace a whole collection by copies of the given infos (resized to their count, shrinking allowed).
  void SetInputParamInfos(Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& infos);
  void SetOutputParamInfos(Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& infos);
  void SetOutputCurveInfos(Containers::IConstVector<DataModel::Objects::IConstCurveInfo> const& infos);

  double GetSampleRate() const { return mSampleRate; }
  int GetInputChannels() const { return mInputChannels; }
  int GetOutputChannels() const { return mOutputChannels; }
  int64_t GetSilentSamples() const { return mSilentSamples; }
  int GetIOConfigurationIndex() const { return mIOConfigurationIndex; }
  bool IsBypassed() const { return mBypassed; }

protected:
  double mSampleRate;
  // -1: infinite.
  int mTailLength;
  int mLatency;
  bool mBypassed;
  int mInputChannels;
  int mOutputChannels;
  CParamInfos mInputParamInfos;
  CStringInfos mInputStringInfos;
  CCurveInfos mInputCurveInfos;
  CSurfaceInfos mInputSurfaceInfos;
  CCustomPropertyInfos mInputCustomPropertyInfos;
  CParamInfos mOutputParamInfos;
  CParamInfos mOutputParamInfos2;
  CStringInfos mOutputStringInfos;
  CCurveInfos mOutputCurveInfos;
  CSurfaceInfos mOutputSurfaceInfos;
  CCustomPropertyInfos mOutputCustomPropertyInfos;
  // Samples of silent input processed or skipped since the last normal block.
  int64_t mSilentSamples;
  int mIOConfigurationIndex;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
