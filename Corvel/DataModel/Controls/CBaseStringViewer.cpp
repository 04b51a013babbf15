/*
 * Presents another string object as its own by forwarding reads to it and relaying its change
 * event. No text is stored, so a reader gets what the watched string holds at that moment.
 */
#include "Corvel/DataModel/Controls/CBaseStringViewer.h"

#include <string>

namespace Corvel {
namespace DataModel {
namespace Controls {

namespace {

char const* NonNull(char const* text)
{
  return text != nullptr ? text : "";
}

} // namespace

CBaseStringViewer::CBaseStringViewer(Objects::IConstCaptureString* string)
    : mCaptured(false), mString(nullptr), mStringListener(this, &CBaseStringViewer::OnStringChanged)
{
  SetString(string);
}

CBaseStringViewer::~CBaseStringViewer()
{
  if (mString != nullptr)
    mString->GetValueChangedEvent().RemoveAllListenersOf(&mStringListener);
}

char const* CBaseStringViewer::GetValue() const
{
  return NonNull(mString->GetValue());
}

void CBaseStringViewer::SetString(Objects::IConstCaptureString* string)
{
  if (string == nullptr)
    return;
  std::string previous;
  if (mString != nullptr)
  {
    mString->GetValueChangedEvent().RemoveAllListenersOf(&mStringListener);
    // Copied before mString is switched, so old and new texts can be compared; switching between
    // two strings that both read "A" fires nothing.
    previous = NonNull(mString->GetValue());
  }
  mString = string;
  mString->GetValueChangedEvent().AddListener(&mStringListener);
  if (previous != NonNull(mString->GetValue()))
    mValueChangedEvent.Notify();
}

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
