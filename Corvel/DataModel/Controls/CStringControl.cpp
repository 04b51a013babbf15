#include "Corvel/DataModel/Controls/CStringControl.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

CStringControl::CStringControl(Objects::ICaptureString* target) : CBaseStringViewer(target), mTarget(target) {}

CStringControl::~CStringControl()
{
  // End the gesture this control began; its own listeners are going away with it.
  if (mCaptured)
  {
    mCaptured = false;
    mTarget->EndCapture();
  }
}

void CStringControl::SetValue(char const* text)
{
  mTarget->SetValue(text);
}

void CStringControl::BeginCapture()
{
  if (mCaptured)
    return;
  mCaptured = true;
  mBeginCaptureEvent.Notify();
  mTarget->BeginCapture();
}

void CStringControl::EndCapture()
{
  if (!mCaptured)
    return;
  mCaptured = false;
  mEndCaptureEvent.Notify();
  mTarget->EndCapture();
}

void CStringControl::Connect(Objects::ICaptureString* target)
{
  if (target == nullptr)
    return;
  if (target != mTarget)
    EndCapture();
  mTarget = target;
  SetString(target);
}

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
