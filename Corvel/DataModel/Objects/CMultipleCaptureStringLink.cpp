/*
 * Joins the source texts from scratch on every run, so the source that changed makes no difference
 * to the result.
 */
#include "Corvel/DataModel/Objects/CMultipleCaptureStringLink.h"

#include <cstring>

namespace Corvel {
namespace DataModel {

template class TMultipleCaptureObjectLink<Objects::IConstCaptureString, Objects::ICaptureString>;

namespace Objects {

CMultipleCaptureStringLink::CMultipleCaptureStringLink() = default;

CMultipleCaptureStringLink::~CMultipleCaptureStringLink() = default;

void CMultipleCaptureStringLink::SetSeparator(char const* separator)
{
  if (separator == nullptr)
    separator = "";
  // Compared by content, so setting an equal separator does not run the link again.
  if (std::strcmp(separator, mSeparator.GetText()) == 0)
    return;
  mSeparator = separator;
  if (mEnabled && !mTriggerOnModifyOnly)
    RunUpdate(nullptr);
}

void CMultipleCaptureStringLink::Update(IConstCaptureString*)
{
  // Without sources the destinations keep their last text instead of being emptied.
  if (mSources.empty())
    return;
  Core::CCharString text;
  bool first = true;
  for (CItem const& item : mSources)
  {
    if (!first)
      text.Append(mSeparator, false);
    // A null text adds nothing but keeps its separators: "a", null and "b" joined with "-" give
    // "a--b".
    char const* sourceText = item.mSource->GetValue();
    if (sourceText != nullptr)
      text.Append(sourceText, false);
    first = false;
  }
  for (size_t i = 0; i < mDestinations.size(); ++i)
    mDestinations[i]->SetValue(text.GetText());
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
