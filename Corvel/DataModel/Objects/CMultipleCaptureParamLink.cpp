/*
 * Merges several parameters into one value and writes it to the destinations. Update checks the
 * trigger range, then ComputeValue runs the sources through the mux function, the response
 * function, the clamp and the reversal, in that order. In normalized mode the work is done on 0..1
 * positions, taken from each source's own range and spread over each destination's range at the
 * end. Most setters finish with RefreshAfterSetting so that destinations follow a new setting.
 */
#include "Corvel/DataModel/Objects/CMultipleCaptureParamLink.h"

#include <vector>

#include "Corvel/Math/EParamValueCurve.h"
#include "Corvel/Math/GetMappingFunctions.h"

namespace Corvel {
namespace DataModel {

template class TMultipleCaptureObjectLink<Objects::IConstCaptureParam, Objects::ICaptureParam>;

namespace Objects {

namespace {

typedef Core::TOwnership<Math::IFunction const> CFunctionHolder;

Math::IFunction const* LinearFunction()
{
  Math::IFunction const* function = nullptr;
  Math::IFunction const* inverse = nullptr;
  Math::GetMappingFunctions(kLinear, function, inverse);
  return function;
}

// v normalised over [minimum, maximum]; v - minimum for an empty range.
double Normalise(double v, double minimum, double maximum)
{
  // For 10..30, 15 gives 5 / 20 = 0.25; for 10..10, 12 gives 2 rather than a division by zero.
  return maximum == minimum ? v - minimum : (v - minimum) / (maximum - minimum);
}

// Walks a list of values in order.
class CValuesIterator : public virtual IMuxValues
{
public:
  // Starts past the end, so a mux function must call First before it reads. The list is held by
  // reference and must outlive the iterator.
  explicit CValuesIterator(std::vector<CMultipleCaptureParamLink::CItemToValue> const& values)
      : mValues(values), mIndex(values.size())
  {
  }
  bool IsDone() const override { return mIndex >= mValues.size(); }
  void Stop() override { mIndex = mValues.size(); }
  void First() override { mIndex = 0; }
  void Next() override
  {
    if (mIndex < mValues.size())
      ++mIndex;
  }
  Core::TIConstValue<double> const* GetValue() const override
  {
    return mIndex < mValues.size() ? &mValues[mIndex] : nullptr;
  }

private:
  std::vector<CMultipleCaptureParamLink::CItemToValue> const& mValues;
  size_t mIndex;
};

} // namespace

double CMultipleCaptureParamLink::CItemToValue::GetValue() const
{
  // The source is read at each call, so nothing is cached between two passes of a mux function.
  const double value = mSource->GetValue();
  if (!mNormalized)
    return value;
  const IConstParamInfo& info = mSource->GetInfo();
  return Normalise(value, info.GetMin(), info.GetMax());
}

CMultipleCaptureParamLink::CMultipleCaptureParamLink()
    : mFunction(LinearFunction(), CFunctionHolder::kBorrowed),
      mReversed(false),
      mMux(&MuxMax),
      mNormalized(false),
      mTriggerMin(0.0),
      mTriggerMax(0.0),
      mTriggerMinEnabled(false),
      mTriggerMaxEnabled(false)
{
}

CMultipleCaptureParamLink::~CMultipleCaptureParamLink() = default;

void CMultipleCaptureParamLink::RefreshAfterSetting()
{
  if (mEnabled && !mTriggerOnModifyOnly)
    RunUpdate(nullptr);
}

void CMultipleCaptureParamLink::SetMuxFunction(MuxFunction mux)
{
  mMux = mux;
  RefreshAfterSetting();
}

void CMultipleCaptureParamLink::SetResponseCurve(int curveCode)
{
  Math::IFunction const* function = nullptr;
  Math::IFunction const* inverse = nullptr;
  Math::GetMappingFunctions(curveCode, function, inverse);
  // Curves from the mapping table are borrowed, so replacing them later does not delete them.
  mFunction.Set(function, CFunctionHolder::kBorrowed);
  RefreshAfterSetting();
}

void CMultipleCaptureParamLink::SetFunction(Math::IFunction const* function, bool owned)
{
  if (function == nullptr)
  {
    function = LinearFunction();
    // The substitute is borrowed whatever the caller said about ownership; keeping true would have
    // it deleted here.
    owned = false;
  }
  mFunction.Set(function, owned ? CFunctionHolder::kOwned : CFunctionHolder::kBorrowed);
  if (!mTriggerOnModifyOnly)
    RunUpdate(nullptr);
}

void CMultipleCaptureParamLink::SetNormalized(bool normalized)
{
  if (normalized == mNormalized)
    return;
  mNormalized = normalized;
  RefreshAfterSetting();
}

void CMultipleCaptureParamLink::SetReverse(bool reverse)
{
  if (reverse == mReversed)
    return;
  mReversed = reverse;
  RefreshAfterSetting();
  // Sent after the refresh, so listeners are told once any recomputation has been requested.
  mReverseChangedEvent.Notify();
}

bool CMultipleCaptureParamLink::InTriggerRange(IConstCaptureParam const* object) const
{
  // Null stands for no particular object and passes.
  if (object == nullptr)
    return true;
  double v = object->GetValue();
  if (mNormalized)
  {
    const IConstParamInfo& info = object->GetInfo();
    v = Normalise(v, info.GetMin(), info.GetMax());
  }
  // The negated comparison also rejects not-a-number, which a plain "less than" would let through.
  if (mTriggerMinEnabled && !(v >= mTriggerMin))
    return false;
  if (mTriggerMaxEnabled && !(v <= mTriggerMax))
    return false;
  return true;
}

double CMultipleCaptureParamLink::ComputeValue()
{
  std::vector<CItemToValue> values;
  values.reserve(mSources.size());
  for (CItem const& item : mSources)
    values.emplace_back(item.mSource, mNormalized);
  CValuesIterator iterator(values);
  const double m = mMux != nullptr ? mMux(iterator) : 0.0;
  double y = mFunction->Evaluate(m);
  // Clamping before the reversal keeps the reversed result in 0..1 too: a function result of 1.2
  // becomes 1 and then 0, not -0.2.
  if (mNormalized)
    y = y < 0.0 ? 0.0 : (y > 1.0 ? 1.0 : y);
  // The reversal is 1 - y in both modes, so without normalizing a result of 5 becomes -4.
  if (mReversed)
    y = 1.0 - y;
  return y;
}

void CMultipleCaptureParamLink::Update(IConstCaptureParam* changed)
{
  if (changed != nullptr && !InTriggerRange(changed))
    return;
  if (mSources.empty() || mMux == nullptr)
    return;
  // Computed once before any write, so every destination gets a result from the same y even if a
  // write changes a source.
  const double y = ComputeValue();
  // Needed because InTriggerRange accepts everything when no bound is enabled; without this flag a
  // refresh with null would skip every destination. With a bound enabled, such a refresh writes
  // only destinations that lie outside the trigger range.
  const bool triggerBound = mTriggerMinEnabled || mTriggerMaxEnabled;
  // By index: writing a destination may run listeners that add destinations.
  for (size_t i = 0; i < mDestinations.size(); ++i)
  {
    ICaptureParam* destination = mDestinations[i];
    if (changed != nullptr)
    {
      if (static_cast<IConstCaptureParam*>(destination) == changed)
        continue;
    }
    else if (triggerBound && InTriggerRange(destination))
    {
      continue;
    }
    if (mNormalized)
    {
      const IConstParamInfo& info = destination->GetInfo();
      // With y = 0.25, a destination of 20..60 receives 20 + 0.25 * 40 = 30.
      destination->SetValue(info.GetMin() + y * (info.GetMax() - info.GetMin()));
    }
    else
    {
      destination->SetValue(y);
    }
  }
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
