#pragma once
// CFilterProperties: a property set, one value per input of a filter, kind by kind (see IFilterProperties.h),
// each with its change marker. The plug-in core keeps one bound to the top-level filter and writes changed
// values into it; containers keep scratch sets that they fill for one sub-filter at a time.
//
//   parameters         CDynamicParamsValues            markers[0]
//   strings            ValueVector of shared texts     markers[1]
//   curves             ValueVector of shared IFunction markers[2]   (one CDirty per value)
//   surfaces           ...                             markers[3]
//   custom properties  ...                             markers[4]
//
// Resizing never gives storage back, so a set that was sized once for the largest filter it serves is
// resized for smaller ones without allocating. Slots dropped by a smaller count are emptied (their items
// released) and come back empty.
//
// The shared values a set creates (InitFromFilter, and the NewShared... helpers below) count their
// references atomically: they travel from the core's thread to the audio thread and back.
//
// CFilterPropertiesAdapter shows a window of another set, per kind a first index and a count (-1: all),
// without copying a value. A re-targeted adapter shows the new slice at once.

#include "Corvel/Audio/DSP/CDynamicParamsValues.h"
#include "Corvel/Audio/DSP/IFilterProperties.h"
#include "Corvel/Containers/TConstValueVectorAdapter.h"
#include "Corvel/Containers/TVectorAdapter.h"
#include "Corvel/Containers/ValueVector.h"
#include "Corvel/Core/CDirty.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class IFilter;

// New shared values, each with one reference that belongs to the caller (count 1, atomic counting).
// A text is copied; the objects given to the other three are owned by the new holder.
IRefCountString* NewSharedString(char const* text);
IRefCountFunction* NewSharedFunction(Math::IFunction* function);
IRefCountBinaryFunction* NewSharedBinaryFunction(Math::IBinaryFunction* function);
IRefCountDynamicPropertyValue* NewSharedPropertyValue(DataModel::Objects::IDynamicPropertyValue* value);

class CFilterProperties : public virtual IFilterProperties
{
public:
  typedef Containers::ValueVector<IRefCountString*, Core::RefCountItemPtr<char const*>> CStrings;
  typedef Containers::ValueVector<IRefCountFunction*, Core::RefCountItemPtr<Math::IFunction const&>> CCurves;
  typedef Containers::ValueVector<IRefCountBinaryFunction*, Core::RefCountItemPtr<Math::IBinaryFunction const&>>
      CSurfaces;
  typedef Containers::ValueVector<IRefCountDynamicPropertyValue*,
                                  Core::RefCountItemPtr<DataModel::Objects::IDynamicPropertyValue const&>>
      CCustomProperties;
  typedef CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> CDirtyFlags;

  // Empty in every kind.
  CFilterProperties();
  // Copies values (adding a reference to every item) and markers.
  CFilterProperties(CFilterProperties const& other);
  CFilterProperties& operator=(CFilterProperties const& other);
  ~CFilterProperties() override;

  Containers::IConstValueVector<double> const& GetParamsValues() const override { return mParams; }
  Containers::IConstValueVector<IRefCountString*> const& GetStrings() const override { return mStrings; }
  Containers::IConstValueVector<IRefCountFunction*> const& GetCurves() const override { return mCurves; }
  Containers::IConstValueVector<IRefCountBinaryFunction*> const& GetSurfaces() const override { return mSurfaces; }
  Containers::IConstValueVector<IRefCountDynamicPropertyValue*> const& GetCustomProperties() const override
  {
    return mCustomProperties;
  }
  Containers::IConstVector<Core::IDirty> const& GetDirtyFlags(int kind) const override { return mDirty[kind]; }

  Containers::IValueVector<double>& GetParamsValues() override { return mParams; }
  Containers::IValueVector<IRefCountString*>& GetStrings() override { return mStrings; }
  Containers::IValueVector<IRefCountFunction*>& GetCurves() override { return mCurves; }
  Containers::IValueVector<IRefCountBinaryFunction*>& GetSurfaces() override { return mSurfaces; }
  Containers::IValueVector<IRefCountDynamicPropertyValue*>& GetCustomProperties() override
  {
    return mCustomProperties;
  }
  Containers::IVector<Core::IDirty>& GetDirtyFlags(int kind) override { return mDirty[kind]; }

  // Sizes every kind to the filter's input counts. Existing values and markers stay; new markers are
  // clear, new item slots empty, new parameter values 0.0.
  void ResizeForFilter(IFilter const& filter);
  // Sizes like ResizeForFilter, then sets every value to its input's default (new shared values holding
  // copies of the defaults, releasing the previous items) and marks every value changed.
  void InitFromFilter(IFilter const& filter);
  // Empties every string, curve, surface and custom property slot, releasing its item. Counts, parameter
  // values and markers stay.
  void ReleaseValues() noexcept;
  // Clears every marker of every kind.
  void ClearDirtyFlags() noexcept;
  void ClearDirtyFlags(int kind) noexcept;

  // Sets the number of values and markers of one kind. The first values stay, new markers are clear, new
  // slots empty; storage is never given back, so a count within what the set held before never allocates.
  void SetCount(int kind, int count);
  int GetCount(int kind) const;

  // Copies value i of kind from source (items by reference) without touching markers.
  void CopyValue(int kind, int index, IConstFilterProperties const& source, int sourceIndex) noexcept;

  CDynamicParamsValues& GetParamsBuffer() { return mParams; }

private:
  CDynamicParamsValues mParams;
  CStrings mStrings;
  CCurves mCurves;
  CSurfaces mSurfaces;
  CCustomProperties mCustomProperties;
  CDirtyFlags mDirty[kPropertyKindCount];
};

class CFilterPropertiesAdapter : public virtual IConstFilterProperties
{
public:
  // Windows over nothing: every kind shows 0 values until Bind.
  CFilterPropertiesAdapter();
  // Every window covers its whole source collection.
  explicit CFilterPropertiesAdapter(IConstFilterProperties const& source);
  CFilterPropertiesAdapter(CFilterPropertiesAdapter const& other);
  CFilterPropertiesAdapter& operator=(CFilterPropertiesAdapter const& other);
  ~CFilterPropertiesAdapter() override;

  // Points every window at source's collections and resets it to the whole collection.
  void Bind(IConstFilterProperties const& source);
  // Shows values first .. first + count - 1 of kind (count -1: the whole collection, used with first 0),
  // with their markers.
  void SetChangeRange(int kind, int first, int count);

  Containers::IConstValueVector<double> const& GetParamsValues() const override { return mParams; }
  Containers::IConstValueVector<IRefCountString*> const& GetStrings() const override { return mStrings; }
  Containers::IConstValueVector<IRefCountFunction*> const& GetCurves() const override { return mCurves; }
  Containers::IConstValueVector<IRefCountBinaryFunction*> const& GetSurfaces() const override { return mSurfaces; }
  Containers::IConstValueVector<IRefCountDynamicPropertyValue*> const& GetCustomProperties() const override
  {
    return mCustomProperties;
  }
  Containers::IConstVector<Core::IDirty> const& GetDirtyFlags(int kind) const override { return mDirty[kind]; }

  IConstFilterProperties const* GetSource() const { return mSource; }

private:
  template <class T>
  using TWindow = Containers::TConstValueVectorAdapter<T>;
  typedef Containers::TConstVectorAdapter<Core::IDirty> CDirtyWindow;

  IConstFilterProperties const* mSource;
  TWindow<double> mParams;
  TWindow<IRefCountString*> mStrings;
  TWindow<IRefCountFunction*> mCurves;
  TWindow<IRefCountBinaryFunction*> mSurfaces;
  TWindow<IRefCountDynamicPropertyValue*> mCustomProperties;
  CDirtyWindow mDirty[kPropertyKindCount];
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
