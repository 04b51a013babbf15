// Escape and Return typed into every field of every framework window (the control setup window, the global
// and preset settings windows, the fine-edit dialogs and the file panels), each field first clicked as the
// user does. A key that closes a window closes it once the key has been handled: no field is used after the
// close deleted it (the sanitizers report any such use).

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Audio/Plugin/GUI/SetupTestSupport.h"
#include "Corvel/Audio/Plugin/CMIDICCSetting.h"
#include "Corvel/Audio/Plugin/GUI/CGUIControlSetupDialog.h"
#include "Corvel/Audio/Plugin/GUI/CPluginSettingsDialog.h"
#include "Corvel/DataModel/CCaptureText.h"
#include "Corvel/DataModel/Controls/CParamControl.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamFineEditDialog.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysStringFineEditDialog.h"
#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "Corvel/GUI/OSX/CFileDialog.h"
#include "DataModel/GUIWidgets/FineEditTestSupport.h"
#include "Platform/AppKit/Controls.h"

namespace WindowFieldKeysTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::Audio::Plugin;
using namespace SetupTestSupport;

// One key press as posted to AppKit: mName labels the failure trace, mCharacters is the text the
// event carries, and mCode is the macOS virtual key code (53 for Escape, 36 for Return).
struct SKey
{
  char const* mName;
  char const* mCharacters;
  unsigned short mCode;
};
SKey const kEscape{"Escape", "\x1b", 53};
SKey const kReturn{"Return", "\r", 36};
// The array holds copies, so the tests tell Return from Escape by the address &kKeys[1]. Loops
// must therefore bind the element by reference; a copied SKey, or a comparison with &kReturn,
// would never match.
SKey const kKeys[] = {kEscape, kReturn};

// Walks the view tree depth first and appends text fields in subview order, so an index names the
// same field each time a window is built alike. A recognised field is not searched further.
void CollectFields(id view, std::vector<id>& fields)
{
  // A hidden view ends its whole branch, so fields on pages that are not showing are left out of
  // the count.
  if (ObjCSend<BOOL>(view, "isHiddenOrHasHiddenAncestor") != NO)
    return;
  Platform::AppKit::STextFieldInfo info;
  if (Platform::AppKit::GetTextFieldInfo(view, info))
  {
    fields.push_back(view);
    return;
  }
  for (id subview : NSViewSubviews(view))
    CollectFields(subview, fields);
}

// The text fields the window shows, in view order.
std::vector<id> Fields(id window)
{
  std::vector<id> fields;
  // A window without a content view yields an empty list, which the callers' size checks then
  // report.
  if (id content = ObjCSend<id>(window, "contentView"))
    CollectFields(content, fields);
  return fields;
}

// A click in the middle of the field, which takes the focus.
void ClickInto(id window, id field)
{
  const CGRect bounds = ObjCSend<CGRect>(field, "bounds");
  const NSPoint middle{bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2};
  // With a nil view the conversion goes to window coordinates, which a mouse event expects. Bounds
  // of 100 by 20 at the origin give the local point (50, 10) before converting.
  const NSPoint base = ObjCSend<NSPoint, NSPoint, id>(field, "convertPoint:toView:", middle, nullptr);
  Platform::AppKit::PostMouseEvent(window, NSLeftMouseDown, base, 1, 0);
  Platform::AppKit::PostMouseEvent(window, NSLeftMouseUp, base, 1, 0);
  // The responder must be the field itself, not some other view editing on its behalf; otherwise
  // the key that follows would test the wrong path.
  EXPECT_EQ(ObjCSend<id>(window, "firstResponder"), field) << "the click focuses the field";
}

// The key down, then its key up unless the key down closed the window.
void Press(id window, SKey const& key, std::function<bool()> const& open)
{
  // The key down may destroy the window, so open must ask the C++ dialog and not the native
  // handle. After a close, window is not used again.
  Platform::AppKit::PostKeyEvent(window, NSKeyDown, key.mCharacters, key.mCode, 0);
  if (open())
    Platform::AppKit::PostKeyEvent(window, NSKeyUp, key.mCharacters, key.mCode, 0);
}

// Sends one down and up pair per byte, which suits ASCII text. The key code is 0 for every
// character, so the receiver has to go by the characters.
void Type(id window, char const* text)
{
  for (char const* c = text; *c != '\0'; ++c)
  {
    char const key[2] = {*c, '\0'};
    Platform::AppKit::PostKeyEvent(window, NSKeyDown, key, 0, 0);
    Platform::AppKit::PostKeyEvent(window, NSKeyUp, key, 0, 0);
  }
}

// What the user does while a modal window runs.
std::function<void(id)> gUser;
// PushModalScript takes a plain function, which cannot capture anything; the closure therefore
// travels in gUser, which must be set before the modal window starts.
void RunUser(id window, void*)
{
  gUser(window);
}

// Counts nested captures without firing its events. A depth back at 0 shows that every
// BeginCapture was matched by an EndCapture; a negative depth would mean one end too many.
class CBracket : public Core::ICapture
{
public:
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndEvent; }
  bool IsCaptured() const override { return mDepth > 0; }
  void BeginCapture() override { ++mDepth; }
  void EndCapture() override { --mDepth; }
  int mDepth = 0;
  Core::CEventProvider mBeginEvent, mEndEvent;
};

// Holds the models the windows edit, so that they outlive each dialog built inside a test. Two
// input settings pair with the two parameters and one output setting with the single output
// parameter, which fixes the number of rows shown.
class WindowFieldKeysTest : public ::testing::Test
{
protected:
  WindowFieldKeysTest()
  {
    Platform::AppKit::SetHeadless(true);
    // Modal scripts are shared by the whole process; clearing them here and in the destructor
    // keeps one test's leftover script from running in another test's window.
    Platform::AppKit::ClearModalScripts();
    mInfo.SetType(DataModel::Objects::kParamTypeReal);
    mInfo.SetName("B1 Gain");
    mInfo.SetMin(-24.0);
    mInfo.SetMax(12.0);
    mSetting.SetMin(-24.0);
    mSetting.SetMax(12.0);
    mParams.Add("B1 Gain", -24.0, 12.0, "dB");
    mParams.Add("B2 Gain", -24.0, 12.0, "dB");
    mOutputParams.Add("B1 Level", -60.0, 0.0, "dB");
    for (int i = 0; i < 3; ++i)
      mOwned.emplace_back(new CMIDICCSetting);
    // These vectors hold raw pointers while mOwned keeps the ownership, so mOwned must not drop
    // its elements while a dialog uses the lists.
    mInputSettings.mItems = {mOwned[0].get(), mOwned[1].get()};
    mOutputSettings.mItems = {mOwned[2].get()};
    mPath.SetValue("/skins/default.xml");
  }
  ~WindowFieldKeysTest() override
  {
    Platform::AppKit::ClearModalScripts();
    // The stored closure refers to locals of a function that has returned by now, so it is dropped
    // before anything could call it.
    gUser = nullptr;
  }

  // Runs a settings window of the kind (global or preset) on the tab; user acts in it. Answers ShowModal.
  bool RunSettings(bool preset, int tab, std::function<void(CPluginSettingsDialog&, id)> const& user,
                   int* fieldCount = nullptr)
  {
    // The null pointers select the kind of window: a global one gets the refresh rate and no
    // override flags, a preset one gets the three flags and no rate.
    CPluginSettingsDialog dialog(mMessage, mPath, mParams.mList, mInputSettings, mOutputParams.mList,
                                 mOutputSettings, preset ? nullptr : &mRate, preset ? &mUseGlobalSkin : nullptr,
                                 preset ? &mUseGlobalInput : nullptr, preset ? &mUseGlobalOutput : nullptr);
    EXPECT_TRUE(dialog.Create(mOwner.Get()));
    dialog.SelectTab(tab);
    // Counted after SelectTab, because fields on hidden pages are skipped, and before ShowModal,
    // because the user's actions may close the window.
    if (fieldCount != nullptr)
      *fieldCount = static_cast<int>(Fields(static_cast<id>(dialog.GetNativeHandle())).size());
    // Capturing by reference is sound here because ShowModal runs the script before this function
    // returns, while dialog and user still exist.
    gUser = [&](id window) { user(dialog, window); };
    Platform::AppKit::PushModalScript(RunUser, nullptr);
    return dialog.ShowModal();
  }

  FineEditTestSupport::SNativeParent mOwner;
  CMIDICCSetting mSetting;
  CMIDICCMessage mMessage;
  DataModel::Objects::CParamInfo mInfo;
  CBracket mBracket;
  DataModel::CCaptureText mPath;
  SParams mParams, mOutputParams;
  std::vector<std::unique_ptr<CMIDICCSetting>> mOwned;
  TPtrVector<IMIDICCSetting> mInputSettings, mOutputSettings;
  Core::TValue<double, Core::CEventProvider> mRate{20.0};
  Core::TValue<bool, Core::CEventProvider> mUseGlobalSkin{false}, mUseGlobalInput{false}, mUseGlobalOutput{false};
};

TEST_F(WindowFieldKeysTest, ControlSetupWindow)
{
  for (bool const output : {false, true})
    for (SKey const& key : kKeys)
      for (std::size_t i = 0; i < 2; ++i)
      {
        SCOPED_TRACE(std::string(output ? "output" : "input") + ", field " + std::to_string(i) + ", " + key.mName);
        // A new dialog is built for every combination, since Escape leaves the previous one
        // closed.
        CGUIControlSetupDialog dialog(mSetting, mMessage, mInfo, mBracket, output);
        ASSERT_TRUE(dialog.Create(mOwner.Get()));
        id window = static_cast<id>(dialog.GetNativeHandle());
        std::vector<id> const fields = Fields(window);
        ASSERT_EQ(fields.size(), 2u) << "channel and CC";
        ClickInto(window, fields[i]);
        Press(window, key, [&] { return dialog.IsCreated(); });
        // The comparison is true for Return, so the window must still exist after Return and must
        // be gone after Escape.
        EXPECT_EQ(dialog.IsCreated(), &key == &kKeys[1]) << "Escape closes the window, Return ends the edit";
        // Holds for both keys: whether the edit was ended or the window closed, no capture may
        // stay open.
        EXPECT_EQ(mBracket.mDepth, 0);
        dialog.Destroy();
      }
}

TEST_F(WindowFieldKeysTest, GlobalAndPresetSettingsWindows)
{
  for (bool const preset : {false, true})
    for (int tab = 0; tab < 3; ++tab)
    {
      int count = 0;
      // A first run counts the fields and cancels at once; the count then bounds the loop below.
      // Global windows have 2 + 5 + 3 = 10 fields, giving 20 key runs, and preset windows 1 + 5 +
      // 3 = 9, giving 18.
      RunSettings(preset, tab, [](CPluginSettingsDialog& d, id) { Click(&d.GetCancelButton()); }, &count);
      // General: the path (and the refresh rate); Control Input: the channel master and two rows of channel
      // and CC; Control Output: the channel master and one row.
      int const expected[3] = {preset ? 1 : 2, 5, 3};
      ASSERT_EQ(count, expected[tab]) << (preset ? "preset" : "global") << ", tab " << tab;
      for (SKey const& key : kKeys)
        for (int i = 0; i < count; ++i)
        {
          SCOPED_TRACE(std::string(preset ? "preset" : "global") + ", tab " + std::to_string(tab) + ", field " +
                       std::to_string(i) + ", " + key.mName);
          bool openAfterKey = false;
          bool const ok = RunSettings(preset, tab, [&](CPluginSettingsDialog& d, id window) {
            std::vector<id> const fields = Fields(window);
            // ASSERT returns from this lambda alone, so the checks after RunSettings still run.
            ASSERT_EQ(static_cast<int>(fields.size()), count);
            ClickInto(window, fields[static_cast<std::size_t>(i)]);
            Press(window, key, [&] { return d.IsCreated(); });
            openAfterKey = d.IsCreated();
            // Return leaves the window running, so Cancel has to end ShowModal. After Escape the
            // buttons must not be touched, as their window is already closed.
            if (openAfterKey)
              Click(&d.GetCancelButton());
          });
          // Both paths leave by cancelling, Escape directly and Return through the Cancel button,
          // so ShowModal answers false each time.
          EXPECT_FALSE(ok);
          EXPECT_EQ(openAfterKey, &key == &kKeys[1]) << "Escape closes the window, Return ends the edit";
        }
    }
}

TEST_F(WindowFieldKeysTest, FineEditDialogs)
{
  DataModel::Objects::CCaptureParam param;
  param.GetParamInfo().SetType(DataModel::Objects::kParamTypeReal);
  param.GetParamInfo().SetName("Gain");
  param.GetParamInfo().SetMax(10.0);
  DataModel::Objects::CCaptureString string;
  string.GetStringInfo().SetName("name");
  string.SetValue("Lead");
  DataModel::Controls::CParamControl control(&param);
  for (SKey const& key : kKeys)
  {
    SCOPED_TRACE(key.mName);
    // The dialogs are rebuilt for each key because both keys close them, while the parameter and
    // string they edit are shared by the two rounds.
    std::unique_ptr<GUI::CWindow> dialogs[] = {
        std::unique_ptr<GUI::CWindow>(new DataModel::GUIWidgets::CGUISysParamFineEditDialog(&control)),
        std::unique_ptr<GUI::CWindow>(new DataModel::GUIWidgets::CGUISysStringFineEditDialog(&string))};
    for (std::unique_ptr<GUI::CWindow>& dialog : dialogs)
    {
      ASSERT_TRUE(dialog->Create(mOwner.Get()));
      id window = static_cast<id>(dialog->GetNativeHandle());
      std::vector<id> const fields = Fields(window);
      ASSERT_EQ(fields.size(), 1u);
      ClickInto(window, fields[0]);
      Press(window, key, [&] { return dialog->IsCreated(); });
      EXPECT_FALSE(dialog->IsCreated()) << "both keys close a fine-edit dialog";
    }
    // Checked once both dialogs have closed: neither key may leave the parameter captured.
    EXPECT_FALSE(param.IsCaptured());
  }
}

TEST_F(WindowFieldKeysTest, FilePanels)
{
  char folder[] = "/tmp/corvel_field_keys_XXXXXX";
  // mkdtemp replaces the X characters in place, so folder must be a writable array and holds the
  // real path from here on.
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string const existing = std::string(folder) + "/a.preset";
  // An empty file is enough: the open panel needs an existing a.preset to answer, whereas the save
  // panel is given a name not yet in the folder.
  std::fclose(std::fopen(existing.c_str(), "w"));
  for (bool const save : {false, true})
    for (SKey const& key : kKeys)
    {
      SCOPED_TRACE(std::string(save ? "save" : "open") + ", " + key.mName);
      std::unique_ptr<GUI::Dialogs::CFileDialog> dialog;
      if (save)
        dialog.reset(new GUI::Dialogs::CFileSaveDialog);
      else
        dialog.reset(new GUI::Dialogs::CFileOpenDialog);
      dialog->SetFilter("Presets", "*.preset");
      dialog->SetInitialFolder(folder);
      gUser = [&](id window) {
        std::vector<id> const fields = Fields(window);
        ASSERT_EQ(fields.size(), 1u) << "the name field";
        ClickInto(window, fields[0]);
        // Escape is pressed on the untouched field; Return needs a name first, since the expected
        // path is the folder plus the typed text.
        if (&key == &kKeys[1])
          Type(window, save ? "new.preset" : "a.preset");
        // No key up follows, because either key is expected to end the panel.
        Platform::AppKit::PostKeyEvent(window, NSKeyDown, key.mCharacters, key.mCode, 0);
      };
      Platform::AppKit::PushModalScript(RunUser, nullptr);
      char* path = nullptr;
      bool const ok = dialog->Show(nullptr, path);
      EXPECT_EQ(ok, &key == &kKeys[1]) << "Escape cancels, Return answers the typed name";
      if (ok)
      {
        EXPECT_EQ(std::string(path), std::string(folder) + (save ? "/new.preset" : "/a.preset"));
      }
      // The caller owns the returned path. It starts as null, and delete[] on null does nothing,
      // so a cancelled panel that leaves it unset needs no special case.
      delete[] path;
    }
  // The file goes first because rmdir removes empty folders only.
  std::remove(existing.c_str());
  rmdir(folder);
}

} // namespace
} // namespace WindowFieldKeysTestUnit
