/*
 * Checks two vectors that refer to objects owned elsewhere: the mapper, whose entries name a
 * source vector and an index in it, and the pointers vector, which holds object addresses. Both
 * hand out the original objects, so those must outlive them.
 */
#include "Corvel/Containers/TVectorMapper.h"

#include <gtest/gtest.h>

#include "Corvel/Containers/TPointersValueVector.h"
#include "Corvel/Core/CDirty.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"

using namespace Corvel;

namespace {

using CFlags = CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty>;

TEST(TVectorMapperTest, GathersItemsOfSeveralSources)
{
  CFlags first(2);
  CFlags second(3);
  Containers::TVectorMapper<Core::IDirty> mapper;
  mapper.SetSize(3, false);
  // Entries may take sources in any order and use one twice: mapper index 0 is item 2 of second,
  // index 2 is its item 0.
  mapper.SetEntry(0, &second, 2);
  mapper.SetEntry(1, &first, 0);
  mapper.SetEntry(2, &second, 0);
  EXPECT_EQ(mapper.GetCount(), 3);
  mapper.GetItem(0).SetDirty();
  EXPECT_TRUE(second.GetItem(2).IsDirty());
  EXPECT_EQ(&mapper.GetItem(1), &first.GetItem(0));

  mapper.SetSize(1, false);
  mapper.SetSize(3, false);
  EXPECT_EQ(&mapper.GetItem(2), &second.GetItem(0)) << "entries survive within the capacity";

  Containers::TVectorMapper<Core::IDirty> copy(mapper);
  EXPECT_EQ(&copy.GetItem(0), &second.GetItem(2));
}

TEST(TVectorMapperTest, PointersVectorReadsObjectsItDoesNotOwn)
{
  Core::CDirty a;
  Core::CDirty b;
  b.SetDirty();
  {
    Containers::TPointersValueVector<Core::CDirty, Core::IDirty const&> pointers;
    pointers.SetSize(1, false);
    pointers.SetPointer(0, &a);
    pointers.SetSize(2, false);
    pointers.SetPointer(1, &b);
    EXPECT_EQ(pointers.GetCount(), 2);
    EXPECT_EQ(&pointers.GetValue(0), &a) << "existing pointers survive a resize";
    EXPECT_TRUE(pointers.GetValue(1).IsDirty());
  }
  // The pointers vector is gone by now, and b must still be intact.
  EXPECT_TRUE(b.IsDirty());
}

} // namespace
