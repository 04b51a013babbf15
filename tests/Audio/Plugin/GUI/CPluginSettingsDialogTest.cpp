/*
 * Runs the plug-in settings dialog modally in headless AppKit and checks its result, its pages,
 * the tab it remembers and its keyboard focus. Each test hands Open a function that plays the
 * user; Open puts it in gUser, queues RunUser as a modal script and calls ShowModal, which runs
 * the script while the dialog is up. The user function ends the run with Ok, Cancel, the close box
 * or Escape. The selected tab travels between runs in a data object that Open reads before the run
 * and rewrites after it.
 */
#include "Corvel/Audio/Plugin/GUI/CPluginSettingsDialog.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Audio/Plugin/GUI/SetupTestSupport.h"
#include "Corvel/Audio/Plugin/CMIDICCSetting.h"
#include "Corvel/Core/TCommand.h"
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
// The dialog now running. It points to a local of Open, so it is valid only until Open returns.
CPluginSettingsDialog* gDialog = nullptr;
// Has the plain callback shape that a modal script takes, so the user function and the dialog
// reach it through the two globals.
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
  // gUser holds references to locals of an Open call that has ended, so it must not stay callable
  // between tests.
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
    // Null pointers choose the kind: the global window gets the refresh rate and no use-global
    // flags, the preset window gets the three flags and no rate.
    CPluginSettingsDialog dialog(mMessage, mPath, mParams.mList, mInputSettings, mOutputParams.mList,
                                 mOutputSettings, preset ? nullptr : &mRate, preset ? &mUseGlobalSkin : nullptr,
                                 preset ? &mUseGlobalInput : nullptr, preset ? &mUseGlobalOutput : nullptr);
    EXPECT_TRUE(dialog.Create(mOwner.Get()));
    // Restoring comes first so that the tab asked for wins over the remembered one. In the preset
    // kind -1 keeps the remembered tab; the global kind ignores the argument.
    dialog.DeSerialize(remembered);
    if (preset)
      dialog.SelectTab(tab);
    gDialog = &dialog;
    // Notes the tab before the user acts, since the user may switch pages. The user function is
    // copied and the rest is captured by reference, which works because the modal run ends inside
    // this call.
    gUser = [&, user](CPluginSettingsDialog& d) {
      if (shownTab != nullptr)
        *shownTab = d.GetTabWidget().GetSelectedTab();
      user(d);
    };
    Platform::AppKit::PushModalScript(RunUser, nullptr);
    bool const result = dialog.ShowModal();
    // Old entries are dropped before the new state is written. Storing happens whatever the
    // result, so a cancelled window still remembers its tab.
    remembered.Clear();
    EXPECT_TRUE(dialog.Serialize(remembered));
    return result;
  }

  FineEditTestSupport::SNativeParent mOwner;
  CMIDICCMessage mMessage;
  DataModel::CCaptureText mPath;
  SParams mParams, mOutputParams;
  // Owns the settings of both directions in one vector: the first two go to the input list, the
  // third to the output list.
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
  // No tab has index -2, so the checks below fail if the user function never ran.
  int shown = -2;
  Open(false, globalState, -1, [](CPluginSettingsDialog& d) {
    d.GetTabWidget().SelectTab(2);
    Click(&d.GetCancelButton());
  });
  Open(false, globalState, -1, [](CPluginSettingsDialog& d) { Click(&d.GetCancelButton()); }, &shown);
  EXPECT_EQ(shown, 2) << "the global window shows its third tab again";
  Open(true, presetState, -1, [](CPluginSettingsDialog& d) { Click(&d.GetCancelButton()); }, &shown);
  EXPECT_EQ(shown, 0) << "the preset window remembers its own tab";

  // Stores tab 2 first, so that the next run, which asks for 1, has a different remembered tab to
  // override.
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
  // Must happen before Open, where the dialog receives the list. With the list empty the tabs end
  // at index 1.
  mOutputSettings.mItems.clear();
  Serialization::CIncrementalMemDataObject remembered(nullptr, true, nullptr);
  int shown = -2;
  Open(true, remembered, 1, [](CPluginSettingsDialog& d) { Click(&d.GetCancelButton()); }, &shown);
  EXPECT_EQ(shown, 1) << "\"Control Input\" is tab 1";
  Open(true, remembered, 2, [](CPluginSettingsDialog& d) { Click(&d.GetCancelButton()); }, &shown);
  EXPECT_NE(shown, 2) << "nothing at index 2";
}

// The controls of a window a user reaches with Tab: its visible, enabled buttons, check boxes, pop-ups and
// fields.
void CollectReachable(id view, std::set<id>& controls)
{
  // A hidden view cuts off its whole subtree, because the controls inside it cannot be reached
  // either.
  if (ObjCSend<BOOL>(view, "isHidden") != NO)
    return;
  // NSPopUpButton derives from NSButton, so a pop-up matches twice; the set keeps one entry.
  for (char const* cls : {"NSButton", "NSPopUpButton", "NSTextField"})
    if (class_isSubclassOf(object_getClass(view), NSClass(cls)) && ObjCSend<BOOL>(view, "isEnabled") != NO)
      controls.insert(view);
  for (id subview : NSViewSubviews(view))
    CollectReachable(subview, controls);
}

void Key(id window, char const* characters)
{
  Platform::AppKit::PostKeyEvent(window, NSKeyDown, characters, 0, 0);
  Platform::AppKit::PostKeyEvent(window, NSKeyUp, characters, 0, 0);
}

// On the global "General" page and on "Control Input": Tab visits every control, the framework's buttons
// and check boxes too, and comes round; Shift-Tab walks back. Then the focused Cancel is pressed with Space,
// or the focused Ok with Return.
TEST_F(PluginSettingsDialogTest, TabGoesRoundEveryControlAndSpaceOrReturnPressesTheFocusedButton)
{
  struct SCase
  {
    bool mPreset;
    int mTab;
    char const* mKey;
    bool mResult;
  } const cases[] = {{false, 0, " ", false}, {true, 1, "\r", true}};
  for (SCase const& c : cases)
  {
    // A static needs no capture, so the user lambda below can read the current case and stay
    // captureless.
    static SCase const* current;
    current = &c;
    Serialization::CIncrementalMemDataObject remembered(nullptr, true, nullptr);
    const bool result = Open(c.mPreset, remembered, c.mTab, [](CPluginSettingsDialog& d) {
      if (!current->mPreset)
        d.GetTabWidget().SelectTab(current->mTab);
      id const window = static_cast<id>(d.GetNativeHandle());
      std::set<id> controls;
      CollectReachable(ObjCSend<id>(window, "contentView"), controls);
      id const ok = NativeOf(&d.GetOkButton()), cancel = NativeOf(&d.GetCancelButton());
      EXPECT_EQ(controls.count(ok) + controls.count(cancel), 2u);
      EXPECT_GT(controls.size(), 4u);
      ObjCSend<BOOL, id>(window, "makeFirstResponder:", ok);
      std::vector<id> forward;
      // Focus starts on Ok. With n controls, 2n presses give two full rounds, so the first n
      // entries can be compared with the last n.
      for (std::size_t i = 0; i < 2 * controls.size(); ++i)
      {
        Key(window, "\t");
        forward.push_back(ObjCSend<id>(window, "firstResponder"));
      }
      EXPECT_EQ(std::set<id>(forward.begin(), forward.end()), controls) << "every control, and nothing else";
      for (std::size_t i = 0; i + controls.size() < forward.size(); ++i)
        EXPECT_EQ(forward[i], forward[i + controls.size()]) << "round in one order";
      // Walks back from the last focused control, one step short of a full round. With 6 controls
      // there are 12 entries: i runs from 11 down to 7, and the expected focus goes from
      // forward[10] to forward[6].
      for (std::size_t i = forward.size() - 1; i > forward.size() - controls.size(); --i)
      {
        Key(window, "\x19");
        EXPECT_EQ(ObjCSend<id>(window, "firstResponder"), forward[i - 1]) << "Shift-Tab";
      }
      id const pressed = current->mResult ? ok : cancel;
      // Tabs on to the button under test. The bound of one round stops the loop if the button is
      // never reached, and the assertion after it then fails.
      for (std::size_t i = 0; i < controls.size() && ObjCSend<id>(window, "firstResponder") != pressed; ++i)
        Key(window, "\t");
      ASSERT_EQ(ObjCSend<id>(window, "firstResponder"), pressed);
      struct SClicks
      {
        void Count() { ++mCount; }
        int mCount = 0;
      } clicks;
      // Counts clicks separately from the dialog's result. The command lives in this stack frame,
      // so it is removed from the event before the lambda ends.
      Core::TCommand<SClicks> counter(&clicks, &SClicks::Count);
      GUI::Widgets::CButton& button = current->mResult ? d.GetOkButton() : d.GetCancelButton();
      button.GetClickEvent().AddListener(&counter);
      Key(window, current->mKey);
      button.GetClickEvent().RemoveAllListenersOf(&counter);
      EXPECT_EQ(clicks.mCount, 1) << "the key pressed the focused button";
    });
    EXPECT_EQ(result, c.mResult) << (c.mPreset ? "Control Input" : "General");
  }
}

} // namespace
} // namespace CPluginSettingsDialogTestUnit
