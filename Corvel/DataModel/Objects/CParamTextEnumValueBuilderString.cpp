/*
 * Keeps an enumeration converter in step with two inputs, the text of this string and the minimum
 * of a parameter description. Storing a text rebuilds the items and installs a converter; a change
 * event of the description rebuilds them only if the first value has moved. Installing a converter
 * raises that same event, so the order of steps matters throughout.
 */
#include "Corvel/DataModel/Objects/CParamTextEnumValueBuilderString.h"

#include "Corvel/Math/FunctionsLibrary.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

CParamTextEnumValueBuilderString::CParamTextEnumValueBuilderString(IParamInfo* paramInfo,
                                                                   IParamValueToText* savedConverter)
    : mEnumToText(new CEnumToText("", 0)),
      mSavedConverter(savedConverter),
      mParamInfo(paramInfo),
      mInfoListener(this, &CParamTextEnumValueBuilderString::OnInfoChanged)
{
  if (mParamInfo == nullptr)
    return;
  // Installed before the listener is added, so this notification does not come back to the
  // builder.
  if (mSavedConverter != nullptr)
    mParamInfo->SetValueToText(mSavedConverter, 0);
  mParamInfo->GetChangedEvent().AddListener(&mInfoListener);
}

CParamTextEnumValueBuilderString::~CParamTextEnumValueBuilderString()
{
  // Must come before the deletes, because the description may still be using one of the two
  // converters.
  Disconnect();
  delete mSavedConverter;
  delete mEnumToText;
}

void CParamTextEnumValueBuilderString::SetCaseSensitive(bool caseSensitive)
{
  mEnumToText->SetCaseSensitive(caseSensitive);
}

void CParamTextEnumValueBuilderString::Disconnect()
{
  if (mParamInfo == nullptr)
    return;
  // Removed first, so that installing the default converter below does not call back into
  // OnInfoChanged.
  mParamInfo->GetChangedEvent().RemoveAllListenersOf(&mInfoListener);
  IParamValueToText const* inUse = &mParamInfo->GetValueToText();
  // A converter that somebody else has installed in the meantime is left alone.
  if (inUse == mEnumToText || (mSavedConverter != nullptr && inUse == mSavedConverter))
    mParamInfo->SetValueToText(nullptr, 0);
  mParamInfo = nullptr;
}

void CParamTextEnumValueBuilderString::StoreValue(char const* text)
{
  CCaptureString::StoreValue(text);
  if (mParamInfo == nullptr)
    return;
  // The items are ready before the converter is installed. The notification this raises enters
  // OnInfoChanged, which finds the first value unchanged and stops.
  mEnumToText->SetItems(GetValue(), GetFirstValueOf(*mParamInfo));
  const bool useSaved = mText.GetLength() == 0 && mSavedConverter != nullptr;
  mParamInfo->SetValueToText(useSaved ? mSavedConverter : mEnumToText, 0);
}

void CParamTextEnumValueBuilderString::OnInfoChanged()
{
  if (mParamInfo == nullptr)
    return;
  const int firstValue = GetFirstValueOf(*mParamInfo);
  if (firstValue != mEnumToText->GetFirstValue())
    mEnumToText->SetItems(GetValue(), firstValue);
}

int CParamTextEnumValueBuilderString::GetFirstValueOf(IConstParamInfo const& info) const
{
  // A minimum of 2.5 gives 3, so "a;b;c" names the values 3, 4 and 5. The range is checked before
  // the cast, since converting an out-of-range double to int is undefined.
  const double rounded = Math::RoundToSignificantDigits(-1, info.GetMin());
  // Minimums that are not numbers or lie beyond the 32-bit range start the items at 0.
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
    return 0;
  return static_cast<int>(rounded);
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
