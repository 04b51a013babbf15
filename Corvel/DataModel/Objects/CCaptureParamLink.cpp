/*
 * Carries the value of a source parameter to a destination parameter through a mapping function.
 * TransferValue reads the source, has TransformValue map it and writes the result; the setters
 * call it when their change should show at once. mLastSourceValue keeps the source value of the
 * last transfer, from which diff mode measures and by which trigger-on-modify-only recognises an
 * unchanged source. The attach and detach hooks move the listener for range changes along with the
 * destination.
 */
#include "Corvel/DataModel/Objects/CCaptureParamLink.h"

#include "Corvel/Math/FunctionsLibrary.h"
#include "Corvel/Math/GetMappingFunctions.h"
#include "Corvel/Math/TFunction.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

namespace {

Math::IFunction const* IdentityFunction()
{
  return &Math::TFunction<&Math::FunctionsLibrary::Identity>::GetInstance();
}

} // namespace

CCaptureParamLink::CCaptureParamLink(IConstCaptureParam* source, ICaptureParam* destination)
    : TCaptureObjectLink<IConstCaptureParam, ICaptureParam>(source, destination),
      mFunction(IdentityFunction(), Core::TOwnership<Math::IFunction const>::kBorrowed),
      mReversed(false),
      mNormalized(false),
      mDiffMode(false),
      mLastSourceValue(0.0),
      mDestinationInfoListener(this, &CCaptureParamLink::OnDestinationInfoChanged)
{
  // The base constructor cannot reach this class's hooks, so the listener for a destination given
  // here is added by hand.
  OnDestinationAttached();
}

CCaptureParamLink::~CCaptureParamLink()
{
  // Both ends are cleared here because hooks run from the base destructor would no longer reach
  // this class.
  SetDestination(nullptr);
  SetSource(nullptr);
}

void CCaptureParamLink::SetFunction(Math::IFunction const* function, bool owned)
{
  if (function == nullptr)
  {
    // The identity is one shared instance, so it must not be held as owned, whatever the caller
    // passed.
    function = IdentityFunction();
    owned = false;
  }
  mFunction.Set(function, owned ? Core::TOwnership<Math::IFunction const>::kOwned
                                : Core::TOwnership<Math::IFunction const>::kBorrowed);
  if (!mTriggerOnModifyOnly)
    TransferValue();
}

void CCaptureParamLink::SetResponseCurve(int curveCode)
{
  Math::IFunction const* function = nullptr;
  Math::IFunction const* inverse = nullptr;
  Math::GetMappingFunctions(curveCode, function, inverse);
  mFunction.Set(function, Core::TOwnership<Math::IFunction const>::kBorrowed);
  if (!mTriggerOnModifyOnly)
    TransferValue();
}

void CCaptureParamLink::SetNormalized(bool normalized)
{
  if (normalized == mNormalized)
    return;
  mNormalized = normalized;
  if (!mTriggerOnModifyOnly)
    TransferValue();
}

void CCaptureParamLink::SetDiffMode(bool diffMode)
{
  if (diffMode == mDiffMode)
    return;
  mDiffMode = diffMode;
  if (!diffMode && !mTriggerOnModifyOnly)
    TransferValue();
}

void CCaptureParamLink::SetReverse(bool reverse)
{
  if (reverse == mReversed)
    return;
  mReversed = reverse;
  if (!mTriggerOnModifyOnly)
    TransferValue();
  mReverseChangedEvent.Notify();
}

double CCaptureParamLink::TransformValue(double x) const
{
  const IConstParamInfo& destinationInfo = mDestination->GetInfo();
  const double dMin = destinationInfo.GetMin();
  const double dMax = destinationInfo.GetMax();
  if (mNormalized)
  {
    const IConstParamInfo& sourceInfo = mSource->GetInfo();
    const double sMin = sourceInfo.GetMin();
    const double sMax = sourceInfo.GetMax();
    // An empty source range must not become a divisor. Otherwise, with the identity, 25 in 20 to
    // 40 gives t 0.25, and a destination of 0 to 8 gets 2, or 6 when reversed.
    const double t = sMax == sMin ? x - sMin : (x - sMin) / (sMax - sMin);
    double y = mFunction->Evaluate(t);
    if (mReversed)
      y = 1.0 - y;
    return dMin + y * (dMax - dMin);
  }
  const double y = mFunction->Evaluate(x);
  return mReversed ? (dMax - y) + dMin : y;
}

void CCaptureParamLink::TransferValue()
{
  if (mSource == nullptr)
    return;
  const double x = mSource->GetValue();
  if (mTriggerOnModifyOnly && x == mLastSourceValue)
    return;
  if (mDestination != nullptr)
  {
    if (mDiffMode)
    {
      // Both values use the present settings and ranges, so only the source's movement counts: a
      // mapped move from 40 to 60 takes a destination at 50 to 70.
      const double before = TransformValue(mLastSourceValue);
      const double after = TransformValue(x);
      mDestination->SetValue((mDestination->GetValue() + after) - before);
    }
    else
    {
      mDestination->SetValue(TransformValue(x));
    }
  }
  // Kept even without a destination, so one attached later does not receive earlier movement in
  // diff mode.
  mLastSourceValue = x;
}

void CCaptureParamLink::OnEnabled()
{
  // Diff mode then counts from the value at enabling, not from an older transfer.
  if (mSource != nullptr)
    mLastSourceValue = mSource->GetValue();
}

void CCaptureParamLink::OnDestinationDetaching()
{
  // Needs the old pointer, so it has to run before mDestination changes.
  if (mDestination != nullptr)
    mDestination->GetInfo().GetChangedEvent().RemoveAllListenersOf(&mDestinationInfoListener);
}

void CCaptureParamLink::OnDestinationAttached()
{
  if (mDestination != nullptr)
    mDestination->GetInfo().GetChangedEvent().AddListener(&mDestinationInfoListener);
}

void CCaptureParamLink::OnDestinationInfoChanged()
{
  if (!mTriggerOnModifyOnly)
    OnSourceValueChanged();
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
