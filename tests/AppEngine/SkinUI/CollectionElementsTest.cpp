// COLLECTION and FOREACH in skin documents, through the handler's element table: items built as small
// skins of their own, their count changes, their layout in the enclosing row (one pass per resize), the load
// report of an item with errors, their windows, and the template item.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AppEngine/SkinUI/RealElementsTestSupport.h"
#include "Corvel/AppEngine/CSkinCollection.h"
#include "Corvel/AppEngine/SkinUI/CGUISubSkinLightWidget.h"
#include "Corvel/AppEngine/SkinUI/CSkinUICollectionItemFactory.h"
#include "Corvel/GUI/ILightWidget.h"
#include "Corvel/GUI/IObject.h"
#include "Corvel/Layout/CGroupLayoutCell.h"
#include "Corvel/Layout/CLayoutCell.h"
#include "Platform/AppKit/AppKit.h"
#include "Support/ThreadTime.h"

namespace SkinUICollectionElementsTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngine;
using namespace Corvel::AppEngine::Testing;

class SkinUICollections : public ::testing::Test, public CRealElementsSkin
{
protected:
  CSkinCollectionBase* Collection(char const* name)
  {
    return dynamic_cast<CSkinCollectionBase*>(Find<DataModel::IConstCollection>(name));
  }
  // Null stands for two cases, a collection without a factory and an item of another type; callers
  // that read the item's skin data assert on it first.
  CSkinUICollectionItem* Item(CSkinCollectionBase& collection, int index)
  {
    ISkinCollectionItemFactory* const factory = collection.GetItemFactory();
    return factory != nullptr ? dynamic_cast<CSkinUICollectionItem*>(factory->GetItem(index)) : nullptr;
  }
  std::vector<bool> Existing(std::vector<std::string> const& names)
  {
    std::vector<bool> result;
    for (std::string const& name : names)
      result.push_back(Has(name.c_str()));
    return result;
  }
};

// Records what a listener sees of the items when it runs.
struct SCountChanging : Core::TIArgCommand<int>
{
  // Each entry joins the count passed in with what mLook reports at that moment: "3:000" is an
  // announced count of 3 while none of the three names exists yet.
  void Execute(int count) override { mSeen.push_back(std::to_string(count) + ":" + mLook()); }
  std::function<std::string()> mLook;
  std::vector<std::string> mSeen;
};
struct SItemsChanged : Core::ICommand
{
  void Execute() override { mSeen.push_back(mLook()); }
  std::function<std::string()> mLook;
  std::vector<std::string> mSeen;
};

// The collection starts empty, so the tests drive it with SetCount. $item_id$ becomes the item's
// own name, which gives parameters such as c[0].gain. The widget is 10 wide, so n items take 10 *
// n in the row. The link ties each item to sink, an object outside the collection.
std::string const kGainItems = "<SKIN><PARAM id='sink'/>"
                               "<ROW id='r'><COLLECTION id='c' count='0'><PARAM id='$item_id$.gain'/>"
                               "<PARAM_LINK from='$item_id$.gain' to='sink'/><WIDGET width='10' height='5'/>"
                               "</COLLECTION></ROW></SKIN>";

TEST_F(SkinUICollections, CountChangesBuildAndDropNamedItems)
{
  ASSERT_TRUE(Load(kGainItems)) << ::testing::PrintToString(Errors());
  CSkinCollection* const collection = dynamic_cast<CSkinCollection*>(Collection("c"));
  ASSERT_NE(nullptr, collection);
  ASSERT_NE(nullptr, collection->GetItemFactory());
  std::vector<std::string> const names = {"c[0].gain", "c[1].gain", "c[2].gain"};
  // Both listeners share this probe, which turns the three names into three digits: "100" means
  // that of these c[0].gain alone exists.
  auto const look = [this, &names]() {
    std::string text;
    for (bool exists : Existing(names))
      text += exists ? "1" : "0";
    return text;
  };
  SCountChanging changing;
  changing.mLook = look;
  SItemsChanged changed;
  changed.mLook = look;
  collection->GetCountChangingEvent().AddListener(&changing);
  collection->GetItemsChangedEvent().AddListener(&changed);

  collection->SetCount(3);
  EXPECT_EQ(std::vector<bool>({true, true, true}), Existing(names));
  EXPECT_FALSE(Has("c[3].gain"));
  // Setting the count it already has must raise neither event: the records below hold two entries
  // for three SetCount calls.
  collection->SetCount(3);
  collection->SetCount(1);
  EXPECT_EQ(std::vector<bool>({true, false, false}), Existing(names));
  EXPECT_EQ(1, collection->GetItemFactory()->GetCount());
  // Going from 0 to 3, the listener gets 3 while no item exists; going from 3 to 1, it gets 1
  // while all three still do, so it can still reach the items about to go.
  EXPECT_EQ(std::vector<std::string>({"3:000", "1:111"}), changing.mSeen) << "new count before the items change";
  EXPECT_EQ(std::vector<std::string>({"111", "100"}), changed.mSeen) << "fired once per change, after it";

  // The listeners are locals of this test, while the collection belongs to the fixture's skin and
  // lives longer, so they are taken off before they are destroyed.
  collection->GetCountChangingEvent().RemoveAllListenersOf(&changing);
  collection->GetItemsChangedEvent().RemoveAllListenersOf(&changed);
}

TEST_F(SkinUICollections, ItemsInARowFollowEachOther)
{
  ASSERT_TRUE(Load(kGainItems)) << ::testing::PrintToString(Errors());
  CSkinCollection* const collection = dynamic_cast<CSkinCollection*>(Collection("c"));
  ASSERT_NE(nullptr, collection);
  collection->SetCount(3);
  // Growing in two steps makes items 3 and 4 join a row that already holds items 0 to 2; placed
  // anywhere but behind them, they would fail the positions checked below.
  collection->SetCount(5);
  Layout::CGroupLayoutCell* const row = LastTopLevelCell<Layout::CGroupLayoutCell>();
  ASSERT_NE(nullptr, row);
  EXPECT_TRUE(row->IsLayoutEnabled()) << "the layout is switched back on after the resize";
  row->Layout(row->GetPosition());
  for (int i = 0; i < 5; ++i)
  {
    CSkinUICollectionItem* const item = Item(*collection, i);
    ASSERT_NE(nullptr, item) << i;
    // An item keeps root cells of its own. Each item here is one WIDGET, hence one cell, and item
    // 3 starts 3 * 10 = 30 to the right of the row's edge.
    std::vector<Layout::ILayoutCell*> const& cells = item->GetSkinData().GetRootCells();
    ASSERT_EQ(1u, cells.size()) << i;
    EXPECT_EQ(row->GetPosition().GetX() + 10 * i, cells[0]->GetPosition().GetX()) << "item " << i;
  }
  EXPECT_EQ(50, row->GetSize().mWidth);
}

// A leaf that counts how often its container places it: once per layout pass of the container.
class CPlacementCounter : public Layout::CLayoutCell
{
public:
  // Counts first, then leaves the placing to the base class, so the cell still takes its room in
  // the row.
  void ComputeLayout(Core::C2DPoint const& origin, Core::C2DPoint const& position) override
  {
    ++mPlacements;
    CLayoutCell::ComputeLayout(origin, position);
  }
  int mPlacements = 0;
};

TEST_F(SkinUICollections, AResizeLaysTheParentOutOnce)
{
  ASSERT_TRUE(Load(kGainItems)) << ::testing::PrintToString(Errors());
  CSkinCollection* const collection = dynamic_cast<CSkinCollection*>(Collection("c"));
  Layout::CGroupLayoutCell* const row = LastTopLevelCell<Layout::CGroupLayoutCell>();
  ASSERT_NE(nullptr, collection);
  ASSERT_NE(nullptr, row);
  ASSERT_TRUE(row->IsLayoutEnabled());
  CPlacementCounter counter;
  counter.SetFixedSize(Core::C2DSize(1, 1));
  // The row's insertion point is kept, cleared for this one AddCell and put back, so that items
  // added later go in by the same insertion point as without the counter.
  Layout::ILayoutCell* const insertAfter = row->GetInsertAfter();
  row->SetInsertAfter(nullptr);
  row->AddCell(&counter, nullptr, 0);
  row->SetInsertAfter(insertAfter);

  // Two growths and one shrink, so both directions are held to a single pass. Widths are 10 per
  // item plus 1 for the counter: 5 items give 51, 7 give 71 and 2 give 21.
  struct SStep
  {
    int mCount;
    int mWidth;
  } const steps[] = {{5, 51}, {7, 71}, {2, 21}};
  for (SStep const& step : steps)
  {
    counter.mPlacements = 0;
    collection->SetCount(step.mCount);
    // The steps add five items, add two and remove five; a layout pass per item would count 5, 2
    // and 5 here instead of 1.
    EXPECT_EQ(1, counter.mPlacements) << "to " << step.mCount;
    EXPECT_EQ(step.mWidth, row->GetSize().mWidth) << "to " << step.mCount;
  }
  // The counter is a local object and the row outlives it, so it has to leave the row before the
  // test returns.
  row->RemoveCell(&counter, false);
}

// Answers every message box with its first button and records "title|text".
void RecordMessageBox(id window, void* context)
{
  Platform::AppKit::SAlertInfo info;
  if (Platform::AppKit::GetAlertInfo(window, info))
    static_cast<std::vector<std::string>*>(context)->push_back(info.mMessageText + "|" + info.mInformativeText);
  // Clicked even when the alert's text could not be read: that box is then missing from the
  // record, but it is still answered.
  Platform::AppKit::ClickAlertButton(window, 0);
}

class SkinUICollectionReports : public SkinUICollections
{
protected:
  void SetUp() override
  {
    // Starts from an empty queue. The cases below expect 1 + 2 + 1 = 4 boxes within one test, so
    // eight scripts leave spares.
    Platform::AppKit::ClearModalScripts();
    for (int i = 0; i < 8; ++i)
      Platform::AppKit::PushModalScript(&RecordMessageBox, &mShown);
  }
  // The queued scripts hold a pointer to mShown, which dies with the fixture, so unused ones are
  // cleared before that.
  void TearDown() override { Platform::AppKit::ClearModalScripts(); }
  std::vector<std::string> mShown;
};

// In the first case c[].in, c[0].in and c[2].in exist, so the template and items 0 and 2 find
// their source and item 1 alone reports. In the second, three items want the one name fixed: the
// first to create it gets it and the two others report. In the third, the source is missing for
// the template as well, so a single report ends the build with no slots.
TEST_F(SkinUICollectionReports, AnItemWithErrorsKeepsItsSlotAndShowsItsReport)
{
  struct SCase
  {
    char const* mName;
    char const* mSkin;
    bool mLoads;
    int mSlots;
    std::vector<char const*> mReports;  // a part of each report's text, in order
  } const cases[] = {
      {"an object missing for item 1 only",
       "<SKIN><PARAM id='c[].in'/><PARAM id='c[0].in'/><PARAM id='c[2].in'/>"
       "<COLLECTION id='c' count='3'><PARAM id='$item_id$.x'/><PARAM_LINK from='$item_id$.in' to='$item_id$.x'/>"
       "</COLLECTION></SKIN>",
       true,
       3,
       {"- error: c[1].in: Unknown identifier (object does not exist)."}},
      {"a fixed name in every item",
       "<SKIN><PARAM id='sink'/><COLLECTION id='c' count='3'><PARAM id='$item_id$.x'/><PARAM id='fixed'/>"
       "<PARAM_LINK from='$item_id$.x' to='sink'/><PARAM_LINK from='fixed' to='sink'/></COLLECTION></SKIN>",
       true,
       3,
       {"- error: 'fixed' : this object identifier already exists", "- error: 'fixed' : this object identifier"}},
      // The template item fails too, and with it the build: no item is made.
      {"an object missing for every item",
       "<SKIN><PARAM id='sink'/><COLLECTION id='c' count='3'><PARAM id='$item_id$.x'/>"
       "<PARAM_LINK from='nothere' to='$item_id$.x'/></COLLECTION></SKIN>",
       false,
       0,
       {"- error: nothere: Unknown identifier (object does not exist)."}},
  };
  for (SCase const& test : cases)
  {
    mShown.clear();
    EXPECT_EQ(test.mLoads, Load(test.mSkin)) << test.mName;
    // An assertion rather than an expectation, because the loop below indexes mReports with the
    // positions of mShown.
    ASSERT_EQ(test.mReports.size(), mShown.size()) << test.mName << ": " << ::testing::PrintToString(mShown);
    for (std::size_t i = 0; i < mShown.size(); ++i)
    {
      // A backward search from position 0 can match at position 0 alone, so this checks that the
      // text starts with the title and the separator.
      EXPECT_EQ(0u, mShown[i].rfind("CVML Loading Error|", 0)) << test.mName << ": " << mShown[i];
      EXPECT_NE(std::string::npos, mShown[i].find(test.mReports[i])) << test.mName << ": " << mShown[i];
    }
    // The identifier errors of items belong in the message box; finding them in the skin's log as
    // well would mean that they are reported twice.
    for (std::string const& error : Errors())
      EXPECT_EQ(std::string::npos, error.find("identifier")) << test.mName << ": in the skin's log: " << error;
    CSkinCollectionBase* const collection = Collection("c");
    ASSERT_NE(nullptr, collection) << test.mName;
    ASSERT_NE(nullptr, collection->GetItemFactory()) << test.mName;
    ASSERT_EQ(test.mSlots, collection->GetItemFactory()->GetCount()) << test.mName;
    for (int i = 0; i < test.mSlots; ++i)
    {
      EXPECT_NE(nullptr, Item(*collection, i)) << test.mName << ": item " << i;
      // Items that reported an error keep their own parameter too: c[1].x exists in the first case
      // although its link could not be made.
      EXPECT_TRUE(Has(("c[" + std::to_string(i) + "].x").c_str())) << test.mName << ": item " << i;
    }
  }
}

// The COLLECTION lacks an id and the FOREACH names no collection_id, so the skin holds one refused
// element of each kind, followed by an ordinary ROW.
TEST_F(SkinUICollections, ARefusedCollectionLeavesNoFactoryBehind)
{
  // The model side refuses both and drops their content; the build pass must not reach the dropped factories.
  EXPECT_FALSE(Load("<SKIN><COLLECTION count='2'><WIDGET/></COLLECTION><FOREACH id='f'><WIDGET/></FOREACH>"
                    "<ROW/></SKIN>"));
  EXPECT_TRUE(Logged(0, "Cannot create collection, id field is empty."));
}

TEST_F(SkinUICollections, WindowsOfItemsBuiltAfterTheSkinOpenAtOnce)
{
  ASSERT_TRUE(Load("<SKIN><COLLECTION id='c' count='1'><WINDOW width='40' height='30'/></COLLECTION></SKIN>"))
      << ::testing::PrintToString(Errors());
  CSkinCollection* const collection = dynamic_cast<CSkinCollection*>(Collection("c"));
  ASSERT_NE(nullptr, collection);
  // Item 0 comes with the skin's load, item 1 from this call when the skin is already up; the loop
  // holds both to the same result.
  collection->SetCount(2);
  for (int i = 0; i < 2; ++i)
  {
    CSkinUICollectionItem* const item = Item(*collection, i);
    ASSERT_NE(nullptr, item) << i;
    ASSERT_EQ(1u, item->GetSkinData().GetChildObjects().size()) << i;
    GUI::ISystemObject* const window = dynamic_cast<GUI::ISystemObject*>(item->GetSkinData().GetChildObjects()[0]);
    ASSERT_NE(nullptr, window) << i;
    EXPECT_TRUE(window->IsCreated()) << "item " << i;
  }
}

// The count of f is the smallest of its sources' counts: 4 and 2 give 2, 4 and 5 give 4, 1 and 5
// give 1. Inside the FOREACH, $a_item_id$ and $b_item_id$ name the items of a and b at the same
// index. max='9' leaves room for the value 7 sent through a link.
TEST_F(SkinUICollections, ForEachFollowsItsSmallestSource)
{
  ASSERT_TRUE(Load("<SKIN><PARAM id='sink' max='9'/>"
                   "<COLLECTION id='a' count='4'><PARAM id='$item_id$.gain' max='9'/></COLLECTION>"
                   "<COLLECTION id='b' count='2'><PARAM id='$item_id$.gain' max='9'/></COLLECTION>"
                   "<FOREACH id='f' collection_id='a;b'><PARAM id='$item_id$.x' max='9'/>"
                   "<PARAM_LINK from='$a_item_id$.gain' to='$item_id$.x'/>"
                   "<PARAM_LINK from='$b_item_id$.gain' to='sink'/></FOREACH></SKIN>"))
      << ::testing::PrintToString(Errors());
  CSkinCollectionBase* const forEach = Collection("f");
  CSkinCollection* const b = dynamic_cast<CSkinCollection*>(Collection("b"));
  CSkinCollection* const a = dynamic_cast<CSkinCollection*>(Collection("a"));
  ASSERT_NE(nullptr, forEach);
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(2, forEach->GetCount());
  b->SetCount(5);
  EXPECT_EQ(4, forEach->GetCount());
  EXPECT_NE(nullptr, Item(*forEach, 3));
  // Item 3 of f did not exist after the load, so this checks a link that was made when b grew.
  DataModel::Objects::ICaptureParam* const source = Find<DataModel::Objects::ICaptureParam>("a[3].gain");
  DataModel::Objects::ICaptureParam* const target = Find<DataModel::Objects::ICaptureParam>("f[3].x");
  ASSERT_NE(nullptr, source);
  ASSERT_NE(nullptr, target);
  source->SetValue(7);
  EXPECT_EQ(7, target->GetValue()) << "item 3 of f is linked to item 3 of a";
  // Shrinking a removes parameters that links in f read from, so f has to drop its own items along
  // with them.
  a->SetCount(1);
  EXPECT_EQ(1, forEach->GetCount());
  EXPECT_FALSE(Has("f[1].x"));
  EXPECT_FALSE(Has("a[1].gain"));
}

TEST_F(SkinUICollections, TheTemplateItemLivesBetweenPrecompileAndRemoval)
{
  ASSERT_TRUE(Load(kGainItems)) << ::testing::PrintToString(Errors());
  CSkinCollectionBase* const collection = Collection("c");
  ASSERT_NE(nullptr, collection);
  EXPECT_FALSE(Has("c[].gain")) << "removed by the build";
  // The count is 0, yet the factory holds one item after this call: the template, whose id has
  // empty brackets.
  EXPECT_TRUE(collection->Precompile());
  EXPECT_TRUE(Has("c[].gain"));
  // Kept to compare identity, since a new template in place of the first would also give a count
  // of 1.
  ISkinCollectionItem* const item = collection->GetItemFactory()->GetItem(0);
  EXPECT_TRUE(collection->Precompile());
  EXPECT_EQ(1, collection->GetItemFactory()->GetCount()) << "a second Precompile does nothing";
  EXPECT_EQ(item, collection->GetItemFactory()->GetItem(0));
  collection->DisconnectTemplateItem();
  collection->RemoveTemplateItem();
  EXPECT_FALSE(Has("c[].gain"));
  EXPECT_EQ(0, collection->GetItemFactory()->GetCount());
  EXPECT_FALSE(collection->HasTemplateItem());
}

TEST_F(SkinUICollections, ItemsHoldingSubSkinsShowThemAndAreRemovedCleanly)
{
  // The nested skin travels as attribute text, so its angle brackets are escaped, and its single
  // quotes can stand inside the double-quoted value.
  std::string const subSkin = "<CVML_WIDGET innerCVML=\"&lt;SKIN width='50' height='30'/&gt;\" width='50' height='30'/>";
  struct SRow
  {
    char const* mName;
    std::string mSkin;
  } const rows[] = {
      {"one item", "<SKIN><ROW id='r'><COLLECTION id='c' count='1'>" + subSkin + "</COLLECTION></ROW></SKIN>"},
      {"no item", "<SKIN><ROW id='r'><COLLECTION id='c' count='0'>" + subSkin + "</COLLECTION></ROW></SKIN>"},
      {"for each", "<SKIN><COLLECTION id='a' count='2'><PARAM id='$item_id$.x'/></COLLECTION><ROW id='r'>"
                   "<FOREACH id='c' collection_id='a'>" + subSkin + "</FOREACH></ROW></SKIN>"},
      {"window", "<SKIN><COLLECTION id='c' count='1'><CVML_WINDOW visible='false' innerCVML=\"&lt;SKIN width='20'"
                 " height='20'/&gt;\"/></COLLECTION></SKIN>"},
  };
  for (SRow const& row : rows)
  {
    ASSERT_TRUE(Load(row.mSkin)) << row.mName << ::testing::PrintToString(Errors());
    CSkinCollectionBase* const collection = Collection("c");
    ASSERT_NE(nullptr, collection) << row.mName;
    // A FOREACH gives null here: its count follows collection a, so it stays at two items and is
    // not resized by hand.
    if (CSkinCollection* const counted = dynamic_cast<CSkinCollection*>(collection))
    {
      // Up, down and up again, so item 1 is removed and then built anew under the same id. The row
      // that started with no item ends with two as well.
      counted->SetCount(3);
      counted->SetCount(1);
      counted->SetCount(2);
    }
    for (int i = 0; i < collection->GetItemFactory()->GetCount(); ++i)
    {
      CSkinUICollectionItem* const item = Item(*collection, i);
      ASSERT_NE(nullptr, item) << row.mName << " " << i;
      if (std::string(row.mName) != "window")
      {
        EXPECT_EQ(1u, item->GetSkinData().GetRootCells().size()) << row.mName << " " << i;
      }
      // Exactly one loaded sub-skin per item is wanted: 0 would mean an item that shows nothing.
      int loaded = 0;
      for (GUI::ILightWidget* widget : item->GetSkinData().GetLightWidgets())
        if (CGUISubSkinLightWidget* const subSkin = dynamic_cast<CGUISubSkinLightWidget*>(widget))
          loaded += subSkin->IsLoaded() ? 1 : 0;
      EXPECT_EQ(1, loaded) << row.mName << " " << i << ": the item shows its sub-skin";
    }
  }
  mHost.mSkin.Unload();
}

// Counts whose teardown took minutes while each removal laid its group out again (the time grew with the square
// of the count), and seconds that a teardown in one pass keeps well under on a loaded machine.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr char const* kManyItems = "1000";
constexpr char const* kManySubSkins = "300";
// Instrumented code runs slower, so this build gets half the small widgets and twice the time.
constexpr double kTeardownSeconds = 10.0;
#else
constexpr char const* kManyItems = "2000";
constexpr char const* kManySubSkins = "500";
constexpr double kTeardownSeconds = 5.0;
#endif

// Releasing a skin lays none of its groups out again: a large collection goes in one pass.
TEST_F(SkinUICollections, ReleasingALargeCollectionLaysNothingOut)
{
  struct SRow
  {
    char const* mName;
    std::string mSkin;
  } const rows[] = {
      {"small widgets", std::string("<SKIN><COLUMN><COLLECTION id='c' count='") + kManyItems +
                            "'><WIDGET width='2' height='2'/></COLLECTION></COLUMN></SKIN>"},
      {"sub-skins", std::string("<SKIN><COLUMN><COLLECTION id='c' count='") + kManySubSkins +
                        "'><CVML_WIDGET innerCVML=\"&lt;SKIN width='4' height='3'/&gt;\" width='4' height='3'/>"
                        "</COLLECTION></COLUMN></SKIN>"},
  };
  for (SRow const& row : rows)
  {
    ASSERT_TRUE(Load(row.mSkin)) << row.mName << ::testing::PrintToString(Errors());
    // The clock starts after the load, so building the items is not counted. It measures this
    // thread's CPU time rather than elapsed time, so waiting for a busy machine weighs little.
    const double started = CorvelTest::ThreadCPUSeconds();
    mHost.mSkin.Unload();
    const double seconds = CorvelTest::ThreadCPUSeconds() - started;
    EXPECT_LT(seconds, kTeardownSeconds) << row.mName;
  }
}

} // namespace
} // namespace SkinUICollectionElementsTestUnit
