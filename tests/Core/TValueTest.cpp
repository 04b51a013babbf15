/*
 * Checks values that notify on change and factories that give out copies. A ChangeCounter attaches
 * itself to the event of a value, a test sets values, and the count tells which calls notified.
 * Scalars and texts notify if the content differs, while the object factory notifies for a
 * repeated object as well. What a factory returns belongs to the caller, so the tests delete it.
 */
#include "Corvel/Core/TValue.h"

#include <cstring>

#include <gtest/gtest.h>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/Core/TValueFactory.h"

namespace {

using namespace Corvel::Core;

// Counts the notifications of one value-changed event.
struct ChangeCounter
{
  explicit ChangeCounter(IValueChangedEventProvider& value) : mCommand(this, &ChangeCounter::OnChange)
  {
    // The event gets the address of mCommand and the counter does not take it back, so the value
    // must not notify once the counter is gone.
    value.GetValueChangedEvent().AddListener(&mCommand);
  }
  void OnChange() { ++mCount; }

  int mCount = 0;
  TCommand<ChangeCounter> mCommand;
};

TEST(TValueTest, ScalarNotifiesOnlyOnChange)
{
  TValue<int, CEventProvider> value(3);
  ChangeCounter counter(value);
  EXPECT_EQ(3, value.GetValue());
  value.SetValue(3);
  EXPECT_EQ(0, counter.mCount);
  value.SetValue(4);
  EXPECT_EQ(1, counter.mCount);
  EXPECT_EQ(4, value.GetValue());

  TValue<double, CEventProvider> real;
  ChangeCounter realCounter(real);
  EXPECT_EQ(0.0, real.GetValue());
  real.SetValue(0.5);
  real.SetValue(0.5);
  EXPECT_EQ(1, realCounter.mCount);

  TValue<bool, CEventProvider> flag(true);
  TIValue<bool>& asInterface = flag;
  ChangeCounter flagCounter(flag);
  asInterface.SetValue(false);
  EXPECT_FALSE(asInterface.GetValue());
  EXPECT_EQ(1, flagCounter.mCount);
}

TEST(TValueTest, TextComparesContentAndKeepsItsOwnCopy)
{
  struct Case
  {
    char const* name;
    char const* initial;
    char const* next;
    bool notifies;
  };
  const Case cases[] = {
      {"equal text in another buffer", "abc", "abc", false},
      {"different text", "abc", "abd", true},
      {"text to null", "abc", nullptr, true},
      {"null to text", nullptr, "abc", true},
      {"null to null", nullptr, nullptr, false},
      {"empty to null", "", nullptr, true},
  };
  for (Case const& c : cases)
  {
    TValue<char const*, CEventProvider> value(c.initial);
    ChangeCounter counter(value);
    // The text is passed in a local buffer, so a comparison of addresses would notify even for
    // equal text.
    char buffer[8] = {};
    char const* next = nullptr;
    if (c.next != nullptr)
    {
      std::strcpy(buffer, c.next);
      next = buffer;
    }
    value.SetValue(next);
    EXPECT_EQ(c.notifies ? 1 : 0, counter.mCount) << c.name;
    if (c.next == nullptr)
    {
      EXPECT_EQ(nullptr, value.GetValue()) << c.name;
      continue;
    }
    ASSERT_NE(nullptr, value.GetValue()) << c.name;
    EXPECT_NE(buffer, value.GetValue()) << c.name;
    // If the value had kept the pointer instead of a copy, it would now read "zbc" for "abc".
    buffer[0] = 'z';
    EXPECT_STREQ(c.next, value.GetValue()) << c.name;
  }
}

// A clonable object that counts how many of its kind are alive.
class Shape
{
public:
  explicit Shape(int size, int& alive) : mSize(size), mAlive(alive) { ++mAlive; }
  virtual ~Shape() { --mAlive; }
  // The new Shape shares the counter, so clones count as alive too.
  Shape* Clone() const { return new Shape(mSize, mAlive); }
  int mSize;
  int& mAlive;
};

TEST(TValueFactoryTest, ObjectFactoryClonesAndAlwaysNotifies)
{
  int alive = 0;
  {
    TValueFactory<Shape const&, CEventProvider> factory;
    ChangeCounter counter(factory);
    EXPECT_EQ(nullptr, factory.GetValue());

    Shape shape(5, alive);
    factory.SetValue(shape);
    EXPECT_EQ(1, counter.mCount);
    // Two are alive, the local shape and the clone in the factory. Setting the shape again
    // replaces that clone, so the number stays.
    EXPECT_EQ(2, alive);
    factory.SetValue(shape);
    EXPECT_EQ(2, counter.mCount);
    EXPECT_EQ(2, alive) << "the previous clone is deleted";

    TIConstValueFactory<Shape const&>& asInterface = factory;
    // Two calls give two different objects, and both have to be deleted or the final count would
    // not reach 0.
    Shape* first = asInterface.GetValue();
    Shape* second = asInterface.GetValue();
    ASSERT_NE(nullptr, first);
    EXPECT_NE(first, second);
    EXPECT_NE(&shape, first);
    EXPECT_EQ(5, first->mSize);
    delete first;
    delete second;
  }
  EXPECT_EQ(0, alive);
}

TEST(TValueFactoryTest, TextFactoryHandsOutNewCopies)
{
  TValueFactory<char const*, CEventProvider> factory("x");
  ChangeCounter counter(factory);
  char* copy = factory.GetValue();
  ASSERT_NE(nullptr, copy);
  EXPECT_STREQ("x", copy);
  // Texts come as arrays and need delete[], unlike the single objects of the object factory.
  delete[] copy;

  factory.SetValue("x");
  EXPECT_EQ(0, counter.mCount);
  factory.SetValue("yz");
  EXPECT_EQ(1, counter.mCount);
  char* first = factory.GetValue();
  char* second = factory.GetValue();
  EXPECT_STREQ("yz", first);
  EXPECT_NE(first, second);
  delete[] first;
  delete[] second;

  // Null empties the factory, which is a change from "yz", so the count goes from 1 to 2.
  factory.SetValue(nullptr);
  EXPECT_EQ(nullptr, factory.GetValue());
  EXPECT_EQ(2, counter.mCount);
}

} // namespace
