/*
 * Exercises a parameter description: its type, texts, range and default, plus two replaceable
 * helpers, a value-to-text converter and a position mapper. The tests change the description
 * through setters, installers or CopyFrom, then read the effect back through getters, the text the
 * converter produces and the count kept by a listener on the changed event. Helpers are passed
 * with a flag, 1 handing the object over and 0 leaving it with the caller. A null helper means the
 * built-in one, which follows the description's own type and range.
 */
#include "Corvel/DataModel/Objects/CParamInfo.h"

#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CEnumToText.h"
#include "Corvel/DataModel/Objects/CLogPositionMapper.h"
#include "Corvel/DataModel/Objects/CParamValueToText.h"
#include "DataModel/TestListener.h"

using namespace Corvel::DataModel::Objects;
using CorvelTest::CCountingListener;

namespace {

std::string ToText(IConstParamInfo const& info, double value)
{
  // The converter allocates the text and the caller frees it, so the buffer is copied into a
  // std::string and then released with delete[], the form that matches new[]. The text must not be
  // null here, because a std::string can't be built from a null pointer.
  char* text = nullptr;
  info.GetValueToText().ToText(text, value);
  std::string result = text;
  delete[] text;
  return result;
}

TEST(CParamInfoTest, DefaultDescription)
{
  CParamInfo info;
  EXPECT_EQ(info.GetType(), kParamTypeReal);
  EXPECT_STREQ(info.GetName(), "");
  EXPECT_STREQ(info.GetUnit(), "");
  EXPECT_STREQ(info.GetComment(), "");
  EXPECT_EQ(info.GetMin(), 0.0);
  EXPECT_EQ(info.GetMax(), 0.0);
  EXPECT_EQ(info.GetDefault(), 0.0);
  EXPECT_TRUE(info.UsesLinearMapper());
  EXPECT_EQ(ToText(info, 1.5), "1.50");
}

struct SDefaultConverterCase
{
  EParamType type;
  double value;
  char const* expected;
};

// The last row casts a number that names no known type and still expects two decimals, so the
// fallback for an unknown type is the real format. The integer row holds under either tie rule:
// 1.5 goes to 2 whether ties go to even or away from zero.
const SDefaultConverterCase kDefaultConverterCases[] = {
    {kParamTypeBoolean, 1.0, "1"},
    {kParamTypeInteger, 1.5, "2"},
    {kParamTypeReal, 1.5, "1.50"},
    {kParamTypeTwoState, 0.0, "0"},
    {static_cast<EParamType>(7), 1.5, "1.50"},
};

TEST(CParamInfoTest, DefaultConverterFollowsTheType)
{
  for (SDefaultConverterCase const& row : kDefaultConverterCases)
  {
    CParamInfo info(row.type, "P", nullptr, nullptr, nullptr, nullptr, 0, 10, 0);
    EXPECT_EQ(ToText(info, row.value), row.expected) << "type " << row.type;
  }
}

// Null and empty text are distinct states: a default-built description returns "", while one built
// with null returns null, and copying must keep that difference instead of dereferencing the
// pointer.
TEST(CParamInfoTest, NullTextsStayNull)
{
  CParamInfo info(kParamTypeReal, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 1, 0);
  EXPECT_EQ(info.GetName(), nullptr);
  EXPECT_EQ(info.GetUnit(), nullptr);
  EXPECT_EQ(info.GetComment(), nullptr);
  CParamInfo copy(info);
  EXPECT_EQ(copy.GetName(), nullptr);
  info.SetUnit("Hz");
  EXPECT_STREQ(info.GetUnit(), "Hz");
  info.SetUnit(nullptr);
  EXPECT_EQ(info.GetUnit(), nullptr);
}

TEST(CParamInfoTest, ValueSettersNotifyOnlyChanges)
{
  CParamInfo info;
  // Built after info, so it is destroyed before the object whose event it counts.
  CCountingListener listener(info.GetChangedEvent());
  info.SetMin(1.0);
  info.SetMin(1.0);
  EXPECT_EQ(listener.GetCount(), 1);
  // NaN differs from every number, itself included, so a plain "has it changed" comparison would
  // let it through. It must leave both the minimum and the count alone.
  info.SetMin(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(info.GetMin(), 1.0);
  EXPECT_EQ(listener.GetCount(), 1);
  info.SetMax(5.0);
  info.SetMax(5.0);
  info.SetDefault(2.0);
  info.SetDefault(2.0);
  info.SetType(kParamTypeInteger);
  info.SetType(kParamTypeInteger);
  // One notification from each of SetMin, SetMax, SetDefault and SetType; the repeated calls add
  // none.
  EXPECT_EQ(listener.GetCount(), 4);
}

// Unlike the numeric setters, these don't compare with the held value, so setting "Gain" twice
// counts 2. Listeners must cope with a notification that brings no change.
TEST(CParamInfoTest, TextSettersAndInstallersAlwaysNotify)
{
  CParamInfo info;
  CCountingListener listener(info.GetChangedEvent());
  info.SetName("Gain");
  info.SetName("Gain");
  EXPECT_EQ(listener.GetCount(), 2);
  info.SetUnit("dB");
  info.SetComment("c");
  EXPECT_EQ(listener.GetCount(), 4);
  info.SetValueToText(new CEnumToText("a;b", 0), 1);
  info.SetPositionMapper(new CLogPositionMapper(kParamTypeReal, 1, 10), 1);
  EXPECT_EQ(listener.GetCount(), 6);
}

// Minimum 5, maximum 1 and default 9 contradict each other and are stored as given. This lets a
// caller set the three one at a time in whatever order, passing through inconsistent states.
TEST(CParamInfoTest, SettersDoNotValidate)
{
  CParamInfo info;
  info.SetMin(5.0);
  info.SetMax(1.0);
  info.SetDefault(9.0);
  EXPECT_EQ(info.GetMin(), 5.0);
  EXPECT_EQ(info.GetMax(), 1.0);
  EXPECT_EQ(info.GetDefault(), 9.0);
}

TEST(CParamInfoTest, EmbeddedMapperFollowsTypeAndRangeUntilReplaced)
{
  CParamInfo info;
  info.SetMax(10.0);
  EXPECT_EQ(info.GetPositionMapper().ValueToPosition(2.5), 0.25);
  info.SetType(kParamTypeInteger);
  // 0.26 of 0..10 is 2.6, which the integer type rounds to 3. A mapper still set to real would
  // return 2.6.
  EXPECT_EQ(info.GetPositionMapper().PositionToValue(0.26), 3.0);

  info.SetPositionMapper(new CLogPositionMapper(kParamTypeReal, 20, 20000), 1);
  EXPECT_FALSE(info.UsesLinearMapper());
  info.SetMax(100.0);
  // An installed mapper keeps its own range: ln(200/20) / ln(20000/20) is 1/3, although the
  // description's maximum is now 100.
  EXPECT_NEAR(info.GetPositionMapper().ValueToPosition(200.0), 1.0 / 3.0, 1e-12);

  // A null mapper brings the embedded one back, in step with the description.
  info.SetPositionMapper(nullptr, 0);
  EXPECT_TRUE(info.UsesLinearMapper());
  // The maximum of 100 was set while the other mapper was installed, yet the embedded one knows
  // it: 50 of 0..100 is 0.5. With the earlier maximum of 10 it would be 5.
  EXPECT_EQ(info.GetPositionMapper().ValueToPosition(50.0), 0.5);
}

TEST(CParamInfoTest, InstallersDeleteOnlyOwnedReplacedObjects)
{
  CParamInfo info;
  // Lives on the stack, so it may only be installed with flag 0. It is also destroyed before info,
  // which by then holds another converter.
  CEnumToText borrowed("x;y", 0);
  info.SetValueToText(&borrowed, 0);
  EXPECT_EQ(&info.GetValueToText(), &borrowed);
  // Replacing a borrowed converter leaves it alive (the sanitizer reports a wrong delete).
  info.SetValueToText(new CEnumToText("a;b", 0), 1);
  EXPECT_EQ(ToText(info, 1.0), "b");
  // Installing the held converter again keeps it.
  IParamValueToText* held = const_cast<IParamValueToText*>(&info.GetValueToText());
  // Deleting the old object before noticing that the new one is the same would leave info with a
  // dangling pointer; the next conversion would then read freed memory.
  info.SetValueToText(held, 1);
  EXPECT_EQ(ToText(info, 0.0), "a");
  // A null converter installs the default converter of the type.
  info.SetValueToText(nullptr, 0);
  EXPECT_EQ(ToText(info, 1.5), "1.50");
}

TEST(CParamInfoTest, CopyFromCopiesEverythingAndNotifiesOnce)
{
  // The second argument of CEnumToText is the value of the first text, so 1 is "one" and 2 is
  // "two".
  CParamInfo source(kParamTypeInteger, "Bands", "", "number of bands", new CEnumToText("one;two;three", 1),
                    new CLogPositionMapper(kParamTypeInteger, 1, 3), 1, 3, 2);
  CParamInfo target;
  CCountingListener listener(target.GetChangedEvent());
  target.CopyFrom(source);
  EXPECT_EQ(listener.GetCount(), 1);
  EXPECT_EQ(target.GetType(), kParamTypeInteger);
  EXPECT_STREQ(target.GetName(), "Bands");
  EXPECT_STREQ(target.GetComment(), "number of bands");
  EXPECT_EQ(target.GetMin(), 1.0);
  EXPECT_EQ(target.GetMax(), 3.0);
  EXPECT_EQ(target.GetDefault(), 2.0);
  EXPECT_EQ(ToText(target, 2.0), "two");
  // Both helpers must be clones. A shared pointer would be left dangling once either description
  // replaced or deleted its helper.
  EXPECT_NE(&target.GetValueToText(), &source.GetValueToText());
  EXPECT_NE(&target.GetPositionMapper(), &source.GetPositionMapper());
  EXPECT_EQ(target.GetPositionMapper().ValueToPosition(3.0), 1.0);

  target.CopyFrom(source);
  EXPECT_EQ(listener.GetCount(), 2);
}

TEST(CParamInfoTest, CopiesAreIndependent)
{
  CParamInfo source(kParamTypeReal, "Freq", "Hz", "", nullptr, nullptr, 20, 20000, 1000);
  CParamInfo copy(source);
  // The cast picks construction from the read-only interface over the copy constructor, so both
  // routes are covered along with assignment.
  CParamInfo fromInterface(static_cast<IConstParamInfo const&>(source));
  CParamInfo assigned;
  assigned = source;
  source.SetName("Other");
  source.SetMax(100);
  source.SetValueToText(new CEnumToText("z", 0), 1);
  for (CParamInfo const* info : {&copy, &fromInterface, &assigned})
  {
    EXPECT_STREQ(info->GetName(), "Freq");
    EXPECT_STREQ(info->GetUnit(), "Hz");
    EXPECT_EQ(info->GetMax(), 20000.0);
    EXPECT_EQ(info->GetDefault(), 1000.0);
    EXPECT_EQ(ToText(*info, 1000.0), "1000.00");
    // (10010 - 20) / (20000 - 20) is 0.5. A copy that still used the source's mapper would see the
    // maximum of 100 and give about 125.
    EXPECT_NEAR(info->GetPositionMapper().ValueToPosition(10010.0), 0.5, 1e-12);
  }
}

} // namespace
