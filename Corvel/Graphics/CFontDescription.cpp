/*
 * Keeps the values of a font description and reports real changes through one event. Setters
 * compare first, store second and notify last, so a listener that reads the object back sees the
 * new value. Copying reads the source through its virtual getters, so another implementation of
 * the interface can be the source too. Construction copies silently, while assignment compares,
 * copies the fields in one go and then notifies once.
 */
#include "Corvel/Graphics/CFontDescription.h"

#include <cstring>

namespace Corvel {
namespace Graphics {

CFontDescription::CFontDescription()
    : mWidth(0), mHeight(0), mQuality(1), mWeight(400), mItalic(false), mUnderline(false), mStyleFlag(false),
      mEscapement(0.0f)
{
}

// Only the fields come over: the changed event belongs to this object, and the listeners of other
// are not copied.
CFontDescription::CFontDescription(CFontDescription const& other) : CFontDescription()
{
  CopyFields(other);
}

CFontDescription::CFontDescription(IFontDescription const& other) : CFontDescription()
{
  CopyFields(other);
}

CFontDescription& CFontDescription::operator=(CFontDescription const& other)
{
  // Assign is virtual, so an override in a derived class also takes part in plain assignment.
  Assign(other);
  return *this;
}

CFontDescription::~CFontDescription() = default;

void CFontDescription::CopyFields(IFontDescription const& other)
{
  char const* name = other.GetFaceName();
  // A std::string must not be built from a null pointer, so a missing name becomes an empty one.
  mFaceName = name != nullptr ? name : "";
  mWidth = other.GetWidth();
  mHeight = other.GetHeight();
  mQuality = other.GetQuality();
  mWeight = other.GetWeight();
  mItalic = other.IsItalic();
  mUnderline = other.IsUnderline();
  mStyleFlag = other.GetStyleFlag();
  mEscapement = other.GetEscapement();
}

bool CFontDescription::IsEqual(IFontDescription const& a, IFontDescription const& b)
{
  char const* nameA = a.GetFaceName();
  char const* nameB = b.GetFaceName();
  float const escapementA = a.GetEscapement();
  float const escapementB = b.GetEscapement();
  // Names compare case-sensitively, and null equals empty. Neither less nor greater counts as
  // equal, so a NaN escapement matches whatever it is compared with.
  return std::strcmp(nameA != nullptr ? nameA : "", nameB != nullptr ? nameB : "") == 0 &&
         a.GetHeight() == b.GetHeight() && a.GetWeight() == b.GetWeight() && a.IsItalic() == b.IsItalic() &&
         !(escapementA < escapementB) && !(escapementA > escapementB);
}

void CFontDescription::Assign(IFontDescription const& other)
{
  if (IsEqual(*this, other))
    return;
  CopyFields(other);
  mChangedEvent.Notify();
}

void CFontDescription::Assign(CFontDescription const& other)
{
  // The cast picks the interface overload; without it the call would resolve to this same method
  // and recurse without end.
  Assign(static_cast<IFontDescription const&>(other));
}

namespace {

// T is deduced from both arguments, so their types must agree; this is why SetFaceName builds a
// std::string first.
template <class T>
bool Store(T& field, T value)
{
  if (field == value)
    return false;
  field = value;
  return true;
}

} // namespace

void CFontDescription::SetFaceName(char const* name)
{
  if (Store(mFaceName, std::string(name != nullptr ? name : "")))
    mChangedEvent.Notify();
}

char const* CFontDescription::GetFaceName() const
{
  // Points into mFaceName, so the pointer holds only until the name changes or the object is
  // destroyed.
  return mFaceName.c_str();
}

void CFontDescription::SetWidth(int32_t width)
{
  if (Store(mWidth, width))
    mChangedEvent.Notify();
}

int32_t CFontDescription::GetWidth() const
{
  return mWidth;
}

void CFontDescription::SetHeight(int32_t height)
{
  if (Store(mHeight, height))
    mChangedEvent.Notify();
}

int32_t CFontDescription::GetHeight() const
{
  return mHeight;
}

void CFontDescription::SetQuality(int32_t quality)
{
  if (Store(mQuality, quality))
    mChangedEvent.Notify();
}

int32_t CFontDescription::GetQuality() const
{
  return mQuality;
}

void CFontDescription::SetWeight(int32_t weight)
{
  if (Store(mWeight, weight))
    mChangedEvent.Notify();
}

int32_t CFontDescription::GetWeight() const
{
  return mWeight;
}

void CFontDescription::SetItalic(bool italic)
{
  if (Store(mItalic, italic))
    mChangedEvent.Notify();
}

bool CFontDescription::IsItalic() const
{
  return mItalic;
}

void CFontDescription::SetUnderline(bool underline)
{
  if (Store(mUnderline, underline))
    mChangedEvent.Notify();
}

bool CFontDescription::IsUnderline() const
{
  return mUnderline;
}

void CFontDescription::SetStyleFlag(bool flag)
{
  if (Store(mStyleFlag, flag))
    mChangedEvent.Notify();
}

bool CFontDescription::GetStyleFlag() const
{
  return mStyleFlag;
}

void CFontDescription::SetEscapement(float escapement)
{
  // Stored only when less or greater: a NaN is never stored.
  if (escapement < mEscapement || escapement > mEscapement)
  {
    mEscapement = escapement;
    mChangedEvent.Notify();
  }
}

float CFontDescription::GetEscapement() const
{
  return mEscapement;
}

} // namespace Graphics
} // namespace Corvel
