/*
 * Exercises reference-counted items that hold a value and delete themselves when the last
 * reference is released. Text items must own a copy of their text, and items with an OwnedPtr must
 * delete the object along with themselves. RefCountItemPtr is checked by reading the count after
 * each copy, assignment and reset. The last two tests run MTRefCountItem from two threads at once.
 */
#include "Corvel/Core/RefCountItem.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/RefCountItemPtr.h"

using namespace Corvel::Core;

namespace {

// Counts destructions through a pointer to an outside counter, which is still readable after the
// probe is gone. The counter is atomic because probes may be destroyed on different threads.
class CProbe
{
public:
  explicit CProbe(std::atomic<int>* destroyed) : mDestroyed(destroyed) {}
  virtual ~CProbe() { ++*mDestroyed; }

private:
  std::atomic<int>* mDestroyed;
};

using CTextItem = RefCountItem<char const*, CCharString>;

TEST(RefCountItemTest, TextItemCopiesTheTextAndNeverGivesNull)
{
  char text[] = "gain";
  IRefCountItem<char const*>* item = new CTextItem(text);
  // Changing the source after construction shows that the item does not point into the caller's
  // buffer.
  text[0] = 'p';
  EXPECT_STREQ(item->GetValue(), "gain");
  EXPECT_STREQ(item->GetValueConst(), "gain");
  EXPECT_STREQ(item->GetConstValue(), "gain");
  // A new item starts with one reference, which belongs to its creator. Release returns the count
  // that is left, so 0 means the item has been deleted and must not be touched again.
  EXPECT_EQ(item->GetRefCount(), 1);
  EXPECT_EQ(item->Release(), 0);

  // Null and empty text both have to come back as a non-null empty string.
  for (char const* source : {"", static_cast<char const*>(nullptr)})
  {
    IRefCountItem<char const*>* empty = new CTextItem(source);
    ASSERT_NE(empty->GetValue(), nullptr);
    EXPECT_STREQ(empty->GetValue(), "");
    empty->Release();
  }
}

TEST(RefCountItemTest, LastReleaseDeletesTheItemAndItsObject)
{
  std::atomic<int> destroyed{0};
  using CItem = RefCountItem<CProbe const&, OwnedPtr<CProbe>>;
  CItem* item = new CItem(new CProbe(&destroyed));
  EXPECT_EQ(item->AddRef(), 2);
  EXPECT_EQ(item->GetRefCount(), 2);
  CProbe const& value = item->GetValue();
  EXPECT_EQ(&item->GetReference(), &value);
  EXPECT_EQ(item->Release(), 1);
  EXPECT_EQ(destroyed.load(), 0);
  EXPECT_EQ(item->Release(), 0);
  EXPECT_EQ(destroyed.load(), 1);
}

TEST(RefCountItemTest, PointerValueFromOwnedHolder)
{
  std::atomic<int> destroyed{0};
  CProbe* object = new CProbe(&destroyed);
  // With a pointer as value type GetValue hands out the raw pointer, but the item keeps ownership
  // and deletes the object on the last Release.
  auto* item = new MTRefCountItem<CProbe*, OwnedPtr<CProbe>>(object);
  EXPECT_EQ(item->GetValue(), object);
  item->Release();
  EXPECT_EQ(destroyed.load(), 1);
}

// GCC cannot see that the smart pointer's count keeps the item alive after the creator's Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
TEST(RefCountItemTest, PtrAddsBeforeItReleases)
{
  IRefCountItem<char const*>* item = new CTextItem("shared");
  {
    RefCountItemPtr<char const*> first(item);
    item->Release(); // the creator's reference; from here on the pointer holds the item
    // The count went from 1 to 2 when first took the item and back to 1 with the Release. At 1, an
    // assignment that released before adding would reach 0 and delete the item it is about to
    // store.
    IRefCountItem<char const*>* held = first.Get();
    EXPECT_EQ(held->GetRefCount(), 1);
    first = first; // self-assignment keeps the item alive
    EXPECT_EQ(held->GetRefCount(), 1);
    first = held; // storing the held item again keeps it alive
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_STREQ(first->GetValue(), "shared");
    {
      RefCountItemPtr<char const*> second(first);
      EXPECT_EQ(held->GetRefCount(), 2);
      RefCountItemPtr<char const*> third;
      third = second;
      EXPECT_EQ(held->GetRefCount(), 3);
      third.Reset();
      EXPECT_EQ(third.Get(), nullptr);
      EXPECT_EQ(held->GetRefCount(), 2);
    }
    EXPECT_EQ(held->GetRefCount(), 1);
  }
  // item is gone here; AddressSanitizer reports a leak otherwise.
  RefCountItemPtr<char const*> empty;
  EXPECT_FALSE(empty);
}
#pragma GCC diagnostic pop

TEST(RefCountItemTest, ConcurrentReleaseDeletesExactlyOnce)
{
  const int kRounds = 2000;
  std::atomic<int> destroyed{0};
  using CItem = MTRefCountItem<CProbe const&, OwnedPtr<CProbe>>;
  std::vector<CItem*> items;
  for (int i = 0; i < kRounds; ++i)
  {
    CItem* item = new CItem(new CProbe(&destroyed));
    // Each item now has two references, one for each thread to release.
    item->AddRef();
    items.push_back(item);
  }
  std::atomic<bool> go{false};
  std::atomic<int> zeros{0};
  auto releaseAll = [&]() {
    // Both threads wait for the flag, so their releases overlap as much as possible.
    while (!go.load())
      std::this_thread::yield();
    for (CItem* item : items)
      if (item->Release() == 0)
        ++zeros;
  };
  std::thread a(releaseAll);
  std::thread b(releaseAll);
  go = true;
  a.join();
  b.join();
  // For each item exactly one of the two Release calls may return 0. More than 2000 zeros would
  // mean a double delete, fewer a leak.
  EXPECT_EQ(zeros.load(), kRounds);
  EXPECT_EQ(destroyed.load(), kRounds);
}

TEST(RefCountItemTest, ConcurrentAddRefAndReleaseKeepTheCount)
{
  std::atomic<int> destroyed{0};
  auto* item = new MTRefCountItem<CProbe const&, OwnedPtr<CProbe>>(new CProbe(&destroyed));
  // The creator's reference is held throughout, so the count never drops below 1 here. A lost
  // update in any of the 20000 rounds would show as a final count other than 1 or as an early
  // deletion.
  auto churn = [item]() {
    for (int i = 0; i < 20000; ++i)
    {
      item->AddRef();
      item->Release();
    }
  };
  std::thread a(churn);
  std::thread b(churn);
  a.join();
  b.join();
  EXPECT_EQ(item->GetRefCount(), 1);
  EXPECT_EQ(destroyed.load(), 0);
  item->Release();
  EXPECT_EQ(destroyed.load(), 1);
}

} // namespace
