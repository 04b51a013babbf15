/*
 * Keeps three axis descriptions, two texts and a default surface, and passes axis changes on as
 * its own. One listener serves all three axes and drops the cached constant surface before
 * notifying. Constructors finish by registering it, CopyFrom takes it off while copying, and the
 * destructor removes it.
 */
#include "Corvel/DataModel/Objects/CSurfaceInfo.h"

#include "Corvel/DataModel/Private/OwnedText.h"
#include "Corvel/Math/CConstantFunction.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

using Private::CopyText;

CSurfaceInfo::CSurfaceInfo(char const* name, char const* comment)
    : mName(CopyText(name)), mComment(CopyText(comment)), mAxisListener(this, &CSurfaceInfo::OnAxisChanged)
{
  RegisterAxisListener();
}

CSurfaceInfo::CSurfaceInfo(CSurfaceInfo const& other) : CSurfaceInfo(static_cast<IConstSurfaceInfo const&>(other))
{
}

// The getter falls back to a constant surface, so the copy gets a default surface of its own: if
// the source has none and its z default is 0.5, the copy stays at 0.5 even when its own z default
// changes later.
CSurfaceInfo::CSurfaceInfo(IConstSurfaceInfo const& other)
    : mXInfo(other.GetXInfo()),
      mYInfo(other.GetYInfo()),
      mZInfo(other.GetZInfo()),
      mName(CopyText(other.GetName())),
      mComment(CopyText(other.GetComment())),
      mAxisListener(this, &CSurfaceInfo::OnAxisChanged),
      mDefaultSurface(other.GetDefaultSurface().Clone())
{
  RegisterAxisListener();
}

CSurfaceInfo& CSurfaceInfo::operator=(CSurfaceInfo const& other)
{
  CopyFrom(other);
  return *this;
}

CSurfaceInfo& CSurfaceInfo::operator=(IConstSurfaceInfo const& other)
{
  CopyFrom(other);
  return *this;
}

CSurfaceInfo::~CSurfaceInfo()
{
  // The listener member is destroyed before the axes, which must not be left pointing at it.
  UnregisterAxisListener();
}

Math::IBinaryFunction const& CSurfaceInfo::GetDefaultSurface() const
{
  if (mDefaultSurface)
    return *mDefaultSurface;
  if (!mConstantSurface)
    mConstantSurface.reset(new Math::CConstantBinaryFunction(mZInfo.GetDefault()));
  return *mConstantSurface;
}

void CSurfaceInfo::SetName(char const* name)
{
  mName = CopyText(name);
  mChangedEvent.Notify();
}

void CSurfaceInfo::SetComment(char const* comment)
{
  mComment = CopyText(comment);
  mChangedEvent.Notify();
}

// There is no notification here because the axis reports its change through the listener.
void CSurfaceInfo::SetXInfo(IConstParamInfo const& info)
{
  mXInfo.CopyFrom(info);
}

void CSurfaceInfo::SetYInfo(IConstParamInfo const& info)
{
  mYInfo.CopyFrom(info);
}

void CSurfaceInfo::SetZInfo(IConstParamInfo const& info)
{
  mZInfo.CopyFrom(info);
}

void CSurfaceInfo::CopyFrom(IConstSurfaceInfo const& other)
{
  // Going on would turn this object's constant fallback into a fixed default surface.
  if (&other == static_cast<IConstSurfaceInfo const*>(this))
  {
    mChangedEvent.Notify();
    return;
  }
  // With the listener off, the three axis copies are not forwarded, which leaves the single
  // notification at the end.
  UnregisterAxisListener();
  mXInfo.CopyFrom(other.GetXInfo());
  mYInfo.CopyFrom(other.GetYInfo());
  mZInfo.CopyFrom(other.GetZInfo());
  mComment = CopyText(other.GetComment());
  mName = CopyText(other.GetName());
  Math::IBinaryFunction* defaultSurface = other.GetDefaultSurface().Clone();
  mConstantSurface.reset();
  mDefaultSurface.reset(defaultSurface);
  RegisterAxisListener();
  mChangedEvent.Notify();
}

void CSurfaceInfo::RegisterAxisListener()
{
  // Removing first keeps a repeated call from registering the listener twice.
  UnregisterAxisListener();
  mXInfo.GetChangedEvent().AddListener(&mAxisListener);
  mYInfo.GetChangedEvent().AddListener(&mAxisListener);
  mZInfo.GetChangedEvent().AddListener(&mAxisListener);
}

void CSurfaceInfo::UnregisterAxisListener()
{
  mXInfo.GetChangedEvent().RemoveAllListenersOf(&mAxisListener);
  mYInfo.GetChangedEvent().RemoveAllListenersOf(&mAxisListener);
  mZInfo.GetChangedEvent().RemoveAllListenersOf(&mAxisListener);
}

void CSurfaceInfo::OnAxisChanged()
{
  // The reset comes first so that a listener asking for the fallback surface gets one with the
  // current z default; references to the old constant surface end here.
  mConstantSurface.reset();
  mChangedEvent.Notify();
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
