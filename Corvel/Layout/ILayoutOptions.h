#pragma once
// ILayoutOptions: how a container places and sizes one child: alignment per axis, an optional fixed
// position, an optional size relative to the container's inner size and a flex weight for sharing
// left-over space. Every change fires the changed event, on which the container lays itself out again.

#include "Corvel/Core/Align.h"
#include "Corvel/Core/IEventProvider.h"

namespace Corvel {
namespace Layout {

class ILayoutOptions
{
public:
  virtual void SetVAlign(Core::Align::EVAlign align) = 0;
  virtual void SetHAlign(Core::Align::EHAlign align) = 0;
  // Also marks the position on that axis as given, even when the value was already stored.
  virtual void SetHPosition(int position) = 0;
  virtual void SetVPosition(int position) = 0;
  // Fraction of the container's inner size; negative: no relative size on that axis.
  virtual void SetRelativeWidth(float fraction) = 0;
  virtual void SetRelativeHeight(float fraction) = 0;
  // Weight in the sharing of left-over space; 0: the child does not grow.
  virtual void SetFlex(float flex) = 0;
  virtual Core::Align::EVAlign GetVAlign() const = 0;
  virtual Core::Align::EHAlign GetHAlign() const = 0;
  virtual int GetHPosition() const = 0;
  virtual int GetVPosition() const = 0;
  virtual float GetRelativeWidth() const = 0;
  virtual float GetRelativeHeight() const = 0;
  virtual float GetFlex() const = 0;
  virtual Core::IEventProvider& GetChangedEvent() = 0;
  virtual ~ILayoutOptions() {}
};

} // namespace Layout
} // namespace Corvel
