/*
 * Puts a parameter and a string into an objects group and checks how the group passes on their
 * changes and stores their values. A member is known to the group by an alias, which also becomes
 * its attribute name in the XML. The objects must be registered in the model before the group can
 * take them, and releasing the model's objects ends the connection.
 */
#include "Corvel/AppEngine/CObjectsGroup.h"

#include <string>

#include <gtest/gtest.h>

#include "AppEngine/RegistryTestSupport.h"
#include "Corvel/AppEngine/CObjectsGroupContentSerializer.h"
#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/Serialization/CXmlDataObject.h"

namespace Corvel {
namespace AppEngine {
namespace {

using namespace DataModel::Objects;
using Testing::CCounter;

// Print allocates the text and leaves it to the caller to free with delete[]; a null result
// becomes an empty string.
std::string Print(Serialization::CXmlDataObject const& document)
{
  char* text = nullptr;
  document.Print(text);
  std::string result(text != nullptr ? text : "");
  delete[] text;
  return result;
}

// A group of the parameter "gain" (0..1, at 0.5) and the string "title" ("abc"), registered in a model.
class CObjectsGroupTest : public ::testing::Test
{
protected:
  CObjectsGroupTest() : mModel(nullptr, nullptr, nullptr)
  {
    mGain = new CCaptureParam();
    mGain->GetParamInfo().SetMax(1.0);
    mGain->SetValue(0.5);
    mTitle = new CCaptureString();
    mTitle->SetValue("abc");
    mModel.AddParam("gain", mGain, nullptr, 1);
    mModel.AddString("title", mTitle, nullptr, 1);
    mGroup = new CObjectsGroup();
    // The members are looked up in the model, so this must come after AddParam and AddString.
    mGroup->AddMember("gain", mModel.GetObjects().FindObject("gain"));
    mGroup->AddMember("title", mModel.GetObjects().FindObject("title"));
    mModel.AddObjectsGroup("group", mGroup, nullptr, 1);
  }

  CSkinModel mModel;
  CCaptureParam* mGain;
  CCaptureString* mTitle;
  CObjectsGroup* mGroup;
};

// Counts the group's change events: one per member change, none from a removed member and none
// after the model has let go of its objects.
TEST_F(CObjectsGroupTest, MemberChangesFireTheGroupUntilDisconnected)
{
  // The alias is already in use, so the call is refused although it names a different object.
  EXPECT_FALSE(mGroup->AddMember("gain", mModel.GetObjects().FindObject("title")));
  CCounter changes;
  mGroup->GetValueChangedEvent().AddListener(&changes);
  mGain->SetValue(0.25);
  mTitle->SetValue("x");
  EXPECT_EQ(2, changes.mCount);
  // Registering the group has also registered its change event under the group's name.
  EXPECT_NE(nullptr, mModel.GetObjects().FindObject("group.value_changed"));

  mGroup->GetMembers().RemoveObject("title");
  mTitle->SetValue("y");
  EXPECT_EQ(2, changes.mCount) << "a member that left no longer reports";
  mModel.ReleaseObjects();
  // The parameter itself can still be changed; only its path to the group is gone.
  mGain->SetValue(0.75);
  EXPECT_EQ(2, changes.mCount) << "the model disconnected the group";
}

// Writes the members as attributes, then reads other values back into the same objects.
TEST_F(CObjectsGroupTest, ContentIsWrittenAndReadByAlias)
{
  Serialization::CXmlDataObject document("Object");
  ASSERT_TRUE(CObjectsGroupContentSerializer(mGroup).Serialize(document));
  std::string const printed = Print(document);
  EXPECT_NE(std::string::npos, printed.find("gain=\"0.5\"")) << printed;
  EXPECT_NE(std::string::npos, printed.find("title=\"abc\"")) << printed;

  Serialization::CXmlDataObject stored("Object");
  char const text[] = "<Object gain=\"0.25\" title=\"def\"/>";
  // The size leaves out the terminating zero of the array.
  ASSERT_TRUE(stored.Parse(text, sizeof(text) - 1));
  EXPECT_TRUE(CObjectsGroupContentDeSerializer(mGroup).DeSerialize(stored));
  EXPECT_EQ(0.25, mGain->GetValue());
  EXPECT_STREQ("def", mTitle->GetValue());

  // A group without members is not an error; it succeeds and leaves a bare element.
  CObjectsGroup empty;
  Serialization::CXmlDataObject nothing("Object");
  EXPECT_TRUE(CObjectsGroupContentSerializer(&empty).Serialize(nothing));
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Object/>", Print(nothing));
}

} // namespace
} // namespace AppEngine
} // namespace Corvel
