#pragma once
// CMIDICCSetting: the stored MIDI CC assignment of one parameter (output parameters; CInputMIDICCSetting
// for input parameters, whose automation flag defaults to on).
//
// Saved form (named items, attributes of the holding element): "channel", "version" (3), "number",
// "midiEnabled", "automationEnabled", "curve" (saved name, "Linear" ...), "min", "max", "type" ("CC" ...).
// Older forms (version below 3) hold "enabled" for the MIDI flag, and before version 2 no "type".
// Every stored field is outside input: a channel outside 0..16, a number outside 0..127, a curve or type
// name not in its table, or a non-finite bound is refused, and the field keeps its value.
//
// Threads: written by the editor thread and by state and preset loading, read field by field by the render
// thread without a lock; each field is an atomic (relaxed), and no consistency between fields is promised.
// The changed event is a multi-thread provider; its listeners run on the writing thread.

#include <atomic>

#include "Corvel/Audio/Plugin/IMIDICCSetting.h"
#include "Corvel/Serialization/ISerializable.h"
#include "Corvel/System/CMTEventProvider.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class CMIDICCSetting : public virtual IMIDICCSetting, public virtual Serialization::ISerializable
{
public:
  static constexpr int kSavedVersion = 3;
  static constexpr int kCurvesCount = 13;
  static constexpr int kTypesCount = 3;
  static constexpr int kLinearCurve = 6;

  // Channel 0, number 0, MIDI off, automation = automationDefault, min = max = 0, Linear, "CC".
  explicit CMIDICCSetting(bool automationDefault = false);
  // Every field, the default automation flag included; the changed event starts without listeners.
  CMIDICCSetting(CMIDICCSetting const& other);
  // The accessible fields through the getters; the default automation flag is other's automation flag.
  explicit CMIDICCSetting(IMIDICCSetting const& other);
  // Copies every field but the event; fires no changed event.
  CMIDICCSetting& operator=(CMIDICCSetting const& other);
  ~CMIDICCSetting() override;

  void SetMidiEnabled(bool enabled) override;
  bool IsMidiEnabled() const override { return mMidiEnabled.load(std::memory_order_relaxed); }
  int GetType() const override { return mType.load(std::memory_order_relaxed); }
  void SetType(int type) override;
  int GetChannel() const override { return mChannel.load(std::memory_order_relaxed); }
  void SetChannel(int channel) override;
  int GetNumber() const override { return mNumber.load(std::memory_order_relaxed); }
  void SetNumber(int number) override;
  void SetAutomationEnabled(bool enabled) override;
  bool IsAutomationEnabled() const override { return mAutomationEnabled.load(std::memory_order_relaxed); }
  int GetCurve() const override { return mCurve.load(std::memory_order_relaxed); }
  void SetCurve(int curve) override;
  double GetMin() const override { return mMin.load(std::memory_order_relaxed); }
  void SetMin(double value) override;
  double GetMax() const override { return mMax.load(std::memory_order_relaxed); }
  void SetMax(double value) override;
  Core::IEventProvider& GetChangedEvent() override { return mChangedEvent; }

  // Writes the saved form; false when a write failed or the curve or type is outside its table (that key
  // is then not written).
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  // Reads every item it can; false when an item was missing, refused or its name not recognised. Fires
  // the changed event once when any field changed.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  // The saved name of a curve code or type, or null outside the table.
  static char const* GetCurveName(int curve);
  static char const* GetTypeName(int type);
  // The code of a saved name (exact match), or -1.
  static int FindCurve(char const* name);
  static int FindType(char const* name);

private:
  void NotifyChanged() { mChangedEvent.Notify(); }

  std::atomic<int> mChannel;
  std::atomic<int> mNumber;
  std::atomic<bool> mMidiEnabled;
  std::atomic<bool> mAutomationEnabled;
  bool mDefaultAutomation;
  std::atomic<double> mMin;
  std::atomic<double> mMax;
  std::atomic<int> mCurve;
  std::atomic<int> mType;
  System::CMTEventProvider mChangedEvent;
};

// The assignment of an input parameter: automation on by default.
class CInputMIDICCSetting : public CMIDICCSetting
{
public:
  CInputMIDICCSetting() : CMIDICCSetting(true) {}
  CInputMIDICCSetting(CInputMIDICCSetting const& other) = default;
  explicit CInputMIDICCSetting(IMIDICCSetting const& other) : CMIDICCSetting(other) {}
  CInputMIDICCSetting& operator=(CInputMIDICCSetting const& other) = default;
  ~CInputMIDICCSetting() override {}
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
