/*
 * Holds the values of a filter's properties in five kinds (params, strings, curves, surfaces,
 * custom properties) with a dirty flag beside each value. CFilterProperties owns its vectors:
 * params are plain values, the other kinds are reference-counted items that several sets can
 * share. CFilterPropertiesAdapter stores no values and shows windows onto another set instead. A
 * set is sized first, by SetCount or InitFromFilter, then filled and flagged; ReleaseValues gives
 * the items up without changing the counts. In both classes the values and flags of a kind must
 * stay parallel.
 */
#include "Corvel/Audio/DSP/CFilterProperties.h"

#include "Corvel/Audio/DSP/IFilter.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/RefCountItem.h"
#include "Corvel/DataModel/Objects/ICurveInfo.h"
#include "Corvel/DataModel/Objects/ICustomPropertyInfo.h"
#include "Corvel/DataModel/Objects/IParamInfo.h"
#include "Corvel/DataModel/Objects/IStringInfo.h"
#include "Corvel/DataModel/Objects/ISurfaceInfo.h"
#include "Corvel/Math/IBinaryFunction.h"
#include "Corvel/Math/IFunction.h"

namespace Corvel {
namespace Audio {
namespace DSP {

namespace {

// Each item type names the view it hands out and the storage it keeps: strings are copied into a
// CCharString, the other three take over the pointer given to them.
typedef Core::MTRefCountItem<char const*, Core::CCharString> CSharedString;
typedef Core::MTRefCountItem<Math::IFunction const&, Core::OwnedPtr<Math::IFunction>> CSharedFunction;
typedef Core::MTRefCountItem<Math::IBinaryFunction const&, Core::OwnedPtr<Math::IBinaryFunction>>
    CSharedBinaryFunction;
typedef Core::MTRefCountItem<DataModel::Objects::IDynamicPropertyValue const&,
                             Core::OwnedPtr<DataModel::Objects::IDynamicPropertyValue>>
    CSharedPropertyValue;

// Sets the count of a value vector of item pointers without giving storage back: the slots dropped are
// emptied first, so slots that come back within the capacity start empty.
template <class V>
void ResizeItems(V& values, int count)
{
  if (count < 0)
    count = 0;
  typename V::Vector& vector = values.GetVector();
  for (int i = count; i < vector.GetSize(); ++i)
    vector[i].Reset();
  vector.SetSize(count, false);
}

// Empties the slots but keeps their count, so the set can be refilled without resizing.
template <class V>
void ReleaseItems(V& values)
{
  typename V::Vector& vector = values.GetVector();
  for (int i = 0; i < vector.GetSize(); ++i)
    vector[i].Reset();
}

// Stores a new item in slot index and gives up the creator's reference, so the set holds the only one.
template <class V, class I>
void StoreNewItem(V& values, int index, I* item)
{
  // The set takes its reference before the creator's is dropped; the other way round the count
  // would reach zero and destroy the item.
  values.SetValue(index, item);
  item->Release();
}

} // namespace

// The caller receives the creator's reference and must release it once the item is stored, as
// StoreNewItem does.
IRefCountString* NewSharedString(char const* text)
{
  return new CSharedString(text);
}

// Takes ownership of function, so callers pass a clone or a function of their own.
IRefCountFunction* NewSharedFunction(Math::IFunction* function)
{
  return new CSharedFunction(function);
}

IRefCountBinaryFunction* NewSharedBinaryFunction(Math::IBinaryFunction* function)
{
  return new CSharedBinaryFunction(function);
}

IRefCountDynamicPropertyValue* NewSharedPropertyValue(DataModel::Objects::IDynamicPropertyValue* value)
{
  return new CSharedPropertyValue(value);
}

bool HasChanges(IConstFilterProperties const& properties, int kind)
{
  Containers::IConstVector<Core::IDirty> const& flags = properties.GetDirtyFlags(kind);
  const int count = flags.GetCount();
  for (int i = 0; i < count; ++i)
    if (flags.GetItem(i).IsDirty())
      return true;
  return false;
}

CFilterProperties::CFilterProperties() {}

CFilterProperties::CFilterProperties(CFilterProperties const& other)
    : IConstFilterProperties(), IFilterProperties(), mParams(other.mParams), mStrings(other.mStrings),
      mCurves(other.mCurves), mSurfaces(other.mSurfaces), mCustomProperties(other.mCustomProperties)
{
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
    mDirty[kind] = other.mDirty[kind];
}

// Works through SetCount and element copies instead of assigning whole vectors, so storage already
// reserved is reused. All kinds are sized first, which keeps the indices given to CopyValue in
// range.
CFilterProperties& CFilterProperties::operator=(CFilterProperties const& other)
{
  if (this != &other)
  {
    for (int kind = 0; kind < kPropertyKindCount; ++kind)
      SetCount(kind, other.GetCount(kind));
    for (int kind = 0; kind < kPropertyKindCount; ++kind)
    {
      const int count = other.GetCount(kind);
      for (int i = 0; i < count; ++i)
      {
        CopyValue(kind, i, other, i);
        mDirty[kind].GetElement(i) = other.mDirty[kind].GetElement(i);
      }
    }
  }
  return *this;
}

CFilterProperties::~CFilterProperties() {}

int CFilterProperties::GetCount(int kind) const
{
  switch (kind)
  {
  case kPropertyParams:
    return mParams.GetCount();
  case kPropertyStrings:
    return mStrings.GetCount();
  case kPropertyCurves:
    return mCurves.GetCount();
  case kPropertySurfaces:
    return mSurfaces.GetCount();
  case kPropertyCustomProperties:
    return mCustomProperties.GetCount();
  default:
    return 0;
  }
}

void CFilterProperties::SetCount(int kind, int count)
{
  // Must come first: kind indexes mDirty below, and the default branch takes whatever the four
  // cases leave.
  if (kind < 0 || kind >= kPropertyKindCount)
    return;
  if (count < 0)
    count = 0;
  switch (kind)
  {
  case kPropertyParams:
    mParams.SetCount(count, false);
    break;
  case kPropertyStrings:
    ResizeItems(mStrings, count);
    break;
  case kPropertyCurves:
    ResizeItems(mCurves, count);
    break;
  case kPropertySurfaces:
    ResizeItems(mSurfaces, count);
    break;
  default:
    ResizeItems(mCustomProperties, count);
    break;
  }
  // Flags follow the value count. Existing flags keep their state, but slots gained are cleared,
  // since a shrink keeps storage: going from 4 to 2 and back to 4 must not bring back old dirty
  // marks on 2 and 3.
  CDirtyFlags& flags = mDirty[kind];
  const int oldCount = flags.GetCount();
  flags.SetSize(count, false);
  for (int i = oldCount; i < count; ++i)
    flags.GetElement(i).ClearDirty();
}

// Copies the value only; the dirty flag is left to the caller, as in operator=. For the four item
// kinds the pointer is stored, so both sets share one item and nothing is cloned. Both indices
// must be in range.
void CFilterProperties::CopyValue(int kind, int index, IConstFilterProperties const& source,
                                  int sourceIndex) noexcept
{
  switch (kind)
  {
  case kPropertyParams:
    mParams.SetValue(index, source.GetParamsValues().GetValue(sourceIndex));
    break;
  case kPropertyStrings:
    mStrings.SetValue(index, source.GetStrings().GetValue(sourceIndex));
    break;
  case kPropertyCurves:
    mCurves.SetValue(index, source.GetCurves().GetValue(sourceIndex));
    break;
  case kPropertySurfaces:
    mSurfaces.SetValue(index, source.GetSurfaces().GetValue(sourceIndex));
    break;
  case kPropertyCustomProperties:
    mCustomProperties.SetValue(index, source.GetCustomProperties().GetValue(sourceIndex));
    break;
  default:
    break;
  }
}

void CFilterProperties::ResizeForFilter(IFilter const& filter)
{
  SetCount(kPropertyParams, filter.GetInputParamInfos().GetCount());
  SetCount(kPropertyStrings, filter.GetInputStringInfos().GetCount());
  SetCount(kPropertyCurves, filter.GetInputCurveInfos().GetCount());
  SetCount(kPropertySurfaces, filter.GetInputSurfaceInfos().GetCount());
  SetCount(kPropertyCustomProperties, filter.GetInputCustomPropertyInfos().GetCount());
}

// Item slots get new items built from the filter's defaults: texts are copied, and curves,
// surfaces and custom values are cloned, so the set does not depend on the filter's infos
// afterwards.
void CFilterProperties::InitFromFilter(IFilter const& filter)
{
  ResizeForFilter(filter);

  Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& params = filter.GetInputParamInfos();
  for (int i = 0; i < mParams.GetCount(); ++i)
    mParams.SetValue(i, params.GetItem(i).GetDefault());

  Containers::IConstVector<DataModel::Objects::IConstStringInfo> const& strings = filter.GetInputStringInfos();
  for (int i = 0; i < mStrings.GetCount(); ++i)
    StoreNewItem(mStrings, i, NewSharedString(strings.GetItem(i).GetDefaultValue()));

  Containers::IConstVector<DataModel::Objects::IConstCurveInfo> const& curves = filter.GetInputCurveInfos();
  for (int i = 0; i < mCurves.GetCount(); ++i)
    StoreNewItem(mCurves, i, NewSharedFunction(curves.GetItem(i).GetDefaultCurve().Clone()));

  Containers::IConstVector<DataModel::Objects::IConstSurfaceInfo> const& surfaces = filter.GetInputSurfaceInfos();
  for (int i = 0; i < mSurfaces.GetCount(); ++i)
    StoreNewItem(mSurfaces, i, NewSharedBinaryFunction(surfaces.GetItem(i).GetDefaultSurface().Clone()));

  Containers::IConstVector<DataModel::Objects::IConstCustomPropertyInfo> const& customs =
      filter.GetInputCustomPropertyInfos();
  for (int i = 0; i < mCustomProperties.GetCount(); ++i)
    StoreNewItem(mCustomProperties, i, NewSharedPropertyValue(customs.GetItem(i).GetDefaultValue().Clone()));

  // All flags are raised, so whoever reads the set next treats the defaults as changes; HasChanges
  // is then true for every kind that has values.
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
    for (int i = 0; i < mDirty[kind].GetCount(); ++i)
      mDirty[kind].GetElement(i).SetDirty();
}

// Params, counts and dirty flags stay as they are. Item slots are empty afterwards and must be
// filled again before their items are used.
void CFilterProperties::ReleaseValues() noexcept
{
  ReleaseItems(mStrings);
  ReleaseItems(mCurves);
  ReleaseItems(mSurfaces);
  ReleaseItems(mCustomProperties);
}

void CFilterProperties::ClearDirtyFlags() noexcept
{
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
    ClearDirtyFlags(kind);
}

// kind indexes mDirty directly, so callers must pass a valid one.
void CFilterProperties::ClearDirtyFlags(int kind) noexcept
{
  CDirtyFlags& flags = mDirty[kind];
  for (int i = 0; i < flags.GetCount(); ++i)
    flags.GetElement(i).ClearDirty();
}

// --- CFilterPropertiesAdapter ---

CFilterPropertiesAdapter::CFilterPropertiesAdapter() : mSource(nullptr) {}

CFilterPropertiesAdapter::CFilterPropertiesAdapter(IConstFilterProperties const& source) : mSource(nullptr)
{
  Bind(source);
}

// The copy looks at the same source as other; no values are duplicated, so that source must
// outlive the use of both.
CFilterPropertiesAdapter::CFilterPropertiesAdapter(CFilterPropertiesAdapter const& other)
    : IConstFilterProperties(), mSource(other.mSource), mParams(other.mParams), mStrings(other.mStrings),
      mCurves(other.mCurves), mSurfaces(other.mSurfaces), mCustomProperties(other.mCustomProperties)
{
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
    mDirty[kind] = other.mDirty[kind];
}

CFilterPropertiesAdapter& CFilterPropertiesAdapter::operator=(CFilterPropertiesAdapter const& other)
{
  mSource = other.mSource;
  mParams = other.mParams;
  mStrings = other.mStrings;
  mCurves = other.mCurves;
  mSurfaces = other.mSurfaces;
  mCustomProperties = other.mCustomProperties;
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
    mDirty[kind] = other.mDirty[kind];
  return *this;
}

CFilterPropertiesAdapter::~CFilterPropertiesAdapter() {}

// Keeps addresses inside source, so source must stay alive and in place until the next Bind.
// Earlier windows are dropped: every kind starts again at first 0 with count -1.
void CFilterPropertiesAdapter::Bind(IConstFilterProperties const& source)
{
  mSource = &source;
  mParams.SetSource(&source.GetParamsValues());
  mStrings.SetSource(&source.GetStrings());
  mCurves.SetSource(&source.GetCurves());
  mSurfaces.SetSource(&source.GetSurfaces());
  mCustomProperties.SetSource(&source.GetCustomProperties());
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
  {
    mDirty[kind].SetSource(&source.GetDirtyFlags(kind));
    SetChangeRange(kind, 0, -1);
  }
}

void CFilterPropertiesAdapter::SetChangeRange(int kind, int first, int count)
{
  switch (kind)
  {
  case kPropertyParams:
    mParams.SetWindow(first, count);
    break;
  case kPropertyStrings:
    mStrings.SetWindow(first, count);
    break;
  case kPropertyCurves:
    mCurves.SetWindow(first, count);
    break;
  case kPropertySurfaces:
    mSurfaces.SetWindow(first, count);
    break;
  case kPropertyCustomProperties:
    mCustomProperties.SetWindow(first, count);
    break;
  default:
    return;
  }
  // The flags get the same window as the values, so one index means the same property in both.
  // Unknown kinds have returned above, before they could index mDirty.
  mDirty[kind].SetWindow(first, count);
}

} // namespace DSP
} // namespace Audio
} // namespace Corvel
