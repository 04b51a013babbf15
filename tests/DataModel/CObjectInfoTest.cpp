/*
 * Checks the name and comment record of an object and when it raises its changed event. Setters
 * and copying notify, even if the text stays the same, whereas InitFrom replaces the content
 * silently.
 */
#include "Corvel/DataModel/CObjectInfo.h"

#include <gtest/gtest.h>

#include "DataModel/TestListener.h"

using Corvel::DataModel::CObjectInfo;
using CorvelTest::CCountingListener;

namespace {

TEST(CObjectInfoTest, GettersNeverReturnNull)
{
  CObjectInfo info;
  EXPECT_STREQ(info.GetName(), "");
  EXPECT_STREQ(info.GetComment(), "");
  // A null comment is accepted and reads back as an empty string.
  CObjectInfo named("In", nullptr);
  EXPECT_STREQ(named.GetName(), "In");
  EXPECT_STREQ(named.GetComment(), "");
}

TEST(CObjectInfoTest, SettersNotifyAlsoWhenUnchanged)
{
  CObjectInfo info("a", "b");
  CCountingListener listener(info.GetChangedEvent());
  info.SetName("a");
  info.SetComment("b");
  EXPECT_EQ(listener.GetCount(), 2);
}

TEST(CObjectInfoTest, CopyFromNotifiesOnceInitFromNever)
{
  CObjectInfo source("Out", "main output");
  CObjectInfo target;
  CCountingListener listener(target.GetChangedEvent());
  target.CopyFrom(source);
  EXPECT_EQ(listener.GetCount(), 1);
  EXPECT_TRUE(target == source);
  // The cast selects assignment from the read-only interface instead of the class's own copy
  // assignment. It notifies once, like CopyFrom.
  target = static_cast<Corvel::DataModel::IConstObjectInfo const&>(CObjectInfo("x", "y"));
  EXPECT_EQ(listener.GetCount(), 2);
  EXPECT_STREQ(target.GetName(), "x");
  target.InitFrom(source);
  EXPECT_EQ(listener.GetCount(), 2);
  EXPECT_STREQ(target.GetComment(), "main output");
}

TEST(CObjectInfoTest, CopyHasItsOwnEvent)
{
  CObjectInfo source("a", "b");
  CCountingListener listener(source.GetChangedEvent());
  // The copy takes the texts but not the listeners, so renaming it leaves the source's listener at
  // 0.
  CObjectInfo copy(source);
  copy.SetName("c");
  EXPECT_EQ(listener.GetCount(), 0);
  EXPECT_FALSE(copy == source);
  EXPECT_STREQ(source.GetName(), "a");
}

} // namespace
