/*
 * Checks the assignment of a MIDI controller to a parameter: its defaults, its change
 * notifications and its saved form. Many tests save the setting from MakeSetting, alter one item
 * and load it again, so a difference can be traced to that item. Setters bring channel, number and
 * limits into range, whereas loading refuses such values and reports false. Loading also accepts
 * older versions and incremental steps, which treat absent items differently. The last test ties
 * the order of the interface's virtual functions to fixed positions.
 */
#include "Corvel/Audio/Plugin/CMIDICCSetting.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "Corvel/Core/TCommand.h"
#include "Corvel/Serialization/CIncrementalMemDataObject.h"
#include "Corvel/Serialization/CMemDataObject.h"

using Corvel::Audio::Plugin::CInputMIDICCSetting;
using Corvel::Audio::Plugin::CMIDICCSetting;
using Corvel::Serialization::CMemDataObject;

namespace {

// Counts the changed notifications of a setting.
class CChangeCounter
{
public:
  // The command is a member, so the event holds a pointer into this counter. The counter must be
  // destroyed before the setting, which declaring it after the setting ensures.
  explicit CChangeCounter(CMIDICCSetting& setting) : mSetting(setting), mCommand(this, &CChangeCounter::OnChanged)
  {
    mSetting.GetChangedEvent().AddListener(&mCommand);
  }
  ~CChangeCounter()
  {
    Corvel::Core::ICommand* command = &mCommand;
    // Passes false, unlike a listener made with new, because the command is part of this object.
    mSetting.GetChangedEvent().RemoveListener(command, false);
  }
  void OnChanged() { ++mCount; }
  int mCount = 0;

private:
  CMIDICCSetting& mSetting;
  Corvel::Core::TCommand<CChangeCounter> mCommand;
};

// Compares the limits exactly, so saving and loading must not round them.
void ExpectSameFields(CMIDICCSetting const& a, CMIDICCSetting const& b)
{
  EXPECT_EQ(a.GetChannel(), b.GetChannel());
  EXPECT_EQ(a.GetNumber(), b.GetNumber());
  EXPECT_EQ(a.IsMidiEnabled(), b.IsMidiEnabled());
  EXPECT_EQ(a.IsAutomationEnabled(), b.IsAutomationEnabled());
  EXPECT_EQ(a.GetCurve(), b.GetCurve());
  EXPECT_EQ(a.GetType(), b.GetType());
  EXPECT_EQ(a.GetMin(), b.GetMin());
  EXPECT_EQ(a.GetMax(), b.GetMax());
}

// Gives each of the eight fields a value other than the default, so a field that a copy or a load
// leaves out shows up in ExpectSameFields.
CMIDICCSetting MakeSetting()
{
  CMIDICCSetting setting(false);
  setting.SetChannel(5);
  setting.SetNumber(74);
  setting.SetMidiEnabled(true);
  setting.SetAutomationEnabled(true);
  setting.SetCurve(9);
  setting.SetType(2);
  setting.SetMin(-3.5);
  setting.SetMax(12.25);
  return setting;
}

// Input and output assignments differ in the automation flag, which starts on for inputs. The
// starting curve, 6, is the linear one.
TEST(CMIDICCSettingTest, NewOutputAndInputAssignments)
{
  CMIDICCSetting output;
  EXPECT_EQ(output.GetChannel(), 0);
  EXPECT_EQ(output.GetNumber(), 0);
  EXPECT_FALSE(output.IsMidiEnabled());
  EXPECT_FALSE(output.IsAutomationEnabled());
  EXPECT_EQ(output.GetCurve(), 6);
  EXPECT_EQ(output.GetType(), 0);
  EXPECT_EQ(output.GetMin(), 0.0);
  EXPECT_EQ(output.GetMax(), 0.0);
  CInputMIDICCSetting input;
  EXPECT_TRUE(input.IsAutomationEnabled());
}

// Setting the value already held is silent, so only SetMax and SetChannel count. Assignment copies
// all the fields without an event, and the counter stays registered on the target.
TEST(CMIDICCSettingTest, SettersFireOnlyOnChangeAndAssignmentFiresNothing)
{
  CMIDICCSetting setting;
  CChangeCounter counter(setting);
  setting.SetMin(0.0);
  setting.SetCurve(6);
  EXPECT_EQ(counter.mCount, 0);
  setting.SetMax(1.0);
  setting.SetChannel(3);
  EXPECT_EQ(counter.mCount, 2);
  setting = MakeSetting();
  EXPECT_EQ(counter.mCount, 2);
  ExpectSameFields(setting, MakeSetting());
}

// Loading fires at most one changed event however many fields differ: none into an equal setting,
// one into a fresh setting where all eight change.
TEST(CMIDICCSettingTest, SavedAndLoadedGivesEqualFieldsWithoutChangedEvent)
{
  const CMIDICCSetting original = MakeSetting();
  CMemDataObject saved;
  ASSERT_TRUE(original.Serialize(saved));
  int version = 0;
  EXPECT_TRUE(saved.ReadInt("version", version));
  EXPECT_EQ(version, 3);

  CMIDICCSetting loaded = MakeSetting();
  CChangeCounter counter(loaded);
  EXPECT_TRUE(loaded.DeSerialize(saved));
  ExpectSameFields(loaded, original);
  EXPECT_EQ(counter.mCount, 0);

  CMIDICCSetting fresh;
  CChangeCounter freshCounter(fresh);
  EXPECT_TRUE(fresh.DeSerialize(saved));
  ExpectSameFields(fresh, original);
  EXPECT_EQ(freshCounter.mCount, 1);
}

// Older forms: "enabled" for the MIDI flag, automation from the construction flag; "type" from version 2.
TEST(CMIDICCSettingTest, OlderSavedForms)
{
  // Version 2 reads "NoteOnOff" as type 1. Version 1 ignores that item, so the type set
  // beforehand, 2, remains. Without a version the fields load as in version 1, but the result is
  // false.
  struct Row
  {
    int version; // -1: no "version" item
    bool result;
    int type;
  } const rows[] = {{2, true, 1}, {1, true, 2}, {-1, false, 2}};
  for (Row const& row : rows)
  {
    CMemDataObject saved;
    if (row.version >= 0)
      saved.WriteInt("version", row.version);
    saved.WriteInt("channel", 2);
    saved.WriteInt("number", 11);
    saved.WriteBool("enabled", true);
    saved.WriteString("curve", "Exp");
    saved.WriteDouble("min", 1.0);
    saved.WriteDouble("max", 2.0);
    saved.WriteString("type", "NoteOnOff");

    CInputMIDICCSetting setting;
    // Both fields are set away from the expected outcome first, so automation being on afterwards
    // comes from the flag given at construction.
    setting.SetAutomationEnabled(false);
    setting.SetType(2);
    EXPECT_EQ(setting.DeSerialize(saved), row.result) << "version " << row.version;
    EXPECT_TRUE(setting.IsMidiEnabled()) << "version " << row.version;
    EXPECT_TRUE(setting.IsAutomationEnabled()) << "version " << row.version;
    EXPECT_EQ(setting.GetType(), row.type) << "version " << row.version;
    EXPECT_EQ(setting.GetChannel(), 2);
    EXPECT_EQ(setting.GetCurve(), 7);
  }
}

// Curve names are case-sensitive: "linear" is unknown, so curve 0 becomes 6. An unknown type keeps
// the current one instead. Either way the result is false, yet the other items still load, as
// "Exp3" giving 12 shows.
TEST(CMIDICCSettingTest, UnknownNamesGiveLinearAndKeepTheType)
{
  CMemDataObject saved;
  MakeSetting().Serialize(saved);
  saved.WriteString("curve", "linear");
  CMIDICCSetting setting = MakeSetting();
  setting.SetCurve(0);
  EXPECT_FALSE(setting.DeSerialize(saved));
  EXPECT_EQ(setting.GetCurve(), 6);

  saved.WriteString("curve", "Exp3");
  saved.WriteString("type", "Controller");
  setting.SetType(1);
  EXPECT_FALSE(setting.DeSerialize(saved));
  EXPECT_EQ(setting.GetType(), 1);
  EXPECT_EQ(setting.GetCurve(), 12);
}

// Stored fields are outside input: a value out of its range is refused and the field keeps its value.
TEST(CMIDICCSettingTest, OutOfRangeStoredFieldsAreRefused)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Row
  {
    char const* key;
    int intValue;
    // Each row uses one of its two values, chosen by key. 17 and 128 are the first values above
    // the ranges 0 to 16 and 0 to 127.
    double doubleValue;
  } const rows[] = {
      {"channel", 17, 0.0}, {"channel", -1, 0.0}, {"number", 128, 0.0}, {"number", -5, 0.0},
      {"min", 0, nan},      {"max", 0, inf},      {"min", 0, -inf},
  };
  for (Row const& row : rows)
  {
    const CMIDICCSetting original = MakeSetting();
    CMemDataObject saved;
    original.Serialize(saved);
    if (std::string(row.key) == "min" || std::string(row.key) == "max")
      saved.WriteDouble(row.key, row.doubleValue);
    else
      saved.WriteInt(row.key, row.intValue);

    // The target already equals the saved original apart from the altered item, so any difference
    // or event could come only from the refused value.
    CMIDICCSetting setting = MakeSetting();
    CChangeCounter counter(setting);
    EXPECT_FALSE(setting.DeSerialize(saved)) << row.key << " " << row.intValue << " " << row.doubleValue;
    ExpectSameFields(setting, original);
    EXPECT_EQ(counter.mCount, 0) << row.key;
  }
}

// Setters have no result to report a bad value with, so they move it to the nearest bound: channel
// 1000 becomes 16 and number 5000 becomes 127. Infinities become the largest finite doubles, and
// after NaN the maximum still reads as that value. What the setters leave behind must load again,
// since loading refuses values that are not finite.
TEST(CMIDICCSettingTest, SettersClampToWhatAStoredSettingHolds)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double largest = std::numeric_limits<double>::max();
  CMIDICCSetting setting = MakeSetting();
  setting.SetChannel(-5);
  EXPECT_EQ(setting.GetChannel(), 0);
  setting.SetChannel(1000);
  EXPECT_EQ(setting.GetChannel(), 16);
  setting.SetNumber(5000);
  EXPECT_EQ(setting.GetNumber(), 127);
  setting.SetNumber(INT_MIN);
  EXPECT_EQ(setting.GetNumber(), 0);
  setting.SetMin(-inf);
  EXPECT_EQ(setting.GetMin(), -largest);
  setting.SetMax(inf);
  EXPECT_EQ(setting.GetMax(), largest);
  setting.SetMax(nan);
  EXPECT_EQ(setting.GetMax(), largest);
  CMemDataObject saved;
  ASSERT_TRUE(setting.Serialize(saved));
  CMIDICCSetting loaded;
  EXPECT_TRUE(loaded.DeSerialize(saved));
  ExpectSameFields(loaded, setting);
}

// The curve and type setters store numbers that have no name, here 13 and 3, and the refusal comes
// when saving. Only the item in question is left out: "max" and "type" are written although the
// curve failed, so a false result can come with a partly filled object.
TEST(CMIDICCSettingTest, SerializeRefusesCurveOrTypeOutsideTheTables)
{
  CMIDICCSetting setting;
  setting.SetCurve(13);
  CMemDataObject saved;
  EXPECT_FALSE(setting.Serialize(saved));
  EXPECT_FALSE(saved.HasItem("curve"));
  EXPECT_TRUE(saved.HasItem("max"));
  EXPECT_TRUE(saved.HasItem("type"));

  CMIDICCSetting typed;
  typed.SetType(3);
  CMemDataObject savedType;
  EXPECT_FALSE(typed.Serialize(savedType));
  EXPECT_FALSE(savedType.HasItem("type"));
}

// The default automation flag is separate from the current one. Here the current flag is off, but
// the input's default, on, passes through the copy and the assignment. The version 2 data holds no
// automation item, so loading takes that default and turns automation on.
TEST(CMIDICCSettingTest, CopiesKeepTheDefaultAutomationFlag)
{
  CInputMIDICCSetting input;
  input.SetAutomationEnabled(false);
  CMIDICCSetting copy(input);
  CMIDICCSetting assigned;
  assigned = copy;

  CMemDataObject old;
  old.WriteInt("version", 2);
  old.WriteInt("channel", 0);
  old.WriteInt("number", 0);
  old.WriteBool("enabled", false);
  old.WriteString("curve", "Linear");
  old.WriteDouble("min", 0.0);
  old.WriteDouble("max", 0.0);
  old.WriteString("type", "CC");
  EXPECT_TRUE(assigned.DeSerialize(old));
  EXPECT_TRUE(assigned.IsAutomationEnabled());
}

// An undo step holds only the items that changed: the others keep their values and are not missing.
TEST(CMIDICCSettingTest, IncrementalStepChangesOnlyItsItems)
{
  struct Row
  {
    char const* name;
    char const* key;
    int channel;        // written when key is "channel"
    char const* curve;  // written when key is "curve"
    bool result;
    int expectedChannel;
    int expectedCurve;
  };
  // Starting from channel 5 and curve 9, each step alters at most its own field. An unknown curve
  // keeps 9 here, whereas a full load would fall back to 6. Refused items give false, but absent
  // ones do not.
  const Row rows[] = {
      {"channel alone", "channel", 3, nullptr, true, 3, 9},
      {"curve alone", "curve", 0, "Square", true, 5, 8},
      {"channel out of range", "channel", 99, nullptr, false, 5, 9},
      {"unknown curve", "curve", 0, "Wobbly", false, 5, 9},
  };
  for (Row const& row : rows)
  {
    CMIDICCSetting setting = MakeSetting();
    // The row's curve decides which kind of item is written: text when it is set, otherwise the
    // channel number.
    Corvel::Serialization::CIncrementalMemDataObject step(nullptr, true, nullptr);
    ASSERT_TRUE(step.IsIncremental());
    if (row.curve != nullptr)
      step.WriteString(row.key, row.curve);
    else
      step.WriteInt(row.key, row.channel);
    EXPECT_EQ(setting.DeSerialize(step), row.result) << row.name;
    EXPECT_EQ(setting.GetChannel(), row.expectedChannel) << row.name;
    EXPECT_EQ(setting.GetCurve(), row.expectedCurve) << row.name;
    EXPECT_EQ(setting.GetNumber(), 74) << row.name;
    EXPECT_EQ(setting.GetType(), 2) << row.name;
    EXPECT_TRUE(setting.IsMidiEnabled()) << row.name;
    EXPECT_EQ(setting.GetMin(), -3.5) << row.name;
    EXPECT_EQ(setting.GetMax(), 12.25) << row.name;
  }
}

} // namespace

#include "Audio/VirtualSlot.h"

namespace {

// The assignment interface's operations keep their documented order.
TEST(CMIDICCSettingTest, InterfaceOperationsInSlotOrder)
{
  using Corvel::Audio::Plugin::IMIDICCSetting;
  // Slot numbers are read from member function pointers, whose layout depends on the C++ ABI, so
  // elsewhere the test is skipped instead of failing.
  if (!CorvelTest::kVirtualSlotsKnown)
    GTEST_SKIP() << "virtual slots unknown on this ABI";
  // The position in this list is the expected slot, from SetMidiEnabled at 0 to GetChangedEvent at
  // 16. Inserting or moving a virtual function shifts those after it, and code built against the
  // old order would then call the wrong one. New operations therefore belong at the end.
  const std::ptrdiff_t slots[] = {
      CorvelTest::VirtualSlot(&IMIDICCSetting::SetMidiEnabled), CorvelTest::VirtualSlot(&IMIDICCSetting::IsMidiEnabled),
      CorvelTest::VirtualSlot(&IMIDICCSetting::GetType),        CorvelTest::VirtualSlot(&IMIDICCSetting::SetType),
      CorvelTest::VirtualSlot(&IMIDICCSetting::GetChannel),     CorvelTest::VirtualSlot(&IMIDICCSetting::SetChannel),
      CorvelTest::VirtualSlot(&IMIDICCSetting::GetNumber),      CorvelTest::VirtualSlot(&IMIDICCSetting::SetNumber),
      CorvelTest::VirtualSlot(&IMIDICCSetting::SetAutomationEnabled),
      CorvelTest::VirtualSlot(&IMIDICCSetting::IsAutomationEnabled),
      CorvelTest::VirtualSlot(&IMIDICCSetting::GetCurve),       CorvelTest::VirtualSlot(&IMIDICCSetting::SetCurve),
      CorvelTest::VirtualSlot(&IMIDICCSetting::GetMin),         CorvelTest::VirtualSlot(&IMIDICCSetting::SetMin),
      CorvelTest::VirtualSlot(&IMIDICCSetting::GetMax),         CorvelTest::VirtualSlot(&IMIDICCSetting::SetMax),
      CorvelTest::VirtualSlot(&IMIDICCSetting::GetChangedEvent)};
  for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(sizeof(slots) / sizeof(slots[0])); ++i)
    EXPECT_EQ(slots[i], i) << "operation " << i;
}

} // namespace
