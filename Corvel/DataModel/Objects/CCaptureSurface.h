#pragma once
// The surface objects: CConstCaptureSurface holds a function of two variables with its description (the
// average (x + y) / 2 when it is given none); CCaptureSurface adds SetValue, which keeps its own clone of
// the given surface and notifies on every call, and the capture operations. Used on one thread.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TOwnership.h"
#include "Corvel/DataModel/Objects/CSurfaceInfo.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CConstCaptureSurface : public virtual IConstCaptureSurface
{
public:
  // Holds surface with the ownership mode; without one, an owned clone of the average function.
  explicit CConstCaptureSurface(Math::IBinaryFunction const* surface = nullptr, int ownershipMode = 0);
  CConstCaptureSurface(CConstCaptureSurface const&) = delete;
  CConstCaptureSurface& operator=(CConstCaptureSurface const&) = delete;
  ~CConstCaptureSurface() override;

  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  // The held surface, valid until the next SetValue.
  Math::IBinaryFunction const& GetValue() const override { return *mFunction.Get(); }
  IConstSurfaceInfo const& GetInfo() const override { return mInfo; }
  IConstSurfaceInfo const& GetInfo() override { return mInfo; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  bool IsCaptured() const override { return mCaptured; }

  // The modifiable description.
  CSurfaceInfo& GetSurfaceInfo() { return mInfo; }

protected:
  CSurfaceInfo mInfo;
  Core::TOwnershipWithClone<Math::IBinaryFunction const> mFunction;
  Core::CEventProvider mValueChangedEvent;
  Core::CEventProvider mBeginCaptureEvent;
  Core::CEventProvider mEndCaptureEvent;
  bool mCaptured;
};

class CCaptureSurface : public CConstCaptureSurface, public virtual ICaptureSurface
{
public:
  CCaptureSurface();
  ~CCaptureSurface() override;

  // Keeps a clone of surface (the caller keeps its own) and notifies, also for an equal surface.
  void SetValue(Math::IBinaryFunction const& surface) override;
  void BeginCapture() override;
  void EndCapture() override;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
