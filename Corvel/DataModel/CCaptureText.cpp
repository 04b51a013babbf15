#include "Corvel/DataModel/CCaptureText.h"

namespace Corvel {
namespace DataModel {

CCaptureText::CCaptureText(char const* text) : mText(text != nullptr ? text : ""), mCaptured(false) {}

CCaptureText::~CCaptureText() = default;

void CCaptureText::SetValue(char const* text)
{
  // Copy first: text may point into the current buffer.
  Core::CCharString copy(text != nullptr ? text : "");
  mText = copy;
  mValueChangedEvent.Notify();
}

void CCaptureText::BeginCapture()
{
  if (mCaptured)
    return;
  mCaptured = true;
  mBeginCaptureEvent.Notify();
}

void CCaptureText::EndCapture()
{
  if (!mCaptured)
    return;
  mCaptured = false;
  mEndCaptureEvent.Notify();
}

} // namespace DataModel
} // namespace Corvel
