/*
 * Stores the texts and category of a product description and tells listeners when one changes.
 * After construction, writes to a text go through StoreText, which compares before it copies, and
 * its result decides whether the event fires. Copy constructors and assignments go through Assign,
 * which leaves each object with its own changed event.
 */
#include "Corvel/Audio/DSP/CFilterProductInfo.h"

#include "Corvel/Core/StringFunctions.h"

namespace Corvel {
namespace Audio {
namespace DSP {

CFilterProductInfo::CFilterProductInfo(char const* manufacturer, char const* name, char const* version,
                                       char const* copyright, char const* description, int category,
                                       char const* shortName)
    : mManufacturer(manufacturer),
      mName(name),
      mShortName(shortName),
      mVersion(version),
      mCopyright(copyright),
      mDescription(description),
      mCategory(category)
{
}

CFilterProductInfo::CFilterProductInfo(IConstFilterProductInfo const& other) : CFilterProductInfo() { Assign(other); }

CFilterProductInfo::CFilterProductInfo(CFilterProductInfo const& other) : CFilterProductInfo() { Assign(other); }

CFilterProductInfo& CFilterProductInfo::operator=(IConstFilterProductInfo const& other)
{
  Assign(other);
  return *this;
}

CFilterProductInfo& CFilterProductInfo::operator=(CFilterProductInfo const& other)
{
  Assign(other);
  return *this;
}

CFilterProductInfo::~CFilterProductInfo() = default;

char const* CFilterProductInfo::GetShortName() const
{
  return mShortName.GetLength() > 0 ? mShortName.GetText() : mName.GetText();
}

bool CFilterProductInfo::StoreText(Core::CCharString& field, char const* text)
{
  // Null counts as empty text, so storing null in an empty field is no change.
  if (Core::StrEqual(field.GetText(), text != nullptr ? text : ""))
    return false;
  // Copied first: text may point into field itself.
  Core::CCharString copy(text);
  field = copy;
  return true;
}

void CFilterProductInfo::SetManufacturer(char const* manufacturer)
{
  if (StoreText(mManufacturer, manufacturer))
    NotifyChanged();
}

void CFilterProductInfo::SetName(char const* name)
{
  if (StoreText(mName, name))
    NotifyChanged();
}

void CFilterProductInfo::SetVersion(char const* version)
{
  if (StoreText(mVersion, version))
    NotifyChanged();
}

void CFilterProductInfo::SetDescription(char const* description)
{
  if (StoreText(mDescription, description))
    NotifyChanged();
}

void CFilterProductInfo::SetCopyright(char const* copyright)
{
  if (StoreText(mCopyright, copyright))
    NotifyChanged();
}

void CFilterProductInfo::SetCategory(int category)
{
  if (mCategory == category)
    return;
  mCategory = category;
  NotifyChanged();
}

void CFilterProductInfo::Assign(IConstFilterProductInfo const& source)
{
  if (&source != this)
  {
    SetDescription(source.GetComment());
    SetCopyright(source.GetCopyright());
    SetManufacturer(source.GetManufacturer());
    SetName(source.GetName());
    // The source's getter has already applied its fallback. A source named Delay without a short
    // name stores Delay here, so a later SetName with Echo leaves GetShortName at Delay.
    if (StoreText(mShortName, source.GetShortName()))
      NotifyChanged();
    SetVersion(source.GetVersion());
    SetCategory(source.GetCategory());
  }
  // Runs even for self-assignment. Listeners called during the copy see old and new fields mixed;
  // at this last call all fields are in place. A source that changes all seven fields notifies
  // eight times, one that changes nothing once.
  NotifyChanged();
}

} // namespace DSP
} // namespace Audio
} // namespace Corvel
