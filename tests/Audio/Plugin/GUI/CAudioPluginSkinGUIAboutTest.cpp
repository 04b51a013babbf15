// The About box: the information box's title and text with and without product information, and the about
// skin's window with its defines and its "CloseWindow" action.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Audio/Plugin/GUI/SkinGUITestFakes.h"
#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUI.h"
#include "Corvel/Audio/Plugin/GUI/CGUISkinAboutDialog.h"
#include "Corvel/Audio/Plugin/IAudioPluginDataPath.h"
#include "Corvel/Audio/Plugin/IAudioPluginDefaultSettings.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/Serialization/ModelState/FindModelObject.h"
#include "Corvel/System/UserGesture.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/CoreFoundation/CFRunLoop.h"
#include "System/TemporaryFolder.h"

namespace CAudioPluginSkinGUIAboutTestUnit {
namespace {

using namespace Corvel;
using Audio::Plugin::CAudioPluginSkinGUI;
using namespace SkinGUITestFakes;
namespace CF = Platform::CoreFoundation;

// Runs the editor in a headless window. Modal boxes are answered by scripts queued beforehand, and
// time moves only when Pump advances the manual clock.
class AboutBox : public TemporaryFolderTest
{
protected:
  void SetUp() override
  {
    TemporaryFolderTest::SetUp();
    Platform::AppKit::SetHeadless(true);
    Platform::AppKit::ClearModalScripts();
    CF::SetManualClock(true, 100.0);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 600, 400), NSTitledWindowMask);
    // The connections point into the fixture, so a test can change mSettings or mDataPath after
    // this.
    mConnections.defaultSettings = &mSettings;
    mConnections.dataPath = &mDataPath;
  }
  void TearDown() override
  {
    // The editor goes first, while the window it was opened in and the connections it uses still
    // exist.
    mEditor.reset();
    objc_release(mWindow);
    // Checked before the clearing below, which would hide a script that no box used up.
    EXPECT_EQ(0, Platform::AppKit::GetModalScriptCount()) << "an expected box did not come";
    Platform::AppKit::ClearModalScripts();
    CF::SetManualClock(false);
    TemporaryFolderTest::TearDown();
  }
  // An open editor showing a skin with the SKIN element's attributes.
  void OpenEditor(std::string const& skinAttributes)
  {
    std::string const skin = PathOf("skin.xml");
    // The temporary stream closes at the end of this statement, so the skin is completely on disk
    // before the editor loads it.
    std::ofstream(skin) << "<SKIN width='120' height='80' " << skinAttributes << "/>";
    mSettings.mSkinFile = skin;
    mEditor.reset(new CAudioPluginSkinGUI("https://www.quorvane-audio.example"));
    // Keeps a load report from appearing among the boxes a test expects.
    mEditor->GetSkinWidget().SetShowLoadReport(false);
    mEditor->SetConnections(&mConnections);
    // A failure here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(mEditor->Open(ObjCSend<id>(mWindow, "contentView")));
  }
  // Moves the clock first, then runs a single pass, so work that has become due is handled in that
  // pass. Pump(0.1) takes the clock from 100.0 to 100.1.
  void Pump(double seconds)
  {
    CF::AdvanceManualClock(seconds);
    CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  }

  id mWindow = nullptr;
  CFakeSettings mSettings;
  CFakeDataPath mDataPath{"/data/Skins/", "/user/Skins/"};
  Audio::Plugin::CGUIConnections mConnections;
  std::unique_ptr<CAudioPluginSkinGUI> mEditor;
  Boxes mBoxes;
};

// The line breaks at both ends matter: joined to a text that ends in a break, and followed by one
// that starts with a break, they leave blank lines around the maker's lines. The address is the
// one OpenEditor passes to the editor.
char const* const kMaker = "\nPowered by Quorvane Audio\nhttps://www.quorvane-audio.example\n";

TEST_F(AboutBox, WithoutAboutSkinAnInformationBoxShowsTheTexts)
{
  Audio::DSP::CFilterProductInfo const product("Quorvane Audio", "P", "1.0", "(c) Quorvane Audio");
  Audio::DSP::CFilterProductInfo const unversioned("Quorvane Audio", "P", "", "(c) Q");
  struct SCase
  {
    char const* mName;
    Audio::DSP::IConstFilterProductInfo const* mProduct;
    char const* mAboutSkin;
    char const* mSkinAttributes;
    std::string mTitle;
    std::string mText;
  } const cases[] = {
      {"no product, no about skin", nullptr, "", "", "About This Plug-in",
       std::string("This Plug-in\n") + kMaker + "\nCVML engine version: 2.0"},
      {"product P 1.0, a missing about skin", &product, "/nowhere/about.xml",
       "name='Dark' author='Ann' comment='Night'", "About P",
       std::string("P (v1.0)\n") + kMaker +
           "\nSkin: Dark\nSkin design: Ann\nSkin comment: Night\nCVML engine version: 2.0"
           "\n\nCopyright (c) Quorvane Audio"},
      {"empty version", &unversioned, "", "name='Dark'", "About P",
       std::string("P\n") + kMaker + "\nSkin: Dark\nCVML engine version: 2.0\n\nCopyright (c) Q"},
  };
  for (SCase const& c : cases)
  {
    // Product and about skin are set before the editor opens, and each case gets a new editor.
    mConnections.productInfo = c.mProduct;
    mDataPath.mAboutSkin = c.mAboutSkin;
    OpenEditor(c.mSkinAttributes);
    mBoxes.clear();
    // Queued before ShowAbout because the box is modal and has to be answered inside that call.
    Platform::AppKit::PushModalScript(&RecordBox, &mBoxes);
    mEditor->ShowAbout();
    Boxes const expected = {{c.mTitle, c.mText}};
    EXPECT_EQ(expected, mBoxes) << c.mName;
  }
}

TEST_F(AboutBox, TheAboutMenuActionShowsTheBoxLaterOnTheGUIThread)
{
  OpenEditor("");
  Platform::AppKit::PushModalScript(&RecordBox, &mBoxes);
  {
    // The gesture scope ends before the loop is pumped, so the box comes up after the menu choice
    // is over. Execute itself must show nothing.
    Corvel::System::CUserGestureScope menuChoice;
    mEditor->GetMenuAction(CAudioPluginSkinGUI::kAboutAction).Execute();
  }
  EXPECT_TRUE(mBoxes.empty());
  Pump(0.1);
  ASSERT_EQ(1u, mBoxes.size());
  EXPECT_EQ("About This Plug-in", mBoxes[0].first);
}

// What the about window showed, and whether it was still open right after the click on "CloseWindow".
struct SAboutRun
{
  bool mShown = false;
  std::string mSkinTexts;
  std::string mSoftwareTexts;
  bool mOpenAfterClick = false;
  bool mClosedByTheTest = false;
};

// A string that is absent or has no value gives "(missing)", so the comparison fails with a
// readable text instead of reading through a null pointer.
std::string StringValue(AppEngine::CGUISkinAboutDialog& dialog, char const* name)
{
  auto* const string = AppEngine::FindModelObject<DataModel::Objects::ICaptureString>(
      dialog.GetSkinWidget().GetSkinUI().GetModel().GetObjects(), name, false);
  return string != nullptr && string->GetValue() != nullptr ? string->GetValue() : "(missing)";
}

// Runs inside the modal loop of the about window. If the window is of another kind it leaves
// early, and mShown stays false.
void ClickCloseWindow(id window, void* context)
{
  SAboutRun& run = *static_cast<SAboutRun*>(context);
  auto* const dialog = dynamic_cast<AppEngine::CGUISkinAboutDialog*>(GUI::CWindowBase::FromWindow(window));
  if (dialog == nullptr)
    return;
  run.mShown = true;
  // The texts are read before the click, while the dialog is certain to exist.
  run.mSkinTexts = StringValue(*dialog, "about_skin");
  run.mSoftwareTexts = StringValue(*dialog, "about_software");
  // Window coordinates that depend on the layout in about.xml; if "CloseWindow" moves there, this
  // point must follow.
  NSPoint const centre{110, 65};
  Platform::AppKit::PostMouseEvent(window, NSLeftMouseDown, centre, 1, 0);
  Platform::AppKit::PostMouseEvent(window, NSLeftMouseUp, centre, 1, 0);
  run.mOpenAfterClick = dialog->IsCreated();
}

// Runs only when the window did not close: closes it so that the modal run ends.
void CloseInstead(id window, void* context)
{
  // Noted even if the window cannot be found. Ending the modal run here turns a window that stays
  // open into a failed check instead of a test that hangs.
  static_cast<SAboutRun*>(context)->mClosedByTheTest = true;
  if (GUI::CWindowBase* const dialog = GUI::CWindowBase::FromWindow(window))
    dialog->Destroy();
}

TEST_F(AboutBox, TheAboutSkinGetsItsDefinesAndCloseWindowClosesAfterTheClick)
{
  Audio::DSP::CFilterProductInfo const product("Quorvane Audio", "Tolvane Mixer", "1.0", "(c) Quorvane Audio",
                                               "Multiband mixer");
  mConnections.productInfo = &product;
  mDataPath.mAboutSkin = DataFile("about/about.xml");
  OpenEditor("");
  SAboutRun run;
  // Scripts are used in order: the click comes first, and the second one is left over when the
  // click closes the window.
  Platform::AppKit::PushModalScript(&ClickCloseWindow, &run);
  Platform::AppKit::PushModalScript(&CloseInstead, &run);
  mEditor->ShowAbout();
  EXPECT_TRUE(run.mShown);
  // The editor's skin has neither name nor author here, so the defines carry the substitute texts,
  // followed by the engine version.
  EXPECT_EQ("No Name|Unknown|2.0", run.mSkinTexts);
  EXPECT_EQ("Tolvane Mixer|1.0|(c) Quorvane Audio|Multiband mixer", run.mSoftwareTexts);
  EXPECT_TRUE(run.mOpenAfterClick) << "closed only after the click was handled";
  EXPECT_FALSE(run.mClosedByTheTest) << "\"CloseWindow\" did not close the window";
  EXPECT_TRUE(mBoxes.empty());
  // Removes the unused CloseInstead script, which TearDown would otherwise report as a box that
  // did not come.
  Platform::AppKit::ClearModalScripts();
}

} // namespace
} // namespace CAudioPluginSkinGUIAboutTestUnit
