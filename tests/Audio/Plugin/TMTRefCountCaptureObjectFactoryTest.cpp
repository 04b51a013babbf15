/*
 * Tests the factories that pass reference-counted values from setters to an audio thread. A setter
 * installs a new item and the old one goes to a retired list; the audio side checks the changed
 * flag under the shared lock, adds its own reference and drops its previous item. A retired item
 * is deleted by a later collection, once nobody else holds it. The tests check this on one thread
 * for strings, custom properties and curves, then with a setter, an audio thread, a reader and a
 * collector running at once. Counts of live objects show leaks and early deletes.
 */
#include "Corvel/Audio/Plugin/TMTRefCountCaptureObjectFactory.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Corvel/Containers/TPointersValueVector.h"
#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/System/CCriticalSection.h"
#include "PluginTestSupport.h"

using namespace Corvel;
using namespace Corvel::Audio::Plugin;
using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CCustomPropertyInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::IConstCurveInfo;
using DataModel::Objects::IConstCustomPropertyInfo;
using DataModel::Objects::IConstStringInfo;
using DataModel::Objects::IDynamicPropertyValue;
using PluginTest::CountedValue;
using PluginTest::CountingCommand;

namespace TMTRefCountCaptureObjectFactoryTestUnit {
namespace {

// A read-only vector over one info.
template <class I>
class OneInfo : public virtual Containers::IConstVector<I>
{
public:
  // Keeps only a reference, so the info must outlive the vector. The tests pass the vector as a
  // temporary and keep the info in a longer-lived variable.
  explicit OneInfo(I const& info) : mInfo(info) {}
  int GetCount() const override { return 1; }
  I const& GetItem(int) const override { return mInfo; }

private:
  I const& mInfo;
};

// What the audio thread does before a block: take the current item when it changed, drop the one held.
template <class F>
void HandOff(System::CCriticalSection& lock, F& factory, typename F::Item*& held)
{
  // One lock covers the check, the AddRef and the clearing of the flag. It is the same lock the
  // factories were built with, so the current item cannot be swapped and collected between being
  // read and being referenced.
  lock.Lock();
  if (factory.IsChanged())
  {
    typename F::Item* item = factory.GetCurrentItem();
    item->AddRef();
    // Null only on the first hand-off, when nothing has been taken yet.
    if (held != nullptr)
      held->Release();
    held = item;
    // Cleared before unlocking: a value installed after the unlock raises the flag again and is
    // taken on the next call. Clearing it outside the lock could wipe out that newer change.
    factory.ClearChanged();
  }
  lock.Unlock();
}

class StringFactoryTest : public ::testing::Test
{
protected:
  StringFactoryTest()
  {
    mInfo.SetDefaultValue("abc");
    mFactories.reset(new CMTInputStringFactories(OneInfo<IConstStringInfo>(mInfo), &mLock));
    // Attached after construction, so the tests count only the changes they make themselves.
    Factory().GetValueChangedEvent().AddListener(&mChanged);
  }
  // mChanged is declared last and so destroyed first. The listener has to go here, while both it
  // and the factory still exist.
  ~StringFactoryTest() override { Factory().GetValueChangedEvent().RemoveAllListenersOf(&mChanged); }

  CMTInputStringFactories::Factory& Factory() { return mFactories->GetFactory(0); }
  // GetValue hands out a new array that the caller must free with delete[]. A null result becomes
  // "<null>", so it cannot be mistaken for an empty text.
  std::string Value()
  {
    char* copy = Factory().GetValue();
    std::string text = copy != nullptr ? copy : "<null>";
    delete[] copy;
    return text;
  }

  CStringInfo mInfo;
  // Declared before mFactories so that it is destroyed after them; they are given its address.
  System::CCriticalSection mLock;
  std::unique_ptr<CMTInputStringFactories> mFactories;
  CountingCommand mChanged;
};

TEST_F(StringFactoryTest, StartsWithTheInfoDefaultAndTheChangedFlag)
{
  EXPECT_EQ("abc", Value());
  // A new factory counts as changed, which is what makes the first HandOff take the default item.
  EXPECT_TRUE(Factory().IsChanged());
  EXPECT_EQ(1, mFactories->GetCount());
  EXPECT_STREQ("abc", Factory().GetCurrentItem()->GetValue());
}

TEST_F(StringFactoryTest, EqualTextChangesNothingAndFiresNothing)
{
  // The flag is set from construction, so it must be cleared before a test can show that a call
  // left it alone.
  Factory().ClearChanged();
  auto* before = Factory().GetCurrentItem();
  Factory().SetValue("abc");
  EXPECT_EQ(0, mChanged.GetCount());
  EXPECT_FALSE(Factory().IsChanged());
  // The same item pointer shows that no equal replacement was installed.
  EXPECT_EQ(before, Factory().GetCurrentItem());
  EXPECT_EQ(0, Factory().GetRetiredCount());
}

TEST_F(StringFactoryTest, NullTextOverTextInstallsAnEmptyTextAndFires)
{
  Factory().ClearChanged();
  // Null is stored as an empty text. It differs from "abc", so it counts as one change.
  Factory().SetValue(nullptr);
  EXPECT_EQ(1, mChanged.GetCount());
  EXPECT_TRUE(Factory().IsChanged());
  EXPECT_EQ("", Value());
  EXPECT_STREQ("", Factory().GetCurrentItem()->GetValue());
}

TEST_F(StringFactoryTest, AdoptedTextIsTakenOverAndAnEqualOneIsCollectedLater)
{
  // Three characters and the terminator. Ownership passes to the factory with AdoptValue, so the
  // test never deletes this array.
  char* text = new char[4];
  std::strcpy(text, "xyz");
  Factory().AdoptValue(text);
  EXPECT_EQ(text, Factory().GetCurrentItem()->GetValue()); // no copy
  EXPECT_EQ(1, mChanged.GetCount());

  char* equal = new char[4];
  std::strcpy(equal, "xyz");
  Factory().AdoptValue(equal); // refused; freed by the collection (ASan reports a leak otherwise)
  EXPECT_EQ(1, mChanged.GetCount());
  EXPECT_EQ(text, Factory().GetCurrentItem()->GetValue());
}

TEST_F(StringFactoryTest, ReplacedItemHeldByTheAudioSideSurvivesCollectionsUntilDropped)
{
  CMTInputStringFactories::Factory::Item* held = nullptr;
  HandOff(mLock, Factory(), held);
  ASSERT_NE(nullptr, held);
  EXPECT_FALSE(Factory().IsChanged());

  Factory().SetValue("new");
  EXPECT_EQ(1, Factory().GetRetiredCount());
  // One reference belongs to the retired list and one to held. While the count is above 1 a
  // collection must leave the item alone, however often it runs.
  EXPECT_EQ(2, held->GetRefCount());
  for (int i = 0; i < 3; ++i)
  {
    Factory().CollectRetiredValues();
    EXPECT_EQ(1, Factory().GetRetiredCount());
    EXPECT_STREQ("abc", held->GetValue());
  }
  HandOff(mLock, Factory(), held); // takes "new", drops "abc" to count 1
  EXPECT_STREQ("new", held->GetValue());
  Factory().CollectRetiredValues();
  EXPECT_EQ(0, Factory().GetRetiredCount());
  // Gives back the reference HandOff took on "new"; the factory still has its own.
  held->Release();
}

TEST_F(StringFactoryTest, WithAnOwnerOnlyTheOwnerDeletesRetiredItems)
{
  // Makes the test thread the owner. The collection on the other thread must then delete nothing:
  // "abc" and "one" have both been replaced, so two items are still waiting after the join.
  Factory().SetOwnerThread();
  std::thread other([this] {
    Factory().SetValue("one");
    Factory().SetValue("two");
    Factory().CollectRetiredValues();
  });
  other.join();
  EXPECT_EQ("two", Value());
  EXPECT_EQ(2, Factory().GetRetiredCount());
  Factory().CollectRetiredValues();
  EXPECT_EQ(0, Factory().GetRetiredCount());
}

TEST_F(StringFactoryTest, CaptureEventsFireOnlyOnAChangeOfState)
{
  CountingCommand begin, end;
  Factory().GetBeginCaptureEvent().AddListener(&begin);
  Factory().GetEndCaptureEvent().AddListener(&end);
  // Not captured yet, so this must not fire. The second BeginCapture below is ignored in the same
  // way, which leaves one event of each kind from four calls.
  Factory().EndCapture();
  Factory().BeginCapture();
  Factory().BeginCapture();
  EXPECT_TRUE(Factory().IsCaptured());
  Factory().EndCapture();
  EXPECT_EQ(1, begin.GetCount());
  EXPECT_EQ(1, end.GetCount());
  // The counters are locals and die before the fixture's factory, so they must be detached here.
  Factory().GetBeginCaptureEvent().RemoveAllListenersOf(&begin);
  Factory().GetEndCaptureEvent().RemoveAllListenersOf(&end);
}

TEST_F(StringFactoryTest, DestroyingTheCollectionLeavesHeldItemsAlive)
{
  CMTInputStringFactories::Factory::Item* held = nullptr;
  HandOff(mLock, Factory(), held);
  Factory().SetValue("other");
  // The factory that mChanged listens to is about to be destroyed. The listener is added to the
  // new one afterwards, because the fixture's destructor removes it from there.
  Factory().GetValueChangedEvent().RemoveAllListenersOf(&mChanged);
  // The new collection is built before reset deletes the old one, so for a moment both exist on
  // the same lock.
  mFactories.reset(new CMTInputStringFactories(OneInfo<IConstStringInfo>(mInfo), &mLock));
  Factory().GetValueChangedEvent().AddListener(&mChanged);
  // The old collection has dropped its reference and only the one from HandOff is left. The
  // Release below is therefore the last.
  EXPECT_EQ(1, held->GetRefCount());
  EXPECT_STREQ("abc", held->GetValue());
  held->Release();
}

class PropertyFactoryTest : public ::testing::Test
{
protected:
  // Snapshot for the leak check in the destructor. Factories are locals of each test body, so they
  // are gone by the time the counts are compared.
  PropertyFactoryTest() : mLive(CountedValue::sLive.load()) {}
  ~PropertyFactoryTest() override { EXPECT_EQ(mLive, CountedValue::sLive.load()); }

  int mLive;
  System::CCriticalSection mLock;
  CCustomPropertyInfo mInfo;
};

TEST_F(PropertyFactoryTest, EqualAdoptedValueIsDeletedByALaterCollectionNotAtOnce)
{
  CMTInputCustomPropertyFactories factories(OneInfo<IConstCustomPropertyInfo>(mInfo), &mLock);
  auto& factory = factories.GetFactory(0);
  CountingCommand changed;
  factory.GetValueChangedEvent().AddListener(&changed);

  factory.SetValue(CountedValue(5));
  EXPECT_EQ(1, changed.GetCount());
  // The temporary passed to SetValue has already been destroyed, so it is not part of this count.
  const int live = CountedValue::sLive.load();

  // The owner defers collections so that "not at once" can be seen.
  factory.SetOwnerThread();
  // The adopting thread is not the owner, so the refused object stays alive and the count is live
  // + 1 until the owner collects.
  std::thread([&factory] { factory.AdoptValue(new CountedValue(5)); }).join();
  EXPECT_EQ(1, changed.GetCount());
  EXPECT_EQ(live + 1, CountedValue::sLive.load());
  factory.CollectRetiredValues();
  EXPECT_EQ(live, CountedValue::sLive.load());

  factory.AdoptValue(new CountedValue(6));
  EXPECT_EQ(2, changed.GetCount());
  // A copy that belongs to the caller, hence the delete below.
  IDynamicPropertyValue* copy = factory.GetValue();
  EXPECT_EQ(6, dynamic_cast<CountedValue&>(*copy).GetNumber());
  delete copy;
  factory.GetValueChangedEvent().RemoveAllListenersOf(&changed);
}

TEST_F(PropertyFactoryTest, AdoptingTheHeldObjectItselfDeletesItOnce)
{
  CMTInputCustomPropertyFactories factories(OneInfo<IConstCustomPropertyInfo>(mInfo), &mLock);
  auto& factory = factories.GetFactory(0);
  CountedValue* value = new CountedValue(9);
  factory.AdoptValue(value);
  // The factory already owns this pointer. Treating it as a refused duplicate would put the
  // current value up for collection, and it would be deleted again with the factory.
  factory.AdoptValue(value);
  factory.CollectRetiredValues();
  EXPECT_TRUE(value->IsAlive());
}

// Hosted plug-in slot values never compare equal, not even to themselves.
class NeverEqualValue : public CountedValue
{
public:
  using CountedValue::CountedValue;
  // With equality ruled out, only a comparison of addresses can tell that the adopted object is
  // already the current one.
  bool IsEqual(IDynamicPropertyValue const&) const override { return false; }
};

TEST_F(PropertyFactoryTest, AdoptingTheHeldObjectThatNeverComparesEqualKeepsItCurrent)
{
  CMTInputCustomPropertyFactories factories(OneInfo<IConstCustomPropertyInfo>(mInfo), &mLock);
  auto& factory = factories.GetFactory(0);
  NeverEqualValue* value = new NeverEqualValue(4);
  factory.AdoptValue(value);
  // Flag and listener are set up after the first adoption, so the checks below see only the
  // second.
  factory.ClearChanged();
  CountingCommand changed;
  factory.GetValueChangedEvent().AddListener(&changed);
  factory.AdoptValue(value);
  factory.CollectRetiredValues();
  ASSERT_TRUE(value->IsAlive());
  EXPECT_EQ(value, &factory.GetCurrentItem()->GetValue());
  EXPECT_FALSE(factory.IsChanged());
  EXPECT_EQ(0, changed.GetCount());
  factory.GetValueChangedEvent().RemoveAllListenersOf(&changed);
}

TEST(CurveFactoryTest, OnlyTheHeldObjectItselfCountsAsUnchanged)
{
  System::CCriticalSection lock;
  CCurveInfo info;
  CMTInputCurveFactories factories(OneInfo<IConstCurveInfo>(info), &lock);
  auto& factory = factories.GetFactory(0);
  CountingCommand changed;
  factory.GetValueChangedEvent().AddListener(&changed);

  Math::IFunction const& held = factory.GetCurrentItem()->GetValue();
  factory.SetValue(held);
  EXPECT_EQ(0, changed.GetCount());
  // Has the same value at 0.0 as the held curve but is another object. Curves are compared by
  // identity, so setting it counts as a change.
  Math::CConstantFunction equalButOther(held.Evaluate(0.0));
  factory.SetValue(equalButOther);
  EXPECT_EQ(1, changed.GetCount());
  EXPECT_NE(&equalButOther, &factory.GetCurrentItem()->GetValue()); // a clone was installed
  factory.GetValueChangedEvent().RemoveAllListenersOf(&changed);
}

// Threaded: a setter, an audio thread taking items every few microseconds, a reader and a collector.
TEST(CaptureFactoriesThreading, SetterAudioAndCollectorNeverFreeAHeldItem)
{
  // Taken outside the inner block; the check at the end runs after the factories and everything
  // they held are destroyed.
  const int live = CountedValue::sLive.load();
  {
    System::CCriticalSection lock;
    CStringInfo stringInfo;
    stringInfo.SetDefaultValue("start");
    CCustomPropertyInfo propertyInfo;
    CMTInputStringFactories strings(OneInfo<IConstStringInfo>(stringInfo), &lock);
    CMTInputCustomPropertyFactories properties(OneInfo<IConstCustomPropertyInfo>(propertyInfo), &lock);
    auto& text = strings.GetFactory(0);
    auto& property = properties.GetFactory(0);

    std::atomic<bool> stop(false);
    std::atomic<int> bad(0);
    std::atomic<long> handOffs(0);

    std::thread setter([&] {
      for (int i = 0; !stop.load(); ++i)
      {
        // The characters belong to a temporary string that dies with this statement, so the
        // factory has to keep a copy of its own.
        text.SetValue(("text " + std::to_string(i)).c_str());
        if ((i & 1) != 0)
          property.SetValue(CountedValue(i));
        else
          property.AdoptValue(new CountedValue(i / 4)); // some equal, refused
      }
    });
    std::thread audio([&] {
      CountedValue::sFreeForbidden = true;
      CMTInputStringFactories::Factory::Item* heldText = nullptr;
      CMTInputCustomPropertyFactories::Factory::Item* heldProperty = nullptr;
      // The first pass must fill both held pointers before they are read below. That works because
      // a factory starts out flagged as changed.
      while (!stop.load())
      {
        HandOff(lock, text, heldText);
        HandOff(lock, property, heldProperty);
        // Only "start" and "text N" are ever set, so other content means the item was freed or
        // overwritten while held.
        if (std::strncmp(heldText->GetValue(), "text", 4) != 0 && std::strcmp(heldText->GetValue(), "start") != 0)
          ++bad;
        // The initial property value need not be a CountedValue; the cast then gives null and the
        // check is skipped.
        CountedValue const* value = dynamic_cast<CountedValue const*>(&heldProperty->GetValue());
        if (value != nullptr && !value->IsAlive())
          ++bad;
        ++handOffs;
        std::this_thread::sleep_for(std::chrono::microseconds(5));
      }
      // Lifted before the last releases, so that a delete they might cause is not counted against
      // the audio loop.
      CountedValue::sFreeForbidden = false;
      heldText->Release();
      heldProperty->Release();
    });
    std::thread reader([&] {
      while (!stop.load())
      {
        delete[] text.GetValue();
        delete property.GetValue();
      }
    });
    std::thread collector([&] {
      while (!stop.load())
      {
        text.CollectRetiredValues();
        property.CollectRetiredValues();
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
    });

    std::this_thread::sleep_for(std::chrono::seconds(2));
    // The threads use the locals above by reference, so all of them must be joined before the
    // checks and before the block ends.
    stop.store(true);
    setter.join();
    audio.join();
    reader.join();
    collector.join();
    EXPECT_EQ(0, bad.load());
    EXPECT_EQ(0, CountedValue::sFreedWhereForbidden.load()); // the audio side never frees
    // Guards against a run that passes only because the audio thread hardly ever got to take an
    // item.
    EXPECT_GT(handOffs.load(), 100);
  }
  EXPECT_EQ(live, CountedValue::sLive.load());
}

} // namespace
} // namespace TMTRefCountCaptureObjectFactoryTestUnit
