#pragma once
// CAggregateFilter: a filter made of other filters, its items. It keeps the bookkeeping every composite
// processor needs and leaves the signal routing to subclasses (the filter chain runs the items in series):
//
//   - the items, each with its sub-filter, an optional bypass manager driven by a switch parameter, and the
//     tables that translate between the aggregate's inputs and the sub-filter's;
//   - one set of descriptions composed from chosen descriptions of the items and from descriptions the
//     aggregate creates itself (switch parameters, renamed copies, substitutes);
//   - forwarding of input values and bypass to the right sub-filters, and collection of their output
//     values and curves;
//   - set-up, termination and reset of all items, the process info and the product info.
//
// Building (in a subclass constructor): AddFilter, then the switch and Map operations for that item (they
// act on the last item added). Each aggregate list numbers its entries in call order across all items; an
// aggregate index never changes afterwards. Composed descriptions refer to their sources by collection and
// index, so growing a collection invalidates nothing.
//
// Forwarding (ApplyChanges, and ApplyItemVariations for a block's changes): every sub-filter receives
// every one of its input values on every call. Exposed values are marked changed exactly where the incoming
// set marks them; values the aggregate does not expose keep their defaults and are marked changed only on
// the first call after the item was added or initialized. A switch parameter is re-evaluated on every call:
// 0.5 or more keeps its item running, less (or not a number) bypasses it; a bypassed aggregate bypasses every
// item. The scratch sets are sized while building and at Initialize, so forwarding allocates nothing.
//
// Items live at fixed addresses for the aggregate's whole life: adding items beyond the capacity reserved
// at construction moves nothing, and the sub-filters stay the ones the subclass added. An item without a
// sub-filter is skipped everywhere. A copy-constructed aggregate rebuilds every item with a clone of the
// source item's sub-filter, so it works on its own.
//
// No locks: building happens before the processor is shared; the plug-in core serialises the other calls.

#include <memory>

#include "Corvel/Audio/DSP/CFilterBypassManager.h"
#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/DSP/CFilterProperties.h"
#include "Corvel/Audio/DSP/CFilterPropertiesVariations.h"
#include "Corvel/Audio/DSP/CProcessInfo.h"
#include "Corvel/Containers/TConstVectorMapper.h"
#include "Corvel/Containers/TPointersValueVector.h"
#include "Corvel/Containers/ValueVector.h"
#include "Corvel/Core/CDirty.h"
#include "Corvel/Core/TDynamicVector.h"
#include "Corvel/Core/TOwnership.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/DataModel/Objects/CCurveInfo.h"
#include "Corvel/DataModel/Objects/CCustomPropertyInfo.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/DataModel/Objects/CStringInfo.h"
#include "Corvel/DataModel/Objects/CSurfaceInfo.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class CAggregateFilter : public virtual IFilter
{
public:
  // Returns whether an item is active for the value of its switch parameter.
  typedef bool (*SwitchPredicate)(double value);

  // Which aggregate parameter feeds one sub-filter parameter (-1: none), and the value it has when none
  // does (the default of its description).
  struct CFilterParamMapper
  {
    int mIndex = -1;
    double mValue = 0.0;
  };

  // Where an aggregate output comes from: an item and an index in that item's sub-filter list.
  struct MappedFilterItem
  {
    int mItem = -1;
    int mIndex = -1;
  };

  class CFilterItem
  {
  public:
    CFilterItem();
    ~CFilterItem();
    CFilterItem(CFilterItem const&) = delete;
    CFilterItem& operator=(CFilterItem const&) = delete;

    // Null for an item without sub-filter.
    IFilter* GetFilter() const { return mFilter.Get(); }
    // Stores the sub-filter (mode 1: owned; a different sub-filter owned before is deleted), sizes the
    // parameter mappers (unexposed, holding the parameters' defaults) and the custom property map (all
    // unexposed), and fills the default values from the sub-filter.
    void SetFilter(IFilter* filter, int ownershipMode);

    // Aggregate parameter that bypasses this item; -1: none.
    int mSwitchParamIndex;
    std::unique_ptr<CFilterBypassManager> mBypassManager;
    Core::TDynamicVector<CFilterParamMapper> mParamMappers;
    Core::TDynamicVector<int> mCustomPropertyMap;
    // The next forwarding marks every value of the sub-filter changed.
    bool mFirstApply;
    bool mBypassedBySwitch;
    // Null: active when the switch value is 0.5 or more.
    SwitchPredicate mSwitchPredicate;
    // The default value of each input of the sub-filter, of every kind.
    CFilterProperties mDefaultValues;
    Core::TOwnership<IFilter> mFilter;
  };

  typedef Containers::TConstVectorMapper<DataModel::Objects::IConstParamInfo> CParamInfosMapper;
  typedef Containers::TConstVectorMapper<DataModel::Objects::IConstStringInfo> CStringInfosMapper;
  typedef Containers::TConstVectorMapper<DataModel::Objects::IConstCurveInfo> CCurveInfosMapper;
  typedef Containers::TConstVectorMapper<DataModel::Objects::IConstSurfaceInfo> CSurfaceInfosMapper;
  typedef Containers::TConstVectorMapper<DataModel::Objects::IConstCustomPropertyInfo> CCustomPropertyInfosMapper;

  // Reserves room for itemCapacity items (more can be added; items never move).
  explicit CAggregateFilter(int itemCapacity = 0);
  // Takes over every table, setting and buffer of other; every item is rebuilt with a clone of other's
  // sub-filter (and a copy of its bypass manager), and composed entries and output pointers are redirected
  // to the copy's own descriptions and sub-filters.
  CAggregateFilter(CAggregateFilter const& other);
  CAggregateFilter& operator=(CAggregateFilter const&) = delete;
  // Destroys the items last first, each deleting its bypass manager and, when owned, its sub-filter.
  ~CAggregateFilter() override;

  // --- IFilter ---
  IConstFilterProductInfo const& GetProductInfo() const override;
  void Initialize(CFilterSetup const& setup, double sampleRate) override;
  void Terminate() override;
  Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& GetInputParamInfos() const override;
  Containers::IConstVector<DataModel::Objects::IConstStringInfo> const& GetInputStringInfos() const override;
  Containers::IConstVector<DataModel::Objects::IConstCurveInfo> const& GetInputCurveInfos() const override;
  Containers::IConstVector<DataModel::Objects::IConstSurfaceInfo> const& GetInputSurfaceInfos() const override;
  Containers::IConstVector<DataModel::Objects::IConstCustomPropertyInfo> const&
  GetInputCustomPropertyInfos() const override;
  void ApplyChanges(IConstFilterProperties const& values) override;
  IProcessInfo const& GetProcessInfo() const override;
  IIOConfiguration const& GetCurrentIOConfiguration() const override;
  void Reset() noexcept override;
  bool HandlesBypass() const override;
  void SetBypass(bool bypassed) override;
  Serialization::ISerializable* GetInternalState() override;
  IOutputDataSync* GetOutputDataSync() override;
  void UpdateOutputValues() override;
  void UpdateOutputCurves() override;
  Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& GetOutputParamInfos() const override;
  Containers::IConstValueVector<double> const& GetOutputParamValues() const override;
  Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& GetOutputParamInfos2() const override;
  Containers::IConstValueVector<double> const& GetOutputParamValues2() const override;
  Containers::IConstVector<DataModel::Objects::IConstStringInfo> const& GetOutputStringInfos() const override;
  Containers::IConstValueVector<char const*> const& GetOutputStrings() const override;
  Containers::IVector<Core::IDirty>& GetOutputStringsDirty() override;
  Containers::IConstVector<DataModel::Objects::IConstCurveInfo> const& GetOutputCurveInfos() const override;
  Containers::IConstValueVector<Math::IFunction const&> const& GetOutputCurves() const override;
  Containers::IVector<Core::IDirty>& GetOutputCurvesDirty() override;
  Containers::IConstVector<DataModel::Objects::IConstSurfaceInfo> const& GetOutputSurfaceInfos() const override;
  Containers::IConstValueVector<Math::IBinaryFunction const&> const& GetOutputSurfaces() const override;
  Containers::IVector<Core::IDirty>& GetOutputSurfacesDirty() override;
  Containers::IConstVector<DataModel::Objects::IConstCustomPropertyInfo> const&
  GetOutputCustomPropertyInfos() const override;
  Containers::IConstValueVector<DataModel::Objects::IDynamicPropertyValue const&> const&
  GetOutputCustomProperties() const override;
  Containers::IVector<Core::IDirty>& GetOutputCustomPropertiesDirty() override;
  ILegacyPresets const& GetLegacyPresets() const override;
  intptr_t GetReserved() const override;
  int GetDefaultLegacyPresetIndex() const override;

  // --- The aggregate's own operations, in this order ---
  // Copies info into the own product info (an empty short name arrives as the name).
  virtual void SetProductInfo(IConstFilterProductInfo const& info);
  // Replaces the process info by a copy of info and turns automatic I/O off.
  virtual void SetProcessInfo(IProcessInfo const& info);
  // Prepares the channel request of one item's set-up: negative counts become the counts of the
  // aggregate's current configuration, then the request is clamped to the sub-filter's configurations
  // (storing the configuration index found, -1 when none fits). Nothing for an item without sub-filter.
  virtual void ClampItemChannels(CChannelRequest& request, int itemIndex);

  // --- Building ---
  // Appends an item holding filter (mode 1: the aggregate deletes it; 0: the caller keeps it). The forwarding
  // set is pre-sized for it; with automatic I/O the process info's channel lists grow to the sub-filter's.
  void AddFilter(IFilter* filter, int ownershipMode = 1);
  // Adds a boolean "Off;On" switch parameter (0 .. 1, default 1 when defaultOn) that bypasses the last item;
  // -1 when there is no item or the last item already has a switch.
  int AddBypassParam(char const* name, bool defaultOn);
  // Lets an existing aggregate parameter switch the last item too (predicate null: the default rule).
  // Nothing when there is no item or the last item already has a switch.
  void BindBypassParam(int paramIndex, SwitchPredicate predicate = nullptr);
  // Exposes input parameter index of the last item's sub-filter, under its own description or a copy of
  // substitute; returns the aggregate index, or -1 (no item, no sub-filter, index out of range).
  int MapInputParam(int index, DataModel::Objects::IConstParamInfo const* substitute = nullptr);
  // Exposes every input parameter of the last item, named prefix + name + suffix (either may be null);
  // returns the index of the last one, -1 when there is none.
  int MapInputParams(char const* prefix = nullptr, char const* suffix = nullptr);
  int MapCustomProperty(int index, DataModel::Objects::IConstCustomPropertyInfo const* substitute = nullptr);
  int MapCustomProperties(char const* prefix = nullptr, char const* suffix = nullptr);
  int MapOutputParam(int index, DataModel::Objects::IConstParamInfo const* substitute = nullptr);
  int MapOutputParams(char const* prefix = nullptr, char const* suffix = nullptr);
  // Also fetches the curve at once and takes over its changed flag.
  int MapOutputCurve(int index, DataModel::Objects::IConstCurveInfo const* substitute = nullptr);
  int MapOutputCurves(char const* prefix = nullptr, char const* suffix = nullptr);

  // --- Items, for subclasses' processing ---
  int GetItemsCount() const { return mItems.GetSize(); }
  CFilterItem& GetItem(int index) { return *mItems[index]; }
  CFilterItem const& GetItem(int index) const { return *mItems[index]; }
  IFilter* GetFilter(int index) const { return mItems[index]->GetFilter(); }
  // Runs the item's block through its bypass manager, or the sub-filter's Process; false for an item
  // without sub-filter (true otherwise).
  bool ProcessItem(int index, CProcessContext const& context) noexcept;
  // The same with ProcessSilentInput; its result, false for an item without sub-filter.
  bool ProcessItemSilentInput(int index, CProcessContext const& context) noexcept;
  // Fills values (resized to the sub-filter's counts) for the item's sub-filter from incoming, and updates
  // the item's switch state.
  void ApplyItemChanges(CFilterItem& item, IConstFilterProperties const& incoming, CFilterProperties& values,
                        bool aggregateBypassed) noexcept;
  // Fills buffer with the item's slice of a block's changes: start and end values, and the parameter
  // variations (all-zero trailing vectors trimmed; other kinds empty).
  void ApplyItemVariations(CFilterItem& item, IConstFilterPropertiesVariations const& incoming,
                           CFilterPropertiesVariations& buffer, bool aggregateBypassed) noexcept;

  CFilterPropertiesVariations& GetVariationsBuffer() { return mVariations; }
  bool IsBypassed() const { return mBypassed; }
  int GetActiveInputsCount() const { return mActiveInputs; }
  int GetActiveOutputsCount() const { return mActiveOutputs; }
  bool IsAutomaticIO() const { return mAutomaticIO; }
  double GetBypassCrossFadeTime() const { return mBypassCrossFadeTime; }

protected:
  template <class C, class I>
  using TOwnInfos = CoreUtilities::TDynamicCollection<C, I, Containers::IConstVector<I>>;
  typedef CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> CDirtyFlags;
  typedef Core::TDynamicVector<MappedFilterItem> CMappingRecords;

  // The output list of one kind other than parameters: composed descriptions, mapping records, pointers
  // to the sub-filters' current values and one changed flag per entry.
  template <class Mapper, class Values>
  struct TOutputList
  {
    Mapper mInfos;
    CMappingRecords mRecords;
    Values mValues;
    CDirtyFlags mDirty;
  };

  // The last item, when it has a sub-filter.
  CFilterItem* GetLastItemWithFilter() const;

  // Items are allocated one by one and never move; the array holds their addresses.
  Core::TDynamicVector<CFilterItem*, Core::CStepGrowthStrategy, Core::TMemoryCopier> mItems;
  CFilterProperties mForwardingValues;
  CFilterPropertiesVariations mVariations;
  bool mBypassed;
  TOwnInfos<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo> mOwnParamInfos;
  TOwnInfos<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo> mOwnStringInfos;
  TOwnInfos<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo> mOwnCurveInfos;
  TOwnInfos<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo> mOwnSurfaceInfos;
  TOwnInfos<DataModel::Objects::CCustomPropertyInfo, DataModel::Objects::IConstCustomPropertyInfo>
      mOwnCustomPropertyInfos;
  CProcessInfo mProcessInfo;
  bool mAutomaticIO;
  int mCurrentIOConfigurationIndex;
  CFilterProductInfo mProductInfo;
  // Milliseconds; given to every item's bypass manager at Initialize.
  double mBypassCrossFadeTime;

  CParamInfosMapper mInputParams;
  CStringInfosMapper mInputStrings;
  CCurveInfosMapper mInputCurves;
  CSurfaceInfosMapper mInputSurfaces;
  CCustomPropertyInfosMapper mInputCustomProperties;

  CParamInfosMapper mOutputParams;
  CMappingRecords mOutputParamRecords;
  CDynamicParamsValues mOutputParamValues;
  CParamInfosMapper mOutputParams2;
  CMappingRecords mOutputParamRecords2;
  CDynamicParamsValues mOutputParamValues2;
  TOutputList<CStringInfosMapper, Containers::ValueVector<char const*>> mOutputStrings;
  TOutputList<CCurveInfosMapper, Containers::TPointersValueVector<Math::IFunction const, Math::IFunction const&>>
      mOutputCurves;
  TOutputList<CSurfaceInfosMapper,
              Containers::TPointersValueVector<Math::IBinaryFunction const, Math::IBinaryFunction const&>>
      mOutputSurfaces;
  TOutputList<CCustomPropertyInfosMapper,
              Containers::TPointersValueVector<DataModel::Objects::IDynamicPropertyValue const,
                                               DataModel::Objects::IDynamicPropertyValue const&>>
      mOutputCustomProperties;

  int mActiveInputs;
  int mActiveOutputs;

private:
  void RedirectCopiedTables(CAggregateFilter const& source);
  void RefreshOutputPointers();
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
