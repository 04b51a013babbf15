// Restored custom-property values that read preferences (the VST 2 slot values' plug-in folder) see the
// global model's strings.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Corvel/Audio/Plugin/IPreferencesConnect.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/DataModel/Objects/IDynamicPropertyValue.h"
#include "Corvel/Runtime/TStaticFactory.h"
#include "Corvel/Serialization/CXmlDataObject.h"

#include "CoreTestSupport.h"
#include "ModelFixtures.h"
#include "PluginTestSupport.h"

namespace PluginPreferencesTestUnit {

using Corvel::DataModel::Objects::ICaptureString;
using Corvel::DataModel::Objects::IDynamicPropertyValue;

// Reads "vst_plugins_path" from the preferences it is connected to.
class CFolderValue : public virtual IDynamicPropertyValue, public virtual Corvel::Audio::Plugin::IPreferencesConnect
{
public:
  static constexpr char const* kClassID = "{6A1F0C2E-3D4B-4E59-8C7A-2B1D9E0F4A63}";
  // Static because the test has no pointer to the instance that restoring creates; the folder read
  // by that instance has to be left where the test can find it.
  static inline std::string sSeenFolder;

  explicit CFolderValue(int number = 0) : mNumber(number) {}
  // Copies the number but not the folder object, which has a single owner. A clone therefore
  // starts unconnected and reads the folder when its own ConnectPreferences is called.
  CFolderValue(CFolderValue const& other) : mNumber(other.mNumber) {}

  Corvel::Runtime::IDynamicObject* GetMember(char const* key) override
  {
    // Claims just the preferences interface, so whoever asks for another one gets null and skips
    // this value.
    if (std::strcmp(key, IPreferencesConnect::kInterfaceID) != 0)
      return nullptr;
    Corvel::Runtime::IDynamicObject* const self = this;
    return self;
  }
  Corvel::Runtime::IDynamicObject* GetMember(char const* key) const override
  {
    return const_cast<CFolderValue*>(this)->GetMember(key);
  }
  IDynamicPropertyValue* Clone() const override { return new CFolderValue(*this); }
  bool IsEqual(IDynamicPropertyValue const& other) const override
  {
    // The pointer form of the cast gives null for a value of another class, which then counts as
    // unequal instead of throwing.
    CFolderValue const* value = dynamic_cast<CFolderValue const*>(&other);
    return value != nullptr && value->mNumber == mNumber;
  }
  bool Serialize(Corvel::Serialization::IWriteDataStream& stream) const override
  {
    return stream.WriteInt("number", mNumber);
  }
  bool DeSerialize(Corvel::Serialization::IReadDataStream const& stream) override
  {
    return stream.ReadInt("number", mNumber);
  }
  char const* GetClassID() const override { return kClassID; }

  void ConnectPreferences(Corvel::Runtime::INamedObjectsFactory& preferences) override
  {
    // The object comes back as an untyped pointer, so the interface id asked for here and the type
    // in the cast below must name the same interface.
    void* const object = preferences.CreateNamedObject(
        "vst_plugins_path", Corvel::Runtime::TInterfaceIdentity<ICaptureString>::GetInterfaceID());
    // Takes ownership, and frees the object of an earlier connection if there was one. If the name
    // is unknown and null comes back, sSeenFolder keeps its old content.
    mFolder.reset(static_cast<ICaptureString*>(object));
    if (mFolder)
      sSeenFolder = mFolder->GetValue();
  }
  void DisconnectPreferences() override { mFolder.reset(); }

private:
  int mNumber;
  std::unique_ptr<ICaptureString> mFolder;
};

} // namespace PluginPreferencesTestUnit

// Ties the class to the registry under the interface it is restored as. It stands outside the
// namespaces, so both names are fully qualified.
CORVEL_REGISTER_OBJECT_CLASS(PluginPreferencesTestUnit::CFolderValue,
                             Corvel::DataModel::Objects::IDynamicPropertyValue);

namespace PluginPreferencesTestUnit {
namespace {

// Saves a value from one host and restores it into a second one. The folder string exists just as
// a default in the global model file, so seeing it proves that the restored value was connected to
// that model.
TEST(PluginPreferences, RestoredValuesReadTheGlobalModelStrings)
{
  PluginTest::TempFolder folder;
  // Written before either host is created, since both are built on this folder.
  folder.Write("Data/Model/global.model",
               ModelFixtures::ModelFile("", "<STRING id=\"vst_plugins_path\" default=\"/plugins/vst\"/>"));
  CoreTest::CTestHost host(folder.Path(), 3);
  // Puts a value into the first slot so that the saved document has something to restore there.
  host.mCore->GetInputCustomProperties().GetFactory(0).SetValue(CFolderValue(4));
  Corvel::Serialization::CXmlDataObject document("Preset");
  ASSERT_TRUE(host.mCore->Serialize(document));

  // The first host may already have connected its value and filled this in. Clearing it makes sure
  // that what is checked below was read after this point.
  CFolderValue::sSeenFolder.clear();
  CoreTest::CTestHost other(folder.Path(), 3);
  ASSERT_TRUE(other.mCore->DeSerialize(document));
  EXPECT_EQ("/plugins/vst", CFolderValue::sSeenFolder);
}

} // namespace
} // namespace PluginPreferencesTestUnit
