// "Rename..." of the slot menu: the menu entry opens the custom name's window, which the AppKit stand-in's
// modal scripts answer with keys; the name and the slot's label follow, in one edit gesture.

#include "Audio/PluginHost/LoadPluginActionTestSupport.h"

#include "Corvel/Core/TCommand.h"

namespace CLoadAudioPluginActionRenameTestUnit {
namespace {

using namespace LoadPluginActionTestSupport;

// Chooses "Rename..." in the shown menu (and records whether it was there).
struct SMenuChoice
{
  bool mShown = false;
};

void ChooseRename(id window, void* context)
{
  std::vector<Platform::AppKit::SMenuItemInfo> items;
  Platform::AppKit::GetMenuInfo(window, items);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].mTitle == "Rename...")
    {
      static_cast<SMenuChoice*>(context)->mShown = true;
      Platform::AppKit::ChooseMenuItem(window, {static_cast<int>(i)});
      return;
    }
  Platform::AppKit::DismissMenu(window);
}

// Keys typed into the rename window (Return acts on its key up; Escape closes on its key down and gets no
// key up). With mDisconnect
// set, the action is disconnected while the window runs instead.
struct SKeys
{
  std::vector<std::pair<char const*, unsigned short>> mKeys;
  CLoadAudioPluginAction* mDisconnect = nullptr;
  int mRuns = 0;
  std::string mTitle;
  bool mPanel = false;
};

void TypeKeys(id window, void* context)
{
  SKeys& keys = *static_cast<SKeys*>(context);
  ++keys.mRuns;
  keys.mTitle = NSStringUTF8(ObjCSend<id>(window, "title"));
  keys.mPanel = (ObjCSend<NSWindowStyleMask>(window, "styleMask") & NSUtilityWindowMask) != 0;
  for (auto const& key : keys.mKeys)
  {
    Platform::AppKit::PostKeyEvent(window, NSKeyDown, key.first, key.second, 0);
    if (key.second != 53)
      Platform::AppKit::PostKeyEvent(window, NSKeyUp, key.first, key.second, 0);
  }
  if (keys.mDisconnect != nullptr)
    keys.mDisconnect->Disconnect();
}

// Counts the begin and end notifications of a capture string.
class CGestureCount
{
public:
  explicit CGestureCount(ICaptureString& text)
      : mText(text), mBeginCommand(this, &CGestureCount::OnBegin), mEndCommand(this, &CGestureCount::OnEnd)
  {
    text.GetBeginCaptureEvent().AddListener(&mBeginCommand);
    text.GetEndCaptureEvent().AddListener(&mEndCommand);
  }
  ~CGestureCount()
  {
    mText.GetBeginCaptureEvent().RemoveAllListenersOf(&mBeginCommand);
    mText.GetEndCaptureEvent().RemoveAllListenersOf(&mEndCommand);
  }
  CGestureCount(CGestureCount const&) = delete;
  CGestureCount& operator=(CGestureCount const&) = delete;

  int mBegins = 0;
  int mEnds = 0;

private:
  void OnBegin() { ++mBegins; }
  void OnEnd() { ++mEnds; }

  ICaptureString& mText;
  Core::TCommand<CGestureCount> mBeginCommand;
  Core::TCommand<CGestureCount> mEndCommand;
};

class RenameSlot : public LoadPluginAction
{
protected:
  void SetUp() override
  {
    Platform::AppKit::SetHeadless(true);
    Platform::AppKit::ClearModalScripts();
  }
  void TearDown() override { Platform::AppKit::ClearModalScripts(); }

  // "Rename..." through the slot menu, the window answered by keys; false when the entry was not shown.
  bool Rename(SKeys& keys)
  {
    SMenuChoice choice;
    Platform::AppKit::PushModalScript(&ChooseRename, &choice);
    Platform::AppKit::PushModalScript(&TypeKeys, &keys);
    System::CUserGestureScope click;
    mAction->Execute();
    Platform::AppKit::ClearModalScripts();
    return choice.mShown;
  }
};

TEST_F(RenameSlot, TheWindowWritesTheCustomNameInOneGestureAndTheLabelFollows)
{
  struct SCase
  {
    char const* mName;
    char const* mBefore;
    std::vector<std::pair<char const*, unsigned short>> mKeys;
    char const* mCustomName;
    char const* mLabel;
  } const cases[] = {
      // The window opens with the whole name selected: typing replaces it.
      {"typed and accepted", "Old", {{"M", 0}, {"i", 0}, {"x", 0}, {"\r", 36}}, "Mix", "Mix"},
      {"accepted unchanged", "Old", {{"\r", 36}}, "Old", "Old"},
      // Escape closes the window; what was typed stays.
      {"typed and cancelled", "Old", {{"N", 0}, {"e", 0}, {"\x1b", 53}}, "Ne", "Ne"},
      {"cancelled at once", "Old", {{"\x1b", 53}}, "Old", "Old"},
      // An empty name is no custom name: the label shows the plug-in's own name again.
      {"emptied", "Old", {{"\x7f", 51}, {"\r", 36}}, "", "Reverb"},
      {"named from empty", "", {{"A", 0}, {"\r", 36}}, "A", "A"},
  };
  for (SCase const& c : cases)
  {
    ASSERT_TRUE(Connect()) << c.mName;
    Load();
    String("slot_custom_name").SetValue(c.mBefore);
    CGestureCount gestures(String("slot_custom_name"));
    SKeys keys;
    keys.mKeys = c.mKeys;
    ASSERT_TRUE(Rename(keys)) << c.mName;
    EXPECT_EQ(1, keys.mRuns) << c.mName << ": the window did not run modally";
    EXPECT_TRUE(keys.mPanel) << c.mName;
    EXPECT_EQ(Text("slot_custom_name"), c.mCustomName) << c.mName;
    EXPECT_EQ(Text("slot_name"), c.mLabel) << c.mName;
    EXPECT_EQ(1, gestures.mBegins) << c.mName;
    EXPECT_EQ(1, gestures.mEnds) << c.mName;
    EXPECT_FALSE(String("slot_custom_name").IsCaptured()) << c.mName;
    ASSERT_NE(nullptr, mAction->GetRenameWindow()) << c.mName;
    EXPECT_FALSE(mAction->GetRenameWindow()->IsCreated()) << c.mName << ": the window is still open";
    mAction.reset();
  }
}

TEST_F(RenameSlot, TheEditorTitleCarriesTheNewName)
{
  ASSERT_TRUE(Connect());
  Load();
  mAction->ShowEditor(true, true);
  ASSERT_NE(nullptr, mAction->Window());
  SKeys keys;
  keys.mKeys = {{"L", 0}, {"e", 0}, {"a", 0}, {"d", 0}, {"\r", 36}};
  ASSERT_TRUE(Rename(keys));
  EXPECT_EQ("Slot 5: Lead / Reverb", mAction->Window()->Title());
}

TEST_F(RenameSlot, AnotherRenameReplacesTheWindowAndDisconnectFreesIt)
{
  ASSERT_TRUE(Connect());
  Load();
  SKeys first;
  first.mKeys = {{"\r", 36}};
  ASSERT_TRUE(Rename(first));
  GUI::IWindow* const window = mAction->GetRenameWindow();
  ASSERT_NE(nullptr, window);
  SKeys second;
  second.mKeys = {{"B", 0}, {"\r", 36}};
  ASSERT_TRUE(Rename(second));
  EXPECT_NE(nullptr, mAction->GetRenameWindow());
  EXPECT_EQ("B", Text("slot_custom_name"));
  mAction->Disconnect();
  EXPECT_EQ(nullptr, mAction->GetRenameWindow());
}

// A skin reload while the window runs: the window closes, the gesture ends and nothing is touched after.
TEST_F(RenameSlot, DisconnectWhileTheWindowRunsClosesIt)
{
  ASSERT_TRUE(Connect());
  Load();
  CGestureCount gestures(String("slot_custom_name"));
  SKeys keys;
  keys.mKeys = {{"Z", 0}};
  keys.mDisconnect = mAction.get();
  ASSERT_TRUE(Rename(keys));
  EXPECT_EQ(1, keys.mRuns);
  EXPECT_EQ(nullptr, mAction->GetRenameWindow());
  EXPECT_EQ("Z", Text("slot_custom_name"));
  EXPECT_EQ(1, gestures.mEnds);
  EXPECT_FALSE(String("slot_custom_name").IsCaptured());
}

TEST_F(RenameSlot, NotOfferedWithoutTheNameStringsOrAPlugin)
{
  struct SCase
  {
    char const* mName;
    char const* mRemoved;  // attribute left out, or null
    bool mLoaded;
  } const cases[] = {
      {"empty slot", nullptr, false},
      {"without the custom name string", "plugin_custom_name_string_id", true},
      {"without the name string", "plugin_name_string_id", true},
  };
  for (SCase const& c : cases)
  {
    ASSERT_TRUE(Connect([&](Containers::CNamedAttributes& attributes) {
      if (c.mRemoved != nullptr)
        attributes.RemoveValue(c.mRemoved);
    })) << c.mName;
    if (c.mLoaded)
      Load();
    SKeys keys;
    EXPECT_FALSE(Rename(keys)) << c.mName;
    EXPECT_EQ(0, keys.mRuns) << c.mName;
    mAction.reset();
  }
  // Called directly without the custom name string: no window.
  ASSERT_TRUE(Connect([](Containers::CNamedAttributes& attributes) {
    attributes.RemoveValue("plugin_custom_name_string_id");
  }));
  SKeys keys;
  Platform::AppKit::PushModalScript(&TypeKeys, &keys);
  mAction->RenamePlugin();
  Platform::AppKit::ClearModalScripts();
  EXPECT_EQ(0, keys.mRuns);
  EXPECT_EQ(nullptr, mAction->GetRenameWindow());
}

} // namespace
} // namespace CLoadAudioPluginActionRenameTestUnit
