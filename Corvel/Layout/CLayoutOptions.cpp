#include "Corvel/Layout/CLayoutOptions.h"

#include "Corvel/Layout/LayoutArithmetic.h"

#include <cmath>

namespace Corvel {
namespace Layout {

namespace {

// A flex weight above this is taken as this: the shares of larger weights no longer differ in pixels.
constexpr float kMaxFlex = 1.0e6f;

// A non-finite argument (not a number, or infinite) is refused and counts as no change.
bool StoreFloat(float& stored, float value)
{
  if (!std::isfinite(value) || value == stored)
    return false;
  stored = value;
  return true;
}

} // namespace

CLayoutOptions::CLayoutOptions(CLayoutOptions const& other)
  : ILayoutOptions(),
    mHAlign(other.mHAlign),
    mVAlign(other.mVAlign),
    mHPosition(other.mHPosition),
    mVPosition(other.mVPosition),
    mHPositionSet(other.mHPositionSet),
    mVPositionSet(other.mVPositionSet),
    mRelativeWidth(other.mRelativeWidth),
    mRelativeHeight(other.mRelativeHeight),
    mFlex(other.mFlex)
{
}

void CLayoutOptions::SetVAlign(Core::Align::EVAlign align)
{
  if (align == mVAlign)
    return;
  mVAlign = align;
  mChangedEvent.Notify();
}

void CLayoutOptions::SetHAlign(Core::Align::EHAlign align)
{
  if (align == mHAlign)
    return;
  mHAlign = align;
  mChangedEvent.Notify();
}

void CLayoutOptions::SetHPosition(int value)
{
  int const position = BoundedLayoutValue(value);
  if (mHPositionSet && position == mHPosition)
    return;
  mHPosition = position;
  mHPositionSet = true;
  mChangedEvent.Notify();
}

void CLayoutOptions::SetVPosition(int value)
{
  int const position = BoundedLayoutValue(value);
  if (mVPositionSet && position == mVPosition)
    return;
  mVPosition = position;
  mVPositionSet = true;
  mChangedEvent.Notify();
}

void CLayoutOptions::SetRelativeWidth(float fraction)
{
  if (StoreFloat(mRelativeWidth, fraction))
    mChangedEvent.Notify();
}

void CLayoutOptions::SetRelativeHeight(float fraction)
{
  if (StoreFloat(mRelativeHeight, fraction))
    mChangedEvent.Notify();
}

void CLayoutOptions::SetFlex(float flex)
{
  // A negative weight would take space from the others: it counts as 0.
  if (std::isfinite(flex))
    flex = flex < 0.0f ? 0.0f : flex > kMaxFlex ? kMaxFlex : flex;
  if (StoreFloat(mFlex, flex))
    mChangedEvent.Notify();
}

} // namespace Layout
} // namespace Corvel
