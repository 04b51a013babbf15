#include "Corvel/Layout/CLayoutOptions.h"

#include <cmath>

namespace Corvel {
namespace Layout {

namespace {

// A not-a-number argument cannot be compared and counts as no change.
bool StoreFloat(float& stored, float value)
{
  if (std::isnan(value) || value == stored)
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

void CLayoutOptions::SetHPosition(int position)
{
  if (mHPositionSet && position == mHPosition)
    return;
  mHPosition = position;
  mHPositionSet = true;
  mChangedEvent.Notify();
}

void CLayoutOptions::SetVPosition(int position)
{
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
  if (StoreFloat(mFlex, flex))
    mChangedEvent.Notify();
}

} // namespace Layout
} // namespace Corvel
