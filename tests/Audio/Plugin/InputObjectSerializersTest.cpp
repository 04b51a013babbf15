/*
 * Checks how a plug-in's input parameters, strings and custom properties are written to a data
 * stream and read back. Live objects are set to known values, a stream is filled by hand or by the
 * matching serializer, and both the returned success and the resulting values are compared. A full
 * stream carries a "count", and an item missing from it resets its object to the default; through
 * IncrementalView a missing item leaves its object unchanged. A bad item makes the read report
 * failure and keeps its object's old value, while later parameters are still read.
 */
#include "Corvel/Audio/Plugin/InputObjectSerializers.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/CoreUtilities/TCollection.h"
#include "Corvel/DataModel/Objects/CEmptyDynamicPropertyValue.h"
#include "Corvel/DataModel/Objects/CMTCaptureParam.h"
#include "Corvel/Runtime/TStaticFactory.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CTypeSerializer.h"
#include "Corvel/System/CCriticalSection.h"
#include "PluginTestSupport.h"

// Ties CountedValue to its class identifier, so that reading a stored "type" can create the
// object; the property round trip depends on it.
CORVEL_REGISTER_OBJECT_CLASS(PluginTest::CountedValue, Corvel::DataModel::Objects::IDynamicPropertyValue);

using namespace Corvel;
using namespace Corvel::Audio::Plugin;
using DataModel::Objects::CCustomPropertyInfo;
using DataModel::Objects::CMTCaptureParam;
using DataModel::Objects::ICaptureParam;
using DataModel::Objects::IConstCustomPropertyInfo;
using DataModel::Objects::IDynamicPropertyValue;
using PluginTest::CountedValue;
using PluginTest::CountingCommand;
using Serialization::CMemDataObject;

namespace {

typedef CoreUtilities::TCollection<CMTCaptureParam, ICaptureParam> Params;
typedef CAudioPluginInternalsBase::CInputParamsSerializer ParamsSerializer;

// count parameters over 0..10 with default 1.
class ParamsTest : public ::testing::Test
{
protected:
  // The three numbers differ so that a result shows where it came from: 5 means untouched, 1 means
  // reset to the default, and another value means read from the stream. Calling it again replaces
  // the earlier parameters.
  void Make(int count)
  {
    mParams.reset(new Params(count));
    for (int i = 0; i < count; ++i)
    {
      CMTCaptureParam& param = *mParams->GetObject(i);
      param.GetParamInfo().SetMax(10.0);
      param.GetParamInfo().SetDefault(1.0);
      param.SetValue(5.0);
    }
  }
  double Value(int i) { return mParams->GetItem(i).GetValue(); }

  std::unique_ptr<Params> mParams;
};

// With no parameters not even "count" is written, and the empty stream still reads successfully.
// With parameters present, a full stream lacking "count" is a failure, as a later test shows.
TEST_F(ParamsTest, NoParametersWriteNothingAndReadWithoutTouchingTheStream)
{
  Make(0);
  CMemDataObject stream;
  EXPECT_TRUE(ParamsSerializer(mParams.get()).Serialize(stream));
  EXPECT_EQ(0, stream.GetItemsCount());
  EXPECT_TRUE(ParamsSerializer(mParams.get()).DeSerialize(stream));
}

// Only a parameter whose value changes gets an edit gesture (a host records nothing for the others).
TEST_F(ParamsTest, IncrementalStreamHoldingOnlyOneItemChangesAndBracketsThatParameterAlone)
{
  Make(5);
  CountingCommand begins, ends;
  for (int i = 0; i < 5; ++i)
  {
    mParams->GetItem(i).GetBeginCaptureEvent().AddListener(&begins);
    mParams->GetItem(i).GetEndCaptureEvent().AddListener(&ends);
  }
  CMemDataObject stream;
  // Neither "count" nor the other four items are present; that is acceptable because the stream is
  // read through the incremental view.
  stream.WriteDouble("p3", 7.0);
  EXPECT_TRUE(ParamsSerializer(mParams.get()).DeSerialize(PluginTest::IncrementalView(stream)));
  EXPECT_EQ(7.0, Value(3));
  for (int i : {0, 1, 2, 4})
    EXPECT_EQ(5.0, Value(i)) << i;
  // The same two counters listen to all five parameters, so a total of 1 proves that p3 alone was
  // bracketed.
  EXPECT_EQ(1, begins.GetCount());
  EXPECT_EQ(1, ends.GetCount());
  for (int i = 0; i < 5; ++i)
  {
    EXPECT_FALSE(mParams->GetItem(i).IsCaptured());
    // The counters are locals and are destroyed before the fixture's parameters, so they must be
    // unhooked first.
    mParams->GetItem(i).GetBeginCaptureEvent().RemoveAllListenersOf(&begins);
    mParams->GetItem(i).GetEndCaptureEvent().RemoveAllListenersOf(&ends);
  }
}

TEST_F(ParamsTest, ExtraStoredItemsAreIgnoredAndMissingOnesTakeTheirDefault)
{
  Make(3);
  CMemDataObject stream;
  // The stored count of 4 exceeds the three live parameters: p0 and p1 are read, p2 is absent and
  // falls from 5 to its default 1, and p3 has no parameter to go to.
  stream.WriteInt("count", 4);
  stream.WriteDouble("p0", 2.0);
  stream.WriteDouble("p1", 3.0);
  stream.WriteDouble("p3", 9.0);
  EXPECT_TRUE(ParamsSerializer(mParams.get()).DeSerialize(stream));
  EXPECT_EQ(2.0, Value(0));
  EXPECT_EQ(3.0, Value(1));
  EXPECT_EQ(1.0, Value(2)); // missing: default

  CMemDataObject written;
  EXPECT_TRUE(ParamsSerializer(mParams.get()).Serialize(written));
  int count = 0;
  EXPECT_TRUE(written.ReadInt("count", count));
  // The count written is the number of live parameters, not the 4 read earlier.
  EXPECT_EQ(3, count);
  double p2 = 0.0;
  EXPECT_TRUE(written.ReadDouble("p2", p2));
  EXPECT_EQ(1.0, p2);

  CMemDataObject noCount;
  noCount.WriteDouble("p0", 4.0);
  // The missing "count" makes the result false, yet p0 is still applied: a failed read may have
  // changed some values.
  EXPECT_FALSE(ParamsSerializer(mParams.get()).DeSerialize(noCount));
  EXPECT_EQ(4.0, Value(0));
}

// NaN and text stored where a number belongs are both refused, so p0 and p1 stay at 5. Reading
// goes on after them, which is why p2 becomes 2 although the result is false.
TEST_F(ParamsTest, BadValuesLeaveTheirParameterAndReportFailure)
{
  Make(3);
  CMemDataObject stream;
  stream.WriteInt("count", 3);
  stream.WriteDouble("p0", std::numeric_limits<double>::quiet_NaN());
  stream.WriteString("p1", "loud");
  stream.WriteDouble("p2", 2.0);
  EXPECT_FALSE(ParamsSerializer(mParams.get()).DeSerialize(stream));
  EXPECT_EQ(5.0, Value(0));
  EXPECT_EQ(5.0, Value(1));
  EXPECT_EQ(2.0, Value(2));
}

TEST(StringsSerializerTest, RoundTripAndDefaultsForMissingTexts)
{
  System::CCriticalSection lock;
  DataModel::Objects::CStringInfo infos[2];
  infos[0].SetDefaultValue("zero");
  infos[1].SetDefaultValue("one");
  // A minimal list over the local array. It borrows the infos, so the array must outlive it.
  struct Infos : Containers::IConstVector<DataModel::Objects::IConstStringInfo>
  {
    explicit Infos(DataModel::Objects::CStringInfo* items) : mItems(items) {}
    int GetCount() const override { return 2; }
    DataModel::Objects::IConstStringInfo const& GetItem(int i) const override { return mItems[i]; }
    DataModel::Objects::CStringInfo* mItems;
  } list(infos);
  CMTInputStringFactories strings(list, &lock);
  strings.GetFactory(0).SetValue("edited");

  CMemDataObject stream;
  EXPECT_TRUE(CInputStringsSerializer(&strings).Serialize(stream));
  CMTInputStringFactories restored(list, &lock);
  restored.GetFactory(1).SetValue("changed");
  // With "s1" gone the second string must fall back to "one". Setting it to "changed" beforehand
  // tells a real reset from a value that was merely left alone.
  stream.RemoveItem("s1");
  EXPECT_TRUE(CInputStringsDeSerializer(&restored).DeSerialize(stream));
  // GetValue hands over a new character array, which the caller has to release with delete[].
  std::unique_ptr<char[]> first(restored.GetFactory(0).GetValue());
  std::unique_ptr<char[]> second(restored.GetFactory(1).GetValue());
  EXPECT_STREQ("edited", first.get());
  EXPECT_STREQ("one", second.get());
}

TEST(TypedPointerTest, ContentNameOfABracedGuidIsSixtyBase64CharactersWithoutPadding)
{
  Core::CCharString name;
  Serialization::CTypeSerializer::GetContentName(CountedValue::kClassID, name);
  ASSERT_EQ(38u, std::strlen(CountedValue::kClassID));
  // Sixty base64 characters carry 60 * 6 = 360 bits, or 45 bytes, so the name holds more than the
  // 38 characters of the identifier. As 45 divides by 3, no padding arises.
  EXPECT_EQ(60, static_cast<int>(std::strlen(name.GetText())));
  EXPECT_EQ(nullptr, std::strchr(name.GetText(), '='));
}

// One custom property whose values are CountedValue objects, starting from the empty value.
class PropertiesTest : public ::testing::Test
{
protected:
  struct OneInfo : Containers::IConstVector<IConstCustomPropertyInfo>
  {
    explicit OneInfo(CCustomPropertyInfo const& info) : mInfo(info) {}
    int GetCount() const override { return 1; }
    IConstCustomPropertyInfo const& GetItem(int) const override { return mInfo; }
    CCustomPropertyInfo const& mInfo;
  };

  // The OneInfo list is a temporary that ends with this initializer, while mInfo stays. mLock and
  // mInfo must be declared before mProperties, because members are built in declaration order.
  PropertiesTest() : mProperties(OneInfo(mInfo), &mLock) {}

  // The number of the current value; -1 for the empty value.
  int Number()
  {
    // The factory returns an object the caller owns. The empty value is not a CountedValue, so the
    // cast gives null and the answer is -1.
    std::unique_ptr<IDynamicPropertyValue> value(Factory().GetValue());
    CountedValue const* counted = dynamic_cast<CountedValue const*>(value.get());
    return counted != nullptr ? counted->GetNumber() : -1;
  }
  CMTInputCustomPropertyFactories::Factory& Factory() { return mProperties.GetFactory(0); }
  bool Read(Serialization::IReadDataStream const& stream,
            CCustomPropertyValuePostCreateCallback* callBack = nullptr)
  {
    return CInputCustomPropertiesDeSerializer(&mProperties, callBack).DeSerialize(stream);
  }

  // A typed-pointer item obj0 written by hand.
  struct Item : Serialization::ISerialize
  {
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
      if (mHasIsNull)
        stream.WriteBool("isNull", mIsNull);
      if (mType != nullptr)
        stream.WriteString("type", mType);
      if (mContentName != nullptr)
      {
        // The number sits in a nested object named mContentName; a null name leaves that object
        // out altogether.
        struct Content : Serialization::ISerialize
        {
          int mNumber = 0;
          bool Serialize(Serialization::IWriteDataStream& s) const override { return s.WriteInt("number", mNumber); }
        } content;
        content.mNumber = mNumber;
        stream.WriteObject(mContentName, content);
      }
      return true;
    }
    bool mHasIsNull = true;
    bool mIsNull = false;
    char const* mType = CountedValue::kClassID;
    char const* mContentName = "content";
    int mNumber = 0;
  };

  System::CCriticalSection mLock;
  CCustomPropertyInfo mInfo;
  CMTInputCustomPropertyFactories mProperties;
};

TEST_F(PropertiesTest, ValuesRoundTripThroughTheirClassIdentifier)
{
  Factory().SetValue(CountedValue(7));
  CMemDataObject stream;
  EXPECT_TRUE(CInputCustomPropertiesSerializer(&mProperties).Serialize(stream));
  // Overwriting with 1 first makes sure that the 7 comes from the stream and not from the earlier
  // assignment.
  Factory().SetValue(CountedValue(1));
  EXPECT_TRUE(Read(stream));
  EXPECT_EQ(7, Number());
}

// The content here is called "content" instead of the name GetContentName derives from the class
// identifier; the reader must accept it.
TEST_F(PropertiesTest, ContentUnderThePlainNameStillLoads)
{
  Item item;
  item.mNumber = 4;
  CMemDataObject stream;
  stream.WriteInt("count", 1);
  stream.WriteObject("obj0", item);
  EXPECT_TRUE(Read(stream));
  EXPECT_EQ(4, Number());
}

TEST_F(PropertiesTest, UnknownOrMalformedTypesLeaveTheValueAndReportFailure)
{
  Factory().SetValue(CountedValue(3));
  // An unregistered identifier, a text that is no identifier and an empty one must all fail
  // without disturbing the value 3.
  for (char const* type : {"{00000000-0000-0000-0000-000000000000}", "../../etc/passwd", ""})
  {
    Item item;
    item.mType = type;
    CMemDataObject stream;
    stream.WriteInt("count", 1);
    stream.WriteObject("obj0", item);
    EXPECT_FALSE(Read(stream)) << type;
    EXPECT_EQ(3, Number()) << type;
  }
  // Content that does not load (no "number") is refused the same way.
  Item empty;
  // The type is valid here, so an object can be created, but without content it must not replace
  // the current value.
  empty.mContentName = nullptr;
  CMemDataObject stream;
  stream.WriteInt("count", 1);
  stream.WriteObject("obj0", empty);
  EXPECT_FALSE(Read(stream));
  EXPECT_EQ(3, Number());
}

TEST_F(PropertiesTest, StoredNullAndMissingItemsRestoreTheDefault)
{
  Factory().SetValue(CountedValue(3));
  Item null;
  // The item still carries a type and a content with number 0; isNull takes precedence, so the
  // result is the empty value (-1) and not 0.
  null.mIsNull = true;
  CMemDataObject stream;
  stream.WriteInt("count", 1);
  stream.WriteObject("obj0", null);
  EXPECT_TRUE(Read(stream));
  EXPECT_EQ(-1, Number()); // the empty value, not the old one

  Factory().SetValue(CountedValue(3));
  CMemDataObject missing;
  // The count announces one property but obj0 is absent, which in a full stream restores the
  // default and still counts as success.
  missing.WriteInt("count", 1);
  EXPECT_TRUE(Read(missing));
  EXPECT_EQ(-1, Number());

  Factory().SetValue(CountedValue(3));
  CMemDataObject nothing;
  EXPECT_TRUE(Read(PluginTest::IncrementalView(nothing)));
  EXPECT_EQ(3, Number()); // incremental: unchanged
}

TEST_F(PropertiesTest, IncrementalItemWithoutTypeChangesACopyOfTheCurrentValue)
{
  Factory().SetValue(CountedValue(3));
  Core::CCharString contentName;
  Serialization::CTypeSerializer::GetContentName(CountedValue::kClassID, contentName);
  Item item;
  item.mHasIsNull = false;
  item.mType = nullptr;
  // With no type in the item, the content is stored under the name derived from the current
  // value's class. Item keeps the bare pointer, so contentName must outlive the write.
  item.mContentName = contentName.GetText();
  item.mNumber = 8;
  CMemDataObject stream;
  stream.WriteObject("obj0", item);
  EXPECT_TRUE(Read(PluginTest::IncrementalView(stream)));
  EXPECT_EQ(8, Number());
}

} // namespace
