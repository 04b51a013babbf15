#pragma once
// CFilterPropertiesVariations: the block changes object that the plug-in core (and each container, for
// its items) owns. It holds two property sets, the start and the end values of a block, and per kind a
// list of variation vectors (see IFilterPropertiesVariations.h). One block:
//
//   core writes changed values into the end set, marking them  ->  ComputeRamps (n)
//   ->  the DSP processes the block with this object as its changes  ->  EndBlock
//
// ComputeRamps produces first-order variations only: (end - start) / n for marked parameters, 1 / n for
// marked items of the other kinds. EndBlock copies the marked end values into the start set (items by
// reference), exchanges the two sets, clears every marker and empties every list. Between blocks start and
// end hold equal values, nothing is marked and nothing varies.
//
// Variation storage is prepared outside the audio path (ResizeForFilter, InitForFilter, or
// ReserveVariations); lists keep their storage when they are emptied, so ComputeRamps and EndBlock allocate
// nothing as long as the prepared orders suffice.
//
// CFilterPropertiesVariationsAdapter shows a slice of another changes object: windows over its start and
// end sets and over each of its variation vectors. Trailing windows that show only zeros are dropped from a
// restricted slice, so a part whose values do not vary sees an empty list.

#include "Corvel/Audio/DSP/CFilterProperties.h"
#include "Corvel/Audio/DSP/IFilterPropertiesVariations.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class CFilterPropertiesVariations : public virtual IConstFilterPropertiesVariations
{
public:
  typedef CoreUtilities::TDynamicCollection<CDynamicParamsValues, IConstVariationVector, IConstVariationsList>
      CVariationsList;

  // Two empty sets (start = A, end = B), five empty lists.
  CFilterPropertiesVariations();
  // Copies both sets, in the same start/end arrangement, and the lists.
  CFilterPropertiesVariations(CFilterPropertiesVariations const& other);
  CFilterPropertiesVariations& operator=(CFilterPropertiesVariations const& other);
  ~CFilterPropertiesVariations() override;

  IConstFilterProperties const& GetStartValues() const override { return *mStart; }
  IConstFilterProperties const& GetEndValues() const override { return *mEnd; }
  IConstVariationsList const& GetVariations(int kind) const override { return mVariations[kind]; }

  // Both sets follow the filter's input counts (existing values stay); storage is prepared for orders
  // variation vectors per kind, each with room for that kind's value count; every list is left empty.
  void ResizeForFilter(IFilter const& filter, int orders);
  // Both sets take the filter's defaults; the start set keeps every marker set, the end set's markers are
  // cleared; storage is prepared as by ResizeForFilter.
  void InitForFilter(IFilter const& filter, int orders);
  // Builds the first-order variations of a block of sampleCount samples from the two sets.
  void ComputeRamps(int sampleCount) noexcept;
  // Rolls the end values into the start values and clears all markers and lists.
  void EndBlock() noexcept;
  // Releases the items of both sets.
  void ReleaseValues() noexcept;

  // Writable access for the containers that fill this object for their items.
  CFilterProperties& GetStartSet() { return *mStart; }
  CFilterProperties& GetEndSet() { return *mEnd; }
  CVariationsList& GetVariationsList(int kind) { return mVariations[kind]; }
  // Prepares storage for orders vectors of valuesCount values in the kind's list (never shrinking), and
  // leaves the list with its current count.
  void ReserveVariations(int kind, int orders, int valuesCount);
  // Sets the number of vectors in the kind's list, each with valuesCount values; storage only grows and
  // existing values stay.
  void SetVariationsCount(int kind, int count, int valuesCount) noexcept;
  // Empties every list, keeping its storage.
  void ClearVariations() noexcept;

private:
  CFilterProperties mA;
  CFilterProperties mB;
  CFilterProperties* mStart;
  CFilterProperties* mEnd;
  CVariationsList mVariations[kPropertyKindCount];
};

// Removes from the end of the list every vector whose values are all 0.0; an all-zero list becomes empty.
void TrimVariations(CFilterPropertiesVariations::CVariationsList& list) noexcept;

class CFilterPropertiesVariationsAdapter : public virtual IConstFilterPropertiesVariations
{
public:
  // Views over nothing.
  CFilterPropertiesVariationsAdapter();
  CFilterPropertiesVariationsAdapter(CFilterPropertiesVariationsAdapter const& other);
  CFilterPropertiesVariationsAdapter& operator=(CFilterPropertiesVariationsAdapter const& other);
  ~CFilterPropertiesVariationsAdapter() override;

  // Views the whole of source: start and end windows over its sets, one window per variation vector.
  void Bind(IConstFilterPropertiesVariations const& source);
  // Restricts kind to values first .. first + count - 1 (count -1: all) in the start and end views and in
  // one window per source variation vector; a restricted slice drops trailing windows that show only 0.0.
  void SetRange(int kind, int first, int count) noexcept;

  IConstFilterProperties const& GetStartValues() const override { return mStart; }
  IConstFilterProperties const& GetEndValues() const override { return mEnd; }
  IConstVariationsList const& GetVariations(int kind) const override { return mWindows[kind]; }

  IConstFilterPropertiesVariations const* GetSource() const { return mSource; }

private:
  typedef Containers::TConstValueVectorAdapter<double> CVariationWindow;
  typedef CoreUtilities::TDynamicCollection<CVariationWindow, IConstVariationVector, IConstVariationsList>
      CWindowsList;

  CFilterPropertiesAdapter mStart;
  CFilterPropertiesAdapter mEnd;
  CWindowsList mWindows[kPropertyKindCount];
  IConstFilterPropertiesVariations const* mSource;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
