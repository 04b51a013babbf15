/*
 * Notifies only when the captured flag really changes, after storing it, so nested begins need
 * just one end.
 */
#include "Corvel/DataModel/CCapture.h"

namespace Corvel {
namespace Core {

CCapture::CCapture() : mCaptured(false) {}

CCapture::~CCapture() = default;

void CCapture::BeginCapture()
{
  if (mCaptured)
    return;
  mCaptured = true;
  mBeginCaptureEvent.Notify();
}

void CCapture::EndCapture()
{
  if (!mCaptured)
    return;
  mCaptured = false;
  mEndCaptureEvent.Notify();
}

} // namespace Core
} // namespace Corvel
