/*
 * Holds one CC assignment as separate atomics, edits it through setters that notify only on a real
 * change, and converts it to and from named stream items. Curve and type are integer codes in
 * memory but names in the saved form, with the two name tables translating both ways. Loading goes
 * through small readers that check an item before storing it and report what became of it as an
 * EItem. DeSerialize folds those reports into its result and raises at most one changed event at
 * the end.
 */
#include "Corvel/Audio/Plugin/CMIDICCSetting.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "Corvel/Serialization/IDataStream.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

namespace {

// The index in this table is the curve code, so "Linear" must stay at kLinearCurve (6). The
// strings are also what gets saved: renaming one makes stored settings with the old name
// unreadable, and reordering changes the meaning of codes in use.
constexpr char const* kCurveNames[CMIDICCSetting::kCurvesCount] = {
    "Log3", "Log2", "Log1", "Log0", "Square Root", "Log", "Linear", "Exp", "Square", "Exp0", "Exp1", "Exp2", "Exp3"};
constexpr char const* kTypeNames[CMIDICCSetting::kTypesCount] = {"CC", "NoteOnOff", "Note"};

constexpr int kMaxChannel = 16;
constexpr int kMaxNumber = 127;

// An infinity becomes the largest finite value of its sign (a stored setting holds finite ends only).
double FiniteValue(double value)
{
  // NaN fails both comparisons and would come out unchanged, so callers have to reject it first.
  return std::min(std::max(value, -std::numeric_limits<double>::max()), std::numeric_limits<double>::max());
}

int FindName(char const* const* names, int count, char const* name)
{
  // strcmp must not see a null pointer; a null name counts as unknown.
  if (name == nullptr)
    return -1;
  for (int i = 0; i < count; ++i)
    if (std::strcmp(names[i], name) == 0)
      return i;
  return -1;
}

// Reads a text item; the result is the code of the name in names, -1 when unknown, -2 when not read.
int ReadName(Serialization::IReadDataStream const& stream, char const* key, char const* const* names, int count)
{
  char* text = nullptr;
  if (!stream.ReadString(key, text))
    return -2;
  // The string read belongs to this function and is released as an array on return, after the
  // lookup has used it.
  std::unique_ptr<char[]> owned(text);
  return FindName(names, count, text);
}

// What became of one stored item: read and kept, not there, or there but refused (out of range).
enum class EItem
{
  kKept,
  kAbsent,
  kRefused
};

// Reads an int item into field when it lies in minimum..maximum.
EItem ReadBoundedInt(Serialization::IReadDataStream const& stream, char const* key, int minimum, int maximum,
                     std::atomic<int>& field)
{
  // The item is read into a local first, so a refused value never reaches the field and the render
  // thread cannot see it.
  int value = 0;
  if (!stream.ReadInt(key, value))
    return EItem::kAbsent;
  if (value < minimum || value > maximum)
    return EItem::kRefused;
  field.store(value, std::memory_order_relaxed);
  return EItem::kKept;
}

EItem ReadFiniteDouble(Serialization::IReadDataStream const& stream, char const* key, std::atomic<double>& field)
{
  double value = 0.0;
  if (!stream.ReadDouble(key, value))
    return EItem::kAbsent;
  if (!std::isfinite(value))
    return EItem::kRefused;
  field.store(value, std::memory_order_relaxed);
  return EItem::kKept;
}

EItem ReadFlag(Serialization::IReadDataStream const& stream, char const* key, std::atomic<bool>& field)
{
  bool value = false;
  if (!stream.ReadBool(key, value))
    return EItem::kAbsent;
  field.store(value, std::memory_order_relaxed);
  return EItem::kKept;
}

// Reads a saved name into field as its code in names; an unknown name is refused.
EItem ReadNamed(Serialization::IReadDataStream const& stream, char const* key, char const* const* names, int count,
                std::atomic<int>& field)
{
  const int code = ReadName(stream, key, names, count);
  // Both codes are negative, so the test for a missing item has to come before the general one for
  // an unknown name.
  if (code == -2)
    return EItem::kAbsent;
  if (code < 0)
    return EItem::kRefused;
  field.store(code, std::memory_order_relaxed);
  return EItem::kKept;
}

} // namespace

CMIDICCSetting::CMIDICCSetting(bool automationDefault)
    : mChannel(0), mNumber(0), mMidiEnabled(false), mAutomationEnabled(automationDefault),
      mDefaultAutomation(automationDefault), mMin(0.0), mMax(0.0), mCurve(kLinearCurve), mType(kMIDICCTypeCC)
{
}

// Atomics cannot be copied, so each value is loaded through its getter. The event is left out of
// the list and is default-constructed.
CMIDICCSetting::CMIDICCSetting(CMIDICCSetting const& other)
    : IMIDICCSetting(), ISerialize(), IDeSerialize(), ISerializable(), mChannel(other.GetChannel()),
      mNumber(other.GetNumber()), mMidiEnabled(other.IsMidiEnabled()), mAutomationEnabled(other.IsAutomationEnabled()),
      mDefaultAutomation(other.mDefaultAutomation), mMin(other.GetMin()), mMax(other.GetMax()),
      mCurve(other.GetCurve()), mType(other.GetType())
{
}

// The interface gives no access to a default automation flag, so the current automation state
// serves for both fields.
CMIDICCSetting::CMIDICCSetting(IMIDICCSetting const& other)
    : mChannel(other.GetChannel()), mNumber(other.GetNumber()), mMidiEnabled(other.IsMidiEnabled()),
      mAutomationEnabled(other.IsAutomationEnabled()), mDefaultAutomation(other.IsAutomationEnabled()),
      mMin(other.GetMin()), mMax(other.GetMax()), mCurve(other.GetCurve()), mType(other.GetType())
{
}

CMIDICCSetting& CMIDICCSetting::operator=(CMIDICCSetting const& other)
{
  if (&other == this)
    return *this;
  mChannel.store(other.GetChannel(), std::memory_order_relaxed);
  mNumber.store(other.GetNumber(), std::memory_order_relaxed);
  mMidiEnabled.store(other.IsMidiEnabled(), std::memory_order_relaxed);
  mAutomationEnabled.store(other.IsAutomationEnabled(), std::memory_order_relaxed);
  mDefaultAutomation = other.mDefaultAutomation;
  mCurve.store(other.GetCurve(), std::memory_order_relaxed);
  mType.store(other.GetType(), std::memory_order_relaxed);
  mMin.store(other.GetMin(), std::memory_order_relaxed);
  mMax.store(other.GetMax(), std::memory_order_relaxed);
  return *this;
}

CMIDICCSetting::~CMIDICCSetting() = default;

namespace {

template <class T>
bool Exchange(std::atomic<T>& field, T value)
{
  // Comparing the value swapped out with the new one lets the setters stay silent when nothing
  // changed, for example when 7 is set over 7.
  return field.exchange(value, std::memory_order_relaxed) != value;
}

} // namespace

void CMIDICCSetting::SetMidiEnabled(bool enabled)
{
  if (Exchange(mMidiEnabled, enabled))
    NotifyChanged();
}

void CMIDICCSetting::SetType(int type)
{
  if (Exchange(mType, type))
    NotifyChanged();
}

void CMIDICCSetting::SetChannel(int channel)
{
  // Clamped to what a stored setting may hold, so that every state written loads again.
  if (Exchange(mChannel, std::min(std::max(channel, 0), kMaxChannel)))
    NotifyChanged();
}

void CMIDICCSetting::SetNumber(int number)
{
  // The comparison uses the clamped number: setting 200 stores 127, and setting 300 afterwards
  // changes nothing and fires no event.
  if (Exchange(mNumber, std::min(std::max(number, 0), kMaxNumber)))
    NotifyChanged();
}

void CMIDICCSetting::SetAutomationEnabled(bool enabled)
{
  if (Exchange(mAutomationEnabled, enabled))
    NotifyChanged();
}

void CMIDICCSetting::SetCurve(int curve)
{
  if (Exchange(mCurve, curve))
    NotifyChanged();
}

void CMIDICCSetting::SetMin(double value)
{
  // NaN is dropped before the exchange, because FiniteValue would let it through and it compares
  // unequal to everything, itself included, so each repeat would count as a change.
  if (!std::isnan(value) && Exchange(mMin, FiniteValue(value)))
    NotifyChanged();
}

void CMIDICCSetting::SetMax(double value)
{
  if (!std::isnan(value) && Exchange(mMax, FiniteValue(value)))
    NotifyChanged();
}

char const* CMIDICCSetting::GetCurveName(int curve)
{
  // The range is tested before the table is indexed; Serialize relies on the null result to detect
  // a code that has no name.
  return curve >= 0 && curve < kCurvesCount ? kCurveNames[curve] : nullptr;
}

char const* CMIDICCSetting::GetTypeName(int type)
{
  return type >= 0 && type < kTypesCount ? kTypeNames[type] : nullptr;
}

int CMIDICCSetting::FindCurve(char const* name)
{
  return FindName(kCurveNames, kCurvesCount, name);
}

int CMIDICCSetting::FindType(char const* name)
{
  return FindName(kTypeNames, kTypesCount, name);
}

bool CMIDICCSetting::Serialize(Serialization::IWriteDataStream& stream) const
{
  // The results are combined with &=, which does not short-circuit, so a failed write makes the
  // result false but the remaining items are still attempted.
  bool result = stream.WriteInt("channel", GetChannel());
  result &= stream.WriteInt("version", kSavedVersion);
  result &= stream.WriteInt("number", GetNumber());
  result &= stream.WriteBool("midiEnabled", IsMidiEnabled());
  result &= stream.WriteBool("automationEnabled", IsAutomationEnabled());
  char const* const curve = GetCurveName(GetCurve());
  // Here && does short-circuit: without a name nothing is written, and the result becomes false.
  result &= curve != nullptr && stream.WriteString("curve", curve);
  result &= stream.WriteDouble("min", GetMin());
  result &= stream.WriteDouble("max", GetMax());
  char const* const type = GetTypeName(GetType());
  result &= type != nullptr && stream.WriteString("type", type);
  return result;
}

bool CMIDICCSetting::DeSerialize(Serialization::IReadDataStream const& stream)
{
  // A snapshot to compare with at the end. It has its own event without listeners, so making it
  // notifies nobody.
  const CMIDICCSetting before(*this);
  // An incremental stream (the undo history) holds only what changed: every other field keeps its value.
  const bool incremental = stream.IsIncremental();
  bool result = true;
  // A kept item is always fine and a refused one always fails the load. An absent item fails only
  // a complete form, since an incremental stream leaves out what did not change.
  auto take = [&result, incremental](EItem item) {
    result &= item == EItem::kKept || (incremental && item == EItem::kAbsent);
  };

  int version = 0;
  if (!stream.ReadInt("version", version))
  {
    // A complete form without a version is read as the oldest layout and the load reports failure,
    // yet the items found are still taken. For an incremental stream a missing version is normal.
    version = 0;
    result = incremental;
  }
  take(ReadBoundedInt(stream, "channel", 0, kMaxChannel, mChannel));
  take(ReadBoundedInt(stream, "number", 0, kMaxNumber, mNumber));

  // An incremental stream may lack the version and so arrive here as 0; the second test makes it
  // use the current item names anyway.
  if (version > 2 || incremental)
  {
    take(ReadFlag(stream, "midiEnabled", mMidiEnabled));
    take(ReadFlag(stream, "automationEnabled", mAutomationEnabled));
  }
  else
  {
    take(ReadFlag(stream, "enabled", mMidiEnabled));
    // Older forms have no automation item, so the flag returns to the default given at
    // construction, not to whatever it held before the load.
    mAutomationEnabled.store(mDefaultAutomation, std::memory_order_relaxed);
  }

  // A complete form without a known curve gives Linear.
  if (!incremental)
    mCurve.store(kLinearCurve, std::memory_order_relaxed);
  // Since Linear was stored just before, an unknown name in a complete form leaves Linear and
  // makes the result false. In an incremental one the previous curve stays.
  take(ReadNamed(stream, "curve", kCurveNames, kCurvesCount, mCurve));

  take(ReadFiniteDouble(stream, "min", mMin));
  take(ReadFiniteDouble(stream, "max", mMax));

  // Version 2 has a type but still uses "enabled"; version 1 has neither newer item, so the type
  // keeps its current value without failing the load.
  if (version > 1 || incremental)
    take(ReadNamed(stream, "type", kTypeNames, kTypesCount, mType));

  // Comparing end states gives one event for the whole load. A curve that passed through Linear
  // and came back to its old code does not count as a change.
  if (GetChannel() != before.GetChannel() || GetNumber() != before.GetNumber() ||
      IsMidiEnabled() != before.IsMidiEnabled() || IsAutomationEnabled() != before.IsAutomationEnabled() ||
      GetMin() != before.GetMin() || GetMax() != before.GetMax() || GetType() != before.GetType() ||
      GetCurve() != before.GetCurve())
    NotifyChanged();
  return result;
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
