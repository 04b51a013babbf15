/*
 * Keeps the texts, axes and default curve that describe a curve, and reports changes to them
 * through one event. A single command listens to both axes: the constructors attach it, CopyFrom
 * detaches it while it rewrites the axes, and the destructor takes it off. An axis change runs
 * OnAxisChanged, which drops the cached constant curve before it notifies, so a listener that
 * calls GetDefaultCurve gets one built from the current y default.
 */
#include "Corvel/DataModel/Objects/CCurveInfo.h"

#include "Corvel/DataModel/Private/OwnedText.h"
#include "Corvel/Math/CConstantFunction.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

using Private::CopyText;

CCurveInfo::CCurveInfo(char const* name, char const* comment)
    : mName(CopyText(name)), mComment(CopyText(comment)), mAxisListener(this, &CCurveInfo::OnAxisChanged)
{
  RegisterAxisListener();
}

CCurveInfo::CCurveInfo(char const* name, char const* comment, IConstParamInfo const& xInfo,
                       IConstParamInfo const& yInfo, Math::IFunction const* defaultCurve)
    : mXInfo(xInfo),
      mYInfo(yInfo),
      mName(CopyText(name)),
      mComment(CopyText(comment)),
      mAxisListener(this, &CCurveInfo::OnAxisChanged),
      mDefaultCurve(defaultCurve != nullptr ? defaultCurve->Clone() : nullptr)
{
  RegisterAxisListener();
}

// The cast selects the interface overload; without it this constructor would delegate to itself.
CCurveInfo::CCurveInfo(CCurveInfo const& other) : CCurveInfo(static_cast<IConstCurveInfo const&>(other)) {}

// A source without a curve of its own still gives this object one: with a y default of 0.5 the
// copy owns a constant 0.5, which stays even if the copy's y default later becomes 0.7.
CCurveInfo::CCurveInfo(IConstCurveInfo const& other)
    : mXInfo(other.GetXInfo()),
      mYInfo(other.GetYInfo()),
      mName(CopyText(other.GetName())),
      mComment(CopyText(other.GetComment())),
      mAxisListener(this, &CCurveInfo::OnAxisChanged),
      mDefaultCurve(other.GetDefaultCurve().Clone())
{
  RegisterAxisListener();
}

CCurveInfo& CCurveInfo::operator=(CCurveInfo const& other)
{
  CopyFrom(other);
  return *this;
}

CCurveInfo& CCurveInfo::operator=(IConstCurveInfo const& other)
{
  CopyFrom(other);
  return *this;
}

CCurveInfo::~CCurveInfo()
{
  // Members are destroyed in reverse order, so mAxisListener would go before the axes whose events
  // still hold its address.
  UnregisterAxisListener();
}

Math::IFunction const& CCurveInfo::GetDefaultCurve() const
{
  if (mDefaultCurve)
    return *mDefaultCurve;
  if (!mConstantCurve)
    mConstantCurve.reset(new Math::CConstantFunction(mYInfo.GetDefault()));
  return *mConstantCurve;
}

void CCurveInfo::SetName(char const* name)
{
  mName = CopyText(name);
  mChangedEvent.Notify();
}

void CCurveInfo::SetComment(char const* comment)
{
  mComment = CopyText(comment);
  mChangedEvent.Notify();
}

void CCurveInfo::SetXInfo(IConstParamInfo const& info)
{
  mXInfo.CopyFrom(info);
}

void CCurveInfo::SetYInfo(IConstParamInfo const& info)
{
  mYInfo.CopyFrom(info);
}

void CCurveInfo::CopyFrom(IConstCurveInfo const& other)
{
  if (&other == static_cast<IConstCurveInfo const*>(this))
  {
    mChangedEvent.Notify();
    return;
  }
  // While the listener is off, the axis copies do not reach OnAxisChanged, so listeners hear once,
  // after every field is set.
  UnregisterAxisListener();
  mXInfo.CopyFrom(other.GetXInfo());
  mYInfo.CopyFrom(other.GetYInfo());
  mComment = CopyText(other.GetComment());
  mName = CopyText(other.GetName());
  // Clone first: the other's default curve may be this info's cached constant.
  Math::IFunction* defaultCurve = other.GetDefaultCurve().Clone();
  mConstantCurve.reset();
  mDefaultCurve.reset(defaultCurve);
  RegisterAxisListener();
  mChangedEvent.Notify();
}

void CCurveInfo::RegisterAxisListener()
{
  // Removing first keeps one registration per axis, however often this runs; a second one would
  // double the notifications.
  UnregisterAxisListener();
  mXInfo.GetChangedEvent().AddListener(&mAxisListener);
  mYInfo.GetChangedEvent().AddListener(&mAxisListener);
}

void CCurveInfo::UnregisterAxisListener()
{
  mXInfo.GetChangedEvent().RemoveAllListenersOf(&mAxisListener);
  mYInfo.GetChangedEvent().RemoveAllListenersOf(&mAxisListener);
}

void CCurveInfo::OnAxisChanged()
{
  mConstantCurve.reset();
  mChangedEvent.Notify();
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
