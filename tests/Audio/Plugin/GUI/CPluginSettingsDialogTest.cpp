#include "Corvel/Audio/Plugin/GUI/CPluginSettingsDialog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Audio/Plugin/GUI/SetupTestSupport.h"
#include "Corvel/Audio/Plugin/CMIDICCSetting.h"
#include "Corvel/DataModel/CCaptureText.h"
#include "Corvel/Serialization/CIncrementalMemDataObject.h"
#include "DataModel/GUIWidgets/FineEditTestSupport.h"

namespace CPluginSettingsDialogTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::Audio::Plugin;
using namespace SetupTestSupport;

// What the user does inside the modal run.
std::function<void(CPluginSettingsDialog&)> gUser;
CPluginSettingsDialog* gDialog = nullptr;
void RunUser(id, void*)
{
  gUser(*gDialog);
}

void PressEscape(CPluginSettingsDialog& dialog)
{
  Platform::AppKit::PostKeyEvent(static_cast<id>(dialog.GetNativeHandle()), NSKeyDown, "\x1b", 53, 0);
}

class PluginSettingsDialogTest : public ::testing::Test
{
protected:
  PluginSettingsDialogTest()
  {
    Platform::AppKit::SetHeadless(true);
    Platform::AppKit::ClearModalScripts();
    mParams.Add("B1 Gain", -24.0, 12.0, "dB");
    mParams.Add("B2 Gain", -24.0, 12.0, "dB");
    mOutputParams.Add("B1 Level", -60.0, 0.0, "dB");
    for (int i = 0; i < 2; ++i)
    {
      mOwned.emplace_back(new CMIDICCSetting);
      mInputSettings.mItems.push_back(mOwned.back().get());
    }
    mOwned.emplace_back(new CMIDICCSetting);
    mOutputSettings.mItems.push_back(mOwned.back().get());
    mPath.SetValue("/skins/default.xml");
  }
  ~PluginSettingsDialogTest() override
  {
    Platform::AppKit::ClearModalScripts();
    gUser = nullptr;
    gDialog = nullptr;
  }

  // The opener's side: restore the remembered tab, select the tab asked for (preset kind), run, store.
  bool Open(bool preset, Serialization::CIncrementalMemDataObject& remembered, int tab,
            std::function<void(CPluginSettingsDialog&)> user, int* shownTab = nullptr)
  {
    CPluginSettingsDialog dialog(mMessage, mPath, mParams.mList, mInputSettings, mOutputParams.mList,
                                 mOutputSettings, preset ? nullptr : &mRate, preset ? &mUseGlobalSkin : nullptr,
                                 preset ? &mUseGlobalInput : nullptr, preset ? &mUseGlobalOutput : nullptr);
    EXPECT_TRUE(dialog.Create(mOwner.Get()));
    dialog.DeSerialize(remembered);
    if (preset)
      dialog.SelectTab(tab);
    gDialog = &dialog;
    gUser = [&, user](CPluginSettingsDialog& d) {
      if (shownTab != nullptr)
        *shownTab = d.GetTabWidget().GetSelectedTab();
      user(d);
    };
    Platform::AppKit::PushModalScript(RunUser, nullptr);
    bool const result = dialog.ShowModal();
    remembered.Clear();
    EXPECT_TRUE(dialog.Serialize(remembered));
    return result;
  }

  FineEditTestSupport::SNativeParent mOwner;
  CMIDICCMessage mMessage;
  DataModel::CCaptureText mPath;
  SParams mParams, mOutputParams;
  std::vector<std::unique_ptr<CMIDICCSetting>> mOwned;
  TPtrVector<IMIDICCSetting> mInputSettings, mOutputSettings;
  Core::TValue<double, Core::CEventProvider> mRate{20.0};
  Core::TValue<bool, Core::CEventProvider> mUseGlobalSkin{false}, mUseGlobalInput{false}, mUseGlobalOutput{false};
};

TEST_F(PluginSettingsDialogTest, OnlyOkReturnsTrue)
{
  struct SCase
  {
    char const* mName;
    std::function<void(CPluginSettingsDialog&)> mUser;
    bool mResult;
  };
  SCase const cases[] = {
      {"Ok", [](CPluginSettingsDialog& d) { Click(&d.GetOkButton()); }, true},
      {"Cancel", [](CPluginSettingsDialog& d) { Click(&d.GetCancelButton()); }, false},
      {"close box", [](CPluginSettingsDialog& d) { ObjCSend<void, id>(static_cast<id>(d.GetNativeHandle()), "performClose:", nullptr); },
       false},
      {"Escape", PressEscape, false},
  };
  for (SCase const& c : cases)
  {
    Serialization::CIncrementalMemDataObject remembered(nullptr, true, nullptr);
    EXPECT_EQ(Open(false, remembered, -1, c.mUser), c.mResult) << c.mName;
  }
}

TEST_F(PluginSettingsDialogTest, TabWidgetSizeAndPages)
{
  Serialization::CIncrementalMemDataObject remembered(nullptr, true, nullptr);
  Open(true, remembered, -1, [](CPluginSettingsDialog& d) {
    EXPECT_EQ(d.GetTabWidget().GetSize(), Core::C2DSize(700, 540));
    // The pages are set to 685 x 510 at (5, 24); the tab view then fits the shown page to its content area.
    Core::C2DSize const page = d.GetGeneralPage().GetSize();
    EXPECT_LE(page.mWidth, 700);
    EXPECT_LE(page.mHeight, 540);
    EXPECT_GE(page.mHeight, 510);
    EXPECT_TRUE(d.GetOutputPage().IsOutput());
    EXPECT_FALSE(d.GetInputPage().IsOutput());
    EXPECT_EQ(d.GetInputPage().GetRowCount(), 2);
    EXPECT_EQ(d.GetOutputPage().GetRowCount(), 1);
    Click(&d.GetCancelButton());
  });
}

TEST_F(PluginSettingsDialogTest, TheTabIsRememberedPerKind)
{
  Serialization::CIncrementalMemDataObject presetState(nullptr, true, nullptr);
  Serialization::CIncrementalMemDataObject globalState(nullptr, true, nullptr);
  int shown = -2;
  Open(false, globalState, -1, [](CPluginSettingsDialog& d) {
    d.GetTabWidget().SelectTab(2);
    Click(&d.GetCancelButton());
  });
  Open(false, globalState, -1, [](CPluginSettingsDialog& d) { Click(&d.GetCancelButton()); }, &shown);
  EXPECT_EQ(shown, 2) << "the global window shows its third tab again";
  Open(true, presetState, -1, [](CPluginSettingsDialog& d) { Click(&d.GetCancelButton()); }, &shown);
  EXPECT_EQ(shown, 0) << "the preset window remembers its own tab";

  Open(true, presetState, 2, [](CPluginSettingsDialog& d) { Click(&d.GetCancelButton()); });
  Open(true, presetState, 1, [](CPluginSettingsDialog& d) { Click(&d.GetCancelButton()); }, &shown);
  EXPECT_EQ(shown, 1) << "tab 1 asked for is \"Control Input\" whatever was remembered";
  Open(true, presetState, -1, [](CPluginSettingsDialog& d) { Click(&d.GetCancelButton()); }, &shown);
  EXPECT_EQ(shown, 1) << "-1 keeps the remembered tab";

  int version = -1, tab = -1;
  EXPECT_TRUE(presetState.ReadInt("v", version));
  EXPECT_TRUE(presetState.ReadInt("tab", tab));
  EXPECT_EQ(version, 0);
  EXPECT_EQ(tab, 1);
}

TEST_F(PluginSettingsDialogTest, WithoutOutputSettingsThereIsNoOutputTab)
{
  mOutputSettings.mItems.clear();
  Serialization::CIncrementalMemDataObject remembered(nullptr, true, nullptr);
  int shown = -2;
  Open(true, remembered, 1, [](CPluginSettingsDialog& d) { Click(&d.GetCancelButton()); }, &shown);
  EXPECT_EQ(shown, 1) << "\"Control Input\" is tab 1";
  Open(true, remembered, 2, [](CPluginSettingsDialog& d) { Click(&d.GetCancelButton()); }, &shown);
  EXPECT_NE(shown, 2) << "nothing at index 2";
}

} // namespace
} // namespace CPluginSettingsDialogTestUnit
