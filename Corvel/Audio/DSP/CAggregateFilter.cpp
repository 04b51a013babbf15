/*
 * Presents a list of sub-filters as one filter with a single set of parameters, custom properties
 * and outputs. While building, AddFilter appends an item, and the mapping and bypass calls that
 * follow act on that last item, recording which aggregate entry belongs to which sub-filter entry.
 * Initialize then prepares the sub-filters and sizes the shared scratch sets. Incoming values pass
 * through ApplyItemChanges, or ApplyItemVariations for changes within a block, which rearrange
 * them into the layout one sub-filter expects. Outputs travel the other way: values or pointers
 * are fetched from the sub-filters, along with their changed flags. Items with a bypass manager
 * are processed through it instead of directly.
 */
#include "Corvel/Audio/DSP/CAggregateFilter.h"

#include "Corvel/Audio/DSP/CLegacyPresets.h"
#include "Corvel/Audio/DSP/IOConfigurations.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/DataModel/Objects/CEnumToText.h"

namespace Corvel {
namespace Audio {
namespace DSP {

namespace {

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CCustomPropertyInfo;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstCurveInfo;
using DataModel::Objects::IConstCustomPropertyInfo;
using DataModel::Objects::IConstParamInfo;

// The positions of a bypass switch added by the aggregate: its item runs from the middle of the range up
// (IsActiveBySwitch), so a position or value there is on.
class CBypassSwitchMapper : public DataModel::Objects::IParamPositionMapper
{
public:
  // Both directions snap at the middle, so 0.49 gives 0 and 0.5 gives 1, and no intermediate value
  // can come out of either.
  double ValueToPosition(double value) const override { return value >= 0.5 ? 1.0 : 0.0; }
  double PositionToValue(double position) const override { return position >= 0.5 ? 1.0 : 0.0; }
  // The caller takes ownership of the new object.
  IParamPositionMapper* Clone() const override { return new CBypassSwitchMapper(*this); }
};

// prefix + name + suffix; an absent part adds nothing.
Core::CCharString ComposeName(char const* prefix, char const* name, char const* suffix)
{
  Core::CCharString text;
  text.Append(prefix, false);
  text.Append(name, false);
  text.Append(suffix, false);
  return text;
}

// Tells whether the item is on, which is the opposite of bypassed; ApplyItemChanges negates the
// result. Without a predicate 0.5 already counts as on, matching CBypassSwitchMapper, so the two
// thresholds have to change together.
bool IsActiveBySwitch(CAggregateFilter::SwitchPredicate predicate, double value)
{
  if (predicate != nullptr)
    return predicate(value);
  return value >= 0.5;
}

// Clears as well as sets, because the target sets are scratch reused from item to item and would
// otherwise keep the flags of the previous one.
void SetFlag(Containers::IVector<Core::IDirty>& flags, int index, bool dirty)
{
  if (dirty)
    flags.GetItem(index).SetDirty();
  else
    flags.GetItem(index).ClearDirty();
}

// An index past the end of the flags counts as unchanged. Negative indexes are not tested here, so
// callers check for them first.
bool IsFlagSet(Containers::IConstVector<Core::IDirty> const& flags, int index)
{
  return index < flags.GetCount() && flags.GetItem(index).IsDirty();
}

// Value holders of the non-parameter output lists: resizing keeps the existing entries.
template <class T, class R>
void ResizeValues(Containers::TPointersValueVector<T, R>& values, int count)
{
  values.SetSize(count, false);
}

// The two StoreValue overloads let FetchOutput handle strings and objects with the same call.
void StoreValue(Containers::ValueVector<char const*>& values, int index, char const* value)
{
  values.SetValue(index, value);
}

// Keeps the address of the value, not a copy, so the entry is usable only as long as the
// sub-filter's object exists. RefreshOutputPointers fetches the addresses again after an update.
template <class T, class R>
void StoreValue(Containers::TPointersValueVector<T, R>& values, int index, T& value)
{
  values.SetPointer(index, &value);
}

// Output accessors of the sub-filters, one set per output list.
struct CStringsAccess
{
  static Containers::IConstVector<DataModel::Objects::IConstStringInfo> const& Infos(IFilter const& filter)
  {
    return filter.GetOutputStringInfos();
  }
  static Containers::IConstValueVector<char const*> const& Values(IFilter const& filter)
  {
    return filter.GetOutputStrings();
  }
  // Takes a non-const filter, unlike the other accessors, because FetchOutput clears the
  // sub-filter's flag after taking it over.
  static Containers::IVector<Core::IDirty>& Dirty(IFilter& filter) { return filter.GetOutputStringsDirty(); }
};

struct CCurvesAccess
{
  static Containers::IConstVector<IConstCurveInfo> const& Infos(IFilter const& filter)
  {
    return filter.GetOutputCurveInfos();
  }
  static Containers::IConstValueVector<Math::IFunction const&> const& Values(IFilter const& filter)
  {
    return filter.GetOutputCurves();
  }
  static Containers::IVector<Core::IDirty>& Dirty(IFilter& filter) { return filter.GetOutputCurvesDirty(); }
};

struct CSurfacesAccess
{
  static Containers::IConstVector<DataModel::Objects::IConstSurfaceInfo> const& Infos(IFilter const& filter)
  {
    return filter.GetOutputSurfaceInfos();
  }
  static Containers::IConstValueVector<Math::IBinaryFunction const&> const& Values(IFilter const& filter)
  {
    return filter.GetOutputSurfaces();
  }
  static Containers::IVector<Core::IDirty>& Dirty(IFilter& filter) { return filter.GetOutputSurfacesDirty(); }
};

struct CCustomPropertiesAccess
{
  static Containers::IConstVector<IConstCustomPropertyInfo> const& Infos(IFilter const& filter)
  {
    return filter.GetOutputCustomPropertyInfos();
  }
  static Containers::IConstValueVector<DataModel::Objects::IDynamicPropertyValue const&> const&
  Values(IFilter const& filter)
  {
    return filter.GetOutputCustomProperties();
  }
  static Containers::IVector<Core::IDirty>& Dirty(IFilter& filter) { return filter.GetOutputCustomPropertiesDirty(); }
};

// Fetches entry k of an output list from its sub-filter and moves the sub-filter's changed flag to the
// aggregate's flag k.
template <class Access, class List>
void FetchOutput(List& list, int k, IFilter& filter)
{
  // Record k holds the position in the sub-filter's own output list, while k itself is the
  // position in the aggregate's list.
  const int index = list.mRecords[k].mIndex;
  auto const& values = Access::Values(filter);
  // A position the sub-filter does not offer leaves entry k as it was, so callers that need a
  // defined value store one beforehand.
  if (index < 0 || index >= values.GetCount())
    return;
  StoreValue(list.mValues, k, values.GetValue(index));
  Containers::IVector<Core::IDirty>& dirty = Access::Dirty(filter);
  // The aggregate's flag is only set here, never cleared: a change not yet read stays marked when
  // a later fetch finds nothing new. Clearing is left to whoever reads the flags.
  if (index < dirty.GetCount() && dirty.GetItem(index).IsDirty())
  {
    list.mDirty.GetElement(k).SetDirty();
    dirty.GetItem(index).ClearDirty();
  }
}

// Appends entry index of source to mapper, or a copy of substitute kept in own when one is given.
template <class Mapper, class Own, class I>
int AppendInfo(Mapper& mapper, Own& own, Containers::IConstVector<I> const& source, int index, I const* substitute)
{
  // Without a substitute the mapper refers straight to the sub-filter's list, so the description
  // is shared with the sub-filter.
  if (substitute == nullptr)
    return mapper.Append(&source, index);
  // The mapper is given the container and an index instead of an element's address, so own can
  // grow later without upsetting earlier entries. The index in own and the returned position
  // differ: with 2 own descriptions and 5 mapped entries, the copy is number 2 in own and the
  // result is 5.
  const int k = own.GetCount();
  own.SetSize(k + 1, false);
  own.GetElement(k).CopyFrom(*substitute);
  return mapper.Append(&own, k);
}

// Maps every entry of infos through mapOne; with a prefix or suffix each goes as a renamed Info copy.
template <class Info, class I, class MapOne>
int MapEach(Containers::IConstVector<I> const& infos, char const* prefix, char const* suffix, MapOne mapOne)
{
  int last = -1;
  for (int i = 0; i < infos.GetCount(); ++i)
  {
    // Only null for both parts selects the unrenamed route; an empty but non-null prefix still
    // produces a copy.
    if (prefix == nullptr && suffix == nullptr)
    {
      last = mapOne(i, nullptr);
    }
    else
    {
      // The scratch object lives for one pass of the loop. That is enough because AppendInfo
      // copies the substitute into the aggregate's own list. With prefix "A " an entry named
      // "Gain" becomes "A Gain".
      Info scratch;
      scratch.CopyFrom(infos.GetItem(i));
      scratch.SetName(ComposeName(prefix, infos.GetItem(i).GetName(), suffix));
      last = mapOne(i, &scratch);
    }
  }
  // This is the result of the last mapping, or -1 when infos is empty.
  return last;
}

} // namespace

// --- CFilterItem ---

CAggregateFilter::CFilterItem::CFilterItem()
    : mSwitchParamIndex(-1), mFirstApply(true), mBypassedBySwitch(false), mSwitchPredicate(nullptr),
      mFilter(nullptr, Core::TOwnership<IFilter>::kOwned)
{
}

CAggregateFilter::CFilterItem::~CFilterItem()
{
  // The manager was given a pointer to the filter, so it goes first, whatever the order in which
  // the two members are declared.
  mBypassManager.reset();
}

// Starts the item with nothing exposed. Every table is sized to the new filter's lists, and any
// mapping made for a previous filter is lost, so the mapping calls have to come after this one.
void CAggregateFilter::CFilterItem::SetFilter(IFilter* filter, int ownershipMode)
{
  mFilter.Set(filter, ownershipMode);
  if (filter == nullptr)
  {
    // Without a filter the tables must be empty too, since their sizes are used as bounds by the
    // mapping and apply methods.
    mParamMappers.SetSize(0, true);
    mCustomPropertyMap.SetSize(0, true);
    mDefaultValues = CFilterProperties();
    return;
  }
  Containers::IConstVector<IConstParamInfo> const& params = filter->GetInputParamInfos();
  const int paramCount = params.GetCount();
  mParamMappers.SetSize(paramCount, true);
  for (int i = 0; i < paramCount; ++i)
  {
    // An index of -1 marks a parameter as not exposed; ApplyItemChanges then feeds it mValue, the
    // default stored on the next line.
    mParamMappers[i].mIndex = -1;
    mParamMappers[i].mValue = params.GetItem(i).GetDefault();
  }
  const int customCount = filter->GetInputCustomPropertyInfos().GetCount();
  mCustomPropertyMap.SetSize(customCount, true);
  for (int i = 0; i < customCount; ++i)
    mCustomPropertyMap[i] = -1;
  // Supplies the strings, curves, surfaces and unexposed custom properties in ApplyItemChanges.
  // Parameters use their mappers' mValue instead.
  mDefaultValues.InitFromFilter(*filter);
}

// --- Construction ---

CAggregateFilter::CAggregateFilter(int itemCapacity)
    : mBypassed(false), mAutomaticIO(true), mCurrentIOConfigurationIndex(-1), mBypassCrossFadeTime(10.0),
      mActiveInputs(0), mActiveOutputs(0)
{
  // The list ends up empty again, so itemCapacity does not change the item count, which grows only
  // through AddFilter. Zero and negative capacities are ignored.
  if (itemCapacity > 0)
  {
    mItems.SetSize(itemCapacity, false);
    mItems.SetSize(0, false);
  }
}

// The copied members still refer to the source: mapped entries hold the addresses of its
// description lists, and output values point at its objects. The body therefore clones the items
// first, then redirects the mapped entries, and fetches the output pointers last. Neither of the
// last two steps can work before the clones exist.
CAggregateFilter::CAggregateFilter(CAggregateFilter const& other)
    : IFilter(), mForwardingValues(other.mForwardingValues), mVariations(other.mVariations),
      mBypassed(other.mBypassed), mOwnParamInfos(other.mOwnParamInfos), mOwnStringInfos(other.mOwnStringInfos),
      mOwnCurveInfos(other.mOwnCurveInfos), mOwnSurfaceInfos(other.mOwnSurfaceInfos),
      mOwnCustomPropertyInfos(other.mOwnCustomPropertyInfos), mProcessInfo(other.mProcessInfo),
      mAutomaticIO(other.mAutomaticIO), mCurrentIOConfigurationIndex(other.mCurrentIOConfigurationIndex),
      mProductInfo(other.mProductInfo), mBypassCrossFadeTime(other.mBypassCrossFadeTime),
      mInputParams(other.mInputParams), mInputStrings(other.mInputStrings), mInputCurves(other.mInputCurves),
      mInputSurfaces(other.mInputSurfaces), mInputCustomProperties(other.mInputCustomProperties),
      mOutputParams(other.mOutputParams), mOutputParamRecords(other.mOutputParamRecords),
      mOutputParamValues(other.mOutputParamValues), mOutputParams2(other.mOutputParams2),
      mOutputParamRecords2(other.mOutputParamRecords2), mOutputParamValues2(other.mOutputParamValues2),
      mOutputStrings(other.mOutputStrings), mOutputCurves(other.mOutputCurves),
      mOutputSurfaces(other.mOutputSurfaces), mOutputCustomProperties(other.mOutputCustomProperties),
      mActiveInputs(other.mActiveInputs), mActiveOutputs(other.mActiveOutputs)
{
  const int count = other.GetItemsCount();
  mItems.SetSize(count, false);
  for (int j = 0; j < count; ++j)
    mItems[j] = nullptr;
  for (int j = 0; j < count; ++j)
  {
    CFilterItem const& source = other.GetItem(j);
    CFilterItem* item = new CFilterItem();
    mItems[j] = item;
    item->mSwitchParamIndex = source.mSwitchParamIndex;
    item->mSwitchPredicate = source.mSwitchPredicate;
    item->mParamMappers = source.mParamMappers;
    item->mCustomPropertyMap = source.mCustomPropertyMap;
    // The copy carries on where the source stands, so an item that already received its defaults
    // does not have them flagged as changed again.
    item->mFirstApply = source.mFirstApply;
    item->mBypassedBySwitch = source.mBypassedBySwitch;
    item->mDefaultValues = source.mDefaultValues;
    // The clone is always owned by the copy, even when the source only refers to its filter.
    if (source.GetFilter() != nullptr)
      item->mFilter.Set(source.GetFilter()->Clone(), Core::TOwnership<IFilter>::kOwned);
    // Has to follow the cloning above, because the manager is handed the copy's filter.
    if (source.mBypassManager)
    {
      item->mBypassManager.reset(new CFilterBypassManager(*source.mBypassManager));
      // The copy drives the clone, settled on the source's target.
      item->mBypassManager->Initialize(source.mBypassManager->GetSampleRate(), item->GetFilter(), 0);
    }
  }
  RedirectCopiedTables(other);
  RefreshOutputPointers();
}

// The list holds plain pointers that the aggregate owns, so each item is deleted explicitly, last
// added first.
CAggregateFilter::~CAggregateFilter()
{
  for (int j = mItems.GetSize() - 1; j >= 0; --j)
  {
    delete mItems[j];
    mItems[j] = nullptr;
  }
}

namespace {

// Points the entries of a copied composed collection at the copy's own descriptions and sub-filters.
template <class I, class Accessor>
void Redirect(Containers::TConstVectorMapper<I>& mapper, Containers::IConstVector<I> const* sourceOwn,
              Containers::IConstVector<I> const* copyOwn, CAggregateFilter const& source,
              CAggregateFilter const& copy, Accessor accessor)
{
  // Entries are recognised by the address of the list they refer to. Only that address is
  // replaced; the index stays valid because the copied lists have the same order as the originals.
  for (int k = 0; k < mapper.GetCount(); ++k)
  {
    typename Containers::TConstVectorMapper<I>::CMapItem const& entry = mapper.GetEntry(k);
    if (entry.mSource == sourceOwn)
    {
      mapper.SetEntry(k, copyOwn, entry.mIndex);
      continue;
    }
    // Item j of the copy holds the clone of item j of the source, so the position found in one can
    // be used in the other.
    for (int j = 0; j < source.GetItemsCount(); ++j)
    {
      IFilter const* sourceFilter = source.GetFilter(j);
      IFilter const* copyFilter = copy.GetFilter(j);
      // Relies on the accessor returning a reference to the same list object on every call; a list
      // built anew for each call would not be recognised and the entry would keep its old address.
      if (sourceFilter != nullptr && copyFilter != nullptr && entry.mSource == &accessor(*sourceFilter))
      {
        mapper.SetEntry(k, &accessor(*copyFilter), entry.mIndex);
        break;
      }
    }
  }
}

} // namespace

// Needs one call for each mapped list, and a new mapped list must be added here or its copies keep
// pointing into the source. The input parameters and both output parameter lists share
// mOwnParamInfos, hence the same pair of addresses in three calls.
void CAggregateFilter::RedirectCopiedTables(CAggregateFilter const& source)
{
  Redirect(mInputParams, &source.mOwnParamInfos, &mOwnParamInfos, source, *this,
           [](IFilter const& f) -> Containers::IConstVector<IConstParamInfo> const& { return f.GetInputParamInfos(); });
  Redirect(mInputStrings, &source.mOwnStringInfos, &mOwnStringInfos, source, *this,
           [](IFilter const& f) -> Containers::IConstVector<DataModel::Objects::IConstStringInfo> const& {
             return f.GetInputStringInfos();
           });
  Redirect(mInputCurves, &source.mOwnCurveInfos, &mOwnCurveInfos, source, *this,
           [](IFilter const& f) -> Containers::IConstVector<IConstCurveInfo> const& { return f.GetInputCurveInfos(); });
  Redirect(mInputSurfaces, &source.mOwnSurfaceInfos, &mOwnSurfaceInfos, source, *this,
           [](IFilter const& f) -> Containers::IConstVector<DataModel::Objects::IConstSurfaceInfo> const& {
             return f.GetInputSurfaceInfos();
           });
  Redirect(mInputCustomProperties, &source.mOwnCustomPropertyInfos, &mOwnCustomPropertyInfos, source, *this,
           [](IFilter const& f) -> Containers::IConstVector<IConstCustomPropertyInfo> const& {
             return f.GetInputCustomPropertyInfos();
           });
  Redirect(mOutputParams, &source.mOwnParamInfos, &mOwnParamInfos, source, *this,
           [](IFilter const& f) -> Containers::IConstVector<IConstParamInfo> const& { return f.GetOutputParamInfos(); });
  Redirect(mOutputParams2, &source.mOwnParamInfos, &mOwnParamInfos, source, *this,
           [](IFilter const& f) -> Containers::IConstVector<IConstParamInfo> const& { return f.GetOutputParamInfos2(); });
  Redirect(mOutputStrings.mInfos, &source.mOwnStringInfos, &mOwnStringInfos, source, *this,
           [](IFilter const& f) -> Containers::IConstVector<DataModel::Objects::IConstStringInfo> const& {
             return f.GetOutputStringInfos();
           });
  Redirect(mOutputCurves.mInfos, &source.mOwnCurveInfos, &mOwnCurveInfos, source, *this,
           [](IFilter const& f) -> Containers::IConstVector<IConstCurveInfo> const& { return f.GetOutputCurveInfos(); });
  Redirect(mOutputSurfaces.mInfos, &source.mOwnSurfaceInfos, &mOwnSurfaceInfos, source, *this,
           [](IFilter const& f) -> Containers::IConstVector<DataModel::Objects::IConstSurfaceInfo> const& {
             return f.GetOutputSurfaceInfos();
           });
  Redirect(mOutputCustomProperties.mInfos, &source.mOwnCustomPropertyInfos, &mOwnCustomPropertyInfos, source, *this,
           [](IFilter const& f) -> Containers::IConstVector<IConstCustomPropertyInfo> const& {
             return f.GetOutputCustomPropertyInfos();
           });
}

// Fetches the values behind all mapped strings, curves, surfaces and custom properties again and
// collects their changed flags. Used after copying, when the pointers still lead to the source,
// and after UpdateOutputCurves, when sub-filters may offer different objects.
void CAggregateFilter::RefreshOutputPointers()
{
  const int itemsCount = GetItemsCount();
  for (int k = 0; k < mOutputStrings.mRecords.GetSize(); ++k)
  {
    // Gives the entry a defined value first, since nothing is stored when the item has no filter
    // or the record's index is out of range.
    StoreValue(mOutputStrings.mValues, k, "");
    const int j = mOutputStrings.mRecords[k].mItem;
    if (j >= 0 && j < itemsCount && GetFilter(j) != nullptr)
      FetchOutput<CStringsAccess>(mOutputStrings, k, *GetFilter(j));
  }
  for (int k = 0; k < mOutputCurves.mRecords.GetSize(); ++k)
  {
    const int j = mOutputCurves.mRecords[k].mItem;
    if (j >= 0 && j < itemsCount && GetFilter(j) != nullptr)
      FetchOutput<CCurvesAccess>(mOutputCurves, k, *GetFilter(j));
  }
  for (int k = 0; k < mOutputSurfaces.mRecords.GetSize(); ++k)
  {
    const int j = mOutputSurfaces.mRecords[k].mItem;
    if (j >= 0 && j < itemsCount && GetFilter(j) != nullptr)
      FetchOutput<CSurfacesAccess>(mOutputSurfaces, k, *GetFilter(j));
  }
  for (int k = 0; k < mOutputCustomProperties.mRecords.GetSize(); ++k)
  {
    const int j = mOutputCustomProperties.mRecords[k].mItem;
    if (j >= 0 && j < itemsCount && GetFilter(j) != nullptr)
      FetchOutput<CCustomPropertiesAccess>(mOutputCustomProperties, k, *GetFilter(j));
  }
}

// --- Building ---

CAggregateFilter::CFilterItem* CAggregateFilter::GetLastItemWithFilter() const
{
  // Looks at the last item only. If that one was added without a filter the result is null, even
  // when earlier items have filters, so the mapping calls fail instead of reaching a wrong item.
  const int count = GetItemsCount();
  if (count == 0 || mItems[count - 1]->GetFilter() == nullptr)
    return nullptr;
  return mItems[count - 1];
}

// A null filter still adds an item, so the positions of later items count it, and it becomes the
// one the following bypass calls refer to.
void CAggregateFilter::AddFilter(IFilter* filter, int ownershipMode)
{
  CFilterItem* item = new CFilterItem();
  const int index = mItems.GetSize();
  mItems.SetSize(index + 1, false);
  mItems[index] = item;
  item->SetFilter(filter, ownershipMode);
  if (filter == nullptr)
    return;

  // The scratch set is shared by all items and therefore follows the largest: items with 3 and 8
  // parameters need 8, and a later one with 5 changes nothing.
  auto grow = [this](int kind, int count) {
    if (count > mForwardingValues.GetCount(kind))
      mForwardingValues.SetCount(kind, count);
  };
  grow(kPropertyParams, filter->GetInputParamInfos().GetCount());
  grow(kPropertyStrings, filter->GetInputStringInfos().GetCount());
  grow(kPropertyCurves, filter->GetInputCurveInfos().GetCount());
  grow(kPropertySurfaces, filter->GetInputSurfaceInfos().GetCount());
  grow(kPropertyCustomProperties, filter->GetInputCustomPropertyInfos().GetCount());

  // Until SetProcessInfo is called, the aggregate has as many inputs and outputs as its widest
  // item. Adding a filter with 2 outputs and then one with 6 gives at least 6, and counts are
  // never lowered.
  if (mAutomaticIO)
  {
    IProcessInfo const& processInfo = filter->GetProcessInfo();
    const int inputs = processInfo.GetInputInfos().GetCount();
    const int outputs = processInfo.GetOutputInfos().GetCount();
    if (inputs > mProcessInfo.GetInputInfos().GetCount())
      mProcessInfo.SetInputsCount(inputs);
    if (outputs > mProcessInfo.GetOutputInfos().GetCount())
      mProcessInfo.SetOutputsCount(outputs);
  }
}

// Gives the last item an on/off switch as a new aggregate parameter and returns its position. The
// result is -1 when there is no item or the item already has a switch. The item needs no filter
// for this.
int CAggregateFilter::AddBypassParam(char const* name, bool defaultOn)
{
  const int count = GetItemsCount();
  if (count == 0)
    return -1;
  CFilterItem& item = *mItems[count - 1];
  if (item.mSwitchParamIndex >= 0)
    return -1;
  // The switch is appended at the end of this method, so the current count is the position it will
  // get. Nothing may be appended to mInputParams in between.
  const int k = mInputParams.GetCount();
  item.mSwitchParamIndex = k;
  if (!item.mBypassManager)
    item.mBypassManager.reset(new CFilterBypassManager());

  const int own = mOwnParamInfos.GetCount();
  mOwnParamInfos.SetSize(own + 1, false);
  CParamInfo& info = mOwnParamInfos.GetElement(own);
  info.SetName(name);
  info.SetMin(0.0);
  // The value says whether the item is on, not whether it is bypassed: defaultOn gives 1, and the
  // item then starts out active.
  info.SetDefault(defaultOn ? 1.0 : 0.0);
  info.SetMax(1.0);
  info.SetType(DataModel::Objects::kParamTypeBoolean);
  // The text converter and the position mapper are passed as owned, so the description is
  // responsible for deleting them.
  info.SetValueToText(new DataModel::Objects::CEnumToText("Off;On", 0), Core::TOwnership<DataModel::Objects::IParamValueToText>::kOwned);
  info.SetPositionMapper(new CBypassSwitchMapper(), Core::TOwnership<DataModel::Objects::IParamPositionMapper>::kOwned);
  mInputParams.Append(&mOwnParamInfos, own);
  return k;
}

// Ties the last item's bypass to an aggregate parameter instead of adding one. Nothing prevents
// several items from being bound to the same index, each with its own predicate. A second binding
// of an item that has a switch is ignored.
void CAggregateFilter::BindBypassParam(int paramIndex, SwitchPredicate predicate)
{
  const int count = GetItemsCount();
  if (count == 0)
    return;
  CFilterItem& item = *mItems[count - 1];
  if (item.mSwitchParamIndex >= 0)
    return;
  // The index is stored as given; ApplyItemChanges leaves the bypass state alone while the
  // incoming set has too few values to contain it.
  item.mSwitchParamIndex = paramIndex;
  item.mSwitchPredicate = predicate;
  if (!item.mBypassManager)
    item.mBypassManager.reset(new CFilterBypassManager());
}

// Exposes one parameter of the last item's filter and returns its position in the aggregate's
// list, or -1 on failure. Mapping the same index twice adds a second entry, and from then on only
// the newer one feeds the sub-filter.
int CAggregateFilter::MapInputParam(int index, IConstParamInfo const* substitute)
{
  CFilterItem* item = GetLastItemWithFilter();
  // The mapper table was sized in SetFilter, so it is checked separately from the filter's current
  // list.
  if (item == nullptr || index < 0 || index >= item->GetFilter()->GetInputParamInfos().GetCount() ||
      index >= item->mParamMappers.GetSize())
    return -1;
  const int k = AppendInfo(mInputParams, mOwnParamInfos,
                           item->GetFilter()->GetInputParamInfos(), index, substitute);
  // This is what connects the exposed entry to the sub-filter: ApplyItemChanges reads incoming
  // value k for parameter index.
  item->mParamMappers[index].mIndex = k;
  return k;
}

// Returns the position of the last parameter mapped. The entries are appended in the sub-filter's
// order, so with n of them, all mapped, the first sits at the result minus n - 1.
int CAggregateFilter::MapInputParams(char const* prefix, char const* suffix)
{
  CFilterItem* item = GetLastItemWithFilter();
  if (item == nullptr)
    return -1;
  return MapEach<CParamInfo>(item->GetFilter()->GetInputParamInfos(), prefix, suffix,
                             [this](int i, IConstParamInfo const* info) { return MapInputParam(i, info); });
}

// Works like MapInputParam, except that the table holds bare positions; the default for an
// unexposed property comes from mDefaultValues.
int CAggregateFilter::MapCustomProperty(int index, IConstCustomPropertyInfo const* substitute)
{
  CFilterItem* item = GetLastItemWithFilter();
  if (item == nullptr || index < 0 || index >= item->GetFilter()->GetInputCustomPropertyInfos().GetCount() ||
      index >= item->mCustomPropertyMap.GetSize())
    return -1;
  const int k = AppendInfo(mInputCustomProperties, mOwnCustomPropertyInfos,
                           item->GetFilter()->GetInputCustomPropertyInfos(), index, substitute);
  item->mCustomPropertyMap[index] = k;
  return k;
}

int CAggregateFilter::MapCustomProperties(char const* prefix, char const* suffix)
{
  CFilterItem* item = GetLastItemWithFilter();
  if (item == nullptr)
    return -1;
  return MapEach<CCustomPropertyInfo>(item->GetFilter()->GetInputCustomPropertyInfos(), prefix, suffix,
                                      [this](int i, IConstCustomPropertyInfo const* info) {
                                        return MapCustomProperty(i, info);
                                      });
}

// Outputs need the reverse link: a record for each aggregate entry tells which item and which of
// its outputs to read. Mapping one output twice therefore gives two entries that both receive the
// value.
int CAggregateFilter::MapOutputParam(int index, IConstParamInfo const* substitute)
{
  CFilterItem* item = GetLastItemWithFilter();
  if (item == nullptr || index < 0 || index >= item->GetFilter()->GetOutputParamInfos().GetCount())
    return -1;
  const int k = AppendInfo(mOutputParams, mOwnParamInfos,
                           item->GetFilter()->GetOutputParamInfos(), index, substitute);
  // Infos, records and values are parallel lists and must keep the same length, since
  // UpdateOutputValues uses one k for all of them.
  mOutputParamRecords.SetSize(k + 1, false);
  mOutputParamRecords[k].mItem = GetItemsCount() - 1;
  mOutputParamRecords[k].mIndex = index;
  mOutputParamValues.SetCount(k + 1, false);
  return k;
}

int CAggregateFilter::MapOutputParams(char const* prefix, char const* suffix)
{
  CFilterItem* item = GetLastItemWithFilter();
  if (item == nullptr)
    return -1;
  return MapEach<CParamInfo>(item->GetFilter()->GetOutputParamInfos(), prefix, suffix,
                             [this](int i, IConstParamInfo const* info) { return MapOutputParam(i, info); });
}

// Besides the info and the record, a curve has a pointer and a changed flag, and all four are kept
// at the same position k.
int CAggregateFilter::MapOutputCurve(int index, IConstCurveInfo const* substitute)
{
  CFilterItem* item = GetLastItemWithFilter();
  if (item == nullptr || index < 0 || index >= item->GetFilter()->GetOutputCurveInfos().GetCount())
    return -1;
  const int k = AppendInfo(mOutputCurves.mInfos, mOwnCurveInfos,
                           item->GetFilter()->GetOutputCurveInfos(), index, substitute);
  mOutputCurves.mRecords.SetSize(k + 1, false);
  mOutputCurves.mRecords[k].mItem = GetItemsCount() - 1;
  mOutputCurves.mRecords[k].mIndex = index;
  ResizeValues(mOutputCurves.mValues, k + 1);
  // FetchOutput may return without storing anything, so the new slot is set to null beforehand.
  mOutputCurves.mValues.SetPointer(k, nullptr);
  // Only the flags added by the resize are cleared; those of curves mapped earlier may mark
  // changes that have not been read yet.
  const int flags = mOutputCurves.mDirty.GetCount();
  mOutputCurves.mDirty.SetSize(k + 1, false);
  for (int i = flags; i <= k; ++i)
    mOutputCurves.mDirty.GetElement(i).ClearDirty();
  // Makes the curve available right away, without waiting for the first UpdateOutputCurves. The
  // record must be filled in before this, because the fetch reads its index.
  FetchOutput<CCurvesAccess>(mOutputCurves, k, *item->GetFilter());
  return k;
}

int CAggregateFilter::MapOutputCurves(char const* prefix, char const* suffix)
{
  CFilterItem* item = GetLastItemWithFilter();
  if (item == nullptr)
    return -1;
  return MapEach<CCurveInfo>(item->GetFilter()->GetOutputCurveInfos(), prefix, suffix,
                             [this](int i, IConstCurveInfo const* info) { return MapOutputCurve(i, info); });
}

void CAggregateFilter::SetProductInfo(IConstFilterProductInfo const& info)
{
  // The argument may be the aggregate's own product info, as returned by GetProductInfo. The
  // temporary keeps the assignment from reading what it is overwriting.
  const CFilterProductInfo copy(info);
  mProductInfo.Assign(copy);
}

// Replaces the widths gathered from the items and stops AddFilter from changing them, so it can be
// called before or after the filters are added with the same result.
void CAggregateFilter::SetProcessInfo(IProcessInfo const& info)
{
  mProcessInfo = info;
  mAutomaticIO = false;
}

// Fills in the channel counts left open in the request, then fits them to what the item's filter
// supports. A negative count means open: with 2 inputs and 2 outputs in the aggregate's
// configuration, a request of -1 and 1 becomes 2 and 1 before the clamping.
void CAggregateFilter::ClampItemChannels(CChannelRequest& request, int itemIndex)
{
  IFilter* filter = GetFilter(itemIndex);
  if (filter == nullptr)
    return;
  IIOConfiguration const& configuration = GetCurrentIOConfiguration();
  if (request.mInputChannels < 0)
    request.mInputChannels = configuration.GetInputInfos().GetCount();
  if (request.mOutputChannels < 0)
    request.mOutputChannels = configuration.GetOutputInfos().GetCount();
  ClampChannelsToIOConfiguration(filter->GetProcessInfo(), request);
}

// --- IFilter ---

IConstFilterProductInfo const& CAggregateFilter::GetProductInfo() const
{
  return mProductInfo;
}

// Must run before processing: it passes the sample rate and block size on to the sub-filters and
// bypass managers and makes room in the scratch sets. Calling it again makes the next apply send
// the unexposed defaults once more.
void CAggregateFilter::Initialize(CFilterSetup const& setup, double sampleRate)
{
  // Stored first, because GetCurrentIOConfiguration on the next line, and again inside
  // ClampItemChannels, depends on it.
  mCurrentIOConfigurationIndex = setup.mIOConfigurationIndex;
  IIOConfiguration const& configuration = GetCurrentIOConfiguration();
  // A negative request takes the count from the configuration, so -1 with a two-channel input
  // gives 2.
  mActiveInputs = setup.mInputChannels >= 0 ? setup.mInputChannels : configuration.GetInputInfos().GetCount();
  mActiveOutputs = setup.mOutputChannels >= 0 ? setup.mOutputChannels : configuration.GetOutputInfos().GetCount();

  int maxCounts[kPropertyKindCount] = {0, 0, 0, 0, 0};
  for (int j = 0; j < GetItemsCount(); ++j)
  {
    CFilterItem& item = *mItems[j];
    // Makes the next ApplyItemChanges flag the unexposed values as changed, so the sub-filter
    // takes them in again after being initialized.
    item.mFirstApply = true;
    CFilterSetup itemSetup = setup;
    // The index counts the aggregate's configurations and would mean something else in the
    // sub-filter's own list.
    itemSetup.mIOConfigurationIndex = -1;
    ClampItemChannels(itemSetup, j);
    IFilter* filter = item.GetFilter();
    if (filter == nullptr)
      continue;
    filter->Initialize(itemSetup, sampleRate);
    // The manager is given the filter only after the filter itself has been initialized.
    if (item.mBypassManager)
    {
      item.mBypassManager->Initialize(sampleRate, filter, setup.mMaxBlockSize);
      item.mBypassManager->SetRampTime(mBypassCrossFadeTime);
    }
    const int counts[kPropertyKindCount] = {
        filter->GetInputParamInfos().GetCount(), filter->GetInputStringInfos().GetCount(),
        filter->GetInputCurveInfos().GetCount(), filter->GetInputSurfaceInfos().GetCount(),
        filter->GetInputCustomPropertyInfos().GetCount()};
    for (int kind = 0; kind < kPropertyKindCount; ++kind)
      if (counts[kind] > maxCounts[kind])
        maxCounts[kind] = counts[kind];
  }

  // Room for the largest item in the block-changes scratch, so processing never allocates.
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
  {
    // Start and end set are both needed in full size, because ApplyItemVariations fills each of
    // them for every item.
    CFilterProperties* sets[2] = {&mVariations.GetStartSet(), &mVariations.GetEndSet()};
    for (CFilterProperties* set : sets)
    {
      // Grows the set to the largest item and then puts the old count back. With 5 as the largest,
      // a set of 2 goes to 5 and returns to 2, while one of 7 ends at 5.
      const int count = set->GetCount(kind);
      set->SetCount(kind, maxCounts[kind]);
      set->SetCount(kind, count < maxCounts[kind] ? count : maxCounts[kind]);
    }
    // Only grows, so room gained in AddFilter is kept.
    if (maxCounts[kind] > mForwardingValues.GetCount(kind))
      mForwardingValues.SetCount(kind, maxCounts[kind]);
  }
  // The core's changes object holds up to two orders; containers pass on what they are given.
  const int orders = setup.mVariationsCount > 2 ? setup.mVariationsCount : 2;
  // Each order needs one value per parameter of the largest item: with items of 3 and 8 parameters
  // and 2 orders, room is made for 2 vectors of 8.
  mVariations.ReserveVariations(kPropertyParams, orders, maxCounts[kPropertyParams]);

  // Comes last because it sends values to sub-filters that must already be initialized. The
  // defaults are those of the aggregate's own lists, including the switches from AddBypassParam,
  // so this also sets the initial bypass state of the items.
  if (setup.mApplyDefaults)
  {
    CFilterProperties defaults;
    defaults.InitFromFilter(*this);
    ApplyChanges(defaults);
  }
}

void CAggregateFilter::Terminate()
{
  for (int j = 0; j < GetItemsCount(); ++j)
    if (IFilter* filter = GetFilter(j))
      filter->Terminate();
}

// Positions in this list are what the items' mappers and mSwitchParamIndex refer to, so entries
// must keep their place once they are mapped.
Containers::IConstVector<IConstParamInfo> const& CAggregateFilter::GetInputParamInfos() const
{
  return mInputParams;
}

Containers::IConstVector<DataModel::Objects::IConstStringInfo> const& CAggregateFilter::GetInputStringInfos() const
{
  return mInputStrings;
}

Containers::IConstVector<IConstCurveInfo> const& CAggregateFilter::GetInputCurveInfos() const
{
  return mInputCurves;
}

Containers::IConstVector<DataModel::Objects::IConstSurfaceInfo> const& CAggregateFilter::GetInputSurfaceInfos() const
{
  return mInputSurfaces;
}

Containers::IConstVector<IConstCustomPropertyInfo> const& CAggregateFilter::GetInputCustomPropertyInfos() const
{
  return mInputCustomProperties;
}

// Every item is given the complete incoming set and picks its own part from it. All items share
// one scratch set, so each sub-filter has to be served before the next item's values are built.
void CAggregateFilter::ApplyChanges(IConstFilterProperties const& values)
{
  for (int j = 0; j < GetItemsCount(); ++j)
  {
    CFilterItem& item = *mItems[j];
    IFilter* filter = item.GetFilter();
    if (filter == nullptr)
      continue;
    ApplyItemChanges(item, values, mForwardingValues, mBypassed);
    filter->ApplyChanges(mForwardingValues);
    // Done only after the sub-filter has been given the values, and before the scratch set is
    // filled for the next item.
    mForwardingValues.ReleaseValues();
  }
}

IProcessInfo const& CAggregateFilter::GetProcessInfo() const
{
  return mProcessInfo;
}

IIOConfiguration const& CAggregateFilter::GetCurrentIOConfiguration() const
{
  return GetIOConfiguration(mProcessInfo, mCurrentIOConfigurationIndex);
}

// The ramps are reset along with the filters, so a bypass cross-fade that was under way does not
// continue into the new signal.
void CAggregateFilter::Reset() noexcept
{
  for (int j = 0; j < GetItemsCount(); ++j)
  {
    CFilterItem& item = *mItems[j];
    if (IFilter* filter = item.GetFilter())
      filter->Reset();
    if (item.mBypassManager)
      item.mBypassManager->ResetRamp();
  }
}

// True only if each item can be bypassed, either by its manager or by the sub-filter itself. A
// single sub-filter that can do neither makes the answer false; with no items it is true.
bool CAggregateFilter::HandlesBypass() const
{
  for (int j = 0; j < GetItemsCount(); ++j)
  {
    CFilterItem const& item = *mItems[j];
    IFilter const* filter = item.GetFilter();
    if (filter == nullptr || item.mBypassManager)
      continue;
    if (!filter->HandlesBypass())
      return false;
  }
  return true;
}

// Combines the bypass of the whole aggregate with each item's own switch: an item that is switched
// off stays bypassed when the aggregate's bypass ends. The state is also stored, because
// ApplyItemChanges has to combine the two in the same way.
void CAggregateFilter::SetBypass(bool bypassed)
{
  mBypassed = bypassed;
  for (int j = 0; j < GetItemsCount(); ++j)
  {
    CFilterItem& item = *mItems[j];
    if (item.mBypassManager)
      item.mBypassManager->SetBypassed(bypassed || (item.mSwitchParamIndex >= 0 && item.mBypassedBySwitch));
    else if (IFilter* filter = item.GetFilter())
      filter->SetBypass(bypassed);
  }
}

// Callers must be prepared for a null result here, and likewise from GetOutputDataSync.
Serialization::ISerializable* CAggregateFilter::GetInternalState()
{
  return nullptr;
}

IOutputDataSync* CAggregateFilter::GetOutputDataSync()
{
  return nullptr;
}

// Lets all sub-filters refresh their values first and then copies the mapped ones, so the copies
// belong to this update and not the previous one. Strings, curves and the other pointer outputs
// are handled by UpdateOutputCurves.
void CAggregateFilter::UpdateOutputValues()
{
  const int itemsCount = GetItemsCount();
  for (int j = 0; j < itemsCount; ++j)
    if (IFilter* filter = GetFilter(j))
      filter->UpdateOutputValues();
  for (int k = 0; k < mOutputParamRecords.GetSize(); ++k)
  {
    MappedFilterItem const& record = mOutputParamRecords[k];
    IFilter* filter = record.mItem >= 0 && record.mItem < itemsCount ? GetFilter(record.mItem) : nullptr;
    if (filter == nullptr)
      continue;
    Containers::IConstValueVector<double> const& values = filter->GetOutputParamValues();
    // An output the sub-filter does not currently offer keeps the value copied last.
    if (record.mIndex >= 0 && record.mIndex < values.GetCount())
      mOutputParamValues.SetValue(k, values.GetValue(record.mIndex));
  }
  // The same copying for the second parameter list, which has its own records and is read through
  // GetOutputParamValues2.
  for (int k = 0; k < mOutputParamRecords2.GetSize(); ++k)
  {
    MappedFilterItem const& record = mOutputParamRecords2[k];
    IFilter* filter = record.mItem >= 0 && record.mItem < itemsCount ? GetFilter(record.mItem) : nullptr;
    if (filter == nullptr)
      continue;
    Containers::IConstValueVector<double> const& values = filter->GetOutputParamValues2();
    if (record.mIndex >= 0 && record.mIndex < values.GetCount())
      mOutputParamValues2.SetValue(k, values.GetValue(record.mIndex));
  }
}

// Covers more than curves: the refresh at the end also updates the mapped strings, surfaces and
// custom properties. It must follow the sub-filters' own update, which may replace the objects the
// pointers lead to.
void CAggregateFilter::UpdateOutputCurves()
{
  for (int j = 0; j < GetItemsCount(); ++j)
    if (IFilter* filter = GetFilter(j))
      filter->UpdateOutputCurves();
  RefreshOutputPointers();
}

Containers::IConstVector<IConstParamInfo> const& CAggregateFilter::GetOutputParamInfos() const
{
  return mOutputParams;
}

Containers::IConstValueVector<double> const& CAggregateFilter::GetOutputParamValues() const
{
  return mOutputParamValues;
}

Containers::IConstVector<IConstParamInfo> const& CAggregateFilter::GetOutputParamInfos2() const
{
  return mOutputParams2;
}

Containers::IConstValueVector<double> const& CAggregateFilter::GetOutputParamValues2() const
{
  return mOutputParamValues2;
}

Containers::IConstVector<DataModel::Objects::IConstStringInfo> const& CAggregateFilter::GetOutputStringInfos() const
{
  return mOutputStrings.mInfos;
}

Containers::IConstValueVector<char const*> const& CAggregateFilter::GetOutputStrings() const
{
  return mOutputStrings.mValues;
}

// Returned as modifiable, like the other changed flags, so that the reader can clear a flag once
// it has dealt with the change.
Containers::IVector<Core::IDirty>& CAggregateFilter::GetOutputStringsDirty()
{
  return mOutputStrings.mDirty;
}

Containers::IConstVector<IConstCurveInfo> const& CAggregateFilter::GetOutputCurveInfos() const
{
  return mOutputCurves.mInfos;
}

Containers::IConstValueVector<Math::IFunction const&> const& CAggregateFilter::GetOutputCurves() const
{
  return mOutputCurves.mValues;
}

Containers::IVector<Core::IDirty>& CAggregateFilter::GetOutputCurvesDirty()
{
  return mOutputCurves.mDirty;
}

Containers::IConstVector<DataModel::Objects::IConstSurfaceInfo> const& CAggregateFilter::GetOutputSurfaceInfos() const
{
  return mOutputSurfaces.mInfos;
}

Containers::IConstValueVector<Math::IBinaryFunction const&> const& CAggregateFilter::GetOutputSurfaces() const
{
  return mOutputSurfaces.mValues;
}

Containers::IVector<Core::IDirty>& CAggregateFilter::GetOutputSurfacesDirty()
{
  return mOutputSurfaces.mDirty;
}

Containers::IConstVector<IConstCustomPropertyInfo> const& CAggregateFilter::GetOutputCustomPropertyInfos() const
{
  return mOutputCustomProperties.mInfos;
}

Containers::IConstValueVector<DataModel::Objects::IDynamicPropertyValue const&> const&
CAggregateFilter::GetOutputCustomProperties() const
{
  return mOutputCustomProperties.mValues;
}

Containers::IVector<Core::IDirty>& CAggregateFilter::GetOutputCustomPropertiesDirty()
{
  return mOutputCustomProperties.mDirty;
}

ILegacyPresets const& CAggregateFilter::GetLegacyPresets() const
{
  // One object is shared by all aggregates and created on the first call, so the returned
  // reference outlives any single aggregate.
  static const CLegacyPresets presets;
  return presets;
}

intptr_t CAggregateFilter::GetReserved() const
{
  return 0;
}

int CAggregateFilter::GetDefaultLegacyPresetIndex() const
{
  return -1;
}

// --- Items ---

bool CAggregateFilter::ProcessItem(int index, CProcessContext const& context) noexcept
{
  // The index must be that of an existing item. When the item has no filter the result is false
  // and the context has not been touched, so the caller has to provide the output itself.
  CFilterItem& item = *mItems[index];
  IFilter* filter = item.GetFilter();
  if (filter == nullptr)
    return false;
  // The manager runs the filter on the item's behalf and received it in Initialize, which
  // therefore has to come before the first block.
  if (item.mBypassManager)
    item.mBypassManager->Process(context);
  else
    filter->Process(context);
  return true;
}

// Here false can also come from the filter or its manager, so unlike in ProcessItem it does not by
// itself mean that the item has no filter.
bool CAggregateFilter::ProcessItemSilentInput(int index, CProcessContext const& context) noexcept
{
  CFilterItem& item = *mItems[index];
  IFilter* filter = item.GetFilter();
  if (filter == nullptr)
    return false;
  if (item.mBypassManager)
    return item.mBypassManager->ProcessSilentInput(context);
  return filter->ProcessSilentInput(context);
}

// Builds in values the full property set of one sub-filter from the aggregate's incoming set and
// updates the item's bypass state on the way. With three parameters of which only number 1 is
// mapped, to aggregate position 4, slot 1 takes incoming value 4 and its flag, while slots 0 and 2
// take their defaults. The incoming set and values must be different objects, since values is
// resized and overwritten.
void CAggregateFilter::ApplyItemChanges(CFilterItem& item, IConstFilterProperties const& incoming,
                                        CFilterProperties& values, bool aggregateBypassed) noexcept
{
  IFilter* filter = item.GetFilter();
  if (filter == nullptr)
    return;
  Containers::IConstValueVector<double> const& incomingParams = incoming.GetParamsValues();
  const int incomingParamCount = incomingParams.GetCount();

  // Switch: re-evaluated on every call, whatever its changed flag says.
  if (item.mSwitchParamIndex >= 0 && item.mBypassManager && item.mSwitchParamIndex < incomingParamCount)
  {
    const double value = incomingParams.GetValue(item.mSwitchParamIndex);
    // The switch's own state is kept apart from the aggregate's bypass, so SetBypass can later
    // return to it. A switch value of 0 without a predicate gives true here, and the item is
    // bypassed.
    item.mBypassedBySwitch = !IsActiveBySwitch(item.mSwitchPredicate, value);
    item.mBypassManager->SetBypassed(item.mBypassedBySwitch || aggregateBypassed);
  }

  // Parameters: exposed ones from the incoming set, the others at their defaults.
  Containers::IConstVector<Core::IDirty> const& incomingParamFlags = incoming.GetDirtyFlags(kPropertyParams);
  const int paramCount = filter->GetInputParamInfos().GetCount();
  // The scratch set may still have the previous item's size, so each kind is brought to this
  // filter's count before it is filled.
  values.SetCount(kPropertyParams, paramCount);
  Containers::IValueVector<double>& params = values.GetParamsValues();
  Containers::IVector<Core::IDirty>& paramFlags = values.GetDirtyFlags(kPropertyParams);
  for (int i = 0; i < paramCount; ++i)
  {
    const CFilterParamMapper mapper = i < item.mParamMappers.GetSize() ? item.mParamMappers[i] : CFilterParamMapper();
    // An incoming set too short to contain the mapped position is treated like an unexposed
    // parameter and the default is used.
    if (mapper.mIndex >= 0 && mapper.mIndex < incomingParamCount)
    {
      params.SetValue(i, incomingParams.GetValue(mapper.mIndex));
      SetFlag(paramFlags, i, IsFlagSet(incomingParamFlags, mapper.mIndex));
    }
    else
    {
      params.SetValue(i, mapper.mValue);
      // Defaults do not change, so they are flagged only on the first apply after construction or
      // Initialize; flagging them each time would announce changes that never happened.
      SetFlag(paramFlags, i, item.mFirstApply);
    }
  }

  // Strings, curves and surfaces: never exposed, always the defaults.
  const int kindCounts[3] = {filter->GetInputStringInfos().GetCount(), filter->GetInputCurveInfos().GetCount(),
                             filter->GetInputSurfaceInfos().GetCount()};
  // The loop and the index into kindCounts depend on strings, curves and surfaces following one
  // another in this order in the kind enumeration.
  for (int kind = kPropertyStrings; kind <= kPropertySurfaces; ++kind)
  {
    const int count = kindCounts[kind - kPropertyStrings];
    values.SetCount(kind, count);
    const int defaults = item.mDefaultValues.GetCount(kind);
    Containers::IVector<Core::IDirty>& flags = values.GetDirtyFlags(kind);
    // Bounded by both counts, since the filter's list and the stored defaults may differ in
    // length.
    for (int i = 0; i < count && i < defaults; ++i)
      values.CopyValue(kind, i, item.mDefaultValues, i);
    // Runs after the copying, so the flags end up showing the item's first-apply state whatever
    // the copy did to them.
    for (int i = 0; i < count; ++i)
      SetFlag(flags, i, item.mFirstApply);
  }

  // Custom properties: exposed ones from the incoming set, the others at their defaults.
  Containers::IConstValueVector<IRefCountDynamicPropertyValue*> const& incomingCustoms = incoming.GetCustomProperties();
  Containers::IConstVector<Core::IDirty> const& incomingCustomFlags = incoming.GetDirtyFlags(kPropertyCustomProperties);
  const int customCount = filter->GetInputCustomPropertyInfos().GetCount();
  values.SetCount(kPropertyCustomProperties, customCount);
  Containers::IVector<Core::IDirty>& customFlags = values.GetDirtyFlags(kPropertyCustomProperties);
  const int customDefaults = item.mDefaultValues.GetCount(kPropertyCustomProperties);
  for (int i = 0; i < customCount; ++i)
  {
    // The position is -1 for a property that is not exposed, and also for one beyond the table
    // sized in SetFilter.
    const int k = i < item.mCustomPropertyMap.GetSize() ? item.mCustomPropertyMap[i] : -1;
    if (k >= 0 && k < incomingCustoms.GetCount())
    {
      values.CopyValue(kPropertyCustomProperties, i, incoming, k);
      // Set after the copy, so that the incoming flag decides, and a property the caller did not
      // change is not reported as changed.
      SetFlag(customFlags, i, IsFlagSet(incomingCustomFlags, k));
    }
    else
    {
      if (i < customDefaults)
        values.CopyValue(kPropertyCustomProperties, i, item.mDefaultValues, i);
      SetFlag(customFlags, i, item.mFirstApply);
    }
  }

  // Cleared last, because the loops above all read it. An item without a filter returns early and
  // keeps it set.
  item.mFirstApply = false;
}

// Does for changes within a block what ApplyItemChanges does for a single set: start values, end
// values and the parameters' variation vectors are all rearranged into the sub-filter's order in
// buffer.
void CAggregateFilter::ApplyItemVariations(CFilterItem& item, IConstFilterPropertiesVariations const& incoming,
                                           CFilterPropertiesVariations& buffer, bool aggregateBypassed) noexcept
{
  IFilter* filter = item.GetFilter();
  if (filter == nullptr)
    return;
  // The order matters twice. The first call clears mFirstApply, so unexposed defaults are flagged
  // in the start set but not in the end set. The switch is evaluated in both calls and the later
  // one wins: a switch going from 0 to 1 within the block leaves the item active.
  ApplyItemChanges(item, incoming.GetStartValues(), buffer.GetStartSet(), aggregateBypassed);
  ApplyItemChanges(item, incoming.GetEndValues(), buffer.GetEndSet(), aggregateBypassed);

  IConstVariationsList const& vectors = incoming.GetVariations(kPropertyParams);
  const int orders = vectors.GetCount();
  const int paramCount = filter->GetInputParamInfos().GetCount();
  // Initialize reserves these vectors for at least 2 orders and the largest item.
  buffer.SetVariationsCount(kPropertyParams, orders, paramCount);
  CFilterPropertiesVariations::CVariationsList& list = buffer.GetVariationsList(kPropertyParams);
  for (int i = 0; i < paramCount; ++i)
  {
    const int k = i < item.mParamMappers.GetSize() ? item.mParamMappers[i].mIndex : -1;
    for (int j = 0; j < orders; ++j)
    {
      IConstVariationVector const& source = vectors.GetItem(j);
      // An unexposed parameter stays at its default for the whole block, so its variation is 0 in
      // every order. The same applies when the incoming vector is too short to contain position k.
      const double value = k >= 0 && k < source.GetCount() ? source.GetValue(k) : 0.0;
      list.GetElement(j).SetValue(i, value);
    }
  }
  // Works on the completed list, so it has to stay after the loop that fills in all parameters.
  TrimVariations(list);
  // Only parameters carry variations here. The lists of the other kinds are emptied so that the
  // reused buffer passes on nothing left in them.
  for (int kind = kPropertyStrings; kind < kPropertyKindCount; ++kind)
    buffer.GetVariationsList(kind).SetSize(0, false);
}

} // namespace DSP
} // namespace Audio
} // namespace Corvel
