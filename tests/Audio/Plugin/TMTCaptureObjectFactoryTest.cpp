/*
 * Checks how output factories hand DSP-owned objects to other threads: GetValue returns a copy the
 * caller owns, and SetValueReference is called with the shared lock held. Each test builds a
 * collection of one factory from a one-element info list and a one-element value list. The text
 * tests cover equal, null and empty strings on one thread; the curve test makes a reader overlap
 * with an update.
 */
#include "Corvel/Audio/Plugin/TMTCaptureObjectFactory.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/System/CCriticalSection.h"
#include "PluginTestSupport.h"

using namespace Corvel;
using namespace Corvel::Audio::Plugin;
using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::IConstCurveInfo;
using DataModel::Objects::IConstStringInfo;
using PluginTest::CountingCommand;

namespace TMTCaptureObjectFactoryTestUnit {
namespace {

// Presents a single info as a list and ignores the index. It stores a reference, so the info
// itself must outlive the list.
template <class I>
class OneInfo : public virtual Containers::IConstVector<I>
{
public:
  explicit OneInfo(I const& info) : mInfo(info) {}
  int GetCount() const override { return 1; }
  I const& GetItem(int) const override { return mInfo; }

private:
  I const& mInfo;
};

// One DSP output object (V is a reference for the object kinds, a text pointer for strings).
template <class V>
class OneValue : public virtual Containers::IConstVector<V>
{
public:
  explicit OneValue(V value) : mValue(value) {}
  int GetCount() const override { return 1; }
  // When V is a reference type, the const and the extra reference collapse and this returns V
  // itself, so the caller reaches the original object and not a copy.
  V const& GetItem(int) const override { return mValue; }

private:
  V mValue;
};

TEST(MTCaptureObjectFactoryTest, EqualTextCopiesNothingButStillNotifies)
{
  System::CCriticalSection lock;
  CStringInfo info;
  char const* output = "out";
  // Both lists are temporaries that end with this statement; the info, the text and the lock live
  // on for the whole test.
  CMTOutputStringFactories factories(OneInfo<IConstStringInfo>(info), OneValue<char const*>(output), &lock);
  auto& factory = factories.GetFactory(0);
  // A new factory starts out changed, so the flag must be cleared before the test can see SetValue
  // raise it again.
  EXPECT_TRUE(factory.IsChanged());
  factory.ClearChanged();

  CountingCommand changed;
  factory.GetValueChangedEvent().AddListener(&changed);
  factory.SetValue("out");
  EXPECT_EQ(1, changed.GetCount());
  EXPECT_TRUE(factory.IsChanged());
  char* copy = factory.GetValue();
  EXPECT_STREQ("out", copy);
  // Differing pointers with equal text show that the caller got an array of its own, which it must
  // free with delete[].
  EXPECT_NE(output, copy);
  delete[] copy;
  // The listener was declared after the factories and is destroyed before them, so it is taken off
  // the event first.
  factory.GetValueChangedEvent().RemoveAllListenersOf(&changed);
}

TEST(MTCaptureObjectFactoryTest, NullTextReadsAsNullAndEmptyAsANewEmptyText)
{
  System::CCriticalSection lock;
  CStringInfo info;
  CMTOutputStringFactories factories(OneInfo<IConstStringInfo>(info), OneValue<char const*>(nullptr), &lock);
  auto& factory = factories.GetFactory(0);
  EXPECT_EQ(nullptr, factory.GetValue());

  char const* empty = "";
  // SetValueReference is called with the lock held, as in the curve test, and the lock is released
  // before GetValue is called.
  lock.Lock();
  factory.SetValueReference(empty);
  lock.Unlock();
  char* copy = factory.GetValue();
  ASSERT_NE(nullptr, copy);
  EXPECT_STREQ("", copy);
  delete[] copy;
}

TEST(CaptureFactoriesThreading, ReaderSeesTheDSPObjectUpdatedInPlaceOnlyUnderTheLock)
{
  System::CCriticalSection lock;
  CCurveInfo info;
  Math::CConstantFunction curve(1.0);
  CMTOutputCurveFactories factories(OneInfo<IConstCurveInfo>(info), OneValue<Math::IFunction const&>(curve),
                                    &lock);
  auto& factory = factories.GetFactory(0);

  std::atomic<bool> locked(false);
  std::atomic<bool> release(false);
  std::thread publisher([&] {
    lock.Lock();
    locked = true;
    // Keeps the lock held with the curve still at 1.0, so a reader that did not wait for the lock
    // could copy the old value.
    while (!release.load())
      std::this_thread::yield();
    // Changes the object the factory was built on, in place; a reader let in during the assignment
    // could see it half written.
    curve = Math::CConstantFunction(2.0);
    factory.SetValueReference(curve);
    lock.Unlock();
  });
  // The reader must not start before the publisher owns the lock, or it could correctly read 1.0
  // and fail the test.
  while (!locked.load())
    std::this_thread::yield();
  std::atomic<double> seen(0.0);
  std::thread reader([&] {
    std::unique_ptr<Math::IFunction> copy(factory.GetValue());
    seen = copy->Evaluate(0.0);
  });
  // Gives the reader time to reach GetValue while the lock is held. If it arrives later it still
  // reads 2.0, so a slow machine causes no false failure.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  release = true;
  publisher.join();
  reader.join();
  EXPECT_EQ(2.0, seen.load());
}

} // namespace
} // namespace TMTCaptureObjectFactoryTestUnit
