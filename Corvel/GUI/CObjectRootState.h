#pragma once
// CObjectRootState: the IObject state shared by the widget and window roots (enabled, visible, size,
// position, opacity) that exists before and after the native object, and the events that report it.

#include "Corvel/Core/C2DPoint.h"
#include "Corvel/Core/C2DSize.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TArgEventProvider.h"
#include "Corvel/GUI/IObject.h"

namespace Corvel {
namespace GUI {

class CObjectRootState
{
protected:
  // Enabled and visible, opacity 1, size and position zero.
  CObjectRootState() : mEnabled(true), mSize(0, 0), mVisible(true), mPosition(0, 0), mOpacity(1.0f) {}
  CObjectRootState(CObjectRootState const&) = delete;
  CObjectRootState& operator=(CObjectRootState const&) = delete;
  ~CObjectRootState() = default;

  // Stores a changed value, lets apply pass it on to the native object and fires changed; an unchanged
  // value does nothing.
  template <class T, class TApply>
  static void ChangeState(T& stored, T value, Core::CEventProvider& changed, TApply&& apply)
  {
    if (value == stored)
      return;
    stored = value;
    apply(value);
    changed.Notify();
  }

  Core::CEventProvider mDeletedEvent;
  Core::CEventProvider mDestroyedEvent;
  Core::CEventProvider mSizeChangedEvent;
  Core::CEventProvider mFocusChangedEvent;
  Core::CEventProvider mOpacityChangedEvent;
  Core::CEventProvider mEnabledChangedEvent;
  Core::CEventProvider mVisibleChangedEvent;
  Core::TArgEventProvider<IEvent const&> mBoundsChangedEvent;
  bool mEnabled;
  Core::C2DSize mSize;
  bool mVisible;
  Core::C2DPoint mPosition;
  float mOpacity;
};

// The clamped opacity: within 0..1, NaN as 1.
float ClampOpacity(float opacity);

} // namespace GUI
} // namespace Corvel
