/*
 * Stores a parameter description with its own copies of the texts, and holds a converter and a
 * position mapper that are either owned or borrowed. Type and range are kept twice, here and in
 * the embedded linear mapper, so code that changes one must change the other before it notifies.
 * Copies clone the converter and mapper, so two descriptions never share them through copying.
 * Replacing a text, converter or mapper ends the life of an owned predecessor, so pointers and
 * references obtained from the getters must not be kept across changes.
 */
#include "Corvel/DataModel/Objects/CParamInfo.h"

#include "Corvel/DataModel/Objects/CParamValueToText.h"
#include "Corvel/DataModel/Private/OwnedText.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

namespace {

using Private::CopyText;

// The converter a description uses when it is given none.
IParamValueToText* CreateDefaultValueToText(EParamType type)
{
  // The type is looked at only here. A later SetType leaves the converter in place, so a
  // description created as real still prints "%.2f" after it becomes an integer, until a null
  // converter is installed.
  char const* format = (IsTwoStateParamType(type) || type == kParamTypeInteger) ? "%.0f" : "%.2f";
  return new CParamValueToText(format, false, "{value}");
}

// False for equal values and also when either one is not a number, because both comparisons then
// fail.
bool Differs(double a, double b)
{
  return a < b || a > b;
}

} // namespace

CParamInfo::CParamInfo()
    : CParamInfo(kParamTypeReal, "", "", "", nullptr, nullptr, 0.0, 0.0, 0.0)
{
}

CParamInfo::CParamInfo(EParamType type, char const* name, char const* unit, char const* comment,
                       IParamValueToText* converter, IParamPositionMapper* mapper, double minimum,
                       double maximum, double defaultValue)
    : mType(type),
      mName(CopyText(name)),
      mUnit(CopyText(unit)),
      mComment(CopyText(comment)),
      mMin(minimum),
      mMax(maximum),
      mDefault(defaultValue),
      mLinearMapper(type, minimum, maximum)
{
  if (converter != nullptr)
    mValueToText.Set(converter, Core::TOwnership<IParamValueToText>::kOwned);
  else
    mValueToText.Set(CreateDefaultValueToText(type), Core::TOwnership<IParamValueToText>::kOwned);
  // The embedded mapper is a member, so it is only borrowed; an owning holder would try to delete
  // part of this object.
  if (mapper != nullptr)
    mPositionMapper.Set(mapper, Core::TOwnership<IParamPositionMapper>::kOwned);
  else
    mPositionMapper.Set(&mLinearMapper, Core::TOwnership<IParamPositionMapper>::kBorrowed);
}

// Listeners of the other description's change event are not taken over; the copy starts with an
// event of its own.
CParamInfo::CParamInfo(CParamInfo const& other)
    : IConstObjectInfo(),
      IConstParamInfo(),
      IObjectInfo(),
      IParamInfo(),
      mType(other.mType),
      mName(CopyText(other.mName.get())),
      mUnit(CopyText(other.mUnit.get())),
      mComment(CopyText(other.mComment.get())),
      mMin(other.mMin),
      mMax(other.mMax),
      mDefault(other.mDefault),
      mLinearMapper(other.mLinearMapper)
{
  // The clones are owned even where the original only borrowed, so the copy does not depend on the
  // lifetime of the original's converter and mapper.
  mValueToText.Set(other.GetValueToText().Clone(), Core::TOwnership<IParamValueToText>::kOwned);
  // The copy uses a clone even if the original used its embedded mapper, so UsesLinearMapper is
  // false for it.
  mPositionMapper.Set(other.GetPositionMapper().Clone(), Core::TOwnership<IParamPositionMapper>::kOwned);
}

CParamInfo::CParamInfo(IConstParamInfo const& other)
    : mType(other.GetType()),
      mName(CopyText(other.GetName())),
      mUnit(CopyText(other.GetUnit())),
      mComment(CopyText(other.GetComment())),
      mMin(other.GetMin()),
      mMax(other.GetMax()),
      mDefault(other.GetDefault()),
      mLinearMapper(other.GetType(), other.GetMin(), other.GetMax())
{
  mValueToText.Set(other.GetValueToText().Clone(), Core::TOwnership<IParamValueToText>::kOwned);
  mPositionMapper.Set(other.GetPositionMapper().Clone(), Core::TOwnership<IParamPositionMapper>::kOwned);
}

CParamInfo& CParamInfo::operator=(CParamInfo const& other)
{
  CopyFrom(other);
  return *this;
}

CParamInfo& CParamInfo::operator=(IConstParamInfo const& other)
{
  CopyFrom(other);
  return *this;
}

CParamInfo::~CParamInfo()
{
  // The embedded mapper dies with this object; the holder must not refer to it afterwards.
  mPositionMapper.Set(nullptr, Core::TOwnership<IParamPositionMapper>::kBorrowed);
}

void CParamInfo::SetType(EParamType type)
{
  if (type == mType)
    return;
  mType = type;
  mLinearMapper.SetType(type);
  NotifyChanged();
}

void CParamInfo::SetName(char const* name)
{
  // The new copy is made before the old array is released, so this object's own GetName() may be
  // passed in.
  mName = CopyText(name);
  NotifyChanged();
}

void CParamInfo::SetUnit(char const* unit)
{
  mUnit = CopyText(unit);
  NotifyChanged();
}

void CParamInfo::SetComment(char const* comment)
{
  mComment = CopyText(comment);
  NotifyChanged();
}

void CParamInfo::SetMin(double minimum)
{
  if (!Differs(minimum, mMin))
    return;
  mMin = minimum;
  // The mapper is updated before the notification, so that listeners see the same range in both
  // places.
  mLinearMapper.SetMin(minimum);
  NotifyChanged();
}

void CParamInfo::SetDefault(double defaultValue)
{
  if (!Differs(defaultValue, mDefault))
    return;
  mDefault = defaultValue;
  NotifyChanged();
}

// Moving both ends takes two setters and two notifications, with a mixed range in between: going
// from 0..1 to 5..10 with the minimum first passes through 5..1. CopyFrom changes both under one
// notification.
void CParamInfo::SetMax(double maximum)
{
  if (!Differs(maximum, mMax))
    return;
  mMax = maximum;
  mLinearMapper.SetMax(maximum);
  NotifyChanged();
}

// A borrowed converter must outlive its use here. For a null converter the mode is ignored,
// because the default one is created here and has to be owned.
void CParamInfo::SetValueToText(IParamValueToText* converter, int ownershipMode)
{
  if (converter != nullptr)
    mValueToText.Set(converter, ownershipMode);
  else
    mValueToText.Set(CreateDefaultValueToText(mType), Core::TOwnership<IParamValueToText>::kOwned);
  NotifyChanged();
}

void CParamInfo::SetPositionMapper(IParamPositionMapper* mapper, int ownershipMode)
{
  if (mapper != nullptr)
    mPositionMapper.Set(mapper, ownershipMode);
  else
    mPositionMapper.Set(&mLinearMapper, Core::TOwnership<IParamPositionMapper>::kBorrowed);
  NotifyChanged();
}

void CParamInfo::CopyFrom(IConstParamInfo const& other)
{
  AssignFrom(other);
  NotifyChanged();
}

void CParamInfo::AssignFrom(IConstParamInfo const& other)
{
  // Copying from itself would replace an embedded mapper in use by a clone; returning early keeps
  // it. CopyFrom still notifies.
  if (&other == static_cast<IConstParamInfo const*>(this))
    return;
  mComment = CopyText(other.GetComment());
  mDefault = other.GetDefault();
  mMax = other.GetMax();
  mLinearMapper.SetMax(mMax);
  mMin = other.GetMin();
  mLinearMapper.SetMin(mMin);
  mName = CopyText(other.GetName());
  mType = other.GetType();
  mLinearMapper.SetType(mType);
  mUnit = CopyText(other.GetUnit());
  mValueToText.Set(other.GetValueToText().Clone(), Core::TOwnership<IParamValueToText>::kOwned);
  mPositionMapper.Set(other.GetPositionMapper().Clone(), Core::TOwnership<IParamPositionMapper>::kOwned);
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
