/*
 * Checks the texts and the category that describe a filter, and the changed events sent when they
 * are modified. A fixture counts the events through a command registered as a listener, so a test
 * calls Watch first, sets the counter back to 0 where needed, and compares it after each change.
 * The tests cover reading through two interfaces, the short name that falls back to the name, and
 * assignment from another info. The last one pins the order of the virtual functions, which
 * callers compiled against the interfaces depend on.
 */
#include "Corvel/Audio/DSP/CFilterProductInfo.h"

#include <gtest/gtest.h>

#include "Audio/VirtualSlot.h"
#include "Corvel/Core/TCommand.h"

using namespace Corvel::Audio::DSP;

namespace {

// Counts the changed events of one product info.
class CProductInfoFixture : public ::testing::Test
{
protected:
  // Registers a counting command with the info. Meant for one call per test, because reset deletes
  // the command of an earlier call while the earlier info would still list it.
  void Watch(CFilterProductInfo& info)
  {
    mCommand.reset(new Corvel::Core::TCommand<CProductInfoFixture>(this, &CProductInfoFixture::OnChanged));
    // The info is destroyed first; its event provider frees its entries without touching the command.
    info.GetChangedEvent().AddListener(mCommand.get());
  }
  void OnChanged() { ++mEvents; }

  // Counts up on each event and is not cleared by Watch, so a test that checks several steps sets
  // it to 0 before each.
  int mEvents = 0;
  std::unique_ptr<Corvel::Core::ICommand> mCommand;
};

TEST_F(CProductInfoFixture, FieldsAndTheirDataModelNames)
{
  CFilterProductInfo info("Quorvane Audio", "Spectrum Analyzer", "1.0", "(c) Quorvane", "Analyzer", 0, "SA");
  EXPECT_STREQ(info.GetManufacturer(), "Quorvane Audio");
  EXPECT_STREQ(info.GetName(), "Spectrum Analyzer");
  EXPECT_STREQ(info.GetShortName(), "SA");
  EXPECT_STREQ(info.GetVersion(), "1.0");
  EXPECT_STREQ(info.GetCopyright(), "(c) Quorvane");
  EXPECT_STREQ(info.GetComment(), "Analyzer");
  EXPECT_EQ(info.GetCategory(), 0);
  Corvel::DataModel::Objects::IConstProductInfo const& model = info;
  // Seen through the data model, the identifier is the manufacturer and the full name is the short
  // name, "SA", not "Spectrum Analyzer".
  EXPECT_STREQ(model.GetIdentifier(), "Quorvane Audio");
  EXPECT_STREQ(model.GetFullName(), "SA");
}

TEST_F(CProductInfoFixture, NewInfoIsEmptyWithCategory13)
{
  CFilterProductInfo info;
  EXPECT_STREQ(info.GetName(), "");
  EXPECT_STREQ(info.GetManufacturer(), "");
  EXPECT_STREQ(info.GetShortName(), "");
  EXPECT_STREQ(info.GetComment(), "");
  EXPECT_EQ(info.GetCategory(), 13);
}

TEST_F(CProductInfoFixture, EmptyShortNameReadsAsTheName)
{
  CFilterProductInfo source("Quorvane Audio", "Mixer Channel", "2", nullptr, nullptr, 13, "");
  EXPECT_STREQ(source.GetShortName(), "Mixer Channel");
  // The cast picks construction from the interface, which sees the short name as the getter
  // returns it, already replaced by the name. That makes it a stored text in the copy.
  CFilterProductInfo copy(static_cast<IConstFilterProductInfo const&>(source));
  source.SetName("Renamed");
  EXPECT_STREQ(copy.GetShortName(), "Mixer Channel") << "the copy stores the name as its short name";
}

TEST_F(CProductInfoFixture, SettersNotifyOnlyOnChange)
{
  CFilterProductInfo info("M", "N", "V", "C", "D", 2, nullptr);
  Watch(info);
  struct SStep
  {
    char const* mName;
    // The lambdas in the table capture nothing, so they convert to plain function pointers.
    void (*mApply)(CFilterProductInfo&);
    int mEvents;
  };
  // All steps work on one info, so their order matters. A null description is stored as an empty
  // one, which counts as a change from "D"; setting "" after it changes nothing and sends no
  // event.
  static const SStep kSteps[] = {
      {"same manufacturer", [](CFilterProductInfo& i) { i.SetManufacturer("M"); }, 0},
      {"new manufacturer", [](CFilterProductInfo& i) { i.SetManufacturer("M2"); }, 1},
      {"same name", [](CFilterProductInfo& i) { i.SetName("N"); }, 0},
      {"new name", [](CFilterProductInfo& i) { i.SetName("N2"); }, 1},
      {"same version", [](CFilterProductInfo& i) { i.SetVersion("V"); }, 0},
      {"new version", [](CFilterProductInfo& i) { i.SetVersion("V2"); }, 1},
      {"same description", [](CFilterProductInfo& i) { i.SetDescription("D"); }, 0},
      {"null description", [](CFilterProductInfo& i) { i.SetDescription(nullptr); }, 1},
      {"empty description after null", [](CFilterProductInfo& i) { i.SetDescription(""); }, 0},
      {"same copyright", [](CFilterProductInfo& i) { i.SetCopyright("C"); }, 0},
      {"new copyright", [](CFilterProductInfo& i) { i.SetCopyright("C2"); }, 1},
      {"same category", [](CFilterProductInfo& i) { i.SetCategory(2); }, 0},
      {"new category", [](CFilterProductInfo& i) { i.SetCategory(7); }, 1},
  };
  for (SStep const& step : kSteps)
  {
    mEvents = 0;
    step.mApply(info);
    EXPECT_EQ(mEvents, step.mEvents) << step.mName;
  }
  EXPECT_STREQ(info.GetCopyright(), "C2");
  EXPECT_EQ(info.GetCategory(), 7);
}

TEST_F(CProductInfoFixture, AssignNotifiesPerChangedFieldThenOnceMore)
{
  CFilterProductInfo source("M", "N", "V", "C", "D", 14, "S");
  CFilterProductInfo target("M", "N", "V", "C", "D", 14, "S");
  Watch(target);
  target.Assign(source);
  EXPECT_EQ(mEvents, 1) << "identical info: the final event only";

  CFilterProductInfo other("M2", "N2", "V", "C", "D2", 13, "");
  mEvents = 0;
  target.Assign(other);
  // description, manufacturer, name, short name (now the name) and category changed, then the final one
  EXPECT_EQ(mEvents, 6);
  EXPECT_STREQ(target.GetComment(), "D2");
  EXPECT_STREQ(target.GetManufacturer(), "M2");
  EXPECT_STREQ(target.GetShortName(), "N2");
  EXPECT_EQ(target.GetCategory(), 13);

  mEvents = 0;
  // Assigning an info to itself finds no changed field, sends the one final event and must leave
  // the texts intact.
  target.Assign(target);
  EXPECT_EQ(mEvents, 1);
  EXPECT_STREQ(target.GetName(), "N2");
}

TEST(CFilterProductInfoSlotsTest, OperationsInOrder)
{
  // Slot numbers can be read only where the layout of member function pointers is known, so on
  // other platforms the test is skipped and not failed.
  if (!CorvelTest::kVirtualSlotsKnown)
    GTEST_SKIP() << "virtual slots unknown on this ABI";
  using Corvel::DataModel::IConstObjectInfo;
  using Corvel::DataModel::Objects::IConstProductInfo;
  // Object info: name, comment, changed event, destructor (two slots); then the product texts.
  EXPECT_EQ(CorvelTest::VirtualSlot(&IConstObjectInfo::GetName), 0);
  EXPECT_EQ(CorvelTest::VirtualSlot(&IConstObjectInfo::GetComment), 1);
  EXPECT_EQ(CorvelTest::VirtualSlot(&IConstObjectInfo::GetChangedEvent), 2);
  // From here on just the relative order is checked, not fixed slot numbers.
  EXPECT_LT(CorvelTest::VirtualSlot(&IConstProductInfo::GetVersion),
            CorvelTest::VirtualSlot(&IConstProductInfo::GetCopyright));
  EXPECT_LT(CorvelTest::VirtualSlot(&IConstFilterProductInfo::GetManufacturer),
            CorvelTest::VirtualSlot(&IConstFilterProductInfo::GetShortName));
  EXPECT_LT(CorvelTest::VirtualSlot(&IConstFilterProductInfo::GetShortName),
            CorvelTest::VirtualSlot(&IConstFilterProductInfo::GetCategory));
}

} // namespace
