/*
 * Exercises the dictionary that maps names to dynamic objects: adding, finding, detaching,
 * removing, iterating and clearing. CObject counts its own destruction, which makes visible
 * whether the dictionary or the caller deleted an object, and the fixture listens to the added and
 * removed events to record the names they carry. The mode given to AddObject decides ownership: 1
 * hands the object over, 0 only lends it.
 */
#include "Corvel/AppEngine/CDynamicObjectsDictionary.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "AppEngine/RegistryTestSupport.h"
#include "Corvel/Core/TCommand.h"

namespace Corvel
{
namespace AppEngine
{
namespace
{

using Entry = IConstSkinDynamicObjectsDictionary::Entry;

class CObject : public Runtime::IDynamicObject
{
public:
  // A null counter means the deletion is not counted; any other must outlive the object, since the
  // destructor writes to it.
  explicit CObject(int* destroyed = nullptr) : mDestroyed(destroyed) {}
  ~CObject() override
  {
    if (mDestroyed != nullptr)
      ++*mDestroyed;
  }
  Runtime::IDynamicObject* GetMember(char const*) override { return nullptr; }
  Runtime::IDynamicObject* GetMember(char const*) const override { return nullptr; }

private:
  int* mDestroyed;
};

class CDictionaryTest : public ::testing::Test
{
protected:
  CDictionaryTest()
      : mDictionary(&mLog), mAdded(this, &CDictionaryTest::OnAdded), mRemoved(this, &CDictionaryTest::OnRemoved)
  {
    mDictionary.GetAddedEvent().AddListener(&mAdded);
    mDictionary.GetRemovedEvent().AddListener(&mRemoved);
  }
  ~CDictionaryTest() override
  {
    // The listeners are declared after the dictionary and so are destroyed before it. Taking them
    // off here keeps the dictionary from holding pointers to dead commands while it is torn down.
    mDictionary.GetAddedEvent().RemoveAllListenersOf(&mAdded);
    mDictionary.GetRemovedEvent().RemoveAllListenersOf(&mRemoved);
  }
  void OnAdded(Entry& entry) { mAddedNames.push_back(entry.mName); }
  void OnRemoved(Entry& entry)
  {
    mRemovedNames.push_back(entry.mName);
    // Looks the entry up from inside the event: the dictionary has to notify before it drops the
    // entry. Only the latest removal's answer is kept.
    mFindableWhileRemoved = mDictionary.FindObject(entry.mName) == entry.mObject;
  }

  CoreUtilities::CMemMessageLog mLog;
  CDynamicObjectsDictionary mDictionary;
  Core::TArgCommand<CDictionaryTest, Entry&> mAdded;
  Core::TArgCommand<CDictionaryTest, Entry&> mRemoved;
  std::vector<std::string> mAddedNames;
  std::vector<std::string> mRemovedNames;
  bool mFindableWhileRemoved = false;
};

TEST_F(CDictionaryTest, DuplicateIsRefusedLoggedAndDeleted)
{
  int destroyed = 0;
  EXPECT_TRUE(mDictionary.AddObject("a", new CObject(&destroyed), 1));
  EXPECT_FALSE(mDictionary.AddObject("a", new CObject(&destroyed), 1));
  EXPECT_EQ(1, destroyed) << "the refused owned object is deleted at once";
  EXPECT_EQ(std::vector<std::string>{"'a' : this object identifier already exists, use another identifier."},
            Testing::Texts(mLog));
  EXPECT_EQ(std::vector<std::string>{"a"}, mAddedNames);
  EXPECT_NE(nullptr, mDictionary.FindObject("a"));
  EXPECT_EQ(nullptr, mDictionary.FindObject("A"));
  EXPECT_EQ(nullptr, mDictionary.FindObject(nullptr));
  // The kept object counts into destroyed: it must go while the counter lives.
  mDictionary.ClearObjects();
  EXPECT_EQ(2, destroyed);
}

TEST_F(CDictionaryTest, DetachAndRemoveRespectOwnership)
{
  int destroyed = 0;
  CObject* owned = new CObject(&destroyed);
  // Lives on the stack, so the dictionary must never delete it; mode 0 below tells it so. Its
  // counter is declared earlier and is still alive when this object ends.
  CObject lent(&destroyed);
  mDictionary.AddObject("owned", owned, 1);
  mDictionary.AddObject("lent", &lent, 0);

  int mode = -1;
  EXPECT_EQ(owned, mDictionary.DetachObject("owned", mode));
  EXPECT_EQ(1, mode);
  EXPECT_EQ(0, destroyed);
  EXPECT_EQ(nullptr, mDictionary.FindObject("owned"));
  // Detaching returned ownership to the test together with the old mode 1, so the deletion is now
  // due here.
  delete owned;

  mDictionary.RemoveObject("lent");
  EXPECT_EQ(1, destroyed) << "only the detached object was deleted, by the test";
  EXPECT_TRUE(mFindableWhileRemoved);
  EXPECT_EQ(nullptr, mDictionary.DetachObject("missing", mode));
  mDictionary.RemoveObject("missing");
  // Detaching raises the removed event just as removing does, while a missing name raises none.
  EXPECT_EQ((std::vector<std::string>{"owned", "lent"}), mRemovedNames);
}

TEST_F(CDictionaryTest, IteratorsWalkTheSameEntriesAndClearNotifiesEach)
{
  int destroyed = 0;
  for (int i = 0; i < 40; ++i)
    mDictionary.AddObject(("n" + std::to_string(i)).c_str(), new CObject(&destroyed), 1);
  Containers::IConstIterator<Runtime::IDynamicObject>* objects = mDictionary.CreateConstIterator();
  Containers::IConstValueIterator<char const*>* names = mDictionary.CreateNamesIterator();
  std::set<std::string> seen;
  // Both iterators advance in step, so the name at each position must belong to the object at the
  // same position. No particular order is expected; the set only shows that the 40 names are all
  // different.
  for (objects->First(), names->First(); !objects->IsDone(); objects->Next(), names->Next())
  {
    ASSERT_FALSE(names->IsDone());
    EXPECT_EQ(mDictionary.FindObject(names->GetValue()), objects->GetCurrent());
    seen.insert(names->GetValue());
  }
  EXPECT_TRUE(names->IsDone());
  // The Create methods hand their iterators to the caller, who has to delete them.
  delete objects;
  delete names;
  EXPECT_EQ(40u, seen.size());

  mDictionary.ClearObjects();
  EXPECT_EQ(40, destroyed);
  // Clearing raises the removed event for each of the 40 entries and also deletes the owned
  // objects.
  EXPECT_EQ(40u, mRemovedNames.size());
  EXPECT_EQ(0, mDictionary.GetCount());
  EXPECT_TRUE(mDictionary.AddObject("n1", new CObject(), 1)) << "the dictionary is usable after clearing";
}

} // namespace
} // namespace AppEngine
} // namespace Corvel
