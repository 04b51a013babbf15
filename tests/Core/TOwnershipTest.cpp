/*
 * Checks holders that pair a pointer with a mode, where mode 1 makes the holder delete the object
 * and the other modes tested borrow it. CProbe adds to an outside counter when it is destroyed, so
 * the count tells a delete from a borrow. TOwnershipWithClone copies by cloning and then owns the
 * clone; OwnedPtr deletes its object without being given a mode.
 */
#include "Corvel/Core/TOwnership.h"

#include <gtest/gtest.h>

#include "Corvel/Core/OwnedPtr.h"

using namespace Corvel::Core;

namespace TOwnershipTestUnit {
namespace {

// An object that reports its destruction and can clone itself.
class CProbe
{
public:
  // The counter is held by pointer and written in the destructor, so it must outlive the probe.
  CProbe(int* destroyed, int value = 0) : mDestroyed(destroyed), mValue(value) {}
  virtual ~CProbe() { ++*mDestroyed; }
  virtual CProbe* Clone() const { return new CProbe(mDestroyed, mValue); }
  int GetValue() const { return mValue; }

private:
  int* mDestroyed;
  int mValue;
};

TEST(TOwnershipTest, DestructionDeletesOnlyInModeOne)
{
  struct Case
  {
    char const* name;
    int mode;
    bool withObject;
    int destroyed;
  };
  const Case cases[] = {
      {"mode 0 keeps the object", 0, true, 0},
      {"mode 1 deletes the object", 1, true, 1},
      {"mode 0 without object", 0, false, 0},
      {"mode 1 without object", 1, false, 0},
      {"other mode borrows", 2, true, 0},
  };
  for (Case const& c : cases)
  {
    int destroyed = 0;
    CProbe* object = c.withObject ? new CProbe(&destroyed) : nullptr;
    {
      TOwnership<CProbe> holder(object, c.mode);
      EXPECT_EQ(holder.GetVoid(), static_cast<void*>(object)) << c.name;
      EXPECT_EQ(holder.GetConstVoid(), static_cast<void const*>(object)) << c.name;
    }
    EXPECT_EQ(destroyed, c.destroyed) << c.name;
    // The holder left a borrowed object alive, so the test has to delete it.
    if (c.withObject && c.destroyed == 0)
      delete object;
  }
}

TEST(TOwnershipTest, DestroyThroughTypelessInterface)
{
  int destroyed = 0;
  IVoid* holder = new TOwnership<CProbe>(new CProbe(&destroyed), 1);
  delete holder;
  EXPECT_EQ(destroyed, 1);
}

TEST(TOwnershipTest, SetDeletesPreviousOwnedObjectWhenItDiffers)
{
  int destroyed = 0;
  TOwnership<CProbe> holder(new CProbe(&destroyed), 1);
  CProbe* same = holder.Get();
  // Deleting first would leave the holder with a dangling pointer, so setting an equal pointer
  // must not delete.
  holder.Set(same, 1);
  EXPECT_EQ(destroyed, 0) << "storing the same object keeps it";

  CProbe borrowed(&destroyed);
  // Going over to a stack object deletes the first probe. Replacing the stack object in turn must
  // not delete it, as its mode was 0.
  holder.Set(&borrowed, 0);
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(holder.IsOwner());
  holder.Set(new CProbe(&destroyed), 1);
  EXPECT_EQ(destroyed, 1) << "a borrowed object is never deleted";
  EXPECT_TRUE(holder.IsOwner());
  EXPECT_EQ(holder.GetMode(), 1);
}

TEST(TOwnershipTest, WithCloneCopiesDeep)
{
  int destroyed = 0;
  CProbe original(&destroyed, 7);
  TOwnershipWithClone<CProbe const> borrowed(&original, 0);
  {
    TOwnershipWithClone<CProbe const> copy(borrowed);
    ASSERT_NE(copy.Get(), nullptr);
    EXPECT_NE(copy.Get(), &original);
    EXPECT_EQ(copy->GetValue(), 7);
    EXPECT_EQ(copy.GetMode(), 1);

    TOwnershipWithClone<CProbe const> assigned;
    assigned = copy;
    EXPECT_NE(assigned.Get(), copy.Get());
    EXPECT_EQ(assigned.GetMode(), 1);
    // Two clones exist at this point. Assigning an empty holder deletes the one in assigned,
    // giving 1, and the end of the block deletes the one in copy, giving 2.
    assigned = TOwnershipWithClone<CProbe const>();
    EXPECT_EQ(assigned.Get(), nullptr);
    EXPECT_EQ(destroyed, 1) << "the replaced clone was owned";
  }
  EXPECT_EQ(destroyed, 2);

  TOwnershipWithClone<CProbe const> empty;
  TOwnershipWithClone<CProbe const> emptyCopy(empty);
  EXPECT_EQ(emptyCopy.Get(), nullptr);
}

TEST(TOwnershipTest, OwnedPtrDeletesItsObject)
{
  int destroyed = 0;
  {
    OwnedPtr<CProbe> pointer(new CProbe(&destroyed, 3));
    EXPECT_EQ(pointer->GetValue(), 3);
    pointer.Reset(new CProbe(&destroyed, 4));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ((*pointer).GetValue(), 4);
  }
  EXPECT_EQ(destroyed, 2);
  OwnedPtr<CProbe> empty;
  EXPECT_EQ(empty.Get(), nullptr);
}

} // namespace
} // namespace TOwnershipTestUnit
