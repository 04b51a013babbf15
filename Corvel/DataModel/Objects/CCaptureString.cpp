/*
 * Holds a text and a capture flag and notifies listeners when they change. SetValue treats null as
 * empty text, ignores a text equal to the held one, and otherwise stores through StoreValue before
 * notifying.
 */
#include "Corvel/DataModel/Objects/CCaptureString.h"

#include "Corvel/DataModel/Private/CaptureFlag.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

CConstCaptureString::CConstCaptureString(char const* text) : mText(text != nullptr ? text : ""), mCaptured(false) {}

CConstCaptureString::~CConstCaptureString() = default;

CCaptureString::CCaptureString() = default;

CCaptureString::~CCaptureString() = default;

void CCaptureString::SetValue(char const* text)
{
  if (text == nullptr)
    text = "";
  if (mText == text)
    return;
  // Storing comes first, so a listener that reads the value gets the new text.
  StoreValue(text);
  mValueChangedEvent.Notify();
}

void CCaptureString::StoreValue(char const* text)
{
  // Copy first: text may point into the current buffer.
  Core::CCharString copy(text);
  mText = copy;
}

void CCaptureString::BeginCapture()
{
  Private::ChangeCaptured(mCaptured, true, mBeginCaptureEvent);
}

void CCaptureString::EndCapture()
{
  Private::ChangeCaptured(mCaptured, false, mEndCaptureEvent);
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
