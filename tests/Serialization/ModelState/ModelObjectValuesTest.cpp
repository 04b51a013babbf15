// The value of one model object written to and read from a data object: each kind's layout, defaults for
// missing items, groups of members, and the kind identifier that guards loading.

#include "Corvel/Serialization/ModelState/ModelObjectValues.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/AppEngine/CObjectsGroupContentSerializer.h"
#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/Math/TBinaryFunction.h"
#include "Corvel/Serialization/CIncrementalMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "Serialization/ModelState/TestModel.h"
#include "Serialization/ModelState/TestPropertyValue.h"

namespace Corvel {
namespace AppEngine {
namespace ModelObjectValuesTestUnit {
namespace {

using namespace Testing;
using Serialization::CXmlDataObject;

// The document hands its text over as an array that must be freed with delete[], so the text is
// copied into a string first. A null result becomes an empty string, because a std::string cannot
// be built from null.
std::string Print(CXmlDataObject const& document)
{
  char* text = nullptr;
  document.Print(text);
  std::string result(text != nullptr ? text : "");
  delete[] text;
  return result;
}

// Three outcomes of a read are told apart by three different numbers: 0.25 is stored, 0.75 is the
// default and 0.5 is what the target holds beforehand. A value left untouched can therefore not
// pass for a loaded or a reset one.
TEST(ModelObjectValuesTest, ParameterValueAndDefault)
{
  CModelParam param(0.75, 0.0, 1.0);
  param.SetValue(0.25);
  CXmlDataObject document("Object");
  ASSERT_TRUE(WriteModelObjectValue(document, "content", param));
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Object content=\"0.25\"/>", Print(document));

  CModelParam loaded(0.75, 0.0, 1.0);
  loaded.SetValue(0.5);
  EXPECT_TRUE(ReadModelObjectValue(document, "content", loaded));
  EXPECT_EQ(0.25, loaded.GetValue());
  EXPECT_TRUE(ReadModelObjectValue(document, "other", loaded));
  EXPECT_EQ(0.75, loaded.GetValue()) << "a missing item gives the default";

  // Set back to 0.5 because the read before left the default in place. An item absent from an
  // incremental stream means unchanged, so the result must stay 0.5 and not become 0.75, although
  // the read reports success in both cases.
  loaded.SetValue(0.5);
  Serialization::CIncrementalMemDataObject incremental(nullptr, true, nullptr);
  EXPECT_TRUE(ReadModelObjectValue(incremental, "content", loaded));
  EXPECT_EQ(0.5, loaded.GetValue()) << "an incremental stream leaves it";
}

// The ampersand has to be escaped in XML, so the round trip also covers escaping and unescaping.
// The last read uses a name that was never written and must replace the loaded text with the
// default.
TEST(ModelObjectValuesTest, StringValueAndDefault)
{
  CModelString text("none");
  text.SetValue("a & b");
  CXmlDataObject document("Object");
  ASSERT_TRUE(WriteModelObjectValue(document, "content", text));
  CModelString loaded("none");
  EXPECT_TRUE(ReadModelObjectValue(document, "content", loaded));
  EXPECT_STREQ("a & b", loaded.GetValue());
  EXPECT_TRUE(ReadModelObjectValue(document, "missing", loaded));
  EXPECT_STREQ("none", loaded.GetValue());
}

TEST(ModelObjectValuesTest, CurveOfAnotherClassIsReplacedByCopy)
{
  CModelCurve curve;
  curve.SetValue(Math::CConstantFunction(0.5));
  CXmlDataObject document("Object");
  ASSERT_TRUE(WriteModelObjectValue(document, "content", curve));

  CModelCurve loaded;
  // Precondition of the test: the fresh curve must be of another class than the stored one.
  // Otherwise the class check after the read would hold even if the read had kept the old curve
  // object.
  ASSERT_STRNE(Math::CConstantFunction::kClassID, loaded.GetValue().GetClassID());
  EXPECT_TRUE(ReadModelObjectValue(document, "content", loaded));
  EXPECT_STREQ(Math::CConstantFunction::kClassID, loaded.GetValue().GetClassID());
  EXPECT_EQ(0.5, loaded.GetValue().Evaluate(10.0));

  // The curve is still the constant 0.5 here, so the read has to put the default curve in its
  // place. The two are compared by their value at the single point 10.0.
  EXPECT_TRUE(ReadModelObjectValue(document, "missing", loaded));
  EXPECT_EQ(loaded.GetInfo().GetDefaultCurve().Evaluate(10.0), loaded.GetValue().Evaluate(10.0))
      << "the info's default curve";
}

TEST(ModelObjectValuesTest, SurfaceBehavesLikeACurve)
{
  CModelSurface surface;
  surface.SetValue(Math::TBinaryFunction<&Math::FunctionsLibrary::Sum>());
  CXmlDataObject document("Object");
  ASSERT_TRUE(WriteModelObjectValue(document, "content", surface));
  CModelSurface loaded;
  // The target starts as a constant 3.0, so the 5.0 expected below, which is 2.0 + 3.0, can only
  // come from the stored sum.
  loaded.SetValue(Math::CConstantBinaryFunction(3.0));
  EXPECT_TRUE(ReadModelObjectValue(document, "content", loaded));
  EXPECT_EQ(5.0, loaded.GetValue().Evaluate(2.0, 3.0));
  EXPECT_TRUE(ReadModelObjectValue(document, "missing", loaded));
  EXPECT_EQ(loaded.GetInfo().GetDefaultSurface().Evaluate(2.0, 3.0), loaded.GetValue().Evaluate(2.0, 3.0))
      << "the info's default surface";
  // Shows that the reset really happened: if the default surface also gave 5.0 at this point, the
  // comparison before would hold with the loaded sum still in place.
  EXPECT_NE(5.0, loaded.GetValue().Evaluate(2.0, 3.0));
}

TEST(ModelObjectValuesTest, CustomPropertyValue)
{
  CModelProperty property;
  property.SetValue(CTestPropertyValue(6));
  CXmlDataObject document("Object");
  ASSERT_TRUE(WriteModelObjectValue(document, "content", property));
  CModelProperty loaded;
  EXPECT_TRUE(ReadModelObjectValue(document, "content", loaded));
  // The cast to a reference throws if the loaded value is of another class, which fails the test.
  // The pointer cast at the end of the test gives null instead, because there another class is the
  // expected result.
  EXPECT_EQ(6, dynamic_cast<CTestPropertyValue const&>(loaded.GetValue()).mLevel);

  // A stored class the registry does not know counts as missing.
  char const* const unknown =
      "<Object><content isNull=\"0\" type=\"{00000000-0000-0000-0000-000000000001}\"><content level=\"1\"/></content>"
      "</Object>";
  CXmlDataObject foreign("Root");
  ASSERT_TRUE(foreign.Parse(unknown, std::strlen(unknown)));
  // The target still holds level 6 from the first read, so a read that merely skipped the unknown
  // class would leave a CTestPropertyValue behind. The read counts as successful all the same.
  EXPECT_TRUE(ReadModelObjectValue(foreign, "content", loaded));
  EXPECT_EQ(nullptr, dynamic_cast<CTestPropertyValue const*>(&loaded.GetValue())) << "reset to the empty default";
}

// Gives the tests a group of two members whose values differ from their defaults: 0.5 against 1.0,
// and "Lead" against "default". A restored member can thus be told from a reset one.
class GroupValueTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The group's dictionary owns both members; the fixture's pointers only refer to them and stay
    // valid as long as mGroup keeps the entries.
    mGain = &mGroup.mMembers.Add("gain", new CModelParam(1.0));
    mName = &mGroup.mMembers.Add("name", new CModelString("default"));
    mGain->SetValue(0.5);
    mName->SetValue("Lead");
  }

  CModelGroup mGroup;
  CModelParam* mGain = nullptr;
  CModelString* mName = nullptr;
};

TEST_F(GroupValueTest, MembersAreItemsOfAChild)
{
  CXmlDataObject document("Object");
  ASSERT_TRUE(WriteModelObjectValue(document, "content", mGroup));
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Object><content gain=\"0.5\" name=\"Lead\"/></Object>",
            Print(document));

  // Neither the stored values nor the defaults, so what is checked after the read must have come
  // from the document.
  mGain->SetValue(0.0);
  mName->SetValue("x");
  EXPECT_TRUE(ReadModelObjectValue(document, "content", mGroup));
  EXPECT_EQ(0.5, mGain->GetValue());
  EXPECT_STREQ("Lead", mName->GetValue());
}

// The document is empty, so the group's own item is missing. The reset must also go down into
// nested groups: deep falls from 8.0 to its default 4.0, although it is a member of inner and not
// of mGroup itself.
TEST_F(GroupValueTest, MissingGroupItemResetsEveryMember)
{
  CModelGroup& inner = mGroup.mMembers.Add("inner", new CModelGroup());
  CModelParam& deep = inner.mMembers.Add("deep", new CModelParam(4.0));
  deep.SetValue(8.0);
  CXmlDataObject document("Object");
  EXPECT_TRUE(ReadModelObjectValue(document, "content", mGroup));
  EXPECT_EQ(1.0, mGain->GetValue());
  EXPECT_STREQ("default", mName->GetValue());
  EXPECT_EQ(4.0, deep.GetValue());
}

TEST_F(GroupValueTest, MemberWithoutValueFailsTheWriteButNotTheOthers)
{
  // A collection answers no identifier of a kind that has a value, so this member cannot be
  // written. The write reports false but must still have stored gain and name, which the read
  // below depends on.
  mGroup.mMembers.Add("list", new CModelCollection(3));
  CXmlDataObject document("Object");
  EXPECT_FALSE(WriteModelObjectValue(document, "content", mGroup));

  // Reading it back applies the members that have values; the group is not reset for the one without.
  mGain->SetValue(0.0);
  mName->SetValue("x");
  EXPECT_TRUE(ReadModelObjectValue(document, "content", mGroup));
  EXPECT_EQ(0.5, mGain->GetValue());
  EXPECT_STREQ("Lead", mName->GetValue());
}

TEST_F(GroupValueTest, GroupThatContainsItselfIsRefused)
{
  // Added as borrowed because the group is a member of the fixture: an owned entry would make the
  // dictionary delete the very group that contains it. Both calls must end instead of following
  // the cycle for ever; only the write reports it as a failure.
  mGroup.mMembers.AddBorrowed("self", &mGroup);
  CXmlDataObject document("Object");
  EXPECT_FALSE(WriteModelObjectValue(document, "content", mGroup));
  EXPECT_TRUE(ReadModelObjectValue(document, "content", mGroup));
}

// Identifiers are compared as text with case, so the mixed case in the table matters. A parameter
// has the same identifier whether it is writable or not, and a kind without a value gives null.
TEST(ModelObjectValuesTest, KindIdentifiers)
{
  struct SCase
  {
    char const* mName;
    Runtime::IDynamicObject const* mObject;
    // Null means that the object is expected to have no identifier.
    char const* mIdentifier;
  };
  CModelParam param;
  CModelParam meter(0.0, -1.0, 1.0, false);
  CModelString text;
  CModelCurve curve;
  CModelSurface surface;
  CModelProperty property;
  CModelGroup group;
  CModelCollection collection;
  const SCase cases[] = {
      {"parameter", &param, "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}"},
      {"read-only parameter", &meter, "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}"},
      {"string", &text, "{30196F3F-B5D5-4571-930A-83D3F0E32D16}"},
      {"curve", &curve, "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}"},
      {"surface", &surface, "{72BCFC64-1048-4321-BA13-3A56808BD2F3}"},
      {"custom property", &property, "{3DBC9638-F75F-40c4-866D-74377031ECC8}"},
      {"group", &group, "{0779F8E6-34E0-4DA5-9307-ECC37BE0FA8A}"},
      {"collection", &collection, nullptr},
  };
  // The checks do not stop the loop, so one wrong row does not hide the others, and the name in
  // the message tells which row failed.
  for (SCase const& row : cases)
  {
    char const* const identifier = GetModelObjectTypeID(*row.mObject);
    if (row.mIdentifier == nullptr)
      EXPECT_EQ(nullptr, identifier) << row.mName;
    else
      EXPECT_STREQ(row.mIdentifier, identifier) << row.mName;
  }
}

TEST(ModelObjectValuesTest, ObjectsWithoutValue)
{
  CModelCollection collection(2);
  CModelParam meter(0.0, -1.0, 1.0, false);
  CXmlDataObject document("Object");
  // The item exists and 0.5 lies within the meter's range of -1.0 to 1.0, so the refusals below
  // are due to the kind of object and not to a missing or unsuitable value.
  document.WriteDouble("content", 0.5);
  EXPECT_FALSE(WriteModelObjectValue(document, "x", collection));
  EXPECT_FALSE(ReadModelObjectValue(document, "content", collection));
  EXPECT_FALSE(ReadModelObjectValue(document, "content", meter)) << "a read-only parameter cannot be loaded";
  EXPECT_EQ(0.0, meter.GetValue());
}

} // namespace
} // namespace ModelObjectValuesTestUnit
} // namespace AppEngine
} // namespace Corvel
