// The plug-in model: the instance, shared and global skin models, their process-wide sharing and the
// global model's state file, read from model files by the skin engine's reader.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/Audio/Plugin/CAudioPluginModel.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Serialization/CMemDataObject.h"

#include "CoreTestSupport.h"
#include "PluginTestSupport.h"

#include "ModelFixtures.h"

namespace {

using Corvel::Audio::Plugin::CAudioPluginModel;
using Corvel::Audio::Plugin::CGUIConnections;

// Member order matters: mPaths is built from mFolder, and mConnections keeps a pointer to mPaths.
// Tests declare this before their models, so the paths are still alive when the models are
// destroyed.
struct ModelFiles
{
  ModelFiles() : mPaths(mFolder.Path())
  {
    mConnections.dataPath = &mPaths;
  }
  PluginTest::TempFolder mFolder;
  CoreTest::CTestDataPath mPaths;
  CGUIConnections mConnections;
};

// Having no model files is a valid state. Enable(false) then has no effect, and Serialize succeeds
// without writing an item.
TEST(CAudioPluginModel, WithoutModelFilesNothingLoads)
{
  ModelFiles files;
  CAudioPluginModel model;
  model.SetGUIConnections(&files.mConnections);
  EXPECT_EQ(nullptr, model.GetModel());
  EXPECT_EQ(nullptr, model.GetSharedModel());
  EXPECT_EQ(nullptr, model.GetGlobalModel());
  EXPECT_TRUE(model.IsEnabled());
  model.Enable(false);
  EXPECT_TRUE(model.IsEnabled());
  Corvel::Serialization::CMemDataObject document;
  EXPECT_TRUE(model.Serialize(document));
  EXPECT_EQ(0, document.GetItemsCount());
}

// The shared and global models exist once per process and are counted by file path, while each
// instance gets its own instance model.
TEST(CAudioPluginModel, TwoInstancesShareTheProcessModels)
{
  ModelFiles files;
  files.mFolder.Write("Data/Model/shared.model", ModelFixtures::ModelFile("shared"));
  files.mFolder.Write("Data/Model/global.model", ModelFixtures::ModelFile(""));
  files.mFolder.Write("Data/Model/model.model", ModelFixtures::ModelFile(""));
  {
    CAudioPluginModel first;
    CAudioPluginModel second;
    first.SetGUIConnections(&files.mConnections);
    second.SetGUIConnections(&files.mConnections);
    ASSERT_NE(nullptr, first.GetSharedModel());
    EXPECT_EQ(first.GetSharedModel(), second.GetSharedModel());
    EXPECT_EQ(first.GetGlobalModel(), second.GetGlobalModel());
    EXPECT_NE(first.GetModel(), second.GetModel());
    EXPECT_EQ(2, CAudioPluginModel::GetSharedUseCount(files.mPaths.mShared.c_str()));
    EXPECT_EQ(2, CAudioPluginModel::GetSharedUseCount(files.mPaths.mGlobal.c_str()));
    // Disconnecting one instance gives back its use, so the count drops from 2 to 1 and the other
    // instance keeps its model.
    first.SetGUIConnections(nullptr);
    EXPECT_EQ(1, CAudioPluginModel::GetSharedUseCount(files.mPaths.mShared.c_str()));
    EXPECT_NE(nullptr, second.GetSharedModel());
  }
  // Checked after the inner scope, because the last use ends when the second model is destroyed.
  EXPECT_EQ(0, CAudioPluginModel::GetSharedModelCount());
}

// A model file that is present but has errors gives the same null as an absent one, so callers
// need a single check.
TEST(CAudioPluginModel, ModelWithErrorsIsDiscarded)
{
  ModelFiles files;
  files.mFolder.Write("Data/Model/model.model", ModelFixtures::BrokenModelFile());
  CAudioPluginModel model;
  model.SetGUIConnections(&files.mConnections);
  EXPECT_EQ(nullptr, model.GetModel());
}

// With no name in the model, the state file is called after the model file: global.model becomes
// Settings/global.model.xml. The file is read after the model is gone, so the test holds whether
// the write happens at the notification or at destruction.
TEST(CAudioPluginModel, UnnamedGlobalModelSavesItsStateFile)
{
  ModelFiles files;
  files.mFolder.Write("Data/Model/global.model", ModelFixtures::ModelFile(""));
  {
    CAudioPluginModel model;
    model.SetGUIConnections(&files.mConnections);
    ASSERT_NE(nullptr, model.GetGlobalModel());
    // A persistent value changed: the model notifies its persistent-changed event.
    Corvel::Core::IEventProvider& event = model.GetGlobalModel()->GetStateChangedEvent();
    // Notify is not on the interface, hence the cast. As a reference cast it throws std::bad_cast
    // if the provider is of another type.
    dynamic_cast<Corvel::Core::CEventProvider&>(event).Notify();
  }
  std::ifstream file(files.mFolder / "Settings/global.model.xml");
  ASSERT_TRUE(file.good());
  std::stringstream content;
  content << file.rdbuf();
  EXPECT_NE(std::string::npos, content.str().find("<Global"));
  EXPECT_NE(std::string::npos, content.str().find("<global.model"));
}

// Preferences are the string parameters of the global model, looked up by their id. There is no
// factory until a global model is loaded, and an id the model does not define gives null.
TEST(CAudioPluginModel, PreferencesAreTheGlobalModelStrings)
{
  ModelFiles files;
  files.mFolder.Write("Data/Model/global.model",
                      ModelFixtures::ModelFile("", "<STRING id=\"vst_plugins_path\" default=\"/plugins/vst\"/>"));
  CAudioPluginModel model;
  EXPECT_EQ(nullptr, model.CreatePreferencesFactory());
  model.SetGUIConnections(&files.mConnections);
  std::unique_ptr<Corvel::Runtime::INamedObjectsFactory> preferences(model.CreatePreferencesFactory());
  ASSERT_NE(nullptr, preferences);
  char const* const id =
      Corvel::Runtime::TInterfaceIdentity<Corvel::DataModel::Objects::ICaptureString>::GetInterfaceID();
  // The static_cast relies on the id passed in the same call: the object is requested as exactly
  // the interface it is cast to.
  std::unique_ptr<Corvel::DataModel::Objects::ICaptureString> folder(
      static_cast<Corvel::DataModel::Objects::ICaptureString*>(preferences->CreateNamedObject("vst_plugins_path", id)));
  ASSERT_NE(nullptr, folder);
  EXPECT_STREQ("/plugins/vst", folder->GetValue());
  EXPECT_EQ(nullptr, preferences->CreateNamedObject("vst_plugins_path_x64", id));
  // The string comes from the global model, so it is released before the model is disconnected.
  folder.reset();
  model.SetGUIConnections(nullptr);
}

// The name may hold a path, but only its last component is used: "../../etc/evil" gives
// "evil.xml", which keeps the file inside the settings folder. An empty name falls back to the
// model file's own name.
TEST(CAudioPluginModel, GlobalStateFileNameIsOnePathComponent)
{
  Corvel::Core::CCharString name;
  Corvel::Audio::Plugin::MakeGlobalModelStateFileName("../../etc/evil", "/x/global.model", name);
  EXPECT_STREQ("evil.xml", name.GetText());
  // The result buffer still holds "evil.xml" here, so the empty string shows that a name of ".."
  // clears it.
  Corvel::Audio::Plugin::MakeGlobalModelStateFileName("..", "/x/global.model", name);
  EXPECT_STREQ("", name.GetText());
  Corvel::Audio::Plugin::MakeGlobalModelStateFileName("", "/x/global.model", name);
  EXPECT_STREQ("global.model.xml", name.GetText());
}

} // namespace
