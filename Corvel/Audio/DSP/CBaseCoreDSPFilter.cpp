/*
 * Implements a filter whose audio work is left to hooks: derived classes override what they need,
 * and the defaults do nothing or return empty data. Initialize settles the configuration index,
 * channel counts and sample rate before it calls the hooks that depend on them. Blocks then arrive
 * through Process or ProcessSilentInput, which share the mSilentSamples counter to decide when a
 * silent block may be skipped. The info getters return collections owned by the object, while the
 * default value getters return static empty vectors shared by all instances.
 */
#include "Corvel/Audio/DSP/CBaseCoreDSPFilter.h"

#include <limits>

#include "Corvel/Audio/DSP/CEmptyStream.h"
#include "Corvel/Audio/DSP/CFilterProperties.h"
#include "Corvel/Audio/DSP/CLegacyPresets.h"
#include "Corvel/Audio/DSP/CParamsValues.h"
#include "Corvel/Audio/DSP/StreamFunctions.h"
#include "Corvel/Containers/TPointersValueVector.h"
#include "Corvel/Containers/ValueVector.h"
#include "Corvel/Core/CDirty.h"

namespace Corvel {
namespace Audio {
namespace DSP {

namespace {

typedef CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> CDirtyFlags;

// The shared empty output vectors; each getter has its own, made on first use and only read afterwards.
Containers::IConstValueVector<double> const& EmptyParamValues()
{
  static const CParamsValues values;
  return values;
}

Containers::IConstValueVector<double> const& EmptyParamValues2()
{
  static const CParamsValues values;
  return values;
}

Containers::IConstValueVector<char const*> const& EmptyStrings()
{
  static const Containers::ValueVector<char const*> values;
  return values;
}

Containers::IConstValueVector<Math::IFunction const&> const& EmptyCurves()
{
  static const Containers::TPointersValueVector<Math::IFunction const, Math::IFunction const&> values;
  return values;
}

Containers::IConstValueVector<Math::IBinaryFunction const&> const& EmptySurfaces()
{
  static const Containers::TPointersValueVector<Math::IBinaryFunction const, Math::IBinaryFunction const&> values;
  return values;
}

Containers::IConstValueVector<DataModel::Objects::IDynamicPropertyValue const&> const& EmptyCustomProperties()
{
  static const Containers::TPointersValueVector<DataModel::Objects::IDynamicPropertyValue const,
                                                DataModel::Objects::IDynamicPropertyValue const&>
      values;
  return values;
}

// Empty flag collections: nothing can be added to them through IVector, so sharing them is safe.
Containers::IVector<Core::IDirty>& EmptyStringsDirty()
{
  static CDirtyFlags flags;
  return flags;
}

Containers::IVector<Core::IDirty>& EmptyCurvesDirty()
{
  static CDirtyFlags flags;
  return flags;
}

Containers::IVector<Core::IDirty>& EmptySurfacesDirty()
{
  static CDirtyFlags flags;
  return flags;
}

Containers::IVector<Core::IDirty>& EmptyCustomPropertiesDirty()
{
  static CDirtyFlags flags;
  return flags;
}

// Gives the destination its own copies of the source's entries. C must be assignable from I, since
// the elements are concrete objects while the source only offers the interface.
template <class C, class I>
void CopyInfos(CBaseCoreDSPFilter::TInfos<C, I>& destination, Containers::IConstVector<I> const& source)
{
  const int count = source.GetCount();
  // Sizing comes first because the loop assigns to elements that must already exist: going from 5
  // infos to 3 drops two, going from 3 to 5 adds two that are then overwritten.
  destination.SetSize(count, true);
  for (int i = 0; i < count; ++i)
    destination.GetElement(i) = source.GetItem(i);
}

} // namespace

// Until Initialize runs, the index of -1 selects no list entry, so GetCurrentIOConfiguration falls
// back on the process info. A tail of 0 lets even the first silent block be skipped, so a filter
// that rings on has to set mTailLength itself.
CBaseCoreDSPFilter::CBaseCoreDSPFilter()
    : mSampleRate(0.0), mTailLength(0), mLatency(0), mBypassed(false), mInputChannels(0), mOutputChannels(0),
      mSilentSamples(0), mIOConfigurationIndex(-1)
{
}

// Members are copied by hand, so a new member has to be added here too or copies will not carry it
// over.
CBaseCoreDSPFilter::CBaseCoreDSPFilter(CBaseCoreDSPFilter const& other)
    : IFilter(), mSampleRate(other.mSampleRate), mTailLength(other.mTailLength), mLatency(other.mLatency),
      mBypassed(other.mBypassed), mInputChannels(other.mInputChannels), mOutputChannels(other.mOutputChannels),
      mInputParamInfos(other.mInputParamInfos), mInputStringInfos(other.mInputStringInfos),
      mInputCurveInfos(other.mInputCurveInfos), mInputSurfaceInfos(other.mInputSurfaceInfos),
      mInputCustomPropertyInfos(other.mInputCustomPropertyInfos), mOutputParamInfos(other.mOutputParamInfos),
      mOutputParamInfos2(other.mOutputParamInfos2), mOutputStringInfos(other.mOutputStringInfos),
      mOutputCurveInfos(other.mOutputCurveInfos), mOutputSurfaceInfos(other.mOutputSurfaceInfos),
      mOutputCustomPropertyInfos(other.mOutputCustomPropertyInfos), mSilentSamples(other.mSilentSamples),
      mIOConfigurationIndex(other.mIOConfigurationIndex)
{
}

CBaseCoreDSPFilter::~CBaseCoreDSPFilter() {}

void CBaseCoreDSPFilter::Initialize(CFilterSetup const& setup, double sampleRate)
{
  // The index must be stored first: GetCurrentIOConfiguration reads it, and the channel limits
  // below come from the configuration it selects.
  mIOConfigurationIndex = setup.mIOConfigurationIndex;
  mInputChannels = setup.mInputChannels;
  mOutputChannels = setup.mOutputChannels;
  IIOConfiguration const& configuration = GetCurrentIOConfiguration();
  const int configurationInputs = configuration.GetInputInfos().GetCount();
  const int configurationOutputs = configuration.GetOutputInfos().GetCount();
  // With a configuration of 2 inputs, a request of -1 or 6 becomes 2, while 0 and 1 are kept. The
  // outputs follow the same rule.
  if (mInputChannels < 0 || mInputChannels > configurationInputs)
    mInputChannels = configurationInputs;
  if (mOutputChannels < 0 || mOutputChannels > configurationOutputs)
    mOutputChannels = configurationOutputs;
  mSampleRate = sampleRate;
  // Runs before the defaults are applied, so whatever an override prepares here exists when
  // UpdateParams is first called.
  OnInitialize(setup);
  if (setup.mApplyDefaults)
  {
    // The defaults take the same virtual path as later changes. They live only in this block, so
    // an override of ApplyChanges or UpdateParams must copy what it wants to keep.
    CFilterProperties defaults;
    defaults.InitFromFilter(*this);
    ApplyChanges(defaults);
  }
  mSilentSamples = 0;
  ResetState();
}

void CBaseCoreDSPFilter::Terminate() {}

Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& CBaseCoreDSPFilter::GetInputParamInfos() const
{
  return mInputParamInfos;
}

Containers::IConstVector<DataModel::Objects::IConstStringInfo> const&
CBaseCoreDSPFilter::GetInputStringInfos() const
{
  return mInputStringInfos;
}

Containers::IConstVector<DataModel::Objects::IConstCurveInfo> const& CBaseCoreDSPFilter::GetInputCurveInfos() const
{
  return mInputCurveInfos;
}

Containers::IConstVector<DataModel::Objects::IConstSurfaceInfo> const&
CBaseCoreDSPFilter::GetInputSurfaceInfos() const
{
  return mInputSurfaceInfos;
}

Containers::IConstVector<DataModel::Objects::IConstCustomPropertyInfo> const&
CBaseCoreDSPFilter::GetInputCustomPropertyInfos() const
{
  return mInputCustomPropertyInfos;
}

// A filter that takes strings, curves, surfaces or custom properties has to override this method
// to receive them.
void CBaseCoreDSPFilter::ApplyChanges(IConstFilterProperties const& values)
{
  if (HasChanges(values, kPropertyParams))
    UpdateParams(values.GetParamsValues());
}

IIOConfiguration const& CBaseCoreDSPFilter::GetCurrentIOConfiguration() const
{
  return GetIOConfiguration(GetProcessInfo(), mIOConfigurationIndex);
}

int CBaseCoreDSPFilter::GetTailLength() const
{
  return mTailLength;
}

int CBaseCoreDSPFilter::GetLatency() const
{
  return mLatency;
}

void CBaseCoreDSPFilter::Process(CProcessContext const& context) noexcept
{
  // Normal input can refill the tail, so the count of silent samples has to start over.
  mSilentSamples = 0;
  // PreProcess takes references, so it is left out when either collection is null. ProcessBlock
  // still runs then, and an override must test the context's pointers itself.
  if (context.mInputs != nullptr && context.mOutputs != nullptr)
    PreProcess(*context.mInputs, *context.mOutputs, context.mSampleCount, context.mChanges);
  ProcessBlock(context);
}

bool CBaseCoreDSPFilter::ProcessSilentInput(CProcessContext const& context) noexcept
{
  // Without outputs there is nothing to write or clear, and the block is not counted as silence
  // either.
  if (context.mOutputs == nullptr)
    return false;
  // A negative count is taken as 0 so that the counter can never run backwards.
  const int sampleCount = context.mSampleCount > 0 ? context.mSampleCount : 0;
  const int tail = GetTailLength();
  // With a tail of 100 and blocks of 64, the counter reads 0, 64 and 128 at this test: two blocks
  // are processed and the third is skipped. A tail of 0 skips at once, and a negative one never
  // does.
  if (tail >= 0 && mSilentSamples >= tail && !KeepsProcessingWhenSilent())
  {
    // Parameters go on moving while blocks are skipped, so the filter holds current values when
    // sound returns. The start values come first so that SkipSamples works from them.
    if (context.mChanges != nullptr)
      ApplyChanges(context.mChanges->GetStartValues());
    SkipSamples(sampleCount);
    ClearStreams(*context.mOutputs);
    // Comparing with the maximum minus the count avoids signed overflow. At the limit the counter
    // stays where it is, still at or above the tail.
    if (mSilentSamples <= std::numeric_limits<int64_t>::max() - sampleCount)
      mSilentSamples += sampleCount;
    if (context.mChanges != nullptr)
      ApplyChanges(context.mChanges->GetEndValues());
    return false;
  }
  // Counting before the work means that hooks reading GetSilentSamples find the current block
  // included, whereas SkipSamples above sees the count without its own block.
  if (mSilentSamples <= std::numeric_limits<int64_t>::max() - sampleCount)
    mSilentSamples += sampleCount;
  // The silent inputs follow the configuration's input count, not mInputChannels. They exist only
  // during this call, so hooks must not keep references to them.
  CEmptyStreams silence(GetCurrentIOConfiguration().GetInputInfos().GetCount(), sampleCount);
  PreProcess(silence, *context.mOutputs, sampleCount, context.mChanges);
  // The caller's context is const, so a copy carries the replaced inputs; everything else in it
  // stays as given.
  CProcessContext silentContext = context;
  silentContext.mInputs = &silence;
  ProcessBlock(silentContext);
  return true;
}

// Unlike Initialize, this leaves mSilentSamples alone, so a filter that was already skipping
// silent blocks goes on skipping them after a reset.
void CBaseCoreDSPFilter::Reset() noexcept
{
  ResetState();
}

bool CBaseCoreDSPFilter::HandlesBypass() const
{
  return false;
}

void CBaseCoreDSPFilter::SetBypass(bool bypassed)
{
  mBypassed = bypassed;
}

Serialization::ISerializable* CBaseCoreDSPFilter::GetInternalState()
{
  return nullptr;
}

IOutputDataSync* CBaseCoreDSPFilter::GetOutputDataSync()
{
  return nullptr;
}

void CBaseCoreDSPFilter::UpdateOutputValues()
{
  OnUpdateOutputValues();
  OnOutputValuesUpdated();
}

void CBaseCoreDSPFilter::UpdateOutputCurves() {}

Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& CBaseCoreDSPFilter::GetOutputParamInfos() const
{
  return mOutputParamInfos;
}

// SetOutputParamInfos does not affect this vector. A filter that declares output infos has to
// override the getter as well, or its infos have no values beside them.
Containers::IConstValueVector<double> const& CBaseCoreDSPFilter::GetOutputParamValues() const
{
  return EmptyParamValues();
}

Containers::IConstVector<DataModel::Objects::IConstParamInfo> const&
CBaseCoreDSPFilter::GetOutputParamInfos2() const
{
  return mOutputParamInfos2;
}

Containers::IConstValueVector<double> const& CBaseCoreDSPFilter::GetOutputParamValues2() const
{
  return EmptyParamValues2();
}

Containers::IConstVector<DataModel::Objects::IConstStringInfo> const&
CBaseCoreDSPFilter::GetOutputStringInfos() const
{
  return mOutputStringInfos;
}

Containers::IConstValueVector<char const*> const& CBaseCoreDSPFilter::GetOutputStrings() const
{
  return EmptyStrings();
}

Containers::IVector<Core::IDirty>& CBaseCoreDSPFilter::GetOutputStringsDirty()
{
  return EmptyStringsDirty();
}

Containers::IConstVector<DataModel::Objects::IConstCurveInfo> const& CBaseCoreDSPFilter::GetOutputCurveInfos() const
{
  return mOutputCurveInfos;
}

Containers::IConstValueVector<Math::IFunction const&> const& CBaseCoreDSPFilter::GetOutputCurves() const
{
  return EmptyCurves();
}

Containers::IVector<Core::IDirty>& CBaseCoreDSPFilter::GetOutputCurvesDirty()
{
  return EmptyCurvesDirty();
}

Containers::IConstVector<DataModel::Objects::IConstSurfaceInfo> const&
CBaseCoreDSPFilter::GetOutputSurfaceInfos() const
{
  return mOutputSurfaceInfos;
}

Containers::IConstValueVector<Math::IBinaryFunction const&> const& CBaseCoreDSPFilter::GetOutputSurfaces() const
{
  return EmptySurfaces();
}

Containers::IVector<Core::IDirty>& CBaseCoreDSPFilter::GetOutputSurfacesDirty()
{
  return EmptySurfacesDirty();
}

Containers::IConstVector<DataModel::Objects::IConstCustomPropertyInfo> const&
CBaseCoreDSPFilter::GetOutputCustomPropertyInfos() const
{
  return mOutputCustomPropertyInfos;
}

Containers::IConstValueVector<DataModel::Objects::IDynamicPropertyValue const&> const&
CBaseCoreDSPFilter::GetOutputCustomProperties() const
{
  return EmptyCustomProperties();
}

Containers::IVector<Core::IDirty>& CBaseCoreDSPFilter::GetOutputCustomPropertiesDirty()
{
  return EmptyCustomPropertiesDirty();
}

ILegacyPresets const& CBaseCoreDSPFilter::GetLegacyPresets() const
{
  static const CLegacyPresets presets;
  return presets;
}

intptr_t CBaseCoreDSPFilter::GetReserved() const
{
  return 0;
}

// The default preset list is empty, so no index from 0 up would be valid.
int CBaseCoreDSPFilter::GetDefaultLegacyPresetIndex() const
{
  return -1;
}

intptr_t CBaseCoreDSPFilter::GetBaseReserved() const
{
  return 0;
}

void CBaseCoreDSPFilter::UpdateParams(Containers::IConstValueVector<double> const&) {}

// Overrides of this and the other noexcept hooks must be noexcept too, and an exception leaving
// one of them ends the program.
void CBaseCoreDSPFilter::SkipSamples(int) noexcept {}

void CBaseCoreDSPFilter::OnUpdateOutputValues() {}

void CBaseCoreDSPFilter::OnOutputValuesUpdated() {}

void CBaseCoreDSPFilter::OnInitialize(CFilterSetup const&) {}

// Initialize calls this after applying the defaults, so an override should clear audio state only
// and leave the parameter values alone.
void CBaseCoreDSPFilter::ResetState() noexcept {}

void CBaseCoreDSPFilter::ProcessBlock(CProcessContext const&) noexcept {}

// Returning true makes ProcessSilentInput process silent blocks instead of skipping them, whatever
// the tail.
bool CBaseCoreDSPFilter::KeepsProcessingWhenSilent() const
{
  return false;
}

void CBaseCoreDSPFilter::PreProcess(Containers::IVector<IAudioStream>&, Containers::IVector<IAudioStream>&, int,
                                    IConstFilterPropertiesVariations const*) noexcept
{
}

// The member is refilled in place, so a reference obtained earlier from GetInputParamInfos shows
// the new infos.
void CBaseCoreDSPFilter::SetInputParamInfos(Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& infos)
{
  CopyInfos(mInputParamInfos, infos);
}

void CBaseCoreDSPFilter::SetOutputParamInfos(
    Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& infos)
{
  CopyInfos(mOutputParamInfos, infos);
}

// Only three of the collections have a setter like this; a derived class fills the others through
// the protected members.
void CBaseCoreDSPFilter::SetOutputCurveInfos(
    Containers::IConstVector<DataModel::Objects::IConstCurveInfo> const& infos)
{
  CopyInfos(mOutputCurveInfos, infos);
}

} // namespace DSP
} // namespace Audio
} // namespace Corvel
