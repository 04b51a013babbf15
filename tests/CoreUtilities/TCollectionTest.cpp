/*
 * Checks containers that own their items and show them through an interface. TCollection holds
 * separate objects by pointer, TDynamicCollection keeps its elements in a dynamic vector that can
 * be resized, and TDestroyAdapter ties one object to a deletable handle. CCounted tracks live
 * instances in a static counter, which the tests using it set to 0 first.
 */
#include "Corvel/CoreUtilities/TCollection.h"

#include <gtest/gtest.h>

#include "Corvel/Core/CDirty.h"
#include "Corvel/CoreUtilities/TDestroyAdapter.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"

using namespace Corvel;
using namespace Corvel::CoreUtilities;

namespace {

struct CCounted
{
  static int sLive;
  CCounted() { ++sLive; }
  CCounted(CCounted const&) { ++sLive; }
  CCounted& operator=(CCounted const&) = default;
  virtual ~CCounted() { --sLive; }
};
int CCounted::sLive = 0;

TEST(TCollectionTest, OwnsItsItems)
{
  CCounted::sLive = 0;
  {
    TCollection<CCounted, CCounted> collection(3);
    EXPECT_EQ(collection.GetCount(), 3);
    EXPECT_EQ(CCounted::sLive, 3);
    Containers::IConstVector<CCounted> const& view = collection;
    // Equal addresses show that the interface gives the stored item and not a copy.
    EXPECT_EQ(&view.GetItem(1), collection.GetObject(1));
  }
  EXPECT_EQ(CCounted::sLive, 0);

  // The array and its items pass to the collection, so the test deletes neither. The null slot
  // still counts: GetCount is 3 with two objects.
  CCounted** items = new CCounted*[3]{new CCounted, nullptr, new CCounted};
  {
    TCollection<CCounted, CCounted> adopted(items, 3);
    EXPECT_EQ(adopted.GetCount(), 3);
  }
  EXPECT_EQ(CCounted::sLive, 0) << "null items are skipped";
}

TEST(TCollectionTest, DirtyFlagsThroughTheirInterface)
{
  TCollection<Core::CDirty, Core::IDirty> flags(2);
  Containers::IVector<Core::IDirty>& vector = flags;
  EXPECT_FALSE(vector.GetItem(1).IsDirty());
  vector.GetItem(1).SetDirty();
  EXPECT_TRUE(flags.GetObject(1)->IsDirty());
  vector.GetItem(1).ClearDirty();
  EXPECT_FALSE(vector.GetItem(1).IsDirty());

  TCollection<Core::CDirty, Core::IDirty, Containers::IConstVector<Core::IDirty>> readOnly(1);
  Containers::IConstVector<Core::IDirty> const& constView = readOnly;
  EXPECT_FALSE(constView.GetItem(0).IsDirty());
}

TEST(TCollectionTest, DynamicCollectionCopiesElements)
{
  TDynamicCollection<Core::CDirty, Core::IDirty> flags(2);
  flags.GetItem(1).SetDirty();
  // Growing from 2 to 5 moves the elements to new storage, so a reference from GetItem must be
  // fetched again.
  flags.SetSize(5, false);
  EXPECT_EQ(flags.GetCount(), 5);
  EXPECT_TRUE(flags.GetItem(1).IsDirty()) << "elements survive a reallocation";
  EXPECT_FALSE(flags.GetItem(4).IsDirty());

  TDynamicCollection<Core::CDirty, Core::IDirty> copy(flags);
  EXPECT_EQ(copy.GetCount(), 5);
  EXPECT_TRUE(copy.GetItem(1).IsDirty());
  EXPECT_NE(&copy.GetItem(1), &flags.GetItem(1));

  // The vector type decides what a resize keeps: with the non-copying one, the flag set on element
  // 0 is lost.
  TDynamicCollection<Core::CDirty, Core::IDirty, Containers::IVector<Core::IDirty>,
                     Core::TNCDynamicVector<Core::CDirty>>
      refilled(1);
  refilled.GetItem(0).SetDirty();
  refilled.SetSize(4, false);
  EXPECT_FALSE(refilled.GetItem(0).IsDirty()) << "non-copying vector starts over";
}

TEST(TCollectionTest, DestroyAdapterDeletesItsObject)
{
  CCounted::sLive = 0;
  Core::IDestroy* keeper = new TDestroyAdapter<CCounted>(new CCounted);
  EXPECT_EQ(CCounted::sLive, 1);
  // The delete through IDestroy has to reach the CCounted inside, which brings the count back to
  // 0.
  delete keeper;
  EXPECT_EQ(CCounted::sLive, 0);
}

} // namespace
