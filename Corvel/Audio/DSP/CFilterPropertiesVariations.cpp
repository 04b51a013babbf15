/*
 * Turns the changes of one block into per-sample ramps, then moves the values on to the next
 * block. The two property sets stay in place; mStart and mEnd say which has which role, and
 * EndBlock exchanges the pointers. The end set's markers steer both ComputeRamps and EndBlock, so
 * a value written there must also be marked. The adapter fixes its start and end sets in Bind and
 * its number of windows in SetRange, so it has to be bound again after EndBlock, and restricted
 * after that because Bind resets every range.
 */
#include "Corvel/Audio/DSP/CFilterPropertiesVariations.h"

#include "Corvel/Audio/DSP/IFilter.h"

namespace Corvel {
namespace Audio {
namespace DSP {

namespace {

// Windows per kind that an adapter holds room for from the start (the core prepares two orders).
constexpr int kReservedWindows = 4;

// A vector without values counts as all zero; a NaN does not count as zero.
bool IsAllZero(IConstVariationVector const& vector)
{
  const int count = vector.GetCount();
  for (int i = 0; i < count; ++i)
    if (vector.GetValue(i) != 0.0)
      return false;
  return true;
}

} // namespace

CFilterPropertiesVariations::CFilterPropertiesVariations() : mStart(&mA), mEnd(&mB) {}

// The arrangement is copied, not the addresses, because mStart and mEnd must point into this
// object. If other has its start at its mB, as after one EndBlock, mStart here becomes this
// object's own mB.
CFilterPropertiesVariations::CFilterPropertiesVariations(CFilterPropertiesVariations const& other)
    : IConstFilterPropertiesVariations(), mA(other.mA), mB(other.mB), mStart(other.mStart == &other.mA ? &mA : &mB),
      mEnd(other.mEnd == &other.mA ? &mA : &mB)
{
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
    mVariations[kind] = other.mVariations[kind];
}

CFilterPropertiesVariations& CFilterPropertiesVariations::operator=(CFilterPropertiesVariations const& other)
{
  if (this != &other)
  {
    mA = other.mA;
    mB = other.mB;
    mStart = other.mStart == &other.mA ? &mA : &mB;
    mEnd = other.mEnd == &other.mA ? &mA : &mB;
    for (int kind = 0; kind < kPropertyKindCount; ++kind)
      mVariations[kind] = other.mVariations[kind];
  }
  return *this;
}

CFilterPropertiesVariations::~CFilterPropertiesVariations() {}

void CFilterPropertiesVariations::ReserveVariations(int kind, int orders, int valuesCount)
{
  if (kind < 0 || kind >= kPropertyKindCount || orders < 1)
    return;
  CVariationsList& list = mVariations[kind];
  const int count = list.GetCount();
  if (orders > count)
    list.SetSize(orders, false);
  for (int j = 0; j < orders; ++j)
  {
    CDynamicParamsValues& vector = list.GetElement(j);
    if (vector.GetVector().GetCapacity() < valuesCount)
    {
      // Growing and shrinking back keeps the count but leaves the capacity behind. For 2 orders of
      // 8 values on an empty list, two vectors grow to 8 values and return, then the list goes
      // back to 0 vectors.
      const int keep = vector.GetCount();
      vector.SetCount(valuesCount, false);
      vector.SetCount(keep, false);
    }
  }
  list.SetSize(count, false);
}

// The kind is not checked here, unlike in ReserveVariations. An exception thrown while storage
// grows would end the program because of noexcept, so enough has to be reserved beforehand.
void CFilterPropertiesVariations::SetVariationsCount(int kind, int count, int valuesCount) noexcept
{
  CVariationsList& list = mVariations[kind];
  list.SetSize(count, false);
  for (int j = 0; j < count; ++j)
    list.GetElement(j).SetCount(valuesCount, false);
}

void CFilterPropertiesVariations::ClearVariations() noexcept
{
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
    mVariations[kind].SetSize(0, false);
}

void CFilterPropertiesVariations::ResizeForFilter(IFilter const& filter, int orders)
{
  mA.ResizeForFilter(filter);
  mB.ResizeForFilter(filter);
  ClearVariations();
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
    ReserveVariations(kind, orders, mEnd->GetCount(kind));
}

void CFilterPropertiesVariations::InitForFilter(IFilter const& filter, int orders)
{
  mStart->InitFromFilter(filter);
  mEnd->InitFromFilter(filter);
  // ComputeRamps and EndBlock read only the end set's markers, so the first block varies nothing
  // until new values are marked.
  mEnd->ClearDirtyFlags();
  ClearVariations();
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
    ReserveVariations(kind, orders, mEnd->GetCount(kind));
}

void CFilterPropertiesVariations::ComputeRamps(int sampleCount) noexcept
{
  // For 4 samples the step is 0.25: a marked parameter going from 0.2 to 1.0 varies by 0.2 per
  // sample, a marked curve by 0.25. A count of 0 or less gives 0.0 and avoids dividing by zero.
  const double step = sampleCount > 0 ? 1.0 / static_cast<double>(sampleCount) : 0.0;
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
  {
    Containers::IConstVector<Core::IDirty> const& marks = mEnd->GetDirtyFlags(kind);
    const int count = mEnd->GetCount(kind);
    SetVariationsCount(kind, 1, count);
    CDynamicParamsValues& vector = mVariations[kind].GetElement(0);
    bool marked = false;
    for (int i = 0; i < count; ++i)
    {
      double value = 0.0;
      if (marks.GetItem(i).IsDirty())
      {
        marked = true;
        if (kind == kPropertyParams)
          value = (mEnd->GetParamsValues().GetValue(i) - mStart->GetParamsValues().GetValue(i)) * step;
        else
          value = step;
      }
      // Zeros are written too, since the reused vector may still hold values of an earlier block.
      vector.SetValue(i, value);
    }
    // The marker decides, not the value: a marked parameter with equal start and end keeps its
    // vector of zeros.
    if (!marked)
      mVariations[kind].SetSize(0, false);
  }
}

void CFilterPropertiesVariations::EndBlock() noexcept
{
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
  {
    Containers::IConstVector<Core::IDirty> const& marks = mEnd->GetDirtyFlags(kind);
    const int count = mEnd->GetCount(kind) < mStart->GetCount(kind) ? mEnd->GetCount(kind) : mStart->GetCount(kind);
    // This has to come before the exchange and the clearing, which change the roles and wipe the
    // markers it reads. An unmarked value is not copied, so it must already be equal in both sets.
    for (int i = 0; i < count; ++i)
      if (marks.GetItem(i).IsDirty())
        mStart->CopyValue(kind, i, *mEnd, i);
  }
  CFilterProperties* start = mStart;
  mStart = mEnd;
  mEnd = start;
  mA.ClearDirtyFlags();
  mB.ClearDirtyFlags();
  ClearVariations();
}

void CFilterPropertiesVariations::ReleaseValues() noexcept
{
  mA.ReleaseValues();
  mB.ReleaseValues();
}

void TrimVariations(CFilterPropertiesVariations::CVariationsList& list) noexcept
{
  int count = list.GetCount();
  // Zero vectors in front of a non-zero one stay, so the remaining vectors keep their indices.
  while (count > 0 && IsAllZero(list.GetElement(count - 1)))
    --count;
  list.SetSize(count, false);
}

// --- CFilterPropertiesVariationsAdapter ---

CFilterPropertiesVariationsAdapter::CFilterPropertiesVariationsAdapter() : mSource(nullptr)
{
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
  {
    mWindows[kind].SetSize(kReservedWindows, false);
    mWindows[kind].SetSize(0, false);
  }
}

CFilterPropertiesVariationsAdapter::CFilterPropertiesVariationsAdapter(
    CFilterPropertiesVariationsAdapter const& other)
    : IConstFilterPropertiesVariations(), mStart(other.mStart), mEnd(other.mEnd), mSource(other.mSource)
{
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
    mWindows[kind] = other.mWindows[kind];
}

CFilterPropertiesVariationsAdapter& CFilterPropertiesVariationsAdapter::operator=(
    CFilterPropertiesVariationsAdapter const& other)
{
  mStart = other.mStart;
  mEnd = other.mEnd;
  mSource = other.mSource;
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
    mWindows[kind] = other.mWindows[kind];
  return *this;
}

CFilterPropertiesVariationsAdapter::~CFilterPropertiesVariationsAdapter() {}

void CFilterPropertiesVariationsAdapter::Bind(IConstFilterPropertiesVariations const& source)
{
  // Set before the loop because SetRange reads mSource.
  mSource = &source;
  mStart.Bind(source.GetStartValues());
  mEnd.Bind(source.GetEndValues());
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
    SetRange(kind, 0, -1);
}

void CFilterPropertiesVariationsAdapter::SetRange(int kind, int first, int count) noexcept
{
  if (kind < 0 || kind >= kPropertyKindCount)
    return;
  mStart.SetChangeRange(kind, first, count);
  mEnd.SetChangeRange(kind, first, count);
  CWindowsList& windows = mWindows[kind];
  if (mSource == nullptr)
  {
    windows.SetSize(0, false);
    return;
  }
  IConstVariationsList const& vectors = mSource->GetVariations(kind);
  int n = vectors.GetCount();
  windows.SetSize(n, false);
  for (int j = 0; j < n; ++j)
  {
    CVariationWindow& window = windows.GetElement(j);
    window.SetSource(&vectors.GetItem(j));
    window.SetWindow(first, count);
  }
  // The whole range keeps one window per source vector, even for zeros. If the only source vector
  // is 0.0, 0.0, 0.25, a range of first 0 and count 2 shows just zeros, so its window is dropped
  // and the list is empty.
  if (count != -1 || first != 0)
  {
    while (n > 0 && IsAllZero(windows.GetElement(n - 1)))
      --n;
    windows.SetSize(n, false);
  }
}

} // namespace DSP
} // namespace Audio
} // namespace Corvel
